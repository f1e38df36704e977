#include "ExportHtml.h"

#include <cstdio>

#include <hostapi/HostStreams.h>
#include <hostapi/Plugin.h>
#include <wcl/CodePages.h>
#include <wcl/Color.h>
#include <wcl/SysUtils.h>

#include "ExportView.h"

namespace exporter {

std::string ColorToHtml(std::int32_t color) {
    const wcl::TColor rgb = wcl::ColorToRGB(color);
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", wcl::GetRValue(rgb), wcl::GetGValue(rgb), wcl::GetBValue(rgb));
    return text;
}

std::string CssFontFamily(std::string_view utf8Name) {
    const std::u16string name = wcl::Utf8ToUtf16(utf8Name);
    std::string out;
    bool wordStart = true;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char32_t c = name[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < name.size() && name[i + 1] >= 0xDC00 && name[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (name[++i] - 0xDC00);
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool inWord = !wordStart && ((c >= '0' && c <= '9') || c == '-');
        // A single space between words separates them; CSS would fold more.
        const bool separator = c == ' ' && !wordStart && i + 1 < name.size() && name[i + 1] != ' ';
        if (letter || inWord || separator) {
            out += static_cast<char>(c);
        } else {
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\%X ", static_cast<unsigned>(c));
            out += escape;
        }
        wordStart = separator;
    }
    return out;
}

namespace {

constexpr std::string_view kHeader =
    "Version:0.9\r\nStartHTML:0000000000\r\nEndHTML:0000000000\r\nStartFragment:0000000000\r\nEndFragment:0000000000\r\n";
constexpr std::int64_t kStartHtmlField = 23;
constexpr std::int64_t kEndHtmlField = 43;
constexpr std::int64_t kStartFragmentField = 69;
constexpr std::int64_t kEndFragmentField = 93;
constexpr std::string_view kRulerGap = "<td class=\"ruler\">&nbsp;</td>";

class HtmlWriter {
public:
    explicit HtmlWriter(ExportFrame& frame) : frame_(frame), view_(frame.View()) {}

    void Write(std::string_view text) { frame_.Out().Write(text); }

    void Head() {
        if (frame_.DestinationClipboard() != 0) {
            frame_.SetDestinationFormat(HtmlClipboardFormat);
            headerStart_ = frame_.Out().Seek(0, SeekFromCurrent);
            Write(kHeader);
            header_ = true;
            PatchOffset(kStartHtmlField);
        }
        ReadColors();
        // The file name comes as the host's UTF-8 text; converting it as wide
        // text keeps every character, where 8-bit text would be read as ANSI.
        const std::string name = hostapi::ConvertWideText(wcl::Utf8ToUtf16(frame_.Text("FileName")), 0);
        const std::string title = wcl::Format(hostapi::ResourceString("sHtmlTitle"), {name});
        Write("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
              "\"http://www.w3.org/TR/html4/loose.dtd\">\r\n");
        Write("<html><head><meta name=\"generator\" content=\"korvat zamt quorl HTML exporter\">\r\n");
        Write("<title>" + title + "</title>\r\n");
        Write("<meta http-equiv=\"content-type\" content=\"text/html; charset=iso-8859-1\">\r\n");
        Write("<meta http-equiv=\"content-language\" content=\"en\">\r\n");
        Write("<style type=\"text/css\">\r\n");
        Write("<!--\r\n");
        Write(StyleSheet() + "\r\n");
        Write("--></style></head>\r\n");
        Write("<body text=\"black\" bgcolor=\"white\" link=\"black\" alink=\"gray\" vlink=\"black\">\r\n");
        // The fragment belongs to the header: both or neither, whatever the
        // host answers for the clipboard format afterwards.
        if (header_) {
            Write("<!--StartFragment-->");
            PatchOffset(kStartFragmentField);
        }
        Write("<table summary=\"\" cellspacing=\"0\" cellpadding=\"0\" border=\"0\">\r\n");
    }

    void Ruler(const hostapi::ViewRulerTexts& ruler) {
        Write("<tr>\r\n");
        Write("<td class=\"lt\">&nbsp;</td><td class=\"ruler\">&nbsp;</td>");
        WalkHexCells(
            view_, view_.Start, ruler.hexRuler, true,
            [&](const HexCell& cell) {
                RulerCell(wcl::Cp1252ToUtf16(cell.Text), view_.IsCaretHexColumn(cell.Index));
            },
            [&] { Write(kRulerGap); });
        Write(kRulerGap);
        Write(kRulerGap);
        WalkCharCells(
            view_, view_.Start, wcl::Cp1252ToUtf16(ruler.charRuler), true,
            [&](const CharCell& cell) {
                RulerCell(cell.Char ? std::u16string(1, *cell.Char) : std::u16string(),
                          view_.IsCaretCharColumn(cell.Index));
            },
            [&] { Write(kRulerGap); });
        Write(kRulerGap);
        Write("</tr>\r\n");
    }

    void Row(std::int64_t rowStart) {
        Write("<tr>\r\n");
        const hostapi::ViewRowTexts texts = hostapi::GetViewRowTexts(frame_.Source(), rowStart);
        const std::string label = hostapi::ConvertText(texts.offsetText, 0);
        Write((view_.IsCaretRow(rowStart) ? "<td class=\"curofs\">" : "<td class=\"ofs\">") + label + "</td>");
        Write("<td>&nbsp;</td>");
        std::int32_t fg = 0, bg = 0;
        WalkHexCells(
            view_, rowStart, texts.hexText, false,
            [&](const HexCell& cell) {
                hostapi::GetViewCellColors(frame_.Source(), cell.Offset, view_.Start, false, fg, bg);
                Cell(cell.Text.empty() ? u" " : wcl::Cp1252ToUtf16(cell.Text), fg, bg);
            },
            [&] { Cell(u" ", fg, bg); });
        Write("<td class=\"end\">&nbsp;</td><td>&nbsp;</td>");
        WalkCharCells(
            view_, rowStart, texts.charText, false,
            [&](const CharCell& cell) {
                hostapi::GetViewCellColors(frame_.Source(), cell.ColorOffset, view_.Start, true, fg, bg);
                Cell(std::u16string(1, cell.Char.value_or(u' ')), fg, bg);
            },
            [&] { Cell(u" ", fg, bg); });
        Write("<td class=\"end\">&nbsp;</td>");
        Write("</tr>\r\n");
    }

    void End() {
        Write("</table>");
        if (header_) {
            PatchOffset(kEndFragmentField);
            Write("<!--EndFragment-->");
        }
        Write("</body></html>\r\n");
        if (header_) PatchOffset(kEndHtmlField);
    }

private:
    void ReadColors() {
        bg_ = ColorToHtml(frame_.Int("Colors.Background"));
        fc_ = ColorToHtml(frame_.Int("Font.Color"));
        even_ = ColorToHtml(frame_.Int("Colors.EvenColumn"));
        odd_ = ColorToHtml(frame_.Int("Colors.OddColumn"));
        ofs_ = ColorToHtml(frame_.Int("Colors.Offset"));
        ofsBg_ = ColorToHtml(frame_.Int("Colors.OffsetBackground"));
        cur_ = ColorToHtml(frame_.Int("Colors.CurrentOffset"));
        curBg_ = ColorToHtml(frame_.Int("Colors.CurrentOffsetBackground"));
        grid_ = ColorToHtml(frame_.Int("Colors.Grid"));
    }

    std::string StyleSheet() const {
        const bool borders = frame_.Flag("DrawGridLines");
        const std::string cellBorder =
            borders ? " border-color:" + grid_ + "; border-style:none; border-width:1px; border-bottom-style:solid;"
                    : "";
        const std::string offsetBorder = borders ? " border-bottom-style:none;border-right-style:solid;" : "";
        const std::string endBorder = borders ? " border-style:none; border-bottom-style:solid;border-right-style:solid;" : "";
        const std::string fontSize = std::to_string(frame_.Int("Font.Size"));
        std::string css;
        css += "body {font-family:" + CssFontFamily(frame_.Text("Font.Name")) + "; background:" + bg_ +
               "; font-size:" + fontSize + "pt;}\r\n";
        css += "td {padding:0; padding-bottom:1px; font-size:" + fontSize + "pt; color:" + fc_ + ";" + cellBorder +
               "}\r\n";
        css += "td.even {color:" + even_ + "; background-color:" + bg_ + ";" + cellBorder + "}\r\n";
        css += "td.odd {color:" + odd_ + "; background-color:" + bg_ + ";" + cellBorder + "}\r\n";
        if (view_.ShowRuler) {
            css += "td.ruler {color:" + ofs_ + "; background-color:" + ofsBg_ + ";" + cellBorder + "}\r\n";
            css += "td.lt {border-style:none; color:" + ofs_ + "; background-color:" + ofsBg_ + ";}\r\n";
            css += "td.curruler {color:" + cur_ + "; background-color:" + curBg_ + ";" + cellBorder + "}\r\n";
        }
        css += "td.ofs {padding-left:1em; padding-right:0.2em; color:" + ofs_ + "; background:" + ofsBg_ +
               "; text-align:right;" + offsetBorder + "}\r\n";
        css += "td.curofs {padding-left:1em; padding-right:0.2em; color:" + cur_ + "; background:" + curBg_ +
               "; text-align:right;" + offsetBorder + "}\r\n";
        css += "td.end {" + endBorder + "}\r\n";
        return css;
    }

    void RulerCell(std::u16string_view text, bool current) {
        const std::string converted = text.empty() ? std::string("&nbsp;") : hostapi::ConvertWideText(text, 0);
        Write((current ? "<td class=\"curruler\">" : "<td class=\"ruler\">") + converted + "</td>");
    }

    // The view's plain cells take their colours from the style sheet; any
    // other pair (a selection, a marked byte) is written inline.
    void Cell(std::u16string_view text, std::int32_t foreground, std::int32_t background) {
        const std::string f = ColorToHtml(foreground);
        const std::string b = ColorToHtml(background);
        const std::string converted = hostapi::ConvertWideText(text, 0);
        if (b == bg_ && f == fc_)
            Write("<td>" + converted + "</td>");
        else if (b == bg_ && f == even_)
            Write("<td class=\"even\">" + converted + "</td>");
        else if (b == bg_ && f == odd_)
            Write("<td class=\"odd\">" + converted + "</td>");
        else
            Write("<td style=\"background-color:" + b + ";color:" + f + ";\">" + converted + "</td>");
    }

    // Writes the destination's current position, as ten digits, into a field
    // of the clipboard header, and returns to the end.
    void PatchOffset(std::int64_t field) {
        ExportOutput& out = frame_.Out();
        const std::int64_t value = out.Seek(0, SeekFromCurrent);
        char digits[32];
        std::snprintf(digits, sizeof digits, "%010lld", static_cast<long long>(value));
        out.Seek(headerStart_ + field, SeekFromStart);
        try {
            out.Write(digits);
            out.Flush();
        } catch (...) {
            out.Seek(0, SeekFromEnd);
            throw;
        }
        out.Seek(0, SeekFromEnd);
    }

    ExportFrame& frame_;
    const ExportView& view_;
    bool header_ = false;
    std::int64_t headerStart_ = 0;
    std::string bg_, fc_, even_, odd_, ofs_, ofsBg_, cur_, curBg_, grid_;
};

}  // namespace

std::uint8_t ExportHtml(std::string_view source, std::string_view destination, std::int64_t start,
                        std::int64_t count) {
    ExportFrame frame(source, start, count);
    frame.OpenDestination(destination);
    HtmlWriter writer(frame);
    writer.Head();
    return WriteRulerAndRows(frame, writer, 0, 100);
}

}  // namespace exporter
