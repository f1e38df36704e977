/*
 * Implements the slower paths of the buffered destination. Write sends here a piece that does not
 * fit beside the buffered bytes; Flush and Seek empty the buffer first. WriteThrough hands bytes
 * to the host in pieces of at most BufferSize and raises EInOutError on any short write.
 */
#include "ExportOutput.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <hostapi/HostStreams.h>
#include <hostapi/Plugin.h>
#include <wcl/Exception.h>
#include <wcl/SysUtils.h>
#include <wcl/TextEscapes.h>

#include "ExportView.h"

namespace exporter {

// After the flush, a piece shorter than the buffer is kept and gathered with later pieces; a
// longer one goes straight to the host.
void ExportOutput::WriteBeyondBuffer(std::string_view bytes) {
    Flush();
    if (bytes.size() < BufferSize) {
        std::memcpy(buffer_.get(), bytes.data(), bytes.size());
        used_ = bytes.size();
    } else {
        WriteThrough(bytes);
    }
}

void ExportOutput::Flush() {
    if (used_ == 0) return;
    // Emptied first: the bytes of a short write are dropped, not written again.
    const std::size_t pending = std::exchange(used_, 0);
    WriteThrough(std::string_view(buffer_.get(), pending));
}

std::int64_t ExportOutput::Seek(std::int64_t offset, TSeekOrigin origin) {
    // Buffered bytes belong before the new position, so they go out first.
    Flush();
    return hostapi::SeekStream(stream_, offset, origin);
}

void ExportOutput::WriteThrough(std::string_view bytes) {
    while (!bytes.empty()) {
        // A 2.5 MiB write goes out as 1 MiB, 1 MiB, then 0.5 MiB, so each piece fits the host's
        // 32-bit length.
        const auto piece = static_cast<std::int32_t>(std::min<std::size_t>(bytes.size(), BufferSize));
        // Cleared so that a reason left by an earlier call is not reported; a zero reads as "no
        // reason".
        errno = 0;
        const std::int32_t written = hostapi::WriteStream(stream_, bytes.data(), piece);
        if (written != piece) {
            const int error = errno;  // the system's reason, before anything else can set it
            throw wcl::EInOutError(
                wcl::Format(hostapi::ResourceString("sShortWrite"),
                            {wcl::ShownName(name_), SystemReason(error), written, piece}));
        }
        bytes.remove_prefix(static_cast<std::size_t>(piece));
    }
}

}  // namespace exporter
