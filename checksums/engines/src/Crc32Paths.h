#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The two ways the engine computes CRC-32, each on the bare register. Crc32Update
// chooses between them; tests and benchmarks call them directly to hold each
// against the other.
namespace checksums {

// Slicing by 16 over a table built from the polynomial; any processor.
std::uint32_t Crc32Table(std::uint32_t crc, std::span<const std::uint8_t> bytes) noexcept;

// Whether this processor has carry-less multiplication and SSE4.1, which Crc32Fold needs.
bool Crc32FoldAvailable() noexcept;

// Below this many bytes the folding set-up costs more than it saves, and
// Crc32Fold hands the bytes to Crc32Table.
inline constexpr std::size_t kCrc32FoldMinimum = 64;

// Folds 64 bytes a step with carry-less multiplication; call only when
// Crc32FoldAvailable() answers true.
std::uint32_t Crc32Fold(std::uint32_t crc, std::span<const std::uint8_t> bytes) noexcept;

}  // namespace checksums
