#pragma once

// The destination of an export, written through a buffer of the plug-in's
// own: one host call for many small pieces. The bytes that reach the host,
// and their order, are exactly those written; the buffer is flushed before
// every seek and when the export ends in any way.

#include <cstdint>
#include <string>
#include <string_view>

#include <hostapi/PluginApi.h>

namespace exporter {

class ExportOutput {
public:
    static constexpr std::size_t BufferSize = 64 * 1024;

    explicit ExportOutput(std::int32_t stream) : stream_(stream) { buffer_.reserve(BufferSize); }
    ExportOutput(const ExportOutput&) = delete;
    ExportOutput& operator=(const ExportOutput&) = delete;

    std::int32_t Stream() const { return stream_; }

    void Write(std::string_view bytes);
    // Hands what is buffered to the host. A short write raises EInOutError;
    // the bytes it failed on are dropped, so a later flush does not write
    // them again behind the gap.
    void Flush();
    // Flushes, then seeks; answers the host's new position.
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin);

private:
    void WriteThrough(std::string_view bytes);

    std::int32_t stream_;
    std::string buffer_;
};

}  // namespace exporter
