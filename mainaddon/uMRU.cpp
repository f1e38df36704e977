#include "uMRU.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include <hostapi/HostMenus.h>
#include <hostapi/HostSettings.h>
#include <hostapi/Plugin.h>
#include <wcl/Exception.h>
#include <wcl/SysUtils.h>
#include <wcl/TextEscapes.h>

#include "Features.h"
#include "uHostCommands.h"

namespace fs = std::filesystem;

namespace mainaddon {

std::optional<std::vector<std::string>> MRUList;
bool UseMRU = true;
bool MRUMenuBuilt = false;
bool MRUSaveAllowed = true;

namespace {

constexpr std::string_view kMRUSection = "MRU";
constexpr std::string_view kReopen = "FileReopen";
constexpr std::string_view kReopenCleanup = "FileReopenCleanup";
constexpr std::string_view kReopenSeparator = "FileReopenSeparator";
constexpr std::uint8_t kFileUsed = 3;

// How many file items stand in the menu: they are the ones to take away.
std::size_t builtFileItems = 0;

// The names the history holds, so that a file used is found without a walk
// over the whole list: Open Group of thousands of files would otherwise
// compare each one with every file opened before it.
std::unordered_set<std::string> MRUNames;

void IndexMRUList() {
    MRUNames.clear();
    if (MRUList) MRUNames.insert(MRUList->begin(), MRUList->end());
}

bool FileExists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool Blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

std::int32_t FileItemId(std::size_t index) { return kReopenItemBase + static_cast<std::int32_t>(index); }

// The entries stored in "MRU", or in the legacy section when "MRU" holds no count.
std::vector<std::string> ReadStoredEntries() {
    std::string_view section = kMRUSection;
    auto count = static_cast<std::int32_t>(hostapi::ReadSettingInt("Count", section, -1));
    if (count == -1) {
        count = static_cast<std::int32_t>(hostapi::ReadSettingInt("Count", kLegacyMRUSection, -1));
        if (count != -1) section = kLegacyMRUSection;
    }
    std::vector<std::string> entries;
    for (std::int32_t i = 0; i < std::min(count, kMaxReopenItems); ++i) {
        std::string value = hostapi::ReadSettingString("Item" + std::to_string(i), "", section);
        if (!Blank(value)) entries.push_back(std::move(value));
    }
    return entries;
}

bool AddReopenFileItems() {
    builtFileItems = 0;
    if (!MRUList || MRUList->empty()) return true;
    const std::size_t n = std::min<std::size_t>(kMaxReopenItems, MRUList->size());
    builtFileItems = n;
    // Each goes right after the separator: added last to first, they read in list order.
    for (std::size_t i = n; i-- > 0;) {
        const std::string& path = (*MRUList)[i];
        if (!hostapi::AddMenuItem(FileItemId(i), kReopenSeparator, miAfter, path,
                                  wcl::Format(hostapi::ResourceString("sReopenHint"), {path}), "", "", nullptr,
                                  &ReopenFile, true))
            return false;
    }
    return true;
}

void RemoveReopenFileItems() {
    for (std::size_t i = 0; i < builtFileItems; ++i) hostapi::RemoveMenuItem(FileItemId(i), kReopenSeparator, miAfter);
    builtFileItems = 0;
}

bool AddReopenMenu() {
    if (!hostapi::AddMenuItem(idReopen, "FileOpen", miAfter, hostapi::ResourceString("sReopenCaption"), "", kReopen,
                              "", nullptr, nullptr, true))
        return false;
    if (!hostapi::AddMenuItem(idReopenCleanup, kReopen, miFirstChild, hostapi::ResourceString("sCleanupCaption"),
                              hostapi::ResourceString("sCleanupHint"), kReopenCleanup, "", nullptr,
                              &CleanupReopenList, false))
        return false;
    if (!hostapi::AddMenuItem(idReopenSeparator, kReopenCleanup, miAfter, "", "", kReopenSeparator, "", nullptr,
                              nullptr, false))
        return false;
    return AddReopenFileItems();
}

bool RemoveReopenMenu() {
    RemoveReopenFileItems();
    MRUMenuBuilt = false;
    return hostapi::RemoveMenuItem(idReopenSeparator, kReopenCleanup, miAfter) &&
           hostapi::RemoveMenuItem(idReopenCleanup, kReopen, miFirstChild) &&
           hostapi::RemoveMenuItem(idReopen, "FileOpen", miAfter);
}

}  // namespace

bool HasMRUEntries() { return MRUList && !MRUList->empty(); }

bool MRUInit(std::uint8_t* eventMask) {
    MRUList.reset();
    MRUNames.clear();
    UseMRU = hostapi::ReadSettingInt("USE_MRU", "", 1) != 0;
    if (UseMRU && eventMask) *eventMask |= static_cast<std::uint8_t>(1u << kFileUsed);
    return true;
}

bool MRULoadConfig() {
    if (!UseMRU) return true;
    if (MRUMenuBuilt) RemoveReopenMenu();
    // Files used since the history was read are newer than anything stored:
    // a second load keeps them first and adds the stored ones they lack.
    std::vector<std::string> entries = MRUList ? std::move(*MRUList) : std::vector<std::string>();
    for (auto& stored : ReadStoredEntries())
        if (std::find(entries.begin(), entries.end(), stored) == entries.end()) entries.push_back(std::move(stored));
    MRUList = std::move(entries);
    IndexMRUList();
    MRUMenuBuilt = true;
    return AddReopenMenu();
}

bool MRUSaveConfig() {
    if (!MRUMenuBuilt) return true;
    hostapi::DeleteSetting(kMRUSection, "");
    // A cleared history is stored as an empty one, so that the legacy
    // section is not taken up again at the next start.
    const std::size_t n =
        MRUSaveAllowed && MRUList ? std::min<std::size_t>(kMaxReopenItems, MRUList->size()) : std::size_t{0};
    hostapi::WriteSettingInt("Count", kMRUSection, static_cast<std::int64_t>(n));
    for (std::size_t i = 0; i < n; ++i)
        hostapi::WriteSettingString("Item" + std::to_string(i), (*MRUList)[i], kMRUSection);
    return true;
}

bool MRUDone() {
    if (MRUMenuBuilt) RemoveReopenMenu();
    MRUList.reset();
    MRUNames.clear();
    return true;
}

bool MRUEvent(std::uint8_t code, const std::string& data) {
    if (code != kFileUsed || data.empty() || !MRUList) return false;
    if (!FileExists(data)) return true;
    auto& list = *MRUList;
    if (!list.empty() && list.front() == data) return true;
    // The names are kept unique, so an index of another size was not built
    // from this list (it was read or set since).
    if (MRUNames.size() != list.size()) IndexMRUList();
    // File names compare as the file system does: letter case counts.
    if (MRUNames.insert(data).second) {
        list.insert(list.begin(), data);
    } else {
        auto found = std::find(list.begin(), list.end(), data);
        if (found != list.end()) {
            std::rotate(list.begin(), found, found + 1);
        } else {
            list.insert(list.begin(), data);
            IndexMRUList();
        }
    }
    RemoveReopenFileItems();
    return AddReopenFileItems();
}

ZqBool ReopenFile(const TEditorState*, std::int32_t id) {
    const std::int64_t index = static_cast<std::int64_t>(id) - kReopenItemBase;
    if (index < 0 || !MRUList || index >= static_cast<std::int64_t>(MRUList->size())) return ZQ_FALSE;
    // A copy: opening the file moves it to the top and rebuilds these items.
    const std::string path = (*MRUList)[static_cast<std::size_t>(index)];
    // The open command takes one file name a line: this name would reach it
    // as two names, neither of them this file.
    if (path.find('\n') != std::string::npos)
        throw wcl::Exception(
            wcl::Format(hostapi::ResourceString("sReopenLineBreak"), {wcl::ShownName(path)}));
    return OpenFileInHost(path) ? ZQ_TRUE : ZQ_FALSE;
}

ZqBool CleanupReopenList(const TEditorState*, std::int32_t id) {
    if (id != idReopenCleanup || !MRUList) return ZQ_FALSE;
    auto& list = *MRUList;
    if (std::all_of(list.begin(), list.end(), FileExists)) return ZQ_TRUE;
    RemoveReopenFileItems();
    std::erase_if(list, [](const std::string& path) { return !FileExists(path); });
    IndexMRUList();
    return AddReopenFileItems() ? ZQ_TRUE : ZQ_FALSE;
}

}  // namespace mainaddon
