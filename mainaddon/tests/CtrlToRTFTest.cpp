// The RTF builder: its exact output for a small document, the escaping of
// text, the font and colour tables, pictures and list-view tables.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <wcl/ComCtrls.h>
#include <wcl/Exception.h>
#include <wcl/FontMetrics.h>
#include <wcl/Metafile.h>

#include "CtrlToRTF.h"
#include "RtfGroups.h"

namespace mainaddon {
namespace {

namespace fs = std::filesystem;

// Read in binary, so the "\r\n" line ends of a report reach the comparison as written.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The size is in points: 18 points shows up in the body as \fs36, in half points.
wcl::TFontData Font(std::string name, std::int32_t points, wcl::TFontStyles style = {},
                    wcl::TColor color = wcl::clBlack) {
    wcl::TFontData font;
    font.Name = std::move(name);
    font.SetSize(points);
    font.Style = style;
    font.Color = color;
    return font;
}

// Metrics that report a chosen pitch-and-family byte, and the font's own charset.
class FamilyMetrics : public wcl::TFixedFontMetrics {
public:
    // The family word comes from the high four bits, so 0x20 gives fswiss and 0x50 gives fdecor.
    // Tests set this before building the document.
    std::uint8_t family = 0x20;
    wcl::TTextMetric TextMetrics(const wcl::TFontData& font) override {
        wcl::TTextMetric tm = TFixedFontMetrics::TextMetrics(font);
        tm.PitchAndFamily = family;
        return tm;
    }
};

struct RtfTest : ::testing::Test {
    std::shared_ptr<FamilyMetrics> metrics = std::make_shared<FamilyMetrics>();
    std::shared_ptr<wcl::TFontMetrics> previous;
    fs::path dir;
    void SetUp() override {
        // The previous metrics are kept and restored in TearDown, so tests elsewhere see them
        // again.
        previous = wcl::SetFontMetrics(metrics);
        // One folder per process, removed after each test.
        dir = fs::temp_directory_path() / ("rtf-test-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override {
        wcl::SetFontMetrics(previous);
        fs::remove_all(dir);
    }
};

// A table of three columns as the statistics dialog has it.
std::unique_ptr<wcl::TListView> ByteTable(int rows) {
    auto view = std::make_unique<wcl::TListView>(nullptr);
    view->SetViewStyle(wcl::vsReport);
    view->Font()->SetName("Courier New");
    view->Font()->SetSize(8);
    view->Font()->SetColor(wcl::clBlack);
    const char* captions[] = {"Value", "Occurrence", "Percentage"};
    for (int c = 0; c < 3; ++c) {
        wcl::TListColumn* column = view->Columns()->Add();
        column->SetCaption(captions[c]);
        column->SetWidth(90);
        column->SetAlignment(c == 0 ? wcl::taLeftJustify : wcl::taRightJustify);
    }
    for (int r = 0; r < rows; ++r) {
        wcl::TListItem* item = view->Items()->Add();
        // Row r reads "0x4r (64+r)", so row 1 is "0x41 (65)". Its occurrence is r+1 and its
        // percentage "50%".
        item->SetCaption("0x4" + std::to_string(r) + " (" + std::to_string(64 + r) + ")");
        item->SubItems()->Add(std::to_string(r + 1));
        item->SubItems()->Add("50%");
    }
    return view;
}

TEST_F(RtfTest, SmallDocumentMatchesItsGoldenFile) {
    // The golden file holds fswiss in its font entries, so the family byte must be 0x20.
    metrics->family = 0x20;
    auto view = ByteTable(2);
    TCtrlToRTF rtf;
    wcl::TFontData title = Font("Verdana", 18, {wcl::fsBold, wcl::fsUnderline});
    EXPECT_TRUE(rtf.AddFont(title));
    EXPECT_TRUE(rtf.AddFont(view->Font()->Data()));
    // The braces and backslash in the title must come out escaped.
    rtf.AddParagraph("Statistics for {a}\\b.bin", title, raCenter);
    rtf.AddParagraph("Arithmetic Mean: 64.5", Font("Verdana", 11, {}, wcl::RGB(0, 128, 0)), raLeft);
    rtf.AddListView(*view);
    // "verdana" in lower case reuses the first font entry, because names compare without regard to
    // case.
    rtf.AddParagraph("Report created", Font("verdana", 8, {wcl::fsItalic}), raCenter);
    fs::path file = dir / "small.rtf";
    rtf.SaveToFile(file.string());
    std::string written = ReadFile(file);
    // SaveToFile completes the body in place, with the header and the closing, and writes exactly
    // that.
    EXPECT_EQ(written, rtf.Body());
    EXPECT_TRUE(RtfGroupsBalanced(written));
    // With ZQ_UPDATE_GOLDEN set, the fixture is rewritten from the current output before the
    // comparison, which then passes by construction.
    if (std::getenv("ZQ_UPDATE_GOLDEN")) std::ofstream(ZQ_FIXTURES_DIR "/small-report.rtf", std::ios::binary) << written;
    EXPECT_EQ(written, ReadFile(ZQ_FIXTURES_DIR "/small-report.rtf"));
}

TEST_F(RtfTest, ParagraphCodesAndTheTablesInOrderOfFirstUse) {
    TCtrlToRTF rtf;
    rtf.AddParagraph("a", Font("Verdana", 18, {wcl::fsBold, wcl::fsUnderline}), raCenter);
    rtf.AddParagraph("b", Font("VERDANA", 11, {wcl::fsItalic}, wcl::clBlue), raRight);
    rtf.AddParagraph("", Font("Arial", 8, {wcl::fsStrikeOut}, wcl::clBlack), raLeft);
    // Before saving, the body holds only paragraphs. Left alignment adds no code, and colours are
    // numbered by first use: black 0, blue 1.
    EXPECT_EQ(rtf.Body(),
              "\\par \\pard\\qc\\plain\\f0\\fs36\\b\\ul\\cf0 a"
              "\\par \\pard\\qr\\plain\\f0\\fs22\\i\\cf1 b"
              "\\par \\pard\\plain\\f1\\fs16\\strike\\cf0 ");
    rtf.SaveToFile((dir / "p.rtf").string());
    // Saving puts the font and colour tables in front, each in order of first use.
    EXPECT_EQ(rtf.Body().substr(0, rtf.Body().find("\\par")),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720"
              "{\\fonttbl{\\f0\\fswiss\\fcharset0 Verdana;}{\\f1\\fswiss\\fcharset0 Arial;}}"
              "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue255;}");
    EXPECT_TRUE(rtf.Body().ends_with("\r\n}"));
}

TEST_F(RtfTest, SystemColoursShareAnEntryWithTheirValue) {
    TCtrlToRTF rtf;
    // A system colour and its RGB value map to one table entry, so both paragraphs use \cf0.
    wcl::TColor face = wcl::ColorToRGB(wcl::clBtnFace);
    rtf.AddParagraph("x", Font("Verdana", 8, {}, face), raLeft);
    rtf.AddParagraph("y", Font("Verdana", 8, {}, wcl::clBtnFace), raLeft);
    EXPECT_NE(rtf.Body().find("\\cf0 x"), std::string::npos);
    EXPECT_NE(rtf.Body().find("\\cf0 y"), std::string::npos);
}

TEST(RtfEscape, Table) {
    struct Case {
        const char* text;
        const char* rtf;
    } cases[] = {
        {"plain", "plain"},
        {"{a}\\b", "\\{a\\}\\\\b"},
        {"\\par injected", "\\\\par injected"},
        {"\xC3\xA4", "\\'E4"},                    // a-umlaut in Windows-1252
        {"\xE2\x82\xAC", "\\'80"},                // the euro sign is 0x80 there
        {"\xD0\x96", "\\u1046?"},                 // Cyrillic: not in the code page
        {"\xEF\xBF\xBD", "\\u-3?"},               // U+FFFD, written as signed 16 bits
        {"\xE4x", "\\u-3?x"},                     // a stray byte of no UTF-8 sequence
        {"\xF0\x9F\x98\x80", "\\u-10179?\\u-8704?"},  // beyond 16 bits: both surrogates
        {"tab\tline\r\n", "tab\tline\r\n"},      // control characters stay
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TCtrlToRTF::EscapeText(c.text), c.rtf) << c.text;
}

TEST(RtfFontWords, CharsetForEveryValue) {
    struct Case {
        std::uint8_t charset;
        const char* word;
    } cases[] = {{0, "fcharset0"}, {1, "fcharset1"}, {2, "fcharset2"}, {128, "fcharset128"},
                 {161, "fcharset161"}, {204, "fcharset204"}, {238, "fcharset238"}, {255, "fcharset255"}};
    // The charset number is written as it stands, for any value from 0 to 255.
    for (const auto& c : cases) EXPECT_EQ(TCtrlToRTF::CharsetWord(c.charset), c.word);
}

TEST(RtfFontWords, FamilyFromTheHighFourBits) {
    struct Case {
        std::uint8_t pitchAndFamily;
        const char* word;
    } cases[] = {{0x00, "fnil"},   {0x06, "fnil"},    {0x10, "froman"}, {0x22, "fswiss"}, {0x36, "fmodern"},
                 {0x41, "fscript"}, {0x50, "fdecor"}, {0x60, "froman"}, {0xF0, "froman"}};
    // The low four bits (the pitch) are ignored, so 0x06 is still fnil. High values 6 and above
    // fall to froman.
    for (const auto& c : cases) EXPECT_EQ(TCtrlToRTF::FamilyWord(c.pitchAndFamily), c.word) << int(c.pitchAndFamily);
}

TEST_F(RtfTest, FontEntryCarriesTheFontsCharsetAndFamily) {
    metrics->family = 0x50;
    TCtrlToRTF rtf;
    wcl::TFontData font = Font("Wingdings {x}", 10);
    font.Charset = wcl::EASTEUROPE_CHARSET;
    EXPECT_TRUE(rtf.AddFont(font));
    // No new entry is made, so only one font appears in the table.
    EXPECT_FALSE(rtf.AddFont(Font("WINGDINGS {X}", 12))) << "names compare without regard to case";
    rtf.SaveToFile((dir / "f.rtf").string());
    EXPECT_NE(rtf.Body().find("{\\fonttbl{\\f0\\fdecor\\fcharset238 Wingdings \\{x\\};}}"), std::string::npos);
}

TEST_F(RtfTest, ListViewTableRowsCellsAndFill) {
    auto view = ByteTable(1);
    // This removes the row's second sub-item, its "50%" cell.
    view->Items()->Item(0)->SubItems()->Delete(1);  // a row without its last cell
    TCtrlToRTF rtf;
    rtf.AddListView(*view);
    const std::string& body = rtf.Body();
    // Courier New is registered on first use; colour 0 is the font's, 1 the caption row's shade.
    EXPECT_NE(body.find("\\clcbpat1\\cltxlrtb\\cellx1458"), std::string::npos) << "90 px = 1350 twips + 108";
    EXPECT_NE(body.find("\\cellx2808"), std::string::npos);
    EXPECT_NE(body.find("\\cellx4158"), std::string::npos);
    EXPECT_NE(body.find(" {\\f0\\fs16\\cf0\\cgrid0\\ql Value\\cell \\qr Occurrence\\cell \\qr Percentage\\cell }"),
              std::string::npos);
    EXPECT_NE(body.find("\\ql 0x40 (64)\\cell \\qr 1\\cell \\qr  \\cell }"), std::string::npos)
        << "a missing sub-item is a blank";
    EXPECT_EQ(body.find("\\clcbpat", body.find("Percentage")), std::string::npos) << "only the caption row is shaded";
    // The table ends with a group left open. Balance is checked on saved documents, below.
    EXPECT_TRUE(body.ends_with("\\pard\\nowidctlpar\\widctlpar\\adjustright {"));
}

TEST_F(RtfTest, GroupsBalanceWithAnyNumberOfListViews) {
    for (int views = 0; views <= 3; ++views) {
        TCtrlToRTF rtf;
        // In each round the same table is added `views` times, between two paragraphs, and the
        // saved document must balance.
        auto view = ByteTable(views);  // an empty table too: the caption row alone
        rtf.AddParagraph("before", Font("Verdana", 8), raLeft);
        for (int i = 0; i < views; ++i) rtf.AddListView(*view);
        rtf.AddParagraph("after", Font("Verdana", 8), raLeft);
        rtf.SaveToFile((dir / "g.rtf").string());
        EXPECT_TRUE(RtfGroupsBalanced(rtf.Body())) << views << " list views";
    }
}

TEST_F(RtfTest, PictureIsTheBitmapAsAMetafileInHexadecimal) {
    wcl::TBitmap bitmap(40, 30);
    bitmap.Fill(wcl::clRed);
    TCtrlToRTF rtf;
    rtf.AddPicture(bitmap, raCenter);
    const std::string& body = rtf.Body();
    // picwgoal and pichgoal are the 40×30 px bitmap at 15 twips a pixel: 600 and 450.
    const std::string head = "\\par \\pard\\qc\\plain\\cgrid {\\pict\\picscalex100\\picscaley100\\piccropl0"
                             "\\piccropr0\\piccropt0\\piccropb0\\picw1059\\pich794\\picwgoal600\\pichgoal450"
                             "\\wmetafile8 ";
    ASSERT_TRUE(body.starts_with(head));
    ASSERT_EQ(body.back(), '}');
    // Readers that stop at binary data read hexadecimal digits; line ends
    // between them are skipped by every reader.
    const std::string data = body.substr(head.size(), body.size() - head.size() - 1);
    std::vector<std::uint8_t> bytes;
    std::string digits;
    std::size_t longestLine = 0, line = 0;
    // A CRLF ends a line and records its length. Every other character must be a hex digit, and
    // each pair of digits makes one byte.
    for (std::size_t i = 0; i < data.size(); ++i) {
        char c = data[i];
        if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') {
            longestLine = std::max(longestLine, line);
            line = 0;
            ++i;
            continue;
        }
        ASSERT_TRUE(std::isxdigit(static_cast<unsigned char>(c))) << "byte " << i << ": " << int(c);
        ++line;
        digits += c;
        if (digits.size() == 2) {
            bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits, nullptr, 16)));
            digits.clear();
        }
    }
    EXPECT_TRUE(digits.empty()) << "whole bytes";
    EXPECT_LE(std::max(longestLine, line), 128u) << "short lines";
    // Read as a metafile, the bytes begin by setting anisotropic mapping, and the fourth record
    // stretches the bitmap into place.
    wcl::TMetafileContents meta = wcl::ReadMetafile(bytes);
    ASSERT_GE(meta.Records.size(), 4u);
    EXPECT_EQ(meta.Records[0].Function, wcl::META_SETMAPMODE);
    EXPECT_EQ(meta.Records[0].Params.at(0), wcl::MM_ANISOTROPIC);
    EXPECT_EQ(meta.Records[3].Function, wcl::META_STRETCHDIB);
    EXPECT_TRUE(RtfGroupsBalanced(body));
}

TEST_F(RtfTest, SaveReplacesTheFileOnlyWhenItCanWriteIt) {
    fs::path file = dir / "report.rtf";
    // An existing file with other content must be replaced.
    std::ofstream(file) << "old";
    TCtrlToRTF rtf;
    rtf.AddParagraph("new", Font("Verdana", 8), raLeft);
    rtf.SaveToFile(file.string());
    EXPECT_TRUE(ReadFile(file).starts_with("{\\rtf1"));

    TCtrlToRTF missing;
    try {
        // When the parent folder is missing, the error names the file that could not be created.
        missing.SaveToFile((dir / "no-such-folder" / "r.rtf").string());
        FAIL() << "no error";
    } catch (const wcl::EFCreateError& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot create file"), std::string::npos);
    }
    if (::geteuid() != 0) {  // root writes into read-only folders
        // With the folder read-only the save fails, and the report already there must stay whole.
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_THROW(missing.SaveToFile(file.string()), wcl::EFCreateError);
        fs::permissions(dir, fs::perms::owner_all);
        EXPECT_TRUE(ReadFile(file).starts_with("{\\rtf1")) << "the old report is kept";
    }
    // Only report.rtf may remain after the failed saves.
    std::size_t entries = 0;
    for (auto it = fs::directory_iterator(dir); it != fs::directory_iterator(); ++it) ++entries;
    EXPECT_EQ(entries, 1u) << "no temporary file is left";

    // A report named as a FIFO leaves the FIFO; a link's file gets the report, the link stays.
    const fs::path fifo = dir / "pipe.rtf";
    // Saving onto a FIFO fails, and the FIFO is not replaced by a regular file.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(missing.SaveToFile(fifo.string()), wcl::EFCreateError);
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
    // A link to the report: saving through it writes the target, and the link remains a link.
    fs::create_symlink(file, dir / "link.rtf");
    TCtrlToRTF linked;
    linked.AddParagraph("through the link", Font("Verdana", 8), raLeft);
    linked.SaveToFile((dir / "link.rtf").string());
    EXPECT_TRUE(fs::is_symlink(dir / "link.rtf"));
    EXPECT_NE(ReadFile(file).find("through the link"), std::string::npos);
}

}  // namespace
}  // namespace mainaddon
