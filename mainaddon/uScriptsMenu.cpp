/*
 * Builds the Tools/Scripts submenu from the script files in the host's scripts folder. Load-config
 * first takes down any previous menu. It then lists at most kMaxScriptItems names, asks the host
 * for each one's description, sorts the entries and adds the submenu after "Compare", with a
 * separator and one item per script. RemoveScriptsMenu takes away what builtScriptItems and
 * submenuAdded record. A click reaches RunMenuScript, which maps the item id back to its index in
 * ScriptEntries.
 */
#include "uScriptsMenu.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include <hostapi/HostMenus.h>
#include <hostapi/HostSettings.h>
#include <hostapi/Plugin.h>
#include <wcl/SysUtils.h>

#include "Features.h"
#include "fdlgExportImportSelectScript.h"
#include "uHostCommands.h"

namespace fs = std::filesystem;

namespace mainaddon {

// This stays unset before the first load-config, and AddScriptsMenu refuses to build while it is
// unset.
std::optional<std::vector<TScriptEntry>> ScriptEntries;
// The setting is read at init and read again at each load-config, with its last value as the
// default.
bool UseScripts = true;
bool ScriptsMenuBuilt = false;

namespace {

constexpr std::string_view kToolsScripts = "ToolsScripts";

// How many script items stand in the menu, and whether the submenu does:
// an empty folder adds none.
std::size_t builtScriptItems = 0;
bool submenuAdded = false;

// The id is the base plus the index, so index 3 gives kScriptItemBase + 3, and RunMenuScript
// subtracts the base to get 3 back.
std::int32_t ScriptItemId(std::size_t index) { return kScriptItemBase + static_cast<std::int32_t>(index); }

// The description comes first so that entries order by it; the path breaks ties between scripts
// with equal descriptions, including empty ones.
std::string SortKey(const TScriptEntry& entry) { return entry.Description + "|" + entry.Path; }

bool AddScriptItems() {
    // The count is set before any item is added, so after a failure partway RemoveScriptsMenu
    // still tries every id of the list.
    builtScriptItems = ScriptEntries->size();
    for (std::size_t i = 0; i < ScriptEntries->size(); ++i) {
        const TScriptEntry& entry = (*ScriptEntries)[i];
        // Each item is appended as the last child, so the menu follows the sorted order.
        if (!hostapi::AddMenuItem(ScriptItemId(i), kToolsScripts, miLastChild, entry.Description,
                                  entry.Description + "|" + entry.Path, "", "SCRIPT_MENU", nullptr, &RunMenuScript,
                                  true))
            return false;
    }
    return true;
}

bool AddScriptsMenu() {
    if (!ScriptEntries) return false;
    // An empty list adds nothing and leaves submenuAdded false, yet it counts as success.
    if (ScriptEntries->empty()) return true;
    submenuAdded = hostapi::AddMenuItem(idScriptsSubmenu, "Compare", miAfter, hostapi::ResourceString("sScriptsCaption"),
                                        "", kToolsScripts, "", nullptr, nullptr, true);
    // The chain stops at the first failure, so no separator or items are added under a submenu
    // that was refused.
    return submenuAdded && hostapi::AddMenuSeparator(idScriptsSeparator, kToolsScripts, miBefore) && AddScriptItems();
}

bool RemoveScriptsMenu() {
    for (std::size_t i = 0; i < builtScriptItems; ++i)
        hostapi::RemoveMenuItem(ScriptItemId(i), kToolsScripts, miLastChild);
    builtScriptItems = 0;
    ScriptsMenuBuilt = false;
    // The exchange clears the flag and reports whether the submenu was added; a menu built from an
    // empty folder has no separator or submenu to remove.
    if (!std::exchange(submenuAdded, false)) return true;
    return hostapi::RemoveMenuItem(idScriptsSeparator, kToolsScripts, miBefore) &&
           hostapi::RemoveMenuItem(idScriptsSubmenu, "Compare", miAfter);
}

}  // namespace

bool ScriptsMenuInit() {
    ScriptEntries.reset();
    UseScripts = hostapi::ReadSettingInt("USE_Scripts", "", 1) != 0;
    return true;
}

bool ScriptsMenuLoadConfig() {
    if (ScriptsMenuBuilt) RemoveScriptsMenu();
    // The list is emplaced even when scripts are off, so it is empty rather than unset, and
    // RunMenuScript then finds no index.
    ScriptEntries.emplace();
    UseScripts = hostapi::ReadSettingInt("USE_Scripts", "", UseScripts ? 1 : 0) != 0;
    if (!UseScripts) return true;
    const std::string folder = HostScriptsFolder();
    std::vector<std::string> names = ScriptFileNames(folder);
    // The cap is applied before any descriptions are asked for, so the host is queried at most
    // kMaxScriptItems times.
    if (names.size() > kMaxScriptItems) names.resize(kMaxScriptItems);
    for (const auto& name : names) {
        const std::string path = folder + name;
        ScriptEntries->push_back({GetScriptDescription(path), path});
    }
    // A stable sort keeps the folder's order for entries whose keys compare equal.
    std::stable_sort(ScriptEntries->begin(), ScriptEntries->end(), [](const TScriptEntry& a, const TScriptEntry& b) {
        return wcl::CompareText(SortKey(a), SortKey(b)) < 0;
    });
    ScriptsMenuBuilt = true;
    return AddScriptsMenu();
}

bool ScriptsMenuSaveConfig() { return true; }

bool ScriptsMenuDone() {
    if (ScriptsMenuBuilt) RemoveScriptsMenu();
    ScriptEntries.reset();
    return true;
}

ZqBool RunMenuScript(const TEditorState*, std::int32_t id) {
    // The arithmetic is done in 64 bits so that an id below the base gives a negative index
    // instead of wrapping.
    const std::int64_t index = static_cast<std::int64_t>(id) - kScriptItemBase;
    if (index < 0 || !ScriptEntries || index >= static_cast<std::int64_t>(ScriptEntries->size())) return ZQ_FALSE;
    // A copy: the script may make the host run load-config, which rebuilds the list.
    const std::string path = (*ScriptEntries)[static_cast<std::size_t>(index)].Path;
    std::error_code ec;
    // A path that is no longer a regular file gives false without running anything.
    if (!fs::is_regular_file(path, ec)) return ZQ_FALSE;
    return RunScriptCommand(path, "") ? ZQ_TRUE : ZQ_FALSE;
}

}  // namespace mainaddon
