// A group file may hold anything: Open Group reads it through the host's
// streams and hands it to the host's open command. Checks, against the fake
// host, that the command receives the file's bytes exactly, whatever they
// are, and that every block that crossed the boundary came back.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <hostapi/Plugin.h>
#include <wcl/Exception.h>

#include "FakeHost.h"
#include "FileGroups.h"

using hostapi::testing::FakeHost;

// The plug-in's exported entry point; Desk calls it once so that OpenFileGroup runs against the
// fake host's services.
extern "C" ZqBool init(TWindowHandle hostWindow, std::int32_t pluginHandle, std::uint8_t* eventMask,
                       const char* languageExt, const THostServices* services);

namespace {

// A failed check aborts, which the fuzzer reports as a crash together with the input that caused
// it.
void Require(bool condition) {
    if (!condition) std::abort();
}

// The handle the fake gives group.txt opened for reading; any other name or mode gets 0.
constexpr std::int32_t kGroupStream = 7;

struct Desk {
    FakeHost host;
    std::string file;
    // Read position of the one stream, set by each seek and moved on by each read.
    std::int64_t position = 0;
    std::string opened;
    bool commandRan = false;

    Desk() {
        host.SetInterfaceVersion(162);
        host.addMenuItem = [](auto&&...) { return ZQ_TRUE; };
        // Parameter 1 names the group file, so OpenFileGroup shows no open dialog.
        host.SetParameters({"group.txt"});
        host.openStream = [](std::string_view name, std::string_view mode) {
            return name == "group.txt" && mode == "r" ? kGroupStream : 0;
        };
        host.closeStream = [](std::int32_t) { return ZQ_TRUE; };
        // A seek from the end with offset 0 answers the input's size, e.g. 12 for a 12-byte input,
        // which ReadGroupFile then reads in one call.
        host.seekStream = [this](std::int32_t stream, std::int64_t offset, std::int32_t origin) -> std::int64_t {
            if (stream != kGroupStream) return -1;
            position = (origin == SeekFromEnd ? static_cast<std::int64_t>(file.size()) : 0) + offset;
            return position;
        };
        host.readStream = [this](std::int32_t stream, void* buffer, std::int32_t count) -> std::int32_t {
            if (stream != kGroupStream || position < 0 || position > static_cast<std::int64_t>(file.size())) return 0;
            auto n = std::min<std::int64_t>(count, static_cast<std::int64_t>(file.size()) - position);
            std::memcpy(buffer, file.data() + position, static_cast<std::size_t>(n));
            position += n;
            return static_cast<std::int32_t>(n);
        };
        // Copied by TextLen rather than up to a NUL, so an input holding NUL bytes is compared
        // whole.
        host.executeCommand = [this](std::string_view name, TScriptArgs* args) {
            Require(name == "CMD.FILEOPEN" && args && args->Count == 1);
            const TScriptValue& text = ScriptArgValues(args)[0];
            Require(text.Kind == vkText);
            opened.assign(text.Text, static_cast<std::size_t>(text.TextLen));
            commandRan = true;
            return ZQ_TRUE;
        };
        std::uint8_t mask = 0;
        init(nullptr, 3, &mask, "", host.Services());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    // Static, so init runs once per process; the fields below are reset for each input.
    static Desk desk;
    desk.file.assign(reinterpret_cast<const char*>(bytes), size);
    desk.opened.clear();
    desk.commandRan = false;
    desk.host.calls.clear();
    // Any boundary block this run leaves unreleased shows as a difference from this count.
    const long blocks = FakeHost::BlocksOutstanding();
    Require(bundleaddon::OpenFileGroup());
    Require(desk.commandRan && desk.opened == desk.file);
    Require(FakeHost::BlocksOutstanding() == blocks);
    return 0;
}
