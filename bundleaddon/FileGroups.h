#pragma once

// Open Group and Save Group: the list of open documents that have a file,
// saved to a text file (one name a line, each ended by CR LF) and opened
// again by handing that file's whole text to the host.

#include <cstdint>

#include <hostapi/PluginApi.h>

namespace bundleaddon {

// Menu item Ids, keyed with this library's module.
inline constexpr std::int32_t OpenGroupId = 1;
inline constexpr std::int32_t SaveGroupId = 2;
inline constexpr std::int32_t SeparatorBeforeId = 3;
inline constexpr std::int32_t SeparatorAfterId = 4;

// Adds the two commands and their separators below the host's FileReload,
// stopping at the first item the host refuses, and sets the description
// in any case. True only when all four items were added.
bool FileGroupInit(std::uint8_t* eventMask);
// Removes the four items in the order they were added, stopping at the
// first refusal. True only when all four were removed.
bool FileGroupDone();

// The OnUpdate of both commands: Open Group always, Save Group only while
// the current document is open and has a file.
ZqBool GroupCommandEnabled(const TEditorState* state, std::int32_t id);
// The OnClick of both commands; a disabled command does nothing and answers false.
ZqBool GroupCommandExecute(const TEditorState* state, std::int32_t id);

// Parameter 1 of a running script command names the group file; else the
// host's open dialog asks. False when the dialog is cancelled; else whether
// the host opened what the file lists. A file that cannot be opened or read
// raises and opens nothing.
bool OpenFileGroup();
// Lists the open documents that have a file, lets the user choose among them
// (unless parameter 2 says to skip), and writes the chosen names to the file
// named by parameter 1 or by the host's save dialog. False when there is
// nothing to save or the user cancels.
bool SaveFileGroup();

}  // namespace bundleaddon
