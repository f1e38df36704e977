#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>

namespace checksums::detail {

static_assert(std::endian::native == std::endian::little,
              "the sliced loops take eight message bytes at once as a little-endian word");

// Tables of a reflected CRC for slicing by 16. Row 0 is the classic one-byte
// table; row k holds the register after a byte and k zero bytes, so the
// sixteen bytes of a step are looked up independently and only combined with
// XOR, which keeps the loop free of the byte-after-byte dependency.
template <typename Register>
using SlicedTables = std::array<std::array<Register, 256>, 16>;

template <typename Register>
constexpr SlicedTables<Register> MakeSlicedTables(Register polynomial) {
    SlicedTables<Register> tables{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        Register crc = static_cast<Register>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<Register>((crc & 1u) ? (crc >> 1) ^ polynomial : crc >> 1);
        tables[0][byte] = crc;
    }
    for (std::size_t row = 1; row < tables.size(); ++row)
        for (unsigned byte = 0; byte < 256; ++byte) {
            const Register previous = tables[row - 1][byte];
            tables[row][byte] = static_cast<Register>(tables[0][previous & 0xFFu] ^ (previous >> 8));
        }
    return tables;
}

inline std::uint64_t LoadLittleEndian64(const std::uint8_t* bytes) noexcept {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The bytes of a 16-byte step at positions first to last (0 to 15) looked up
// in their rows and combined.
template <typename Register, std::size_t First, std::size_t Last>
inline Register LookUp(const SlicedTables<Register>& tables, std::uint64_t low, std::uint64_t high) noexcept {
    Register sum = 0;
    [&]<std::size_t... K>(std::index_sequence<K...>) {
        ((sum ^= tables[15 - (First + K)][((First + K < 8 ? low : high) >> (8 * ((First + K) % 8))) & 0xFF]),
         ...);
    }(std::make_index_sequence<Last - First + 1>{});
    return sum;
}

// The share of a step's bytes that do not meet the register.
template <typename Register>
inline Register LookUpAhead(const SlicedTables<Register>& tables, const std::uint8_t* step) noexcept {
    return LookUp<Register, sizeof(Register), 15>(tables, LoadLittleEndian64(step),
                                                  LoadLittleEndian64(step + 8));
}

// Feeds bytes to the bare register crc (no start value, no final XOR applied here).
template <typename Register>
Register SlicedUpdate(const SlicedTables<Register>& tables, Register crc,
                      std::span<const std::uint8_t> bytes) noexcept {
    // Only the first bytes of a step, as many as the register is wide, meet
    // the register; the share of the others is looked up a step ahead, so
    // that just a few look-ups stand between one register value and the next.
    const std::uint8_t* next = bytes.data();
    std::size_t left = bytes.size();
    if (left >= 16) {
        Register ahead = LookUpAhead<Register>(tables, next);
        for (;;) {
            const std::uint64_t first = LoadLittleEndian64(next) ^ crc;
            const Register own = LookUp<Register, 0, sizeof(Register) - 1>(tables, first, 0);
            next += 16;
            left -= 16;
            crc = static_cast<Register>(own ^ ahead);
            if (left < 16) break;
            ahead = LookUpAhead<Register>(tables, next);
        }
    }
    for (; left > 0; --left, ++next)
        crc = static_cast<Register>(tables[0][(crc ^ *next) & 0xFFu] ^ (crc >> 8));
    return crc;
}

}  // namespace checksums::detail
