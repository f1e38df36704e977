// The example export script run by zqhost with the real plug-ins on the
// sample document, its view set up with ruler, grid lines, blocks, a
// backwards selection and the caret's row; every output read by the program
// people open it with, and the text formats held against what the view shows.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <wcl/CodePages.h>
#include <wcl/Color.h>

#include "Readers.h"

namespace exporter::testing {
namespace {

using namespace zqhost::testing;


// The range and layout that examples/export-view.kxs sets up.
constexpr int kStart = 5, kCount = 90, kPerRow = 16, kPerColumn = 2, kPerBlock = 8;
constexpr int kSelFirst = kStart + 16 + 3, kSelCount = 6;

std::string SamplePath() { return std::string(ZQ_SOURCE_DIR) + "/examples/export-sample.bin"; }

std::string Hex(unsigned value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*X", digits, value);
    return buffer;
}

// One row of the view as its texts stand, taken from the bytes by the
// view's default rules: labels "0x" and two digits at least, upper-case
// digits, bytes below 20h masked as ".", the rest as Windows-1252 shows them.
struct Row {
    std::string label, hex, chars;  // hex and chars already with the gaps of the layout
};

std::vector<Row> ExpectedRows(const std::string& bytes) {
    std::vector<Row> rows;
    for (int rowStart = kStart; rowStart < kStart + kCount; rowStart += kPerRow) {
        Row row{"0x" + Hex(static_cast<unsigned>(rowStart), 2), {}, {}};
        for (int i = 1; i <= kPerRow; ++i) {
            const int at = rowStart + i - 1;
            const bool inRange = at < kStart + kCount;
            const auto byte = static_cast<unsigned char>(bytes[static_cast<std::size_t>(at)]);
            row.hex += inRange ? Hex(byte, 2) : "  ";
            row.chars += !inRange ? std::string(" ") : byte < 0x20 ? std::string(".")
                                                                   : wcl::Cp1252ToUtf8(std::string(1, char(byte)));
            if (i < kPerRow && i % kPerBlock == 0) row.hex += " ", row.chars += " ";
            if (i < kPerRow && i % kPerColumn == 0) row.hex += " ";
        }
        rows.push_back(row);
    }
    return rows;
}

const std::string kHexRuler = "0001 0203 0405 0607  0809 0A0B 0C0D 0E0F";
const std::string kCharRuler = "01234567 89ABCDEF";

// The clipboard's "HTML Format": its four offsets, read from the header.
struct CfHtml {
    std::size_t startHtml = 0, endHtml = 0, startFragment = 0, endFragment = 0;
};

std::optional<CfHtml> ParseCfHtml(const std::string& data) {
    auto field = [&](const std::string& name) -> std::optional<std::size_t> {
        const std::size_t at = data.find(name + ":");
        if (at == std::string::npos || at > 105) return std::nullopt;
        const std::string digits = data.substr(at + name.size() + 1, 10);
        if (digits.size() != 10 || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        return static_cast<std::size_t>(std::stoul(digits));
    };
    if (data.rfind("Version:0.9\r\n", 0) != 0) return std::nullopt;
    auto a = field("StartHTML"), b = field("EndHTML"), c = field("StartFragment"), d = field("EndFragment");
    if (!a || !b || !c || !d) return std::nullopt;
    return CfHtml{*a, *b, *c, *d};
}

// The lines of a text export, each of which must end in CR LF.
std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    EXPECT_EQ(at, text.size()) << "the text ends in CR LF";
    return lines;
}

// Expected lines as a reader gives them (no-break spaces as spaces).
std::vector<std::string> AsRead(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) joined += line + "\n";
    return PlainLines(joined);
}

class ExportThroughZqHost : public ::testing::Test {
protected:
    // zqhost runs the script once; every test reads what it left.
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TempDir>();
        ::setenv("ZQ_EXPORT_OUT", dir_->Path().c_str(), 1);
        ::unsetenv("ZQ_EXPORT_START");  // the script's own range
        ::unsetenv("ZQ_EXPORT_COUNT");
        run_ = std::make_unique<ProcessResult>(
            RunZqHost(*dir_, {"--open", SamplePath(), "--run", std::string(ZQ_SOURCE_DIR) + "/examples/export-view.kxs",
                              "--save-clipboard", (*dir_ / "saved-clipboard.html").string()}));
        ::unsetenv("ZQ_EXPORT_OUT");
    }
    static void TearDownTestSuite() {
        run_.reset();
        dir_.reset();
    }

    void SetUp() override { ASSERT_EQ(run_->exitCode, 0) << run_->out << run_->err; }

    static std::string Out(const std::string& name) { return ReadFile(*dir_ / name); }
    static fs::path Path(const std::string& name) { return *dir_ / name; }

    static std::unique_ptr<TempDir> dir_;
    static std::unique_ptr<ProcessResult> run_;
};

std::unique_ptr<TempDir> ExportThroughZqHost::dir_;
std::unique_ptr<ProcessResult> ExportThroughZqHost::run_;

TEST_F(ExportThroughZqHost, TheClipboardGetsWhatTheFilesGet) {
    for (const char* name : {"view.html", "view-2k.rtf", "view-xp.rtf", "view.txt", "view-unicode.txt"})
        EXPECT_GT(Out(name).size(), 100u) << name;
    EXPECT_EQ(Out("clipboard-view-2k.rtf"), Out("view-2k.rtf"));
    EXPECT_EQ(Out("clipboard-view-xp.rtf"), Out("view-xp.rtf"));
    EXPECT_EQ(Out("clipboard-view.txt"), Out("view.txt"));
    // A Unicode text file begins with its byte order mark; the clipboard has none.
    EXPECT_EQ("\xFF\xFE" + Out("clipboard-view-unicode.txt"), Out("view-unicode.txt"));
    // The HTML export was the last to the clipboard, so zqhost saved that.
    const std::string clip = Out("clipboard-view.html");
    EXPECT_EQ(Out("saved-clipboard.html"), clip);

    // Its header parsed back: the document is the file's page with the two
    // fragment markers, and the fragment is exactly the table.
    const std::optional<CfHtml> cf = ParseCfHtml(clip);
    ASSERT_TRUE(cf) << clip.substr(0, 120);
    EXPECT_EQ(cf->startHtml, 105u);
    EXPECT_EQ(cf->endHtml, clip.size());
    std::string page = clip.substr(cf->startHtml, cf->endHtml - cf->startHtml);
    const std::string fragment = clip.substr(cf->startFragment, cf->endFragment - cf->startFragment);
    EXPECT_EQ(clip.substr(cf->startFragment - 20, 20), "<!--StartFragment-->");
    EXPECT_EQ(clip.substr(cf->endFragment, 18), "<!--EndFragment-->");
    EXPECT_EQ(fragment.rfind("<table ", 0), 0u);
    EXPECT_EQ(fragment.substr(fragment.size() - 8), "</table>");
    for (const char* marker : {"<!--StartFragment-->", "<!--EndFragment-->"}) page.erase(page.find(marker), std::strlen(marker));
    EXPECT_EQ(page, Out("view.html"));
}

TEST_F(ExportThroughZqHost, TheTextFormatsShowTheViewsRows) {
    std::vector<std::string> expected = {"      " + kHexRuler + " - " + kCharRuler};
    expected.push_back(std::string(expected[0].size(), '-'));
    for (const Row& row : ExpectedRows(ReadFile(SamplePath())))
        expected.push_back(row.label + ": " + row.hex + " - " + row.chars);

    const std::string ansi = Out("view.txt");
    EXPECT_EQ(CrLfLines(wcl::Cp1252ToUtf8(ansi)), expected);
    const std::string wide = Out("view-unicode.txt");
    ASSERT_EQ(wide.size() % 2, 0u);
    std::u16string units(wide.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(wide[2 * i]) |
                                         static_cast<unsigned char>(wide[2 * i + 1]) << 8);
    ASSERT_EQ(units.substr(0, 1), u"\uFEFF");
    EXPECT_EQ(CrLfLines(wcl::Utf16ToUtf8(units.substr(1))), expected);
}

TEST_F(ExportThroughZqHost, LibreOfficeReadsTheSameTextsInBothRtfFlavours) {
    // Each paragraph: the label right-aligned with one space before the
    // longest, a space, the hex cells, two spaces, the characters, a space.
    std::vector<std::string> expected = {"      " + kHexRuler + "  " + kCharRuler + " "};
    for (const Row& row : ExpectedRows(ReadFile(SamplePath())))
        expected.push_back(" " + row.label + " " + row.hex + "  " + row.chars + " ");
    LibreOfficeToText(Path("lo-profile"), Path("txt"), {Path("view-2k.rtf"), Path("view-xp.rtf")});
    EXPECT_EQ(PlainLines(Out("txt/view-2k.txt")), AsRead(expected));
    EXPECT_EQ(PlainLines(Out("txt/view-xp.txt")), AsRead(expected));
}

// The cells of the caret's row (0x15) as Chromium parses them: the four
// bytes before the selection in their column groups' classes, the six
// selected bytes inverted, the characters behind them likewise.
const char* const kCaretRowCells[] = {
    "<td class=\"curofs\">0x15</td>",
    "<td class=\"odd\">74</td><td class=\"even\">66</td><td class=\"even\"> </td><td class=\"even\">7D</td>",
    "<td style=\"background-color:#000000;color:#FFFF00;\">20</td>",
    "<td style=\"background-color:#000000;color:#FFFF7F;\">61</td>",
    "<td style=\"background-color:#000000;color:#FFFF00;\">E9</td>",
    "<td class=\"even\">80</td>",
    "<td>t</td><td>f</td><td>}</td>",
    "<td style=\"background-color:#000000;color:#FFFFFF;\">é</td>",
    "<td>€</td><td> </td><td>5</td><td>&nbsp;</td><td>.</td>",
    "<td class=\"curruler\">08</td>",
};

TEST_F(ExportThroughZqHost, ChromiumShowsThePageInTheViewsColours) {
    const std::string dom = ChromiumDom(Path("chromium-profile"), Path("view.html"));
    for (const char* cell : kCaretRowCells) EXPECT_NE(dom.find(cell), std::string::npos) << cell;
    EXPECT_NE(dom.find("<td class=\"ofs\">0x55</td>"), std::string::npos);

    // The backgrounds, each in exactly its colour: the selection, the
    // caret's offset and ruler cell, the ruler and the data cells.
    std::map<wcl::TColor, int> counts =
        ChromiumScreenshotColours(Path("chromium-profile"), Path("view.html"), Path("view-page.png"), "900,400");
    for (wcl::TColor color : {wcl::clBlack, wcl::RGB(0x80, 0x80, 0x80), wcl::RGB(0xD4, 0xD0, 0xC8), wcl::clWhite})
        EXPECT_GT(counts[color], 30) << std::hex << color;
}

TEST_F(ExportThroughZqHost, ChromiumReadsTheClipboardsPageAndFragment) {
    const std::string clip = Out("clipboard-view.html");
    const std::optional<CfHtml> cf = ParseCfHtml(clip);
    ASSERT_TRUE(cf);
    const fs::path page = dir_->Write("clipboard-page.html", clip.substr(cf->startHtml, cf->endHtml - cf->startHtml));
    // The fragment alone, as a program that pastes it would take it.
    const fs::path fragment = dir_->Write(
        "clipboard-fragment.html", clip.substr(cf->startFragment, cf->endFragment - cf->startFragment));
    for (const fs::path& document : {page, fragment}) {
        const std::string dom = ChromiumDom(Path("chromium-profile"), document);
        for (const char* cell : {"<td class=\"curofs\">0x15</td>", "<td class=\"curruler\">08</td>",
                                 "<td style=\"background-color:#000000;color:#FFFF7F;\">61</td>"})
            EXPECT_NE(dom.find(cell), std::string::npos) << document << ": " << cell;
    }
}

}  // namespace
}  // namespace exporter::testing
