// zqhost as a process, with the plug-ins of this build.

#include <gtest/gtest.h>

#include "ZqHostRun.h"

using namespace zqhost::testing;

TEST(ZqHostProcess, ListsEveryPluginWithDescriptionAndVersion) {
    TempDir dir;
    auto run = RunZqHost(dir, {"--list-plugins"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "bundleaddon.zqp\t\"File/Open Group\" and \"File/Save Group\" commands plugin\t162\n"
              "checksums.zqs\tZamt Quorl Plugin\t162\n"
              "exporter.zqs\tZamt Quorl Plugin\t162\n"
              "formaddon.zqp\tGUI plugin for Zamt Quorl Script\t162\n"
              "mainaddon.zqp\tZamt Quorl main plugin\t162\n");
}

TEST(ZqHostProcess, SessionRunsTheExportsInTheHostsOrder) {
    TempDir dir;
    auto run = RunZqHost(dir, {"--verbose"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "") << "the trace is no output";
    auto at = [&](const std::string& text) {
        auto pos = run.err.find(text);
        EXPECT_NE(pos, std::string::npos) << text << " missing in\n" << run.err;
        return pos;
    };
    EXPECT_LT(at("init mainaddon.zqp: ok"), at("loadcfg mainaddon.zqp: true"));
    EXPECT_LT(at("loadcfg mainaddon.zqp: true"), at("savecfg mainaddon.zqp: true"));
    EXPECT_LT(at("savecfg checksums.zqs: false"), at("done bundleaddon.zqp: true"));
    EXPECT_EQ(run.err.find("never released"), std::string::npos) << run.err;
}

// Standard output is what the user asked for: a script's output can be
// piped on. The trace is there only when asked for, on standard error.
TEST(ZqHostProcess, AScriptsPrintIsTheOnlyThingOnStandardOutput) {
    TempDir dir;
    auto script = dir.Write("s.kxs", "print('the one line')\n");
    auto quiet = RunZqHost(dir, {"--run", script.string()});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "the one line\n");
    EXPECT_EQ(quiet.err, "") << "nothing went wrong, so nothing is said";

    auto verbose = RunZqHost(dir, {"--verbose", "--run", script.string()});
    ASSERT_EQ(verbose.exitCode, 0) << verbose.err;
    EXPECT_EQ(verbose.out, "the one line\n");
    EXPECT_NE(verbose.err.find("zqhost: loadcfg mainaddon.zqp: true\n"), std::string::npos) << verbose.err;
    EXPECT_NE(verbose.err.find("zqhost: done mainaddon.zqp: true\n"), std::string::npos) << verbose.err;
    for (const auto& line : ScriptLines(verbose.err)) ADD_FAILURE() << "not a line of zqhost's: " << line;

    for (const char* option : {"--menus", "--list-plugins", "--print-clipboard"}) {
        auto run = RunZqHost(dir, {option});
        ASSERT_EQ(run.exitCode, 0) << option << run.err;
        EXPECT_FALSE(run.out.empty()) << option;
        EXPECT_EQ(run.out.find("zqhost: "), std::string::npos) << option << run.out;
    }
}

// The trace is written in blocks, yet a run that ends in an error loses none
// of it, and the warnings and the error stand where they happened.
TEST(ZqHostProcess, TheTraceKeepsItsOrderWithWarningsAndErrorsUpToTheEnd) {
    TempDir dir;
    auto answers = dir.Write("answers.txt", "close\n");
    auto script = dir.Write("s.kxs",
                            "print('before')\n"
                            "CONFIRM_AND_FAIL()\n");
    auto run = RunZqHost(dir, {"--verbose", "--answers", answers.string(), "--command", "ToolsConfigure", "--",
                               "--command", "FileSaveAs", "--", "--run", script.string()});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out, "before\n");
    auto at = [&](const std::string& text) {
        auto pos = run.err.find(text);
        EXPECT_NE(pos, std::string::npos) << text << " missing in\n" << run.err;
        return pos;
    };
    EXPECT_LT(at("zqhost: loadcfg mainaddon.zqp: true\n"), at("zqhost: run ToolsConfigure\n"));
    EXPECT_LT(at("zqhost: run ToolsConfigure\n"), at("zqhost: form dlgEditTools: close\n"));
    EXPECT_LT(at("zqhost: form dlgEditTools: close\n"), at("zqhost: warning: the host's item FileSaveAs does nothing here"));
    EXPECT_LT(at("zqhost: warning: the host's item FileSaveAs does nothing here"), at("zqhost: error: "));
    EXPECT_LT(at("zqhost: error: "), at("zqhost: savecfg mainaddon.zqp: true\n"));
    EXPECT_LT(at("zqhost: savecfg mainaddon.zqp: true\n"), at("zqhost: done mainaddon.zqp: true\n"));
    EXPECT_EQ(run.err.substr(run.err.rfind('\n', run.err.size() - 2) + 1),
              "zqhost: done mainaddon.zqp: true\n")
        << "the last line of the trace is there";
}

TEST(ZqHostProcess, BadOptionsAreRefusedWithUsage) {
    TempDir dir;
    auto run = RunZqHost(dir, {"--no-such-option"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("unknown option --no-such-option"), std::string::npos);
    EXPECT_NE(run.err.find("usage: zqhost"), std::string::npos);
    auto help = RunZqHost(dir, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("-v, --verbose"), std::string::npos) << help.out;
}

TEST(ZqHostProcess, MenusShowThePluginsOwnBitmaps) {
    TempDir dir;
    auto run = RunZqHost(dir, {"--menus"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("[FileOpenGroup]  id 1 of plug-in 1  bitmap OPENGROUPBMP 16x16\n"), std::string::npos)
        << run.out;
}

TEST(ZqHostProcess, ClipboardCanBePrintedAndSaved) {
    TempDir dir;
    auto script = dir.Write("clip.kxs", "SETCLIPBOARD('some text')");
    auto run = RunZqHost(dir, {"--run", script.string(), "--print-clipboard", "--save-clipboard",
                               (dir / "clip.txt").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("CF_TEXT: 9 bytes\nsome text\n"), std::string::npos) << run.out;
    EXPECT_EQ(ReadFile(dir / "clip.txt"), "some text");
}

TEST(ZqHostProcess, OptionsListOnlyThePluginsWithAConfigurationDialog) {
    TempDir dir;
    auto run = RunZqHost(dir, {"--menus"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto submenu = run.out.find("  &Plug-ins  [OptionsPlugins]\n");
    ASSERT_NE(submenu, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("    Zamt Quorl main plugin...  [OptionsPlugin_mainaddon]\n", submenu), std::string::npos)
        << run.out;
    for (const char* other : {"OptionsPlugin_formaddon", "OptionsPlugin_bundleaddon", "OptionsPlugin_exporter",
                              "OptionsPlugin_checksums"})
        EXPECT_EQ(run.out.find(other), std::string::npos) << other;
}

TEST(ZqHostProcess, AnItemWithoutANameRunsAsPluginAndId) {
    TempDir dir;
    // bundleaddon's Open Group is item 1 of that plug-in; a cancelled file dialog ends the run as cancelled.
    auto byId = RunZqHost(dir, {"-v", "--command", "BundleAddon#1", "--"});
    EXPECT_NE(byId.err.find("run FileOpenGroup"), std::string::npos) << byId.out << byId.err;
    for (const char* name : {"bundleaddon#99", "nosuch#1", "bundleaddon#", "bundleaddon#x", "#1",
                             "bundleaddon#4294967297"}) {
        auto run = RunZqHost(dir, {"--command", name, "--"});
        EXPECT_EQ(run.exitCode, 1) << name;
        EXPECT_NE((run.out + run.err).find("There is no menu item named \"" + std::string(name) + "\""),
                  std::string::npos)
            << name << "\n" << run.out << run.err;
    }
}
