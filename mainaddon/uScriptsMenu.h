#pragma once

// The Tools/Scripts menu: one item per host script in the host's scripts
// folder, by description; an item runs its script.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <hostapi/PluginApi.h>

namespace mainaddon {

enum ScriptsMenuItem : std::int32_t { idScriptsSubmenu = 1101, idScriptsSeparator = 1102 };
inline constexpr std::int32_t kScriptItemBase = 1110;
inline constexpr int kMaxScriptItems = 16;

// A script of the menu. The two are kept apart, so that a description may
// hold any character.
struct TScriptEntry {
    std::string Description;
    std::string Path;
};

// Sorted by description, then path; none before the first load-config.
extern std::optional<std::vector<TScriptEntry>> ScriptEntries;
// The setting "USE_Scripts".
extern bool UseScripts;
extern bool ScriptsMenuBuilt;

// The click callback of a script item.
ZqBool RunMenuScript(const TEditorState* state, std::int32_t id);

}  // namespace mainaddon
