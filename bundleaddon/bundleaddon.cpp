// The library main of the file groups plug-in.

#include <hostapi/Plugin.h>

namespace bundleaddon {

namespace {

bool BundlePluginInit(std::uint8_t*) {
    hostapi::PluginDescription = hostapi::ResourceString("65451");
    return true;
}

bool BundlePluginDone() { return true; }

struct LibraryMain {
    LibraryMain() {
        hostapi::OnPluginInit = &BundlePluginInit;
        hostapi::OnPluginDone = &BundlePluginDone;
    }
} libraryMain;

}  // namespace

}  // namespace bundleaddon
