#include "Host.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <wcl/Dialogs.h>
#include <wcl/Exception.h>
#include <wcl/SysUtils.h>

#include <KXHexEditor.h>

#include "FileUtil.h"
#include "Log.h"
#include "ScriptHeader.h"

// The host's functions, commands and queries, as plug-ins and scripts call them.

namespace fs = std::filesystem;

namespace zqhost {

namespace {

constexpr std::int32_t kHostInterfaceVersion = 162;

// The parameter text of a script run, split as the host's scripts see it:
// items separated by commas or blanks; an item in double quotes may hold
// either, and a doubled quote inside stands for one.
std::vector<std::string> SplitParameterText(std::string_view text) {
    std::vector<std::string> items;
    std::size_t i = 0;
    auto separator = [](char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
        if (i >= text.size()) break;
        std::string item;
        if (text[i] == '"') {
            ++i;
            while (i < text.size()) {
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
            while (i < text.size() && !separator(text[i])) item += text[i++];
        } else {
            while (i < text.size() && !separator(text[i])) item += text[i++];
        }
        items.push_back(std::move(item));
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
        if (i < text.size() && text[i] == ',') ++i;
    }
    return items;
}

const char* QueryText(std::intptr_t p) { return p ? reinterpret_cast<const char*>(p) : ""; }

std::intptr_t AnswerBlock(std::intptr_t lengthAddress, const std::string& text) {
    if (lengthAddress) *reinterpret_cast<std::int32_t*>(lengthAddress) = static_cast<std::int32_t>(text.size());
    return reinterpret_cast<std::intptr_t>(Host::NewBlock(text));
}

}  // namespace

AnswerLine Host::NextAnswerLine(std::string_view question) {
    auto answer = TakeAnswer();
    if (!answer) {
        LogInfo(std::string(question) + ": no answer, cancelled");
        throw wcl::EAbort("Cancelled: " + std::string(question));
    }
    LogInfo(std::string(question) + ": \"" + ShownName(answer->text) + "\"");
    return *answer;
}

namespace {

// The documents that a selection dialog offers: its list, a name a line.
std::vector<std::string> OfferedNames(std::string_view list) {
    std::vector<std::string> names;
    std::size_t pos = 0;
    while (pos < list.size()) {
        std::size_t end = list.find("\r\n", pos);
        if (end == std::string_view::npos) end = list.size();
        if (end > pos) names.emplace_back(list.substr(pos, end - pos));
        pos = end + 2;
    }
    return names;
}

}  // namespace

ScriptValue Host::CallFunction(std::string_view name, const std::vector<ScriptValue>& args) {
    auto arg = [&](std::size_t i) { return i < args.size() ? ValueText(args[i]) : std::string(); };
    std::string upper = wcl::UpperCase(name);
    if (upper == "ASKOPENFILENAME") return NextAnswer("open file name (" + arg(0) + ")");
    if (upper == "ASKSAVEFILENAME") return NextAnswer("save file name (" + arg(0) + ")");
    if (upper == "INPUT") return NextAnswer("input (" + arg(0) + ": " + arg(1) + ")");
    if (upper == "CURRENTFILE") return current_ ? current_->FilePath() : std::string();
    if (upper == "FILE_COUNT") return static_cast<std::int64_t>(documents_.size());
    if (upper == "FILES") {
        auto index = args.empty() ? std::int64_t{-1} : wcl::StrToInt64(arg(0));
        if (index < 0 || index >= static_cast<std::int64_t>(documents_.size()))
            throw wcl::EListError(wcl::Format("List index out of bounds (%d)", {index}));
        return documents_[static_cast<std::size_t>(index)]->Name();
    }
    if (upper == "SELECTEDITORFILE") {
        // The answer names the chosen documents: "*" all that were offered,
        // else names separated by "|"; the result has the form of the list.
        // A person ticks documents of the list: a name the list does not
        // offer, or one ticked twice, is no answer anyone could give. The
        // chosen ones come back in the list's order; none ticked is empty.
        const AnswerLine answer = NextAnswerLine("select documents (" + arg(0) + ")");
        const std::vector<std::string> offered = OfferedNames(arg(2));
        if (answer.text == "*") return arg(2);
        std::vector<bool> ticked(offered.size(), false);
        // Every part between bars names a document, the empty ones too ("a|").
        std::size_t pos = 0;
        while (!answer.text.empty()) {
            const std::size_t bar = answer.text.find('|', pos);
            const std::string name = answer.text.substr(pos, bar == std::string::npos ? bar : bar - pos);
            const auto at = std::find(offered.begin(), offered.end(), name);
            if (at == offered.end())
                ui_->Refuse(answer, "the list offers no document \"" + ShownName(name) + "\"");
            if (ticked[static_cast<std::size_t>(at - offered.begin())])
                ui_->Refuse(answer, "the document \"" + ShownName(name) + "\" is chosen twice");
            ticked[static_cast<std::size_t>(at - offered.begin())] = true;
            if (bar == std::string::npos) break;
            pos = bar + 1;
        }
        std::string chosen;
        for (std::size_t i = 0; i < offered.size(); ++i)
            if (ticked[i]) chosen += offered[i] + "\r\n";
        return chosen;
    }
    throw wcl::Exception("Unknown host function \"" + ShownName(name) + "\"");
}

bool Host::OpenDocumentsCommand(std::string_view text) {
    bool all = true;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        // Only the line break (LF or CR LF) parts the names: blanks, tabs and
        // a CR of its own belong to the file's name ("dup.bin " is not "dup.bin").
        std::string name(text.substr(pos, end - pos));
        if (end < text.size() && !name.empty() && name.back() == '\r') name.pop_back();
        pos = end + 1;
        if (name.empty()) continue;
        // A file that cannot be opened is said and skipped; an error of a
        // plug-in told of the file stops the command.
        bool opened = false;
        Document* document = nullptr;
        try {
            document = &LoadDocument(name, opened);
        } catch (const std::exception& e) {
            LogWarning(e.what());
            all = false;
        }
        if (document && opened) SendEvent(evFileUsed, document->FilePath(), 0);
    }
    return all;
}

bool Host::ExecuteCommand(std::string_view name, const std::vector<ScriptValue>& args) {
    auto arg = [&](std::size_t i) { return i < args.size() ? ValueText(args[i]) : std::string(); };
    std::string upper = wcl::UpperCase(name);
    LogInfo("command " + upper);
    if (upper == "CMD.TOOLSEXECUTESCRIPT") {
        RunScript(arg(0), SplitParameterText(arg(1)));
        return true;
    }
    if (upper == "CMD.FILEOPEN") {
        bool all = !args.empty();
        for (const auto& value : args) all = OpenDocumentsCommand(ValueText(value)) && all;
        return all;
    }
    if (upper == "CMD.FILESAVE" || upper == "CMD.FILESAVEAS") {
        if (!current_) throw wcl::Exception("No document is open");
        if (upper == "CMD.FILESAVE" && !current_->HasFile())
            throw wcl::Exception("The document \"" + ShownName(current_->Name()) + "\" has no file name");
        std::string path = upper == "CMD.FILESAVE" ? current_->FilePath() : NextAnswer("save as");
        if (path.empty()) return false;
        // Save As asks before it replaces a file (a link to one included);
        // No, or no answer, leaves the file and the document as they were.
        std::error_code ec;
        if (upper == "CMD.FILESAVEAS" && fs::symlink_status(path, ec).type() != fs::file_type::not_found &&
            wcl::MessageDlg("\"" + ShownName(path) + "\" already exists.\nDo you want to replace it?",
                            wcl::mtConfirmation, {wcl::mbYes, wcl::mbNo}) != wcl::mrYes)
            throw wcl::EAbort("Cancelled: save as: \"" + ShownName(path) + "\" was not replaced");
        SaveDocumentAs(path);
        LogInfo("saved " + ShownName(current_->FilePath()));
        return true;
    }
    if (upper == "CMD.FILENEW") {
        NewDocument(arg(0));
        return true;
    }
    if (upper == "CMD.FILECLOSE") {
        if (!current_) return false;
        CloseDocument(*current_);
        return true;
    }
    throw wcl::Exception("Unknown host command \"" + ShownName(name) + "\"");
}

// ---- queries ---------------------------------------------------------------------------

std::string Host::ScriptsFolder() const {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? "scripts/" : (exe.parent_path() / "scripts").string() + "/";
}

std::intptr_t Host::Query(std::int32_t code, std::intptr_t p1, std::intptr_t p2) {
    auto header = [&](const char* path) {
        try {
            return ReadScriptHeader(path);
        } catch (const std::exception&) {
            return ScriptHeader{};
        }
    };
    // A script's category is named by its folder: scripts/export/ holds EXPORT scripts.
    auto category = [&](const char* path) -> std::int32_t {
        std::string folder = wcl::UpperCase(fs::path(path).parent_path().filename().string());
        auto it = categories_.find(folder);
        return it == categories_.end() ? 0 : it->second;
    };
    switch (code) {
        case hqScriptCategory: return category(QueryText(p1));
        case hqScriptDescription: {
            std::string text = header(QueryText(p1)).Line(1);
            if (p2) *reinterpret_cast<std::int32_t*>(p2) = 0;
            return text.empty() ? 0 : AnswerBlock(p2, text);
        }
        case hqAcquireCategory: {
            std::string name = wcl::UpperCase(QueryText(p1));
            if (name.empty()) return -1;
            auto [it, added] = categories_.try_emplace(name, static_cast<std::int32_t>(categories_.size() + 1));
            return it->second;
        }
        case hqReleaseCategory: return -1;
        case hqGetCustomTable:
            if (p1) *reinterpret_cast<std::int32_t*>(p1) = static_cast<std::int32_t>(customTable_.size());
            return reinterpret_cast<std::intptr_t>(customTable_.data());
        case hqSetCustomTable:
            if (p1 == static_cast<std::intptr_t>(customTable_.size()) && p2)
            {
                std::memcpy(customTable_.data(), reinterpret_cast<const void*>(p2), customTable_.size());
                // Views that translate through the table show the new one.
                for (const auto& document : documents_) document->View().Invalidate();
            }
            return 0;
        case hqResolveScriptFile: {
            std::string path = QueryText(p1);
            if (p2) *reinterpret_cast<std::int32_t*>(p2) = 0;
            std::error_code ec;
            if (fs::path(path).is_relative() && !fs::exists(path, ec)) path = ScriptsFolder() + path;
            if (!fs::exists(path, ec)) return 0;
            return AnswerBlock(p2, AbsolutePath(path));
        }
        case hqInterfaceVersion: return kHostInterfaceVersion;
        case hqScriptField: {
            const char* path = QueryText(p1);
            std::int32_t field = p2 ? *reinterpret_cast<std::int32_t*>(p2) : 0;
            if (p2) *reinterpret_cast<std::int32_t*>(p2) = 0;
            ScriptHeader h = header(path);
            // Import scripts have no filter: their second line lists the extensions.
            bool import = categories_.count("IMPORT") && category(path) == categories_["IMPORT"];
            std::string text = field == 1 ? (import ? "" : h.Line(2)) : field == 2 ? h.Line(import ? 2 : 3) : "";
            return text.empty() ? 0 : AnswerBlock(p2, text);
        }
        default: return 0;
    }
}

}  // namespace zqhost
