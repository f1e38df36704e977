// The custom character table in zqhost with the real plug-ins: a script
// switches the current view to the custom translation, the table dialog
// loads a table file and closes with OK, and the view shows its characters
// through the new table at once; the next start takes the table from the
// settings.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "ZqHostRun.h"

namespace fs = std::filesystem;
using namespace zqhost::testing;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CustomTableInZqHost, ThePushedTableRepaintsTheViewAndSurvivesARestart) {
    TempDir dir;
    const std::string document = dir.Write("letters.bin", "ABC xyz").string();
    // Upper and lower case change places in the shown characters.
    const std::string table = dir.Write("swap.tbl",
                                        "[To_ANSI]\r\n0x41=0x61\r\n0x42=0x62\r\n0x43=0x63\r\n"
                                        "0x78=0x58\r\n0x79=0x59\r\n0x7A=0x5A\r\n")
                                  .string();
    // The view's pictures lie beside the dialog's, for a person to look at.
    const fs::path snapshots = fs::path(ZQ_BIN_DIR).parent_path() / "snapshots" / "zqhost-custom-table";
    fs::create_directories(snapshots);
    auto picture = [&](const std::string& name) { return (snapshots / name).string(); };
    auto exported = [&](const std::string& name) { return (dir / name).string(); };
    const std::string script = dir.Write("custom.kxs",
                                         "VIEW(\"Translation\", \"tkCustom\")\n"
                                         "SNAPSHOT(\"" + picture("before.png") + "\")\n"
                                         "PLAINTEXT(\"::CURRENT\", \"" + exported("before.txt") + "\", 0, 7)\n"
                                         "MENU(\"FileOptionsCustomCharacterTable\")\n"
                                         "SNAPSHOT(\"" + picture("after.png") + "\")\n"
                                         "PLAINTEXT(\"::CURRENT\", \"" + exported("after.txt") + "\", 0, 7)\n")
                                   .string();
    const std::string answers = dir.Write("answers.txt", "click btnLoad\n" + table + "\nclick btnOK\n").string();
    auto run = RunZqHost(dir, {"--answers", answers, "--snapshots", snapshots.string(), "--open", document, "--run", script});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    const std::string before = ReadFile(dir / "before.txt"), after = ReadFile(dir / "after.txt");
    EXPECT_TRUE(Has(before, "ABC xyz")) << before;
    EXPECT_TRUE(Has(after, "abc XYZ")) << after;
    EXPECT_FALSE(Has(after, "ABC xyz")) << after;
    EXPECT_TRUE(Has(after, "4142 4320 7879 7A")) << "the data stay as they were: " << after;
    EXPECT_NE(ReadFile(picture("before.png")), ReadFile(picture("after.png")));
    EXPECT_TRUE(Has(ReadFile(dir / "zqhost.ini"), "[mainaddon\\Custom Translation]"));

    // The next start pushes the stored table before any script runs.
    const std::string again = dir.Write("again.kxs",
                                        "VIEW(\"Translation\", \"tkCustom\")\n"
                                        "PLAINTEXT(\"::CURRENT\", \"" + exported("again.txt") + "\", 0, 7)\n")
                                  .string();
    auto second = RunZqHost(dir, {"--open", document, "--run", again});
    ASSERT_EQ(second.exitCode, 0) << second.out << second.err;
    EXPECT_TRUE(Has(ReadFile(dir / "again.txt"), "abc XYZ")) << ReadFile(dir / "again.txt");
}

// The value stored for the table, as zqhost's settings file holds it.
std::string StoredTable(const TempDir& dir) {
    const std::string ini = ReadFile(dir / "zqhost.ini");
    const std::size_t section = ini.find("[mainaddon\\Custom Translation]");
    if (section == std::string::npos) return {};
    const std::size_t value = ini.find("Custom Translation=", section);
    return value == std::string::npos ? std::string() : ini.substr(value, ini.find('\n', value) - value);
}

// A table dialog run without the trace: what its error boxes say is on
// standard error all the same, with the answer each took. A box that tells
// of a file not saved or not loaded fails the run; the box of Autocreate on
// a table that cannot be inverted is the user's to put right in the dialog,
// and does not (the dialog cancelled afterwards fails the command, as any
// command that was not done).
TEST(CustomTableInZqHost, WhatTheTableDialogSaysIsSeenAndAFailedFileFailsTheRun) {
    TempDir dir;
    const std::string fifo = (dir / "pipe.tbl").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string oneEntry = dir.Write("one.tbl", "[From_ANSI]\r\n0x41=0x61\r\n").string();
    const std::string picture = dir.Write("picture.tbl", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)).string();
    const std::string boxFailure = "an error box told of something that was not done";
    const std::string notDone = "The menu item \"FileOptionsCustomCharacterTable\" was not done";
    struct Case {
        const char* what;
        std::string answers;
        std::string failure;  // what the run ends with; empty when it ends well
        std::string told;     // what the error box says
    };
    const Case cases[] = {
        {"a save onto a FIFO", "click btnSave\n" + fifo + "\nOK\nclick btnOK\n", boxFailure,
         "message box \"Error\": Cannot create file \"" + fifo + "\""},
        {"a file that holds no table", "click btnLoad\n" + picture + "\nOK\nclick btnOK\n", boxFailure,
         "message box \"Error\": The file \"" + picture + "\" holds no character table"},
        {"Autocreate put right", "click btnLoad\n" + oneEntry + "\nclick btnAuto\nOK\nclick btnReset\nclick btnAuto\nclick btnOK\n",
         "", "message box \"Error\": Byte 41 is not used in the table, so 1:1 conversion is not possible."},
        {"Autocreate left as it is", "click btnLoad\n" + oneEntry + "\nclick btnAuto\nOK\nclick btnCancel\n", notDone,
         "message box \"Error\": Byte 41 is not used in the table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string answers = dir.Write("answers.txt", c.answers).string();
        auto run = RunZqHost(dir, {"--answers", answers, "--command", "FileOptionsCustomCharacterTable", "--"});
        EXPECT_EQ(run.exitCode, c.failure.empty() ? 0 : 1) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(Has(run.err, c.told + "")) << run.err;
        EXPECT_TRUE(Has(run.err, "zqhost: message box answered OK (answers line")) << run.err;
        EXPECT_EQ(Has(run.err, "zqhost: error: " + boxFailure), c.failure == boxFailure) << run.err;
        if (!c.failure.empty()) {
            EXPECT_TRUE(Has(run.err, "zqhost: error: " + c.failure + "\n")) << run.err;
        }
    }
    struct stat status {};
    ASSERT_EQ(::lstat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << "the FIFO stays as it was";
}

// A file that holds no table (a picture, say) is refused when it is loaded:
// the dialog keeps the table it had, which OK then stores.
TEST(CustomTableInZqHost, AFileThatHoldsNoTableLeavesTheTableAsItWas) {
    TempDir loaded, refused;
    auto run = [](const TempDir& dir, bool withPicture) {
        const std::string table = dir.Write("swap.tbl", "[To_ANSI]\r\n0x41=0x61\r\n0x61=0x41\r\n").string();
        const std::string picture = dir.Write("picture.tbl", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)).string();
        const std::string answers =
            dir.Write("answers.txt", "click btnLoad\n" + table + "\n" +
                                         (withPicture ? "click btnLoad\n" + picture + "\nOK\n" : std::string()) +
                                         "click btnOK\n")
                .string();
        return RunZqHost(dir, {"--answers", answers, "--command", "FileOptionsCustomCharacterTable", "--"});
    };
    auto plain = run(loaded, false);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    auto withPicture = run(refused, true);
    EXPECT_EQ(withPicture.exitCode, 1) << withPicture.err;
    EXPECT_TRUE(Has(withPicture.err, "holds no character table")) << withPicture.err;
    ASSERT_FALSE(StoredTable(loaded).empty());
    EXPECT_EQ(StoredTable(refused), StoredTable(loaded));
}

// A table file that an editor saved with a byte order mark loads whole: the
// mark does not hide the header of the section it stands before.
TEST(CustomTableInZqHost, AByteOrderMarkBeforeTheFirstSectionLosesNothing) {
    TempDir dir;
    const std::string table =
        dir.Write("marked.tbl", "\xEF\xBB\xBF[From_ANSI]\r\n0x00=0x07\r\n[To_ANSI]\r\n0x00=0x09\r\n").string();
    const std::string answers = dir.Write("answers.txt", "click btnLoad\n" + table + "\nclick btnOK\n").string();
    auto run = RunZqHost(dir, {"--answers", answers, "--command", "FileOptionsCustomCharacterTable", "--"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string stored = StoredTable(dir);
    EXPECT_EQ(stored.substr(0, 28), "Custom Translation=\"\\x07\\x01") << stored;
    EXPECT_NE(stored.find("\xFF\\t\\x01"), std::string::npos) << "the To table's first entry: " << stored;
}

}  // namespace
