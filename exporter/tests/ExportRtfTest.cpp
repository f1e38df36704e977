// The RTF document: escapes, the colour table and its order, runs, and the
// font table entry.

#include <optional>
#include <tuple>

#include <wcl/Exception.h>

#include "ExportRtf.h"
#include "ExporterHostTest.h"

namespace exporter::testing {
namespace {

TEST(RtfEscape, EscapesControlCharactersAndEverythingBeyondAscii) {
    const std::tuple<std::u16string, bool, std::string> cases[] = {
        {u"a\\b{c}", false, "a\\\\b\\{c\\}"},
        {u"a b", false, "a b"},
        {u"a b", true, "a\\~b"},
        {u"\u00E9\u00FF\u00A0\u007E", false, "\\'E9\\'FF\\'A0~"},
        // The C1 controls by their own numbers: as bytes of code page 1252
        // they would read as other letters (0x80 the euro sign). The fallback
        // is the byte 1252 keeps for the unit, else "?".
        {u"\u0080\u0081\u0092\u009D\u009F", true, "\\u128 ?\\u129 \\'81\\u146 ?\\u157 \\'9D\\u159 ?"},
        // The fallback after \u is escaped like any other byte.
        {u"\u20AC", false, "\\u8364 \\'80"},
        {u"\u2019", false, "\\u8217 \\'92"},
        {u"\u4E2D", false, "\\u20013 ?"},
        {u"\uFF5B\uFF3C", false, "\\u65371 ?\\u65340 ?"},
        {u"\uFFFF", true, "\\u65535 ?"},
        // Control characters and DEL as bytes: raw, a reader would take TAB
        // as a tab stop and drop CR and LF.
        {std::u16string(u"\0\x01\t\n\r\x1B\x1F\x7F", 8), true, "\\'00\\'01\\'09\\'0A\\'0D\\'1B\\'1F\\'7F"},
    };
    for (const auto& [text, nbsp, rtf] : cases) EXPECT_EQ(RtfEscape(text, nbsp), rtf);
}

class RtfExport : public ExporterHostTest {
protected:
    std::string ColorTable() {
        const std::string& doc = Output("/out/x");
        const auto begin = doc.find("{\\colortbl");
        return doc.substr(begin + 10, doc.find('}', begin) - begin - 10);
    }
};

TEST_F(RtfExport, ViewColoursComeFirstAndCellColoursFollowInTheOrderTheyAppear) {
    view.data = "ABCD";
    view.intProperties["BytesPerRow"] = 2;
    view.intProperties["Colors.Offset"] = wcl::clGray;
    view.intProperties["Colors.OffsetBackground"] = wcl::clWhite;  // the same as the background
    view.intProperties["Colors.CurrentOffset"] = wcl::clRed;
    view.intProperties["Colors.CurrentOffsetBackground"] = wcl::clYellow;
    view.intProperties["Font.Color"] = wcl::clBlack;
    view.cellColors = [](std::int64_t position, std::int64_t, bool isChar) -> std::pair<std::int32_t, std::int32_t> {
        if (isChar) return {wcl::clBlack, wcl::clWindow};  // both already in the table
        return position % 2 ? std::pair{wcl::clGreen, wcl::clGray} : std::pair{wcl::clMaroon, wcl::clGreen};
    };
    ASSERT_EQ(Export("RTFXP", "/out/x"), srDone);
    EXPECT_EQ(ColorTable(),
              "\\red128\\green128\\blue128;"  // 0 offset; the gray cells reuse it
              "\\red255\\green255\\blue255;"  // 1 offset background, the background too
              "\\red255\\green0\\blue0;"      // 2 current offset
              "\\red255\\green255\\blue0;"    // 3 its background
              "\\red0\\green0\\blue0;"        // 4 text
              "\\red128\\green0\\blue0;"      // 5 maroon, the first cell's text
              "\\red0\\green128\\blue0;");    // 6 green, its background
    const std::string& doc = Output("/out/x");
    EXPECT_NE(doc.find("{\\cf0\\highlight1 \\~0000}{\\cf4\\highlight1 \\~}{\\cf5\\highlight6 41}"
                       "{\\cf6\\highlight0 42}{\\cf4\\highlight1 \\~\\~AB\\~}\\par\r\n"),
              std::string::npos)
        << doc;
    // Cells past the range are asked in both passes.
    view.data = "ABC";
    host.calls.clear();
    ASSERT_EQ(Export("RTF2K", "/out/x", 0, 3), srDone);
    int pastRange = 0;
    for (const auto& call : Calls("GetViewCellColors")) pastRange += call == "1,3,0,0";
    EXPECT_EQ(pastRange, 2);
}

// Metrics as the system would report them for a font, or no font at all.
class ScriptedFontMetrics : public wcl::TFixedFontMetrics {
public:
    explicit ScriptedFontMetrics(std::optional<wcl::TTextMetric> metrics) : metrics_(metrics) {}
    wcl::TTextMetric TextMetrics(const wcl::TFontData& font) override {
        asked.push_back(font);
        if (!metrics_) throw wcl::EOutOfResources("no such font");
        return *metrics_;
    }
    std::vector<wcl::TFontData> asked;

private:
    std::optional<wcl::TTextMetric> metrics_;
};

struct FontCase {
    const char* what;
    std::optional<std::pair<std::uint8_t, std::uint8_t>> charsetAndPitch;
    const char* name;
    const char* fontTable;
};

const FontCase kFonts[] = {
    {"Modern", std::pair{0, 0x31}, "Courier New", "{\\fonttbl{\\f0\\fmodern\\fcharset0 Courier New;}}"},
    {"Roman", std::pair{2, 0x16}, "Sym", "{\\fonttbl{\\f0\\froman\\fcharset2 Sym;}}"},
    {"UnknownFamily", std::pair{255, 0x60}, "Odd", "{\\fonttbl{\\f0\\fmodern\\fcharset255 Odd;}}"},
    {"UnlistedCharset", std::pair{238, 0x20}, "Arial CE", "{\\fonttbl{\\f0\\fswiss\\ Arial CE;}}"},
    {"NoSuchFont", std::nullopt, "Nothing", "{\\fonttbl{}}"},
    {"HostileName", std::pair{0, 0x20}, "A;}{\\rtf1 \xC3\xA9",
     "{\\fonttbl{\\f0\\fswiss\\fcharset0 A\\'3B\\}\\{\\\\rtf1 \\'E9;}}"},
};

class RtfFont : public RtfExport, public ::testing::WithParamInterface<FontCase> {};

TEST_P(RtfFont, TheTableHoldsTheViewFontAsTheSystemReportsIt) {
    const FontCase& c = GetParam();
    std::optional<wcl::TTextMetric> metrics;
    if (c.charsetAndPitch) {
        metrics.emplace();
        metrics->CharSet = c.charsetAndPitch->first;
        metrics->PitchAndFamily = c.charsetAndPitch->second;
    }
    auto provider = std::make_shared<ScriptedFontMetrics>(metrics);
    auto previous = wcl::SetFontMetrics(provider);
    view.data = "A";
    view.textProperties["Font.Name"] = c.name;
    view.intProperties["Font.Size"] = 9;
    const auto result = Export("RTF2K", "/out/x");
    wcl::SetFontMetrics(previous);
    ASSERT_EQ(result, srDone);
    const std::string& doc = Output("/out/x");
    EXPECT_NE(doc.find(std::string(c.fontTable) + "{\\colortbl"), std::string::npos) << doc;
    EXPECT_NE(doc.find("\\pard\\f0\\fs18 "), std::string::npos);
    ASSERT_EQ(provider->asked.size(), 1u);
    EXPECT_EQ(provider->asked[0].Height, -15);
    EXPECT_EQ(provider->asked[0].Charset, wcl::DEFAULT_CHARSET);
}

INSTANTIATE_TEST_SUITE_P(Entries, RtfFont, ::testing::ValuesIn(kFonts),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(RtfExport, TheTitleKeepsItsSpacesAndEscapesTheRest) {
    view.data = "A";
    view.textProperties["FileName"] = "/a b/{x}\\\xE2\x82\xAC.bin";
    ASSERT_EQ(Export("RTF2K", "/out/x"), srDone);
    EXPECT_NE(Output("/out/x").find("{\\info{\\title /a b/\\{x\\}\\\\\\u8364 \\'80.bin (created by"), std::string::npos);
}

// No raw control byte anywhere: in the cells (a view whose mask character is
// 0 shows bytes below 20h as they are), the offset labels, the font table
// and the title. The CR LF after each paragraph is the writer's own.
TEST_F(RtfExport, NoRawControlByteReachesTheDocument) {
    view.data = std::string("\0\t\n\r\x1B\x7F\x01" "A", 8);
    view.intProperties["BytesPerRow"] = 8;
    view.rowTexts = [&](std::int64_t) {
        return hostapi::testing::FakeViewRow{std::string("0\x01", 2), "0009", std::u16string(u"\0\t\n\r\x1B\x7F\x01" u"A", 8)};
    };
    view.textProperties["FileName"] = "/data/\x1B[31m\nred.bin";
    view.textProperties["Font.Name"] = std::string("Mono\0\nspace", 11);
    for (const char* keyword : {"RTF2K", "RTFXP"}) {
        ASSERT_EQ(Export(keyword, "/out/x", 0, 8), srDone);
        const std::string& doc = Output("/out/x");
        for (std::size_t i = 0; i < doc.size(); ++i) {
            const auto c = static_cast<unsigned char>(doc[i]);
            if (c == '\r' && doc.compare(i - 4, 4, "\\par") == 0 && doc[i + 1] == '\n') {
                ++i;
                continue;
            }
            EXPECT_TRUE(c >= 0x20 && c != 0x7F) << keyword << ": byte " << int(c) << " at " << i;
        }
        EXPECT_NE(doc.find("\\'00\\'09\\'0A\\'0D\\'1B\\'7F\\'01A"), std::string::npos) << doc;
        EXPECT_NE(doc.find("0\\'01"), std::string::npos);
        EXPECT_NE(doc.find("{\\title /data/\\'1B[31m\\'0Ared.bin ("), std::string::npos);
        EXPECT_NE(doc.find(" Mono\\'00\\'0Aspace;}"), std::string::npos);
    }
}

}  // namespace
}  // namespace exporter::testing
