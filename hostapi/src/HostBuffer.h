#pragma once

// Internal to hostapi: what every wrapper needs to hand a host service
// its out-arguments and texts.

#include <climits>
#include <cstddef>
#include <cstdint>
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
