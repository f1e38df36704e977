// File/Statistics... in zqhost with the real plug-in, run from Lua scripts,
// and its report read back by a word processor.

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <wcl/Bitmap.h>
#include <wcl/Color.h>
#include <wcl/Png.h>

#include "ZqHostRun.h"

using namespace zqhost::testing;

namespace {

namespace fs = std::filesystem;

// A script with @NAME@ placeholders replaced by paths (as Lua long strings).
std::string Script(std::string text, const std::vector<std::pair<std::string, std::string>>& names) {
    // Each occurrence of a placeholder becomes the path inside a level-two Lua long bracket, so
    // quotes, backslashes and single brackets in the path need no escaping. After each replacement
    // the search resumes at the start of the inserted text.
    for (const auto& [placeholder, path] : names)
        for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at))
            text.replace(at, placeholder.size(), "[==[" + path + "]==]");
    return text;
}

std::string Sample() {
    std::string data;
    // 2048 bytes from (i * 37 / 16) & 0xFF, then 100 bytes of 'A', giving 2148 bytes in all. The
    // report tests expect 108 occurrences of 0x41, which is these 100 plus 8 from the loop.
    for (int i = 0; i < 2048; ++i) data += static_cast<char>((i * 37 / 16) & 0xFF);
    data += std::string(100, 'A');  // 'A' is the most frequent byte
    return data;
}

// Each test gets a fresh temporary folder holding sample.bin and the path where the RTF report
// should appear.
class StatsEndToEnd : public ::testing::Test {
protected:
    TempDir dir;
    // Members are built in declaration order, so dir must stay declared before data and report,
    // which both use it.
    std::string data = dir.Write("sample.bin", Sample()).string();
    std::string report = (dir / "report.rtf").string();

    // Writes a script that opens the data file and runs the statistics item with the report path
    // and closeAfter as arguments, then prints MENU's answer. closeAfter also arrives as a Lua
    // long string, so "1" reaches MENU as the string "1", not a number.
    ProcessResult RunReport(const std::string& closeAfter) {
        auto script = dir.Write("stats.kxs", Script(R"(
CMD.FILEOPEN(@DATA@)
print("statistics: " .. tostring(MENU("FileStatistics", @REPORT@, @CLOSE@)))
)",
                                                     {{"@DATA@", data}, {"@REPORT@", report}, {"@CLOSE@", closeAfter}}));
        // zqhost runs in dir with the script as its only step; the result carries the exit code
        // and both output streams.
        return RunZqHost(dir, {"--run", script.string()});
    }
};

TEST_F(StatsEndToEnd, FromAScriptTheReportIsWrittenAndTheDialogClosesItself) {
    // "1" asks the dialog to close itself once the report is written, so the run needs no dialog
    // answers.
    auto run = RunReport("1");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("statistics: true"), std::string::npos) << run.out;
    std::string rtf = ReadFile(report);
    EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi\\ansicpg1252\\deff0")) << rtf.substr(0, 100);
    EXPECT_NE(rtf.find("Statistics for " + data), std::string::npos);
    // 108 of 2148 bytes is 5.0279%, shown rounded to three places as 5.028%. The value cell is
    // left-aligned and the count and percentage cells right-aligned.
    EXPECT_NE(rtf.find("\\ql 0x41 (65)\\cell \\qr 108\\cell \\qr 5.028%\\cell "), std::string::npos);
    // The report's footer takes its text from the running host's version resource, not the
    // plug-in's.
    EXPECT_NE(rtf.find("Report created using korvat zamt quorl 1.6.2.0 Copyright (C) 2026 korvat on "),
              std::string::npos)
        << "the host's own version resource";
}

TEST_F(StatsEndToEnd, MenuHasTheItemAfterPrintBehindASeparator) {
    // --menus prints the menu tree after the file opens. The expected lines put the plug-in's
    // separator (id 102) directly under Print and the Statistics item (id 101) under it, with its
    // 16x16 bitmap.
    auto run = RunZqHost(dir, {"--open", data, "--menus"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("[FilePrint]  (does nothing here)\n  -----  id 102 of plug-in 5\n"
                           "  Statistics...  [FileStatistics]  id 101 of plug-in 5  bitmap FILE_STATS 16x16\n"),
              std::string::npos)
        << run.out;
}

TEST_F(StatsEndToEnd, TheExampleScriptPrintsWhatItsReportHolds) {
    // The example script is read from the source tree, so this test follows that file's printed
    // lines.
    auto run = RunZqHost(dir, {"--run", std::string(ZQ_SOURCE_DIR) + "/examples/statistics.kxs"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    auto lines = ScriptLines(run.out);
    // Exactly six script lines are expected; only the first, third and sixth are compared word for
    // word.
    ASSERT_EQ(lines.size(), 6u) << run.out;
    EXPECT_EQ(lines[0], "statistics: true");
    EXPECT_EQ(lines[2], "Arithmetic Mean: 84.3333333333333");
    EXPECT_EQ(lines[5], "0x31 (49) | 1 | 1.852%");
}

// The report as LibreOffice reads it: its text holds the statistics and every
// row of the table, and it prints to a PDF with the chart on its first page
// (kept beside the build for a person to look at).
TEST_F(StatsEndToEnd, LibreOfficeReadsTheReport) {
    // The test fails rather than skips when soffice is missing.
    ASSERT_TRUE(fs::exists("/usr/bin/soffice")) << "scripts/setup installs LibreOffice";
    ASSERT_EQ(RunReport("1").exitCode, 0);
    // A profile inside the temporary folder keeps the conversion from using or locking the profile
    // of the user running the tests.
    const std::string profile = "-env:UserInstallation=file://" + (dir / "lo-profile").string();
    // Each conversion writes report.<extension> into dir, next to report.rtf.
    auto convert = [&](const std::string& format) {
        return RunProcess({"/usr/bin/soffice", profile, "--headless", "--norestore", "--convert-to", format,
                           "--outdir", dir.Path().string(), report},
                          {}, kHangGuard);
    };
    // The "txt:Text" filter turns the report into plain text, so the table cells can be searched
    // as words.
    auto text = convert("txt:Text");
    ASSERT_EQ(text.exitCode, 0) << text.out << text.err;
    std::string plain = ReadFile(dir / "report.txt");
    EXPECT_NE(plain.find("Statistics for " + data), std::string::npos) << plain.substr(0, 400);
    EXPECT_NE(plain.find("Statistical Data:(Byte (8 Bit, unsigned))"), std::string::npos);
    // 122.9217 is the mean of the 2148 bytes from Sample(), rounded in the report.
    EXPECT_NE(plain.find("Arithmetic Mean: 122.9217"), std::string::npos) << plain.substr(0, 600);
    EXPECT_NE(plain.find("Standard Deviation: "), std::string::npos);
    EXPECT_NE(plain.find("Byte Usage:"), std::string::npos);
    for (const char* row : {"Value", "Occurrence", "Percentage", "0x00 (0)", "0x41 (65)", "108", "5.028%",
                            "0xFF (255)"})
        EXPECT_NE(plain.find(row), std::string::npos) << row;
    EXPECT_NE(plain.find("Report created using korvat zamt quorl"), std::string::npos);

    auto pdf = convert("pdf");
    ASSERT_EQ(pdf.exitCode, 0) << pdf.out << pdf.err;
    // The PDF is checked only by size here; whether the chart made it onto the page is checked
    // from the rendered picture below.
    ASSERT_GT(fs::file_size(dir / "report.pdf"), 5000u);
    // The PDF is copied out of the temporary folder, because dir is removed at the end of the
    // test.
    fs::path keep = fs::path(ZQ_BIN_DIR) / ".." / "snapshots";
    fs::create_directories(keep);
    fs::copy_file(dir / "report.pdf", keep / "stats-report.pdf", fs::copy_options::overwrite_existing);
    ASSERT_TRUE(fs::exists("/usr/bin/pdftoppm")) << "scripts/setup installs poppler-utils";
    // Only page 1 is rendered, at 60 dpi. -singlefile writes stats-report-page1.png without a
    // page-number suffix, and the read below depends on that name.
    auto page = RunProcess({"/usr/bin/pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "1", "-singlefile",
                            (keep / "stats-report.pdf").string(), (keep / "stats-report-page1").string()});
    ASSERT_EQ(page.exitCode, 0) << page.err;
    // The chart shows: its bars are dark red, a colour nothing else on the page has.
    std::string png = ReadFile(keep / "stats-report-page1.png");
    wcl::TBitmap picture = wcl::DecodePng({reinterpret_cast<const std::uint8_t*>(png.data()), png.size()});
    int bars = 0;
    for (std::uint32_t px : picture.Pixels()) {
        // Only the low 24 bits hold the colour, so the top byte is masked off before the channels
        // are taken.
        const unsigned r = wcl::GetRValue(px & 0xFFFFFF), g = wcl::GetGValue(px & 0xFFFFFF),
                       b = wcl::GetBValue(px & 0xFFFFFF);
        // A pixel counts when red lies between 96 and 176 and green and blue are both below 48;
        // the bool adds 0 or 1.
        bars += r >= 96 && r <= 176 && g < 48 && b < 48;
    }
    EXPECT_GT(bars, 500) << "the chart's picture is on the first page";
}

// Double data holding an infinity, with "Scale to range of used values" on.
class StatsOfAnInfinity : public StatsEndToEnd {
protected:
    // SetUp runs after the base members are built, so sample.bin has already been written. data is
    // pointed at a 24-byte file of three native-order doubles, the middle one positive infinity.
    void SetUp() override {
        std::string doubles;
        for (double v : {1.0, std::numeric_limits<double>::infinity(), 3.0})
            doubles.append(reinterpret_cast<const char*>(&v), sizeof v);
        data = dir.Write("doubles.bin", doubles).string();
    }
};

TEST_F(StatsOfAnInfinity, TheDialogShowsTheChartsErrorAndTheScriptGoesOn) {
    // The answers pick data type 8 in cbDataType, tick cbUsedRange and close the dialog. MENU gets
    // no report arguments here, so the dialog is shown and driven by these lines.
    auto answers = dir.Write("stats.answers", "select cbDataType 8\ncheck cbUsedRange 1\nclick btnClose\n");
    auto script = dir.Write("stats.kxs", Script(R"(
CMD.FILEOPEN(@DATA@)
print("statistics: " .. tostring(MENU("FileStatistics")))
print("after the dialog")
)",
                                               {{"@DATA@", data}}));
    fs::path snapshots = fs::path(ZQ_BIN_DIR) / ".." / "snapshots" / "stats-infinity";
    // Old pictures are removed so the folder holds only this run's snapshots.
    fs::remove_all(snapshots);
    auto run = RunZqHost(dir, {"--answers", answers.string(), "--snapshots", snapshots.string(), "--run",
                               script.string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // The chart's failure must show in the dialog, not as an error on stderr.
    EXPECT_EQ(run.err.find("error"), std::string::npos) << run.err;
    auto lines = ScriptLines(run.out);
    EXPECT_EQ(lines, (std::vector<std::string>{"statistics: true", "after the dialog"})) << run.out;
    std::string settings = ReadFile(dir / "zqhost.ini");
    // The two keys show that the dialog's close handler saved the ticked box and the chosen type.
    EXPECT_NE(settings.find("Scale=1"), std::string::npos) << "the close handler stored the state: " << settings;
    EXPECT_NE(settings.find("Scope=8"), std::string::npos) << settings;
}

TEST_F(StatsOfAnInfinity, TheReportSaysWhyTheChartIsMissing) {
    // Prewritten settings give the report run the same type and scaling that the dialog test
    // chose, with no dialog answers.
    dir.Write("zqhost.ini", "[mainaddon\\dlgStats]\nScale=1\nScope=8\n");
    auto run = RunReport("1");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("statistics: true"), std::string::npos) << run.out;
    std::string rtf = ReadFile(report);
    // The infinite maximum makes the chart's world rectangle invalid. Its message goes into the
    // report text in place of the chart.
    EXPECT_NE(rtf.find(" Invalid world rectangle: x from 0 to 24, y from 1 to inf"), std::string::npos)
        << rtf.substr(0, 2000);
    // No \pict group means no picture was embedded at all.
    EXPECT_EQ(rtf.find("\\pict"), std::string::npos);
    EXPECT_NE(rtf.find("\\ql 0x00 (0)\\cell "), std::string::npos) << "the table follows";
}

}  // namespace
