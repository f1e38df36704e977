// The user tools, the file history and the options dialog in zqhost with the
// real plug-in: a program tool and a script tool run on a file whose name is
// full of shell syntax, a file reopens from the history after a restart, and
// the options dialog, reached through the host's Options menu, switches the
// history off.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ZqHostRun.h"

namespace fs = std::filesystem;
using namespace zqhost::testing;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The pictures of a run, for a person to look at: <build>/snapshots/NAME/.
std::string SnapshotDir(const std::string& name) {
    return (fs::path(ZQ_BIN_DIR).parent_path() / "snapshots" / name).string();
}

class ToolsInZqHost : public ::testing::Test {
protected:
    TempDir dir;
    // The name a careless tool would hand to a shell: ";" ends its command, "$(id)" runs one.
    std::string file = dir.Write("a;touch x $(id).bin", "abc").string();
};

TEST_F(ToolsInZqHost, AProgramToolGetsTheFileAsOneWordAndAScriptToolAsOneParameter) {
    dir.Write("show.kxs", "print(\"script got \" .. #arg .. \": [\" .. table.concat(arg, \"] [\") .. \"]\")\n");
    dir.Write("zqhost.ini", "[mainaddon\\Tools]\n"
                            "Count=2\n"
                            "C0=Echo\n"
                            "P0=/bin/echo\n"
                            "D0=" + dir.Path().string() + "/\n"
                            "A0=$(FILE) $(SIZE) $(WAIT)\n"
                            "C1=Show\n"
                            "P1=" + (dir / "show.kxs").string() + "\n"
                            "A1=$(SCRIPT)$(FILE),$(SIZE)\n");
    auto run = RunZqHost(dir, {"--open", file, "--command", "mainaddon#50000", "--", "--command", "mainaddon#50001",
                               "--", "--menus"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Has(run.out, file + " 3\n")) << run.out;
    EXPECT_TRUE(Has(run.out, "script got 2: [" + file + "] [3]")) << run.out;
    // Nothing of the name ran: no file "x" in the tool's folder.
    EXPECT_FALSE(fs::exists(dir / "x"));
    // Tools menu: Compare, separator, Configure Tools..., and the tools after Execute script.
    EXPECT_TRUE(Has(run.out, "Configure Tools...  [ToolsConfigure]  id 1 of plug-in")) << run.out;
    EXPECT_LT(run.out.find("Configure Tools..."), run.out.find("E&xecute script..."));
    EXPECT_LT(run.out.find("E&xecute script..."), run.out.find("Echo  id 50000"));
    EXPECT_LT(run.out.find("Echo  id 50000"), run.out.find("Show  id 50001"));
}

// A tool whose program cannot run, or ends with a failure it waited for,
// answers "not done": the command that ran it fails, and the steps after it
// do not run; a script that runs the same item learns it from MENU's answer
// and goes on.
TEST_F(ToolsInZqHost, AToolThatFailsFailsItsCommandAndAnswersFalseToAScript) {
    dir.Write("zqhost.ini", "[mainaddon\\Tools]\n"
                            "Count=2\n"
                            "C0=Missing\n"
                            "P0=/no/such/program\n"
                            "A0=\n"
                            "C1=False\n"
                            "P1=/bin/false\n"
                            "A1=$(WAIT)\n");
    const std::string after = dir.Write("after.kxs", "print('after')\n").string();
    for (const char* item : {"mainaddon#50000", "mainaddon#50001"}) {
        auto run = RunZqHost(dir, {"--open", file, "--command", item, "--", "--run", after});
        EXPECT_EQ(run.exitCode, 1) << item << run.err;
        EXPECT_TRUE(Has(run.err, std::string("zqhost: error: The menu item \"") + item + "\" was not done\n"))
            << item << run.err;
        EXPECT_EQ(run.out, "") << item << ": the step after the failed one does not run";
    }
    const std::string script = dir.Write("tools.kxs", "print(MENU('mainaddon#50000'), MENU('mainaddon#50001'))\n").string();
    auto run = RunZqHost(dir, {"--open", file, "--run", script});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "false\tfalse\n");
}

TEST_F(ToolsInZqHost, ConfigureToolsStoresANewToolThatRunsAtOnce) {
    auto answers = dir.Write("answers.txt", "click sbNew\n"
                                            "type edProgram /bin/echo\n"
                                            "type edArguments from-the-new-tool \"$(FILE)\"\n"
                                            "click btnOK\n"
                                            "select lbTools 0\n"
                                            "click btnOK\n");
    auto run = RunZqHost(dir, {"--answers", answers.string(), "--snapshots", SnapshotDir("zqhost-tools"), "--open",
                               file, "--command", "ToolsConfigure", "--", "--command", "mainaddon#50000", "--"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_TRUE(Has(run.out, "from-the-new-tool " + file + "\n")) << run.out;
    const std::string ini = ReadFile(dir / "zqhost.ini");
    EXPECT_TRUE(Has(ini, "C0=echo")) << ini;
    EXPECT_TRUE(Has(ini, "D0=/bin/")) << ini;
    EXPECT_FALSE(fs::exists(dir / "x"));
}

TEST_F(ToolsInZqHost, AFileReopensFromTheHistoryAfterARestart) {
    const std::string other = dir.Write("other.bin", "12345").string();
    auto first = RunZqHost(dir, {"--open", file, "--open", other});
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;

    auto check = dir.Write("check.kxs", "print(\"current: \" .. CURRENTFILE() .. \" of \" .. FILE_COUNT())\n");
    auto second = RunZqHost(dir, {"--menus", "--command", "mainaddon#60001", "--", "--run", check.string()});
    ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
    EXPECT_TRUE(Has(second.out, "current: " + file + " of 1")) << second.out;
    // Reopening made it the newest: the menu (printed at the end) lists it
    // first, below Cleanup and its separator, and so do the settings.
    const auto cleanup = second.out.find("Cleanup  [FileReopenCleanup]");
    ASSERT_NE(cleanup, std::string::npos) << second.out;
    EXPECT_LT(cleanup, second.out.find(file + "  id 60000"));
    EXPECT_LT(second.out.find(file + "  id 60000"), second.out.find(other + "  id 60001")) << second.out;
    const std::string ini = ReadFile(dir / "zqhost.ini");
    EXPECT_TRUE(Has(ini, "Item0=" + file)) << ini;
    EXPECT_TRUE(Has(ini, "Item1=" + other)) << ini;
}

// Without --settings the history goes to $XDG_CONFIG_HOME/zqhost/zqhost.ini,
// or to ~/.config/zqhost/zqhost.ini when that variable is unset, empty or
// relative (a relative one would move with the folder zqhost runs in).
TEST_F(ToolsInZqHost, TheSettingsFileByDefaultFollowsTheBaseDirectoryRules) {
    const fs::path home = dir / "home", xdg = dir / "xdg";
    const std::string relative = fs::relative(xdg).string();
    ASSERT_NE(relative.front(), '/');
    const struct {
        std::string xdg;
        fs::path file;
    } cases[] = {
        {xdg.string(), xdg / "zqhost/zqhost.ini"},
        {"", home / ".config/zqhost/zqhost.ini"},
        {relative, home / ".config/zqhost/zqhost.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("XDG_CONFIG_HOME=" + c.xdg);
        fs::remove_all(home);
        fs::remove_all(xdg);
        auto run = RunProcess({"/usr/bin/env", "HOME=" + home.string(), "XDG_CONFIG_HOME=" + c.xdg,
                               std::string(ZQ_BIN_DIR) + "/zqhost", "--plugins", ZQ_PLUGIN_DIR, "--open", file});
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_TRUE(Has(ReadFile(c.file), "Item0=" + file)) << c.file;
        EXPECT_EQ(fs::exists(xdg), c.file.string().starts_with(xdg.string()));
    }
}

TEST_F(ToolsInZqHost, TheOptionsDialogThroughTheHostsMenuSwitchesTheHistoryOff) {
    auto answers = dir.Write("answers.txt", "check cbUseMRU 0\nclick btnOK\n");
    auto first = RunZqHost(
        dir, {"--verbose", "--answers", answers.string(), "--snapshots", SnapshotDir("zqhost-options"),
              "--open", file, "--menus", "--command", "OptionsPlugin_mainaddon", "--"});
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    EXPECT_TRUE(Has(first.out, "Zamt Quorl main plugin...  [OptionsPlugin_mainaddon]")) << first.out;
    EXPECT_TRUE(Has(first.err, "conf mainaddon.zqp: confirmed, settings changed")) << first.err;
    EXPECT_TRUE(Has(ReadFile(dir / "zqhost.ini"), "USE_MRU=0"));

    auto second = RunZqHost(dir, {"--verbose", "--open", file, "--menus"});
    ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
    EXPECT_FALSE(Has(second.out, "Reopen")) << second.out;
    EXPECT_TRUE(Has(second.err, "zqhost: opened ")) << second.err;
    EXPECT_FALSE(Has(second.err, "event 3")) << second.err;
    // The other menus stay.
    EXPECT_TRUE(Has(second.out, "Configure Tools...")) << second.out;
}

}  // namespace
