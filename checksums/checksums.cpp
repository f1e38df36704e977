// The library main of the checksums plug-in: its only hook is the script call.

#include <hostapi/Plugin.h>

#include "ChecksumsScript.h"

namespace checksums {

namespace {

struct LibraryMain {
    LibraryMain() { hostapi::OnScript = &ChecksumsScript; }
} libraryMain;

}  // namespace

}  // namespace checksums
