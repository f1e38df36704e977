// The library main of the file groups plug-in: Open Group and Save Group in
// the host's File menu. No settings, events or script calls of its own.

#include <hostapi/Plugin.h>

#include "FileGroups.h"

namespace bundleaddon {

namespace {

struct LibraryMain {
    LibraryMain() {
        hostapi::OnPluginInit = &FileGroupInit;
        hostapi::OnPluginDone = &FileGroupDone;
    }
} libraryMain;

}  // namespace

}  // namespace bundleaddon
