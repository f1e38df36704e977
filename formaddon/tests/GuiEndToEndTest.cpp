// Dialogs built by Lua scripts that zqhost runs with the plug-ins of this
// build; the forms are answered from zqhost's answers file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ZqHostRun.h"

using namespace zqhost::testing;
namespace fs = std::filesystem;

namespace {

// The lines the script printed; zqhost's own log lines left out.
class GuiEndToEnd : public ::testing::Test {
protected:
    // verbose: zqhost's trace on standard error.
    ProcessResult Run(const fs::path& script, const std::string& answers, bool verbose = false) {
        std::vector<std::string> args{"--run", script.string()};
        if (verbose) args.push_back("--verbose");
        if (!answers.empty()) {
            args.push_back("--answers");
            args.push_back(dir.Write("answers.txt", answers).string());
        }
        return RunZqHost(dir, args);
    }
    ProcessResult RunText(const std::string& script, const std::string& answers = {}) {
        return Run(dir.Write("dialog.kxs", "; a dialog\n" + script), answers);
    }
    TempDir dir;
    const fs::path example = fs::path(ZQ_SOURCE_DIR) / "examples" / "script-dialog.kxs";
};

}  // namespace

TEST_F(GuiEndToEnd, TheExampleDialogIsFilledInAndReadBack) {
    ProcessResult run =
        Run(example, ReadFile(fs::path(ZQ_SOURCE_DIR) / "examples" / "script-dialog.answers"), true);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // Typing three letters changed the name three times after the script's own first call;
    // the first click on OK found no fruit picked and left the dialog open.
    EXPECT_EQ(ScriptLines(run.out), (std::vector<std::string>{"Name: Ada", "Fruit: Apricot", "Gift wrap: yes",
                                                               "The name changed 4 times",
                                                               "The dialog is gone: true"}));
    EXPECT_NE(run.err.find("zqhost: form dlgOrder: click btnOK"), std::string::npos) << run.err;
}

TEST_F(GuiEndToEnd, TheExampleDialogWithoutAnswersIsCancelled) {
    ProcessResult run = Run(example, "");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(ScriptLines(run.out), (std::vector<std::string>{"The order was cancelled", "The name changed 1 times",
                                                               "The dialog is gone: true"}));
}

TEST_F(GuiEndToEnd, AProcedureThatDestroysTheShownDialogEndsIt) {
    ProcessResult run = RunText(R"(
GUICREATE("FORM", "dlg")
GUICREATE("MEMO", "dlg.notes", "ITEMS", "")
GUICREATE("BUTTON", "dlg.quit", "ONCLICK", "Quit")
GUICREATE("RADIOGROUP", "dlg.size", "ITEMS", "small\nlarge", "ONCLICK", "Picked")
function Picked()
  GUIADDITEM("dlg.notes", "size " .. GUIGETPROP("dlg.size", "ITEMINDEX"))
end
function Quit()
  print("notes: " .. GUIGETITEMCOUNT("dlg.notes") .. " " .. GUIGETITEM("dlg.notes", 0))
  GUIDESTROY("dlg")
  print("inside: " .. GUIEXISTS("dlg"))
end
print("shown: " .. GUISHOWMODAL("dlg"))
print("after: " .. GUIEXISTS("dlg"))
)",
                                "select size 1\nclick quit\n");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(ScriptLines(run.out),
              (std::vector<std::string>{"notes: 1 size 1", "inside: 0", "shown: 2", "after: 0"}));
}

// Typed text whose first character ends the dialog (a change procedure that
// destroys it, or one that closes it with a result) reaches it no more: the
// procedure runs once, and no error tells of an element that went.
TEST_F(GuiEndToEnd, TextTypedIntoADialogThatOneOfItsCharactersEndedGoesNoFurther) {
    const struct {
        const char* what;
        const char* onChange;
        const char* shown;
    } cases[] = {
        {"destroyed", "GUIDESTROY('dlg')", "shown: 2"},
        {"closed with a result", "GUISETPROP('dlg', 'MODALRESULT', 1)", "shown: 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessResult run = RunText(std::string(R"(
GUICREATE("FORM", "dlg")
GUICREATE("EDIT", "dlg.name", "ONCHANGE", "Changed")
local calls = 0
function Changed()
  calls = calls + 1
  )") + c.onChange + R"(
end
print(GUISHOWMODAL("dlg") == 1 and "shown: 1" or "shown: 2")
print("calls: " .. calls)
)",
                                    "type name abc\n");
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        EXPECT_EQ(ScriptLines(run.out), (std::vector<std::string>{c.shown, "calls: 1"}));
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(GuiEndToEnd, FailuresStopTheScriptWithTheirMessage) {
    struct Case {
        std::string script;
        std::string message;
    };
    const Case cases[] = {
        {"GUISETPROP('nope', 'TAG', 1)", "No GUI element named \"nope\" found"},
        {"GUICREATE('FORM', 'd') GUIGETPROP('d', 'FontSize')", "No property \"FONT.SIZE\" for GUI element \"d\" available"},
        {"GUICREATE('EDIT', 'e')", "Control 'e' has no parent window"},
        {"GUIEXISTS('d.x')", "No GUI root element named \"d\" found"},
        // A procedure that fires its own event again stops at a bound.
        {"GUICREATE('FORM', 'd') GUICREATE('EDIT', 'd.e')\n"
         "n = 0 function Again() n = n + 1 GUISETPROP('d.e', 'TEXT', tostring(n)) end\n"
         "GUISETPROP('d.e', 'ONCHANGE', 'Again') GUISETPROP('d.e', 'TEXT', 'go')",
         "Script event procedures nested more than 32 deep"},
        {"GUICREATE('WIDGET', 'w')", "Unknown GUI element class \"WIDGET\""},
        {"GUICREATE('FORM', 'f') GUICREATE('BUTTON', 'f.b', 'WIDTH', -5, 'HEIGHT', -7)",
         "Control size -5 x 25 is out of range"},
        {"GUICREATE('FORM', 'f') GUICREATE('BUTTON', 'f.b') GUISETPROP('f.b', 'HEIGHT', -7)",
         "Control size 75 x -7 is out of range"},
        // Group boxes nested one in the other until the bound stops the script.
        {"GUICREATE('FORM', 'F') GUICREATE('GROUPBOX', 'F.g1')\n"
         "for i = 2, 20000 do GUICREATE('GROUPBOX', 'F.g' .. (i - 1) .. '.g' .. i) end",
         "GUI element \"F.g63.g64\" would be nested more than 64 levels deep"},
    };
    for (const Case& c : cases) {
        ProcessResult run = RunText(c.script + "\nprint('not reached')\n");
        EXPECT_EQ(run.exitCode, 1) << c.script;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.script << "\n" << run.err;
        EXPECT_TRUE(ScriptLines(run.out).empty()) << c.script;
    }
}

// A script nests group boxes as deep as elements may (the form and the
// button inside the deepest box counted), half of them at LEFT +2^24 each
// and half at -2^24; the answers file clicks the button, far off the screen
// on the way and back where a click reaches it (the sanitizers of the
// tests' build stop zqhost at any overflow).
TEST_F(GuiEndToEnd, AButtonInsideGroupBoxesNestedFarAwayAndBackIsClicked) {
    ProcessResult run = RunText(R"(
GUICREATE("FORM", "F", "CLIENTWIDTH", 300, "CLIENTHEIGHT", 200)
local parent = ""
for i = 1, 62 do
  local name = "g" .. i
  GUICREATE("GROUPBOX", "F." .. parent .. name, "LEFT", i <= 31 and 16777216 or -16777216)
  parent = name .. "."
end
GUICREATE("BUTTON", "F." .. parent .. "btn", "CAPTION", "Deep", "ONCLICK", "Clicked")
function Clicked()
  print("clicked")
  GUISETPROP("F", "MODALRESULT", 1)
end
print("shown: " .. GUISHOWMODAL("F"))
)",
                                "click btn\n");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(ScriptLines(run.out), (std::vector<std::string>{"clicked", "shown: 1"}));
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;
}

// The answers file types into an edit whose ONKEY procedure swallows B and
// changes C to X; with no answer left the dialog ends as cancelled.
TEST_F(GuiEndToEnd, AnOnKeyProcedureSwallowsAndChangesTypedKeys) {
    ProcessResult run = RunText(R"(
GUICREATE("FORM", "F")
GUICREATE("EDIT", "F.e", "ONKEY", "Key")
function Key()
  local key = GUIGETPROP("F.e", "KEY")
  if key == 66 then GUISETPROP("F.e", "KEY", 0) end
  if key == 67 then GUISETPROP("F.e", "KEY", 88) end
end
print("shown: " .. GUISHOWMODAL("F"))
print("text: " .. GUIGETPROP("F.e", "TEXT"))
)",
                                "type e abcd\n");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(ScriptLines(run.out), (std::vector<std::string>{"shown: 2", "text: axd"}));
}
