// Every group of host services, driven from Lua scripts through the probe
// plug-in and through the scripts' own host functions, in zqhost processes.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>
#include <utility>
#include <vector>

#include <wcl/TextEscapes.h>

#include "AccessChecks.h"
#include "ZqHostRun.h"

using namespace zqhost::testing;
using namespace access_checks;
namespace fs = std::filesystem;

namespace {

class Services : public ::testing::Test {
protected:
    // Runs a script with the probe plug-in alone; extra options go before --run.
    ProcessResult Run(const std::string& script, std::vector<std::string> options = {}) {
        auto path = dir.Write("test.kxs", script);
        std::vector<std::string> args{"--plugins", ZQ_TEST_PLUGIN_DIR};
        for (auto& o : options) args.push_back(std::move(o));
        args.push_back("--run");
        args.push_back(path.string());
        return RunZqHost(dir, args);
    }
    // The lines that the script printed itself.
    static std::string Printed(const ProcessResult& run) {
        std::string out;
        for (const auto& line : ScriptLines(run.out)) out += line + "\n";
        return out;
    }
    TempDir dir;
};

}  // namespace

TEST_F(Services, DocumentPropertiesAsTextAndNumberInAnyLetterCase) {
    auto file = dir.Write("data.bin", "0123456789abcdef");
    auto run = Run("CMD.FILEOPEN('" + file.string() + "')\n"
                   "SELECT(12, -8)\n"
                   "local v = Var('')\n"
                   "PROBE_PROPS(v, '::CURRENT') print(v.value)\n"
                   "PROBE_PROPS(v, '::" + file.string() + "') print(v.value)\n"
                   "PROBE_PROPS(v, '" + file.string() + "') print(v.value)\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string doc = "Size=16;SELSTART=4;SelCount=8;CURSORPOS=4;HasFile=1;Clipboard=0;NoSuchThing=-1;FileName=" +
                      file.string() + ";Data=same\n";
    EXPECT_EQ(Printed(run), doc + doc +
                                "Size=16;SELSTART=-1;SelCount=-1;CURSORPOS=-1;HasFile=1;Clipboard=0;NoSuchThing=-1;"
                                "FileName=" + file.string() + ";\n");
}

TEST_F(Services, StreamsCopyBetweenDocumentsFilesAndTheClipboard) {
    auto file = dir.Write("data.bin", std::string(10000, 'x') + "end");
    auto run = Run("CMD.FILEOPEN('" + file.string() + "')\n"
                   "local v = Var('')\n"
                   "PROBE_COPY(v, '::CURRENT', '" + (dir / "copy.bin").string() + "') print(v.value)\n"
                   "PROBE_COPY(v, '" + (dir / "copy.bin").string() + "', '::clipboard') print(v.value)\n"
                   "print(#CLIPBOARD())\n"
                   "local c = STREAM_OPEN('::clipboard', 'c')\n"
                   "STREAM_WRITE(c, 'hello') STREAM_SEEK(c, 0, 0) STREAM_WRITE(c, 'J')\n"
                   "print(STREAM_SETPROPERTY(c, 'ClipBoard', CLIPBOARD_FORMAT('HTML Format')), STREAM_PROPERTY(c, 'Clipboard') > 1)\n"
                   "STREAM_CLOSE(c)\n"
                   "print(CLIPBOARD(CLIPBOARD_FORMAT('html format')), CLIPBOARD(1))\n"
                   "print(STREAM_OPEN('" + (dir / "missing").string() + "', 'r'), STREAM_OPEN('::nodoc', 'r'), "
                   "STREAM_OPEN('::CURRENT', 'x'))\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run), "10003\n10003\n10003\ntrue\ttrue\nJello\tnil\n0\t0\t0\n");
    EXPECT_EQ(ReadFile(dir / "copy.bin"), std::string(10000, 'x') + "end");
}

// Positions near the 64-bit limit: a seek past it finds no position, and a
// write there, which no document or clipboard in memory could hold, writes
// nothing and changes nothing; a file keeps its old content.
TEST_F(Services, PositionsNearThe64BitLimitAreRefusedNotWrapped) {
    auto file = dir.Write("data.bin", "abc");
    auto run = Run("local path = [==[" + file.string() + "]==]\n" + R"(
CMD.FILEOPEN(path)
local max = math.maxinteger
local f = STREAM_OPEN(path, 'r')
print(STREAM_SEEK(f, max, 2), STREAM_SEEK(f, max - 1, 0), STREAM_SEEK(f, max - 1, 1), STREAM_SEEK(f, 1, 1),
      #STREAM_READ(f, 4))
STREAM_CLOSE(f)
for _, at in ipairs({max - 1, max - 1000, 1 << 60}) do
  local d = STREAM_OPEN('::CURRENT', 'r')
  STREAM_SEEK(d, at, 0)
  local c = STREAM_OPEN('::clipboard', 'c')
  STREAM_SEEK(c, at, 0)
  print(STREAM_WRITE(d, 'xy'), STREAM_WRITE(c, 'xy'), PROPERTY('::CURRENT', 'Size'))
  STREAM_CLOSE(d)
  STREAM_SETPROPERTY(c, 'Discard', 1)
  STREAM_CLOSE(c)
end
local w = STREAM_OPEN(path, 'c')
STREAM_SEEK(w, max - 1, 0)
print(STREAM_WRITE(w, 'xy'), (STREAM_CLOSE(w)))
)");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run),
              "-1\t9223372036854775806\t-1\t9223372036854775807\t0\n"
              "0\t0\t3\n0\t0\t3\n0\t0\t3\n0\tfalse\n");
    EXPECT_EQ(ReadFile(file), "abc");
}

TEST_F(Services, HandleZeroFailsHarmlesslyEverywhere) {
    auto run = Run("local v = Var('') PROBE_ZERO(v) print(v.value)\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run), "ok\n");
}

TEST_F(Services, SettingsLiveInThePluginsAreaAndAbsoluteSections) {
    auto run = Run("local v = Var('') PROBE_SETTINGS(v) print(v.value)\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run), "a=b;\\ line\r\nnext|42|4|host's|-1\n");
    std::string ini = ReadFile(dir / "zqhost.ini");
    EXPECT_NE(ini.find("[probe]\nText=\"a=b;\\\\ line\\r\\nnext\"\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[zqhostprobe]\nShared=host's\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("[probe\\Sub]"), std::string::npos) << "deleted with its section";
}

TEST_F(Services, TheSettingsOfOnePluginCallAreSavedOnce) {
    // The probe writes four settings and deletes a section in one script call.
    ::setenv("ZQHOST_TEST_SAVE_PAUSE_MS", "0", 1);
    auto run = Run("local v = Var('') PROBE_SETTINGS(v) print(v.value)\n");
    ::unsetenv("ZQHOST_TEST_SAVE_PAUSE_MS");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::size_t saves = 0;
    for (auto at = run.err.find("zqhost: saving settings"); at != std::string::npos;
         at = run.err.find("zqhost: saving settings", at + 1))
        ++saves;
    EXPECT_EQ(saves, 1u) << run.err;
    EXPECT_EQ(run.out.find("saving settings"), std::string::npos) << "a trace is no output the user asked for";
}

TEST_F(Services, HostFunctionsCommandsAndDialogAnswers) {
    auto a = dir.Write("a.bin", "A");
    auto b = dir.Write("b.bin", "BB");
    dir.Write("answers.txt", (dir / "saved.bin").string() + "\nmy input\n");
    auto run = Run("CMD.FileOpen('" + a.string() + "\\r\\n" + b.string() + "\\n')\n"
                   "NEWDOC('scratch')\n"
                   "local v = Var('') PROBE_FUNCS(v) print(v.value)\n"
                   "DOCUMENT('" + b.string() + "')\n"
                   "print(CMD.FILESAVEAS(), CURRENTFILE())\n"
                   "print(INPUT('Caption', 'Prompt', 'old'))\n"
                   "print(pcall(INPUT, 'Caption', 'Prompt', 'old'))\n"
                   "DOCUMENT('scratch')\n"
                   "print(pcall(CMD.FILESAVE))\n",
                   {"--answers", (dir / "answers.txt").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run), "3:" + a.string() + "," + b.string() + ",scratch,:\n" + "true\t" +
                                (dir / "saved.bin").string() + "\nmy input\n" +
                                "false\tCancelled: input (Caption: Prompt)\n"
                                "false\tThe document \"scratch\" has no file name\n");
    EXPECT_EQ(ReadFile(dir / "saved.bin"), "BB");
}

TEST_F(Services, MenuItemsRunByNameWithParametersAndTheirUpdateRule) {
    auto a = dir.Write("a.bin", "A");
    auto run = Run("print(pcall(MENU, 'ProbeItem'))\n"
                   "CMD.FILEOPEN('" + a.string() + "')\n"
                   "print(MENU('probeitem', 'one', 'two words'))\n"
                   "local v = Var('') PROBE_CLICK(v) print(v.value)\n",
                   {"--menus"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("false\tThe menu item \"ProbeItem\" is disabled\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("true\nid 7 flags 7 params one two words\n"), std::string::npos) << run.out;
    // The tree, after the script: the probe's separator and item follow their anchor.
    EXPECT_NE(run.out.find("  E&xecute script...  [ToolsExecuteScript]  (does nothing here)\n"
                           "  &Probe  [ProbeItem]  id 7 of plug-in 1\n"
                           "  -----  id 6 of plug-in 1\n"),
              std::string::npos)
        << run.out;
}

TEST_F(Services, PlainMenuClickSeesNoParameters) {
    auto a = dir.Write("a.bin", "A");
    auto run = RunZqHost(dir, {"--plugins", ZQ_TEST_PLUGIN_DIR, "--open", a.string(), "--command", "ProbeItem", "--",
                               "--run", dir.Write("t.kxs", "local v = Var('') PROBE_CLICK(v) print(v.value)").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("id 7 flags 7 params\n"), std::string::npos) << run.out;
}

TEST_F(Services, ProgressCanBeCancelledAtTheNthReport) {
    auto run = Run("local v = Var('') PROBE_PROGRESS(v, 10) print(v.value) PROBE_PROGRESS(v, 10) print(v.value)",
                   {"--cancel-at", "13"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run), "none\ncancelled at 3\n");
}

// The answers the plug-ins list scripts by (the Tools/Scripts captions, the
// export dialog's filter and extension), whatever the script's line ends,
// and with the byte order mark that some editors write.
TEST_F(Services, ScriptQueriesAnswerFromTheHeader) {
    struct Case {
        const char* name;
        std::string start, end;
    } cases[] = {
        {"LF", "", "\n"},
        {"CR LF", "", "\r\n"},
        {"CR", "", "\r"},
        {"LF CR", "", "\n\r"},
        {"a byte order mark", "\xEF\xBB\xBF", "\r\n"},
    };
    for (const auto& [name, start, e] : cases) {
        auto script = dir.Write("scripts/export/html.kxs", start + "; Export as HTML" + e + "; HTML (*.html)|*.html" + e +
                                                               "; html" + e + "print(1)" + e);
        auto run = Run("local v = Var('') PROBE_QUERY(v, '" + script.string() + "') print(v.value)");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(Printed(run), "Export as HTML|" + script.string() + "|HTML (*.html)|*.html|html|1\n") << name;
    }
}

TEST_F(Services, ProgramsStartWithoutAShell) {
    auto run = Run("local v = Var('')\n"
                   "PROBE_RUN(v, '/usr/bin/printf', '\"[%s]\" a \"b c\" ;touch " + (dir / "pwned").string() +
                   " $(id)', '" + dir.Path().string() + "')\n"
                   "print() print(v.value)\n"
                   "PROBE_RUN(v, '/no/such/program', '', '') print(v.value)\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("[a][b c][;touch][" + (dir / "pwned").string() + "][$(id)]\n0\n"), std::string::npos)
        << run.out;
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    EXPECT_EQ(Printed(run).substr(Printed(run).rfind('\n', Printed(run).size() - 2) + 1), "2\n")
        << "a program that cannot start answers its error";
}

TEST_F(Services, EventsReachTheSubscribers) {
    auto a = dir.Write("a.bin", "A");
    auto run = Run("CMD.FILEOPEN('" + a.string() + "') ACTIVATE()\n"
                   "local v = Var('') PROBE_EVENTS(v) print(v.value)\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run), "3:" + a.string() + ":0;7::3;\n");
}

TEST_F(Services, ScriptErrorsStopTheRunWithFileAndLine) {
    auto run = Run("; description\n; filter\nlocal x = 1\nerror('broken here')\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("test.kxs:4: broken here"), std::string::npos) << run.err;
    auto unknown = Run("NO_PLUGIN_KNOWS_THIS(1)\n");
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("No plug-in handles NO_PLUGIN_KNOWS_THIS"), std::string::npos) << unknown.err;
}

TEST_F(Services, ScriptsRunOtherScriptsWithTheirParameterText) {
    auto inner = dir.Write("inner.kxs", "for i = 1, #arg do print(i, arg[i]) end\n");
    auto run = Run("CMD.TOOLSEXECUTESCRIPT('" + inner.string() + "', '\"a, b\",16,256 \"::current\",\"x\"\"y\"')\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run), "1\ta, b\n2\t16\n3\t256\n4\t::current\n5\tx\"y\n");
}

TEST_F(Services, SettingsSurviveAHostKilledWhileSaving) {
    const std::string before = "[probe]\nText=old\n\n";
    dir.Write("zqhost.ini", before);
    ::setenv("ZQHOST_TEST_SAVE_PAUSE_MS", "60000", 1);
    auto path = dir.Write("test.kxs", "local v = Var('') PROBE_SETTINGS(v)");
    auto run = RunProcess({std::string(ZQ_BIN_DIR) + "/zqhost", "--plugins", ZQ_TEST_PLUGIN_DIR, "--settings",
                           (dir / "zqhost.ini").string(), "--run", path.string()},
                          "", kHangGuard, "zqhost: saving settings");
    ::unsetenv("ZQHOST_TEST_SAVE_PAUSE_MS");
    EXPECT_TRUE(run.killed) << "killed in the middle of the save";
    EXPECT_EQ(ReadFile(dir / "zqhost.ini"), before);
    // What was being written lies beside it, complete but never put in place.
    int temporary = 0;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        if (entry.path().filename().string().rfind(".zq-", 0) == 0) ++temporary;
    EXPECT_EQ(temporary, 1);
}

TEST_F(Services, ScriptFunctionsOfPluginsWithResultsErrorsAndCallbacks) {
    auto run = Run("print(PROBE_ECHO(21), PROBE_ECHO('a', 5, true), PROBE_ECHO())\n"
                   "function OnProbe() print('called back', PROBE_ECHO(1)) end\n"
                   "print(PROBE_CALLBACK('OnProbe'))\n"
                   "print(pcall(PROBE_CALLBACK, 'NoSuchProcedure'))\n"
                   "print(pcall(PROBE_CALLBACK))\n"
                   "print(pcall(PROBE_FAIL))\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run),
              "42\tt:a;i:5;i:1;\t\n"
              "called back\t2\n1\n"
              "false\tcallback failed: The script has no procedure NoSuchProcedure\n"
              "false\tPROBE_CALLBACK: wrong number of arguments (0)\n"
              "false\tprobe failed on purpose\n");
    EXPECT_EQ(run.err.find("never released"), std::string::npos) << run.err;
}

TEST_F(Services, CommonImagesHaveTwoLooksEach) {
    auto run = Run("local v = Var('')\n"
                   "for _, id in ipairs({1, 2, 10, 14, 5, 99}) do PROBE_IMAGE(v, id) print(id, v.value) end\n"
                   "PROBE_IMAGE(v, 1) print(v.value)\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run), "1\t16x16 0,1 drawn\n2\t16x16 2,3 drawn\n10\t16x16 12,13 drawn\n14\t16x16 14,15 drawn\n"
                            "5\tnone\n99\tnone\n16x16 0,1 drawn\n");
}

TEST_F(Services, MessageBoxesAndModalFormsAreAnsweredFromTheAnswersFile) {
    dir.Write("answers.txt",
              "No\nCancel\n"
              "type edName Ada Lovelace\ncheck cbUse 1\nselect lbItems 2\nclick btnOK\n"
              "select lbItems 1\nclose\n");
    auto run =
        Run("local v = Var('')\n"
            "PROBE_ASK(v, 'Really?') print(v.value)\n"
            "PROBE_ASK(v, 'Really?') print(v.value)\n"
            "PROBE_FORM(v) print(v.value)\n"
            "PROBE_FORM(v) print(v.value)\n"
            "PROBE_FORM(v) print(v.value)\n"
            "PROBE_ASK(v, 'Again?') print(v.value)\n",
            {"--verbose", "--answers", (dir / "answers.txt").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run),
              "no\ncancel\n"
              "mr=1 name=Ada Lovelace use=1 item=2\n"
              "mr=2 name= use=0 item=1\n"
              "mr=2 name= use=0 item=-1\n"
              "cancel\n");
    EXPECT_NE(run.err.find("message box \"Confirm\": Really?\nzqhost: message box answered No (answers line 1)\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("message box \"Confirm\": Again?\nzqhost: message box answered Cancel (no answer left)\n"),
              std::string::npos)
        << run.err;
}

TEST_F(Services, AnswersDoWhatAPersonCanAndNoMore) {
    // A disabled check box or radio button is refused like a click on a
    // disabled control: the form's caller gets the error, nothing is ticked,
    // and the run fails even though the script caught the error and went on.
    dir.Write("answers.txt",
              "check cbLocked 1\n"
              "check rbLocked 1\n"
              "select lbItems 1\ndblclick lbItems\ndblclick lbItems\nclick btnOK\n");
    auto run =
        Run("local v = Var('')\n"
            "print(pcall(PROBE_FORM, v)) print(v.value)\n"
            "print(pcall(PROBE_FORM, v)) print(v.value)\n"
            "PROBE_FORM(v) print(v.value)\n"
            "PROBE_FORM(v) print(v.value)\n",
            {"--answers", (dir / "answers.txt").string()});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(Printed(run),
              "false\tanswers line 1, \"check cbLocked 1\", cannot be given: "
              "Control cbLocked cannot take input: it is disabled or not shown\n\n"
              "false\tanswers line 2, \"check rbLocked 1\", cannot be given: "
              "Control rbLocked cannot take input: it is disabled or not shown\n\n"
              "mr=1 name= use=0 item=1 dblclicks=2\n"
              "mr=2 name= use=0 item=-1\n");
    EXPECT_NE(run.err.find("zqhost: error: answers line 1, \"check cbLocked 1\", cannot be given"), std::string::npos)
        << run.err;
}

// Each action takes exactly its words; any other line is refused: the form
// ends, the script stops with an error that names the line's number and
// text, and the run fails.
TEST_F(Services, AnswerLinesThatNoPersonCouldGiveAreRefused) {
    struct Case {
        const char* line;  // given as line 2, after a line that types into edName
        const char* why;
    };
    const Case cases[] = {
        {"check cbUse banana", "the action takes check NAME 0|1"},
        {"check cbUse", "the action takes check NAME 0|1"},
        {"check cbUse 1 2", "the action takes check NAME 0|1"},
        {"check lbItems 1", "control lbItems is no check box or radio button"},
        {"click btnOK please", "the action takes click NAME or dblclick NAME"},
        {"click", "the action takes click NAME or dblclick NAME"},
        {"click btnNothing", "form dlgProbe has no control btnNothing"},
        {"select lbItems 7", "control lbItems holds 3 items, numbered from 0"},
        {"select lbItems 3", "control lbItems holds 3 items, numbered from 0"},
        {"select lbItems -1", "control lbItems holds 3 items, numbered from 0"},
        {"select lbItems one", "the action takes select NAME INDEX"},
        {"select lbItems 1 2", "the action takes select NAME INDEX"},
        {"select cbUse 0", "control cbUse holds no items to pick"},
        {"type", "the action takes type NAME TEXT"},
        {"type cbLocked x", "Control cbLocked cannot take input"},
        {"result", "the action takes result N"},
        {"result 1x", "the action takes result N"},
        {"close now", "the action takes no words after close"},
        {"frobnicate", "no action of that name"},
        {"Yes", "no action of that name"},
        {"menu lbItems", "no action of that name"},
        {"", "no action of that name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        dir.Write("answers.txt", std::string("type edName Ada\n") + c.line + "\nclick btnOK\n");
        auto run = Run("local v = Var('')\nPROBE_FORM(v) print(v.value)\nprint('went on')\n",
                       {"--answers", (dir / "answers.txt").string()});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(Printed(run), "") << "the script stopped";
        EXPECT_NE(run.err.find("answers line 2, \"" + std::string(c.line) + "\", cannot be given: " + c.why),
                  std::string::npos)
            << run.err;
    }
}

// The well-formed lines still do what they say: blanks part the words, the
// verb takes any letter case, and type takes its text as it stands after
// the one blank that ends the control's name.
TEST_F(Services, WellFormedAnswerLinesAreTaken) {
    struct Case {
        const char* answers;
        const char* printed;
    };
    const Case cases[] = {
        {"check cbUse 1\nclick btnOK\n", "mr=1 name= use=1 item=-1\n"},
        {"  check\tcbUse   1  \nclick btnOK\n", "mr=1 name= use=1 item=-1\n"},
        {"check cbUse 1\ncheck cbUse 0\nCLICK btnOK\n", "mr=1 name= use=0 item=-1\n"},
        {"select lbItems 2\nclick btnOK\n", "mr=1 name= use=0 item=2\n"},
        {"select lbItems 0\nresult 1\n", "mr=1 name= use=0 item=0\n"},
        {"type edName  two  blanks \nclick btnOK\n", "mr=1 name= two  blanks  use=0 item=-1\n"},
        {"type edName Ada\ntype edName\nclick btnOK\n", "mr=1 name=Ada use=0 item=-1\n"},
        {"type edName\tx\nclick btnOK\n", "mr=1 name=x use=0 item=-1\n"},
        {"close\n", "mr=2 name= use=0 item=-1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        dir.Write("answers.txt", c.answers);
        auto run = Run("local v = Var('')\nPROBE_FORM(v) print(v.value)\n",
                       {"--answers", (dir / "answers.txt").string()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(Printed(run), c.printed);
    }
}

// Answers files end their lines as scripts do: at CR LF, LF or a CR alone.
TEST_F(Services, AnswersFilesEndLinesAtCrLfLfOrACrAlone) {
    for (const char* end : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(::testing::PrintToString(end));
        const std::string e = end;
        dir.Write("answers.txt", "type edName Ada" + e + "check cbUse 1" + e + "click btnOK" + e + "No");
        auto run = Run("local v = Var('')\nPROBE_FORM(v) print(v.value)\nPROBE_ASK(v, 'Sure?') print(v.value)\n",
                       {"--answers", (dir / "answers.txt").string()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(Printed(run), "mr=1 name=Ada use=1 item=-1\nno\n");
    }
}

// A box takes only a button it has; any other line is refused with its number.
TEST_F(Services, AMessageBoxTakesOnlyItsOwnButtons) {
    struct Case {
        const char* answer;
        const char* buttons;
        const char* printed;  // null: refused
        const char* why = "";
    };
    const Case cases[] = {
        {"yes", "YesNo", "yes\n"},
        {" No ", "YesNo", "no\n"},
        {"OK", "OK", "ok\n"},
        {"Retry", "YesNo", nullptr, "the message box has no button Retry, only Yes, No"},
        {"Cancel", "YesNo", nullptr, "the message box has no button Cancel, only Yes, No"},
        {"Yes", "OK", nullptr, "the message box has no button Yes, only OK"},
        {"Yes please", "YesNo", nullptr, "a message box takes one of its buttons: Yes, No"},
        {"maybe", "YesNoCancel", nullptr, "a message box takes one of its buttons: Yes, No, Cancel"},
        {"", "YesNo", nullptr, "a message box takes one of its buttons: Yes, No"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        dir.Write("answers.txt", std::string(c.answer) + "\n");
        auto run = Run(std::string("local v = Var('')\nPROBE_ASK(v, 'Sure?', 'confirmation', '") + c.buttons +
                           "') print(v.value)\n",
                       {"--answers", (dir / "answers.txt").string()});
        if (c.printed) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(Printed(run), c.printed);
        } else {
            EXPECT_EQ(run.exitCode, 1) << run.err;
            EXPECT_EQ(Printed(run), "");
            EXPECT_NE(run.err.find("answers line 1, \"" + std::string(c.answer) + "\", cannot be given: " + c.why),
                      std::string::npos)
                << run.err;
        }
    }
}

// What a box says is what the program tells the user: every kind goes to
// standard error with its caption, text and the answer it took, with or
// without the trace; standard output keeps only what the script printed.
// An error box tells of something not done, so the run fails.
TEST_F(Services, EveryMessageBoxAndItsAnswerGoToStandardError) {
    dir.Write("answers.txt", "OK\nOK\nOK\nYes\n");
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose);
        std::vector<std::string> options{"--answers", (dir / "answers.txt").string()};
        if (verbose) options.push_back("--verbose");
        auto run = Run("local v = Var('')\n"
                       "PROBE_ASK(v, 'Disk full', 'error', 'OK') print(v.value)\n"
                       "PROBE_ASK(v, 'Look out', 'warning', 'OK') print(v.value)\n"
                       "PROBE_ASK(v, 'Two\\nlines', 'information', 'OK') print(v.value)\n"
                       "PROBE_ASK(v, 'Go on?', 'confirmation', 'YesNo') print(v.value)\n"
                       "PROBE_ASK(v, 'Once more?', 'confirmation', 'YesNo') print(v.value)\n",
                       options);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_EQ(Printed(run), "ok\nok\nok\nyes\nno\n");
        EXPECT_EQ(run.out.find("message box"), std::string::npos) << run.out;
        std::string boxes;
        for (std::size_t at = run.err.find("zqhost: message box"); at != std::string::npos;
             at = run.err.find("zqhost: message box", at + 1))
            boxes += run.err.substr(at, run.err.find('\n', at) + 1 - at);
        EXPECT_EQ(boxes,
                  "zqhost: message box \"Error\": Disk full\n"
                  "zqhost: message box answered OK (answers line 1)\n"
                  "zqhost: message box \"Warning\": Look out\n"
                  "zqhost: message box answered OK (answers line 2)\n"
                  "zqhost: message box \"Information\": Two\n"
                  "zqhost: message box answered OK (answers line 3)\n"
                  "zqhost: message box \"Confirm\": Go on?\n"
                  "zqhost: message box answered Yes (answers line 4)\n"
                  "zqhost: message box \"Confirm\": Once more?\n"
                  "zqhost: message box answered No (no answer left)\n");
        EXPECT_NE(run.err.find("\"Information\": Two\nzqhost:   lines\n"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("zqhost: error: an error box told of something that was not done"), std::string::npos)
            << run.err;
    }
}

// Save As onto a file that exists asks first: Yes replaces it; No, or no
// answer left, leaves the file and the document as they were and ends the
// command as cancelled; a button the box lacks is refused.
TEST_F(Services, SaveAsAsksBeforeItReplacesAFile) {
    struct Case {
        const char* what;
        bool exists;
        const char* answer;  // the line after the file name; null: none
        bool replaced;
        int exitCode;
    };
    const Case cases[] = {
        {"a new file", false, nullptr, true, 0},
        {"Yes", true, "Yes", true, 0},
        {"No", true, "No", false, 0},
        {"no answer left", true, nullptr, false, 0},
        {"a button the box lacks", true, "Cancel", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir place;
        const std::string source = place.Write("source.bin", "new bytes").string();
        const fs::path target = place / "target.bin";
        if (c.exists) place.Write("target.bin", "old bytes");
        dir.Write("answers.txt", target.string() + "\n" + (c.answer ? std::string(c.answer) + "\n" : ""));
        auto run = Run("print(pcall(CMD.FILESAVEAS))\nprint(CURRENTFILE())\n",
                       {"--answers", (dir / "answers.txt").string(), "--open", source});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(ReadFile(target), c.replaced ? "new bytes" : "old bytes");
        EXPECT_EQ(ScriptLines(run.out).back(), c.replaced ? target.string() : source);
        const bool asked = run.err.find("message box \"Confirm\": \"" + target.string() +
                                        "\" already exists.\nzqhost:   Do you want to replace it?") != std::string::npos;
        EXPECT_EQ(asked, c.exists) << run.err;
        if (c.exists && !c.replaced && c.exitCode == 0) {
            EXPECT_EQ(ScriptLines(run.out).front(),
                      "false\tCancelled: save as: \"" + target.string() + "\" was not replaced");
        }
    }
}

TEST_F(Services, EveryFormWaitingForAnAnswerIsPictured) {
    dir.Write("answers.txt", "type edName Ada\nclick btnOK\n");
    auto run = Run("local v = Var('') PROBE_FORM(v) print(v.value)",
                   {"--answers", (dir / "answers.txt").string(), "--snapshots", (dir / "pictures").string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run), "mr=1 name=Ada use=0 item=-1\n");
    for (const char* file : {"001-dlgProbe.png", "002-dlgProbe.png"})
        EXPECT_EQ(ReadFile(dir / "pictures" / file).substr(0, 8), "\x89PNG\r\n\x1a\n") << file;
    EXPECT_FALSE(fs::exists(dir / "pictures" / "003-dlgProbe.png"));
}

// A picture that cannot be written (the folder named is a file) leaves the
// dialog going on as answered, but the run did not do all it was asked: it
// ends with status 1, for a plug-in's form as for one that a script built.
TEST_F(Services, AFormThatCannotBePicturedFailsTheRun) {
    dir.Write("answers.txt", "type edName Ada\nclick btnOK\n");
    const auto notAFolder = dir.Write("pictures", "a file");
    auto run = Run("local v = Var('') PROBE_FORM(v) print(v.value)",
                   {"--answers", (dir / "answers.txt").string(), "--snapshots", notAFolder.string()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(Printed(run), "mr=1 name=Ada use=0 item=-1\n");
    EXPECT_NE(run.err.find("2 pictures of forms could not be written"), std::string::npos) << run.err;

    dir.Write("close.txt", "close\n");
    auto script = dir.Write("form.kxs", "GUICREATE('FORM', 'F') print(GUISHOWMODAL('F'))\n");
    auto built = RunZqHost(dir, {"--answers", (dir / "close.txt").string(), "--snapshots", notAFolder.string(),
                                 "--run", script.string()});
    EXPECT_EQ(built.exitCode, 1);
    EXPECT_EQ(Printed(built), "2\n");
    EXPECT_NE(built.err.find("a picture of a form could not be written"), std::string::npos) << built.err;
    EXPECT_EQ(ReadFile(notAFolder), "a file");
}

TEST_F(Services, TextConversionGivesTextFitForHtml) {
    // 8-bit input is Windows-1252 (0x80 is the euro sign); wide input is UTF-16 with surrogate pairs.
    auto run = Run("local v = Var('') PROBE_CONVERT(v, 'a<b & \"c\" \\128\\255') print(v.value)");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run), "a&lt;b &amp; &quot;c&quot; &#8364;&#255;|x&#128512;&#233;\n");
}

TEST_F(Services, MenuItemsThatTheirOwnCallbacksRemoveAreNeverTouchedAgain) {
    // The click of ProbeRebuildClick and the update of ProbeRebuildUpdate
    // each free both items of the submenu and add new ones.
    auto run = Run("print(MENU('ProbeRebuildClick'))\n"
                   "print(MENU('ProbeRebuildClick'))\n"
                   "print(MENU('ProbeRebuildUpdate'))\n"
                   "local v = Var('') PROBE_CLICK(v) print(v.value)\n",
                   {"--menus"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Build 1 at init; two clicks; the run of the update item rebuilds
    // once from its update and once from its click.
    EXPECT_EQ(Printed(run).rfind("true\ntrue\ntrue\nrebuilt by 10, 5 builds\n", 0), 0u) << run.out;
    // Printing the tree asks the update, which rebuilds the submenu again.
    EXPECT_NE(run.out.find("  Probe &submenu  [ProbeRebuild]  id 8 of plug-in 1\n"
                           "    Click 6  [ProbeRebuildClick]  id 9 of plug-in 1\n"
                           "    Update 6  [ProbeRebuildUpdate]  id 10 of plug-in 1\n"),
              std::string::npos)
        << run.out;
}

TEST_F(Services, StreamsOnAClosedDocumentFailAsTheHandleZeroDoes) {
    auto file = dir.Write("data.bin", "0123456789");
    for (const char* mode : {"r", "c"}) {
        auto run = Run("CMD.FILEOPEN('" + file.string() + "')\n"
                       "local v = Var('') PROBE_CLOSED(v, '" + mode + "') print(v.value)\n"
                       "CMD.FILEOPEN('" + file.string() + "')\n"
                       "local h = STREAM_OPEN('::CURRENT', '" + mode + "')\n"
                       "CLOSEDOC()\n"
                       "print(#STREAM_READ(h, 5), STREAM_WRITE(h, 'xyz'), STREAM_SEEK(h, 0, 2), "
                       "STREAM_PROPERTY(h, 'Size'), STREAM_CLOSE(h))\n");
        ASSERT_EQ(run.exitCode, 0) << mode << run.err;
        EXPECT_EQ(Printed(run), "ok\n0\t0\t-1\tnil\tfalse\n") << mode;
        EXPECT_EQ(ReadFile(file), "0123456789") << "the file itself is never touched";
    }
}

TEST_F(Services, FifosAndDevicesAreRefusedWithoutBlocking) {
    auto fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string expected = "Cannot open file \"" + fifo.string() + "\". Not a regular file";
    // As a document, from the command line and from the open command.
    for (const std::string& path : {fifo.string(), std::string("/dev/zero")}) {
        auto run = RunZqHost(dir, {"--plugins", ZQ_TEST_PLUGIN_DIR, "--open", path});
        EXPECT_EQ(run.exitCode, 1) << path;
        EXPECT_NE(run.err.find("Cannot open file \"" + path + "\". Not a regular file"), std::string::npos)
            << run.err;
    }
    auto run = Run("print(CMD.FILEOPEN('" + fifo.string() + "\\n/dev/zero'), FILE_COUNT())\n"
                   "print(STREAM_OPEN('" + fifo.string() + "', 'r'), STREAM_OPEN('/dev/zero', 'r'), "
                   "STREAM_OPEN('" + fifo.string() + "', 'c'))\n"
                   "print(pcall(CMD.TOOLSEXECUTESCRIPT, '" + fifo.string() + "', ''))\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run), "false\t0\n0\t0\t0\nfalse\t" + expected + "\n");
    EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
    // The settings and the answers file.
    for (const char* option : {"--settings", "--answers"}) {
        auto refused = RunZqHost(dir, {"--plugins", ZQ_TEST_PLUGIN_DIR, option, fifo.string()});
        EXPECT_EQ(refused.exitCode, 1) << option;
        EXPECT_NE(refused.err.find(expected), std::string::npos) << option << refused.err;
    }
}

// A socket cannot be opened at all, and opening a device acts on it: both are
// refused by their kind, before any open. The device node has no driver, so
// a reader that opened it first would say "No such device or address".
TEST_F(Services, SocketsAndDevicesAreRefusedBeforeTheyAreOpened) {
    const fs::path socketPath = dir / "sock";
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    std::vector<fs::path> paths{socketPath};
    const fs::path device = dir / "device";
    if (::mknod(device.c_str(), S_IFCHR | 0600, ::makedev(0, 0)) == 0)
        paths.push_back(device);
    else
        std::cout << "device nodes are not tried: mknod is not permitted here\n";
    for (const fs::path& path : paths) {
        const std::string expected = "Cannot open file \"" + path.string() + "\". Not a regular file";
        for (const char* option : {"--settings", "--run"}) {
            auto run = RunZqHost(dir, {"--plugins", ZQ_TEST_PLUGIN_DIR, option, path.string()});
            EXPECT_EQ(run.exitCode, 1) << option << " " << path;
            EXPECT_NE(run.err.find(expected), std::string::npos) << option << " " << path << "\n" << run.err;
        }
    }
}

// A name is all of its bytes: blanks, a tab or a CR at its end name another
// file than the name without them; only the line break (LF, CR LF) parts names.
TEST_F(Services, FileOpenTakesEachLineAsTheWholeName) {
    dir.Write("dup.bin", "plain");
    const auto blank = dir.Write("dup.bin ", "blank!");
    const auto carriage = dir.Write("cr.bin\r", "carriage");
    auto run = Run("print(CMD.FILEOPEN(" + LuaString(blank) + "), PROPERTY('::CURRENT', 'Size'))\n"
                   "print(CMD.FILEOPEN(" + LuaString(carriage) + "), PROPERTY('::CURRENT', 'Size'))\n"
                   "print(FILE_COUNT())\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run), "true\t6\ntrue\t8\n2\n");
}

// The system takes a name only up to its first NUL: such a name is refused,
// never cut to another file or document.
TEST_F(Services, NamesWithANulByteAreRefused) {
    const std::string cut = (dir / "out.txt").string();
    auto run = Run("print(STREAM_OPEN(" + LuaString(cut) + " .. '\\0.html', 'c'))\n"
                   "print(CMD.FILEOPEN(" + LuaString(cut) + " .. '\\0.bin'))\n"
                   "print(pcall(NEWDOC, 'a\\0b'))\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run), "0\nfalse\nfalse\tA document cannot be named \"a\\x00b\": the name holds a NUL byte\n");
    EXPECT_NE(run.err.find("The stream \"" + cut + "\\x00.html\" could not be opened: the name holds a NUL byte"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(cut)) << "nothing written under the name cut at the NUL";
}

// Every message about a name with a NUL byte, with the real plug-ins: the
// NUL shown escaped, the closing quote and the reason kept. Before, each
// message ended at the NUL, where the C string of the message ends.
TEST(NulNames, EveryMessageShowsTheNameWholeAndSaysWhy) {
    TempDir dir;
    const std::string document = dir.Write("doc.bin", "data").string();
    const std::string cut = (dir / "out").string();
    const std::string script = dir.Write("nul.kxs",
        "local cut = " + LuaString(cut) + "\n"
        "local function try(label, ...) print(label, pcall(...)) end\n"
        "print('fileopen', CMD.FILEOPEN(cut .. '\\0.bin'))\n"
        "try('document', DOCUMENT, 'a\\0b')\n"
        "try('closedoc', CLOSEDOC, 'a\\0b')\n"
        "try('savegroup', MENU, 'FileSaveGroup', cut .. '\\0.txt', 1)\n"
        "try('opengroup', MENU, 'FileOpenGroup', cut .. '\\0.grp')\n"
        "try('script', CMD.TOOLSEXECUTESCRIPT, cut .. '\\0.kxs', '')\n"
        "try('md5', FILE4MD5, Var(cut .. '\\0.bin'), Var(-1), Var(-1), Var(''))\n"
        "try('md5', FILE4MD5, cut .. '\\0.bin', -1, -1, Var(''))\n"
        "try('table', MENU, 'FileOptionsCustomCharacterTable')\n").string();
    // The table dialog saves under a name with a NUL byte, confirms the error and is cancelled.
    const std::string answers =
        dir.Write("answers.txt", "click btnSave\n" + cut + std::string("\0.tbl", 5) + "\nOK\nclick btnCancel\n").string();
    // With the trace, which shows the names it handles. The error box told
    // of a table that was not saved, so the run fails.
    auto run = RunZqHost(dir, {"--verbose", "--answers", answers, "--open", document, "--run", script});
    ASSERT_EQ(run.exitCode, 1) << run.out << run.err;
    const std::string all = run.out + run.err;
    EXPECT_EQ(all.find('\0'), std::string::npos) << "no raw NUL reaches the output";
    const struct {
        const char* what;
        std::string message;
    } cases[] = {
        {"CMD.FILEOPEN", "Cannot open file \"" + cut + "\\x00.bin\". The name holds a NUL byte"},
        {"DOCUMENT", "document\tfalse\tNo document named \"a\\x00b\" is open\n"},
        {"CLOSEDOC", "closedoc\tfalse\tNo document named \"a\\x00b\" is open\n"},
        {"Save Group", "Cannot create file \"" + cut + "\\x00.txt\". The name holds a NUL byte"},
        {"Open Group", "Cannot open file \"" + cut + "\\x00.grp\". The name holds a NUL byte"},
        {"CMD.TOOLSEXECUTESCRIPT", "Cannot open file \"" + cut + "\\x00.kxs\". The name holds a NUL byte"},
        {"FILE4MD5", "No plug-in handles FILE4MD5(\"" + cut + "\\x00.bin\", -1, -1, \"\"): the name \"" + cut +
                         "\\x00.bin\" holds a NUL byte"},
        // The name given where the call takes a script variable.
        {"FILE4MD5", "'" + cut + "\\x00.bin' is not a valid integer value"},
        {".tbl save", "Cannot create file \"" + cut + "\\x00.tbl\". The name holds a NUL byte"},
    };
    for (const auto& c : cases) EXPECT_NE(all.find(c.message), std::string::npos) << c.what << ": " << c.message;
    for (const char* name : {"out", "out.bin"}) EXPECT_FALSE(fs::exists(dir / name)) << name;
}

// A name with a line break or another control byte, wherever a message shows
// it, is shown in the settings file's escapes: every message stays one line.
// Each way in is tried with the names it can carry (a document or a program
// cannot be named with a NUL byte, and an answer line holds no LF or CR).
TEST(ControlNames, EveryMessageShowsTheNameOnOneLine) {
    const std::string lf = "two\nlines", crlf = "cr\r\nlf", nul = std::string("nul\0byte", 8);
    const std::string cr = "mid\rcr", esc = "esc\x1b[2J";
    struct Case {
        bool probe;  // with the probe plug-in, else with the real ones
        std::string name;
        std::string script;     // NAME stands for the name as a Lua string
        std::string expected;   // "%" stands for the name as shown
        bool answered = false;  // the name is the answer line itself
    };
    std::vector<Case> cases;
    for (const std::string& name : {lf, crlf}) {
        cases.push_back({true, name, "NEWDOC(NAME) VIEW('ReadOnlyView', true) STREAM_OPEN('::' .. NAME, 'c')",
                         "the document \"%\" is shown read-only"});
        cases.push_back({false, name, "NEWDOC(NAME) FILE4MD5(Var('::' .. NAME), Var(5), Var(100), Var(''))",
                         "The range read from \"::%\" from 5 on lies outside it"});
        cases.push_back({true, name, "PROBE_RUN(Var(''), NAME, '', '')", "program %: "});
    }
    for (const std::string& name : {lf, crlf, nul}) {
        cases.push_back({true, name, "STREAM_OPEN(NAME, NAME)", "stream % refused: unknown mode \"%\""});
        cases.push_back({true, name, "MENU(NAME)", "There is no menu item named \"%\""});
        cases.push_back(
            {true, name, "VIEW('Col', NAME)", "\"%\" is no value of Col: it takes a whole number"});
        cases.push_back({true, name, "VIEW(NAME, 1)", "The view has no property %\n"});
        cases.push_back({true, name, "VIEW_KEYS('{Shift+' .. NAME .. '}')", "VIEW_KEYS: unknown key \"%\""});
    }
    // A CR ends an answer line as an LF does: an answer holds neither.
    for (const std::string& name : {nul, esc}) {
        cases.push_back({true, name, "PROBE_ASK(Var(''), 'Sure?')",
                         "\"%\", cannot be given: a message box takes one of its buttons", true});
        cases.push_back(
            {true, name, "PROBE_FORM(Var(''))", "\"%\", cannot be given: no action of that name", true});
    }
    for (const bool probe : {true, false}) {
        TempDir dir;
        std::string script = "NEWDOC('view')\n", answers;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            if (c.probe != probe) continue;
            std::string code = c.script;
            for (std::size_t at; (at = code.find("NAME")) != std::string::npos;)
                code.replace(at, 4, LuaString(c.name));
            script += "print('case " + std::to_string(i) + "', pcall(function() " + code + " end))\n";
            if (c.answered) answers += c.name + "\n";
        }
        std::vector<std::string> args{"--answers", dir.Write("answers.txt", answers).string(), "--run",
                                      dir.Write("names.kxs", script).string()};
        if (probe) args.insert(args.begin(), {"--plugins", ZQ_TEST_PLUGIN_DIR});
        const auto run = RunZqHost(dir, args);
        // The answers that no person could give fail the run.
        ASSERT_EQ(run.exitCode, probe ? 1 : 0) << run.out << run.err;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            if (c.probe != probe) continue;
            std::string expected = c.expected;
            for (std::size_t at = 0; (at = expected.find('%', at)) != std::string::npos;) {
                expected.replace(at, 1, wcl::ShownName(c.name));
                at += wcl::ShownName(c.name).size();
            }
            EXPECT_NE((run.out + run.err).find(expected), std::string::npos)
                << "case " << i << ": " << expected << "\n"
                << run.out << run.err;
        }
        for (const std::string& line : ScriptLines(run.out))
            EXPECT_EQ(line.rfind("case ", 0), 0u) << "a line of its own: " << line;
        std::size_t at = 0;
        for (std::size_t end; (end = run.err.find('\n', at)) != std::string::npos; at = end + 1)
            EXPECT_EQ(run.err.compare(at, 8, "zqhost: "), 0)
                << "a line of its own: " << run.err.substr(at, end - at);
        EXPECT_EQ(at, run.err.size()) << "the last message ends its line";
    }
}

TEST_F(Services, AFailedWriteLeavesTheOldFileAsItWas) {
    const std::string old = "a.bin\r\nb.bin\r\n";
    auto group = dir.Write("group.txt", old);
    auto script = dir.Write("write.kxs", "local h = STREAM_OPEN('" + group.string() + "', 'c')\n"
                                         "print(STREAM_WRITE(h, string.rep('x', 100000)))\n"
                                         "print(STREAM_CLOSE(h))\n"
                                         // A plug-in reads the reason from errno.
                                         "local v = Var('') PROBE_SAVE(v, '" + group.string() +
                                         "', '100000') print(v.value)\n");
    // A file size limit makes the write fail half-way. The limit reaches
    // zqhost through the spawn, with SIGXFSZ as the system leaves it: zqhost
    // must turn it into an error of the write rather than die of it. (This
    // process writes no file while the limit holds.)
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = 4096;
    auto previous = ::signal(SIGXFSZ, SIG_DFL);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    auto run = RunZqHost(dir, {"--plugins", ZQ_TEST_PLUGIN_DIR, "--run", script.string()});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The script's answer and the warning name the file and the system's reason.
    EXPECT_EQ(Printed(run), "4096\nfalse\tCannot write file \"" + group.string() +
                                "\". File too large; the file was left as it was\nerrno " + std::to_string(EFBIG) +
                                "\n");
    EXPECT_NE(run.err.find("not saved: Cannot write file \"" + group.string() +
                           "\". File too large; the file was left as it was"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadFile(group), old);
    for (const auto& entry : fs::directory_iterator(dir.Path()))
        EXPECT_EQ(entry.path().filename().string().rfind(".zq-", 0), std::string::npos) << entry.path();

    // Without a limit the same stream replaces the file once it is closed.
    run = RunZqHost(dir, {"--plugins", ZQ_TEST_PLUGIN_DIR, "--run", script.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run), "100000\ntrue\nsaved\n");
    EXPECT_EQ(ReadFile(group), std::string(100000, 'x'));
}

// A "c" stream on a document holds its new content apart: the document is as
// it was until the stream is closed, a discarded stream leaves it so, and a
// document shown read-only refuses the stream at its open, naming it.
TEST_F(Services, AStreamThatReplacesADocumentWaitsForItsCloseAndSparesAReadOnlyOne) {
    auto file = dir.Write("data.bin", "original");
    const std::string name = LuaString("::" + file.string());
    auto run = Run("CMD.FILEOPEN(" + LuaString(file) + ")\n"
                   "local h = STREAM_OPEN(" + name + ", 'c')\n"
                   "print(STREAM_WRITE(h, 'new content'), PROPERTY(" + name + ", 'Size'), STREAM_PROPERTY(h, 'Size'))\n"
                   "STREAM_SEEK(h, 0, 0) print(STREAM_READ(h, 3))\n"
                   "print(STREAM_SETPROPERTY(h, 'Discard', 1), STREAM_CLOSE(h), PROPERTY(" + name + ", 'Size'))\n"
                   "h = STREAM_OPEN(" + name + ", 'c') STREAM_WRITE(h, 'replaced') print(STREAM_CLOSE(h))\n"
                   "local r = STREAM_OPEN(" + name + ") print(STREAM_READ(r, 100)) STREAM_CLOSE(r)\n"
                   "VIEW('ReadOnlyView', true)\n"
                   "print(STREAM_OPEN(" + name + ", 'c'), STREAM_OPEN('::CURRENT', 'c'))\n"
                   "r = STREAM_OPEN('::CURRENT') print(STREAM_READ(r, 100), STREAM_WRITE(r, 'x')) STREAM_CLOSE(r)\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run), "11\t8\t11\nnew\ntrue\ttrue\t8\ntrue\nreplaced\n0\t0\nreplaced\t0\n");
    EXPECT_NE(run.err.find("The stream \"::" + file.string() + "\" could not be opened: the document \"" +
                           file.string() + "\" is shown read-only"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadFile(file), "original") << "the file is the document's only when it is saved";
}

// A document whose view keeps its size takes new content of that size only:
// a "c" stream closed with another size, no bytes at all included, fails and
// says why, and the document stays as it was.
TEST_F(Services, ADocumentOfFixedSizeKeepsItsSizeAgainstAStreamThatReplacesIt) {
    auto file = dir.Write("data.bin", std::string(40, 'x'));
    const std::string name = LuaString("::" + file.string());
    auto run = Run("CMD.FILEOPEN(" + LuaString(file) + ")\n"
                   "VIEW('NoSizeChange', true)\n"
                   "for _, content in ipairs({'', 'abc', string.rep('y', 40)}) do\n"
                   "  local h = STREAM_OPEN(" + name + ", 'c') STREAM_WRITE(h, content)\n"
                   "  print(STREAM_CLOSE(h)) print(PROPERTY(" + name + ", 'Size'))\n"
                   "end\n"
                   "local r = STREAM_OPEN(" + name + ") print(STREAM_READ(r, 100)) STREAM_CLOSE(r)\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string kept = "false\tthe document \"" + file.string() + "\" keeps its size of 40 bytes, the new content has ";
    EXPECT_EQ(Printed(run), kept + "0; the document was left as it was\n40\n" + kept +
                                "3; the document was left as it was\n40\ntrue\n40\n" + std::string(40, 'y') + "\n");
}

// A "::new" stream that is discarded or refused leaves no new document behind;
// one that is closed keeps it, empty or not. The current document stays.
TEST_F(Services, ANewDocumentStaysOnlyWhenItsStreamIsSaved) {
    auto file = dir.Write("data.bin", "data");
    auto run = Run("CMD.FILEOPEN(" + LuaString(file) + ")\n"
                   "local h = STREAM_OPEN('::new', 'c') STREAM_WRITE(h, 'gone') STREAM_SETPROPERTY(h, 'Discard', 1)\n"
                   "print(STREAM_CLOSE(h), FILE_COUNT(), PROPERTY('::CURRENT', 'Size'))\n"
                   "h = STREAM_OPEN('::new', 'c') STREAM_SETPROPERTY(h, 'ReadOnlyView', 1)\n"
                   "print((STREAM_CLOSE(h)), FILE_COUNT(), PROPERTY('::CURRENT', 'Size'))\n"
                   "h = STREAM_OPEN('::new', 'c') STREAM_WRITE(h, 'kept')\n"
                   "print(STREAM_CLOSE(h), FILE_COUNT(), PROPERTY('::CURRENT', 'Size'))\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run), "true\t1\t4\nfalse\t1\t4\ntrue\t2\t4\n");
}

// Shorter new content leaves fewer rows: a caret that stood past the new end
// goes to the new end (the append position in insert mode) in its field,
// and its selection goes; with every unit, in both character modes.
TEST_F(Services, ACaretPastTheEndOfShorterContentGoesToTheNewEnd) {
    std::string script =
        "local first = 2 * VIEW('BytesPerRow') + 3\n"
        "for _, unicode in ipairs({false, true}) do\n"
        "  for _, unit in ipairs(unicode and {2} or {1, 2, 4, 8}) do\n"
        "    for _, insert in ipairs({false, true}) do\n"
        "      for _, char in ipairs({false, true}) do\n"
        "        NEWDOC()\n"
        "        local h = STREAM_OPEN('::CURRENT', 'c') STREAM_WRITE(h, string.rep('x', 40)) STREAM_CLOSE(h)\n"
        "        VIEW('BytesPerUnit', unit) VIEW('UnicodeChars', unicode) VIEW('InsertMode', insert)\n"
        "        if char then VIEW_KEYS('{Tab}') end\n"
        "        SELECT(18, 5)\n"
        "        h = STREAM_OPEN('::CURRENT', 'c') STREAM_WRITE(h, string.rep('n', 10)) STREAM_CLOSE(h)\n"
        "        print(unicode, unit, insert, char, PROPERTY('::CURRENT', 'CursorPos'),\n"
        "              PROPERTY('::CURRENT', 'SelCount'), VIEW('Col') >= first)\n"
        "      end\n"
        "    end\n"
        "  end\n"
        "end\n";
    auto run = Run("NEWDOC()\n" + script);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string expected;
    for (bool unicode : {false, true})
        for (int unit : unicode ? std::vector<int>{2} : std::vector<int>{1, 2, 4, 8})
            for (bool insert : {false, true})
                for (bool inChar : {false, true}) {
                    int end = insert ? 10 : 9;
                    if (unicode && inChar) end = end / 2 * 2;  // a character stands for two bytes
                    auto b = [](bool v) { return std::string(v ? "true" : "false"); };
                    expected += b(unicode) + "\t" + std::to_string(unit) + "\t" + b(insert) + "\t" + b(inChar) +
                                "\t" + std::to_string(end) + "\t0\t" + b(inChar) + "\n";
                }
    EXPECT_EQ(Printed(run), expected);
}

// Settings that could not be saved are lost when zqhost ends: the run fails,
// as any other failed save does, and the file stays as it was.
TEST_F(Services, UnsavedSettingsFailTheRun) {
    const fs::path settings = dir / "zqhost.ini";
    const std::string before =
        "; a comment to make the file long\n" + std::string(8000, ';') + "\n[probe]\nText=old\n";
    auto script = dir.Write("test.kxs", "local v = Var('') PROBE_SETTINGS(v) print('ran')\n");
    auto run = [&] { return RunZqHost(dir, {"--plugins", ZQ_TEST_PLUGIN_DIR, "--run", script.string()}); };
    auto expectFailed = [&](const ProcessResult& result, const std::string& reason) {
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_EQ(Printed(result), "ran\n") << "the script itself went through";
        EXPECT_NE(result.err.find("the settings were not saved: " + reason), std::string::npos) << result.err;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            EXPECT_NE(entry.path().filename().string().rfind(".zq-", 0), 0u)
                << "left behind: " << entry.path();
    };

    // A loop of links.
    fs::create_symlink("loop", settings);
    fs::create_symlink("zqhost.ini", dir / "loop");
    expectFailed(run(), "Cannot create file \"" + settings.string() + "\". " + std::strerror(ELOOP));
    fs::remove(settings);
    fs::remove(dir / "loop");

    // A file size limit (see AFailedWriteLeavesTheOldFileAsItWas).
    dir.Write("zqhost.ini", before);
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = 4096;
    auto previous = ::signal(SIGXFSZ, SIG_DFL);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    auto limitedRun = run();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    expectFailed(limitedRun, "Cannot write file \"" + settings.string() + "\". " + std::strerror(EFBIG));
    EXPECT_EQ(ReadFile(settings), before);

    // A FIFO put in the file's place while the new settings are written.
    ::setenv("ZQHOST_TEST_SAVE_PAUSE_MS", "2000", 1);
    std::atomic<bool> swapped{false};
    std::thread swapper([&] {
        for (int wait = 0; wait < 6000 && !swapped; ++wait) {
            for (const auto& entry : fs::directory_iterator(dir.Path()))
                if (entry.path().filename().string().rfind(".zq-", 0) == 0) swapped = true;
            if (!swapped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        fs::remove(settings);
        EXPECT_EQ(::mkfifo(settings.c_str(), 0600), 0);
    });
    auto fifoRun = run();
    swapper.join();
    ::unsetenv("ZQHOST_TEST_SAVE_PAUSE_MS");
    ASSERT_TRUE(swapped) << "no save was seen";
    expectFailed(fifoRun, "Cannot write file \"" + settings.string() + "\". Not a regular file");
    // One failure, said once: the save at the end meets the FIFO before it
    // writes ("Cannot create file"), for the same reason.
    std::size_t said = 0;
    for (auto at = fifoRun.err.find("settings were not saved"); at != std::string::npos;
         at = fifoRun.err.find("settings were not saved", at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << fifoRun.err;
    struct stat info {};
    EXPECT_EQ(::lstat(settings.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    // Saved, the run succeeds.
    fs::remove(settings);
    dir.Write("zqhost.ini", before);
    auto savedRun = run();
    EXPECT_EQ(savedRun.exitCode, 0) << savedRun.err;
    EXPECT_NE(ReadFile(settings).find("[probe]\nText=\"a=b;"), std::string::npos);
}

// Every plug-in call tries a failed save of the settings again. A failure is
// said once: again only when its reason changes, or when it comes back after a
// save that went through; the run still ends with status 1.
TEST_F(Services, ASettingsSaveThatKeepsFailingIsReportedOnce) {
    const fs::path settings = dir / "zqhost.ini";
    const fs::path loop = dir / "loop";
    const std::string makeLoop =
        "os.execute('ln -s loop " + settings.string() + " && ln -s zqhost.ini " + loop.string() + "')\n";
    const std::string removeAll = "os.remove(" + LuaString(settings) + ") os.remove(" + LuaString(loop) + ")\n";
    const std::string saveThrice = "for i = 1, 3 do PROBE_SETTINGS(v) end\n";
    const std::string makeFifo = "os.execute('mkfifo " + settings.string() + "')\n";
    const std::string saveAndShow =
        "PROBE_SETTINGS(v) local f = io.open(" + LuaString(settings) + ") print(f and 'saved') f:close()\n";
    auto run = Run("local v = Var('')\n" + makeLoop + saveThrice + removeAll + makeFifo + saveThrice +
                   removeAll + saveAndShow + removeAll + makeLoop + saveThrice);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(Printed(run), "saved\n");
    const std::string looped = "zqhost: error: the settings were not saved: Cannot create file \"" +
                               settings.string() + "\". " + std::strerror(ELOOP) + "\n";
    const std::string fifo = "zqhost: error: the settings were not saved: Cannot create file \"" +
                             settings.string() + "\". Not a regular file\n";
    std::string said;
    for (std::size_t at = 0, end; (end = run.err.find('\n', at)) != std::string::npos; at = end + 1)
        if (const std::string line = run.err.substr(at, end + 1 - at);
            line.find("settings") != std::string::npos)
            said += line;
    EXPECT_EQ(said, looped + fifo + looped);
}

// Who may use a file stays as it was when zqhost writes it: its ACL (the
// named user keeps access, the owning group gains none) and its user
// attributes, for a file written by a "c" stream and for the settings.
TEST_F(Services, ReplacedFilesKeepWhoMayUseThem) {
    if (!TakesAcls(dir.Path())) GTEST_SKIP() << "the file system of " << dir.Path() << " refuses ACLs";
    fs::permissions(dir.Path(), fs::perms::owner_all | fs::perms::others_exec);  // for the named user
    const fs::path out = dir.Write("out.txt", "old content");
    const fs::path settings = dir.Write("zqhost.ini", "[probe]\nText=old\n");
    ShareWithNobody(out);
    ShareWithNobody(settings);
    auto run = Run("local h = STREAM_OPEN(" + LuaString(out) + ", 'c')\n"
                   "print(STREAM_WRITE(h, 'new'), STREAM_CLOSE(h))\n"
                   "local v = Var('') PROBE_SETTINGS(v)\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run), "3\ttrue\n");
    EXPECT_EQ(ReadFile(out), "new");
    EXPECT_NE(ReadFile(settings).find("Text=\"a=b;"), std::string::npos) << "the settings were saved";
    for (const fs::path& path : {out, settings}) {
        ExpectSharedWithNobody(path);
        EXPECT_EQ(Attribute(path, "user.origin"), "made by the test") << path;
    }
}

// Positions at the end of the 64-bit range: a seek whose sum the range
// cannot hold fails as one before the start does, and a write or read there
// does nothing, on every kind of stream; new content that lost that write is
// not handed over at the close, which says why. A plug-in's read from such a
// position (a checksum's start) is a range outside the stream like any other.
TEST(StreamPositions, TheLargestPositionsAreRefusedAndLeaveTheStreamAsItWas) {
    TempDir dir;
    const auto file = dir.Write("f.bin", "old");
    const auto data = dir.Write("d.bin", "0123456789");
    auto script = dir.Write(
        "ends.kxs",
        "NEWDOC('doc')\n"
        "for _, open in ipairs({{'::clipboard', 'c'}, {'::doc', 'r'}, {'::doc', 'c'}, {" + LuaString(file) + ", 'c'}}) do\n"
        "  local h = STREAM_OPEN(open[1], open[2])\n"
        "  assert(STREAM_WRITE(h, 'abc') == 3)\n"
        "  print(open[1], open[2], STREAM_SEEK(h, math.maxinteger, 2), STREAM_SEEK(h, math.maxinteger, 1),\n"
        "        STREAM_SEEK(h, math.maxinteger - 1, 0), STREAM_WRITE(h, 'xyz'), #STREAM_READ(h, 3),\n"
        "        STREAM_SEEK(h, 0, 2), STREAM_CLOSE(h))\n"
        "end\n"
        "print(CLIPBOARD(), PROPERTY('::doc', 'Size'), PROPERTY(" + LuaString(file) + ", 'Size'))\n"
        "CMD.FILEOPEN(" + LuaString(data) + ")\n"
        "print(pcall(FILE4MD5, Var('::CURRENT'), Var(math.maxinteger), Var(3), Var('')))\n");
    auto run = RunZqHost(dir, {"--run", script.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string big = "9223372036854775806";
    std::string expected;
    const std::pair<std::string, std::string> closes[]{
        {"::clipboard\tc", "false\ta write failed: File too large; the clipboard was left as it was"},
        {"::doc\tr", "true"},
        {"::doc\tc", "false\ta write failed: File too large; the document was left as it was"},
        {file.string() + "\tc",
         "false\tCannot write file \"" + file.string() + "\". File too large; the file was left as it was"}};
    for (const auto& [open, close] : closes) expected += open + "\t-1\t-1\t" + big + "\t0\t0\t3\t" + close + "\n";
    // The clipboard stays empty, the document keeps what the "r" stream wrote.
    expected += "nil\t3\t3\n";
    expected += "false\tNo plug-in handles FILE4MD5(\"::CURRENT\", 9223372036854775807, 3, \"\"): The range read from "
                "\"::CURRENT\" from 9223372036854775807 on lies outside it: the stream has 10 bytes\n";
    std::string printed;
    for (const auto& line : ScriptLines(run.out)) printed += line + "\n";
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(ReadFile(file), "old");
}

// A script that runs itself without end, directly or through a plug-in's
// host command, stops with an error at a bounded depth instead of taking the
// host down when the stack runs out; the scripts around it stop as well.
TEST_F(Services, ScriptsThatRunThemselvesWithoutEndStopWithAnError) {
    const auto self = dir / "self.kxs";
    const std::vector<std::string> runs{
        "CMD.TOOLSEXECUTESCRIPT(" + LuaString(self) + ")\n",
        "local v = Var('') PROBE_COMMAND(v, 'CMD.TOOLSEXECUTESCRIPT', " + LuaString(self) + ")\n"};
    for (const std::string& body : runs) {
        dir.Write("self.kxs", "io.stdout:write('.')\n" + body);
        auto run = Run("CMD.TOOLSEXECUTESCRIPT(" + LuaString(self) + ")\nprint('not reached')\n");
        EXPECT_EQ(run.exitCode, 1) << body << run.err;
        EXPECT_NE(run.err.find("scripts run by scripts nest at most 100 deep"), std::string::npos) << body << run.err;
        EXPECT_EQ(run.out, std::string(99, '.')) << body;
    }
}

// A number that is no whole number is refused as such, wherever the script
// passes a position, a count or an integer variable's value.
TEST_F(Services, NumbersThatAreNoWholeNumbersAreRefusedAsSuch) {
    auto run = Run("NEWDOC('d')\n"
                   "local h = STREAM_OPEN('::d', 'r')\n"
                   "local function try(f, ...) local ok, e = pcall(f, ...) print(e) end\n"
                   "try(Var, 1.5)\n"
                   "try(STREAM_SEEK, h, 0.5, 0)\n"
                   "try(SELECT, 2^63, 1)\n"
                   "try(SETCURSOR, 'x\\n')\n"
                   "try(function() local v = Var(0) v.value = -0.25 end)\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run),
              "the value must be a whole number, not 1.5\n"
              "the offset must be a whole number, not 0.5\n"
              "the start must be a whole number, not 9.2233720368548e+18\n"
              "the position must be a whole number, not \"x\\n\"\n"
              "the value of an integer variable must be a whole number, not -0.25\n");
}

// A number that a script passes as text (to a script function of a plug-in,
// or to a call of the script plug-ins) keeps its digits: a whole number as
// one, any other as Lua's tostring writes it.
TEST_F(Services, NumbersPassedAsTextKeepTheirDigits) {
    auto run = Run("print(PROBE_ECHO('x', 1234567.5, 0.1, 1000.0, -2^62, 2^63, 1/0))\n"
                   "print(select(2, pcall(NO_PLUGIN_KNOWS_THIS, 1, 1234567.5, 1000.0, 2^63)))\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run),
              "t:x;t:1234567.5;t:0.1;i:1000;i:-4611686018427387904;t:9.2233720368548e+18;t:inf;\n"
              "No plug-in handles NO_PLUGIN_KNOWS_THIS(1, 1234567.5, 1000, 9.2233720368548e+18) with these parameters\n");
}

// A clipboard format is a 16-bit number: one outside 1 to 65535 is refused,
// not cut to another format (4294967297 to text), and the clipboard keeps
// what it held; the clipboard stream refuses such a format as well.
TEST_F(Services, ClipboardFormatsOutsideTheirRangeAreRefused) {
    auto run = Run("SETCLIPBOARD('old')\n"
                   "for _, f in ipairs({0, -1, 65536, 4294967297}) do\n"
                   "  print(f, select(2, pcall(SETCLIPBOARD, 'new', f)), select(2, pcall(CLIPBOARD, f)))\n"
                   "  local h = STREAM_OPEN('::clipboard', 'c')\n"
                   "  print(STREAM_SETPROPERTY(h, 'Clipboard', f), STREAM_PROPERTY(h, 'Clipboard'))\n"
                   "  STREAM_SETPROPERTY(h, 'Discard', 1) STREAM_CLOSE(h)\n"
                   "end\n"
                   "print(CLIPBOARD(), CLIPBOARD(65535))\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string expected;
    for (const char* f : {"0", "-1", "65536", "4294967297"})
        expected += std::string(f) + "\tThe clipboard format must be from 1 to 65535, not " + f +
                    "\tThe clipboard format must be from 1 to 65535, not " + f + "\nfalse\t1\n";
    EXPECT_EQ(Printed(run), expected + "old\tnil\n");
}

// A stream handle or a seek origin is a 32-bit number: a larger one names no
// stream and no origin, and the stream whose number its low bits hold is
// left alone.
TEST_F(Services, HandlesAndOriginsBeyond32BitsNameNothing) {
    auto run = Run("SETCLIPBOARD('old')\n"
                   "local h = STREAM_OPEN('::clipboard', 'c')\n"
                   "local far = h + 2^32\n"
                   "print(STREAM_WRITE(far, 'abc'), #STREAM_READ(far, 3), STREAM_SEEK(far, 0, 0), "
                   "STREAM_PROPERTY(far, 'Size'), STREAM_SETPROPERTY(far, 'Discard', 1), STREAM_CLOSE(far))\n"
                   "print(STREAM_SEEK(h, 0, 2^32), STREAM_SEEK(h, 0, 2^32 + 2), STREAM_WRITE(h, 'new'), STREAM_CLOSE(h))\n"
                   "print(CLIPBOARD())\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run), "0\t0\t-1\tnil\tfalse\tfalse\n-1\t-1\t3\ttrue\nnew\n");
}

// PROPERTY asks a stream opened for the moment of the question, and the
// question changes nothing: "::new" leaves no new document behind and the
// current document stays current.
TEST_F(Services, APropertyQuestionLeavesNoDocumentBehind) {
    auto run = Run("print(PROPERTY('::new', 'Size'), FILE_COUNT())\n"
                   "NEWDOC('mine')\n"
                   "print(PROPERTY('::NEW', 'HasFile'), FILE_COUNT(), FILES(0), PROPERTY('::CURRENT', 'Size'))\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run), "0\t0\n0\t1\tmine\t0\n");
}

// A new document without a name gets one that no open document has, so that
// "::" + its name reaches it, whichever way it was made.
TEST_F(Services, ANewDocumentWithoutANameGetsOneNoOtherHas) {
    auto run = Run("NEWDOC('Untitled1') NEWDOC('Untitled3')\n"
                   "print(NEWDOC(), NEWDOC())\n"
                   "local function last() return FILES(FILE_COUNT() - 1) end\n"
                   "CMD.FILENEW() print(last(), FILE_COUNT())\n"
                   "local h = STREAM_OPEN('::new', 'c') STREAM_WRITE(h, 'x') STREAM_CLOSE(h)\n"
                   "print(last(), PROPERTY('::' .. last(), 'Size'), PROPERTY('::Untitled1', 'Size'))\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Printed(run), "Untitled2\tUntitled4\nUntitled5\t5\nUntitled6\t1\t0\n");
}
