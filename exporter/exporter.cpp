// The library main of the export plug-in.

#include <hostapi/Plugin.h>

namespace exporter {

namespace {

std::uint8_t ExportScript() {
    // No export format is part of this build yet: every call is someone else's.
    return srNotHandled;
}

struct LibraryMain {
    LibraryMain() { hostapi::OnScript = &ExportScript; }
} libraryMain;

}  // namespace

}  // namespace exporter
