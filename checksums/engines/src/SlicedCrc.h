#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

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

// The eight table rows first..first-7 looked up by the bytes of word, lowest byte first.
template <typename Register>
inline Register LookUpWord(const SlicedTables<Register>& tables, std::size_t first, std::uint64_t word) noexcept {
    return static_cast<Register>(
        tables[first][word & 0xFF] ^ tables[first - 1][(word >> 8) & 0xFF] ^
        tables[first - 2][(word >> 16) & 0xFF] ^ tables[first - 3][(word >> 24) & 0xFF] ^
        tables[first - 4][(word >> 32) & 0xFF] ^ tables[first - 5][(word >> 40) & 0xFF] ^
        tables[first - 6][(word >> 48) & 0xFF] ^ tables[first - 7][word >> 56]);
}

// Feeds bytes to the bare register crc (no start value, no final XOR applied here).
template <typename Register>
Register SlicedUpdate(const SlicedTables<Register>& tables, Register crc,
                      std::span<const std::uint8_t> bytes) noexcept {
    const std::uint8_t* next = bytes.data();
    std::size_t left = bytes.size();
    for (; left >= 16; left -= 16, next += 16) {
        // The register lines up with the first bytes of the step.
        const std::uint64_t low = LoadLittleEndian64(next) ^ crc;
        const std::uint64_t high = LoadLittleEndian64(next + 8);
        crc = static_cast<Register>(LookUpWord(tables, 15, low) ^ LookUpWord(tables, 7, high));
    }
    for (; left > 0; --left, ++next)
        crc = static_cast<Register>(tables[0][(crc ^ *next) & 0xFFu] ^ (crc >> 8));
    return crc;
}

}  // namespace checksums::detail
