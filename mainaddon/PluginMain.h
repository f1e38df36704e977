#pragma once

// The hooks of the library main: each fans out to the features of the
// library in their order. They take the feature list so that the fan-out
// can be watched with features of a test's own.

#include <cstdint>
#include <span>
#include <string>

#include <hostapi/PluginApi.h>

#include "Features.h"

namespace mainaddon {

// Calls every feature's init, whatever the others answered; true when one
// of them succeeded, and then the library describes itself to the host.
bool PluginInit(std::span<const Feature> features, std::uint8_t* eventMask);
// Call every feature's hook; true when all of them succeeded.
bool PluginDone(std::span<const Feature> features);
bool PluginLoadConfig(std::span<const Feature> features);
bool PluginSaveConfig(std::span<const Feature> features);
// Host events go to the file history; Param is not used.
void PluginEvent(std::uint8_t code, const std::string& data, std::int32_t param);
// Runs the options dialog: -1 when the user confirmed it, 0 otherwise.
ZqBool PluginConfigure(void* p);

}  // namespace mainaddon
