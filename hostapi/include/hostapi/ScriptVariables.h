#pragma once

// The variables of the calling script, by the number that its parameters
// carry. Every failure the host answers raises wcl::EVariantError
// "Invalid variant type conversion", which leaves the script call.

#include <cstdint>
#include <string>
#include <string_view>

namespace hostapi {

// The kind byte: 1 text, 2 integer.
std::uint8_t GetVariableType(std::int32_t varId);
std::string GetVariableText(std::int32_t varId);
std::int64_t GetVariableInt(std::int32_t varId);
void SetVariableText(std::int32_t varId, std::string_view text);
void SetVariableInt(std::int32_t varId, std::int64_t value);

}  // namespace hostapi
