#pragma once

// Reading a range of a host stream in large blocks, with the host's progress
// display and its cancel.

#include <cstdint>
#include <functional>
#include <span>

namespace checksums {

// Bytes asked of the host in one read: large enough that the host call per
// block costs little, small enough that the block is still in the processor's
// cache when the checksum reads it after the host's copy.
inline constexpr std::int32_t StreamBlockSize = 512 * 1024;

enum class RangeRead {
    Complete,   // every byte of the range was handed on
    RanShort,   // the stream ended (or failed) before the range did
    Cancelled,  // the user cancelled through the host's progress display
};

// done as a percentage of total, rounded down: 0 to 100 for 0 <= done <= total
// and exact for every total a stream can have; 100 for an empty total.
std::int32_t ProgressPercent(std::int64_t done, std::int64_t total);

// Reads count bytes from the stream's current position and hands them to
// feed in order, block by block. Before each read the host is told the
// percentage that the range will have reached after it, but only when that
// percentage differs from the last one told. A count of 0 or less reads
// nothing, tells nothing and is complete.
RangeRead ReadStreamRange(std::int32_t stream, std::int64_t count,
                          const std::function<void(std::span<const std::uint8_t>)>& feed);

}  // namespace checksums
