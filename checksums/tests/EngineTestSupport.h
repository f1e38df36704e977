/*
 * Helpers for the engine tests: RandomBytes gives the same bytes for the same count and seed, and
 * AsBytes views a text's characters as unsigned bytes.
 */
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace checksums::testing {

// Reproducible pseudo-random bytes (splitmix64), so a failing case can be rerun.
inline std::vector<std::uint8_t> RandomBytes(std::size_t count, std::uint64_t seed) {
    std::vector<std::uint8_t> bytes(count);
    for (auto& byte : bytes) {
        seed += 0x9E3779B97F4A7C15u;
        std::uint64_t z = seed;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        byte = static_cast<std::uint8_t>(z ^ (z >> 31));
    }
    return bytes;
}

inline std::span<const std::uint8_t> AsBytes(std::string_view text) {
    // The span points into the text's own storage, so it is valid only while that text lives.
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace checksums::testing
