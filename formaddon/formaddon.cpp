// The library main of the script dialog plug-in.

#include <hostapi/HostCalls.h>
#include <hostapi/Plugin.h>

namespace formaddon {

namespace {

bool GuiPluginInit(std::uint8_t* eventMask) {
    *eventMask = 0x80;  // event 7 only, whatever the byte held
    bool attached = hostapi::ScriptAttach();
    hostapi::PluginDescription = hostapi::ResourceString("sGuiPluginDescription");
    return attached;
}

bool GuiPluginDone() { return true; }

void GuiPluginEvent(std::uint8_t, const std::string&, std::int32_t) {}

struct LibraryMain {
    LibraryMain() {
        hostapi::OnPluginInit = &GuiPluginInit;
        hostapi::OnPluginDone = &GuiPluginDone;
        hostapi::OnEvent = &GuiPluginEvent;
    }
} libraryMain;

}  // namespace

}  // namespace formaddon

// The script functions are enumerated here; the table is not part of this build yet.
extern "C" __attribute__((visibility("default"))) ZqBool addfunction(std::int32_t, char*, std::int32_t, std::int32_t*,
                                                                     std::int32_t*, std::uint8_t*, TScriptProc*,
                                                                     void**, std::uint8_t*) {
    return ZQ_FALSE;
}
