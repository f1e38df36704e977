#include "FileGroups.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include <hostapi/HostCalls.h>
#include <hostapi/HostMenus.h>
#include <hostapi/HostStreams.h>
#include <hostapi/HostUi.h>
#include <hostapi/Plugin.h>
#include <hostapi/StreamErrors.h>
#include <hostapi/StreamHandle.h>
#include <wcl/Exception.h>
#include <wcl/SysUtils.h>
#include <wcl/TextEscapes.h>

namespace bundleaddon {

namespace {

// Resource string ids.
constexpr std::string_view sOpenGroupCaption = "65443";
constexpr std::string_view sSaveGroupCaption = "65444";
constexpr std::string_view sOpenGroupHint = "65445";
constexpr std::string_view sSaveGroupHint = "65446";
constexpr std::string_view sOpenDialogTitle = "65447";
constexpr std::string_view sSaveDialogTitle = "65448";
constexpr std::string_view sSelectPrompt = "65449";
constexpr std::string_view sFileFilter = "65450";
constexpr std::string_view sDescription = "65451";

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::int64_t kMaxBoundaryLength = std::numeric_limits<std::int32_t>::max();

std::string Text(std::string_view id) { return hostapi::ResourceString(id); }

bool CommandEnabled(const TEditorState* state, std::int32_t id) {
    const std::uint32_t flags = state ? state->Flags : 0;
    constexpr std::uint32_t saveNeeds = esDocument | esBit2;
    if (id == OpenGroupId) return true;
    if (id == SaveGroupId) return (flags & saveNeeds) == saveNeeds;
    return false;
}

// Why the host refused or failed a stream of a group file: the reason it left
// in errno, the system's code or its own for a name that holds no regular
// file. errno is cleared before each call, so that a code left over from
// earlier work is never blamed on it. The host never hears of a name with a
// NUL byte, which it would take only up to the NUL.
std::string Reason(const std::string& name, int code) {
    if (name.find('\0') != std::string::npos) return "The name holds a NUL byte";
    if (code == ZqErrorNotRegularFile) return "Not a regular file";
    if (code == 0) return "The host gave no reason";
    return std::strerror(code);
}

// "Cannot open file "NAME". Reason", as every file message says it.
std::string CannotFile(const char* what, const std::string& name, int code) {
    return wcl::Format("Cannot %s file \"%s\". %s", {what, wcl::ShownName(name), Reason(name, code)});
}

// The host's screen updates are off while the documents are listed, and on
// again however the listing ends.
class ScreenUpdatesOff {
public:
    ScreenUpdatesOff() { hostapi::EnableUpdates(false); }
    ~ScreenUpdatesOff() {
        try {
            hostapi::EnableUpdates(true);
        } catch (...) {
            // This may run while another exception unwinds; that one is the
            // error the user must see, and the host's refusal adds nothing.
        }
    }
    ScreenUpdatesOff(const ScreenUpdatesOff&) = delete;
    ScreenUpdatesOff& operator=(const ScreenUpdatesOff&) = delete;
};

// The names of the open documents that have a file, in the host's order,
// each ended by CR LF.
std::string ListDocumentsWithFile() {
    ScreenUpdatesOff updatesOff;
    std::string list;
    // The host numbers its documents with 32-bit integers.
    const std::int64_t count = std::min(hostapi::CallHostIntFunction("FILE_COUNT", {}), kMaxBoundaryLength);
    for (std::int64_t i = 0; i < count; ++i) {
        std::string name = hostapi::CallHostFunction("FILES", {static_cast<std::int32_t>(i)});
        if (static_cast<std::int32_t>(hostapi::GetEditorPropertyInt("HasFile", name)) != 0) {
            // A group holds one name a line, for the selection as in the
            // file, and the host's open command splits its text at LF: such
            // a name would come back as other files, never as this one.
            if (name.find('\n') != std::string::npos)
                throw wcl::Exception(wcl::Format(
                    "The file name \"%s\" holds a line break: a group file holds one name a line, so the "
                    "group is not saved",
                    {wcl::ShownName(name)}));
            list += name;
            list += kLineEnd;
        }
    }
    return list;
}

// The host's selection answers in the form of the list it was given, but
// need not end its last name with a line break, nor use CR LF throughout;
// a group file ends every line with CR LF. Lines end at LF, as the host's
// open command reads them: a CR alone is part of a name.
std::string EndEveryLineWithCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + kLineEnd.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::size_t nameEnd = end;
        if (end < text.size() && nameEnd > pos && text[nameEnd - 1] == '\r') --nameEnd;
        out.append(text.substr(pos, nameEnd - pos));
        out.append(kLineEnd);
        pos = end + 1;
    }
    return out;
}

// Skip the selection dialog only when a second parameter says so; a second
// parameter that is no number means the dialog is shown.
bool SkipSelection() {
    if (hostapi::GetParameterCount() < 2) return false;
    try {
        return hostapi::GetParameterBool(2);
    } catch (const std::exception&) {
        return false;  // a script that cannot say "skip" gets the dialog, as one that says nothing
    }
}

std::string ReadGroupFile(const std::string& name) {
    errno = 0;
    hostapi::StreamHandle stream(name, "r");
    // Without this test a missing file would read as an empty group and
    // still reach the host's open command.
    if (!stream.IsOpen()) throw wcl::EFOpenError(CannotFile("open", name, errno));
    errno = 0;
    const std::int64_t size = hostapi::SeekStream(stream.Handle(), 0, SeekFromEnd);
    if (size < 0) throw wcl::EInOutError(CannotFile("read", name, errno));
    if (size > kMaxBoundaryLength)
        throw wcl::EInOutError(
            wcl::Format("The file \"%s\" is too large to be a group file", {wcl::ShownName(name)}));
    std::string text(static_cast<std::size_t>(size), '\0');
    hostapi::SeekStream(stream.Handle(), 0, SeekFromStart);
    if (size > 0) {
        errno = 0;
        const std::int32_t read = hostapi::ReadStream(stream.Handle(), text.data(), static_cast<std::int32_t>(size));
        if (read < size) throw wcl::EInOutError(CannotFile("read", name, errno));
    }
    stream.Close();
    return text;
}

void WriteGroupFile(const std::string& name, const std::string& list) {
    if (list.size() > static_cast<std::size_t>(kMaxBoundaryLength))
        throw wcl::EInOutError(
            wcl::Format("The group for \"%s\" is too large to be written", {wcl::ShownName(name)}));
    errno = 0;
    hostapi::StreamHandle stream(name, "c");
    // Without this test the write into a refused stream would blame whatever
    // system error happened last.
    if (!stream.IsOpen()) throw wcl::EFOpenError(CannotFile("create", name, errno));
    const auto length = static_cast<std::int32_t>(list.size());
    errno = 0;
    const std::int32_t written = hostapi::WriteStream(stream.Handle(), list.data(), length);
    if (written < length) throw wcl::EInOutError(CannotFile("write", name, errno));
    // The file takes the new list only at the close: a close that fails left
    // the old file, and the group is not saved.
    errno = 0;
    if (!stream.Close()) throw wcl::EInOutError(CannotFile("write", name, errno));
}

}  // namespace

bool FileGroupInit(std::uint8_t*) {
    const bool added =
        hostapi::AddMenuItem(OpenGroupId, "FileReload", miAfter, Text(sOpenGroupCaption), Text(sOpenGroupHint),
                             "FileOpenGroup", "OPENGROUPBMP", &GroupCommandEnabled, &GroupCommandExecute, false) &&
        hostapi::AddMenuItem(SaveGroupId, "FileOpenGroup", miAfter, Text(sSaveGroupCaption), Text(sSaveGroupHint),
                             "FileSaveGroup", "SAVEGROUPBMP", &GroupCommandEnabled, &GroupCommandExecute, false) &&
        hostapi::AddMenuSeparator(SeparatorBeforeId, "FileOpenGroup", miBefore) &&
        hostapi::AddMenuSeparator(SeparatorAfterId, "FileSaveGroup", miAfter);
    hostapi::PluginDescription = Text(sDescription);
    return added;
}

bool FileGroupDone() {
    return hostapi::RemoveMenuItem(OpenGroupId, "FileReload", miAfter) &&
           hostapi::RemoveMenuItem(SaveGroupId, "FileOpenGroup", miAfter) &&
           hostapi::RemoveMenuItem(SeparatorBeforeId, "FileOpenGroup", miBefore) &&
           hostapi::RemoveMenuItem(SeparatorAfterId, "FileSaveGroup", miAfter);
}

ZqBool GroupCommandEnabled(const TEditorState* state, std::int32_t id) {
    return CommandEnabled(state, id) ? ZQ_TRUE : ZQ_FALSE;
}

ZqBool GroupCommandExecute(const TEditorState* state, std::int32_t id) {
    if (!CommandEnabled(state, id)) return ZQ_FALSE;
    const bool done = id == OpenGroupId ? OpenFileGroup() : SaveFileGroup();
    return done ? ZQ_TRUE : ZQ_FALSE;
}

bool OpenFileGroup() {
    std::string name;
    if (hostapi::GetParameterCount() >= 1)
        name = hostapi::GetParameter(1);
    else if (!hostapi::AskOpenFileName(Text(sOpenDialogTitle), Text(sFileFilter), name))
        return false;
    // The host splits the text into names itself, so the file goes over whole.
    return hostapi::ExecuteHostCommand("CMD.FILEOPEN", {ReadGroupFile(name)});
}

bool SaveFileGroup() {
    std::string list = ListDocumentsWithFile();
    if (list.empty()) return false;
    if (!SkipSelection()) {
        std::string chosen;
        try {
            chosen = hostapi::CallHostFunction(
                "SelectEditorFile", {Text(sSaveDialogTitle), Text(sSelectPrompt), list, true, -1});
        } catch (const wcl::Exception&) {
            return false;  // the host reports a cancelled dialog by raising: the command is not done
        }
        list = EndEveryLineWithCrLf(chosen);
        if (list.empty()) return false;
    }
    std::string name;
    if (hostapi::GetParameterCount() >= 1)
        name = hostapi::GetParameter(1);
    else if (!hostapi::AskSaveFileName(Text(sSaveDialogTitle), Text(sFileFilter), "txt", name))
        return false;
    WriteGroupFile(name, list);
    return true;
}

}  // namespace bundleaddon
