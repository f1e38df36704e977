#include <hostapi/StreamHandle.h>

#include <utility>

#include <hostapi/HostStreams.h>

namespace hostapi {

StreamHandle::StreamHandle(std::string_view name, std::string_view mode) : handle_(OpenStream(name, mode)) {}

StreamHandle::~StreamHandle() { CloseQuietly(); }

StreamHandle::StreamHandle(StreamHandle&& other) noexcept : handle_(std::exchange(other.handle_, 0)) {}

StreamHandle& StreamHandle::operator=(StreamHandle&& other) noexcept {
    if (this != &other) {
        CloseQuietly();
        handle_ = std::exchange(other.handle_, 0);
    }
    return *this;
}

bool StreamHandle::Close() {
    // A refused open left nothing to close.
    if (handle_ == 0) return false;
    return CloseStream(std::exchange(handle_, 0));
}

void StreamHandle::CloseQuietly() noexcept {
    try {
        Close();
    } catch (...) {
        // Runs while another exception may be unwinding; a stream the host
        // cannot close is left to the host, which owns it.
    }
}

}  // namespace hostapi
