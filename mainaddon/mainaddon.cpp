// The library main of the main plug-in: plugs its hooks into the exports.

#include <hostapi/Plugin.h>
#include <wcl/Forms.h>

#include "PluginMain.h"

namespace mainaddon {

namespace {

// The library's forms and message boxes belong to the host's main window.
void SetApplicationWindow(TWindowHandle window) { wcl::Application->SetHandle(static_cast<wcl::HWND>(window)); }

struct LibraryMain {
    LibraryMain() {
        hostapi::OnSetApplicationWindow = &SetApplicationWindow;
        hostapi::OnPluginInit = [](std::uint8_t* eventMask) { return PluginInit(Features(), eventMask); };
        hostapi::OnPluginDone = [] { return PluginDone(Features()); };
        hostapi::OnLoadConfig = [] { return PluginLoadConfig(Features()); };
        hostapi::OnSaveConfig = [] { return PluginSaveConfig(Features()); };
        hostapi::OnEvent = &PluginEvent;
        hostapi::OnConfigure = &PluginConfigure;
        // No OnScript: the script export answers that it handles no script call.
    }
} libraryMain;

}  // namespace

}  // namespace mainaddon
