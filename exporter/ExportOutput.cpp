#include "ExportOutput.h"

#include <algorithm>

#include <hostapi/HostStreams.h>
#include <hostapi/Plugin.h>
#include <wcl/Exception.h>
#include <wcl/SysUtils.h>

namespace exporter {

void ExportOutput::Write(std::string_view bytes) {
    if (buffer_.size() + bytes.size() <= BufferSize) {
        buffer_.append(bytes);
        return;
    }
    Flush();
    if (bytes.size() < BufferSize)
        buffer_.append(bytes);
    else
        WriteThrough(bytes);
}

void ExportOutput::Flush() {
    if (buffer_.empty()) return;
    std::string pending;
    pending.swap(buffer_);
    buffer_.reserve(BufferSize);
    WriteThrough(pending);
}

std::int64_t ExportOutput::Seek(std::int64_t offset, TSeekOrigin origin) {
    Flush();
    return hostapi::SeekStream(stream_, offset, origin);
}

void ExportOutput::WriteThrough(std::string_view bytes) {
    while (!bytes.empty()) {
        const auto piece = static_cast<std::int32_t>(std::min<std::size_t>(bytes.size(), BufferSize));
        const std::int32_t written = hostapi::WriteStream(stream_, bytes.data(), piece);
        if (written != piece)
            throw wcl::EInOutError(wcl::Format(hostapi::ResourceString("sShortWrite"), {written, piece}));
        bytes.remove_prefix(static_cast<std::size_t>(piece));
    }
}

}  // namespace exporter
