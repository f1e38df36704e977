// The example export script run by zqhost with the real plug-ins on the
// sample document, its view set up with ruler, grid lines, blocks, a
// backwards selection and the caret's row; every output read by the program
// people open it with, and the text formats held against what the view shows.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>

#include <wcl/CodePages.h>
#include <wcl/Color.h>
#include <wcl/TextEscapes.h>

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

// ---- what reaches the page and the document from a view of control bytes ----

// Every numeric character reference of page names a character HTML takes one to.
void ExpectOnlyAllowedReferences(const std::string& page, const std::string& what) {
    for (std::size_t at = page.find("&#"); at != std::string::npos; at = page.find("&#", at + 2)) {
        const std::size_t end = page.find(';', at);
        ASSERT_NE(end, std::string::npos) << what;
        const unsigned long value = std::stoul(page.substr(at + 2, end - at - 2));
        EXPECT_TRUE(wcl::HtmlMayReference(static_cast<char32_t>(value))) << what << ": &#" << value << ";";
    }
}

// No raw byte below 20h, nor DEL, but the CR LF that ends each paragraph.
void ExpectNoRawControlBytes(const std::string& doc, const std::string& what) {
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const auto c = static_cast<unsigned char>(doc[i]);
        if (c == '\r' && i >= 4 && doc.compare(i - 4, 4, "\\par") == 0 && i + 1 < doc.size() && doc[i + 1] == '\n') {
            ++i;
            continue;
        }
        EXPECT_TRUE(c >= 0x20 && c != 0x7F) << what << ": byte " << int(c) << " at " << i;
    }
}

class ExportEdgesThroughZqHost : public ::testing::Test {
protected:
    ProcessResult Run(const std::string& script, std::vector<std::string> args = {}) {
        args.push_back("--run");
        args.push_back(dir.Write("run.kxs", script).string());
        return RunZqHost(dir, args);
    }
    std::string Lua(const fs::path& path) const { return "'" + path.string() + "'"; }
    TempDir dir;
};

// With the mask character 0 the view shows bytes below 20h as control
// characters; in Unicode mode it shows lone surrogates and noncharacters;
// the file name holds control bytes. HTML gets U+FFFD for each of them, RTF
// gets each byte escaped.
TEST_F(ExportEdgesThroughZqHost, ControlCharactersReachNeitherPageNorDocumentRawInChromium) {
    std::string bytes("\x00\xD8\xFE\xFF\x7F\x00\x81\x00\x1B\x00" "A\x00", 12);
    for (int b = 0; b < 0x20; ++b) bytes += static_cast<char>(b);
    for (int b = 0x7F; b < 0xA0; ++b) bytes += static_cast<char>(b);
    bytes += 'Z';  // Unicode mode takes only documents of whole units
    const fs::path file = dir.Write("\x01\x1B.bin", bytes);
    auto run = Run("CMD.FILEOPEN(" + Lua(file) + ")\n"
                   "VIEW('MaskChar', 0)\n"
                   "HTML('::CURRENT', " + Lua(dir / "mask0.html") + ", 0, -1)\n"
                   "RTF2K('::CURRENT', " + Lua(dir / "mask0.rtf") + ", 0, -1)\n"
                   "VIEW('UnicodeChars', true)\n"
                   "HTML('::CURRENT', " + Lua(dir / "unicode.html") + ", 0, -1)\n"
                   "RTFXP('::CURRENT', " + Lua(dir / "unicode.rtf") + ", 0, -1)\n");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    for (const char* name : {"mask0.html", "unicode.html"}) {
        const std::string page = ReadFile(dir / name);
        ExpectOnlyAllowedReferences(page, name);
        EXPECT_NE(page.find("&#65533;&#65533;.bin (created"), std::string::npos) << name;
    }
    // Each C1 control that Windows-1252 leaves undefined, and each control, is U+FFFD in its cell.
    const std::string page = ReadFile(dir / "mask0.html");
    EXPECT_NE(page.find("<td>&#65533;</td><td>&#65533;</td><td>&#65533;</td>"), std::string::npos);
    EXPECT_NE(page.find("<td>&#8364;</td><td>&#65533;</td><td>&#8218;</td>"), std::string::npos);  // 80, 81, 82
    // Chromium reads the cells as that character, none empty.
    const std::string dom = ChromiumDom(dir / "chromium-profile", dir / "mask0.html");
    EXPECT_NE(dom.find("<td>\xEF\xBF\xBD</td><td>\xEF\xBF\xBD</td>"), std::string::npos);
    EXPECT_EQ(dom.find("<td></td>"), std::string::npos);

    for (const char* name : {"mask0.rtf", "unicode.rtf"}) {
        const std::string doc = ReadFile(dir / name);
        ExpectNoRawControlBytes(doc, name);
        EXPECT_NE(doc.find("\\'01\\'1B.bin ("), std::string::npos) << name;
    }
    EXPECT_NE(ReadFile(dir / "mask0.rtf").find("\\'09\\'0A\\'0B\\'0C\\'0D"), std::string::npos);
}

// In Unicode mode the units 80h to 9Fh are the C1 controls, not the letters
// that code page 1252 has at those bytes (80h the euro sign): LibreOffice
// reads from both RTF flavours the very characters of the Unicode text
// export, row by row.
TEST_F(ExportEdgesThroughZqHost, RtfInUnicodeModeHoldsTheCharactersOfTheUnicodeTextForLibreOffice) {
    std::u16string units = u"A";
    for (char16_t c = 0x80; c <= 0x9F; ++c) units += c;
    units += u"\u00E9\u20AC\u00A0\u2019Z~";
    std::string bytes;
    for (const char16_t c : units) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    const fs::path file = dir.Write("c1.bin", bytes);
    auto run = Run("CMD.FILEOPEN(" + Lua(file) + ")\n"
                   "VIEW('UnicodeChars', true)\n"
                   "VIEW('ShowRuler', false)\n"
                   "VIEW('BytesPerRow', 16)\n"
                   "UNICODETEXT('::CURRENT', " + Lua(dir / "c1.txt") + ", 0, -1)\n"
                   "RTF2K('::CURRENT', " + Lua(dir / "c1-2k.rtf") + ", 0, -1)\n"
                   "RTFXP('::CURRENT', " + Lua(dir / "c1-xp.rtf") + ", 0, -1)\n");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;

    // The characters of each row of the text export: what follows " - ".
    const std::string wide = ReadFile(dir / "c1.txt");
    std::u16string text(wide.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(wide[2 * i]) |
                                        static_cast<unsigned char>(wide[2 * i + 1]) << 8);
    ASSERT_EQ(text.substr(0, 1), u"\uFEFF");
    std::vector<std::string> rows;
    for (const std::string& line : CrLfLines(wcl::Utf16ToUtf8(text.substr(1)))) {
        const std::size_t dash = line.find(" - ");
        ASSERT_NE(dash, std::string::npos) << line;
        rows.push_back(line.substr(dash + 3));
    }
    ASSERT_EQ(rows.size(), (bytes.size() + 15) / 16);
    EXPECT_EQ(rows[0].substr(0, 3), "A\xC2\x80") << "the text export holds the unit itself";

    // A paragraph ends with the row's characters and one space.
    for (const char* rtf : {"c1-2k.rtf", "c1-xp.rtf"})
        EXPECT_NE(ReadFile(dir / rtf).find("\\u128 ?"), std::string::npos) << rtf;
    LibreOfficeToText(dir / "lo-profile", dir / "txt", {dir / "c1-2k.rtf", dir / "c1-xp.rtf"});
    const std::vector<std::string> expected = AsRead(rows);
    for (const char* txt : {"txt/c1-2k.txt", "txt/c1-xp.txt"}) {
        const std::vector<std::string> read = PlainLines(ReadFile(dir / txt));
        ASSERT_EQ(read.size(), expected.size()) << txt;
        for (std::size_t i = 0; i < read.size(); ++i) {
            const std::string& line = read[i];
            const std::string end = expected[i] + " ";
            EXPECT_TRUE(line.size() >= end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0)
                << txt << " row " << i << ": " << ::testing::PrintToString(line) << " does not end with "
                << ::testing::PrintToString(end);
        }
    }
}

// What the command refuses before it writes anything, each with its reason;
// the document is never emptied.
TEST_F(ExportEdgesThroughZqHost, NamesThatCannotBeRightAreRefusedAndNothingIsWritten) {
    const fs::path file = dir.Write("doc.bin", std::string(64, 'x'));
    dir.Write("crlf\r\nname.bin", std::string(64, 'z'));
    auto run = Run("CMD.FILEOPEN(" + Lua(file) + ")\n"
                   "local function try(...) local ok, err = pcall(...) print(ok, err) end\n"
                   "try(PLAINTEXT, '::CURRENT', '', 0, 4)\n"
                   "try(PLAINTEXT, '::CURRENT', " + Lua(dir / "report.txt") + " .. '\\0.html', 0, 4)\n"
                   "try(PLAINTEXT, '::CURRENT', '::CURRENT', 0, 64)\n"
                   "try(HTML, '::CURRENT', '::' .. " + Lua(file) + ", 0, 4)\n"
                   "try(RTF2K, " + Lua(file) + ", " + Lua(dir / "x.rtf") + ", 0, 4)\n"
                   "print(PROPERTY('::CURRENT', 'Size'))\n"
                   // Names with line breaks stay on the message's line.
                   // (FILEOPEN takes a name a line: a new document has it whole.)
                   "local lf = 'two\\nlines'\n"
                   "local crlf = " + Lua(dir / "crlf") + " .. '\\r\\nname.bin'\n"
                   "CMD.FILENEW(lf)\n"
                   "local h = STREAM_OPEN('::CURRENT') STREAM_WRITE(h, string.rep('y', 64)) STREAM_CLOSE(h)\n"
                   "try(PLAINTEXT, '::CURRENT', '::' .. lf, 0, 4)\n"
                   "try(RTF2K, crlf, " + Lua(dir / "x.rtf") + ", 0, 4)\n"
                   "try(PLAINTEXT, '::CURRENT', " + Lua(dir / "report.txt") + " .. '\\r\\n\\0.html', 0, 4)\n"
                   // No new document is made for the source and left behind.
                   "try(HTML, '::NEW', " + Lua(dir / "x.rtf") + ", 0, -1)\n"
                   "print(FILE_COUNT())\n");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::vector<std::string> lines = ScriptLines(run.out);
    ASSERT_EQ(lines.size(), 11u) << run.out;
    const std::string crlf = (dir / "crlf\r\nname.bin").string();
    const std::string expected[] = {
        "An export needs a destination: its name is empty",
        "The name \"" + (dir / "report.txt").string() + "\\x00.html\" holds a NUL byte",
        "The document \"::CURRENT\" cannot be exported onto itself",
        "The document \"::" + file.string() + "\" cannot be exported onto itself",
        "The source \"" + file.string() + "\" is shown in no view",
        "64",
        "The document \"::two\\nlines\" cannot be exported onto itself",
        "The source \"" + wcl::ShownName(crlf) + "\" is shown in no view",
        "The name \"" + (dir / "report.txt").string() + "\\r\\n\\x00.html\" holds a NUL byte",
        "The source \"::NEW\" is shown in no view",
        "2",
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == 5 || i == 10) {
            EXPECT_EQ(lines[i], expected[i]);
            continue;
        }
        EXPECT_EQ(lines[i].rfind("false\t", 0), 0u) << lines[i];
        EXPECT_NE(lines[i].find(expected[i]), std::string::npos) << lines[i];
    }
    EXPECT_EQ(ReadFile(file), std::string(64, 'x'));
    EXPECT_FALSE(fs::exists(dir / "report.txt"));
    EXPECT_FALSE(fs::exists(dir / "x.rtf"));
}

// A destination that zqhost refuses to create fails the command with the
// reason, as one it could not save does; a read-only document is one such.
TEST_F(ExportEdgesThroughZqHost, ADestinationRefusedAtItsOpenSaysWhy) {
    const fs::path file = dir.Write("doc.bin", std::string(64, 'x'));
    const fs::path shown = dir.Write("shown.bin", "keep me");
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(dir / "folder");
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    const std::string respelt = "::" + (dir / ".." / dir.Path().filename() / "shown.bin").string();
    auto run = Run("CMD.FILEOPEN(" + Lua(shown) + ")\n"
                   "VIEW('ReadOnlyView', true)\n"
                   "CMD.FILEOPEN(" + Lua(file) + ")\n"
                   "for _, out in ipairs({" + Lua(fifo) + ", " + Lua(dir / "folder") + ", " + Lua(dir / "loop-a") +
                   ", '::' .. " + Lua(shown) + ", " + Lua(dir / "no") + " .. '\\nsuch/x', " + Lua(dir / "no") +
                   " .. '\\r\\nsuch/x', " + Lua(respelt) +
                   ", '/proc/version'}) do print(pcall(PLAINTEXT, '::CURRENT', out, 0, -1)) end\n"
                   "print(PROPERTY('::' .. " + Lua(shown) + ", 'Size'))\n");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::vector<std::string> lines = ScriptLines(run.out);
    ASSERT_EQ(lines.size(), 9u) << run.out;
    const std::pair<fs::path, std::string> expected[] = {
        {fifo, "Not a regular file"},
        {dir / "folder", "Not a regular file"},
        {dir / "loop-a", "Too many levels of symbolic links"},
        {"::" + shown.string(), "Permission denied"},
        {dir / "no\nsuch/x", "No such file or directory"},
        {dir / "no\r\nsuch/x", "No such file or directory"},
        // An open document's name spelt another way names no open document.
        {respelt, "No such document is open"},
        // The file might be written (by root), but its folder makes no new file.
        {"/proc/version", ::geteuid() == 0
                              ? "No new file can be made in its folder \"/proc\": No such file or directory"
                              : "Permission denied"},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(lines[i], "false\tThe export destination \"" + wcl::ShownName(expected[i].first.string()) +
                                "\" cannot be created: " + expected[i].second);
    EXPECT_EQ(lines[8], "7");
    EXPECT_EQ(ReadFile(shown), "keep me");
    EXPECT_NE(run.err.find("the document \"" + shown.string() + "\" is shown read-only"), std::string::npos) << run.err;
}

// A source that zqhost refuses to open fails the command with the name and
// the reason, as a refused destination does.
TEST_F(ExportEdgesThroughZqHost, ASourceRefusedAtItsOpenSaysWhy) {
    const fs::path fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(dir / "folder");
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    const struct {
        std::string lua;  // the source as the script writes it
        std::string name;
        std::string reason;
    } cases[] = {
        {Lua(dir / "missing.bin"), (dir / "missing.bin").string(), "No such file or directory"},
        {Lua(fifo), fifo.string(), "Not a regular file"},
        {Lua(dir / "folder"), (dir / "folder").string(), "Not a regular file"},
        {Lua(dir / "loop-a"), (dir / "loop-a").string(), "Too many levels of symbolic links"},
        {"'::nothing open'", "::nothing open", "No such document is open"},
        {"'::CURRENT'", "::CURRENT", "No document is open"},
        {Lua(dir / "two") + " .. '\\nlines'", (dir / "two\nlines").string(), "No such file or directory"},
    };
    std::string script;
    for (const auto& c : cases)
        script += "print(pcall(PLAINTEXT, " + c.lua + ", " + Lua(dir / "out.txt") + ", 0, -1))\n";
    auto run = Run(script);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::vector<std::string> lines = ScriptLines(run.out);
    ASSERT_EQ(lines.size(), std::size(cases)) << run.out;
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], "false\tThe document \"" + wcl::ShownName(cases[i].name) +
                                "\" cannot be opened for export: " + cases[i].reason);
    EXPECT_FALSE(fs::exists(dir / "out.txt"));
}

// A write that the system cuts short (a file size limit) fails the command
// with the system's reason, and the file the export would have replaced
// keeps what it held: the new content is dropped, not put in its place.
TEST_F(ExportEdgesThroughZqHost, AFailedExportLeavesTheFileItWouldReplaceAsItWas) {
    const fs::path file = dir.Write("doc.bin", std::string(4096, 'x'));
    const fs::path out = dir.Write("out/page.html", "what the file held");
    const std::string script = "CMD.FILEOPEN(" + Lua(file) + ")\n"
                               "print(pcall(HTML, '::CURRENT', " + Lua(out) + ", 0, -1))\n";
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = 8192;
    auto previous = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    auto run = Run(script);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::vector<std::string> lines = ScriptLines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_EQ(lines[0].rfind("false\tThe export destination \"" + out.string() +
                                 "\" could not be written: File too large (the destination took 8192 of ",
                             0),
              0u)
        << lines[0];
    EXPECT_EQ(ReadFile(out), "what the file held");
    for (const auto& entry : fs::directory_iterator(dir / "out"))
        EXPECT_EQ(entry.path().filename(), "page.html") << "a temporary file is left: " << entry.path();
}

// A failure of another kind (a translated text that cannot be formatted)
// after the destination was created drops it the same way.
TEST_F(ExportEdgesThroughZqHost, AFailureOfAnyKindLeavesTheFileAsItWas) {
    fs::create_directories(dir / "plugins");
    fs::copy_file(fs::path(ZQ_PLUGIN_DIR) / "exporter.zqs", dir / "plugins" / "exporter.zqs");
    dir.Write("plugins/exporter.bad", "[Strings]\nsHtmlTitle=%d\n");
    const fs::path file = dir.Write("doc.bin", std::string(64, 'x'));
    const fs::path out = dir.Write("page.html", "what the file held");
    auto run = Run("CMD.FILEOPEN(" + Lua(file) + ")\n"
                   "print(pcall(HTML, '::CURRENT', " + Lua(out) + ", 0, -1))\n",
                   {"--plugins", (dir / "plugins").string(), "--language", ".bad"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::vector<std::string> lines = ScriptLines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_EQ(lines[0].rfind("false\tFormat '%d' invalid", 0), 0u) << lines[0];
    EXPECT_EQ(ReadFile(out), "what the file held");
}

// A document whose view keeps its size takes no export of another size: an
// export cancelled before its first row (which wrote nothing) and one that
// writes fewer bytes both fail, say which sizes differ, and leave the
// document as it was.
TEST_F(ExportEdgesThroughZqHost, ADocumentOfFixedSizeKeepsItAgainstAnExportOfAnotherSize) {
    const fs::path source = dir.Write("source.bin", "0123456789abcdef");
    const fs::path target = dir.Write("target.bin", std::string(4096, 't'));
    const std::string script = "CMD.FILEOPEN(" + Lua(source) + ") CMD.FILEOPEN(" + Lua(target) + ")\n"
                               "VIEW('NoSizeChange', true)\n"
                               "print(pcall(PLAINTEXT, '::' .. " + Lua(source) + ", '::' .. " + Lua(target) +
                               ", 0, -1))\n"
                               "print(PROPERTY('::CURRENT', 'Size'), FILE_COUNT())\n";
    const struct {
        const char* what;
        std::vector<std::string> options;
        const char* written;
    } cases[] = {
        {"cancelled before its first row", {"--cancel-at", "1"}, "0"},
        {"shorter", {}, "65"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto run = Run(script, c.options);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const std::vector<std::string> lines = ScriptLines(run.out);
        ASSERT_EQ(lines.size(), 2u) << run.out;
        EXPECT_EQ(lines[0], "false\tThe export destination \"::" + target.string() +
                                "\" could not be saved: Invalid argument; the document \"" + target.string() +
                                "\" keeps its size of 4096 bytes, the new content has " + c.written +
                                "; the document was left as it was");
        EXPECT_EQ(lines[1], "4096\t2");
    }

    // A longer export is cut at the kept size when it is written.
    const fs::path small = dir.Write("small.bin", std::string(40, 's'));
    auto run = Run("CMD.FILEOPEN(" + Lua(source) + ") CMD.FILEOPEN(" + Lua(small) + ")\n"
                   "VIEW('NoSizeChange', true)\n"
                   "print(pcall(PLAINTEXT, '::' .. " + Lua(source) + ", '::' .. " + Lua(small) + ", 0, -1))\n"
                   "print(PROPERTY('::CURRENT', 'Size'))\n");
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::vector<std::string> lines = ScriptLines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[0], "false\tThe export destination \"::" + small.string() +
                            "\" could not be written: File too large (the destination took 40 of 65 "
                            "bytes); the document \"" + small.string() +
                            "\" keeps its size of 40 bytes, the new content would reach 65");
    EXPECT_EQ(lines[1], "40");
}

// An export into a new document that fails leaves no document behind, as a
// failed export into a new file leaves no file; one that is done leaves it.
TEST_F(ExportEdgesThroughZqHost, AFailedExportIntoANewDocumentLeavesNoDocument) {
    fs::create_directories(dir / "plugins");
    fs::copy_file(fs::path(ZQ_PLUGIN_DIR) / "exporter.zqs", dir / "plugins" / "exporter.zqs");
    dir.Write("plugins/exporter.bad", "[Strings]\nsHtmlTitle=%d\n");
    const fs::path file = dir.Write("doc.bin", std::string(64, 'x'));
    const std::string script = "CMD.FILEOPEN(" + Lua(file) + ")\n"
                               "print(pcall(HTML, '::CURRENT', '::new', 0, -1))\n"
                               "print(FILE_COUNT(), PROPERTY('::CURRENT', 'Size'))\n"
                               "print(PLAINTEXT('::CURRENT', '::new', 0, 16))\n"
                               "print(FILE_COUNT())\n";
    auto run = Run(script, {"--plugins", (dir / "plugins").string(), "--language", ".bad"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::vector<std::string> lines = ScriptLines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines[0].rfind("false\tFormat '%d' invalid", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "1\t64");
    EXPECT_EQ(lines[2], "true");
    EXPECT_EQ(lines[3], "2");
}

}  // namespace
}  // namespace exporter::testing
