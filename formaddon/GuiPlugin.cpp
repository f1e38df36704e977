/*
 * Carries out the plug-in's start, shutdown and event hooks. Start attaches to the host's scripts
 * and registers the element classes. Shutdown destroys the elements, then releases the handler
 * entries, then unregisters the classes, in that order.
 */
#include "GuiPlugin.h"

#include <hostapi/HostCalls.h>
#include <hostapi/Plugin.h>
#include <wcl/Forms.h>

#include "GuiFunctions.h"
#include "GuiHandlers.h"
#include "GuiTree.h"
#include "ScriptForm.h"

namespace formaddon {

bool GuiPluginInit(std::uint8_t* eventMask) {
    *eventMask = 0x80;  // event 7 only, whatever the byte held
    bool attached = hostapi::ScriptAttach();
    hostapi::PluginDescription = hostapi::ResourceString("sGuiPluginDescription");
    // Each element class registered here is unregistered again in GuiPluginDone.
    for (const wcl::TClassInfo* elementClass : GuiElementClasses()) wcl::RegisterClass(*elementClass);
    return attached;
}

bool GuiPluginDone() {
    {
        GuiCall call(GuiCall::Outer);
        // Elements are destroyed while the handler entries their events point to still exist.
        // Those entries are released only after this block.
        DestroyAllGuiElements();
    }
    ReleaseAllHandlers();
    // The class information lives in this library, which the host unloads next.
    for (const wcl::TClassInfo* elementClass : GuiElementClasses()) wcl::UnRegisterClass(*elementClass);
    return true;
}

void GuiPluginEvent(std::uint8_t code, const std::string&, std::int32_t param) {
    // Acts only on a host notification with sub-code 3 while a form is shown modally; anything
    // else is ignored.
    if (code != evHostNotify || param != 3 || !ModalScriptForm) return;
    GuiCall call(GuiCall::Outer);
    ModalScriptForm->BringToFront();
}

void GuiSetApplicationWindow(TWindowHandle window) { wcl::Application->SetHandle(window); }

}  // namespace formaddon
