// The library main of the export plug-in: the clipboard formats its writers
// use, and the script command.

#include <hostapi/Plugin.h>
#include <wcl/Forms.h>

#include "ExportView.h"
#include "ExporterScript.h"

namespace exporter {

namespace {

// The library's forms and message boxes belong to the host's main window.
void SetApplicationWindow(TWindowHandle window) { wcl::Application->SetHandle(static_cast<wcl::HWND>(window)); }

struct LibraryMain {
    LibraryMain() {
        RegisterClipboardFormats();
        hostapi::OnSetApplicationWindow = &SetApplicationWindow;
        hostapi::OnScript = &ExporterScript;
    }
} libraryMain;

}  // namespace

}  // namespace exporter
