#pragma once

// The destination of an export, written through a buffer of the plug-in's
// own: one host call for many small pieces. The bytes that reach the host,
// and their order, are exactly those written; the buffer is flushed before
// every seek and when the export ends in any way.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <hostapi/PluginApi.h>

namespace exporter {

class ExportOutput {
public:
    // Large: the file system takes each write into the page cache in pieces
    // as large as the write (a large export spends a good part of its time
    // there), and the host is called once for each.
    static constexpr std::size_t BufferSize = 1024 * 1024;

    // name: the destination as the script gave it, for messages.
    ExportOutput(std::int32_t stream, std::string name)
        : stream_(stream), name_(std::move(name)), buffer_(new char[BufferSize]) {}
    ExportOutput(const ExportOutput&) = delete;
    ExportOutput& operator=(const ExportOutput&) = delete;

    std::int32_t Stream() const { return stream_; }

    // Inline for the small pieces that make up most of an export.
    void Write(std::string_view bytes) {
        if (bytes.size() <= BufferSize - used_) {
            std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
            used_ += bytes.size();
        } else {
            WriteBeyondBuffer(bytes);
        }
    }
    // Room for n bytes written in place, then Commit(n) with the number
    // written; n must not exceed BufferSize.
    char* Room(std::size_t n) {
        if (n > BufferSize - used_) Flush();
        return buffer_.get() + used_;
    }
    void Commit(std::size_t n) { used_ += n; }
    // Hands what is buffered to the host. A short write raises EInOutError;
    // the bytes it failed on are dropped, so a later flush does not write
    // them again behind the gap.
    void Flush();
    // Flushes, then seeks; answers the host's new position.
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin);

private:
    void WriteBeyondBuffer(std::string_view bytes);
    void WriteThrough(std::string_view bytes);

    std::int32_t stream_;
    std::string name_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

}  // namespace exporter
