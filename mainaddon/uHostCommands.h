#pragma once

// What the main plug-in's features ask of the host beyond the plain service
// wrappers: running a host script, opening a file, and the host's answers
// about scripts, script categories and the custom character table.

#include <cstdint>
#include <string>
#include <string_view>

namespace mainaddon {

// "CMD.TOOLSEXECUTESCRIPT" with the script file and its parameter text.
// Whether the host carried it out; the host's exceptions pass through.
bool RunScriptCommand(std::string_view scriptFile, std::string_view parameters);
// "CMD.FileOpen" with the file name.
bool OpenFileInHost(std::string_view fileName);

// The host's HostQuery; 0 when the host offers none.
std::intptr_t QueryHost(std::int32_t code, std::intptr_t p1, std::intptr_t p2);

// Hands the host a copy of CustomCharTable (512 bytes).
std::intptr_t PushCustomTable();
// Copies the host's table into CustomCharTable when the host gives one of
// exactly 512 bytes; otherwise false and the table is unchanged. The host's
// table is only read.
bool PullCustomTable();

// The host's category id of the script (0 when it has none).
std::int32_t GetScriptCategory(std::string_view scriptPath);
// The description of the script; empty when the host has none.
std::string GetScriptDescription(std::string_view scriptPath);
// Header field 1 (file dialog filter) or 2 (extension, or comma list of
// extensions) of the script; empty when the host has none.
std::string GetScriptField(std::string_view scriptPath, std::int32_t field);
// The script file as the host resolves it; scriptPath itself when the host
// cannot resolve it.
std::string ResolveScriptFile(std::string_view scriptPath);

// id := the host's id of the category name; whether it gave one (not -1).
bool AcquireScriptCategory(std::string_view name, std::int32_t& id);
// id := the host's answer to the release, stored whatever it is; whether it is -1.
bool ReleaseScriptCategory(std::int32_t& id);

}  // namespace mainaddon
