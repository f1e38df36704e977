#pragma once

// The host's window placement store, help, file-name and input dialogs,
// program start, progress display and screen updates.

#include <cstdint>
#include <string>
#include <string_view>

#include <hostapi/PluginApi.h>

namespace hostapi {

// ---- window placement -------------------------------------------------------

// The host restores the placement it stored under name.
void RestoreWindow(TWindowHandle wnd, std::string_view name);
// windowState: 0 normal, 1 minimised, 2 maximised.
void SaveWindow(TWindowHandle wnd, std::string_view name, std::int32_t windowState, bool visible);

// ---- help -------------------------------------------------------------------

// An empty helpFile is the host's own help.
void ShowHostHelp(std::string_view keyword, std::string_view helpFile);

// ---- host dialogs -----------------------------------------------------------
// Filters are pairs of description and pattern, all separated by "|"
// ("Text files (*.txt)|*.txt|All Files (*.*)|*.*"); defaultExt has no dot.
// The host reports a cancelled dialog by raising: the answer is then false
// and fileName empty. A host that answers an empty name without raising
// gives true with the empty name.

bool AskOpenFileName(std::string_view title, std::string_view filter, std::string& fileName);
bool AskSaveFileName(std::string_view title, std::string_view filter, std::string_view defaultExt,
                     std::string& fileName);
// The host's input box, showing value; a non-empty answer replaces value and
// gives true. An empty answer or a cancel keeps value and gives false.
bool AskInput(std::string_view caption, std::string_view prompt, std::string& value);

// ---- programs, progress, screen updates -------------------------------------

// The host's answer: 0 success, anything else failure. showCmd is a Windows
// show command (5 shows the program); wait returns only once it has ended.
std::int32_t RunProgram(std::string_view fileName, std::string_view parameters, std::string_view directory,
                        std::int32_t showCmd, bool wait);
// Percent 0 to 100; false when the user asked to cancel.
bool ReportProgress(std::int32_t percent);
void EnableUpdates(bool enable);

}  // namespace hostapi
