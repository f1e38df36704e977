/*
 * Reads and writes the script's variables through the host by id, as a type, as text or as an
 * integer. Every accessor raises EVariantError when the host lacks the service or reports failure.
 * A script therefore sees a failed access as a conversion error, never as a default value.
 */
#include <hostapi/ScriptVariables.h>

#include <hostapi/Plugin.h>
#include <wcl/Exception.h>

#include "HostBuffer.h"

namespace hostapi {

namespace {

// The script sees a failed variable access as a failed conversion of its value.
[[noreturn]] void RaiseVariableFailure() { throw wcl::EVariantError("Invalid variant type conversion"); }

}  // namespace

std::uint8_t GetVariableType(std::int32_t varId) {
    // Starts at 0, but any failure raises, so a returned 0 was written by the host.
    std::uint8_t kind = 0;
    if (!HostServices.GetVariableType || HostServices.GetVariableType(PluginHandle, varId, &kind) == 0)
        RaiseVariableFailure();
    return kind;
}

std::string GetVariableText(std::int32_t varId) {
    if (!HostServices.GetVariableText) RaiseVariableFailure();
    HostBuffer buf;
    std::int32_t len = HostServices.GetVariableText(PluginHandle, varId, buf.Address());
    // -1 is the host's failure; no other negative length means anything either.
    if (len < 0) RaiseVariableFailure();
    return buf.Take(len);
}

std::int64_t GetVariableInt(std::int32_t varId) {
    std::int64_t value = 0;
    if (!HostServices.GetVariableInt || HostServices.GetVariableInt(PluginHandle, varId, &value) == 0)
        RaiseVariableFailure();
    return value;
}

void SetVariableText(std::int32_t varId, std::string_view text) {
    if (!HostServices.SetVariableText) RaiseVariableFailure();
    // A terminated copy, because the host receives a pointer and a separate length.
    const std::string terminated(text);
    if (HostServices.SetVariableText(PluginHandle, varId, terminated.c_str(), BoundaryLength(terminated.size())) == 0)
        RaiseVariableFailure();
}

void SetVariableInt(std::int32_t varId, std::int64_t value) {
    if (!HostServices.SetVariableInt || HostServices.SetVariableInt(PluginHandle, varId, value) == 0)
        RaiseVariableFailure();
}

}  // namespace hostapi
