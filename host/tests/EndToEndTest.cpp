// zqhost as a process, with the plug-ins of this build.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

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

// Links beside the plug-ins that lead nowhere or round in a loop: a plug-in
// file among them is skipped with the reason, anything else (a language
// module) is not the host's to look at, and the plug-ins load all the same.
TEST(ZqHostProcess, LinksInThePluginFolderThatLeadNowhereAreSkipped) {
    TempDir dir;
    const std::filesystem::path plugins = dir / "plugins";
    std::filesystem::create_directories(plugins);
    std::filesystem::copy_file(std::filesystem::path(ZQ_PLUGIN_DIR) / "checksums.zqs", plugins / "checksums.zqs");
    std::filesystem::create_symlink("mainaddon.deu", plugins / "mainaddon.deu");
    std::filesystem::create_symlink("looped.zqp", plugins / "looped.zqp");
    std::filesystem::create_symlink("nowhere", plugins / "dangling.zqs");
    for (const char* language : {"", ".deu"}) {
        SCOPED_TRACE(language);
        auto run = RunZqHost(dir, {"--plugins", plugins.string(), "--language", language, "--list-plugins"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "checksums.zqs\tZamt Quorl Plugin\t162\n");
        EXPECT_NE(run.err.find("looped.zqp skipped: Too many levels of symbolic links"), std::string::npos) << run.err;
    }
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
    auto answers = dir.Write("answers.txt", "click btnOK\n");
    auto script = dir.Write("s.kxs",
                            "print('before')\n"
                            "CMD.FILEOPEN('" + (dir / "missing").string() + "')\n"
                            "CONFIRM_AND_FAIL()\n");
    auto run = RunZqHost(dir, {"--verbose", "--answers", answers.string(), "--command", "ToolsConfigure", "--",
                               "--run", script.string()});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.out, "before\n");
    auto at = [&](const std::string& text) {
        auto pos = run.err.find(text);
        EXPECT_NE(pos, std::string::npos) << text << " missing in\n" << run.err;
        return pos;
    };
    EXPECT_LT(at("zqhost: loadcfg mainaddon.zqp: true\n"), at("zqhost: run ToolsConfigure\n"));
    EXPECT_LT(at("zqhost: run ToolsConfigure\n"), at("zqhost: form dlgEditTools: click btnOK\n"));
    EXPECT_LT(at("zqhost: form dlgEditTools: click btnOK\n"), at("zqhost: warning: Cannot open file"));
    EXPECT_LT(at("zqhost: warning: Cannot open file"), at("zqhost: error: "));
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
    // --list-plugins lists and ends: the steps and outputs it would leave undone are refused.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--run", "x.kxs"}, {"--command", "FileExport", "--"}, {"--open", "x.bin"}, {"--menus"},
             {"--print-clipboard"}, {"--save-clipboard", "c.bin"}, {"--snapshot", "v.png"}}) {
        std::vector<std::string> both{"--list-plugins"};
        both.insert(both.end(), args.begin(), args.end());
        auto listed = RunZqHost(dir, both);
        EXPECT_EQ(listed.exitCode, 2) << args.front();
        EXPECT_NE(listed.err.find("--list-plugins only lists the plug-ins: it cannot be given with " + args.front()),
                  std::string::npos)
            << listed.err;
        EXPECT_EQ(listed.out, "") << args.front();
    }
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

// A settings file the user may read but not write (a shared or locked-down
// configuration). mainaddon deletes and writes its file history and its
// tools again at every save; while that changes no byte of the file the run
// goes through and the file is not touched. A save that does change it fails
// the run, as any failed save does. As root, who may write any file, the runs
// are made as nobody.
TEST(ZqHostProcess, ASettingsFileThatMayOnlyBeReadFailsOnlyWhenSomethingChanged) {
    TempDir dir;
    const std::filesystem::path settings = dir / "zqhost.ini";
    const std::filesystem::path program = dir.Write("tool.sh", "");
    dir.Write("zqhost.ini",
              "[mainaddon]\nUSE_MRU=1\nUSE_Tools=1\nUSE_Scripts=1\n"
              "[mainaddon\\Tools]\nCount=1\nC0=Tool\nP0=" + program.string() + "\nD0=\nA0=$(FILE)\n"
              "[mainaddon\\MRU]\nCount=1\nItem0=" + program.string() + "\n");
    // Once written by zqhost, the file is in the form its next save gives it.
    auto first = RunZqHost(dir, {"--menus"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const std::string settled = ReadFile(settings);
    ASSERT_NE(settled.find("C0=Tool"), std::string::npos) << settled;
    ASSERT_NE(settled.find("Item0=" + program.string()), std::string::npos) << settled;

    const bool root = ::geteuid() == 0;
    if (root) {
        std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all |
                                                     std::filesystem::perms::group_read |
                                                     std::filesystem::perms::group_exec |
                                                     std::filesystem::perms::others_read |
                                                     std::filesystem::perms::others_exec);
    }
    auto runReadOnly = [&] {
        ::chmod(settings.c_str(), 0444);
        std::vector<std::string> argv;
        if (root) argv = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
        for (const std::string& arg : {std::string(ZQ_BIN_DIR) + "/zqhost", std::string("--plugins"),
                                       std::string(ZQ_PLUGIN_DIR), std::string("--settings"), settings.string(),
                                       std::string("--menus")})
            argv.push_back(arg);
        return RunProcess(argv);
    };
    struct stat before {};
    ASSERT_EQ(::stat(settings.c_str(), &before), 0);
    auto unchanged = runReadOnly();
    EXPECT_EQ(unchanged.exitCode, 0) << unchanged.err;
    EXPECT_EQ(unchanged.err.find("not saved"), std::string::npos) << unchanged.err;
    EXPECT_NE(unchanged.out.find("Tool  id 50000"), std::string::npos) << unchanged.out;
    struct stat after {};
    ASSERT_EQ(::stat(settings.c_str(), &after), 0);
    EXPECT_EQ(ReadFile(settings), settled);
    EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << "not written";
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << "not written";

    // An entry past the history's count: the save drops it, which changes
    // the file, and a file that may not be written fails the run.
    ::chmod(settings.c_str(), 0644);
    std::string stale = settled;
    const std::string item = "Item0=" + program.string() + "\n";
    ASSERT_NE(stale.find(item), std::string::npos) << stale;
    stale.insert(stale.find(item) + item.size(), "Item5=/gone\n");
    dir.Write("zqhost.ini", stale);
    auto changed = runReadOnly();
    EXPECT_EQ(changed.exitCode, 1) << changed.err;
    EXPECT_NE(changed.err.find("the settings were not saved: Cannot create file \"" + settings.string() +
                               "\". Permission denied"),
              std::string::npos)
        << changed.err;
    EXPECT_EQ(ReadFile(settings), stale);
}

// A name shown in escapes shows its backslashes escaped too: a name with a
// backslash and an n is told from one with a line break.
TEST(ZqHostProcess, ANameWithABackslashIsNotShownAsOneWithALineBreak) {
    TempDir dir;
    const struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"no\\nsuch", "no\\\\nsuch"},
        {"no\nsuch", "no\\nsuch"},
        {"plain", "plain"},
    };
    for (const auto& c : cases) {
        auto run = RunZqHost(dir, {"--open", (dir / c.name).string()});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        std::string folder = dir.Path().string();
        EXPECT_NE(run.err.find("\"" + folder + "/" + c.shown + "\""), std::string::npos)
            << c.shown << " in " << run.err;
    }
}

// A member of the settings file's group saves it: the file stays its
// owner's, with its group and mode (written over in place, never made the
// writer's). Root makes the run as user 1 of group 100.
TEST(ZqHostProcess, SettingsSavedByAMemberOfTheirGroupStayTheOwners) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run zqhost as another user";
    TempDir dir;
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
    const std::filesystem::path settings = dir.Write("zqhost.ini", "[mainaddon]\nUSE_MRU=1\n[mainaddon\\MRU]\nCount=1\nItem0=/a\nItem1=/gone\n");
    ASSERT_EQ(::chown(settings.c_str(), 5, 100), 0);
    ASSERT_EQ(::chmod(settings.c_str(), 0760), 0);
    struct stat before {};
    ASSERT_EQ(::stat(settings.c_str(), &before), 0);
    auto run = RunProcess({"/usr/bin/setpriv", "--reuid=1", "--regid=100", "--groups=100", "--",
                           std::string(ZQ_BIN_DIR) + "/zqhost", "--plugins", ZQ_PLUGIN_DIR, "--settings",
                           settings.string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string saved = ReadFile(settings);
    EXPECT_EQ(saved.find("/gone"), std::string::npos) << "saved: " << saved;
    EXPECT_NE(saved.find("Item0=/a"), std::string::npos) << saved;
    struct stat after {};
    ASSERT_EQ(::stat(settings.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 5u);
    EXPECT_EQ(after.st_gid, 100u);
    EXPECT_EQ(after.st_mode & 07777, 0760u);
    EXPECT_EQ(after.st_ino, before.st_ino);
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().filename().string().rfind(".zq-", 0), 0u) << "left behind: " << entry.path();
}
