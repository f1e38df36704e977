#include "Host.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include <KXHexEditor.h>
#include <hostapi/StreamErrors.h>
#include <wcl/Clipboard.h>
#include <wcl/FormSnapshot.h>
#include <wcl/Exception.h>
#include <wcl/RegularFile.h>
#include <wcl/SysUtils.h>

#include "FileUtil.h"
#include "HostHeap.h"
#include "Log.h"
#include "Processes.h"
#include "ScriptEngine.h"
#include "Services.h"
#include "Views.h"

namespace fs = std::filesystem;

namespace zqhost {

namespace {

Host* current = nullptr;

std::string DefaultPluginDir() {
    std::error_code ec;
    auto exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "plugins";
    return (exe.parent_path().parent_path() / "plugins").string();
}

std::string DefaultSettingsFile() {
    // A relative XDG_CONFIG_HOME is no place of its own (it would follow the
    // folder zqhost runs in): the base directory rules have it ignored.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return std::string(config) + "/zqhost/zqhost.ini";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/zqhost/zqhost.ini";
    return "zqhost.ini";
}

bool IsPluginFile(const fs::path& path) {
    std::string ext = path.extension().string();
    return wcl::SameText(ext, ".zqp") || wcl::SameText(ext, ".zqs");
}

}  // namespace

std::string ValueText(const ScriptValue& value) {
    if (auto* text = std::get_if<std::string>(&value)) return *text;
    return std::to_string(std::get<std::int64_t>(value));
}

std::vector<ScriptValue> DecodeArgs(const TScriptArgs* args) {
    std::vector<ScriptValue> values;
    if (!args) return values;
    const TScriptValue* v = ScriptArgValues(args);
    for (std::int32_t i = 0; i < args->Count; ++i) {
        switch (v[i].Kind) {
            case vkText:
                values.emplace_back(v[i].Text && v[i].TextLen > 0 ? std::string(v[i].Text, v[i].TextLen)
                                                                   : std::string());
                break;
            case vkInteger: values.emplace_back(v[i].Value); break;
            case vkPointer:
                values.emplace_back(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(v[i].Pointer)));
                break;
            default: throw wcl::EVariantError("Invalid variant type conversion");
        }
    }
    return values;
}

Host* CurrentHost() { return current; }

Host::Host(Options options) : options_(std::move(options)) {
    if (options_.pluginDir.empty()) options_.pluginDir = DefaultPluginDir();
    if (options_.settingsFile.empty()) options_.settingsFile = DefaultSettingsFile();
    kxcontrol::InitCustomCharTable();
    services_ = MakeServiceTable();
    scripts_ = std::make_unique<ScriptEngine>(*this);
    mainWindow_ = wcl::MakeComponent<wcl::TForm>();
    mainWindow_->SetName("fmZamtQuorl1Main");
    mainWindow_->SetCaption("Zamt Quorl");
    // Room for a view of 16 bytes a row and a screenful of rows.
    mainWindow_->SetClientWidth(760);
    mainWindow_->SetClientHeight(400);
    std::function<void(wcl::TCustomForm&)> snapshot;
    if (!options_.snapshotDir.empty())
        snapshot = [this, count = 0](wcl::TCustomForm& form) mutable { SnapshotForm(form, ++count); };
    ui_ = std::make_unique<HeadlessUi>([this] { return TakeAnswer(); }, snapshot);
    current = this;
}

TWindowHandle Host::MainWindow() const { return mainWindow_->Handle(); }

void Host::SnapshotForm(wcl::TCustomForm& form, int number) {
    // Each picture is the form as it waits for its next answer.
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%03d-", number);
    std::string name = form.Name().empty() ? std::string("form") : form.Name();
    std::string path = (fs::path(options_.snapshotDir) / (prefix + name + ".png")).string();
    try {
        std::error_code ec;
        fs::create_directories(options_.snapshotDir, ec);
        wcl::SaveFormSnapshot(form, path);
        LogInfo("snapshot " + path);
    } catch (const std::exception& e) {
        LogWarning("no snapshot of " + name + ": " + e.what());
        ++snapshotFailures_;
    }
}

std::optional<AnswerLine> Host::TakeAnswer() {
    if (answers_.empty()) return std::nullopt;
    AnswerLine answer{std::move(answers_.front()), ++answersTaken_};
    answers_.pop_front();
    return answer;
}

Host::~Host() {
    StopPlugins();
    streams_.CloseAll();
    plugins_.clear();
    scripts_.reset();
    ui_.reset();
    // The views belong to the main window: the documents end before it.
    current_ = nullptr;
    documentNames_.clear();
    documents_.clear();
    mainWindow_.reset();
    current = nullptr;
}

void* Host::NewBlock(std::string_view bytes) {
    void* block = HeapAlloc(bytes.empty() ? 1 : bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

PluginLibrary* Host::FindPlugin(std::int32_t handle) const {
    for (const auto& plugin : plugins_)
        if (plugin->Handle() == handle) return plugin.get();
    return nullptr;
}

// ---- plug-ins ------------------------------------------------------------------

bool Host::LoadPlugins() {
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(options_.pluginDir, ec)) {
        // Whatever else lies in the folder is not looked at: a link that
        // leads nowhere, or round in a loop, beside the plug-ins (a language
        // module, say) is none of the host's business.
        if (!IsPluginFile(entry.path())) continue;
        std::error_code kind;
        if (entry.is_regular_file(kind))
            files.push_back(entry.path());
        else if (kind)
            LogWarning(ShownName(entry.path().filename().string()) + " skipped: " + kind.message());
    }
    if (ec) {
        LogError("cannot read the plug-in folder " + ShownName(options_.pluginDir) + ": " + ec.message());
        return false;
    }
    std::sort(files.begin(), files.end());
    std::int32_t nextHandle = 1;
    for (const auto& file : files) {
        std::string error;
        auto plugin = PluginLibrary::Load(fs::absolute(file).string(), error);
        if (!plugin) {
            LogWarning(ShownName(file.filename().string()) + " skipped: " + error);
            continue;
        }
        plugin->SetHandle(nextHandle++);
        plugins_.push_back(std::move(plugin));
    }
    return true;
}

void Host::ListPlugins() {
    for (const auto& plugin : plugins_)
        std::cout << plugin->FileName() << "\t" << plugin->Info() << "\t" << plugin->Version() << "\n";
    std::cout.flush();
}

void Host::CollectScriptFunctions(PluginLibrary& plugin) {
    TPluginAddFunction addfunction = plugin.AddFunction();
    if (!addfunction) return;
    for (std::int32_t index = 0; index < 1000; ++index) {
        std::array<char, 256> name{};
        ScriptFunction function;
        function.plugin = &plugin;
        std::uint8_t flag = 0;
        void* reserved = nullptr;
        ZqBool more = 0;
        PluginCall call(*this);
        plugin.Guarded("addfunction", [&] {
            more = addfunction(index, name.data(), static_cast<std::int32_t>(name.size()), &function.minArgs,
                               &function.maxArgs, &flag, &function.proc, &reserved, &function.resultKind);
        });
        if (!more) break;
        function.name = std::string(name.data(), strnlen(name.data(), name.size()));
        if (function.name.empty() || !function.proc || FindScriptFunction(function.name)) continue;
        scriptFunctions_.push_back(function);
    }
    if (!scriptFunctions_.empty())
        LogInfo(plugin.FileName() + " offers " + std::to_string(scriptFunctions_.size()) + " script functions");
}

const ScriptFunction* Host::FindScriptFunction(std::string_view name) const {
    for (const auto& function : scriptFunctions_)
        if (wcl::SameText(function.name, name)) return &function;
    return nullptr;
}

void Host::StartPlugins() {
    for (const auto& plugin : plugins_) {
        std::string description = plugin->Info();
        LogInfo("loaded " + plugin->FileName() + " (handle " + std::to_string(plugin->Handle()) + ", version " +
                std::to_string(plugin->Version()) + "): " + description);
        bool ok = false;
        {
            PluginCall call(*this);
            ok = plugin->Init(MainWindow(), options_.languageExt, services_);
        }
        LogInfo("init " + plugin->FileName() + ": " + (ok ? "ok" : "refused") +
                (ok ? ", description \"" + plugin->Info() + "\"" : std::string()));
        if (ok) CollectScriptFunctions(*plugin);
    }
    for (const auto& plugin : plugins_)
        if (plugin->Initialised()) {
            PluginCall call(*this);
            LogInfo("loadcfg " + plugin->FileName() + ": " + (plugin->LoadConfig() ? "true" : "false"));
        }
    AddConfigureItems();
}

void Host::AddConfigureItems() {
    // Options/Plug-ins holds an item for each plug-in that has a
    // configuration dialog; like any item it runs by name, so scripts and
    // --command reach the dialogs too.
    auto submenu = std::make_unique<MenuItem>();
    submenu->name = "OptionsPlugins";
    submenu->caption = "&Plug-ins";
    MenuItem* plugins = nullptr;
    for (const auto& plugin : plugins_) {
        if (!plugin->Initialised()) continue;
        bool has = false;
        {
            PluginCall call(*this);
            has = plugin->HasConfiguration();
        }
        if (!has) continue;
        if (!plugins) {
            if (!menus_.Add(std::move(submenu), "OptionsEditorSettings", miAfter)) return;
            plugins = menus_.FindByName("OptionsPlugins");
        }
        auto item = std::make_unique<MenuItem>();
        item->name = "OptionsPlugin_" + wcl::ChangeFileExt(plugin->FileName(), "");
        item->caption = plugin->Info() + "...";
        item->hostAction = [this, handle = plugin->Handle()] { return ConfigurePlugin(handle); };
        menus_.Add(std::move(item), "OptionsPlugins", miLastChild);
    }
}

bool Host::ConfigurePlugin(std::int32_t handle) {
    PluginLibrary* plugin = FindPlugin(handle);
    if (!plugin || !plugin->Initialised()) return false;
    bool changed = false;
    bool confirmed = false;
    {
        PluginCall call(*this);
        StreamScope streams(*this, "the configuration of " + ShownName(plugin->FileName()));
        confirmed = plugin->Configure(changed);
        streams.HandOver();
    }
    LogInfo("conf " + plugin->FileName() + ": " + (confirmed ? "confirmed" : "not confirmed") +
            (changed ? ", settings changed" : ""));
    // Changed settings take effect as at a start: the plug-in reads them again.
    if (confirmed && changed) {
        PluginCall call(*this);
        LogInfo("loadcfg " + plugin->FileName() + ": " + (plugin->LoadConfig(true) ? "true" : "false"));
    }
    return confirmed;
}

void Host::StopPlugins() {
    for (const auto& plugin : plugins_)
        if (plugin->Initialised()) {
            PluginCall call(*this);
            LogInfo("savecfg " + plugin->FileName() + ": " + (plugin->SaveConfig() ? "true" : "false"));
        }
    for (const auto& plugin : plugins_)
        if (plugin->Initialised()) {
            PluginCall call(*this);
            LogInfo("done " + plugin->FileName() + ": " + (plugin->Done() ? "true" : "false"));
            menus_.RemovePlugin(plugin->Handle());
        }
    scriptFunctions_.clear();
}

int Host::Run() {
    if (!LoadPlugins()) return 1;
    if (options_.listPlugins) {
        // Descriptions are the plug-ins' own once init has run.
        for (const auto& plugin : plugins_) plugin->Init(MainWindow(), options_.languageExt, services_);
        ListPlugins();
        for (const auto& plugin : plugins_)
            if (plugin->Initialised()) plugin->Done();
        return 0;
    }
    try {
        settings_ = std::make_unique<Settings>(options_.settingsFile);
    } catch (const std::exception& e) {
        LogError(std::string("cannot read the settings: ") + e.what());
        return 1;
    }
    if (!options_.answersFile.empty()) {
        try {
            answers_ = ParseAnswers(ReadWholeFile(options_.answersFile));
        } catch (const std::exception& e) {
            LogError("cannot read the answers file: " + std::string(e.what()));
            return 1;
        }
    }
    StartPlugins();
    int exitCode = 0;
    try {
        // In the order given: a script may select what a command then exports.
        for (const Step& step : options_.steps) {
            switch (step.kind) {
                case Step::Open: OpenDocument(step.words.front()); break;
                case Step::Run: RunScript(step.words.front(), {}); break;
                case Step::Command: {
                    StreamScope streams(*this, "the command \"" + ShownName(step.words.front()) + "\"");
                    // An item that answers "not done" (cancelled, or failed with no more
                    // than a warning) did not do what the command line asked: the run
                    // fails, as a script that calls it may decide for itself.
                    if (!RunMenuItem(step.words.front(),
                                     std::vector<std::string>(step.words.begin() + 1, step.words.end())))
                        throw wcl::Exception("The menu item \"" + ShownName(step.words.front()) + "\" was not done");
                    streams.Commit();
                    break;
                }
            }
        }
        if (options_.showMenus)
            std::cout << menus_.Print([this](const MenuItem& item) { return MenuItemEnabled(item); }) << std::flush;
        if (options_.printClipboard) std::cout << DescribeClipboard() << std::flush;
        if (!options_.saveClipboard.empty()) SaveClipboard(options_.saveClipboard);
        if (!options_.snapshotFile.empty()) SnapshotView(options_.snapshotFile);
    } catch (const wcl::EAbort&) {
        LogError("cancelled");
        exitCode = 1;
    } catch (const std::exception& e) {
        LogError(e.what());
        exitCode = 1;
    }
    StopPlugins();
    // An answer refused, or an error box that told of something not done,
    // fails the run even when a plug-in or a script caught the error and
    // went on: a script runner must learn that what it asked was not done.
    if (exitCode == 0 && ui_->Refusal()) {
        LogError(*ui_->Refusal());
        exitCode = 1;
    }
    if (exitCode == 0 && ui_->FailureBoxes() > 0) {
        LogError(ui_->FailureBoxes() == 1 ? std::string("an error box told of something that was not done")
                                          : std::to_string(ui_->FailureBoxes()) +
                                                " error boxes told of things that were not done");
        exitCode = 1;
    }
    if (exitCode == 0 && snapshotFailures_ > 0) {
        LogError(snapshotFailures_ == 1 ? std::string("a picture of a form could not be written")
                                        : std::to_string(snapshotFailures_) + " pictures of forms could not be written");
        exitCode = 1;
    }
    // An error that a plug-in reported at its start or end is a failure of the run too.
    for (const auto& plugin : plugins_)
        if (plugin->ReportedErrors() > 0) exitCode = 1;
    // Changes still unsaved are lost when zqhost ends: that is a failed save
    // like any other, and the caller must hear of it. (The last plug-in call
    // tried and reported it; what no call tried is tried now.)
    if (settings_->Pending() && (settingsFailure_ || !SaveSettings())) exitCode = 1;
    // What plug-ins left open outside any step (at their start, or told of a
    // file opened from the command line) is closed as a close would close it;
    // one that cannot be saved fails the run.
    for (const std::string& failure : CloseStreamsOf(0, "a plug-in")) {
        LogError(failure);
        exitCode = 1;
    }
    if (long lost = HeapBlocksOutstanding(); lost > 0)
        LogWarning(std::to_string(lost) + " blocks of the shared heap were never released");
    return exitCode;
}

// ---- documents --------------------------------------------------------------------

Document& Host::OpenDocument(const std::string& path) {
    bool opened = false;
    Document& document = LoadDocument(path, opened);
    if (opened) SendEvent(evFileUsed, document.FilePath(), 0);
    return document;
}

Document& Host::LoadDocument(const std::string& path, bool& opened) {
    opened = false;
    std::string absolute = AbsolutePath(path);
    if (Document* open = FindDocument(absolute)) {
        MakeCurrent(*open);
        return *open;
    }
    documents_.push_back(Document::Open(path, *mainWindow_));
    Document& document = *documents_.back();
    IndexDocument(document);
    MakeCurrent(document);
    LogInfo("opened " + ShownName(document.Name()) + " (" + std::to_string(document.Size()) + " bytes)");
    opened = true;
    return document;
}

Document& Host::NewDocument(std::string name) {
    // "::" + a document's name opens it as a stream; these names open other
    // streams, so a document that took one could never be reached.
    for (const char* reserved : {"current", "clipboard", "new"})
        if (wcl::SameText(name, reserved))
            throw wcl::Exception("A document cannot be named \"" + name + "\": the name is reserved");
    // A name that begins with "::" is read as a stream's name wherever a
    // name may be either ("::new" makes a new document, "::a" is the
    // document a): a document so named would be taken for another.
    if (name.rfind("::", 0) == 0)
        throw wcl::Exception("A document cannot be named \"" + ShownName(name) +
                             "\": a name that begins with \"::\" is the name of a stream");
    // A plug-in takes the name as a C string: cut at the NUL it would name another document.
    if (name.find('\0') != std::string::npos)
        throw wcl::Exception("A document cannot be named \"" + ShownName(name) + "\": the name holds a NUL byte");
    // A name of its own, which "::" + the name reaches: not one that a
    // document named by the user already has.
    if (name.empty()) do
            name = "Untitled" + std::to_string(++untitled_);
        while (FindDocument(name));
    documents_.push_back(Document::New(std::move(name), *mainWindow_));
    IndexDocument(*documents_.back());
    MakeCurrent(*documents_.back());
    LogInfo("new document " + ShownName(current_->Name()));
    return *current_;
}

void Host::CloseDocument(Document& document) {
    LogInfo("closed " + ShownName(document.Name()));
    streams_.DropDocument(document);
    const bool wasCurrent = current_ == &document;
    if (wasCurrent) current_ = nullptr;
    UnindexDocument(document);
    std::erase_if(documents_, [&](const auto& d) { return d.get() == &document; });
    if (wasCurrent && !documents_.empty()) MakeCurrent(*documents_.back());
}

Document* Host::CurrentDocument() const { return current_; }

Document* Host::FindDocument(std::string_view name) const {
    auto it = documentNames_.find(std::string(name));
    if (it == documentNames_.end() || it->second.empty()) return nullptr;
    if (it->second.size() == 1) return it->second.front();
    // A name given twice: the first in the list of documents is found.
    for (const auto& document : documents_)
        if (document->Name() == name) return document.get();
    return nullptr;
}

void Host::IndexDocument(Document& document) { documentNames_[document.Name()].push_back(&document); }

void Host::UnindexDocument(Document& document) {
    auto it = documentNames_.find(document.Name());
    if (it == documentNames_.end()) return;
    std::erase(it->second, &document);
    if (it->second.empty()) documentNames_.erase(it);
}

void Host::SaveDocumentAs(const std::string& path) {
    if (!current_) throw wcl::Exception("No document is open");
    UnindexDocument(*current_);
    try {
        current_->SaveAs(path);
    } catch (...) {
        IndexDocument(*current_);
        throw;
    }
    IndexDocument(*current_);
}

void Host::MakeCurrent(Document& document) {
    // The current document's view is the one shown, in front of the others.
    if (current_ && current_ != &document) current_->View().SetVisible(false);
    current_ = &document;
    document.View().SetVisible(true);
    document.View().BringToFront();
}

void Host::SnapshotView(const std::string& path) {
    if (!current_) throw wcl::Exception("No document is open: there is no view to picture");
    SaveViewPicture(current_->View(), path);
    LogInfo("picture of the view of " + ShownName(current_->Name()) + " in " + ShownName(path));
}

TEditorState Host::EditorState() const {
    TEditorState state{};
    if (current_) {
        state.Flags |= esDocument;
        if (current_->Size() > 0) state.Flags |= esHasData;
        if (current_->HasFile()) state.Flags |= esBit2;
        if (current_->SelCount() > 0) state.Flags |= esSelection;
    }
    return state;
}

// ---- streams ------------------------------------------------------------------------

std::int32_t Host::OpenStream(std::string_view name, std::string_view mode) {
    // The plug-in reads the reason of a refusal from errno: the warning's own
    // writes must not replace it.
    auto refuse = [this](std::string text, int reason) {
        NoteRefusal(std::move(text));
        errno = reason;
        return 0;
    };
    bool create = wcl::SameText(mode, "c");
    if (!create && !wcl::SameText(mode, "r")) {
        LogWarning("stream " + ShownName(name) + " refused: unknown mode \"" + ShownName(mode) + "\"");
        errno = EINVAL;
        return 0;
    }
    // The name would reach the system cut at the NUL, and name another file.
    if (name.find('\0') != std::string_view::npos)
        return refuse("The stream \"" + ShownName(name) + "\" could not be opened: the name holds a NUL byte", EINVAL);
    std::unique_ptr<Stream> stream;
    // A "c" stream would replace the document, which the user may only read.
    auto onDocument = [&](Document& document) {
        if (create && document.ReadOnly()) {
            refuse("The stream \"" + ShownName(name) + "\" could not be opened: the document \"" +
                       ShownName(document.Name()) + "\" is shown read-only",
                   EACCES);
            return false;
        }
        stream = MakeDocumentStream(document, create);
        return true;
    };
    if (wcl::SameText(name, "::clipboard")) {
        std::string initial = create ? std::string() : Clipboard(1).value_or(std::string());
        stream = MakeClipboardStream(std::move(initial), [this](std::uint32_t format, std::string bytes) {
            SetClipboard(format, std::move(bytes));
        });
    } else if (wcl::SameText(name, "::current")) {
        if (!current_)
            return refuse("The stream \"" + ShownName(name) + "\" could not be opened: no document is open", ENOENT);
        if (!onDocument(*current_)) return 0;
    } else if (wcl::SameText(name, "::new")) {
        // The document exists while the stream is written, for its view's
        // properties, and stays only when the stream hands it content.
        Document* previous = current_;
        Document& document = NewDocument("");
        stream = MakeDocumentStream(document, true, [this, previous, &document] {
            const bool wasCurrent = current_ == &document;
            CloseDocument(document);
            // The document it took the place of comes back, if still open.
            if (wasCurrent)
                for (const auto& open : documents_)
                    if (open.get() == previous) MakeCurrent(*open);
        });
    } else if (name.size() > 2 && name.substr(0, 2) == "::") {
        Document* document = FindDocument(name.substr(2));
        if (!document)
            return refuse("The stream \"" + ShownName(name) + "\" could not be opened: no such document is open",
                          ENOENT);
        if (!onDocument(*document)) return 0;
    } else {
        std::string error;
        const std::string path(name);
        errno = 0;
        stream = MakeFileStream(path, create, error);
        if (!stream) {
            // Something there that is no regular file has no code of the system's.
            const int reason = errno == wcl::kNotRegularFileError ? ZqErrorNotRegularFile : errno;
            return refuse("The stream \"" + ShownName(name) + "\" could not be opened: " + error, reason ? reason : EIO);
        }
    }
    stream->name = std::string(name);
    stream->owner = CurrentStreamOwner();
    return streams_.Add(std::move(stream));
}

Host::StreamScope::StreamScope(Host& host, std::string what)
    : host_(host), what_(std::move(what)), id_(host.nextStreamScope_++) {
    host_.streamScopes_.push_back(id_);
}

Host::StreamScope::~StreamScope() {
    if (ended_) return;
    // The step failed: what it wrote is not the content the user asked for.
    for (std::int32_t handle : host_.streams_.OwnedBy(id_)) {
        const Stream* stream = host_.streams_.Find(handle);
        if (stream && stream->HoldsNewContent())
            LogWarning("the stream \"" + ShownName(stream->name) + "\" was discarded, since " + what_ +
                       " failed: the " + stream->Kind() + " was left as it was");
        host_.streams_.Discard(handle);
    }
    End();
}

void Host::StreamScope::End() {
    ended_ = true;
    // Steps end in the reverse order of their start.
    if (!host_.streamScopes_.empty() && host_.streamScopes_.back() == id_) host_.streamScopes_.pop_back();
}

void Host::StreamScope::HandOver() {
    End();
    host_.streams_.HandOver(id_, host_.CurrentStreamOwner());
}

void Host::StreamScope::Commit() {
    End();
    std::string failures;
    for (const std::string& failure : host_.CloseStreamsOf(id_, what_))
        failures += (failures.empty() ? "" : "; ") + failure;
    if (!failures.empty()) throw wcl::Exception(failures);
}

std::int64_t Host::CurrentStreamOwner() const { return streamScopes_.empty() ? 0 : streamScopes_.back(); }

std::vector<std::string> Host::CloseStreamsOf(std::int64_t owner, std::string_view by) {
    std::vector<std::string> failures;
    for (std::int32_t handle : streams_.OwnedBy(owner)) {
        const Stream* stream = streams_.Find(handle);
        const std::string name = stream ? stream->name : std::string();
        std::string error;
        if (!streams_.Close(handle, &error) && !error.empty())
            failures.push_back("The stream \"" + ShownName(name) + "\" left open by " + std::string(by) +
                               " could not be saved: " + error);
    }
    return failures;
}

void Host::NoteUnsaved(const std::string& why) {
    if (scriptCalls_ > 0 && std::find(unsaved_.begin(), unsaved_.end(), why) == unsaved_.end())
        unsaved_.push_back(why);
}

bool Host::CloseStream(std::int32_t handle, std::string* why) {
    std::string error;
    int reason = 0;
    if (streams_.Close(handle, &error, &reason)) return true;
    if (!error.empty()) {
        LogWarning("stream " + std::to_string(handle) + " not saved: " + error);
        NoteUnsaved(error);
    }
    if (why) *why = error;
    // The plug-in reads the reason from errno once the close fails: set here,
    // after the warning, from what the close answered, never what happened to
    // be left in errno by the writes, renames and clean-up on the way.
    errno = reason == wcl::kNotRegularFileError ? ZqErrorNotRegularFile : reason != 0 ? reason : EIO;
    return false;
}

std::int64_t Host::SeekStream(std::int32_t handle, std::int64_t offset, std::int32_t origin) {
    Stream* stream = streams_.Find(handle);
    if (!stream) return -1;
    std::int64_t base = origin == SeekFromStart ? 0 : origin == SeekFromCurrent ? stream->position : stream->Size();
    // A position the sum cannot hold is no position: the seek fails as one before the start does.
    std::int64_t position = 0;
    if (origin < SeekFromStart || origin > SeekFromEnd || __builtin_add_overflow(base, offset, &position) ||
        position < 0)
        return -1;
    stream->position = position;
    stream->rangeStart = stream->position;
    return stream->position;
}

std::int32_t Host::ReadStream(std::int32_t handle, void* buffer, std::int32_t count) {
    Stream* stream = streams_.Find(handle);
    if (!stream || !buffer || count <= 0) return 0;
    std::int64_t n = stream->Read(stream->position, buffer, count);
    if (scriptCalls_ > 0 && n < count && count > stream->Size() - stream->position) {
        // Reading up to the end is common: this is said only when a call
        // fails, and only of the first read that ran out.
        std::string prefix = "The range read from \"" + ShownName(stream->name) + "\"";
        if (std::none_of(refusals_.begin(), refusals_.end(),
                         [&](const std::string& r) { return r.rfind(prefix, 0) == 0; }))
            // Named from where the caller put the stream: a plug-in reads a
            // range in pieces of its own size, which the script never asked for.
            NoteRefusal(prefix + " from " + std::to_string(stream->rangeStart) + " on lies outside it: the stream has " +
                            std::to_string(stream->Size()) + " bytes",
                        false);
    }
    stream->position += n;
    return static_cast<std::int32_t>(n);
}

std::int32_t Host::WriteStream(std::int32_t handle, const void* buffer, std::int32_t count) {
    Stream* stream = streams_.Find(handle);
    if (!stream || !buffer || count <= 0) return 0;
    std::int64_t n = stream->Write(stream->position, buffer, count);
    if (n < count && scriptCalls_ > 0 && !stream->WriteError().empty()) {
        // errno survives the note: the plug-in reads its reason from it.
        const int reason = errno;
        NoteUnsaved(stream->WriteError());
        errno = reason;
    }
    stream->position += n;
    return static_cast<std::int32_t>(n);
}

// ---- clipboard ---------------------------------------------------------------------
// The clipboard is the window library's, so that the formats that plug-ins
// register by name have the same ids here.

namespace {
bool IsTextFormat(std::uint32_t format) {
    return format == wcl::CF_TEXT || format == wcl::CF_OEMTEXT || format == wcl::CF_UNICODETEXT;
}
}  // namespace

std::uint32_t Host::RegisterClipboardFormat(std::string_view name) { return wcl::RegisterClipboardFormat(name); }

void Host::SetClipboard(std::uint32_t format, std::string bytes) {
    LogInfo("clipboard: " + std::to_string(bytes.size()) + " bytes as " + wcl::ClipboardFormatDisplayName(format));
    // Text on the clipboard ends with a zero character, as its readers expect.
    if (IsTextFormat(format)) bytes.append(format == wcl::CF_UNICODETEXT ? 2 : 1, '\0');
    wcl::EmptyClipboard();
    wcl::SetClipboardData(format, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

std::optional<std::string> Host::Clipboard(std::uint32_t format) const {
    auto data = wcl::GetClipboardData(format);
    if (!data) return std::nullopt;
    std::string bytes(data->begin(), data->end());
    if (IsTextFormat(format)) {
        std::size_t unit = format == wcl::CF_UNICODETEXT ? 2 : 1;
        std::size_t end = 0;
        while (end + unit <= bytes.size() && bytes.compare(end, unit, std::string(unit, '\0')) != 0) end += unit;
        bytes.resize(end);
    }
    return bytes;
}

std::string Host::DescribeClipboard() const {
    std::string out;
    for (std::uint32_t format : wcl::EnumClipboardFormats()) {
        auto data = Clipboard(format);
        out += wcl::ClipboardFormatDisplayName(format) + ": " + std::to_string(data ? data->size() : 0) + " bytes\n";
        if (data && format == wcl::CF_TEXT) out += *data + "\n";
    }
    return out.empty() ? "the clipboard is empty\n" : out;
}

void Host::SaveClipboard(const std::string& path) const {
    auto formats = wcl::EnumClipboardFormats();
    if (formats.empty()) throw wcl::Exception("The clipboard is empty");
    wcl::WriteFileReplacing(path, Clipboard(formats.front()).value_or(std::string()));
    LogInfo("clipboard saved to " + path);
}

// ---- settings, menus -------------------------------------------------------------

std::string Host::SettingsArea(std::int32_t plugin) const {
    PluginLibrary* library = FindPlugin(plugin);
    return library ? wcl::ChangeFileExt(library->FileName(), "") : "zqhost";
}

bool Host::MenuItemEnabled(const MenuItem& item) {
    if (item.IsHostItem() || !item.onUpdate) return true;
    // The update may remove the item: it is read only before the call.
    const TMenuCallback onUpdate = item.onUpdate;
    const std::int32_t id = item.id;
    TEditorState state = EditorState();
    bool enabled = true;
    PluginCall call(*this);
    // A failed update stops the command or script that asked, as any error of a plug-in does.
    if (PluginLibrary* plugin = FindPlugin(item.plugin))
        plugin->Checked("menu update", [&] { enabled = onUpdate(&state, id) != 0; });
    return enabled;
}

MenuItem* Host::FindMenuItem(std::string_view name) {
    if (MenuItem* item = menus_.FindByName(name)) return item;
    // Items that a plug-in added without a name (a tool, a file of the
    // history) are addressed as the plug-in's file name without its
    // extension, "#" and the item's Id, as the menu listing shows them.
    const std::size_t hash = name.rfind('#');
    if (hash == std::string_view::npos) return nullptr;
    const auto id = wcl::TryStrToInt64(name.substr(hash + 1));
    if (!id || *id < INT32_MIN || *id > INT32_MAX) return nullptr;
    for (const auto& plugin : plugins_)
        if (wcl::SameText(wcl::ChangeFileExt(plugin->FileName(), ""), name.substr(0, hash)))
            return menus_.FindByPlugin(plugin->Handle(), static_cast<std::int32_t>(*id));
    return nullptr;
}

bool Host::RunMenuItem(std::string_view name, std::vector<std::string> parameters) {
    MenuItem* item = FindMenuItem(name);
    if (!item) throw wcl::Exception("There is no menu item named \"" + ShownName(name) + "\"");
    if (item->IsSeparator() || !item->children.empty())
        throw wcl::Exception("The menu item \"" + ShownName(name) + "\" is no command");
    // A plug-in's callbacks may remove this very item (a submenu rebuilt from
    // its own click or update): what the run needs is taken now, and the item
    // is not touched again once a callback ran.
    // An item without a name is logged by the name it was run by (PLUGIN#ID).
    const std::string itemName = item->name.empty() ? std::string(name) : item->name;
    const bool hostItem = item->IsHostItem();
    const std::function<bool()> hostAction = item->hostAction;
    const TMenuCallback onClick = item->onClick;
    const std::int32_t id = item->id;
    if (!MenuItemEnabled(*item))
        throw wcl::Exception("The menu item \"" + ShownName(name) + "\" is disabled");
    item = nullptr;
    LogInfo("run " + ShownName(itemName) +
            (parameters.empty() ? "" : " with " + std::to_string(parameters.size()) + " parameters"));
    if (hostItem) {
        if (hostAction) return hostAction();
        // Asked for and not done is a failure, not a quiet "false": --menus marks these items.
        throw wcl::Exception("The menu item \"" + ShownName(itemName) + "\" is the host's own and does nothing here");
    }
    if (!onClick) return false;
    PluginCall call(*this);
    ParameterScope scope(*this, std::move(parameters));
    StreamScope streams(*this, "the menu item \"" + ShownName(itemName) + "\"");
    TEditorState state = EditorState();
    bool done = onClick(&state, id) != 0;
    LogInfo(ShownName(itemName) + ": " + (done ? "done" : "not done"));
    if (done) streams.HandOver();
    return done;
}

Host::PluginCall::~PluginCall() {
    if (--host_.pluginCalls_ > 0 || !host_.settings_) return;
    host_.SaveSettings();
}

bool Host::SaveSettings() {
    try {
        settings_->Commit();
        settingsFailure_.reset();
        return true;
    } catch (const std::exception& e) {
        // Kept pending: the next call's commit tries again, and would say the
        // same for each call of the run; a new reason is news. The reason, not
        // the wording: one failure (a FIFO that took the file's name) reads
        // "Cannot write file" when it meets the rename and "Cannot create
        // file" when the next call meets it first.
        std::string reason = e.what();
        if (const auto* refused = dynamic_cast<const wcl::EFCreateRefused*>(&e))
            reason = "code " + std::to_string(refused->Code());
        else if (const auto* failed = dynamic_cast<const wcl::EWriteFailed*>(&e))
            reason = "code " + std::to_string(failed->Code());
        if (settingsFailure_ != reason) LogError(std::string("the settings were not saved: ") + e.what());
        settingsFailure_ = std::move(reason);
        return false;
    }
}

// ---- parameters, variables --------------------------------------------------------

Host::ParameterScope::ParameterScope(Host& host, std::vector<std::string> parameters) : host_(host) {
    host_.parameters_.push_back(std::move(parameters));
}

Host::ParameterScope::~ParameterScope() { host_.parameters_.pop_back(); }

const std::vector<std::string>* Host::CurrentParameters() const {
    return parameters_.empty() ? nullptr : &parameters_.back();
}

std::int32_t Host::NewVariable(ScriptVariable variable) {
    std::int32_t id = nextVariable_++;
    variables_[id] = std::move(variable);
    return id;
}

ScriptVariable* Host::FindVariable(std::int32_t id) {
    auto it = variables_.find(id);
    return it == variables_.end() ? nullptr : &it->second;
}

// ---- scripts ------------------------------------------------------------------------------

void Host::RunScript(const std::string& path, std::vector<std::string> parameters) {
    LogInfo("script " + ShownName(path) +
            (parameters.empty() ? "" : " with " + std::to_string(parameters.size()) + " parameters"));
    // A script that runs itself without end would run out of stack and
    // take the host down with it: past this depth it stops with an error.
    constexpr int kMostNestedScripts = 100;
    if (scriptRuns_ >= kMostNestedScripts)
        throw wcl::Exception("The script \"" + ShownName(path) + "\" is not run: scripts run by scripts nest at most " +
                             std::to_string(kMostNestedScripts) + " deep");
    ++scriptRuns_;
    struct Leave {
        int& runs;
        ~Leave() { --runs; }
    } leave{scriptRuns_};
    ParameterScope scope(*this, parameters);
    StreamScope streams(*this, "the script \"" + ShownName(path) + "\"");
    scripts_->RunFile(path, std::move(parameters));
    streams.Commit();
}

std::uint8_t Host::CallScriptPlugins(std::vector<std::string> parameters, std::vector<std::string>* refusals) {
    PluginCall call(*this);
    ParameterScope scope(*this, std::move(parameters));
    std::vector<std::string> outer = std::exchange(refusals_, {});
    std::vector<std::string> outerUnsaved = std::exchange(unsaved_, {});
    ++scriptCalls_;
    struct Restore {
        Host& host;
        std::vector<std::string>& outer;
        std::vector<std::string>& outerUnsaved;
        ~Restore() {
            --host.scriptCalls_;
            host.refusals_ = std::move(outer);
            host.unsaved_ = std::move(outerUnsaved);
        }
    };
    std::uint8_t answer = srNotHandled;
    {
        Restore restore{*this, outer, outerUnsaved};
        // A call that was cancelled or that nobody handled did not finish what it wrote.
        const std::vector<std::string>& words = parameters_.back();
        StreamScope streams(*this,
                            "the call of " + (words.empty() ? std::string("a script plug-in") : ShownName(words.front())));
        for (const auto& plugin : plugins_) {
            if (!plugin->IsScriptPlugin() || !plugin->Initialised()) continue;
            try {
                answer = plugin->Script();
            } catch (const wcl::EAbort&) {
                throw;
            } catch (const std::exception& e) {
                // A plug-in learns only an errno of a stream it could not
                // save: the script hears the whole reason too.
                std::string message = e.what();
                for (const std::string& why : unsaved_)
                    if (message.find(why) == std::string::npos) message += "; " + why;
                if (message == e.what()) throw;
                throw wcl::Exception(message);
            }
            if (answer != srNotHandled) break;
        }
        if (answer == srDone) streams.HandOver();
        if (refusals) *refusals = std::move(refusals_);
    }
    return answer;
}

void Host::NoteRefusal(std::string text, bool log) {
    if (log) LogWarning(text);
    if (scriptCalls_ > 0 && std::find(refusals_.begin(), refusals_.end(), text) == refusals_.end())
        refusals_.push_back(std::move(text));
}

// ---- queries, progress, events, programs ---------------------------------------------

bool Host::Progress(std::int32_t percent) {
    ++progressCalls_;
    if (options_.cancelAt > 0 && progressCalls_ == options_.cancelAt) {
        LogInfo("progress " + std::to_string(percent) + "%: cancelled");
        return false;
    }
    if (percent != lastPercent_ && isatty(STDERR_FILENO)) {
        int filled = std::clamp(percent, 0, 100) / 5;
        std::cerr << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
                  << std::string(static_cast<std::size_t>(20 - filled), ' ') << "] " << percent << "%"
                  << (percent >= 100 ? "\n" : "") << std::flush;
    }
    lastPercent_ = percent;
    return true;
}

void Host::SendEvent(std::uint8_t code, const std::string& data, std::int32_t param) {
    // Every subscriber hears of the event; the first error is raised once all have.
    std::exception_ptr error;
    for (const auto& plugin : plugins_)
        if (plugin->Initialised() && code < 8 && (plugin->EventMask() & (1u << code))) {
            LogInfo("event " + std::to_string(code) + " to " + plugin->FileName());
            PluginCall call(*this);
            try {
                StreamScope streams(*this, "event " + std::to_string(code) + " of " + ShownName(plugin->FileName()));
                plugin->Event(code, data, param);
                streams.HandOver();
            } catch (...) {
                if (!error) error = std::current_exception();
            }
        }
    if (error) std::rethrow_exception(error);
}

std::int32_t Host::RunProgram(std::string_view file, std::string_view parameters, std::string_view directory,
                              bool wait) {
    std::vector<std::string> words = wcl::SplitParameterWords(parameters);
    std::string line = ShownName(file);
    for (const auto& w : words) line += " [" + ShownName(w) + "]";
    LogInfo("run program " + line + (wait ? " and wait" : ""));
    // The program writes to the same standard error: what came before it goes first.
    FlushLog();
    std::string error;
    int rc = StartProgram(std::string(file), words, std::string(directory), wait, error);
    if (rc != 0) LogWarning("program " + ShownName(file) + ": " + error);
    return rc;
}

}  // namespace zqhost
