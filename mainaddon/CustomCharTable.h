#pragma once

// The custom character translation table of the library: 256 bytes typed
// character to data byte, then 256 bytes data byte to shown character. The
// host keeps the table in use; this copy is what the library exchanges with
// it whole (PushCustomTable, PullCustomTable) and stores in its settings.

#include <array>
#include <cstddef>
#include <cstdint>

namespace mainaddon {

inline constexpr std::size_t kCustomCharTableSize = 512;
using TCharTable = std::array<std::uint8_t, kCustomCharTableSize>;

// Identity in both halves when the library starts.
extern TCharTable CustomCharTable;
// Sets both halves to the identity (entry i = i).
void InitCustomCharTable();

}  // namespace mainaddon
