#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <hostapi/PluginApi.h>

#include <KXHCharTables.h>

#include "CommonImages.h"
#include "Documents.h"
#include "HeadlessUi.h"
#include "Menus.h"
#include "Options.h"
#include "PluginLibrary.h"
#include "Settings.h"
#include "Streams.h"

namespace zqhost {

class ScriptEngine;

// A value of a host function, command or script function: a text or an integer.
using ScriptValue = std::variant<std::string, std::int64_t>;
std::string ValueText(const ScriptValue& value);
std::vector<ScriptValue> DecodeArgs(const TScriptArgs* args);

// A variable of a running script, addressed by number.
struct ScriptVariable {
    std::uint8_t kind = 1;  // 1 text, 2 integer
    std::string text;
    std::int64_t integer = 0;
};

// A script function that a plug-in offers through addfunction.
struct ScriptFunction {
    PluginLibrary* plugin = nullptr;
    std::string name;
    std::int32_t minArgs = 0;
    std::int32_t maxArgs = -1;
    TScriptProc proc = nullptr;
    std::uint8_t resultKind = rkText;
};

class Host {
public:
    explicit Host(Options options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The whole session; the answer is the process exit code.
    int Run();

    const THostServices& Services() const { return services_; }
    PluginLibrary* FindPlugin(std::int32_t handle) const;
    const std::vector<std::unique_ptr<PluginLibrary>>& Plugins() const { return plugins_; }

    // A host block holding bytes, from the heap shared with the plug-ins.
    static void* NewBlock(std::string_view bytes);

    // ---- documents
    Document& OpenDocument(const std::string& path);
    // Raises for a reserved stream name ("current", "clipboard", "new" in any
    // letter case) and for a name that begins with "::", which no stream name reaches.
    Document& NewDocument(std::string name);
    void CloseDocument(Document& document);
    Document* CurrentDocument() const;
    // The first open document of that name, in the order of "FILES".
    Document* FindDocument(std::string_view name) const;
    // Gives the current document a file name (its name too), as "save as" does.
    void SaveDocumentAs(const std::string& path);
    const std::vector<std::unique_ptr<Document>>& Documents() const { return documents_; }
    void MakeCurrent(Document& document);
    // The current document's view as painted now, as a PNG file.
    void SnapshotView(const std::string& path);
    TEditorState EditorState() const;

    // ---- streams
    std::int32_t OpenStream(std::string_view name, std::string_view mode);
    Stream* FindStream(std::int32_t handle) const { return streams_.Find(handle); }
    // False when the stream could not be closed, or not saved: why then says
    // why (empty for a handle that is no stream), errno gives the reason.
    bool CloseStream(std::int32_t handle, std::string* why = nullptr);
    // Ends a stream without handing over what it holds: a "::new" stream's
    // document goes again, a "c" stream's content is dropped.
    void DiscardStream(std::int32_t handle) { streams_.Discard(handle); }
    std::int64_t SeekStream(std::int32_t handle, std::int64_t offset, std::int32_t origin);
    std::int32_t ReadStream(std::int32_t handle, void* buffer, std::int32_t count);
    std::int32_t WriteStream(std::int32_t handle, const void* buffer, std::int32_t count);

    // Every stream belongs to the step that opened it: a script run, a call
    // into a plug-in, a command of the command line. A step that fails (an
    // error, a plug-in call that does not answer "done") discards the streams
    // it left open, with a warning that names each: a file, document or
    // clipboard keeps what it held. A plug-in call that went well hands them
    // to the step around it; a script or command that went well closes them
    // (Commit), and a close that fails there fails the step.
    class StreamScope {
    public:
        // what names the step in a warning ("the script \"a.kxs\"").
        StreamScope(Host& host, std::string what);
        ~StreamScope();
        StreamScope(const StreamScope&) = delete;
        StreamScope& operator=(const StreamScope&) = delete;
        // Closes the streams left open; raises naming those that could not be saved.
        void Commit();
        // Gives the streams left open to the step around this one.
        void HandOver();

    private:
        void End();

        Host& host_;
        std::string what_;
        std::int64_t id_;
        bool ended_ = false;
    };

    // ---- clipboard (by format id; the names of registered formats map to ids)
    std::uint32_t RegisterClipboardFormat(std::string_view name);
    void SetClipboard(std::uint32_t format, std::string bytes);
    std::optional<std::string> Clipboard(std::uint32_t format) const;
    std::string DescribeClipboard() const;
    // Writes the data of the format that was set first to path.
    void SaveClipboard(const std::string& path) const;

    // ---- settings, menus
    // No store before the settings are read (and none while plug-ins are only listed):
    // the setting services then find nothing and keep nothing.
    bool HasSettings() const { return settings_ != nullptr; }
    Settings& SettingsStore() { return *settings_; }
    std::string SettingsArea(std::int32_t plugin) const;
    MenuTree& Menus() { return menus_; }
    const CommonImages& Images() const { return images_; }
    bool MenuItemEnabled(const MenuItem& item);
    // Runs the item with parameters (a menu click has none). Raises when there
    // is no such item or it is disabled.
    bool RunMenuItem(std::string_view name, std::vector<std::string> parameters);
    // By item name, or "plug-in#Id" (the plug-in's file name without extension).
    MenuItem* FindMenuItem(std::string_view name);

    // Every call into a plug-in runs inside one of these: the settings that
    // the call wrote are committed together when the outermost call ends.
    class PluginCall {
    public:
        explicit PluginCall(Host& host) : host_(host) { ++host_.pluginCalls_; }
        ~PluginCall();
        PluginCall(const PluginCall&) = delete;
        PluginCall& operator=(const PluginCall&) = delete;

    private:
        Host& host_;
    };

    // ---- parameters of the running command or script call
    const std::vector<std::string>* CurrentParameters() const;
    class ParameterScope {
    public:
        ParameterScope(Host& host, std::vector<std::string> parameters);
        ~ParameterScope();
        ParameterScope(const ParameterScope&) = delete;
        ParameterScope& operator=(const ParameterScope&) = delete;

    private:
        Host& host_;
    };

    // ---- script variables
    std::int32_t NewVariable(ScriptVariable variable);
    ScriptVariable* FindVariable(std::int32_t id);

    // ---- host functions and commands (names ignore case); raise on failure or cancel
    ScriptValue CallFunction(std::string_view name, const std::vector<ScriptValue>& args);
    bool ExecuteCommand(std::string_view name, const std::vector<ScriptValue>& args);
    // The next answer of the answers file; none left raises the silent abort (a cancel).
    std::string NextAnswer(std::string_view question) { return NextAnswerLine(question).text; }
    AnswerLine NextAnswerLine(std::string_view question);
    // The next line of the answers file, if any is left.
    std::optional<AnswerLine> TakeAnswer();
    TWindowHandle MainWindow() const;

    // ---- scripts and script plug-ins
    ScriptEngine& Scripts() { return *scripts_; }
    // Runs a .kxs script with its parameters; raises with the script's error.
    void RunScript(const std::string& path, std::vector<std::string> parameters);
    // Offers the call to each script plug-in until one answers other than
    // "not handled". refusals receives what the host refused the plug-ins
    // during the call (a stream it could not open, a range outside a
    // stream), so that a call nobody handled can say why.
    std::uint8_t CallScriptPlugins(std::vector<std::string> parameters, std::vector<std::string>* refusals = nullptr);
    const ScriptFunction* FindScriptFunction(std::string_view name) const;
    void SetScriptError(std::string text) { scriptError_ = std::move(text); }
    std::string TakeScriptError() { return std::exchange(scriptError_, {}); }

    // ---- host queries, progress, events
    std::intptr_t Query(std::int32_t code, std::intptr_t p1, std::intptr_t p2);
    bool Progress(std::int32_t percent);
    void SendEvent(std::uint8_t code, const std::string& data, std::int32_t param);
    std::int32_t RunProgram(std::string_view file, std::string_view parameters, std::string_view directory,
                            bool wait);

private:
    bool LoadPlugins();
    void ListPlugins();
    void StartPlugins();
    void StopPlugins();
    // Saves the settings if anything changed; false when the save failed (reported).
    bool SaveSettings();
    void AddConfigureItems();
    // Runs the plug-in's configuration dialog; whether the user confirmed it.
    bool ConfigurePlugin(std::int32_t handle);
    void CollectScriptFunctions(PluginLibrary& plugin);
    void SnapshotForm(wcl::TCustomForm& form, int number);
    bool OpenDocumentsCommand(std::string_view text);
    // Opens a document without telling the plug-ins (OpenDocument does);
    // opened tells whether it was not open before.
    Document& LoadDocument(const std::string& path, bool& opened);
    void IndexDocument(Document& document);
    void UnindexDocument(Document& document);
    // Keeps what was refused to the running script plug-in call.
    void NoteRefusal(std::string text, bool log = true);
    // Keeps why a stream written or closed during a script plug-in call
    // could not take what it was given, once.
    void NoteUnsaved(const std::string& why);
    // The step that a stream opened now belongs to; 0 outside any step.
    std::int64_t CurrentStreamOwner() const;
    // Closes the streams that owner left open; a message for each that could
    // not be saved, naming it as left open by `by`.
    std::vector<std::string> CloseStreamsOf(std::int64_t owner, std::string_view by);
    std::string ScriptsFolder() const;

    Options options_;
    THostServices services_{};
    std::vector<std::unique_ptr<PluginLibrary>> plugins_;
    std::vector<std::unique_ptr<Document>> documents_;
    // The documents of each name (a name is seldom given twice): finding one
    // costs the same among thousands.
    std::unordered_map<std::string, std::vector<Document*>> documentNames_;
    Document* current_ = nullptr;
    int untitled_ = 0;
    StreamTable streams_;
    // The steps that are running, innermost last (StreamScope).
    std::vector<std::int64_t> streamScopes_;
    std::int64_t nextStreamScope_ = 1;
    std::unique_ptr<Settings> settings_;
    MenuTree menus_;
    CommonImages images_;
    std::vector<std::vector<std::string>> parameters_;
    std::map<std::int32_t, ScriptVariable> variables_;
    std::int32_t nextVariable_ = 1;
    std::deque<std::string> answers_;
    std::size_t answersTaken_ = 0;
    std::map<std::string, std::int32_t> categories_;
    // The custom character table of the host's views: this module's own
    // copy, which the plug-in pushes and pulls whole.
    kxcontrol::TCharTable& customTable_ = kxcontrol::CustomCharTable;
    std::vector<ScriptFunction> scriptFunctions_;
    std::string scriptError_;
    std::unique_ptr<ScriptEngine> scripts_;
    // The host's main window: it owns the plug-ins' forms and message boxes.
    wcl::TComponentPtr<wcl::TForm> mainWindow_;
    std::unique_ptr<HeadlessUi> ui_;
    long progressCalls_ = 0;
    int lastPercent_ = -1;
    int updatesDisabled_ = 0;
    int pluginCalls_ = 0;
    // Why the last save of the settings failed (its errno, or its message
    // where it has none), as reported; none once a save
    // went through. Every plug-in call tries a failed save again, and the same
    // failure is said once, not at the end of each call.
    std::optional<std::string> settingsFailure_;
    // What was refused to the script plug-in call that runs (scriptCalls_ deep).
    std::vector<std::string> refusals_;
    // Why streams written or closed during that call could not take what
    // they were given, when the stream says more than errno does.
    std::vector<std::string> unsaved_;
    int scriptCalls_ = 0;
    // Scripts that run scripts (CMD.TOOLSEXECUTESCRIPT) each take a Lua
    // state of their own, which Lua's own bound on nested calls does not see.
    int scriptRuns_ = 0;
    // Pictures of forms (--snapshots) that could not be written: the dialog
    // goes on, but the run did not do all it was asked.
    int snapshotFailures_ = 0;
};

// The host of this process; null outside Host's lifetime.
Host* CurrentHost();

}  // namespace zqhost
