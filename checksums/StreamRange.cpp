#include "StreamRange.h"

#include <algorithm>
#include <vector>

#include <hostapi/HostStreams.h>
#include <hostapi/HostUi.h>

namespace checksums {

std::int32_t ProgressPercent(std::int64_t done, std::int64_t total) {
    if (total <= 0) return 100;
    done = std::clamp<std::int64_t>(done, 0, total);
    // done * 100 needs more than 64 bits once a stream passes 2^57 bytes.
    const auto product = static_cast<unsigned __int128>(done) * 100u;
    return static_cast<std::int32_t>(product / static_cast<std::uint64_t>(total));
}

RangeRead ReadStreamRange(std::int32_t stream, std::int64_t count,
                          const std::function<void(std::span<const std::uint8_t>)>& feed) {
    if (count <= 0) return RangeRead::Complete;
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(std::min<std::int64_t>(count, StreamBlockSize)));
    std::int32_t lastPercent = -1;
    std::int64_t done = 0;
    while (done < count) {
        const auto ask = static_cast<std::int32_t>(std::min<std::int64_t>(count - done, StreamBlockSize));
        const std::int32_t percent = ProgressPercent(done + ask, count);
        if (percent != lastPercent) {
            if (!hostapi::ReportProgress(percent)) return RangeRead::Cancelled;
            lastPercent = percent;
        }
        const std::int32_t got = hostapi::ReadStream(stream, buffer.data(), ask);
        // A host may hand out fewer bytes than asked and more on the next
        // read; only a read that yields nothing ends the stream. An answer
        // beyond what was asked cannot be trusted at all.
        if (got <= 0 || got > ask) return RangeRead::RanShort;
        feed(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(got)));
        done += got;
    }
    return RangeRead::Complete;
}

}  // namespace checksums
