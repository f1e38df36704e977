#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <hostapi/PluginApi.h>

namespace mainaddon {

// The four hooks of one feature of the library. The file history alone
// receives the event mask in its init; the others ignore it.
struct Feature {
    std::string_view name;
    bool (*init)(std::uint8_t* eventMask);
    bool (*done)();
    bool (*loadConfig)();
    bool (*saveConfig)();
};

// The features in the order in which the library main calls them: user
// tools, file statistics, export and import, file history, custom character
// table, Tools/Scripts menu.
const std::array<Feature, 6>& Features();

// The hooks of the features.
bool ToolsInit();
bool ToolsDone();
bool ToolsLoadConfig();
bool ToolsSaveConfig();
bool MRUInit(std::uint8_t* eventMask);
bool MRUDone();
bool MRULoadConfig();
bool MRUSaveConfig();
// Acts on the host's event evFileUsed: the file goes to the top of the history.
bool MRUEvent(std::uint8_t code, const std::string& data);
bool CustomTableInit();
bool CustomTableDone();
bool CustomTableLoadConfig();
bool CustomTableSaveConfig();
bool ScriptsMenuInit();
bool ScriptsMenuDone();
bool ScriptsMenuLoadConfig();
bool ScriptsMenuSaveConfig();
// The options dialog; sets *confirmed on confirmation only. Whether the user confirmed it.
bool ShowOptions(ZqBool* confirmed);

}  // namespace mainaddon
