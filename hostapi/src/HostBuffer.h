#pragma once

// Internal to hostapi: what every wrapper needs to hand a host service
// its out-arguments and texts.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <hostapi/HostCalls.h>
#include <wcl/Exception.h>

namespace hostapi {

// A host block that is given back however the call ends: also when the
// service answered failure yet left a block behind, and when copying raises.
class HostBuffer {
public:
    HostBuffer() = default;
    ~HostBuffer() { FreeHostBuffer(p_); }
    HostBuffer(const HostBuffer&) = delete;
    HostBuffer& operator=(const HostBuffer&) = delete;

    void** Address() { return &p_; }
    std::string Take(std::int32_t len) { return TakeHostString(p_, len); }
    std::u16string TakeWide(std::int32_t byteLen) { return TakeHostWideString(p_, byteLen); }
    // The same into text, whose room is used again; the block goes back at once.
    void TakeInto(std::int32_t len, std::string& text) {
        if (len > 0 && p_) text.assign(static_cast<const char*>(p_), static_cast<std::size_t>(len));
        FreeHostBuffer(p_);
    }
    void TakeWideInto(std::int32_t byteLen, std::u16string& text) {
        if (byteLen > 0 && p_) {
            text.resize(static_cast<std::size_t>(byteLen / 2));
            std::memcpy(text.data(), p_, text.size() * sizeof(char16_t));
        }
        FreeHostBuffer(p_);
    }

private:
    void* p_ = nullptr;
};

// Lengths cross the boundary as 32-bit numbers; a longer text or block is
// refused rather than cut short.
inline std::int32_t BoundaryLength(std::size_t bytes) {
    if (bytes > static_cast<std::size_t>(INT32_MAX))
        throw wcl::EOutOfResources("A block of " + std::to_string(bytes) + " bytes cannot cross the host boundary");
    return static_cast<std::int32_t>(bytes);
}

}  // namespace hostapi
