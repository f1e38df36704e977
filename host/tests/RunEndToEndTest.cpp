// How a run of zqhost goes as a user starts it: the steps of the command
// line in their order, what a failed step leaves of the files, documents and
// clipboard it wrote to, errors of plug-ins that fail the run, and scripts
// as editors save them.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ZqHostRun.h"

using namespace zqhost::testing;
namespace fs = std::filesystem;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Three "c" streams, on a file, an open document and the clipboard, with
// "PART" written to each and left open; then the script's own ending.
std::string WriteThreeAndLeaveThemOpen(const fs::path& file, const fs::path& document, const std::string& ending) {
    return "for _, name in ipairs({" + LuaString(file) + ", '::' .. " + LuaString(document) + ", '::clipboard'}) do\n"
           "  local h = STREAM_OPEN(name, 'c') assert(STREAM_WRITE(h, 'PART') == 4)\n"
           "end\n" + ending + "\n";
}

}  // namespace

// A script that stops with an error has not finished what it wrote: each
// stream it left open is discarded, with a warning that names it, and the
// file, the document and the clipboard keep what they held. Run alone the
// script fails the run; run by another script (which catches the error) it
// leaves that script going on with the old contents.
TEST(FailedRuns, AScriptThatFailsLeavesTheFileTheDocumentAndTheClipboardAsTheyWere) {
    TempDir dir;
    const auto file = dir.Write("f.bin", "old file");
    const auto document = dir.Write("d.bin", "old document");
    const auto failing = dir.Write("fail.kxs", WriteThreeAndLeaveThemOpen(file, document, "error('boom')"));
    const std::string seen = "local r = STREAM_OPEN('::CURRENT') print(STREAM_READ(r, 100)) STREAM_CLOSE(r)\n"
                             "print(CLIPBOARD())\n";
    const auto outer = dir.Write("outer.kxs", "SETCLIPBOARD('old clipboard')\n"
                                              "CMD.FILEOPEN(" + LuaString(document) + ")\n"
                                              "print((pcall(CMD.TOOLSEXECUTESCRIPT, " + LuaString(failing) + ", '')))\n" +
                                              seen);
    const auto setup = dir.Write("setup.kxs", "SETCLIPBOARD('old clipboard')\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::string out;
    } cases[] = {
        {"alone", {"--run", setup.string(), "--open", document.string(), "--run", failing.string()}, 1, ""},
        {"within a script that goes on", {"--run", outer.string()}, 0, "false\nold document\nold clipboard\n"},
    };
    for (const auto& c : cases) {
        auto run = RunZqHost(dir, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.err;
        EXPECT_EQ(run.out, c.out) << c.name << "\n" << run.err;
        EXPECT_EQ(Has(run.err, "boom"), c.exitCode == 1) << c.name << ": the error is said where nothing caught it\n"
                                                          << run.err;
        const std::string because = "\" was discarded, since the script \"" + failing.string() + "\" failed: the ";
        EXPECT_TRUE(Has(run.err, "the stream \"" + file.string() + because + "file was left as it was\n"))
            << c.name << "\n" << run.err;
        EXPECT_TRUE(Has(run.err, "the stream \"::" + document.string() + because + "document was left as it was\n"))
            << c.name << "\n" << run.err;
        EXPECT_TRUE(Has(run.err, "the stream \"::clipboard" + because + "clipboard was left as it was\n"))
            << c.name << "\n" << run.err;
        EXPECT_EQ(ReadFile(file), "old file") << c.name;
        EXPECT_EQ(ReadFile(document), "old document") << c.name;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            EXPECT_NE(entry.path().filename().string().rfind(".zq-", 0), 0u) << "left behind: " << entry.path();
    }
}

// A script that ends well has every stream it left open closed at its end,
// as STREAM_CLOSE would: the next step sees the new contents. A close that
// fails there fails the run, naming the stream.
TEST(FailedRuns, AScriptThatEndsWellClosesWhatItLeftOpenAndACloseThatFailsFailsIt) {
    TempDir dir;
    const auto file = dir.Write("f.bin", "old file");
    const auto document = dir.Write("d.bin", "old document");
    const auto writes = dir.Write("write.kxs", WriteThreeAndLeaveThemOpen(file, document, ""));
    const auto check = dir.Write("check.kxs", "local r = STREAM_OPEN('::CURRENT') print(STREAM_READ(r, 100))\n"
                                              "STREAM_CLOSE(r) print(CLIPBOARD())\n");
    auto run = RunZqHost(dir, {"--open", document.string(), "--run", writes.string(), "--run", check.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "PART\nPART\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFile(file), "PART");

    const auto readOnly = dir.Write("readonly.kxs", "local h = STREAM_OPEN('::CURRENT', 'c') STREAM_WRITE(h, 'x')\n"
                                                    "VIEW('ReadOnlyView', true)\n");
    run = RunZqHost(dir, {"--open", document.string(), "--run", readOnly.string(), "--run", check.string()});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out, "") << "the run stopped at the failed close";
    EXPECT_TRUE(Has(run.err, "zqhost: error: The stream \"::CURRENT\" left open by the script \"" +
                                 readOnly.string() + "\" could not be saved: the document \"" + document.string() +
                                 "\" is shown read-only; the document was left as it was\n"))
        << run.err;
}

// What a plug-in left open outside any step (here when told of a file that
// the command line opened) is closed at the end of the run; a close that
// fails there fails the run.
TEST(FailedRuns, AStreamLeftOpenOutsideAnyStepIsClosedAtTheEndAndItsFailureFailsTheRun) {
    TempDir dir;
    const auto document = dir.Write("d-leave.bin", "old document");
    const auto check = dir.Write("check.kxs", "print(PROPERTY('::CURRENT', 'Size'))\n");
    const auto readOnly = dir.Write("readonly.kxs", "VIEW('ReadOnlyView', true)\n");
    auto run = RunZqHost(dir, {"--plugins", ZQ_TEST_PLUGIN_DIR, "--open", document.string(), "--run", check.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "12\n") << "the stream holds its content apart until it is closed";
    run = RunZqHost(dir, {"--plugins", ZQ_TEST_PLUGIN_DIR, "--open", document.string(), "--run", readOnly.string()});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(Has(run.err, "zqhost: error: The stream \"::" + document.string() +
                                 "\" left open by a plug-in could not be saved: the document \"" + document.string() +
                                 "\" is shown read-only; the document was left as it was\n"))
        << run.err;
}

// A plug-in call that fails (an exception, a cancel, a failed script
// function whose script procedure stopped) discards what it left open; one
// that is done leaves its streams to the script, which closes them at its end.
TEST(FailedRuns, APluginCallThatFailsDiscardsWhatItLeftOpen) {
    TempDir dir;
    struct Case {
        const char* mode;
        const char* printed;
        const char* content;
    } cases[] = {
        {"fail", "false", "old"},
        {"cancel", "false", "old"},
        {"done", "true", "PART"},
    };
    std::string script = "local v = Var('')\n";
    std::string expected;
    for (const auto& c : cases) {
        const auto file = dir.Write(std::string(c.mode) + ".bin", "old");
        script += "do local ok, answer = pcall(PROBE_LEAVE, v, " + LuaString(file) + ", '" + c.mode +
                  "') print(ok and answer) end\n";
        expected += std::string(c.printed) + "\n";
    }
    const auto callback = dir.Write("callback.bin", "old");
    // A new document that the failed call's stream made does not stay behind either.
    script += "function Proc() local h = STREAM_OPEN(" + LuaString(callback) + ", 'c') STREAM_WRITE(h, 'PART')\n"
              "  STREAM_WRITE(STREAM_OPEN('::new', 'c'), 'NEW')\n"
              "  error('inside the procedure') end\n"
              "print((pcall(PROBE_CALLBACK, 'Proc')))\n"
              "print(FILE_COUNT())\n";
    expected += "false\n0\n";
    auto run = RunZqHost(dir, {"--plugins", ZQ_TEST_PLUGIN_DIR, "--run", dir.Write("s.kxs", script).string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, expected);
    for (const auto& c : cases) {
        const auto file = dir / (std::string(c.mode) + ".bin");
        EXPECT_EQ(ReadFile(file), c.content) << c.mode;
        EXPECT_EQ(Has(run.err, "the stream \"" + file.string() +
                                   "\" was discarded, since the call of PROBE_LEAVE failed: the file was left as it was"),
                  std::string(c.content) == "old")
            << c.mode << "\n" << run.err;
    }
    EXPECT_EQ(ReadFile(callback), "old");
    EXPECT_TRUE(Has(run.err, "the stream \"" + callback.string() + "\" was discarded, since the call of PROBE_CALLBACK failed"))
        << run.err;
}

// An error of a plug-in stops the command or script that called it and
// fails the run, however the plug-in reports it: here the options dialog of
// the main plug-in cannot be made from its language module's layout.
TEST(FailedRuns, AnErrorOfAPluginsConfigurationFailsTheCommandAndStopsTheScript) {
    TempDir dir;
    const fs::path plugins = dir / "plugins";
    fs::create_directories(plugins);
    fs::copy_file(fs::path(ZQ_PLUGIN_DIR) / "mainaddon.zqp", plugins / "mainaddon.zqp");
    const auto module = dir.Write("plugins/mainaddon.deu",
                                  "[Strings]\n"
                                  "; Optionen\n"
                                  "\n"
                                  "[Form TdlgOptions]\n"
                                  "object dlgOptions: TdlgOptions\n"
                                  "  Caption = 'Optionen'\n"
                                  "  Left = 0\n"
                                  "  Top = 0\n"
                                  "  Width = 400\n"
                                  "  Height = 300\n"
                                  "  ClientWidth = abc\n"
                                  "end\n");
    const auto script = dir.Write("options.kxs", "print('before')\n"
                                                 "print(MENU('OptionsPlugin_mainaddon'))\n"
                                                 "print('after')\n");
    const std::vector<std::string> base{std::string(ZQ_BIN_DIR) + "/zqhost", "--plugins", plugins.string(),
                                        "--settings", (dir / "zqhost.ini").string(), "--language", ".deu"};
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--command", "OptionsPlugin_mainaddon", "--"}, ""},
        {{"--run", script.string()}, "before\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = base;
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto run = RunProcess(args);
        EXPECT_EQ(run.exitCode, 1) << c.args.front() << "\n" << run.err;
        EXPECT_EQ(run.out, c.out) << run.err;
        EXPECT_TRUE(Has(run.err, "zqhost: error: mainaddon.zqp: conf: " + module.string() +
                                     ", line 11: Error reading dlgOptions.ClientWidth: "))
            << run.err;
    }
}

// An error that a plug-in reports at its start fails the run, though the
// steps of the run went well.
TEST(FailedRuns, AnErrorOfAPluginAtItsStartFailsTheRun) {
    TempDir dir;
    const auto script = dir.Write("s.kxs", "print('ran')\n");
    struct Case {
        const char* setting;
        int exitCode;
    } cases[] = {{"0", 0}, {"1", 1}};
    for (const auto& c : cases) {
        dir.Write("zqhost.ini", "[probe]\nFailLoadConfig=" + std::string(c.setting) + "\n");
        auto run = RunZqHost(dir, {"--plugins", ZQ_TEST_PLUGIN_DIR, "--run", script.string()});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.out, "ran\n");
        EXPECT_EQ(Has(run.err, "zqhost: error: probe.zqs: loadcfg: the probe's settings are broken\n"), c.exitCode == 1)
            << run.err;
    }
}

// An exception of a plug-in told of an event, or of a menu item's update,
// stops the script that led to it, and the run fails.
TEST(FailedRuns, AnErrorOfAnEventOrAMenuUpdateStopsTheScript) {
    TempDir dir;
    struct Case {
        const char* file;
        const char* error;
    } cases[] = {
        {"a-event-fails.bin", "probe.zqs: event: the probe fails on this file"},
        {"a-update-fails.bin", "probe.zqs: menu update: the probe's update fails on this document"},
    };
    for (const auto& c : cases) {
        const auto file = dir.Write(c.file, "A");
        const auto script = dir.Write("s.kxs", "CMD.FILEOPEN(" + LuaString(file) + ")\n"
                                               "print(MENU('ProbeItem'))\n");
        auto run = RunZqHost(dir, {"--plugins", ZQ_TEST_PLUGIN_DIR, "--run", script.string()});
        EXPECT_EQ(run.exitCode, 1) << c.file << "\n" << run.err;
        EXPECT_EQ(run.out, "") << c.file;
        EXPECT_TRUE(Has(run.err, std::string(c.error) + "\n")) << run.err;
    }
}

// The host's own items stand in the menus as anchors for the plug-ins' items
// and do nothing here: the menu listing says so, and running one fails.
TEST(HostItems, ThoseThatDoNothingHereAreMarkedAndRunningOneFails) {
    TempDir dir;
    auto menus = RunZqHost(dir, {"--menus"});
    ASSERT_EQ(menus.exitCode, 0) << menus.err;
    for (const char* line : {"  E&xecute script...  [ToolsExecuteScript]  (does nothing here)\n",
                             "  &Open...  [FileOpen]  (does nothing here)\n",
                             "    Zamt Quorl main plugin...  [OptionsPlugin_mainaddon]\n"})
        EXPECT_TRUE(Has(menus.out, line)) << line << menus.out;
    for (const char* name : {"ToolsExecuteScript", "FileOpen", "HelpAbout"}) {
        const std::string message =
            "The menu item \"" + std::string(name) + "\" is the host's own and does nothing here";
        auto command = RunZqHost(dir, {"--command", name, "--"});
        EXPECT_EQ(command.exitCode, 1) << name;
        EXPECT_TRUE(Has(command.err, "zqhost: error: " + message + "\n")) << command.err;
        auto script = RunZqHost(dir, {"--run", dir.Write("s.kxs", "print(pcall(MENU, '" + std::string(name) +
                                                                     "'))\n").string()});
        EXPECT_EQ(script.exitCode, 0) << script.err;
        EXPECT_EQ(script.out, "false\t" + message + "\n");
    }
}

// --open, --run and --command are done in the order they stand in: a script
// may open or select what a command then works on.
TEST(CommandLine, StepsRunInTheOrderGiven) {
    TempDir dir;
    const auto data = dir.Write("a.bin", "A");
    const auto count = dir.Write("count.kxs", "print(FILE_COUNT())\n");
    const auto open = dir.Write("open.kxs", "CMD.FILEOPEN(" + LuaString(data) + ")\n");
    const auto click = dir.Write("click.kxs", "local v = Var('') PROBE_CLICK(v) print(v.value)\n");
    struct Case {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--run", count.string(), "--open", data.string(), "--run", count.string()}, "0\n1\n"},
        // The probe's item is enabled only with a document open.
        {{"--run", open.string(), "--command", "ProbeItem", "x", "--", "--run", click.string()},
         "id 7 flags 7 params x\n"},
        {{"--run", click.string(), "--open", data.string(), "--command", "ProbeItem", "--", "--run", click.string()},
         "none\nid 7 flags 7 params\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--plugins", ZQ_TEST_PLUGIN_DIR};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto run = RunZqHost(dir, args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out) << run.err;
    }
}

// "::" begins the name of a stream: a document so named would be taken for
// another one (or for a new one) wherever a name may be either.
TEST(DocumentNames, ANameThatBeginsWithTwoColonsIsRefusedOnEveryPath) {
    TempDir dir;
    auto run = RunZqHost(dir, {"--run", dir.Write("s.kxs", "print(pcall(NEWDOC, '::new'))\n"
                                                           "print(pcall(NEWDOC, '::'))\n"
                                                           "print(pcall(CMD.FILENEW, '::a'))\n"
                                                           "print(NEWDOC(':a'), FILE_COUNT())\n")
                                                   .string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto refused = [](const std::string& name) {
        return "false\tA document cannot be named \"" + name + "\": a name that begins with \"::\" is the name of a stream\n";
    };
    EXPECT_EQ(run.out, refused("::new") + refused("::") + refused("::a") + ":a\t1\n");
}

// Scripts as editors save them: with a UTF-8 byte order mark, and with LF CR
// line ends, which Lua takes as one. The header is read, and the line of an
// error is the line Lua counts.
TEST(ScriptText, AByteOrderMarkAndLfCrLineEndsReadAsLuaReadsThem) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string text;
        int line;
    } cases[] = {
        {"LF CR", "; LF CR script\n\r; second header line\n\rprint(\"ran\")\n\rerror(\"here\")\n\r", 4},
        {"a byte order mark and a header", "\xEF\xBB\xBF; BOM script\r\nprint(\"ran\")\r\nerror(\"here\")\r\n", 3},
        {"a byte order mark and code", "\xEF\xBB\xBFprint(\"ran\")\nerror(\"here\")\n", 2},
    };
    for (const auto& c : cases) {
        const auto script = dir.Write("s.kxs", c.text);
        auto run = RunZqHost(dir, {"--run", script.string()});
        EXPECT_EQ(run.exitCode, 1) << c.name;
        EXPECT_EQ(run.out, "ran\n") << c.name << "\n" << run.err;
        EXPECT_TRUE(Has(run.err, script.string() + ":" + std::to_string(c.line) + ": here\n")) << c.name << "\n" << run.err;
    }
}

// os.exit would end the process on the spot, past every close and save: it
// stops the script with an error instead, so the stream it left open is
// discarded (no temporary file is left beside its file) and the run fails.
TEST(FailedRuns, OsExitStopsTheScriptAndLeavesNothingHalfWritten) {
    TempDir dir;
    fs::create_directory(dir / "out");
    const auto script = dir.Write("exit.kxs", "local h = STREAM_OPEN(" + LuaString(dir / "out" / "f.bin") +
                                                  ", 'c') STREAM_WRITE(h, 'PART') os.exit(0)\n");
    auto run = RunZqHost(dir, {"--run", script.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(Has(run.err, "exit.kxs:1: os.exit cannot end zqhost from a script")) << run.err;
    EXPECT_TRUE(fs::is_empty(dir / "out")) << "neither the file nor a temporary file beside it";
}
