// The settings file is a person's to edit: any bytes may be in it. Checks
// what the store promises: every value it loads survives a save and a
// reload, a section deleted and written again as a plug-in rewrites it reads
// back as written, and any value written comes back equal, from the store
// and from the file.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <wcl/Exception.h>
#include <wcl/SysUtils.h>

#include "Settings.h"

using zqhost::Settings;

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

std::string ScratchFile() {
    // A memory-backed folder where there is one: every input is saved with fsync.
    std::filesystem::path folder = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    return (folder / ("zqhost-settings-fuzz-" + std::to_string(::getpid()) + ".ini")).string();
}

void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every value that Read answers for the names in the file.
std::vector<std::pair<std::pair<std::string, std::string>, std::string>> Values(const Settings& settings) {
    std::vector<std::pair<std::pair<std::string, std::string>, std::string>> values;
    for (const auto& [section, name] : settings.Keys())
        if (auto value = settings.Read(section, name)) values.push_back({{section, name}, *value});
    return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static const std::string path = ScratchFile();
    const std::string_view data(reinterpret_cast<const char*>(bytes), size);

    // The input as a file: what loads, saves and loads again keeps every value.
    WriteFile(path, data);
    {
        Settings loaded(path);
        auto before = Values(loaded);
        // A write forces a save of the whole file.
        loaded.Write("fuzz", "Added", "x");
        loaded.Commit();
        Settings reloaded(path);
        for (const auto& [key, value] : before) {
            if (key.first == "fuzz" && wcl::SameText(key.second, "Added")) continue;
            Require(reloaded.Read(key.first, key.second) == value);
        }
        Require(reloaded.Read("fuzz", "Added") == "x");
    }
    {
        // The first section rewritten as a plug-in does it: deleted (with the
        // sections below it), then every entry written again in one commit.
        Settings loaded(path);
        auto before = Values(loaded);
        if (!before.empty()) {
            const std::string section = before.front().first.first;
            const std::string below = wcl::UpperCase(section) + "\\";
            loaded.Delete(section, "");
            std::vector<std::pair<std::pair<std::string, std::string>, std::string>> written;
            for (const auto& entry : before) {
                const std::string& s = entry.first.first;
                if (!wcl::SameText(s, section) && wcl::UpperCase(s).rfind(below, 0) != 0) continue;
                try {
                    loaded.Write(s, entry.first.second, entry.second);
                    written.push_back(entry);
                } catch (const wcl::Exception&) {
                }
            }
            for (const auto& [key, value] : written) Require(loaded.Read(key.first, key.second) == value);
            loaded.Commit();
            Settings reloaded(path);
            for (const auto& [key, value] : written) Require(reloaded.Read(key.first, key.second) == value);
        }
    }

    // The input as a section, a name and a value, split at the first two NUL
    // bytes: what is written reads back equal, or is refused with nothing changed.
    std::size_t a = data.find('\0');
    std::size_t b = a == std::string_view::npos ? a : data.find('\0', a + 1);
    if (b == std::string_view::npos) return 0;
    std::string section(data.substr(0, a));
    std::string name(data.substr(a + 1, b - a - 1));
    std::string_view value = data.substr(b + 1);
    WriteFile(path, "");
    Settings store(path);
    store.Write("Other", "Kept", "1");
    store.Commit();
    bool refused = false;
    try {
        store.Write(section, name, value);
    } catch (const wcl::Exception&) {
        refused = true;
    }
    Require(refused == !Settings::Refusal(section, name).empty());
    store.Commit();
    Settings reread(path);
    if (!wcl::SameText(name, "Kept")) Require(reread.Read("Other", "Kept") == "1");
    if (!refused) {
        Require(store.Read(section, name) == value);
        Require(reread.Read(section, name) == value);
    }
    return 0;
}
