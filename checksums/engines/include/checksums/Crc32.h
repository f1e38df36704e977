#pragma once

#include <cstdint>
#include <span>

namespace checksums {

// CRC-32 of ISO-HDLC: reflected polynomial 0xEDB88320, start value and final
// XOR 0xFFFFFFFF ("123456789" gives 0xCBF43926). Between Crc32Init and
// Crc32Final the value is the bare register, so a range may be fed in pieces
// of any size:
//     std::uint32_t crc = Crc32Init();
//     crc = Crc32Update(crc, piece);   // as often as needed
//     std::uint32_t result = Crc32Final(crc);
constexpr std::uint32_t Crc32Init() noexcept { return 0xFFFFFFFFu; }

// Uses carry-less multiplication where the processor has it, a sliced table otherwise.
std::uint32_t Crc32Update(std::uint32_t crc, std::span<const std::uint8_t> bytes) noexcept;

constexpr std::uint32_t Crc32Final(std::uint32_t crc) noexcept { return crc ^ 0xFFFFFFFFu; }

}  // namespace checksums
