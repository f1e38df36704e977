// The HTML page and the clipboard's "HTML Format": its header of offsets,
// the cell forms, the style sheet and what hostile names become.

#include <map>

#include "ExportHtml.h"
#include "ExporterHostTest.h"

namespace exporter::testing {
namespace {

// Tests the HTML exporter through the ExporterHostTest fixture: each case scripts a view, runs
// Export into a file or "::clipboard" and inspects the bytes with Output. For the clipboard,
// ParseHeader reads the header lines up to the first '<', and ExpectHeaderPointsRight checks every
// offset against where the doctype, the fragment marks and the end of the data actually stand.
// Other cases cover the markup chosen for each colour pair, the bare style sheet, what hostile
// font names, file names and data bytes become, and the free functions CssFontFamily and
// ColorToHtml.
class HtmlExport : public ExporterHostTest {
protected:
    // Returns the text after the first `from` up to the next `to`, or to the end if `to` is
    // absent; a missing `from` yields a "<missing ...>" marker so the failing assertion shows
    // which mark was lost.
    std::string Between(const std::string& text, const std::string& from, const std::string& to) {
        const auto begin = text.find(from);
        if (begin == std::string::npos) return "<missing " + from + ">";
        const auto end = text.find(to, begin + from.size());
        return text.substr(begin + from.size(), end - begin - from.size());
    }
};

// The header as a reader of the clipboard takes it apart.
std::map<std::string, std::int64_t> ParseHeader(const std::string& data) {
    std::map<std::string, std::int64_t> fields;
    std::size_t at = 0;
    // The header ends where the page's first '<' begins, so `at` finishes as the header's length.
    while (at < data.size() && data.compare(at, 1, "<") != 0) {
        const auto end = data.find("\r\n", at);
        const std::string line = data.substr(at, end - at);
        const auto colon = line.find(':');
        // Version lines are skipped; every other line is split at its colon and its value parsed
        // as an offset.
        if (line.rfind("Version", 0) != 0) fields[line.substr(0, colon)] = std::stoll(line.substr(colon + 1));
        // Skips the two bytes of CR LF.
        at = end + 2;
    }
    fields["HeaderLength"] = static_cast<std::int64_t>(at);
    return fields;
}

// StartHTML must equal the 105-byte header so the page follows it at once; EndHTML must be the
// whole size, and the fragment offsets must sit just inside the two comment marks.
void ExpectHeaderPointsRight(const std::string& data) {
    const auto fields = ParseHeader(data);
    EXPECT_EQ(fields.at("HeaderLength"), 105);
    EXPECT_EQ(fields.at("StartHTML"), 105);
    EXPECT_EQ(data.compare(static_cast<std::size_t>(fields.at("StartHTML")), 9, "<!DOCTYPE"), 0);
    EXPECT_EQ(fields.at("EndHTML"), static_cast<std::int64_t>(data.size()));
    EXPECT_EQ(static_cast<std::size_t>(fields.at("StartFragment")),
              data.find("<!--StartFragment-->") + std::string("<!--StartFragment-->").size());
    EXPECT_EQ(static_cast<std::size_t>(fields.at("EndFragment")), data.find("<!--EndFragment-->"));
    const auto fragment = data.substr(static_cast<std::size_t>(fields.at("StartFragment")),
                                      static_cast<std::size_t>(fields.at("EndFragment") - fields.at("StartFragment")));
    EXPECT_EQ(fragment.rfind("<table", 0), 0u);
    // 8 is the length of "</table>": the fragment is exactly one table.
    EXPECT_EQ(fragment.substr(fragment.size() - 8), "</table>");
}

TEST_F(HtmlExport, TheClipboardHeaderPointsAtThePageAndItsFragment) {
    MakeSmallView(view);
    ASSERT_EQ(Export("HTML", "::clipboard", 0, 14), srDone);
    ExpectHeaderPointsRight(Output("::clipboard"));
    // Every patch is written at its field and the writing goes on at the end.
    EXPECT_EQ(Calls("SeekStream").size(), 1u + 3u * 4u);
}

TEST_F(HtmlExport, TheHeaderIsCompleteEvenWhenTheHostKeepsItsOwnClipboardFormat) {
    MakeSmallView(view);
    // Every stream property the exporter sets is answered ZQ_FALSE, yet the offsets must still be
    // written into the header.
    host.setStreamIntProperty = [](std::int32_t, std::string_view, std::int64_t) -> ZqBool { return ZQ_FALSE; };
    ASSERT_EQ(Export("HTML", "::clipboard", 0, 14), srDone);
    ExpectHeaderPointsRight(Output("::clipboard"));
}

TEST_F(HtmlExport, AFileHasNoHeaderAndNoFragmentMarks) {
    MakeSmallView(view);
    ASSERT_EQ(Export("HTML", "/out/page.html", 0, 14), srDone);
    EXPECT_EQ(Output("/out/page.html").rfind("<!DOCTYPE", 0), 0u);
    EXPECT_EQ(Output("/out/page.html").find("Fragment"), std::string::npos);
    // A file is never patched afterwards, so no seek is made.
    EXPECT_TRUE(host.CallsTo("SeekStream").empty());
}

struct CellForm {
    const char* what;
    std::int32_t foreground;
    std::int32_t background;
    const char* cell;
};

// Default colours, and the same colours given by value, give a bare cell; navy or blue text on the
// window colour gets the class even or odd; any other pair gets an inline style, background first,
// with system colours resolved.
const CellForm kCellForms[] = {
    {"DefaultColours", wcl::clWindowText, wcl::clWindow, "<td>41</td>"},
    {"TheSameColoursByValue", wcl::clBlack, wcl::clWhite, "<td>41</td>"},
    {"EvenColumn", wcl::clNavy, wcl::clWindow, "<td class=\"even\">41</td>"},
    {"OddColumn", wcl::clBlue, wcl::clWindow, "<td class=\"odd\">41</td>"},
    {"EvenTextOnAnotherBackground", wcl::clNavy, wcl::clSilver,
     "<td style=\"background-color:#C0C0C0;color:#000080;\">41</td>"},
    {"Selection", wcl::clHighlightText, wcl::clHighlight,
     "<td style=\"background-color:#0A246A;color:#FFFFFF;\">41</td>"},
};

TEST_F(HtmlExport, EachColourPairGetsItsCellForm) {
    view.data = "A";
    view.intProperties["BytesPerRow"] = 1;
    for (const CellForm& form : kCellForms) {
        // Character cells keep the default pair so only the hex cell changes; `form` is captured
        // by reference and so follows the loop.
        view.cellColors = [&](std::int64_t, std::int64_t, bool isChar) {
            return isChar ? std::pair{wcl::clWindowText, wcl::clWindow} : std::pair{form.foreground, form.background};
        };
        ASSERT_EQ(Export("HTML", "/out/x"), srDone);
        // The expected cell must be everything between the first spacer cell and the end cell, so
        // any extra markup there fails.
        EXPECT_EQ(Between(Output("/out/x"), "<td>&nbsp;</td>", "<td class=\"end\">"), form.cell) << form.what;
    }
}

TEST_F(HtmlExport, WithoutRulerAndGridLinesTheStyleSheetIsBare) {
    view.data = "AB";
    ASSERT_EQ(Export("HTML", "/out/x"), srDone);
    const std::string& page = Output("/out/x");
    EXPECT_EQ(page.find("ruler"), std::string::npos);
    EXPECT_EQ(page.find("td.lt"), std::string::npos);
    EXPECT_NE(page.find("td.even {color:#000080; background-color:#FFFFFF;}\r\n"), std::string::npos);
    EXPECT_NE(page.find("td.ofs {padding-left:1em; padding-right:0.2em; color:#000000; background:#D4D0C8; "
                        "text-align:right;}\r\n"),
              std::string::npos);
    EXPECT_NE(page.find("td.end {}\r\n"), std::string::npos);
}

// Escapes are a hex code point and a terminating space: the digit starting the last word, a
// doubled or edge space, punctuation, and é decoded from UTF-8 to E9; an empty name stays empty.
TEST(CssFontFamily, KeepsPlainNamesAndEscapesEverythingElse) {
    const std::pair<const char*, const char*> cases[] = {
        {"Courier New", "Courier New"},
        {"Lucida Sans-Typewriter 2", "Lucida Sans-Typewriter \\32 "},
        {"x;}</style><script>", "x\\3B \\7D \\3C \\2F style\\3E \\3C script\\3E "},
        {"A  B", "A\\20  B"},
        {" Lead", "\\20 Lead"},
        {"Trail ", "Trail\\20 "},
        {"Caf\xC3\xA9", "Caf\\E9 "},
        {"\"q\"", "\\22 q\\22 "},
        {"", ""},
    };
    for (const auto& [name, css] : cases) EXPECT_EQ(CssFontFamily(name), css) << name;
}

TEST_F(HtmlExport, HostileNamesAndBytesStayText) {
    view.data = "</td><script>";
    view.textProperties["Font.Name"] = "x;}</style><script>alert(1)</script>";
    view.textProperties["FileName"] = "/tmp/<b>\xC3\xA9\xE2\x82\xAC.bin";
    ASSERT_EQ(Export("HTML", "/out/x"), srDone);
    const std::string& page = Output("/out/x");
    EXPECT_EQ(page.find("<script"), std::string::npos);
    // 3 is the length of "-->": the first "</style>" must be the sheet's own end, not one from the
    // font name.
    EXPECT_EQ(page.find("</style>"), page.find("--></style>") + 3);
    // Markup characters become entities and non-ASCII becomes decimal references: é 233, € 8364.
    EXPECT_EQ(Between(page, "<title>", " (created"), "/tmp/&lt;b&gt;&#233;&#8364;.bin");
    EXPECT_NE(page.find("<td>&lt;</td><td>/</td>"), std::string::npos);
}

TEST(ColorToHtml, ResolvesSystemColoursAndWritesRedFirst) {
    // Red is written first: 0x12, 0xAB, 0xF0 gives #12ABF0.
    EXPECT_EQ(ColorToHtml(wcl::RGB(0x12, 0xAB, 0xF0)), "#12ABF0");
    EXPECT_EQ(ColorToHtml(wcl::clWhite), "#FFFFFF");
    EXPECT_EQ(ColorToHtml(wcl::clHighlight), "#0A246A");
}

}  // namespace
}  // namespace exporter::testing
