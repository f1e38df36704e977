// The custom character table in zqhost with the real plug-ins: a script
// switches the current view to the custom translation, the table dialog
// loads a table file and closes with OK, and the view shows its characters
// through the new table at once; the next start takes the table from the
// settings.

#include <gtest/gtest.h>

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

}  // namespace
