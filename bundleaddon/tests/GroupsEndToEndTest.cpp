// Open Group and Save Group in zqhost, with the real plug-in, from Lua
// scripts, the command line and the answers file.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ZqHostRun.h"

using namespace zqhost::testing;
namespace fs = std::filesystem;

namespace {

// A script with @NAME@ placeholders replaced by paths (as Lua long strings).
std::string Script(std::string text, const std::vector<std::pair<std::string, std::string>>& names) {
    // Each occurrence of a placeholder becomes a Lua long string with level-two brackets, so a
    // path holding quotes, backslashes, CR or LF goes into the script as it is. For example, "@A@"
    // with the path /tmp/x/a.bin becomes [==[/tmp/x/a.bin]==]. The search goes on from where the
    // replacement starts.
    for (const auto& [placeholder, path] : names)
        for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at))
            text.replace(at, placeholder.size(), "[==[" + path + "]==]");
    return text;
}

// Searches the run's standard output. A miss is a non-fatal failure that prints both streams and
// returns npos, so the test goes on. Passing one long expected text checks that the lines are
// adjacent and in order.
std::size_t Find(const ProcessResult& run, const std::string& text) {
    auto at = run.out.find(text);
    EXPECT_NE(at, std::string::npos) << text << " missing in\n" << run.out << run.err;
    return at;
}

// The same in zqhost's trace, which a run asks for with --verbose.
std::size_t FindTrace(const ProcessResult& run, const std::string& text) {
    // Callers compare the positions this returns with EXPECT_LT to check the order of the host's
    // prompts.
    auto at = run.err.find(text);
    EXPECT_NE(at, std::string::npos) << text << " missing in\n" << run.err;
    return at;
}

// Members are initialised in the order they are declared, so dir must stay first: a and b are
// written into it. group is only a path, and no file is created for it.
class GroupFiles : public ::testing::Test {
protected:
    TempDir dir;
    std::string a = dir.Write("a.bin", "first").string();
    std::string b = dir.Write("b.bin", "second").string();
    std::string group = (dir / "group.txt").string();
};

TEST_F(GroupFiles, ASavedGroupOpensItsFilesAgainInOrder) {
    // The NEWDOC document between the two opened files has no file of its own. The expected group
    // below shows that it is left out of the saved group.
    auto script = dir.Write("groups.kxs", Script(R"(
CMD.FILEOPEN(@A@)
NEWDOC()
CMD.FILEOPEN(@B@)
assert(MENU("FileSaveGroup", @GROUP@, 1), "saved")
while FILE_COUNT() > 0 do CLOSEDOC() end
assert(MENU("FileOpenGroup", @GROUP@), "opened")
print("documents: " .. FILE_COUNT())
for i = 0, FILE_COUNT() - 1 do print("document: " .. FILES(i)) end
)",
                                                 {{"@GROUP@", group}, {"@A@", a}, {"@B@", b}}));
    auto run = RunZqHost(dir, {"--run", script.string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // A group file holds one path per line, each ending in CRLF, in the order the documents were
    // opened.
    EXPECT_EQ(ReadFile(group), a + "\r\n" + b + "\r\n");
    Find(run, "documents: 2\ndocument: " + a + "\ndocument: " + b + "\n");
}

// A document opened from the command line may have a line break in its
// name, which a group file cannot hold: the old group stays as it was.
TEST_F(GroupFiles, ADocumentNameWithALineBreakIsRefusedAndTheGroupKept) {
    // The "\n" here is a real line feed inside the file name.
    const std::string lines = dir.Write("two\nlines.bin", "third").string();
    dir.Write("group.txt", "old group\r\n");
    // The arguments after the command name go to the menu item, and "--" ends them.
    auto run = RunZqHost(dir, {"--open", a, "--open", lines, "--command", "FileSaveGroup", group, "1", "--"});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    // In the error message, the line break is shown escaped as backslash-n.
    EXPECT_NE(run.err.find("The file name \"" + (dir / "two\\nlines.bin").string() + "\" holds a line break"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadFile(group), "old group\r\n");
}

// A CR alone is part of a name for the host's open command, so a name with
// one goes through the selection into the group and comes back whole.
TEST_F(GroupFiles, ANameWithACarriageReturnComesBackWholeThroughTheSelection) {
    const std::string cr = dir.Write("c\rr.bin", "third").string();
    // The answer "*" takes every document the selection offers. Save Group is given no "1" here,
    // so the selection is asked for.
    auto answers = dir.Write("answers.txt", "*\n");
    auto script = dir.Write("reopen.kxs", Script(R"(
while FILE_COUNT() > 0 do CLOSEDOC() end
assert(MENU("FileOpenGroup", @GROUP@), "opened")
for i = 0, FILE_COUNT() - 1 do print(("document: %q"):format(FILES(i))) end
)",
                                                 {{"@GROUP@", group}}));
    // The --run after "--" runs only once Save Group has written the group.
    auto run = RunZqHost(dir, {"--answers", answers.string(), "--open", cr, "--open", a, "--command",
                               "FileSaveGroup", group, "--", "--run", script.string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(ReadFile(group), cr + "\r\n" + a + "\r\n");
    // Lua's %q writes the carriage return as the decimal escape \13, so "c\rr.bin" prints as
    // "c\13r.bin".
    Find(run, "document: \"" + (dir / "c\\13r.bin").string() + "\"\ndocument: \"" + a + "\"\n");
}

TEST_F(GroupFiles, SaveAsksWhichFilesAndWhereWhenRunFromTheMenu) {
    // The first answer line chooses the documents (b only) and the second gives the group file's
    // name.
    auto answers = dir.Write("answers.txt", b + "\n" + group + "\n");
    auto run = RunZqHost(dir, {"--verbose", "--answers", answers.string(), "--open", a, "--open", b,
                               "--command", "FileSaveGroup", "--"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(ReadFile(group), b + "\r\n");
    EXPECT_LT(FindTrace(run, "select documents (Save file group)"),
              FindTrace(run, "save file name (Save file group)"));
}

// The selection takes only documents that it offers, each once, and gives
// them in the list's order; any other answer is refused: Save Group stops,
// nothing is written, and the run fails with the answer's line.
TEST_F(GroupFiles, TheSelectionTakesOnlyOfferedDocuments) {
    // c exists on disk but is never opened, so the list never offers it.
    const std::string c = dir.Write("c.bin", "third").string();
    struct Case {
        std::string answer;
        std::string written;  // empty: refused
        std::string why = "";
    };
    // b|a is written as a then b: the group follows the list's order, not the answer's. a|c is
    // refused as a whole although a alone would do. "b.bin" fails because only full paths match. A
    // trailing "|" yields an empty name, which is refused.
    const Case cases[] = {
        {b + "|" + a, a + "\r\n" + b + "\r\n"},
        {"*", a + "\r\n" + b + "\r\n"},
        {c, {}, "the list offers no document \"" + c + "\""},
        {a + "|" + c, {}, "the list offers no document \"" + c + "\""},
        {"b.bin", {}, "the list offers no document \"b.bin\""},
        {a + "|" + a, {}, "the document \"" + a + "\" is chosen twice"},
        {a + "|", {}, "the list offers no document \"\""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.answer);
        // Each case starts with no group file, so the fs::exists check in the refused branch
        // cannot see a file left by an earlier case.
        fs::remove(group);
        auto answers = dir.Write("answers.txt", k.answer + "\n" + group + "\n");
        auto run = RunZqHost(dir, {"--answers", answers.string(), "--open", a, "--open", b, "--command",
                                   "FileSaveGroup", "--"});
        if (!k.written.empty()) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_EQ(ReadFile(group), k.written);
        } else {
            EXPECT_EQ(run.exitCode, 1) << run.err;
            EXPECT_FALSE(fs::exists(group));
            // The error quotes the answers line number and its text, then the reason from the
            // case.
            EXPECT_NE(run.err.find("answers line 1, \"" + k.answer + "\", cannot be given: " + k.why),
                      std::string::npos)
                << run.err;
        }
    }
}

TEST_F(GroupFiles, OpenAsksForTheGroupFileWhenRunFromTheMenu) {
    // The group lists b before a, so the trace must show them opened in the file's order and not
    // by name.
    dir.Write("group.txt", b + "\r\n" + a + "\r\n");
    auto answers = dir.Write("answers.txt", group + "\n");
    auto run =
        RunZqHost(dir, {"--verbose", "--answers", answers.string(), "--command", "FileOpenGroup", "--"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    FindTrace(run, "open file name (Open file group)");
    EXPECT_LT(FindTrace(run, "opened " + b), FindTrace(run, "opened " + a));
}

TEST_F(GroupFiles, AGroupFileThatCannotBeOpenedStopsWithAClearErrorAndOpensNothing) {
    const std::string missing = (dir / "missing.txt").string();
    auto script = dir.Write("open.kxs", Script("MENU(\"FileOpenGroup\", @MISSING@)\n", {{"@MISSING@", missing}}));
    auto run = RunZqHost(dir, {"--verbose", "--run", script.string()});
    // The trace must show that the command ran, yet no CMD.FILEOPEN may follow the failed read.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Cannot open file \"" + missing + "\""), std::string::npos) << run.err;
    FindTrace(run, "run FileOpenGroup");
    EXPECT_EQ(run.err.find("CMD.FILEOPEN"), std::string::npos) << run.err;
}

// Each way a group file can be refused says which file and why, in the
// command's own error as well as in the host's warning.
TEST_F(GroupFiles, ARefusedGroupFileIsNamedWithItsReason) {
    const std::string fifo = (dir / "fifo").string();
    // The fixtures cover a FIFO, a directory, a pair of relative symlinks pointing at each other,
    // and a name with a line feed that is never created.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(dir / "folder");
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    const std::string lines = (dir / "two\nlines").string();
    // A "%" in a message stands for the case's path; the line-feed case spells out its escaped
    // name instead.
    const struct {
        const char* command;
        std::string path;
        std::string message;
    } cases[] = {
        {"FileOpenGroup", (dir / "missing.txt").string(),
         "Cannot open file \"%\". No such file or directory"},
        {"FileOpenGroup", fifo, "Cannot open file \"%\". Not a regular file"},
        {"FileOpenGroup", (dir / "folder").string(), "Cannot open file \"%\". Not a regular file"},
        {"FileOpenGroup", (dir / "loop-a").string(),
         "Cannot open file \"%\". Too many levels of symbolic links"},
        {"FileOpenGroup", lines,
         "Cannot open file \"" + (dir / "two\\nlines").string() + "\". No such file or directory"},
        {"FileSaveGroup", fifo, "Cannot create file \"%\". Not a regular file"},
        {"FileSaveGroup", (dir / "folder").string(), "Cannot create file \"%\". Not a regular file"},
        {"FileSaveGroup", (dir / "loop-a").string(),
         "Cannot create file \"%\". Too many levels of symbolic links"},
        {"FileSaveGroup", (dir / "none" / "group.txt").string(),
         "Cannot create file \"%\". No such file or directory"},
    };
    // Opening a first means Save Group has a document to save, because the menu test shows Save
    // Group disabled without one.
    std::string script = "CMD.FILEOPEN(@A@)\n";
    // pcall keeps the script running after each refusal. print separates its values with a tab,
    // giving "false\t" followed by the error text.
    for (const auto& c : cases)
        script += "print(pcall(MENU, '" + std::string(c.command) + "', [==[" + c.path + "]==], 1))\n";
    auto run = RunZqHost(dir, {"--run", dir.Write("refused.kxs", Script(script, {{"@A@", a}})).string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::vector<std::string> printed = ScriptLines(run.out);
    ASSERT_EQ(printed.size(), std::size(cases)) << run.out;
    for (std::size_t i = 0; i < printed.size(); ++i) {
        std::string message = cases[i].message;
        // Only the first "%" is replaced.
        if (const auto at = message.find('%'); at != std::string::npos) message.replace(at, 1, cases[i].path);
        EXPECT_EQ(printed[i], "false\t" + message);
    }
    // A refused save must not create the missing parent directory.
    EXPECT_FALSE(fs::exists(dir / "none"));
}

TEST_F(GroupFiles, TheItemsStandBelowReloadAndSaveNeedsADocumentWithAFile) {
    // Appends --menus and returns the File menu text from the Reload item up to, but not
    // including, the Save item.
    auto fileMenu = [&](std::vector<std::string> args) {
        args.push_back("--menus");
        auto run = RunZqHost(dir, args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        auto from = run.out.find("&Reload  [FileReload]");
        auto to = run.out.find("&Save  [FileSave]");
        EXPECT_NE(from, std::string::npos) << run.out;
        EXPECT_NE(to, std::string::npos) << run.out;
        return run.out.substr(from, to - from);
    };
    const std::string noDocument = fileMenu({});
    // The trailing two spaces are the indentation in front of the Save item, where the cut ends.
    EXPECT_EQ(noDocument,
              "&Reload  [FileReload]  (does nothing here)\n"
              "  -----  id 3 of plug-in 1\n"
              "  Open Group...  [FileOpenGroup]  id 1 of plug-in 1  bitmap OPENGROUPBMP 16x16\n"
              "  Save Group...  [FileSaveGroup]  id 2 of plug-in 1  bitmap SAVEGROUPBMP 16x16  (disabled)\n"
              "  -----  id 4 of plug-in 1\n"
              "  ");
    // Requiring "\n" right after "16x16" rules out a "(disabled)" suffix once a document with a
    // file is open.
    EXPECT_NE(fileMenu({"--open", a}).find("[FileSaveGroup]  id 2 of plug-in 1  bitmap SAVEGROUPBMP 16x16\n"), std::string::npos);
}

// The plug-in ends a cancelled Save Group as "not done", with no box of its
// own; the command line asked for a group that was not saved, so the
// command fails.
TEST_F(GroupFiles, ACancelledSelectionEndsSaveGroupAsNotDoneWithoutAnErrorBox) {
    // No answer is left when the host asks which documents go into the group.
    auto run = RunZqHost(dir, {"--verbose", "--open", a, "--command", "FileSaveGroup", "--"});
    // With no --answers, the selection finds no answer, and the command-line run fails because the
    // group was not saved.
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    FindTrace(run, "select documents (Save file group): no answer, cancelled");
    FindTrace(run, "FileSaveGroup: not done");
    EXPECT_EQ(run.err.find("message box"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("zqhost: error: The menu item \"FileSaveGroup\" was not done\n"), std::string::npos)
        << run.err;
    // Cancelling the selection ends the command before it asks for a file name.
    EXPECT_EQ(run.err.find("save file name"), std::string::npos) << "no file dialog after the cancel";
}

TEST_F(GroupFiles, AFifoOrADeviceAsGroupFileIsRefusedAtOnce) {
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Neither path is a regular file: the FIFO never gets a writer and /dev/zero never ends. The
    // kind must therefore be checked before anything is read.
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        auto script = dir.Write("open.kxs", Script("MENU(\"FileOpenGroup\", @GROUP@)\n", {{"@GROUP@", path}}));
        auto run = RunZqHost(dir, {"--verbose", "--run", script.string()});
        EXPECT_EQ(run.exitCode, 1) << path;
        EXPECT_NE(run.err.find("Cannot open file \"" + path + "\". Not a regular file"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("CMD.FILEOPEN"), std::string::npos) << run.err;
    }
}

TEST_F(GroupFiles, DocumentsCannotTakeTheReservedStreamNames) {
    // "::clipboard", "::current" and "::new" name other streams: a document
    // of such a name would be written into a group it does not belong to, or
    // break the save.
    auto script = dir.Write("names.kxs", Script(R"(
for _, name in ipairs({"clipboard", "Current", "NEW", "CLIPBOARD"}) do print(pcall(NEWDOC, name)) end
NEWDOC("current.txt")
CMD.FILEOPEN(@A@)
assert(MENU("FileSaveGroup", @GROUP@, 1), "saved")
)",
                                                 {{"@GROUP@", group}, {"@A@", a}}));
    // The mixed-case names show that the reserved names match regardless of case. "current.txt"
    // shows that only the exact names are reserved.
    auto run = RunZqHost(dir, {"--run", script.string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    for (const char* name : {"clipboard", "Current", "NEW", "CLIPBOARD"})
        Find(run, std::string("false\tA document cannot be named \"") + name + "\": the name is reserved\n");
    // The NEWDOC document has no file, so the group holds a alone.
    EXPECT_EQ(ReadFile(group), a + "\r\n");
}

TEST(GroupExample, TheDemoScriptRunsAndCleansUp) {
    TempDir dir;
    // ZQ_SOURCE_DIR is a compile-time macro naming the source tree that holds the example script.
    auto run = RunZqHost(dir, {"--run", std::string(ZQ_SOURCE_DIR) + "/examples/groups.kxs"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    Find(run, "open documents: 3\n");
    // Only this prefix is checked, as the rest of that line is not fixed.
    Find(run, "group file, ");
    Find(run, "open again: 2\n");
}

}  // namespace
