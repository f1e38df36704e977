// Export and import through scripts: the menu items and when they are
// enabled, the script list, and the parameter texts that reach the scripts.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <hostapi/HostCalls.h>
#include <hostapi/Plugin.h>
#include <wcl/Clipboard.h>
#include <wcl/Exception.h>
#include <wcl/FormSnapshot.h>
#include <wcl/TestDriver.h>

#include "FakeHost.h"
#include "PictureChecks.h"
#include "ScriptHeaderCases.h"
#include "TestSupport.h"
#include "fdlgExportImportSelectScript.h"
#include "uExportImport.h"
#include "uScriptHeader.h"

namespace fs = std::filesystem;
using hostapi::testing::FakeHost;

namespace mainaddon {
namespace {

// The least flags that enable the export item: the enable table shows esDocument or esHasData
// alone leaves it disabled. Without esSelection an export covers the whole document, from 0 to the
// Size property.
constexpr std::uint32_t kDocument = esDocument | esHasData;
// Adds esSelection, so an export takes SELSTART and SELCOUNT from the stream properties instead of
// the whole document.
constexpr std::uint32_t kWithSelection = kDocument | esSelection;

// ---- parameter texts -------------------------------------------------------------

TEST(ParameterTexts, AsTheScriptsReceiveThem) {
    // One export parameter text: the target in quotes, start and count as bare decimals, then each
    // extra in quotes, all joined by commas. Count is 64-bit so a value past 32 bits, such as
    // 6442450944 (6 GiB), comes out whole.
    struct ExportCase {
        std::string target;
        std::int64_t start, count;
        std::vector<std::string> extras;
        std::string text;
    };
    // The last case shows that commas and spaces inside the target stay inside its quotes, and an
    // empty extra still gives a pair of quotes.
    const ExportCase exports[] = {
        {"/out/page.html", 16, 256, {}, R"("/out/page.html",16,256)"},
        {"/out/page.html", 16, 256, {"one", "two words"}, R"("/out/page.html",16,256,"one","two words")"},
        {"::clipboard", 0, 6442450944, {}, R"("::clipboard",0,6442450944)"},
        {"a,b c.txt", 0, 0, {""}, R"("a,b c.txt",0,0,"")"},
    };
    for (const auto& c : exports) EXPECT_EQ(ExportParameterText(c.target, c.start, c.count, c.extras), c.text);

    // An import text joins the source and the keyword with a space, not a comma, and then adds the
    // extras after commas, e.g. "/data/a.csv" "::new","1","2".
    struct ImportCase {
        std::string source, keyword;
        std::vector<std::string> extras;
        std::string text;
    };
    const ImportCase imports[] = {
        {"::clipboard", "::current", {"extra"}, R"("::clipboard" "::current","extra")"},
        {"/data/a.csv", "::new", {}, R"("/data/a.csv" "::new")"},
        {"/data/a.csv", "::new", {"1", "2"}, R"("/data/a.csv" "::new","1","2")"},
    };
    for (const auto& c : imports) EXPECT_EQ(ImportParameterText(c.source, c.keyword, c.extras), c.text);
}

// A double quote is refused in every quoted position: target, extra, source and an extra that is a
// lone quote. Quoted as is, the first target would read as the items a, 1, 1 and b.html.
TEST(ParameterTexts, ADoubleQuoteInsideAnItemIsRefused) {
    // True only when the call throws wcl::Exception with "double quote" in its message. A call
    // that returns normally gives false. Any other exception escapes and fails the test.
    auto refuses = [](auto call) {
        try {
            call();
        } catch (const wcl::Exception& e) {
            return std::string(e.what()).find("double quote") != std::string::npos;
        }
        return false;
    };
    EXPECT_TRUE(refuses([] { ExportParameterText(R"(a",1,1,"b.html)", 0, 1, {}); }));
    EXPECT_TRUE(refuses([] { ExportParameterText("a.html", 0, 1, {"ok", R"(x"y)"}); }));
    EXPECT_TRUE(refuses([] { ImportParameterText(R"(my "data".csv)", "::new", {}); }));
    EXPECT_TRUE(refuses([] { ImportParameterText("a.csv", "::new", {R"(")"}); }));
}

// ---- a host with a scripts folder ------------------------------------------------

// The host answers of one script; a missing text is a null answer.
struct ScriptAnswers {
    std::optional<std::string> description, filter, extensions;
    // With no category given, hqScriptCategory answers by the name of the script's parent folder.
    std::optional<std::int32_t> category;  // else by its folder
};

// Category defaults to nullopt, so most scripts are classed by the folder they are written into.
ScriptAnswers Answers(std::optional<std::string> description, std::optional<std::string> filter,
                      std::optional<std::string> extensions, std::optional<std::int32_t> category = std::nullopt) {
    return {std::move(description), std::move(filter), std::move(extensions), category};
}

// Each test gets a fresh plug-in, a temporary scripts folder with export and import subfolders,
// and a fake host. The host's dialogs and properties come from the fields below.
class ExportImport : public ::testing::Test {
protected:
    // Set as ImportCategory and ExportCategory in SetUp, because most tests never call
    // ExportImportInit. The fake host returns these ids for script categories, so the list can
    // match scripts to a mode.
    static constexpr std::int32_t kImportId = 11;
    static constexpr std::int32_t kExportId = 12;

    void SetUp() override {
        // The plug-in keeps global state. It is reset before init and again after done, so no test
        // sees another's menu items or categories.
        hostapi::testing::ResetPluginState();
        ASSERT_EQ(init(nullptr, 5, nullptr, "", host.Services()), ZQ_TRUE);
        // mkdtemp replaces the trailing XXXXXX in this writable array with a unique name and
        // creates the folder.
        char pattern[] = "/tmp/mainaddon-scripts-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root / "export");
        fs::create_directories(root / "import");
        // ScriptPath builds root/folder/name and the tests compare it with the paths the plug-in
        // reports. So the folder given here must be root itself.
        SetHostScriptsFolder(root.string() + "/");
        ImportCategory = kImportId;
        ExportCategory = kExportId;
        // The clipboard is real: the enable checks and the clipboard imports read it. Each test
        // therefore starts without text, and TearDown empties it again.
        wcl::EmptyClipboard();

        // p1 is the script's path and p2 an int32 slot. Answers are looked up by file name only,
        // so two folders holding the same name share one entry.
        host.hostQuery = [this](std::int32_t code, std::intptr_t p1, std::intptr_t p2) -> std::intptr_t {
            std::string path = p1 ? reinterpret_cast<const char*>(p1) : "";
            auto it = answers.find(fs::path(path).filename().string());
            const ScriptAnswers* a = it == answers.end() ? nullptr : &it->second;
            // A missing text gives 0. Otherwise the text's length is written through p2 and a
            // fresh block holding the text is returned.
            auto text = [&](const std::optional<std::string>& value) -> std::intptr_t {
                if (!value) return 0;
                *reinterpret_cast<std::int32_t*>(p2) = static_cast<std::int32_t>(value->size());
                return reinterpret_cast<std::intptr_t>(FakeHost::NewBlock(*value));
            };
            switch (code) {
                case hqScriptCategory:
                    if (a && a->category) return *a->category;
                    // For example, root/export/html.kxs gives kExportId (12) and
                    // root/import/csv.kxs gives kImportId (11). An explicit category, as for
                    // i.kxs, overrides the folder.
                    return fs::path(path).parent_path().filename() == "export" ? kExportId : kImportId;
                case hqScriptDescription: return a ? text(a->description) : 0;
                case hqScriptField: {
                    // p2 carries the field number in and the length out. The number is read here,
                    // before text() overwrites the slot: field 1 asks for the filter, any other
                    // for the extensions.
                    std::int32_t field = *reinterpret_cast<std::int32_t*>(p2);
                    return a ? text(field == 1 ? a->filter : a->extensions) : 0;
                }
                default: return 0;
            }
        };
        host.openStream = [](std::string_view, std::string_view) { return 1; };
        host.closeStream = [](std::int32_t) { return ZQ_TRUE; };
        // at() throws for a property the map lacks. A case that leaves out SELSTART or Size
        // therefore also shows that the code under test never reads it.
        host.getStreamProperty = [this](std::int32_t, std::string_view name, void** buf) {
            const std::string& value = properties.at(std::string(name));
            *buf = FakeHost::NewBlock(value);
            return static_cast<std::int32_t>(value.size());
        };
        host.executeCommand = [](std::string_view, TScriptArgs*) { return ZQ_TRUE; };
        // Stands in for the file dialogs. Each call records its name and takes the next queued
        // answer; an empty queue or a nullopt throws EAbort as a cancelled dialog does. An empty
        // string is returned as an empty answer.
        host.callFunction = [this](std::string_view name, void** buf, TScriptArgs*) -> std::int32_t {
            asked.emplace_back(name);
            if (fileNames.empty() || !fileNames.front()) {
                // The nullopt is popped too, so a later call sees the next queued answer.
                if (!fileNames.empty()) fileNames.pop_front();
                throw wcl::EAbort("Cancelled");
            }
            std::string answer = *fileNames.front();
            fileNames.pop_front();
            *buf = FakeHost::NewBlock(answer);
            return static_cast<std::int32_t>(answer.size());
        };
        host.showHelp = [](std::string_view, std::string_view) { return 1; };
    }

    void TearDown() override {
        // Undoes SetUp in reverse order. remove_all takes an error_code, so a failure to delete
        // the folder does not throw from TearDown.
        SetHostScriptsFolder({});
        std::error_code ec;
        fs::remove_all(root, ec);
        wcl::EmptyClipboard();
        done();
        hostapi::testing::ResetPluginState();
    }

    // Written in binary so CR and LF bytes reach the header reader unchanged. Host answers are
    // stored under the bare file name; without them the plug-in gets null answers and reads the
    // file's header.
    fs::path Script(const std::string& folder, const std::string& name, const std::string& text,
                    std::optional<ScriptAnswers> hostAnswers = std::nullopt) {
        fs::path path = root / folder / name;
        std::ofstream(path, std::ios::binary) << text;
        if (hostAnswers) answers[name] = *hostAnswers;
        return path;
    }
    // An export and an import script that the host describes completely.
    void StandardScripts() {
        // A complete export script whose filter and extension reach the save dialog, and an import
        // script with no filter, which the import list accepts.
        Script("export", "html.kxs", "", Answers("HTML page", "HTML (*.html)|*.html", "html"));
        Script("import", "csv.kxs", "", Answers("Comma separated", std::nullopt, "csv"));
    }
    // The scripts that ran, each as its file and parameter text.
    std::vector<std::vector<std::string>> Runs() const {
        // Every ExecuteCommand call must be CMD.TOOLSEXECUTESCRIPT. Its remaining arguments, the
        // script file and the parameter text, make one run.
        std::vector<std::vector<std::string>> runs;
        for (const auto& call : host.CallsTo("ExecuteCommand")) {
            EXPECT_EQ(call.args.at(0), "CMD.TOOLSEXECUTESCRIPT");
            runs.push_back({call.args.begin() + 1, call.args.end()});
        }
        return runs;
    }
    std::string ScriptPath(const std::string& folder, const std::string& name) const {
        return (root / folder / name).string();
    }

    FakeHost host;
    fs::path root;
    std::map<std::string, ScriptAnswers> answers;
    // The selection and size that every export reads unless a test replaces the map: 16 bytes in,
    // 256 long, in a document of 1000.
    std::map<std::string, std::string> properties{{"SELSTART", "16"}, {"SELCOUNT", "256"}, {"Size", "1000"}};
    std::deque<std::optional<std::string>> fileNames;  // nullopt: the dialog is cancelled
    std::vector<std::string> asked;
};

// ---- menu items -------------------------------------------------------------------

TEST_F(ExportImport, ItemsAreAddedAfterSaveSelectionAndTakenAwayAsAdded) {
    // Category acquisition answers 3 for "IMPORT" and 4 for any other name. Every other query gets
    // -1.
    host.hostQuery = [](std::int32_t code, std::intptr_t p1, std::intptr_t) -> std::intptr_t {
        if (code == hqAcquireCategory) return std::string(reinterpret_cast<const char*>(p1)) == "IMPORT" ? 3 : 4;
        return -1;
    };
    host.addMenuItem = [](auto...) { return ZQ_TRUE; };
    host.removeMenuItem = [](auto...) { return ZQ_TRUE; };
    ASSERT_TRUE(ExportImportInit());
    EXPECT_EQ(ImportCategory, 3);
    EXPECT_EQ(ExportCategory, 4);

    std::vector<std::vector<std::string>> added;
    for (const auto& call : host.CallsTo("AddMenuItem")) added.push_back(call.args);
    // The seven additions are the export item, the Import submenu, four import items and a
    // separator. Items inside the submenu are each anchored on the one added before them.
    ASSERT_EQ(added.size(), 7u);
    // id, anchor, position, caption, hint, name, bitmap: the leading fields as recorded.
    auto head = [](const std::vector<std::string>& args) { return std::vector<std::string>(args.begin(), args.begin() + 7); };
    EXPECT_EQ(head(added[0]), (std::vector<std::string>{"202", "FileSaveSelection", "1", "Export...",
                                                        "Export file or current selection to disk or clipboard",
                                                        "FileExport", "FILE_EXPORT"}));
    EXPECT_EQ(head(added[1]), (std::vector<std::string>{"205", "FileSaveSelection", "1", "Import", "", "_FileImport", ""}));
    EXPECT_EQ(head(added[2]), (std::vector<std::string>{"201", "_FileImport", "2", "Import...",
                                                        "Import data from a file in a specific format",
                                                        "FileImport", "FILE_IMPORT"}));
    EXPECT_EQ(head(added[5])[0], "207");
    EXPECT_EQ(head(added[5])[4], "Import data in a specific format from the clipborad into the current file");
    // The separator, id 203, has no caption, hint, name or bitmap. It is anchored on
    // FileSaveSelection like the export item and the submenu.
    EXPECT_EQ(head(added[6]), (std::vector<std::string>{"203", "FileSaveSelection", "1", "", "", "", ""}));

    ASSERT_TRUE(ExportImportDone());
    std::vector<std::string> removed;
    for (const auto& call : host.CallsTo("RemoveMenuItem")) removed.push_back(call.args[0] + " " + call.args[1] + " " + call.args[2]);
    // Removal runs in the reverse order of adding. Each removal names the id, anchor and position
    // it was added with.
    EXPECT_EQ(removed, (std::vector<std::string>{"203 FileSaveSelection 1", "207 FileImportFromClipboard 1",
                                                 "206 FileImportCurrent 1", "204 FileImport 1", "201 _FileImport 2",
                                                 "205 FileSaveSelection 1", "202 FileSaveSelection 1"}));
    // Done gives the categories back and resets both ids to -1.
    EXPECT_EQ(ImportCategory, -1);
    EXPECT_EQ(ExportCategory, -1);
}

TEST_F(ExportImport, InitStopsAtTheFirstFailure) {
    // Only the item whose id is idImportCurrent fails to be added. The count below shows it is the
    // fourth call.
    host.addMenuItem = [](std::int32_t id, auto...) { return id == idImportCurrent ? ZQ_FALSE : ZQ_TRUE; };
    // With -1 for every query no category is acquired. Init then fails before adding any item.
    host.hostQuery = [](std::int32_t, std::intptr_t, std::intptr_t) -> std::intptr_t { return -1; };
    EXPECT_FALSE(ExportImportInit());
    EXPECT_TRUE(host.CallsTo("AddMenuItem").empty()) << "no category: no item at all";

    // With a category for both modes, init gets as far as the fourth item and stops there. The
    // three items already added are not removed.
    host.hostQuery = [](std::int32_t, std::intptr_t, std::intptr_t) -> std::intptr_t { return 5; };
    EXPECT_FALSE(ExportImportInit());
    EXPECT_EQ(host.CallsTo("AddMenuItem").size(), 4u) << "202, 205, 201, then 204 failed; what was added stays";
}

// The rows give these rules. Import is enabled with no flags and no clipboard. Export needs both
// esDocument and esHasData. ImportCurrent needs esDocument, whatever the clipboard holds.
// ImportFromClipboard needs clipboard text only. ImportCurrentFromClipboard needs both a document
// and text. The submenu, the separator and an unknown id stay disabled even with every flag and
// text.
TEST_F(ExportImport, EnableTable) {
    struct Row {
        std::int32_t id;
        std::uint32_t flags;
        bool clipboardText;
        bool enabled;
    };
    const Row rows[] = {
        {idImport, 0, false, true},
        {idExport, esDocument, false, false},
        {idExport, esDocument | esHasData, false, true},
        {idExport, esHasData, false, false},
        {idImportCurrent, esDocument, false, true},
        {idImportCurrent, 0, true, false},
        {idImportFromClipboard, 0, false, false},
        {idImportFromClipboard, 0, true, true},
        {idImportCurrentFromClipboard, esDocument, false, false},
        {idImportCurrentFromClipboard, 0, true, false},
        {idImportCurrentFromClipboard, esDocument, true, true},
        {idImportSubmenu, kWithSelection, true, false},
        {idSeparator, kWithSelection, true, false},
        {0, kWithSelection, true, false},
    };
    for (const Row& row : rows) {
        // The clipboard is set for each row, because ExportImportEnabled reads it directly rather
        // than through the state flags.
        if (row.clipboardText)
            wcl::SetClipboardText("text");
        else
            wcl::EmptyClipboard();
        TEditorState state{row.flags, 0};
        EXPECT_EQ(ExportImportEnabled(&state, row.id), row.enabled ? ZQ_TRUE : ZQ_FALSE)
            << "id " << row.id << " flags " << row.flags << " clipboard " << row.clipboardText;
    }
}

// ---- export ---------------------------------------------------------------------------

TEST_F(ExportImport, ExportFromAScriptRunsWithoutDialogs) {
    // Parameters are script, target and then optional numbers and extras. A third parameter of 1
    // takes the selection even without esSelection, 0 or 256 takes the whole document even with a
    // selection, and text that is no number leaves the choice to the flags. A fourth of 1 replaces
    // the target with ::clipboard. Extras start at the fifth.
    struct Case {
        std::uint32_t flags;
        std::vector<std::string> parameters;
        std::map<std::string, std::string> properties;
        std::string text;  // empty: nothing runs
    };
    const std::map<std::string, std::string> sel{{"SELSTART", "16"}, {"SELCOUNT", "256"}, {"Size", "1000"}};
    const Case cases[] = {
        {kWithSelection, {"s.kxs", "/o/a.html"}, sel, R"("/o/a.html",16,256)"},
        {kDocument, {"s.kxs", "/o/a.html"}, sel, R"("/o/a.html",0,1000)"},
        {kDocument, {"s.kxs", "/o/a.html", "1", "1"}, sel, R"("::clipboard",16,256)"},
        {kWithSelection, {"s.kxs", "/o/a.html", "no number"}, sel, R"("/o/a.html",16,256)"},
        {kWithSelection, {"s.kxs", "/o/a.html", "256"}, sel, R"("/o/a.html",0,1000)"},
        {kDocument, {"s.kxs", "/o/a.html", "0", "x", "e5"}, sel, R"("/o/a.html",0,1000,"e5")"},
        {kDocument, {"s.kxs", "/o/a.html", "0", "0", "e5", "e 6"}, sel, R"("/o/a.html",0,1000,"e5","e 6")"},
        // Selected backwards from offset 10: the four bytes below it.
        {kWithSelection, {"s.kxs", "/o/a.html"}, {{"SELSTART", "10"}, {"SELCOUNT", "-4"}}, R"("/o/a.html",6,4)"},
        {kDocument, {"s.kxs", "/o/a.html"}, {{"Size", "6442450944"}}, R"("/o/a.html",0,6442450944)"},
        {kWithSelection, {"s.kxs", "/o/a.html"}, {{"SELSTART", "5000000000"}, {"SELCOUNT", "3000000000"}},
         R"("/o/a.html",5000000000,3000000000)"},
        {kDocument, {"s.kxs", ""}, sel, ""},
    };
    for (const auto& c : cases) {
        // Calls are cleared for every case, so Runs sees only the current case's command.
        host.calls.clear();
        properties = c.properties;
        host.SetParameters(c.parameters);
        TEditorState state{c.flags, 0};
        const ZqBool done = ExportClick(&state, idExport);
        // Parameters from a calling script replace both dialogs, even when the target is empty.
        EXPECT_TRUE(host.CallsTo("CallFunction").empty()) << "no file dialog";
        if (c.text.empty()) {
            EXPECT_EQ(done, ZQ_FALSE);
            EXPECT_TRUE(Runs().empty());
        } else {
            EXPECT_EQ(done, ZQ_TRUE);
            EXPECT_EQ(Runs(), (std::vector<std::vector<std::string>>{{"s.kxs", c.text}}));
        }
    }
}

TEST_F(ExportImport, ExportRefusesAQuoteAndADisabledItem) {
    host.SetParameters({"s.kxs", R"(a".html)"});
    TEditorState state{kDocument, 0};
    // A quote in the target throws rather than returning ZQ_FALSE. esDocument without esHasData
    // returns ZQ_FALSE before anything runs, matching the enable table.
    EXPECT_THROW(ExportClick(&state, idExport), wcl::Exception);
    TEditorState empty{esDocument, 0};
    EXPECT_EQ(ExportClick(&empty, idExport), ZQ_FALSE);
    EXPECT_TRUE(Runs().empty());
}

TEST_F(ExportImport, ExportFromTheMenuAsksForScriptAndFile) {
    StandardScripts();
    fileNames = {std::string("/o/page.html")};
    wcl::TTestDriver driver;
    // The driver's steps are queued before ExportClick opens the script list, and they act on it
    // in order. This first step checks the initial state: a selection enables and checks
    // cbSelection, and OK waits for a pick.
    driver.Then([](wcl::TCustomForm& form) {
              auto& dialog = dynamic_cast<TdlgExportImportSelectScript&>(form);
              EXPECT_TRUE(dialog.cbSelection->Enabled());
              EXPECT_TRUE(dialog.cbSelection->Checked());
              EXPECT_FALSE(dialog.cbClip->Checked());
              EXPECT_FALSE(dialog.btnOK_1->Enabled());
          })
        .PickItem("lbFormat", 0)
        .Click("btnOK_1");
    TEditorState state{kWithSelection, 0};
    EXPECT_EQ(ExportClick(&state, idExport), ZQ_TRUE);
    EXPECT_TRUE(driver.Finished());
    auto dialogs = host.CallsTo("CallFunction");
    ASSERT_EQ(dialogs.size(), 1u);
    // The save dialog gets its filter and default extension from the host's answers for the chosen
    // script.
    EXPECT_EQ(dialogs[0].args, (std::vector<std::string>{"ASKSAVEFILENAME", "Export as", "HTML (*.html)|*.html", "html"}));
    EXPECT_EQ(Runs(), (std::vector<std::vector<std::string>>{{ScriptPath("export", "html.kxs"), R"("/o/page.html",16,256)"}}));
}

TEST_F(ExportImport, ExportWithoutSelectionTakesTheWholeDocument) {
    StandardScripts();
    fileNames = {std::string("/o/page.html")};
    wcl::TTestDriver driver;
    driver.Then([](wcl::TCustomForm& form) {
              auto& dialog = dynamic_cast<TdlgExportImportSelectScript&>(form);
              // Without a selection, cbSelection can be neither used nor checked, so the export
              // covers 0 to Size (1000).
              EXPECT_FALSE(dialog.cbSelection->Enabled());
              EXPECT_FALSE(dialog.cbSelection->Checked());
          })
        .DoubleClick("lbFormat");  // nothing selected yet: nothing happens
    // A double-click on a picked row acts as OK.
    driver.PickItem("lbFormat", 0).DoubleClick("lbFormat");
    TEditorState state{kDocument, 0};
    EXPECT_EQ(ExportClick(&state, idExport), ZQ_TRUE);
    EXPECT_EQ(Runs(), (std::vector<std::vector<std::string>>{{ScriptPath("export", "html.kxs"), R"("/o/page.html",0,1000)"}}));
}

TEST_F(ExportImport, ExportToTheClipboardAsksForNoFile) {
    StandardScripts();
    wcl::TTestDriver driver;
    // With cbClip checked no save dialog opens and the target is ::clipboard. Unchecking
    // cbSelection exports the whole document although a selection exists.
    driver.PickItem("lbFormat", 0).Check("cbClip", true).Check("cbSelection", false).Click("btnOK_1");
    TEditorState state{kWithSelection, 0};
    EXPECT_EQ(ExportClick(&state, idExport), ZQ_TRUE);
    EXPECT_TRUE(host.CallsTo("CallFunction").empty());
    EXPECT_EQ(Runs(), (std::vector<std::vector<std::string>>{{ScriptPath("export", "html.kxs"), R"("::clipboard",0,1000)"}}));
}

TEST_F(ExportImport, CancelAnywhereRunsNothing) {
    StandardScripts();
    TEditorState state{kWithSelection, 0};
    {
        wcl::TTestDriver driver;
        driver.Click("btnCancel");
        // Cancel in the script list returns ZQ_FALSE before any save dialog.
        EXPECT_EQ(ExportClick(&state, idExport), ZQ_FALSE) << "the script list cancelled";
    }
    // nullopt makes callFunction throw EAbort and "" is an empty answer. Both end in ZQ_FALSE, so
    // the abort does not escape ExportClick.
    for (std::optional<std::string> answer : {std::optional<std::string>(), std::optional<std::string>("")}) {
        fileNames = {answer};
        wcl::TTestDriver driver;
        driver.PickItem("lbFormat", 0).Click("btnOK_1");
        EXPECT_EQ(ExportClick(&state, idExport), ZQ_FALSE) << "the save dialog cancelled, or answered nothing";
        EXPECT_TRUE(driver.Finished());
    }
    {
        wcl::TTestDriver driver;
        // The script is deleted after the list was built but before OK, so the plug-in must check
        // the chosen file again at OK.
        driver.PickItem("lbFormat", 0)
            .Then([this](wcl::TCustomForm&) { fs::remove(root / "export" / "html.kxs"); })
            .Click("btnOK_1");
        EXPECT_EQ(ExportClick(&state, idExport), ZQ_FALSE) << "the chosen script vanished";
    }
    EXPECT_TRUE(Runs().empty());
}

// ---- import -----------------------------------------------------------------------------

TEST_F(ExportImport, ImportFromAScriptRunsWithoutDialogs) {
    // Clipboard text is set because the clipboard items in the table below need it to be enabled.
    wcl::SetClipboardText("41 42");
    struct Case {
        std::int32_t id;
        std::vector<std::string> parameters;
        std::string script, text;
    };
    // Clipboard items take the script first and then extras. File items take the source, then the
    // script, then extras. The keyword is ::new or ::current by item, e.g.
    // {"/d/a.csv","s.kxs","x"} gives "/d/a.csv" "::new","x".
    const Case cases[] = {
        {idImportFromClipboard, {"s.kxs", "x"}, "s.kxs", R"("::clipboard" "::new","x")"},
        {idImportCurrentFromClipboard, {"s.kxs"}, "s.kxs", R"("::clipboard" "::current")"},
        {idImport, {"/d/a.csv", "s.kxs", "x"}, "s.kxs", R"("/d/a.csv" "::new","x")"},
        {idImportCurrent, {"/d/a.csv", "s.kxs"}, "s.kxs", R"("/d/a.csv" "::current")"},
    };
    TEditorState state{kDocument, 0};
    for (const auto& c : cases) {
        host.calls.clear();
        host.SetParameters(c.parameters);
        EXPECT_EQ(ImportClick(&state, c.id), ZQ_TRUE) << c.id;
        EXPECT_EQ(Runs(), (std::vector<std::vector<std::string>>{{c.script, c.text}})) << c.id;
    }
    host.calls.clear();
    // An export id, no document for ImportCurrent and an empty source each give ZQ_FALSE. A quote
    // in the source throws instead.
    EXPECT_EQ(ImportClick(&state, idExport), ZQ_FALSE) << "not an import item";
    TEditorState none{0, 0};
    EXPECT_EQ(ImportClick(&none, idImportCurrent), ZQ_FALSE) << "no document to import into";
    host.SetParameters({"", "s.kxs"});
    EXPECT_EQ(ImportClick(&state, idImport), ZQ_FALSE) << "no source";
    host.SetParameters({"/d/a\".csv", "s.kxs"});
    EXPECT_THROW(ImportClick(&state, idImport), wcl::Exception);
    EXPECT_TRUE(Runs().empty());
}

TEST_F(ExportImport, ImportPreselectsTheLastScriptThatTakesTheExtension) {
    // The extension match ignores case and spaces around items, and it accepts a quoted item.
    // data.Csv matches a.kxs ("txt, CSV ,tsv") and c.kxs (csv after the quoted item) but not
    // b.kxs. The later of the two, c at row 2, is preselected and OK starts enabled.
    Script("import", "a.kxs", "", Answers("Tables", std::nullopt, "txt, CSV ,tsv"));
    Script("import", "b.kxs", "", Answers("Hex dump", std::nullopt, "hex"));
    Script("import", "c.kxs", "", Answers("Quoted", std::nullopt, R"("c s v",csv)"));
    fileNames = {std::string("/d/data.Csv")};
    wcl::TTestDriver driver;
    driver
        .Then([](wcl::TCustomForm& form) {
            auto& dialog = dynamic_cast<TdlgExportImportSelectScript&>(form);
            EXPECT_EQ(dialog.lbFormat->ItemIndex(), 2);
            EXPECT_TRUE(dialog.btnOK_1->Enabled());
        })
        .Click("btnOK_1");
    TEditorState state{kDocument, 0};
    EXPECT_EQ(ImportClick(&state, idImportCurrent), ZQ_TRUE);
    auto dialogs = host.CallsTo("CallFunction");
    ASSERT_EQ(dialogs.size(), 1u);
    // The open dialog asks for the source before the list, since the preselection needs its
    // extension. It passes no filter.
    EXPECT_EQ(dialogs[0].args, (std::vector<std::string>{"ASKOPENFILENAME", "Import from"}));
    EXPECT_EQ(Runs(), (std::vector<std::vector<std::string>>{{ScriptPath("import", "c.kxs"), R"("/d/data.Csv" "::current")"}}));
}

TEST_F(ExportImport, ImportFromTheClipboardPreselectsNothing) {
    // The script lists "clipboard" among its extensions, yet a clipboard import preselects no row
    // and OK starts disabled. Flags 0 are enough for this item.
    Script("import", "a.kxs", "", Answers("Tables", std::nullopt, "csv,clipboard"));
    wcl::SetClipboardText("1,2");
    wcl::TTestDriver driver;
    driver
        .Then([](wcl::TCustomForm& form) {
            auto& dialog = dynamic_cast<TdlgExportImportSelectScript&>(form);
            EXPECT_EQ(dialog.lbFormat->ItemIndex(), -1);
            EXPECT_FALSE(dialog.btnOK_1->Enabled());
        })
        .PickItem("lbFormat", 0)
        .Click("btnOK_1");
    TEditorState state{0, 0};
    EXPECT_EQ(ImportClick(&state, idImportFromClipboard), ZQ_TRUE);
    EXPECT_EQ(Runs(), (std::vector<std::vector<std::string>>{{ScriptPath("import", "a.kxs"), R"("::clipboard" "::new")"}}));
}

TEST_F(ExportImport, ACancelledOrEmptyOpenDialogRunsNothing) {
    StandardScripts();
    TEditorState state{kDocument, 0};
    // A cancelled open dialog and an empty file name both return ZQ_FALSE, and no script runs.
    for (std::optional<std::string> answer : {std::optional<std::string>(), std::optional<std::string>("")}) {
        fileNames = {answer};
        EXPECT_EQ(ImportClick(&state, idImport), ZQ_FALSE);
    }
    EXPECT_TRUE(Runs().empty());
}

// ---- the script list -----------------------------------------------------------------------

TEST_F(ExportImport, ListHoldsTheScriptsOfTheCategoryWithACompleteHeader) {
    Script("export", "a.kxs", "", Answers("Host A", "A|*.a", "a"));
    // The host knows the filter only: the file says all three, its description included.
    Script("export", "b.kxs", " ; File B \r\n;B files|*.b\r\n;b\r\nprint(1)\n", Answers("Host B", "B|*.b", ""));
    Script("export", "c.kxs", "; C only\n");                    // no filter, no extension: left out
    Script("export", "d.KXS", "", Answers("Upper D", "D|*.d", "d"));
    Script("export", "e.txt", "", Answers("Not a script", "E|*.e", "e"));
    // A folder named like a script, and a FIFO that would block an open for reading, must both be
    // skipped. The list must still come out.
    fs::create_directory(root / "export" / "f.kxs");               // a folder
    ASSERT_EQ(mkfifo((root / "export" / "g.kxs").c_str(), 0600), 0);  // must not block the list
    // ";" alone gives an empty description. The script is still listed, as the empty fourth row,
    // because it has a filter and extensions.
    Script("export", "h.kxs", ";\n;H|*.h\n;h\n");               // a one-character first line
    // Although it sits in the export folder, its host category is import, so the export list
    // leaves it out.
    Script("export", "i.kxs", "", Answers("Import I", "I|*.i", "i", kImportId));
    // The host knows the description only, and the file's lines 2 and 3 are
    // code, no filter and no extension: left out.
    Script("export", "j.kxs", "; Lua J\nlocal f = io.open(arg)\nf:write(1)\n", Answers("Lua J", "", ""));
    Script("export", "k.kxs", "x\n;K|*.k\n;k\n");  // the header ends where code begins

    auto dialog = wcl::MakeComponent<TdlgExportImportSelectScript>();
    // IsExport is set before FormShow, which fills the list; FormShow is called directly with the
    // dialog as sender.
    dialog->IsExport = true;
    dialog->FormShow(dialog.get());
    std::vector<std::string> items;
    for (int i = 0; i < dialog->lbFormat->Items()->Count(); ++i) items.push_back(dialog->lbFormat->Items()->Strings(i));
    // Of eleven entries only a, b, d.KXS (the extension matched in any case) and h remain, in the
    // order of their names. e.txt, the folder, the FIFO, i, j, k and c are left out.
    EXPECT_EQ(items, (std::vector<std::string>{"Host A", "File B", "Upper D", ""}));
    // FScriptOpts is parallel to the list rows. Row 1 holds b's header filter and extension, and
    // row 3 holds h's.
    ASSERT_EQ(dialog->FScriptOpts.size(), 4u);
    EXPECT_EQ(dialog->FScriptOpts[1].ScriptFile, ScriptPath("export", "b.kxs"));
    EXPECT_EQ(dialog->FScriptOpts[1].Filter, "B files|*.b");
    EXPECT_EQ(dialog->FScriptOpts[1].Extensions, "b");
    EXPECT_EQ(dialog->FScriptOpts[3].Filter, "H|*.h");
    EXPECT_FALSE(dialog->btnOK_1->Enabled()) << "nothing is chosen yet";
    EXPECT_EQ(dialog->btnHelp_NoH->HelpKeyword(), "export");
    // No row chosen gives an empty script path. Once row 2 is set, the getters return d.KXS's path
    // and host answers.
    EXPECT_EQ(dialog->GetSelectedScript(), "");
    dialog->lbFormat->SetItemIndex(2);
    EXPECT_EQ(dialog->GetSelectedScript(), ScriptPath("export", "d.KXS"));
    EXPECT_EQ(dialog->GetSelectedFilter(), "D|*.d");
    EXPECT_EQ(dialog->GetSelectedExtensions(), "d");
    // The screen cursor must be back to the default once the list is built.
    EXPECT_EQ(wcl::Screen->Cursor(), wcl::crDefault);
}

TEST_F(ExportImport, AMissingFolderGivesAnEmptyList) {
    // Without the export folder the list is empty and OK stays disabled; no exception reaches the
    // test.
    fs::remove_all(root / "export");
    auto dialog = wcl::MakeComponent<TdlgExportImportSelectScript>();
    dialog->FormShow(dialog.get());
    EXPECT_EQ(dialog->lbFormat->Items()->Count(), 0);
    EXPECT_FALSE(dialog->btnOK_1->Enabled());
}

TEST_F(ExportImport, ImportModeHidesTheExportChoices) {
    StandardScripts();
    // An import header has only two lines, a description and then the extensions, so "hex,txt"
    // lands in Extensions. The import list accepts it without a filter.
    Script("import", "hex.kxs", "; Hex dump\n; hex,txt\n");  // the host knows nothing of it
    auto dialog = wcl::MakeComponent<TdlgExportImportSelectScript>();
    const int height = dialog->ClientHeight();
    dialog->IsExport = false;
    dialog->FormShow(dialog.get());
    EXPECT_EQ(dialog->Caption(), "Import");
    EXPECT_EQ(dialog->btnOK_1->Caption(), "I&mport");
    EXPECT_FALSE(dialog->cbClip->Visible());
    EXPECT_FALSE(dialog->cbSelection->Visible());
    // Hiding the two check boxes shrinks the client area by one box height. The help button's
    // bottom then lines up with the list's bottom.
    EXPECT_EQ(dialog->ClientHeight(), height - dialog->cbSelection->Height());
    EXPECT_EQ(dialog->btnHelp_NoH->Top() + dialog->btnHelp_NoH->Height(),
              dialog->lbFormat->Top() + dialog->lbFormat->Height());
    ASSERT_EQ(dialog->FScriptOpts.size(), 2u);
    EXPECT_EQ(dialog->FScriptOpts[1].Extensions, "hex,txt");
    dialog->btnHelp_NoH->Click();
    auto help = host.CallsTo("ShowHelp");
    ASSERT_EQ(help.size(), 1u);
    // The help button passes an empty first argument and the mode's keyword, here "import".
    EXPECT_EQ(help[0].args, (std::vector<std::string>{"", "import"}));
}

// A picture of the dialog in both modes, for a person to look at:
// <build>/snapshots/export_select_script.png and import_select_script.png.
TEST_F(ExportImport, PictureOfTheDialog) {
    Script("export", "html.kxs", "", Answers("HTML page", "HTML (*.html)|*.html", "html"));
    Script("export", "rtf.kxs", "", Answers("Rich text (Word 2000)", "RTF (*.rtf)|*.rtf", "rtf"));
    Script("export", "text.kxs", "", Answers("Plain text", "Text (*.txt)|*.txt", "txt"));
    Script("import", "hex.kxs", "", Answers("Hex dump", std::nullopt, "hex,txt"));
    const fs::path dir = fs::path(ZQ_BIN_DIR).parent_path() / "snapshots";
    fs::create_directories(dir);
    for (bool isExport : {true, false}) {
        auto dialog = wcl::MakeComponent<TdlgExportImportSelectScript>();
        dialog->IsExport = isExport;
        // SourceExt is set as an import from a .hex file would set it. cbSelection is checked so
        // the export picture shows it ticked.
        dialog->SourceExt = "hex";
        dialog->cbSelection->SetChecked(true);
        dialog->FormShow(dialog.get());
        if (isExport) {
            // In export mode the first row is chosen and its click handler run, so the picture
            // shows the dialog with a format chosen.
            dialog->lbFormat->SetItemIndex(0);
            dialog->lbFormatClick(dialog->lbFormat);
        }
        wcl::TBitmap picture = wcl::RenderForm(*dialog);
        const std::string file = (dir / (isExport ? "export_select_script.png" : "import_select_script.png")).string();
        wcl::SaveFormSnapshot(*dialog, file);
        EXPECT_TRUE(fs::exists(file));
        // Ink in the list's rows and on the buttons.
        const wcl::TRect list = dialog->lbFormat->BoundsRect();
        // More than 50 dark pixels inside the list's bounds show that its rows were drawn, not
        // left blank.
        EXPECT_GT(wcl::pictures::DarkPixels(picture, list), 50);
    }
}

// ---- the script header the plug-in reads itself ---------------------------------------------

TEST(ScriptHeader, OnlyLeadingCommentLinesAreHeaderLines) {
    // Each case is parsed into exactly three lines, padded with "". Lines end at CR LF, CR or LF,
    // and a final unended line still counts. Spaces around ";" and the text are trimmed. A line
    // that is not a ";" comment, an empty line included, ends the header and leaves the later
    // slots empty.
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"; Export\r\n;Text|*.txt\r\n;txt\r\nprint(1)\n", {"Export", "Text|*.txt", "txt"}},
        {" ; Export \r;F\n  ;  e", {"Export", "F", "e"}},
        {"; Lua\nlocal f = io.open(arg)\nf:write(1)\n", {"Lua", "", ""}},
        {"local x = 1\n;F\n;e\n", {"", "", ""}},
        {"; A\n\n;F\n;e\n", {"A", "", ""}},  // an empty line ends the header
        {";\n;F\n", {"", "F", ""}},
        {"", {"", "", ""}},
        {"; A\n-- ; not\n;e", {"A", "", ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseScriptHeaderLines(c.text, 3), c.lines) << c.text;
        // The same whatever pieces the text comes in.
        TScriptHeaderScanner scanner(3);
        // Feed returning false ends the loop early, once the scanner has all it needs. Lines must
        // then equal the whole-text parse.
        for (const char* p = c.text; *p && scanner.Feed(std::string_view(p, 1)); ++p) {
        }
        EXPECT_EQ(scanner.Lines(), c.lines) << "byte by byte: " << c.text;
    }
}

// Every reader of a script header ends its lines alike, at CR LF, LF or CR:
// the table that zqhost's reader runs too, here whole, byte by byte (a CR
// and its LF in different pieces) and from a file.
TEST(ScriptHeader, LinesEndAsLuaEndsThemAndAByteOrderMarkIsSkippedInEveryReader) {
    // The process id keeps the file name apart from that of another test run at the same time.
    const fs::path file =
        fs::temp_directory_path() / ("script-header-cases-" + std::to_string(::getpid()) + ".kxs");
    for (const auto& c : scriptheader::testing::HeaderCases()) {
        for (std::size_t count : {std::size_t{2}, std::size_t{3}}) {
            // resize cuts the expected lines to 2 or pads them to 3 with "", whichever length the
            // case's table entry has.
            std::vector<std::string> expected = c.lines;
            expected.resize(count);
            EXPECT_EQ(ParseScriptHeaderLines(c.text, count), expected) << c.name;
            TScriptHeaderScanner scanner(count);
            // One byte per Feed means a CR and its LF arrive in separate pieces. The scanner must
            // not take them for two line ends.
            for (std::size_t i = 0; i < c.text.size() && scanner.Feed(std::string_view(c.text).substr(i, 1));
                 ++i) {
            }
            EXPECT_EQ(scanner.Lines(), expected) << c.name << ", byte by byte";
            // trunc keeps a shorter case from inheriting the tail of the previous case's file.
            std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
            EXPECT_EQ(ReadScriptHeaderLines(file.string(), count), expected) << c.name << ", from a file";
        }
    }
    fs::remove(file);
}

// A script of one long line of code, as generated code or minified Lua is,
// and a header followed by such a line: the reader stops where the header
// does, whatever the length of the file.
TEST(ScriptHeader, ReadsNoFurtherThanTheHeaderInALargeFile) {
    fs::path dir = fs::temp_directory_path() / ("script-header-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // 30 << 20 is 31457280 digits on one line. Reading it all would show in bytesRead far above
    // the limit checked below.
    const std::string code = "local t = {" + std::string(30 << 20, '1') + "}";
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"one line of code", code, {"", "", ""}},
        {"a header before it", "; Big\n;B|*.b\n;b\n" + code, {"Big", "B|*.b", "b"}},
        {"two header lines before it", "; Big\r\n;B|*.b\r\n" + code, {"Big", "B|*.b", ""}},
        {"a header line of 5 MB", "; " + std::string(5 << 20, 'd') + "\n" + code,
         {std::string(5 << 20, 'd'), "", ""}},
    };
    for (const auto& c : cases) {
        fs::path file = dir / "big.kxs";
        std::ofstream(file, std::ios::binary) << c.text;
        std::uint64_t bytesRead = 0;
        EXPECT_EQ(ReadScriptHeaderLines(file.string(), 3, bytesRead), c.lines) << c.name;
        // The header's length is the text minus the code, e.g. "; Big\n;B|*.b\n;b\n" is 6 + 7 + 3
        // = 16 bytes. So at most 4112 bytes of a file over 30 MB may be read.
        const std::size_t header = c.text.size() - code.size();
        // The 5 MB header line (5 << 20 plus "; " and a newline, 5242883 bytes) must be read
        // whole, but the reader may go at most 4096 bytes past it. The other cases allow the same
        // 4096 bytes past their header.
        EXPECT_LE(bytesRead, header + 4096) << c.name << ": the code's line is not read";
        // A zero would mean the counter was never set, which would let the upper bound pass
        // trivially.
        EXPECT_GT(bytesRead, 0u);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace mainaddon
