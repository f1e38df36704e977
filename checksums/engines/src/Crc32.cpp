#include <checksums/Crc32.h>

#include "Crc32Paths.h"
#include "SlicedCrc.h"

namespace checksums {

namespace {

constexpr auto kCrc32Tables = detail::MakeSlicedTables<std::uint32_t>(0xEDB88320u);

using Crc32Path = std::uint32_t (*)(std::uint32_t, std::span<const std::uint8_t>) noexcept;

Crc32Path ChooseLongPath() noexcept { return Crc32FoldAvailable() ? Crc32Fold : Crc32Table; }

}  // namespace

std::uint32_t Crc32Table(std::uint32_t crc, std::span<const std::uint8_t> bytes) noexcept {
    return detail::SlicedUpdate(kCrc32Tables, crc, bytes);
}

std::uint32_t Crc32Update(std::uint32_t crc, std::span<const std::uint8_t> bytes) noexcept {
    // Short pieces (one byte at a time, above all) go straight to the table.
    if (bytes.size() < kCrc32FoldMinimum) return Crc32Table(crc, bytes);
    static const Crc32Path longPath = ChooseLongPath();
    return longPath(crc, bytes);
}

}  // namespace checksums
