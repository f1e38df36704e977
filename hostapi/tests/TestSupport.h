#pragma once

#include <hostapi/Plugin.h>

namespace hostapi::testing {

// Puts the library's globals and hooks back to how a freshly loaded library has them.
inline void ResetPluginState() {
    HostServices = {};
    PluginHandle = 0;
    HostWindow = nullptr;
    HostVersion = 0;
    LanguageExt.clear();
    PluginDescription = std::string(InitialPluginDescription);
    OnPluginInit = nullptr;
    OnPluginDone = nullptr;
    OnLoadConfig = nullptr;
    OnSaveConfig = nullptr;
    OnScript = nullptr;
    OnEvent = nullptr;
    OnConfigure = nullptr;
    OnSetApplicationWindow = nullptr;
    SetResourceModule(nullptr);
}

}  // namespace hostapi::testing

// The exports, as the host sees them.
extern "C" {
std::int32_t info(char* dest, std::int32_t size);
std::uint8_t script();
ZqBool savecfg();
ZqBool loadcfg();
void event(std::int32_t code, const char* data, std::int32_t param);
ZqBool conf(std::int32_t query, void* p);
std::int32_t version();
ZqBool done();
ZqBool init(TWindowHandle hostWindow, std::int32_t pluginHandle, std::uint8_t* eventMask, const char* languageExt,
            const THostServices* services);
}
