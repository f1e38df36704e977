#pragma once

// Owns one host stream and closes it when it goes: the plug-ins' own way to
// keep a stream open across code that may raise.

#include <cstdint>
#include <string_view>

namespace hostapi {

class StreamHandle {
public:
    StreamHandle() noexcept = default;
    // Opens name with mode; Handle() is 0 when the host refused.
    StreamHandle(std::string_view name, std::string_view mode);
    ~StreamHandle();
    StreamHandle(StreamHandle&& other) noexcept;
    StreamHandle& operator=(StreamHandle&& other) noexcept;
    StreamHandle(const StreamHandle&) = delete;
    StreamHandle& operator=(const StreamHandle&) = delete;

    std::int32_t Handle() const noexcept { return handle_; }
    bool IsOpen() const noexcept { return handle_ != 0; }
    // Closes now and answers whether the host closed it; false when nothing is open.
    bool Close();

private:
    void CloseQuietly() noexcept;
    std::int32_t handle_ = 0;
};

}  // namespace hostapi
