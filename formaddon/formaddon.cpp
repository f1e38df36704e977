// The library main of the script dialog plug-in.

#include <hostapi/Plugin.h>

#include "GuiFunctions.h"
#include "GuiPlugin.h"

namespace formaddon {

namespace {

// A global object whose constructor runs when the library is loaded, so all four host hooks are
// already set by the time the host can call into the library.
struct LibraryMain {
    LibraryMain() {
        hostapi::OnPluginInit = &GuiPluginInit;
        hostapi::OnPluginDone = &GuiPluginDone;
        hostapi::OnEvent = &GuiPluginEvent;
        hostapi::OnSetApplicationWindow = &GuiSetApplicationWindow;
    }
} libraryMain;

}  // namespace

}  // namespace formaddon

// The exported entry through which the host enumerates the script functions by index; it passes
// every out parameter on to AddFunction and turns its bool into ZQ_TRUE or ZQ_FALSE.
extern "C" __attribute__((visibility("default"))) ZqBool addfunction(std::int32_t index, char* nameBuf,
                                                                     std::int32_t nameBufSize, std::int32_t* minArgs,
                                                                     std::int32_t* maxArgs, std::uint8_t* flag,
                                                                     TScriptProc* proc, void** reserved,
                                                                     std::uint8_t* resultKind) {
    return formaddon::AddFunction(index, nameBuf, nameBufSize, minArgs, maxArgs, flag, proc, reserved, resultKind)
               ? ZQ_TRUE
               : ZQ_FALSE;
}
