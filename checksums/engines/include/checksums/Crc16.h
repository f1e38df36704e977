#pragma once

#include <cstdint>
#include <span>

namespace checksums {

// CRC-16/MODBUS: reflected polynomial 0xA001, start value 0xFFFF and no final
// XOR ("123456789" gives 0x4B37; no bytes at all give 0xFFFF). Used as
// Crc32Init/Crc32Update/Crc32Final are (Crc32.h).
constexpr std::uint16_t Crc16Init() noexcept { return 0xFFFFu; }

std::uint16_t Crc16Update(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept;

constexpr std::uint16_t Crc16Final(std::uint16_t crc) noexcept { return crc; }

}  // namespace checksums
