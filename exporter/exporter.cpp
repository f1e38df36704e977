// The library main of the export plug-in.

#include <hostapi/Plugin.h>
#include <wcl/Forms.h>

namespace exporter {

namespace {

std::uint8_t ExportScript() {
    // No export format is part of this build yet: every call is someone else's.
    return srNotHandled;
}

// The library's forms and message boxes belong to the host's main window.
void SetApplicationWindow(TWindowHandle window) { wcl::Application->SetHandle(static_cast<wcl::HWND>(window)); }

struct LibraryMain {
    LibraryMain() {
        hostapi::OnSetApplicationWindow = &SetApplicationWindow;
        hostapi::OnScript = &ExportScript;
    }
} libraryMain;

}  // namespace

}  // namespace exporter
