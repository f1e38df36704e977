#pragma once

// The user tools: a list of up to 32 programs, documents or host scripts in
// the host's Tools menu, each started with an argument line whose macros
// insert data of the current document.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <hostapi/PluginApi.h>

#include "uToolArguments.h"

namespace mainaddon {

struct TTool {
    std::string Caption;    // of the menu item
    std::string Program;    // program or document to start; a script tool's script file
    std::string Directory;  // working directory of the program
    std::string Arguments;  // argument line with macros

    bool operator==(const TTool&) const = default;
};
using TToolBox = std::vector<TTool>;

// The menu item ids of the feature; tool i has kToolItemBase + i.
enum ToolsItem : std::int32_t { idToolsConfigure = 1, idToolsSeparator = 2, idToolsListSeparator = 3 };
inline constexpr std::int32_t kToolItemBase = 50000;
inline constexpr int kMaxTools = 32;

// The section of the host's own settings that older versions kept the tools in.
inline constexpr std::string_view kLegacyToolsSection = "\\fmZamtQuorl1Main\\Tools";

// The tools as last read from the settings (or confirmed in the dialog).
extern TToolBox ToolEntries;
// The setting "USE_Tools".
extern bool UseTools;
// The tools were read: until then nothing is written back.
extern bool ToolsLoaded;
// Cleared by "Clear Tools...": the save-config hook then writes no tools.
extern bool ToolsSaveAllowed;
// The menu items stand in the host's menu; removing them follows this, not the switch.
extern bool ToolsMenuBuilt;

bool HasTools();

// Reads ToolEntries from "Tools", or from the legacy section when "Tools" holds no count.
void LoadTools();
// Writes ToolEntries (at most 32) to "Tools" when they were read.
void SaveTools();
// The items for ToolEntries (reads them first); false when the host refused one.
bool AddToolsMenu();
void RemoveToolsMenu();

// The click callbacks: a tool item, and Configure Tools....
ZqBool RunTool(const TEditorState* state, std::int32_t id);
ZqBool ConfigureTools(const TEditorState* state, std::int32_t id);

// "CMD.FILESAVE", and "CMD.FILESAVEAS" when that raises.
bool SaveCurrentFile();

// The host's values: "CURRENTFILE", the document properties, the input box
// (preset with the previous answer), the save commands.
class THostMacroSource : public TMacroSource {
public:
    std::string Value(ToolMacro macro) override;
    // The library's resource text, which a language module may replace.
    std::string UnknownMacroMessage(std::string_view name) override;

private:
    std::string lastInput_;
};

}  // namespace mainaddon
