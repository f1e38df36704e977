/*
 * Holds the state the host hands to the library and exports the plug-in's C entry points. init
 * copies the host's service table, handle and window, loads the language module named by the
 * host's extension, asks for the interface version, and then calls OnPluginInit. The other exports
 * forward to optional hooks set by the library and answer with fixed defaults when a hook is
 * absent. HostVersion decides whether the script services in HostCalls are offered.
 */
#include <hostapi/Plugin.h>

#include <cstdio>
#include <cstring>

#include <wcl/Exception.h>
#include <wcl/SysUtils.h>

// Defined by the resource table that every library compiles in.
wcl::HModule zq_ThisModule();

namespace hostapi {

// The texts are set up with the memory manager and the resource table, before
// any library main block assigns its hooks or its description.
THostServices HostServices{};
std::int32_t PluginHandle = 0;
TWindowHandle HostWindow = nullptr;
std::int32_t HostVersion = 0;
__attribute__((init_priority(103))) std::string LanguageExt;
__attribute__((init_priority(103))) std::string PluginDescription{InitialPluginDescription};

bool (*OnPluginInit)(std::uint8_t*) = nullptr;
bool (*OnPluginDone)() = nullptr;
bool (*OnLoadConfig)() = nullptr;
bool (*OnSaveConfig)() = nullptr;
std::uint8_t (*OnScript)() = nullptr;
void (*OnEvent)(std::uint8_t, const std::string&, std::int32_t) = nullptr;
ZqBool (*OnConfigure)(void*) = nullptr;
void (*OnSetApplicationWindow)(TWindowHandle) = nullptr;

const std::string& GetLanguageExt() { return LanguageExt; }

wcl::HModule ThisModule() { return zq_ThisModule(); }

// Returns the resource module now in use, or the library's own module when none is set, as after
// passing null.
const void* SetResourceModule(std::unique_ptr<wcl::LanguageModule> language) {
    wcl::HModule module = ThisModule();
    if (!module) return nullptr;
    module->SetResourceModule(std::move(language));
    if (const auto* current = module->ResourceModule()) return current;
    return module;
}

void LoadLanguageModule(std::string_view ext) {
    wcl::HModule module = ThisModule();
    if (!module) return;
    if (ext.empty()) {
        SetResourceModule(nullptr);
        return;
    }
    std::string error;
    // The language module is the library's own file with its extension replaced by ext.
    auto language = wcl::LanguageModule::Load(wcl::ChangeFileExt(module->FileName(), ext), &error);
    if (!language) {
        // No translation, or one that cannot be read: the library's own texts stay.
        if (!error.empty()) std::fprintf(stderr, "%s: language module refused: %s\n", module->FileName().c_str(), error.c_str());
        return;
    }
    SetResourceModule(std::move(language));
}

std::string ResourceString(std::string_view id) { return ThisModule()->LoadString(id); }

namespace {

ZqBool ToBoundary(bool value) { return value ? ZQ_TRUE : ZQ_FALSE; }

}  // namespace

}  // namespace hostapi

using namespace hostapi;

#define ZQ_EXPORT extern "C" __attribute__((visibility("default")))

ZQ_EXPORT std::int32_t info(char* dest, std::int32_t size) {
    // The full length is returned even when dest is too small. A 10-character description with
    // size 4 copies 3 characters and a zero, and still returns 10.
    const auto length = static_cast<std::int32_t>(PluginDescription.size());
    if (dest && size >= 1) {
        std::size_t n = std::min(PluginDescription.size(), static_cast<std::size_t>(size) - 1);
        std::memcpy(dest, PluginDescription.data(), n);
        dest[n] = '\0';
    }
    return length;
}

ZQ_EXPORT std::uint8_t script() { return OnScript ? OnScript() : static_cast<std::uint8_t>(srNotHandled); }

ZQ_EXPORT ZqBool savecfg() { return OnSaveConfig ? ToBoundary(OnSaveConfig()) : ZQ_FALSE; }

ZQ_EXPORT ZqBool loadcfg() { return OnLoadConfig ? ToBoundary(OnLoadConfig()) : ZQ_FALSE; }

ZQ_EXPORT void event(std::int32_t code, const char* data, std::int32_t param) {
    // A null text arrives as empty, and only the low 8 bits of the code are kept.
    if (OnEvent) OnEvent(static_cast<std::uint8_t>(code), std::string(data ? data : ""), param);
}

ZQ_EXPORT ZqBool conf(std::int32_t query, void* p) {
    // A nonzero query only asks whether a configuration hook exists; query 0 runs the hook, and
    // with no hook it answers ZQ_TRUE.
    if (query != 0) return ToBoundary(OnConfigure != nullptr);
    return OnConfigure ? OnConfigure(p) : ZQ_TRUE;
}

ZQ_EXPORT std::int32_t version() { return PluginInterfaceVersion; }

ZQ_EXPORT ZqBool done() { return OnPluginDone ? ToBoundary(OnPluginDone()) : ZQ_TRUE; }

ZQ_EXPORT ZqBool init(TWindowHandle hostWindow, std::int32_t pluginHandle, std::uint8_t* eventMask,
                      const char* languageExt, const THostServices* services) {
    // A zero handle or a missing service table refuses loading before any state is changed.
    if (pluginHandle == 0 || !services) return ZQ_FALSE;
    // The table is copied, so later calls never read the host's own table again.
    std::memcpy(&HostServices, services, sizeof HostServices);
    PluginHandle = pluginHandle;
    HostWindow = hostWindow;
    LanguageExt = languageExt ? languageExt : "";
    if (OnSetApplicationWindow) OnSetApplicationWindow(hostWindow);
    LoadLanguageModule(LanguageExt);

    std::intptr_t answer = 0;
    try {
        if (HostServices.HostQuery) answer = HostServices.HostQuery(hqInterfaceVersion, 0, 0);
    } catch (...) {
        answer = 0;  // a host that cannot say is taken to be the oldest one
    }
    // A host answering 0 counts as DefaultHostVersion, which keeps the script services switched
    // off.
    HostVersion = answer != 0 ? static_cast<std::int32_t>(answer) : DefaultHostVersion;

    if (OnPluginInit) {
        // A host that passes no event mask still lets the hook subscribe; the answer is simply lost.
        std::uint8_t localMask = 0;
        // A false answer from the hook refuses loading, although the state set above stays in
        // place.
        if (!OnPluginInit(eventMask ? eventMask : &localMask)) return ZQ_FALSE;
    }
    return ZQ_TRUE;
}
