// The user tools: the argument macros, the parameter texts handed on, the
// settings with the legacy section, the menu, running a tool and the two
// dialogs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <hostapi/HostCalls.h>
#include <wcl/Exception.h>
#include <wcl/FormSnapshot.h>
#include <wcl/TestDriver.h>
#include <wcl/TextEscapes.h>

#include "Features.h"
#include "MenuSettingsHost.h"
#include "PictureChecks.h"
#include "fdlgEditTool.h"
#include "fdlgEditTools.h"
#include "uExportImport.h"
#include "uScriptHeader.h"
#include "uTools.h"

namespace fs = std::filesystem;

namespace mainaddon {
namespace {

// ---- the macro expander ---------------------------------------------------------------

// Fixed values; INPUT answers from a queue (none left: the silent abort).
class FixedMacros : public TMacroSource {
public:
    // Records each macro asked for, then answers with fixed text. Input takes the next queued
    // answer, or calls wcl::Abort when the queue is empty. Every macro not listed, such as Save,
    // Script or Wait, answers empty.
    std::string Value(ToolMacro macro) override {
        calls.push_back(macro);
        switch (macro) {
            case ToolMacro::Input:
                if (inputs.empty()) wcl::Abort();
                return Take();
            case ToolMacro::File: return file;
            case ToolMacro::Position: return "12";
            case ToolMacro::SelStart: return "4";
            case ToolMacro::SelCount: return "-3";
            case ToolMacro::Size: return "100";
            default: return {};
        }
    }
    // Removes the front answer, so queued answers come out in the order they were given.
    std::string Take() {
        std::string v = inputs.front();
        inputs.erase(inputs.begin());
        return v;
    }
    std::string file = "/data/a b.bin";
    std::vector<std::string> inputs;
    std::vector<ToolMacro> calls;
};

// Each row gives a line, its expected text, and whether $(SCRIPT) and $(WAIT) were seen. Macro
// names match in any case, and SCRIPT, WAIT and SAVE add no text.
TEST(ToolMacros, ExpansionTable) {
    struct Case {
        std::string line, text;
        bool isScript, wait;
    };
    const Case cases[] = {
        {"", "", false, false},
        {"plain text", "plain text", false, false},
        {"$(FILE)", "/data/a b.bin", false, false},
        {"-o $(file) --at=$(Position)", "-o /data/a b.bin --at=12", false, false},
        {"$(SELSTART),$(SELCOUNT),$(SIZE)", "4,-3,100", false, false},
        {"$$(SIZE)", "$100", false, false},               // a "$" before a macro is copied
        {"cost $5 $ (SIZE) $", "cost $5 $ (SIZE) $", false, false},
        {"x $(SIZE", "x 100", false, false},              // unclosed: runs to the end
        {"$(SCRIPT) \"$(FILE)\" ", " \"/data/a b.bin\" ", true, false},
        {"a $(wait)b", "a b", false, true},
        {"$(SAVE)$(Script)$(WAIT)", "", true, true},
        {"(SIZE) $(SIZE))", "(SIZE) 100)", false, false},
    };
    // A fresh source per row keeps one row's recorded calls from leaking into the next.
    for (const auto& c : cases) {
        FixedMacros source;
        auto expanded = ExpandToolArguments(c.line, source);
        EXPECT_EQ(expanded.Text(), c.text) << c.line;
        EXPECT_EQ(expanded.IsScript, c.isScript) << c.line;
        EXPECT_EQ(expanded.Wait, c.wait) << c.line;
    }
}

// The message quotes the name exactly as written between "$(" and ")" (or up to the end of the
// line), keeping a leading space and allowing an empty name.
TEST(ToolMacros, UnknownNamesRaiseWithTheNameAsWritten) {
    const std::pair<std::string, std::string> cases[] = {
        {"$( FILE)", "Unknown parameter macro \" FILE\""},
        {"$()", "Unknown parameter macro \"\""},
        {"$(FILE) $(NOPE", "Unknown parameter macro \"NOPE\""},
        {"$(INPUT) $(FILES)", "Unknown parameter macro \"FILES\""},
    };
    for (const auto& [line, message] : cases) {
        FixedMacros source;
        // One queued answer lets the $(INPUT) in the last row succeed, so its error comes from
        // FILES.
        source.inputs = {"x"};
        try {
            ExpandToolArguments(line, source);
            ADD_FAILURE() << line;
        } catch (const wcl::Exception& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

TEST(ToolMacros, SideEffectsRunInTheOrderOfTheLine) {
    FixedMacros source;
    source.inputs = {"one", "two"};
    // The recorded calls prove that SAVE and both INPUTs are asked for in line order, with no
    // reordering or caching; the second INPUT gives "two".
    auto expanded = ExpandToolArguments("$(SAVE)$(INPUT) $(SIZE) $(INPUT)", source);
    EXPECT_EQ(expanded.Text(), "one 100 two");
    EXPECT_EQ(source.calls, (std::vector<ToolMacro>{ToolMacro::Save, ToolMacro::Input, ToolMacro::Size,
                                                    ToolMacro::Input}));
}

// The program text splits the expanded line into words at spaces and double-quotes each word, so a
// value with spaces or shell syntax stays one word. The script text splits at commas instead and
// trims each piece. As the rows show, ",," inside the line yields an empty parameter, a trailing
// comma adds none, and "" gives one empty word.
TEST(ToolMacros, ParameterTextsKeepEachValueInItsWord) {
    struct Case {
        std::string line, file, program, script;
    };
    const Case cases[] = {
        {"$(FILE)", "a;touch x $(id).bin", R"("a;touch x $(id).bin")", R"("a;touch x $(id).bin")"},
        {"-v \"$(FILE)\" end", "a b", R"("-v" "a b" "end")", R"("-v","a b","end")"},
        {"--in=$(FILE) $(SIZE)", "x,y z", R"("--in=x,y z" "100")", R"("--in=x,y z","100")"},
        {"$(SCRIPT) $(FILE),$(SELSTART),$(SELCOUNT)", "f", R"("f,4,-3")", R"("f","4","-3")"},
        {"a,,b", "f", R"("a,,b")", R"("a","","b")"},
        {"a , b,", "f", R"("a" "," "b,")", R"("a","b")"},
        {"\"\" $(WAIT)", "f", R"("")", R"("")"},
        {"", "f", "", ""},
    };
    for (const auto& c : cases) {
        FixedMacros source;
        source.file = c.file;
        auto expanded = ExpandToolArguments(c.line, source);
        EXPECT_EQ(ProgramParameterText(expanded), c.program) << c.line;
        EXPECT_EQ(ScriptParameterText(expanded), c.script) << c.line;
    }
}

// A double quote inside a value cannot be carried in a quoted word. Both texts refuse it with a
// message that names the value and its macro.
TEST(ToolMacros, AValueWithADoubleQuoteIsRefusedClearly) {
    FixedMacros source;
    source.file = R"(/data/say "hi".bin)";
    auto expanded = ExpandToolArguments("\"$(FILE)\",1", source);
    // Both builders are called through function pointers, so the same expectation covers each of
    // them.
    for (auto* text : {&ScriptParameterText, &ProgramParameterText}) {
        try {
            (*text)(expanded);
            ADD_FAILURE() << "passed on";
        } catch (const wcl::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(R"(The value "/data/say "hi".bin" of $(FILE) contains a double quote)"),
                      std::string::npos)
                << e.what();
        }
    }
}

// A name from outside that a message quotes stays on the message's line:
// the tool macros, the export and import parameter texts and the script
// header reader show it as the host does.
TEST(ToolMacros, NamesInMessagesAreShownOnOneLine) {
    // The folder name carries the process id, so concurrent test processes do not share it.
    const fs::path dir = fs::temp_directory_path() / ("mainaddon-names-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // LF and CRLF are both tried, because each must appear escaped, not as a line break, in every
    // message below.
    for (const char* given : {"a\nb", "a\r\nb"}) {
        const std::string name = given;
        const std::string shown = wcl::EscapedText(name);
        const auto message = [](const auto& call) -> std::string {
            try {
                call();
            } catch (const wcl::Exception& e) {
                return e.what();
            }
            return "no exception";
        };
        FixedMacros source;
        EXPECT_EQ(message([&] { ExpandToolArguments("$(" + name + ")", source); }),
                  "Unknown parameter macro \"" + shown + "\"");
        source.file = name + "\"";
        const auto expanded = ExpandToolArguments("$(FILE)", source);
        const std::string value = message([&] { ProgramParameterText(expanded); });
        // rfind(..., 0) == 0 checks that the message starts with the text. The trailing quote of
        // the value appears escaped as \", after the escaped line break.
        EXPECT_EQ(value.rfind("The value \"" + shown + "\\\"\" of $(FILE)", 0), 0u) << value;
        const std::string exported = message([&] { ExportParameterText(name + "\"", 0, 1, {}); });
        EXPECT_EQ(exported.rfind("The target file name \"" + shown + "\\\"\" contains", 0), 0u) << exported;
        const std::string imported = message([&] { ImportParameterText(name + "\"", "::current", {}); });
        EXPECT_EQ(imported.rfind("The source file name \"" + shown + "\\\"\" contains", 0), 0u) << imported;
        // A regular file whose reading fails: the memory of this process at address 0.
        const fs::path script = dir / ("header" + name + ".kxs");
        fs::remove(script);
        // The script's name holds the line break, so the read error's message must show the whole
        // path escaped.
        fs::create_symlink("/proc/self/mem", script);
        EXPECT_EQ(message([&] { ReadScriptHeaderLines(script.string(), 3); }),
                  "Cannot read file \"" + wcl::EscapedText(script.string()) + "\". Input/output error");
    }
    // The symlinks are removed together with the folder.
    fs::remove_all(dir);
}

// ---- settings, menu, running ----------------------------------------------------------

class Tools : public MenuSettingsHost {
protected:
    void SetUp() override {
        MenuSettingsHost::SetUp();
        ASSERT_EQ(init(nullptr, 5, nullptr, "", host.Services()), ZQ_TRUE);
        ToolEntries.clear();
        UseTools = true;
        ToolsLoaded = false;
        ToolsSaveAllowed = true;
        ToolsMenuBuilt = false;
        host.runProgram = [this](std::string_view file, std::string_view params, std::string_view dir, std::int32_t,
                                 ZqBool wait) {
            programs.push_back({std::string(file), std::string(params), std::string(dir), wait ? "wait" : ""});
            return 0;
        };
        // Each command is recorded as its name followed by its described arguments. CMD.FILESAVE
        // throws while saveWorks is false, so the fallback to CMD.FILESAVEAS can be exercised.
        host.executeCommand = [this](std::string_view name, TScriptArgs* args) -> ZqBool {
            auto values = hostapi::testing::DescribeArgs(args);
            values.insert(values.begin(), std::string(name));
            commands.push_back(values);
            if (name == "CMD.FILESAVE" && !saveWorks) throw wcl::Exception("no file name");
            return ZQ_TRUE;
        };
        // CURRENTFILE answers with currentFile. INPUT pops the next queued answer, or throws
        // EAbort to act as a cancelled prompt. Any other function gets a zero-length answer.
        host.callFunction = [this](std::string_view name, void** buf, TScriptArgs*) -> std::int32_t {
            if (name == "CURRENTFILE") {
                *buf = FakeHost::NewBlock(currentFile);
                return static_cast<std::int32_t>(currentFile.size());
            }
            if (name == "INPUT") {
                if (inputs.empty()) throw wcl::EAbort("Cancelled");
                std::string answer = inputs.front();
                inputs.erase(inputs.begin());
                *buf = FakeHost::NewBlock(answer);
                return static_cast<std::int32_t>(answer.size());
            }
            return 0;
        };
    }
    // ToolsDone removes the plug-in's menu items before the fake host's menu is torn down.
    void TearDown() override {
        ToolsDone();
        MenuSettingsHost::TearDown();
    }

    // Writes Count plus one C, P, D and A key per index, with the same values MakeTool(i) returns.
    void StoreTools(const std::string& section, int count) {
        Store(section, "Count", std::to_string(count));
        for (int i = 0; i < count; ++i) {
            Store(section, "C" + std::to_string(i), "Tool " + std::to_string(i));
            Store(section, "P" + std::to_string(i), "/bin/tool" + std::to_string(i));
            Store(section, "D" + std::to_string(i), "/work/");
            Store(section, "A" + std::to_string(i), "$(FILE)");
        }
    }
    static TTool MakeTool(int i) {
        return {"Tool " + std::to_string(i), "/bin/tool" + std::to_string(i), "/work/", "$(FILE)"};
    }

    std::vector<std::vector<std::string>> programs;
    std::vector<std::vector<std::string>> commands;
    std::string currentFile = "/data/a;touch x $(id).bin";
    std::vector<std::string> inputs;
    bool saveWorks = true;
};

TEST_F(Tools, LoadTable) {
    struct Case {
        // The optional values let a row leave a key out entirely, which differs from storing it
        // with an empty value.
        std::optional<std::string> count;        // in "Tools"; none: no key
        std::optional<std::string> legacyCount;  // in the legacy section
        std::size_t tools;
        std::string firstCaption;
    };
    // A valid count of 0 or more in "Tools" wins. A missing, unreadable or -1 count falls back to
    // the legacy section. Any other negative count loads nothing, even when legacy tools exist. A
    // count above 32 is cut to 32.
    const Case cases[] = {
        {"2", "3", 2, "mine"},
        {std::nullopt, "3", 3, "legacy"},
        {"-1", "3", 3, "legacy"},
        {"many", "3", 3, "legacy"},  // no number counts as none
        {"-1", std::nullopt, 0, ""},
        {"40", std::nullopt, 32, "mine"},
        {"-2", "3", 0, ""},  // a damaged count stores no tools
        {"0", "3", 0, ""},   // a cleared list stays cleared
    };
    for (const auto& c : cases) {
        settings.clear();
        if (c.count) Store("Tools", "Count", *c.count);
        if (c.legacyCount) Store(std::string(kLegacyToolsSection), "Count", *c.legacyCount);
        // Forty captions in each section let the first caption show which section was read,
        // whatever count is chosen.
        for (int i = 0; i < 40; ++i) {
            Store("Tools", "C" + std::to_string(i), "mine");
            Store(std::string(kLegacyToolsSection), "C" + std::to_string(i), "legacy");
        }
        ToolsLoaded = false;
        LoadTools();
        EXPECT_TRUE(ToolsLoaded);
        ASSERT_EQ(ToolEntries.size(), c.tools) << c.count.value_or("none");
        if (c.tools > 0) {
            EXPECT_EQ(ToolEntries[0].Caption, c.firstCaption);
        }
    }
}

TEST_F(Tools, SaveWritesAtMost32AndDropsStaleKeys) {
    StoreTools("Tools", 40);
    ToolsLoaded = true;
    for (int i = 0; i < 35; ++i) ToolEntries.push_back(MakeTool(i));
    SaveTools();
    EXPECT_EQ(Setting("Tools", "Count"), "32");
    EXPECT_EQ(Setting("Tools", "C31"), "Tool 31");
    EXPECT_EQ(Setting("Tools", "A31"), "$(FILE)");
    EXPECT_EQ(Setting("Tools", "C32"), "<none>");
    EXPECT_EQ(Setting("Tools", "P39"), "<none>");

    ToolEntries.clear();
    ToolsLoaded = false;
    // With ToolsLoaded false, SaveTools must not overwrite the stored list with an empty one.
    SaveTools();  // nothing was read: nothing written
    EXPECT_EQ(Setting("Tools", "Count"), "32");
}

TEST_F(Tools, MenuOrderAndRemoval) {
    StoreTools("Tools", 3);
    ASSERT_TRUE(ToolsInit());
    ASSERT_TRUE(ToolsLoadConfig());
    // Configure sits right after Compare, with its separator placed before it. The tool items
    // follow Execute script behind their own separator, numbered 50000 plus their index.
    EXPECT_EQ(ItemsAfter("Compare"), (std::vector<std::int32_t>{idToolsConfigure}));
    ASSERT_NE(Find(idToolsSeparator), nullptr);
    EXPECT_EQ(Find(idToolsSeparator)->position, miBefore);
    EXPECT_EQ(ItemsAfter("ToolsExecuteScript"),
              (std::vector<std::int32_t>{idToolsListSeparator, 50000, 50001, 50002}));
    const FakeMenuItem* configure = Find(idToolsConfigure);
    EXPECT_EQ(configure->caption, "Configure Tools...");
    EXPECT_EQ(configure->hint, "Configure the toolbox");
    EXPECT_EQ(configure->name, "ToolsConfigure");
    EXPECT_EQ(configure->bitmap, "TOOL_MENU");
    EXPECT_EQ(Find(50001)->caption, "Tool 1");

    // Load-config again rebuilds from the settings.
    StoreTools("Tools", 1);
    ASSERT_TRUE(ToolsLoadConfig());
    EXPECT_EQ(ItemsAfter("ToolsExecuteScript"), (std::vector<std::int32_t>{idToolsListSeparator, 50000}));
    ASSERT_TRUE(ToolsDone());
    EXPECT_TRUE(menu.empty());
}

TEST_F(Tools, NoToolsOrADamagedCountKeepsConfigure) {
    // Neither count loads any tools, yet Configure and its separator stay; only the list separator
    // is absent.
    for (const std::string count : {"-1", "-2"}) {
        settings.clear();
        Store("Tools", "Count", count);
        ASSERT_TRUE(ToolsLoadConfig()) << count;
        EXPECT_NE(Find(idToolsConfigure), nullptr) << count;
        EXPECT_NE(Find(idToolsSeparator), nullptr) << count;
        EXPECT_EQ(Find(idToolsListSeparator), nullptr) << count;
        ToolsDone();
    }
}

TEST_F(Tools, AHostRefusalStopsTheBuild) {
    StoreTools("Tools", 3);
    // The host refuses item 50001. Load-config then fails, and the test shows that 50002 was
    // already added while 50000 and the list separator were not.
    refuseItem = [](std::int32_t id) { return id == 50001; };
    EXPECT_FALSE(ToolsLoadConfig());
    EXPECT_NE(Find(50002), nullptr);
    EXPECT_EQ(Find(50000), nullptr);
    EXPECT_EQ(Find(idToolsListSeparator), nullptr);
    refuseItem = nullptr;
    // ToolsDone still removes the items that were added before the refusal.
    ToolsDone();
    EXPECT_TRUE(menu.empty());
}

TEST_F(Tools, SwitchedOffTheMenuGoesAtTheNextLoadAndTheListStays) {
    StoreTools("Tools", 2);
    ASSERT_TRUE(ToolsLoadConfig());
    // The switch is read from the root section, and only at the next load-config.
    Store("", "USE_Tools", "0");
    ASSERT_TRUE(ToolsLoadConfig());
    EXPECT_TRUE(menu.empty());
    EXPECT_EQ(ToolEntries.size(), 2u);
    // Saving while switched off succeeds but writes nothing, so Count stays 2.
    EXPECT_TRUE(ToolsSaveConfig());  // off: nothing written
    EXPECT_EQ(Setting("Tools", "Count"), "2");
}

TEST_F(Tools, DoneTakesTheMenuAwayWhateverTheSwitchSays) {
    StoreTools("Tools", 2);
    ASSERT_TRUE(ToolsLoadConfig());
    UseTools = false;
    ASSERT_TRUE(ToolsDone());
    EXPECT_TRUE(menu.empty());
}

// The dialog still shows and stores the in-memory list while the tools are switched off, but it
// adds no menu items.
TEST_F(Tools, ConfigureWhileSwitchedOffKeepsTheListInMemoryAndStored) {
    StoreTools("Tools", 2);
    ASSERT_TRUE(ToolsLoadConfig());
    Store("", "USE_Tools", "0");
    UseTools = false;  // as the options dialog leaves it until the next load-config
    for (int round = 0; round < 2; ++round) {
        wcl::TTestDriver driver;
        // The Then callback runs on the dialog once it shows, before btnOK is clicked.
        driver.Then([](wcl::TCustomForm& form) {
                  EXPECT_EQ(dynamic_cast<TdlgEditTools&>(form).lbTools->Items()->Count(), 2);
              })
            .Click("btnOK");
        ConfigureTools(nullptr, idToolsConfigure);
        EXPECT_TRUE(driver.Finished());
        EXPECT_EQ(ToolEntries.size(), 2u) << round;
        EXPECT_EQ(Setting("Tools", "Count"), "2") << round;
    }
    EXPECT_TRUE(menu.empty());
    ToolsDone();
    EXPECT_TRUE(menu.empty());
}

// The dialog's 35 tools are stored at once, even though ToolsSaveAllowed is cleared, and are cut
// to 32. The menu is rebuilt at once, so items run to 50031 and 50032 is absent.
TEST_F(Tools, ConfigureStoresAtOnceAndRebuilds) {
    ToolsLoadConfig();
    ToolsSaveAllowed = false;  // cleared before: the dialog still stores its list
    wcl::TTestDriver driver;
    driver.Then([](wcl::TCustomForm& form) {
        auto& dialog = dynamic_cast<TdlgEditTools&>(form);
        TToolBox tools;
        for (int i = 0; i < 35; ++i) tools.push_back(MakeTool(i));
        dialog.SetTools(tools);
    }).Click("btnOK");
    EXPECT_EQ(ConfigureTools(nullptr, 1), ZQ_TRUE);
    EXPECT_EQ(Setting("Tools", "Count"), "32");
    EXPECT_EQ(ToolEntries.size(), 32u);
    EXPECT_NE(Find(50031), nullptr);
    EXPECT_EQ(Find(50032), nullptr);

    // Cancel answers ZQ_FALSE and leaves the 32 stored tools in place.
    wcl::TTestDriver cancel;
    cancel.Click("btnCancel");
    EXPECT_EQ(ConfigureTools(nullptr, 1), ZQ_FALSE);
    EXPECT_EQ(ToolEntries.size(), 32u);
}

TEST_F(Tools, RunsAProgramWithItsWordsAndAScriptWithItsParameters) {
    // The program tool's folder and the "wait" from $(WAIT) reach runProgram. The script tool goes
    // through CMD.TOOLSEXECUTESCRIPT with its path and comma-separated parameters; its folder is
    // not passed on and no program is started.
    ToolEntries = {{"Echo", "/bin/echo", "/tmp/", "-n $(FILE) $(WAIT)"},
                   {"Script", "/s/run.kxs", "/ignored/", "$(SCRIPT)$(FILE),$(INPUT)"}};
    inputs = {"answer"};
    EXPECT_EQ(RunTool(nullptr, 50000), ZQ_TRUE);
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(programs[0], (std::vector<std::string>{"/bin/echo", R"("-n" "/data/a;touch x $(id).bin")", "/tmp/", "wait"}));
    EXPECT_EQ(RunTool(nullptr, 50001), ZQ_TRUE);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], (std::vector<std::string>{"CMD.TOOLSEXECUTESCRIPT", "/s/run.kxs",
                                                     R"("/data/a;touch x $(id).bin","answer")"}));
    EXPECT_EQ(programs.size(), 1u);

    // A nonzero result from the program makes RunTool answer ZQ_FALSE. Ids outside the two loaded
    // tools answer ZQ_FALSE without running anything.
    host.runProgram = [](auto...) { return 2; };
    EXPECT_EQ(RunTool(nullptr, 50000), ZQ_FALSE);
    for (std::int32_t id : {49999, 50002, -1}) EXPECT_EQ(RunTool(nullptr, id), ZQ_FALSE) << id;
}

TEST_F(Tools, MacroFailuresRunNothing) {
    struct Case {
        std::string arguments;
        std::string message;  // empty: the silent abort
    };
    // An empty message marks the silent abort, which is caught as EAbort instead of a
    // message-bearing exception.
    const Case cases[] = {
        {"$(INPUT)", ""},                              // cancelled
        {"$(FILE) $(BOGUS)", "Unknown parameter macro \"BOGUS\""},
        {"$(BO\r\nGUS)", "Unknown parameter macro \"BO\\r\\nGUS\""},
        {"$(SAVE)", "Cannot save current file"},
    };
    for (const auto& c : cases) {
        ToolEntries = {{"T", "/bin/true", "", c.arguments}};
        // Every command fails, so $(SAVE) finds both the save and the save-as step failing.
        host.executeCommand = [](std::string_view, TScriptArgs*) -> ZqBool { return ZQ_FALSE; };
        try {
            RunTool(nullptr, 50000);
            ADD_FAILURE() << c.arguments;
        } catch (const wcl::EAbort&) {
            EXPECT_TRUE(c.message.empty()) << c.arguments;
        } catch (const wcl::Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // With no current file, $(FILE) raises. Across all the cases above, no program was started.
    currentFile.clear();
    ToolEntries = {{"T", "/bin/true", "", "$(FILE)"}};
    EXPECT_THROW(RunTool(nullptr, 50000), wcl::Exception);
    EXPECT_TRUE(programs.empty());
}

// The failed save is followed by a save-as. The second INPUT prompt gets the first answer as its
// fourth argument, its shown default.
TEST_F(Tools, SaveFallsBackToSaveAsAndTheSecondInputShowsTheFirstAnswer) {
    saveWorks = false;
    inputs = {"first", "second"};
    ToolEntries = {{"T", "/bin/true", "", "$(SAVE)$(INPUT) $(INPUT)"}};
    EXPECT_EQ(RunTool(nullptr, 50000), ZQ_TRUE);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0][0], "CMD.FILESAVE");
    EXPECT_EQ(commands[1][0], "CMD.FILESAVEAS");
    // Only the two INPUT prompts call functions, since the arguments hold no $(FILE) that would
    // call CURRENTFILE.
    auto asked = host.CallsTo("CallFunction");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].args, (std::vector<std::string>{"INPUT", "Enter a parameter", "", ""}));
    EXPECT_EQ(asked[1].args, (std::vector<std::string>{"INPUT", "Enter a parameter", "", "first"}));
    EXPECT_EQ(programs.at(0)[1], R"("first" "second")");
}

// ---- dialogs ------------------------------------------------------------------------------

TEST_F(Tools, EditToolFillsCaptionAndDirectoryFromTheProgram) {
    wcl::TTestDriver driver;
    // OK stays disabled until a program is typed. The caption is the file name without its last
    // extension, so "view.tar.gz" gives "view.tar", and the folder is the program's path ending in
    // "/".
    driver.Then([](wcl::TCustomForm& form) { EXPECT_FALSE(dynamic_cast<TdlgEditTool&>(form).btnOK->Enabled()); })
        .SetText("edProgram", "/opt/bin/view.tar.gz")
        .Then([](wcl::TCustomForm& form) { EXPECT_TRUE(dynamic_cast<TdlgEditTool&>(form).btnOK->Enabled()); })
        .Click("btnOK");
    TTool tool;
    ASSERT_TRUE(EditTool(tool));
    EXPECT_EQ(tool, (TTool{"view.tar", "/opt/bin/view.tar.gz", "/opt/bin/", ""}));

    // Cancel leaves the tool as it was, discarding the typed caption.
    wcl::TTestDriver cancel;
    cancel.SetText("edCaption", "changed").Click("btnCancel");
    EXPECT_FALSE(EditTool(tool));
    EXPECT_EQ(tool.Caption, "view.tar");
}

TEST_F(Tools, BrowsingToAScriptMakesAScriptTool) {
    for (const std::string name : {"/s/Run.KxS", "/s/prog"}) {
        // Any function call, including the browse dialog's, answers with this name.
        host.callFunction = [name](std::string_view, void** buf, TScriptArgs*) -> std::int32_t {
            *buf = FakeHost::NewBlock(name);
            return static_cast<std::int32_t>(name.size());
        };
        wcl::TTestDriver driver;
        // ".KxS" counts as a script extension in any case, so its arguments become "$(SCRIPT)" and
        // replace the typed "-x". The extensionless program keeps "-x".
        driver.SetText("edArguments", "-x").Click("SpeedButton1").Click("btnOK");
        TTool tool;
        ASSERT_TRUE(EditTool(tool));
        EXPECT_EQ(tool.Program, name);
        EXPECT_EQ(tool.Caption, name == "/s/prog" ? "prog" : "Run");
        EXPECT_EQ(tool.Directory, "/s/");
        EXPECT_EQ(tool.Arguments, name == "/s/prog" ? "-x" : "$(SCRIPT)");
    }
}

TEST_F(Tools, ListDialogOrdersDeletesAddsAndEdits) {
    auto dialog = wcl::MakeComponent<TdlgEditTools>();
    dialog->SetTools({MakeTool(0), MakeTool(1), MakeTool(2)});
    dialog->Show();
    // With no selection only sbNew is enabled; up, down and delete need a chosen row.
    EXPECT_FALSE(dialog->sbUp->Enabled());
    EXPECT_FALSE(dialog->sbDown->Enabled());
    EXPECT_FALSE(dialog->sbDel->Enabled());
    EXPECT_TRUE(dialog->sbNew->Enabled());

    wcl::TTestDriver::PickItemOf(*dialog->lbTools, 0);
    EXPECT_FALSE(dialog->sbUp->Enabled());
    EXPECT_TRUE(dialog->sbDown->Enabled());
    dialog->sbDown->Click();  // 1 0 2
    EXPECT_EQ(dialog->lbTools->ItemIndex(), 1);
    EXPECT_TRUE(dialog->sbUp->Enabled());
    dialog->sbDown->Click();  // 1 2 0
    EXPECT_FALSE(dialog->sbDown->Enabled());
    wcl::TTestDriver::PickItemOf(*dialog->lbTools, 0);
    // Deleting clears the selection, which disables sbDel again.
    dialog->sbDel->Click();  // 2 0
    EXPECT_EQ(dialog->lbTools->ItemIndex(), -1);
    EXPECT_FALSE(dialog->sbDel->Enabled());

    {
        wcl::TTestDriver driver;
        driver.SetText("edProgram", "/bin/new").Click("btnOK");
        // sbNew opens the single-tool dialog, which the driver fills and confirms; the new tool's
        // caption and folder come from its program.
        dialog->sbNew->Click();
        EXPECT_TRUE(driver.Finished());
    }
    {
        wcl::TTestDriver driver;
        driver.SetText("edCaption", "Renamed").Click("btnOK");
        wcl::TTestDriver::PickItemOf(*dialog->lbTools, 1);
        // A double click on the selected row edits that tool in place.
        dialog->lbToolsDblClick(dialog->lbTools);
        EXPECT_TRUE(driver.Finished());
    }
    TToolBox tools = dialog->GetTools();
    ASSERT_EQ(tools.size(), 3u);
    EXPECT_EQ(tools[0].Caption, "Tool 2");
    EXPECT_EQ(tools[1], (TTool{"Renamed", "/bin/tool0", "/work/", "$(FILE)"}));
    EXPECT_EQ(tools[2], (TTool{"new", "/bin/new", "/bin/", ""}));
    EXPECT_EQ(dialog->FTools.size(), 4u);  // the deleted entry stays behind the list
}

// Pictures of both dialogs, for a person to look at:
// <build>/snapshots/edit_tools.png and edit_tool.png.
TEST_F(Tools, PicturesOfTheDialogs) {
    const fs::path dir = fs::path(ZQ_BIN_DIR).parent_path() / "snapshots";
    fs::create_directories(dir);
    auto list = wcl::MakeComponent<TdlgEditTools>();
    list->SetTools({{"Hex viewer", "/usr/bin/xxd", "/usr/bin/", "$(FILE)"},
                    {"Checksum report", "/s/sums.kxs", "", "$(SCRIPT)"},
                    {"Compare with backup", "/usr/bin/cmp", "", "\"$(FILE)\" \"$(INPUT)\""}});
    // Row 1 is selected before FormShow, so the picture shows a highlighted row.
    list->lbTools->SetItemIndex(1);
    list->FormShow(list.get());
    wcl::SaveFormSnapshot(*list, (dir / "edit_tools.png").string());
    // More than 50 dark pixels inside the list box's bounds show that the rows' text was drawn.
    EXPECT_GT(wcl::pictures::DarkPixels(wcl::RenderForm(*list), list->lbTools->BoundsRect()), 50);

    auto one = wcl::MakeComponent<TdlgEditTool>();
    one->edCaption->SetText("Compare with backup");
    one->edProgram->SetText("/usr/bin/cmp");
    one->edDirectory->SetText("/home/user/");
    one->edArguments->SetText("\"$(FILE)\" \"$(INPUT)\"");
    wcl::SaveFormSnapshot(*one, (dir / "edit_tool.png").string());
    // The same check on the arguments field shows that its text was drawn.
    EXPECT_GT(wcl::pictures::DarkPixels(wcl::RenderForm(*one), one->edArguments->BoundsRect()), 50);
}

}  // namespace
}  // namespace mainaddon
