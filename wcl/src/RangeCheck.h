#pragma once

#include <cstdint>
#include <string_view>

#include <wcl/Exception.h>
#include <wcl/SysUtils.h>

namespace wcl {

// A property set to what it cannot hold is refused, not clamped or wrapped,
// and every such refusal reads alike: "NAME VALUE is out of range (allowed:
// MIN..MAX)".
template <class Error = EInvalidOperation>
void CheckRange(std::string_view name, std::int64_t value, std::int64_t min, std::int64_t max) {
    if (value < min || value > max)
        throw Error(Format("%s %d is out of range (allowed: %d..%d)", {name, value, min, max}));
}

}  // namespace wcl
