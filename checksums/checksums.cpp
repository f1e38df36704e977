// The library main of the checksums plug-in.

#include <hostapi/Plugin.h>

namespace checksums {

namespace {

std::uint8_t ChecksumScript() {
    // The script functions are not part of this build yet: every call is someone else's.
    return srNotHandled;
}

struct LibraryMain {
    LibraryMain() { hostapi::OnScript = &ChecksumScript; }
} libraryMain;

}  // namespace

}  // namespace checksums
