#pragma once

#include <string_view>

namespace zqhost {

// What the host says of itself, on standard error so that standard output
// holds only what the user asked for (what scripts print, --menus,
// --list-plugins, --print-clipboard). Every line begins with "zqhost: ".
//
// The trace (LogInfo: plug-in calls, menus, documents, answers) is written
// only when asked for (--verbose), and then in blocks: flushed line by line
// it cost much when thousands of files were opened. A warning, an error or a
// message box is always written, at once, after the trace that came before
// it, so the two read in order.

// Called at the start, before anything is written to standard error.
void SetVerbose(bool on);
void LogInfo(std::string_view text);
void LogWarning(std::string_view text);
// What the program tells the user (a message box and its answer): always
// written, at once, as a warning is.
void LogMessage(std::string_view text);
void LogError(std::string_view text);
// Writes out what is waiting: before another program or the terminal takes
// the same output. At the end of the process it is written out anyway.
void FlushLog();

}  // namespace zqhost
