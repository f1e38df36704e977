/*
 * Computes CRC-16/MODBUS updates by slicing by 16, over tables built at compile time from the
 * reflected polynomial 0xA001.
 */
#include <checksums/Crc16.h>

#include "SlicedCrc.h"

namespace checksums {

namespace {

constexpr auto kCrc16Tables = detail::MakeSlicedTables<std::uint16_t>(0xA001);

}  // namespace

std::uint16_t Crc16Update(std::uint16_t crc, std::span<const std::uint8_t> bytes) noexcept {
    return detail::SlicedUpdate(kCrc16Tables, crc, bytes);
}

}  // namespace checksums
