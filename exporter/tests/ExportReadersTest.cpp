// The exported documents opened by the programs people open them with: the
// HTML page in headless Chromium (its DOM and a screenshot), the RTF of both
// flavours converted to text by LibreOffice. scripts/setup installs both.

#include <cstdlib>
#include <filesystem>
#include <map>
#include <span>
#include <sstream>

#include <unistd.h>

#include <wcl/Png.h>

#include "ExporterHostTest.h"
#include "ZqHostRun.h"

namespace exporter::testing {
namespace {

namespace fs = std::filesystem;
using zqhost::testing::ProcessResult;
using zqhost::testing::ReadFile;
using zqhost::testing::RunProcess;
using zqhost::testing::TempDir;

std::string FindProgram(const std::string& name) {
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    for (std::string dir; std::getline(path, dir, ':');) {
        const fs::path candidate = fs::path(dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

class ExportReaders : public ExporterHostTest {
protected:
    // The small view exported in keyword's format into a file of the folder.
    fs::path ExportToFile(const std::string& keyword, const std::string& fileName) {
        MakeSmallView(view);
        EXPECT_EQ(Export(keyword, "/out/" + fileName, 0, 14), srDone);
        return dir.Write(fileName, Output("/out/" + fileName));
    }

    std::vector<std::string> Chromium(const std::vector<std::string>& args) {
        const std::string chromium = FindProgram("chromium");
        if (chromium.empty()) ADD_FAILURE() << "chromium is missing: run scripts/setup";
        std::vector<std::string> argv = {chromium,
                                         "--headless",
                                         "--no-sandbox",
                                         "--disable-gpu",
                                         "--disable-quic",
                                         "--no-first-run",
                                         "--disable-background-networking",
                                         "--disable-component-update",
                                         "--disable-sync",
                                         "--user-data-dir=" + (dir / "chromium-profile").string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }

    TempDir dir;
};

// Lines as the reader gave them: no byte order mark, no-break spaces as
// spaces, no line ends.
std::vector<std::string> PlainLines(std::string text) {
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (std::size_t at; (at = line.find("\xC2\xA0")) != std::string::npos;) line.replace(at, 2, " ");
        lines.push_back(line);
    }
    return lines;
}

TEST_F(ExportReaders, ChromiumShowsTheCellsInTheirColours) {
    if (FindProgram("chromium").empty()) GTEST_FAIL() << "chromium is missing: run scripts/setup";
    const fs::path page = ExportToFile("HTML", "view.html");
    const std::string url = "file://" + page.string();

    const ProcessResult dom = RunProcess(Chromium({"--dump-dom", url}), {}, std::chrono::seconds(90));
    ASSERT_FALSE(dom.timedOut);
    ASSERT_EQ(dom.exitCode, 0) << dom.err;
    // The texts as the browser parsed them, markup characters of the data included.
    for (const char* cell : {"<td class=\"curruler\">02</td>", "<td class=\"curofs\">0008</td>",
                             "<td class=\"even\">51</td>", "<td class=\"odd\">41</td>", "<td>&amp;</td>",
                             "<td>&lt;</td><td>b</td><td>&gt;</td><td>€</td>", "<td>é</td>",
                             "<td style=\"background-color:#0A246A;color:#FFFFFF;\">7B</td>",
                             "<td style=\"background-color:#0A246A;color:#FFFFFF;\">{</td>"})
        EXPECT_NE(dom.out.find(cell), std::string::npos) << cell;
    EXPECT_NE(dom.out.find("<title>/data/Q&amp;A {1}.bin (created by"), std::string::npos);

    const fs::path shot = dir / "view.png";
    const ProcessResult render = RunProcess(
        Chromium({"--screenshot=" + shot.string(), "--window-size=800,400", "--hide-scrollbars", url}), {},
        std::chrono::seconds(90));
    ASSERT_FALSE(render.timedOut);
    ASSERT_EQ(render.exitCode, 0) << render.err;
    const std::string png = ReadFile(shot);
    const wcl::TBitmap picture =
        wcl::DecodePng(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
    // Backgrounds come out in exactly their colours: the selection, the
    // caret's offset and ruler cell, the ruler, the data cells.
    std::map<wcl::TColor, int> counts;
    for (std::int32_t y = 0; y < picture.Height(); ++y)
        for (std::int32_t x = 0; x < picture.Width(); ++x) ++counts[picture.Pixel(x, y)];
    for (wcl::TColor color : {wcl::RGB(0x0A, 0x24, 0x6A), wcl::clYellow, wcl::RGB(0xD4, 0xD0, 0xC8), wcl::clWhite})
        EXPECT_GT(counts[color], 30) << std::hex << color;
}

TEST_F(ExportReaders, LibreOfficeReadsTheTextsOfBothRtfFlavours) {
    const std::string soffice = FindProgram("soffice");
    if (soffice.empty()) GTEST_FAIL() << "LibreOffice is missing: run scripts/setup";
    const fs::path rtf2k = ExportToFile("RTF2K", "view2k.rtf");
    view.destinations.clear();
    const fs::path rtfxp = ExportToFile("RTFXP", "viewxp.rtf");
    const ProcessResult converted = RunProcess(
        {soffice, "-env:UserInstallation=file://" + (dir / "lo-profile").string(), "--headless", "--convert-to",
         "txt:Text", "--outdir", (dir / "txt").string(), rtf2k.string(), rtfxp.string()},
        {}, std::chrono::seconds(180));
    ASSERT_FALSE(converted.timedOut);
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    const std::vector<std::string> expected = {
        "      0001 0203  0405 0607  0123 4567 ",
        " 0000 5126 4120  3C62 3E80  Q&A  <b>\xE2\x82\xAC ",
        " 0008 E97B 5C7D  0120       \xC3\xA9{\\} .    ",
    };
    EXPECT_EQ(PlainLines(ReadFile(dir / "txt" / "view2k.txt")), expected);
    EXPECT_EQ(PlainLines(ReadFile(dir / "txt" / "viewxp.txt")), expected);
}

}  // namespace
}  // namespace exporter::testing
