// The file history, the Tools/Scripts menu and the options dialog.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <hostapi/HostCalls.h>
#include <wcl/Exception.h>
#include <wcl/FormSnapshot.h>
#include <wcl/TestDriver.h>

#include "Features.h"
#include "MenuSettingsHost.h"
#include "PictureChecks.h"
#include "fdlgExportImportSelectScript.h"
#include "uMRU.h"
#include "uPlgOptions.h"
#include "uScriptsMenu.h"
#include "uTools.h"

namespace fs = std::filesystem;

namespace mainaddon {
namespace {

// Fixture shared by every group below: it initialises the add-on against the fake host, makes a
// private temporary folder for real files, and records each host command run instead of executing
// it.
class WithFolder : public MenuSettingsHost {
protected:
    void SetUp() override {
        MenuSettingsHost::SetUp();
        // The add-on is initialised with the fake host's services before any feature is loaded; if
        // that fails, the test stops here.
        ASSERT_EQ(init(nullptr, 5, nullptr, "", host.Services()), ZQ_TRUE);
        // mkdtemp overwrites the trailing XXXXXX in place, so the template must be a writable
        // array rather than a string literal; root then holds the unique folder it created.
        char pattern[] = "/tmp/mainaddon-history-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // Each host command is recorded as its name followed by its described arguments and is
        // reported as succeeded, so tests compare `commands` against the exact calls they expect.
        host.executeCommand = [this](std::string_view name, TScriptArgs* args) -> ZqBool {
            auto values = hostapi::testing::DescribeArgs(args);
            values.insert(values.begin(), std::string(name));
            commands.push_back(values);
            return ZQ_TRUE;
        };
    }
    void TearDown() override {
        // The error_code overload keeps a failed removal from throwing during teardown, so the
        // base teardown still runs.
        std::error_code ec;
        fs::remove_all(root, ec);
        MenuSettingsHost::TearDown();
    }
    // Writes a file directly under root whose contents are its own name, and returns the full
    // path. For example, File("a") gives root/a. It creates no subfolders.
    std::string File(const std::string& name) {
        fs::path path = root / name;
        std::ofstream(path) << name;
        return path.string();
    }

    fs::path root;
    // One entry per host command run: the command name, then its arguments as strings.
    std::vector<std::vector<std::string>> commands;
};

// ---- file history -----------------------------------------------------------------

class History : public WithFolder {
protected:
    void SetUp() override {
        WithFolder::SetUp();
        // The history state is global, so each test resets it: no list, the feature on, no menu
        // built, and saving allowed.
        MRUList.reset();
        UseMRU = true;
        MRUMenuBuilt = false;
        MRUSaveAllowed = true;
    }
    void TearDown() override {
        // MRUDone runs before the folder goes, so the menu items and the list of one test do not
        // leak into the next.
        MRUDone();
        WithFolder::TearDown();
    }
    // The captions of the Reopen submenu's file items in menu order.
    std::vector<std::string> ShownFiles() const {
        std::vector<std::string> captions;
        // Only the items after the separator are file entries, and their captions are the stored
        // paths.
        for (std::int32_t id : ItemsAfter("FileReopenSeparator")) captions.push_back(Find(id)->caption);
        return captions;
    }
};

// With the history on, MRUInit ORs a bit into the caller's mask and keeps the bits already set, so
// 0x80 becomes 0x88. With USE_MRU stored as "0", the mask is left at 0 and loading still answers
// true but adds no menu items.
TEST_F(History, InitSubscribesToFileUsedOnlyWhenOn) {
    std::uint8_t mask = 0x80;
    ASSERT_TRUE(MRUInit(&mask));
    EXPECT_EQ(mask, 0x88);
    Store("", "USE_MRU", "0");
    mask = 0;
    ASSERT_TRUE(MRUInit(&mask));
    EXPECT_EQ(mask, 0);
    EXPECT_TRUE(MRULoadConfig());
    EXPECT_TRUE(menu.empty());
}

// Loading builds a chain of items: Reopen after FileOpen, then Cleanup, then the separator, then
// one item per file with ids counting up from 60000 in list order.
TEST_F(History, MenuItemsInOrder) {
    const std::string a = File("a"), b = File("b");
    Store("MRU", "Count", "2");
    Store("MRU", "Item0", a);
    Store("MRU", "Item1", b);
    ASSERT_TRUE(MRULoadConfig());
    EXPECT_EQ(ItemsAfter("FileOpen"), (std::vector<std::int32_t>{idReopen}));
    EXPECT_EQ(ItemsAfter("FileReopen"), (std::vector<std::int32_t>{idReopenCleanup}));
    EXPECT_EQ(ItemsAfter("FileReopenCleanup"), (std::vector<std::int32_t>{idReopenSeparator}));
    EXPECT_EQ(ItemsAfter("FileReopenSeparator"), (std::vector<std::int32_t>{60000, 60001}));
    EXPECT_EQ(Find(idReopen)->caption, "Reopen");
    EXPECT_TRUE(Find(idReopen)->menuFlag);
    EXPECT_EQ(Find(idReopenCleanup)->hint, "Remove non-existing files from this menu");
    EXPECT_EQ(Find(idReopenSeparator)->name, "FileReopenSeparator");
    // Item1 of the stored list becomes id 60001, and its hint prefixes "Reopen " to the path.
    EXPECT_EQ(Find(60001)->caption, b);
    EXPECT_EQ(Find(60001)->hint, "Reopen " + b);
    // MRUDone removes every item that loading added.
    ASSERT_TRUE(MRUDone());
    EXPECT_TRUE(menu.empty());
}

// Each case writes forty MRU items (/f0 to /f39), overwrites the first ones with the case's own
// items, and always stores /old as the legacy section's Item0. A missing or non-numeric Count
// falls back to the legacy section, -1 or below gives an empty list, 40 is capped at 16, and "0"
// stays empty even when legacy data exists.
TEST_F(History, LoadTable) {
    struct Case {
        std::string count;  // empty: no key
        std::string legacyCount;
        std::vector<std::string> items;
        std::size_t entries;
        std::string first;
    };
    const std::string legacy(kLegacyMRUSection);
    const Case cases[] = {
        {"2", "1", {"/a", "/b"}, 2, "/a"},
        {"", "1", {}, 1, "/old"},
        {"x", "1", {}, 1, "/old"},   // no number: the legacy section
        {"-1", "", {}, 0, ""},
        {"-5", "1", {}, 0, ""},      // below -1: none
        {"40", "", {}, 16, "/f0"},
        {"3", "", {"  ", " /spaced ", "/c"}, 2, " /spaced "},  // blanks only: skipped; blanks around: kept
        {"0", "1", {}, 0, ""},       // a cleared history stays cleared
    };
    for (const auto& c : cases) {
        settings.clear();
        // Without MRUDone a second load would keep the entries already in memory, as a later test
        // shows, and the cases would mix.
        MRUDone();
        if (!c.count.empty()) Store("MRU", "Count", c.count);
        if (!c.legacyCount.empty()) Store(legacy, "Count", c.legacyCount);
        Store(legacy, "Item0", "/old");
        // The forty stored items make a Count above 16 find real items, so the cap is what limits
        // the size.
        for (int i = 0; i < 40; ++i) Store("MRU", "Item" + std::to_string(i), "/f" + std::to_string(i));
        for (std::size_t i = 0; i < c.items.size(); ++i) Store("MRU", "Item" + std::to_string(i), c.items[i]);
        ASSERT_TRUE(MRULoadConfig());
        ASSERT_EQ(MRUList->size(), c.entries) << c.count;
        if (c.entries > 0) {
            EXPECT_EQ(MRUList->front(), c.first) << c.count;
        }
    }
}

TEST_F(History, TwentyFilesUsedShowSixteenAndStoreSixteen) {
    ASSERT_TRUE(MRULoadConfig());
    std::vector<std::string> files;
    for (int i = 0; i < 20; ++i) files.push_back(File("f" + std::to_string(i)));
    for (const auto& f : files) EXPECT_TRUE(MRUEvent(3, f));
    EXPECT_EQ(MRUList->size(), 20u);
    // Reverse iteration gives newest first: files[19] down to files[4], sixteen paths.
    std::vector<std::string> newest(files.rbegin(), files.rbegin() + 16);
    EXPECT_EQ(ShownFiles(), newest);
    ASSERT_TRUE(MRUSaveConfig());
    EXPECT_EQ(Setting("MRU", "Count"), "16");
    EXPECT_EQ(Setting("MRU", "Item0"), files[19]);
    EXPECT_EQ(Setting("MRU", "Item15"), files[4]);
    EXPECT_EQ(Setting("MRU", "Item16"), "<none>");
}

// Event 3 with an existing path moves that file to the top of the list and rebuilds the shown
// items.
TEST_F(History, EventsMoveAFileToTheTop) {
    const std::string a = File("a"), b = File("b"), upper = File("A");
    ASSERT_TRUE(MRULoadConfig());
    EXPECT_TRUE(MRUEvent(3, a));
    EXPECT_TRUE(MRUEvent(3, b));
    EXPECT_TRUE(MRUEvent(3, a));
    EXPECT_EQ(ShownFiles(), (std::vector<std::string>{a, b}));
    // Already on top: no item is rebuilt.
    const auto removals = host.CallsTo("RemoveMenuItem").size();
    EXPECT_TRUE(MRUEvent(3, a));
    EXPECT_EQ(host.CallsTo("RemoveMenuItem").size(), removals);
    // Another letter case is another file here.
    EXPECT_TRUE(MRUEvent(3, upper));
    EXPECT_EQ(ShownFiles(), (std::vector<std::string>{upper, a, b}));
    // Ignored: a missing file (answered true), other events, no data.
    EXPECT_TRUE(MRUEvent(3, (root / "missing").string()));
    EXPECT_FALSE(MRUEvent(2, b));
    EXPECT_FALSE(MRUEvent(3, ""));
    EXPECT_EQ(MRUList->size(), 3u);
    MRUDone();
    EXPECT_FALSE(MRUEvent(3, a));  // no list
}

// A second load puts the files used since the first load ahead of the stored ones. Six menu items
// means Reopen, Cleanup, the separator and three files.
TEST_F(History, ASecondLoadKeepsTheFilesUsedMeanwhile) {
    const std::string a = File("a"), b = File("b"), c = File("c");
    Store("MRU", "Count", "2");
    Store("MRU", "Item0", a);
    Store("MRU", "Item1", b);
    ASSERT_TRUE(MRULoadConfig());
    EXPECT_TRUE(MRUEvent(3, c));
    ASSERT_TRUE(MRULoadConfig());
    EXPECT_EQ(ShownFiles(), (std::vector<std::string>{c, a, b}));
    EXPECT_EQ(menu.size(), 6u);
}

TEST_F(History, ReopenAndCleanup) {
    const std::string a = File("a"), gone = File("gone"), b = File("b");
    Store("MRU", "Count", "3");
    Store("MRU", "Item0", a);
    Store("MRU", "Item1", gone);
    Store("MRU", "Item2", b);
    ASSERT_TRUE(MRULoadConfig());
    // Id 60001 selects the second list entry and sends it to CMD.FileOpen. The file does not need
    // to be checked first: it still exists here.
    EXPECT_EQ(ReopenFile(nullptr, 60001), ZQ_TRUE);
    EXPECT_EQ(commands, (std::vector<std::vector<std::string>>{{"CMD.FileOpen", gone}}));
    // Ids just outside 60000 to 60002 answer false and run nothing.
    for (std::int32_t id : {59999, 60003}) EXPECT_EQ(ReopenFile(nullptr, id), ZQ_FALSE);

    EXPECT_EQ(CleanupReopenList(nullptr, idReopenCleanup), ZQ_TRUE);
    EXPECT_EQ(ShownFiles(), (std::vector<std::string>{a, gone, b}));  // all present: nothing changes
    fs::remove(gone);
    // Cleanup answers only its own id; a file item's id is refused without touching the list.
    EXPECT_EQ(CleanupReopenList(nullptr, 60000), ZQ_FALSE);
    // Once the file is gone, cleanup drops it from both the shown items and the list in memory,
    // keeping the order of the rest.
    EXPECT_EQ(CleanupReopenList(nullptr, idReopenCleanup), ZQ_TRUE);
    EXPECT_EQ(ShownFiles(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(*MRUList, (std::vector<std::string>{a, b}));
}

// The open command takes one name a line: a name with a line break would
// open other files. Blanks and a CR are the name's own and go as they are.
TEST_F(History, ReopenCarriesTheNameAsItIsOrSaysWhyNot) {
    // Three names: one with a trailing blank, one with a trailing CR, and one with an embedded LF
    // joining two real paths.
    const std::string blank = File("dup.bin") + " ", carriage = File("x") + "\r",
                      broken = File("a") + "\n" + File("b");
    Store("MRU", "Count", "3");
    Store("MRU", "Item0", blank);
    Store("MRU", "Item1", carriage);
    Store("MRU", "Item2", broken);
    ASSERT_TRUE(MRULoadConfig());
    commands.clear();
    ReopenFile(nullptr, 60000);
    ReopenFile(nullptr, 60001);
    EXPECT_EQ(commands, (std::vector<std::vector<std::string>>{{"CMD.FileOpen", blank}, {"CMD.FileOpen", carriage}}));
    try {
        // The third name raises wcl::Exception before any command is sent.
        ReopenFile(nullptr, 60002);
        ADD_FAILURE() << "reopened a name with a line break";
    } catch (const wcl::Exception& e) {
        // The name on one line, in the settings file's escapes.
        EXPECT_EQ(e.Message(),
                  "The file name \"" + File("a") + "\\n" + File("b") +
                      "\" holds a line break: the host's open command cannot take it, so it is not reopened");
    }
    EXPECT_EQ(commands.size(), 2u) << "nothing opened";
}

// The legacy section holds a file, and the history then gains another one.
TEST_F(History, ClearingStoresAnEmptyHistory) {
    Store(std::string(kLegacyMRUSection), "Count", "1");
    Store(std::string(kLegacyMRUSection), "Item0", "/old");
    ASSERT_TRUE(MRULoadConfig());
    EXPECT_TRUE(MRUEvent(3, File("a")));
    // With saving disallowed, saving writes Count "0" and no items instead of the list. Because
    // Count is now "0", the next load does not fall back to the legacy section.
    MRUSaveAllowed = false;
    ASSERT_TRUE(MRUSaveConfig());
    EXPECT_EQ(Setting("MRU", "Count"), "0");
    EXPECT_EQ(Setting("MRU", "Item0"), "<none>");
    MRUDone();
    ASSERT_TRUE(MRULoadConfig());
    EXPECT_TRUE(MRUList->empty());  // the legacy section is not taken up again
}

// ---- Tools/Scripts menu ----------------------------------------------------------------

class ScriptsMenu : public WithFolder {
protected:
    void SetUp() override {
        WithFolder::SetUp();
        // Scripts are looked up in the temporary folder, with the trailing slash the folder path
        // is given with.
        SetHostScriptsFolder(root.string() + "/");
        ScriptEntries.reset();
        UseScripts = true;
        ScriptsMenuBuilt = false;
        // The fake host answers only script-description queries. It looks up the script's file
        // name in `descriptions`, writes the length through p2 and returns a block from
        // FakeHost::NewBlock. An unknown script or any other query answers 0.
        host.hostQuery = [this](std::int32_t code, std::intptr_t p1, std::intptr_t p2) -> std::intptr_t {
            if (code != hqScriptDescription) return 0;
            // p1 carries the script path as a C string; only its file name keys the map.
            auto it = descriptions.find(fs::path(reinterpret_cast<const char*>(p1)).filename().string());
            if (it == descriptions.end()) return 0;
            *reinterpret_cast<std::int32_t*>(p2) = static_cast<std::int32_t>(it->second.size());
            return reinterpret_cast<std::intptr_t>(FakeHost::NewBlock(it->second));
        };
    }
    void TearDown() override {
        // The menu is removed while the scripts folder setting is still in place; afterwards the
        // folder is reset to empty.
        ScriptsMenuDone();
        SetHostScriptsFolder({});
        WithFolder::TearDown();
    }
    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        for (std::int32_t id : ItemsAfter("ToolsScripts")) captions.push_back(Find(id)->caption);
        return captions;
    }
    // Maps a script's file name to the description the fake host reports for it.
    std::map<std::string, std::string> descriptions;
};

TEST_F(ScriptsMenu, TwentyScriptsShowTheFirstSixteenSortedByDescription) {
    for (int i = 0; i < 20; ++i) {
        // Zero-padding (s00 to s09, then s10 to s19) makes file-name order match i, while the
        // descriptions run from Script 100 down to Script 81.
        const std::string name = (i < 10 ? "s0" : "s") + std::to_string(i) + ".kxs";
        File(name);
        descriptions[name] = "Script " + std::to_string(100 - i);
    }
    // A .txt file and a folder named like a script are not listed, so exactly twenty candidates
    // remain.
    File("notes.txt");
    fs::create_directory(root / "folder.kxs");
    ASSERT_TRUE(ScriptsMenuLoadConfig());
    ASSERT_EQ(ScriptEntries->size(), 16u);
    // The first sixteen by file name, then in the order of their descriptions.
    std::vector<std::string> expected;
    for (int i = 0; i < 16; ++i) expected.push_back("Script " + std::to_string(100 - i));
    // The sort is by string, so "Script 100" comes first because '1' sorts before '8' in "Script
    // 85".
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected.front(), "Script 100");
    EXPECT_EQ(Captions(), expected);
    // The submenu goes after Compare. The separator is anchored at ToolsScripts, and each hint
    // joins the description and the path with a bar.
    EXPECT_EQ(ItemsAfter("Compare"), (std::vector<std::int32_t>{idScriptsSubmenu}));
    EXPECT_EQ(Find(idScriptsSeparator)->anchor, "ToolsScripts");
    const FakeMenuItem* first = Find(kScriptItemBase);
    EXPECT_EQ(first->hint, "Script 100|" + (root / "s00.kxs").string());
    EXPECT_EQ(first->bitmap, "SCRIPT_MENU");
    EXPECT_TRUE(first->menuFlag);
    ASSERT_TRUE(ScriptsMenuDone());
    EXPECT_TRUE(menu.empty());
}

TEST_F(ScriptsMenu, ABarInADescriptionAndAMissingDescription) {
    // The upper-case extension is still taken as a script.
    const std::string bar = File("bar.KXS");
    const std::string plain = File("plain.kxs");
    descriptions["bar.KXS"] = "Dump | hex";
    ASSERT_TRUE(ScriptsMenuLoadConfig());
    // The bar inside a description stays in the caption, and a script without a description gets
    // an empty caption.
    EXPECT_EQ(Captions(), (std::vector<std::string>{"Dump | hex", ""}));
    EXPECT_EQ(RunMenuScript(nullptr, kScriptItemBase), ZQ_TRUE);
    // Running a script sends its path and an empty second argument to CMD.TOOLSEXECUTESCRIPT.
    EXPECT_EQ(commands, (std::vector<std::vector<std::string>>{{"CMD.TOOLSEXECUTESCRIPT", bar, ""}}));
    fs::remove(plain);
    // An item whose file has been removed answers false, as do ids just outside the two items;
    // only the first run reached the host.
    EXPECT_EQ(RunMenuScript(nullptr, kScriptItemBase + 1), ZQ_FALSE);
    for (std::int32_t id : {kScriptItemBase - 1, kScriptItemBase + 2}) EXPECT_EQ(RunMenuScript(nullptr, id), ZQ_FALSE);
    EXPECT_EQ(commands.size(), 1u);
}

// With no scripts there is no menu, and one script gives three items. Switching the feature off
// removes them, and a folder that does not exist yields no menu even when switched on.
TEST_F(ScriptsMenu, NoScriptsNoMenuAndSwitchedOffTheMenuGoes) {
    ASSERT_TRUE(ScriptsMenuLoadConfig());
    EXPECT_TRUE(menu.empty());
    File("a.kxs");
    ASSERT_TRUE(ScriptsMenuLoadConfig());
    EXPECT_EQ(menu.size(), 3u);
    Store("", "USE_Scripts", "0");
    ASSERT_TRUE(ScriptsMenuLoadConfig());
    EXPECT_TRUE(menu.empty());
    SetHostScriptsFolder((root / "none").string() + "/");
    Store("", "USE_Scripts", "1");
    ASSERT_TRUE(ScriptsMenuLoadConfig());
    EXPECT_TRUE(menu.empty());
}

// ---- options dialog --------------------------------------------------------------------------

class Options : public WithFolder {
protected:
    void SetUp() override {
        WithFolder::SetUp();
        // Every switch is on, both saves are allowed and both lists are empty, so the dialog's
        // clear buttons start disabled.
        UseMRU = UseTools = UseScripts = true;
        ToolsSaveAllowed = MRUSaveAllowed = true;
        ToolEntries.clear();
        MRUList.reset();
    }
    void TearDown() override {
        ToolEntries.clear();
        MRUList.reset();
        WithFolder::TearDown();
    }
    // Runs the dialog with the driver's steps; the answer and the Changed cell.
    std::pair<bool, ZqBool> Run(wcl::TTestDriver& driver) {
        // The cell starts at 7, a value the dialog has no reason to write, so a cancel can be seen
        // to leave it untouched. The driver must have used up all of its steps.
        ZqBool changed = 7;
        bool confirmed = ShowOptions(&changed);
        EXPECT_TRUE(driver.Finished());
        return {confirmed, changed};
    }
};

// The checkboxes come from the stored switches, not from memory. Any value other than "0" (for
// example "5") counts as on, OK is disabled only when all three are off, and the clear buttons
// stay disabled while the lists are empty.
TEST_F(Options, OpensFromTheStoredSwitches) {
    struct Case {
        std::map<std::string, std::string> stored;
        bool mru, tools, scripts, ok;
    };
    const Case cases[] = {
        {{}, true, true, true, true},
        {{{"USE_MRU", "0"}}, false, true, true, true},
        {{{"USE_MRU", "0"}, {"USE_Tools", "0"}, {"USE_Scripts", "0"}}, false, false, false, false},
        {{{"USE_Tools", "5"}, {"USE_Scripts", "0"}}, true, true, false, true},
    };
    for (const auto& c : cases) {
        settings.clear();
        for (const auto& [name, value] : c.stored) Store("", name, value);
        auto dialog = wcl::MakeComponent<TdlgOptions>();
        EXPECT_EQ(dialog->cbUseMRU->Checked(), c.mru);
        EXPECT_EQ(dialog->cbUseToolsMenu->Checked(), c.tools);
        EXPECT_EQ(dialog->cbUseScripts->Checked(), c.scripts);
        EXPECT_EQ(dialog->btnOK->Enabled(), c.ok);
        EXPECT_FALSE(dialog->btnClearTools->Enabled());
        EXPECT_FALSE(dialog->btnClearMRU->Enabled());
    }
}

TEST_F(Options, OkWritesWhatDiffersFromTheStoredValues) {
    {
        wcl::TTestDriver driver;
        driver.Click("btnOK");
        // OK with nothing changed answers true, sets Changed to false and writes no setting.
        EXPECT_EQ(Run(driver), std::make_pair(true, ZQ_FALSE));
        EXPECT_TRUE(host.CallsTo("WriteSetting").empty());
    }
    {
        wcl::TTestDriver driver;
        // Only the switches that differ from the stored values are written: USE_Tools stays
        // unwritten, and the order is Scripts before MRU.
        driver.Check("cbUseMRU", false).Check("cbUseScripts", false).Click("btnOK");
        EXPECT_EQ(Run(driver), std::make_pair(true, ZQ_TRUE));
        EXPECT_EQ(Setting("", "USE_MRU"), "0");
        EXPECT_EQ(Setting("", "USE_Scripts"), "0");
        EXPECT_EQ(Setting("", "USE_Tools"), "<none>");
        std::vector<std::string> order;
        for (const auto& call : host.CallsTo("WriteSetting")) order.push_back(call.args.at(2));
        EXPECT_EQ(order, (std::vector<std::string>{"USE_Scripts", "USE_MRU"}));
    }
    // The history's switch in memory still says on; turning it on again is a change all the same.
    ASSERT_TRUE(UseMRU);
    {
        wcl::TTestDriver driver;
        // The dialog opens from the stored "0" even though UseMRU is still on, so ticking the box
        // again is written as "1" and counts as a change.
        driver.Then([](wcl::TCustomForm& form) { EXPECT_FALSE(dynamic_cast<TdlgOptions&>(form).cbUseMRU->Checked()); })
            .Check("cbUseMRU", true)
            .Click("btnOK");
        EXPECT_EQ(Run(driver), std::make_pair(true, ZQ_TRUE));
        EXPECT_EQ(Setting("", "USE_MRU"), "1");
    }
}

// Cancel answers false, leaves the Changed cell at 7 and writes nothing, even after a box was
// unticked.
TEST_F(Options, CancelLeavesChangedAlone) {
    wcl::TTestDriver driver;
    driver.Check("cbUseToolsMenu", false).Click("btnCancel");
    EXPECT_EQ(Run(driver), std::make_pair(false, ZqBool{7}));
    EXPECT_EQ(Setting("", "USE_Tools"), "<none>");
}

TEST_F(Options, ClearingAsksAndLeavesAnEmptyList) {
    // Non-empty lists enable both clear buttons.
    ToolEntries = {{"T", "/bin/true", "", ""}};
    MRUList = std::vector<std::string>{"/a"};
    Store("Tools", "Count", "1");
    Store("Tools", "C0", "T");
    Store("MRU", "Count", "1");
    Store("MRU", "Item0", "/a");
    wcl::TTestDriver driver;
    driver.Then([](wcl::TCustomForm& form) {
              auto& d = dynamic_cast<TdlgOptions&>(form);
              EXPECT_TRUE(d.btnClearTools->Enabled());
              EXPECT_TRUE(d.btnClearMRU->Enabled());
          })
        .Click("btnClearMRU")
        .Answer(wcl::mrNo, "all file entries from the \"File/Reopen\" menu")
        .Click("btnClearTools")
        .Answer(wcl::mrYes, "all user defined entries from the \"Tools\" menu")
        .Then([](wcl::TCustomForm& form) {
            auto& d = dynamic_cast<TdlgOptions&>(form);
            EXPECT_FALSE(d.btnClearTools->Enabled());
            EXPECT_TRUE(d.btnClearMRU->Enabled());
        })
        .Click("btnCancel");
    // A cancel keeps what the clear did.
    EXPECT_EQ(Run(driver).first, false);
    EXPECT_EQ(Setting("Tools", "Count"), "0");
    EXPECT_EQ(Setting("Tools", "C0"), "<none>");
    EXPECT_EQ(Setting("MRU", "Count"), "1");
    EXPECT_FALSE(ToolsSaveAllowed);
    EXPECT_TRUE(MRUSaveAllowed);
    EXPECT_EQ(ToolEntries.size(), 1u);  // the list in memory stays

    wcl::TTestDriver again;
    // Clearing the history and confirming with OK stores Count "0", forbids later history saves,
    // and reports a change.
    again.Click("btnClearMRU").Answer(wcl::mrYes).Click("btnOK");
    EXPECT_EQ(Run(again), std::make_pair(true, ZQ_TRUE));
    EXPECT_EQ(Setting("MRU", "Count"), "0");
    EXPECT_FALSE(MRUSaveAllowed);
}

// A picture of the dialog, for a person to look at: <build>/snapshots/options.png.
TEST_F(Options, PictureOfTheDialog) {
    // The picture has a tool entry and the scripts switch stored off, so the tool button is
    // enabled and one checkbox is unticked.
    ToolEntries = {{"T", "/bin/true", "", ""}};
    Store("", "USE_Scripts", "0");
    auto dialog = wcl::MakeComponent<TdlgOptions>();
    // The snapshot goes into a folder beside ZQ_BIN_DIR, created if it is absent.
    const fs::path dir = fs::path(ZQ_BIN_DIR).parent_path() / "snapshots";
    fs::create_directories(dir);
    wcl::SaveFormSnapshot(*dialog, (dir / "options.png").string());
    // More than fifty dark pixels inside the tools checkbox's bounds show that the control was
    // actually drawn.
    EXPECT_GT(wcl::pictures::DarkPixels(wcl::RenderForm(*dialog), dialog->cbUseToolsMenu->BoundsRect()), 50);
}

}  // namespace
}  // namespace mainaddon
