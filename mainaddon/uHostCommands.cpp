/*
 * Wraps the host's command and query entry points for the main plug-in. Every query, including the
 * script, category and custom-table ones, goes through QueryHost, which calls
 * HostServices.HostQuery or answers 0 when the host has none. Text answers go through QueryText,
 * which hands over the path as a zero-terminated string and a length cell by address, then either
 * takes the host's buffer as a string or frees it.
 */
#include "uHostCommands.h"

#include <algorithm>
#include <cstring>

#include <hostapi/HostCalls.h>
#include <hostapi/Plugin.h>

#include "CustomCharTable.h"

namespace mainaddon {

namespace {

// Texts handed to the host are zero-terminated.
std::intptr_t TextArg(const std::string& text) { return reinterpret_cast<std::intptr_t>(text.c_str()); }
template <class T>
std::intptr_t AddressArg(T& cell) {
    return reinterpret_cast<std::intptr_t>(&cell);
}

// A host block answered with its length in the cell at the second
// argument. A null answer leaves the start value; so does an empty block,
// which is given back all the same.
std::string QueryText(std::int32_t code, std::string_view scriptPath, std::int32_t lengthCell,
                      std::string startValue) {
    // A string_view need not end in a zero byte, so the path is copied before its pointer is
    // handed over.
    const std::string path(scriptPath);
    // The cell starts at lengthCell because the host reads it before writing the length: for
    // hqScriptField it carries the field number in.
    std::int32_t length = lengthCell;
    void* p = reinterpret_cast<void*>(QueryHost(code, TextArg(path), AddressArg(length)));
    if (!p) return startValue;
    if (length > 0) return hostapi::TakeHostString(p, length);
    hostapi::FreeHostBuffer(p);
    return startValue;
}

}  // namespace

bool RunScriptCommand(std::string_view scriptFile, std::string_view parameters) {
    return hostapi::ExecuteHostCommand("CMD.TOOLSEXECUTESCRIPT", {scriptFile, parameters});
}

bool OpenFileInHost(std::string_view fileName) { return hostapi::ExecuteHostCommand("CMD.FileOpen", {fileName}); }

std::intptr_t QueryHost(std::int32_t code, std::intptr_t p1, std::intptr_t p2) {
    if (!hostapi::HostServices.HostQuery) return 0;
    return hostapi::HostServices.HostQuery(code, p1, p2);
}

std::intptr_t PushCustomTable() {
    // The push passes the size first and the data second, while the pull passes the length cell
    // first and 0 second.
    return QueryHost(hqSetCustomTable, static_cast<std::intptr_t>(CustomCharTable.size()),
                     reinterpret_cast<std::intptr_t>(CustomCharTable.data()));
}

bool PullCustomTable() {
    std::int32_t length = 0;
    const auto* p = reinterpret_cast<const std::uint8_t*>(QueryHost(hqGetCustomTable, AddressArg(length), 0));
    // A null answer or any length other than the table's size leaves CustomCharTable untouched.
    if (length != static_cast<std::int32_t>(CustomCharTable.size()) || !p) return false;
    std::copy_n(p, CustomCharTable.size(), CustomCharTable.begin());
    return true;
}

std::int32_t GetScriptCategory(std::string_view scriptPath) {
    const std::string path(scriptPath);
    return static_cast<std::int32_t>(QueryHost(hqScriptCategory, TextArg(path), 0));
}

std::string GetScriptDescription(std::string_view scriptPath) {
    return QueryText(hqScriptDescription, scriptPath, 0, {});
}

std::string GetScriptField(std::string_view scriptPath, std::int32_t field) {
    // The cell carries the number of the field in, and the length out.
    return QueryText(hqScriptField, scriptPath, field, {});
}

std::string ResolveScriptFile(std::string_view scriptPath) {
    return QueryText(hqResolveScriptFile, scriptPath, 0, std::string(scriptPath));
}

bool AcquireScriptCategory(std::string_view name, std::int32_t& id) {
    const std::string text(name);
    id = static_cast<std::int32_t>(QueryHost(hqAcquireCategory, TextArg(text), 0));
    // Acquiring counts -1 as failure, while releasing counts -1 as success.
    return id != -1;
}

bool ReleaseScriptCategory(std::int32_t& id) {
    // The id being released goes in as the first argument and is overwritten with the host's
    // answer.
    id = static_cast<std::int32_t>(QueryHost(hqReleaseCategory, id, 0));
    return id == -1;
}

}  // namespace mainaddon
