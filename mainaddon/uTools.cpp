/*
 * Keeps the user tools in the settings, shows them as items of the host's menu, and runs a tool
 * when its item is clicked. The hooks drive it: init reads the USE_Tools switch, load-config
 * removes any earlier menu and rebuilds it from a fresh read, save-config writes the list back,
 * and done removes the menu. A click maps the item id back to a list index and expands the tool's
 * arguments through THostMacroSource. It then hands the parameters to a script command or starts
 * the program. Configure Tools replaces the list from the dialog, stores it and rebuilds the menu.
 */
#include "uTools.h"

#include <algorithm>
#include <array>

#include <hostapi/HostCalls.h>
#include <hostapi/HostMenus.h>
#include <hostapi/HostSettings.h>
#include <hostapi/HostStreams.h>
#include <hostapi/HostUi.h>
#include <hostapi/Plugin.h>
#include <wcl/Exception.h>
#include <wcl/Forms.h>
#include <wcl/SysUtils.h>
#include <wcl/TextEscapes.h>

#include "Features.h"
#include "fdlgEditTools.h"
#include "uHostCommands.h"

namespace mainaddon {

TToolBox ToolEntries;
bool UseTools = true;
bool ToolsLoaded = false;
bool ToolsSaveAllowed = true;
bool ToolsMenuBuilt = false;

namespace {

constexpr std::string_view kToolsSection = "Tools";
constexpr std::string_view kCompare = "Compare";
constexpr std::string_view kToolsConfigure = "ToolsConfigure";
constexpr std::string_view kToolsExecuteScript = "ToolsExecuteScript";

// How many tool items the menu was built with: they are the ones to take away.
std::size_t builtToolItems = 0;

bool ReadUseTools() { return hostapi::ReadSettingInt("USE_Tools", "", 1) != 0; }

// A key is a field letter and the index: field 'C' of tool 3 is "C3".
std::string Key(char field, std::size_t index) { return std::string(1, field) + std::to_string(index); }

// Tool 0 gets 50000 and tool 31 gets 50031.
std::int32_t ToolItemId(std::size_t index) { return kToolItemBase + static_cast<std::int32_t>(index); }

}  // namespace

// ---- settings ------------------------------------------------------------------------

bool HasTools() { return !ToolEntries.empty(); }

void LoadTools() {
    std::string_view section = kToolsSection;
    // -1 is the default for an absent count; only then is the legacy section tried, and the
    // section that held the count is the one all four fields are read from.
    auto count = static_cast<std::int32_t>(hostapi::ReadSettingInt("Count", section, -1));
    if (count == -1) {
        count = static_cast<std::int32_t>(hostapi::ReadSettingInt("Count", kLegacyToolsSection, -1));
        if (count != -1) section = kLegacyToolsSection;
    }
    // Any negative count stores no tools: a damaged count must not take the
    // Configure item with it, through which the user mends the list.
    const auto n = static_cast<std::size_t>(std::clamp(count, 0, kMaxTools));
    TToolBox tools(n);
    for (std::size_t i = 0; i < n; ++i) {
        tools[i].Caption = hostapi::ReadSettingString(Key('C', i), "", section);
        tools[i].Program = hostapi::ReadSettingString(Key('P', i), "", section);
        tools[i].Directory = hostapi::ReadSettingString(Key('D', i), "", section);
        tools[i].Arguments = hostapi::ReadSettingString(Key('A', i), "", section);
    }
    ToolEntries = std::move(tools);
    // Set only once reading has finished, so SaveTools never overwrites the stored tools with a
    // list that was never read.
    ToolsLoaded = true;
}

void SaveTools() {
    if (!ToolsLoaded) return;
    // The whole section goes first so that keys of a longer earlier list do not linger; writing
    // always targets "Tools", so a list read from the legacy section is stored there on the next
    // save.
    hostapi::DeleteSetting(kToolsSection, "");
    const std::size_t n = std::min<std::size_t>(kMaxTools, ToolEntries.size());
    hostapi::WriteSettingInt("Count", kToolsSection, static_cast<std::int64_t>(n));
    for (std::size_t i = 0; i < n; ++i) {
        const TTool& tool = ToolEntries[i];
        hostapi::WriteSettingString(Key('C', i), tool.Caption, kToolsSection);
        hostapi::WriteSettingString(Key('P', i), tool.Program, kToolsSection);
        hostapi::WriteSettingString(Key('D', i), tool.Directory, kToolsSection);
        hostapi::WriteSettingString(Key('A', i), tool.Arguments, kToolsSection);
    }
}

// ---- menu ----------------------------------------------------------------------------

bool AddToolsMenu() {
    // With the switch off nothing is built, ToolsMenuBuilt stays false, and this counts as
    // success.
    if (!UseTools) return true;
    try {
        LoadTools();
    } catch (const std::exception&) {
        return false;
    }
    // Set before any item is added, so that a build that stops at a refused item is still taken
    // away by RemoveToolsMenu.
    ToolsMenuBuilt = true;
    builtToolItems = 0;
    if (!hostapi::AddMenuItem(idToolsConfigure, kCompare, miAfter, hostapi::ResourceString("sConfigureToolsCaption"),
                              hostapi::ResourceString("sConfigureToolsHint"), kToolsConfigure, "TOOL_MENU", nullptr,
                              &ConfigureTools, false) ||
        !hostapi::AddMenuSeparator(idToolsSeparator, kToolsConfigure, miBefore))
        return false;
    if (ToolEntries.empty()) return true;
    // Each item goes right after the anchor: added last to first, they read in list order.
    builtToolItems = ToolEntries.size();
    for (std::size_t i = ToolEntries.size(); i-- > 0;) {
        if (!hostapi::AddMenuItem(ToolItemId(i), kToolsExecuteScript, miAfter, ToolEntries[i].Caption, "", "", "",
                                  nullptr, &RunTool, false))
            return false;
    }
    // Added last with miAfter, this separator lands right after the anchor, between it and the
    // first tool.
    return hostapi::AddMenuSeparator(idToolsListSeparator, kToolsExecuteScript, miAfter);
}

void RemoveToolsMenu() {
    // Items that were never added (a build that stopped early) are refused harmlessly.
    hostapi::RemoveMenuItem(idToolsConfigure, kCompare, miAfter);
    hostapi::RemoveMenuItem(idToolsSeparator, kToolsConfigure, miBefore);
    // Goes by the count that was built, not by ToolEntries.size(), since the list may have changed
    // since the build.
    if (builtToolItems > 0) {
        for (std::size_t i = 0; i < builtToolItems; ++i)
            hostapi::RemoveMenuItem(ToolItemId(i), kToolsExecuteScript, miAfter);
        hostapi::RemoveMenuItem(idToolsListSeparator, kToolsExecuteScript, miAfter);
    }
    builtToolItems = 0;
    ToolsMenuBuilt = false;
}

// ---- hooks ---------------------------------------------------------------------------

bool ToolsInit() {
    ToolEntries.clear();
    // Only reads the switch; the menu is built by load-config.
    UseTools = ReadUseTools();
    return true;
}

bool ToolsLoadConfig() {
    UseTools = ReadUseTools();
    // The menu built before goes whatever the switch says now, so that a
    // switch turned off takes the items away instead of leaving them stale.
    if (ToolsMenuBuilt) RemoveToolsMenu();
    // With the switch off, AddToolsMenu returns at once and ToolEntries keeps the list as last
    // read.
    return AddToolsMenu();
}

bool ToolsSaveConfig() {
    // Disabled or cleared tools are no failure of the hook.
    if (!UseTools || !ToolsSaveAllowed) return true;
    try {
        SaveTools();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool ToolsDone() {
    if (ToolsMenuBuilt) RemoveToolsMenu();
    ToolEntries.clear();
    return true;
}

// ---- running a tool --------------------------------------------------------------------

bool SaveCurrentFile() {
    try {
        // A false return from FILESAVE is passed on; only an exception falls back to Save As.
        return hostapi::ExecuteHostCommand("CMD.FILESAVE", {});
    } catch (const std::exception&) {
        return hostapi::ExecuteHostCommand("CMD.FILESAVEAS", {});
    }
}

std::string THostMacroSource::UnknownMacroMessage(std::string_view name) {
    return wcl::Format(hostapi::ResourceString("sUnknownMacro"), {wcl::ShownName(name)});
}

std::string THostMacroSource::Value(ToolMacro macro) {
    auto property = [](std::string_view name) { return std::to_string(hostapi::GetEditorPropertyInt(name, "")); };
    switch (macro) {
        case ToolMacro::Input: {
            // Preset with this source's previous answer; RunTool makes a new source for each
            // click, so the preset carries over only between several $(INPUT) of one line.
            std::string value = lastInput_;
            if (!hostapi::AskInput(hostapi::ResourceString("sEnterParameter"), "", value)) wcl::Abort();
            lastInput_ = value;
            return value;
        }
        case ToolMacro::Save:
            if (!SaveCurrentFile()) throw wcl::Exception(hostapi::ResourceString("sCannotSaveFile"));
            // Saving inserts no text; failure raises.
            return {};
        case ToolMacro::File: {
            std::string name = hostapi::CallHostFunction("CURRENTFILE", {});
            if (name.empty()) throw wcl::Exception(hostapi::ResourceString("sNoCurrentFilename"));
            return name;
        }
        // Editor properties become decimal text.
        case ToolMacro::Position: return property("CURSORPOS");
        case ToolMacro::SelStart: return property("SELSTART");
        case ToolMacro::SelCount: return property("SELCOUNT");
        case ToolMacro::Size: return property("SIZE");
        case ToolMacro::Script:
        // These insert nothing; their effect is the IsScript and Wait flags set by
        // ExpandToolArguments.
        case ToolMacro::Wait: return {};
    }
    return {};
}

ZqBool RunTool(const TEditorState*, std::int32_t id) {
    // Computed in 64 bits so that an id below the base gives a negative index: id 50002 is tool 2,
    // while id 3 gives -49997 and is refused.
    const std::int64_t index = static_cast<std::int64_t>(id) - kToolItemBase;
    if (index < 0 || index >= static_cast<std::int64_t>(ToolEntries.size())) return ZQ_FALSE;
    // A copy: the input box and the save command hand control to the host,
    // which may run load-config and rebuild the list meanwhile.
    const TTool tool = ToolEntries[static_cast<std::size_t>(index)];
    THostMacroSource source;
    const TExpandedArguments expanded = ExpandToolArguments(tool.Arguments, source);
    // A script tool passes Program as the script file with comma-joined parameters; Directory and
    // Wait play no part here.
    if (expanded.IsScript) return RunScriptCommand(tool.Program, ScriptParameterText(expanded)) ? ZQ_TRUE : ZQ_FALSE;
    const std::int32_t answer =
        hostapi::RunProgram(tool.Program, ProgramParameterText(expanded), tool.Directory, 5, expanded.Wait);
    // Only an answer of 0 counts as success.
    return answer == 0 ? ZQ_TRUE : ZQ_FALSE;
}

ZqBool ConfigureTools(const TEditorState*, std::int32_t) {
    auto* dialog = wcl::Create<TdlgEditTools>(*wcl::Application);
    DialogGuard guard(*dialog);
    dialog->SetTools(ToolEntries);
    // Cancelling leaves the list, the menu and the settings as they were.
    if (dialog->ShowModal() != wcl::mrOk) return ZQ_FALSE;
    // The old items go while builtToolItems still counts them.
    if (ToolsMenuBuilt) RemoveToolsMenu();
    // The confirmed list is the one in memory from now on, whether or not
    // the menu shows it, and it is stored at once.
    ToolEntries = dialog->GetTools();
    // Marks the list as read so that SaveTools writes it even if no load had happened or it had
    // failed; this path checks neither UseTools nor ToolsSaveAllowed.
    ToolsLoaded = true;
    SaveTools();
    // Load-config re-reads the switch and, when it is on, reads back the list just written, capped
    // at 32, and builds the menu from it.
    return ToolsLoadConfig() ? ZQ_TRUE : ZQ_FALSE;
}

}  // namespace mainaddon
