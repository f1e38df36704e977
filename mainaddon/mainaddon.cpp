// The library main of the main plug-in: plugs its hooks into the exports and
// fans every hook out to the six features.

#include <hostapi/Plugin.h>
#include <wcl/Forms.h>

#include "Features.h"

namespace mainaddon {

namespace {

bool PluginInit(std::uint8_t* eventMask) {
    // Every feature gets its init, whatever the others answered: a feature
    // that cannot add its menu items must not stop the rest.
    bool any = false;
    for (const auto& feature : Features()) any = feature.init(eventMask) || any;
    if (any) hostapi::PluginDescription = hostapi::ResourceString("sMainPluginDescription");
    return any;
}

template <bool (*Feature::*Hook)()>
bool AllFeatures() {
    bool all = true;
    for (const auto& feature : Features()) all = (feature.*Hook)() && all;
    return all;
}

void PluginEvent(std::uint8_t, const std::string&, std::int32_t) {}

ZqBool PluginConfigure(void*) {
    // The options dialog is not part of this build yet: nothing is confirmed.
    return ZQ_FALSE;
}

// The library's forms and message boxes belong to the host's main window.
void SetApplicationWindow(TWindowHandle window) { wcl::Application->SetHandle(static_cast<wcl::HWND>(window)); }

struct LibraryMain {
    LibraryMain() {
        hostapi::OnSetApplicationWindow = &SetApplicationWindow;
        hostapi::OnPluginInit = &PluginInit;
        hostapi::OnPluginDone = &AllFeatures<&Feature::done>;
        hostapi::OnLoadConfig = &AllFeatures<&Feature::loadConfig>;
        hostapi::OnSaveConfig = &AllFeatures<&Feature::saveConfig>;
        hostapi::OnEvent = &PluginEvent;
        hostapi::OnConfigure = &PluginConfigure;
    }
} libraryMain;

}  // namespace

}  // namespace mainaddon
