#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace checksums {

// MD5 of RFC 1321, fed in pieces of any size:
//     TMd5 md5;
//     md5.AddBuffer(piece);            // as often as needed
//     std::string hex = md5.DigestHex();
// Finish and DigestHex leave the object reset, ready for the next message.
class TMd5 {
public:
    using Digest = std::array<std::uint8_t, 16>;

    TMd5() noexcept { Reset(); }

    void AddByte(std::uint8_t value) noexcept {
        block_[byteCount_] = value;
        if (++byteCount_ == block_.size()) ProcessBlock();
    }
    void AddBuffer(std::span<const std::uint8_t> bytes) noexcept;
    // The digest: A, B, C, D as little-endian bytes. Then Reset.
    Digest Finish() noexcept;
    // Finish, then the digest as 32 upper-case hexadecimal digits.
    std::string DigestHex();
    void Reset() noexcept;

private:
    void ProcessBlock() noexcept;

    std::uint64_t blockCount_;  // 64-byte blocks processed
    std::uint32_t byteCount_;   // bytes waiting in block_, 0 to 63
    std::array<std::uint8_t, 64> block_;
    std::array<std::uint32_t, 4> state_;  // A, B, C, D
};

}  // namespace checksums
