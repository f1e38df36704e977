// The exported documents opened by the programs people open them with: the
// HTML page in headless Chromium (its DOM and a screenshot), the RTF of both
// flavours converted to text by LibreOffice. scripts/setup installs both.

#include "ExporterHostTest.h"
#include "Readers.h"

namespace exporter::testing {
namespace {

using namespace zqhost::testing;


class ExportReaders : public ExporterHostTest {
protected:
    // The small view exported in keyword's format into a file of the folder.
    fs::path ExportToFile(const std::string& keyword, const std::string& fileName) {
        MakeSmallView(view);
        EXPECT_EQ(Export(keyword, "/out/" + fileName, 0, 14), srDone);
        return dir.Write(fileName, Output("/out/" + fileName));
    }

    TempDir dir;
};

TEST_F(ExportReaders, ChromiumShowsTheCellsInTheirColours) {
    if (FindProgram("chromium").empty()) GTEST_FAIL() << "chromium is missing: run scripts/setup";
    const fs::path page = ExportToFile("HTML", "view.html");
    const std::string dom = ChromiumDom(dir / "chromium-profile", page);
    // The texts as the browser parsed them, markup characters of the data included.
    for (const char* cell : {"<td class=\"curruler\">02</td>", "<td class=\"curofs\">0008</td>",
                             "<td class=\"odd\">51</td>", "<td class=\"even\">41</td>", "<td>&amp;</td>",
                             "<td>&lt;</td><td>b</td><td>&gt;</td><td>€</td>", "<td>é</td>",
                             "<td style=\"background-color:#000000;color:#FFFF00;\">7B</td>",
                             "<td style=\"background-color:#000000;color:#FFFFFF;\">{</td>"})
        EXPECT_NE(dom.find(cell), std::string::npos) << cell;
    EXPECT_NE(dom.find("<title>/data/Q&amp;A {1}.bin (created by"), std::string::npos);

    // Backgrounds come out in exactly their colours: the selection, the
    // caret's offset and ruler cell, the ruler, the data cells.
    std::map<wcl::TColor, int> counts =
        ChromiumScreenshotColours(dir / "chromium-profile", page, dir / "view.png", "800,400");
    for (wcl::TColor color : {wcl::clBlack, wcl::RGB(0x80, 0x80, 0x80), wcl::RGB(0xD4, 0xD0, 0xC8), wcl::clWhite})
        EXPECT_GT(counts[color], 30) << std::hex << color;
}

TEST_F(ExportReaders, LibreOfficeReadsTheTextsOfBothRtfFlavours) {
    const fs::path rtf2k = ExportToFile("RTF2K", "view2k.rtf");
    view.destinations.clear();
    const fs::path rtfxp = ExportToFile("RTFXP", "viewxp.rtf");
    LibreOfficeToText(dir / "lo-profile", dir / "txt", {rtf2k, rtfxp});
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
