#include "ExportHtml.h"

#include <array>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include <hostapi/HostStreams.h>
#include <hostapi/Plugin.h>
#include <wcl/CodePages.h>
#include <wcl/Color.h>
#include <wcl/SysUtils.h>

#include "ExportView.h"

namespace exporter {

namespace {

std::string RgbToHtml(wcl::TColor rgb) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "#";
    for (const std::uint8_t component : {wcl::GetRValue(rgb), wcl::GetGValue(rgb), wcl::GetBValue(rgb)}) {
        text += kDigits[component >> 4];
        text += kDigits[component & 15];
    }
    return text;
}

}  // namespace

std::string ColorToHtml(std::int32_t color) { return RgbToHtml(wcl::ColorToRGB(color)); }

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
    explicit HtmlWriter(ExportFrame& frame) : frame_(frame), view_(frame.View()), cp1252_(Cp1252()) {}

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
        hostapi::GetViewRowTexts(frame_.Source(), rowStart, texts_);
        const hostapi::ViewRowTexts& texts = texts_;
        const std::string label = hostapi::ConvertText(texts.offsetText, 0);
        Write((view_.IsCaretRow(rowStart) ? "<td class=\"curofs\">" : "<td class=\"ofs\">") + label + "</td>");
        Write("<td>&nbsp;</td>");
        std::int32_t fg = 0, bg = 0;
        WalkHexCells(
            view_, rowStart, texts.hexText, false,
            [&](const HexCell& cell) {
                hostapi::GetViewCellColors(frame_.Source(), cell.Offset, view_.Start, false, fg, bg);
                if (cell.Text.empty()) {
                    Cell(u" ", fg, bg);
                } else {
                    const char16_t text[2] = {cp1252_.Wide(cell.Text[0]), cell.Text.size() > 1 ? cp1252_.Wide(cell.Text[1]) : u'\0'};
                    Cell(std::u16string_view(text, cell.Text.size()), fg, bg);
                }
            },
            [&] { Cell(u" ", fg, bg); });
        Write("<td class=\"end\">&nbsp;</td><td>&nbsp;</td>");
        WalkCharCells(
            view_, rowStart, texts.charText, false,
            [&](const CharCell& cell) {
                hostapi::GetViewCellColors(frame_.Source(), cell.ColorOffset, view_.Start, true, fg, bg);
                const char16_t ch = cell.Char.value_or(u' ');
                Cell(std::u16string_view(&ch, 1), fg, bg);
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
        bgRgb_ = wcl::ColorToRGB(frame_.Int("Colors.Background"));
        fcRgb_ = wcl::ColorToRGB(frame_.Int("Font.Color"));
        evenRgb_ = wcl::ColorToRGB(frame_.Int("Colors.EvenColumn"));
        oddRgb_ = wcl::ColorToRGB(frame_.Int("Colors.OddColumn"));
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
    // other pair (a selection, a marked byte) is written inline. Colours are
    // compared as their values, which is comparing their texts: each text
    // stands for one value.
    void Cell(std::u16string_view text, std::int32_t foreground, std::int32_t background) {
        Write(OpenTag(foreground, background));
        Write(Converted(text));
        Write("</td>");
    }

    std::string MakeOpenTag(std::int32_t foreground, std::int32_t background) const {
        const wcl::TColor f = wcl::ColorToRGB(foreground);
        const wcl::TColor b = wcl::ColorToRGB(background);
        if (b == bgRgb_ && f == fcRgb_) return "<td>";
        if (b == bgRgb_ && f == evenRgb_) return "<td class=\"even\">";
        if (b == bgRgb_ && f == oddRgb_) return "<td class=\"odd\">";
        return "<td style=\"background-color:" + RgbToHtml(b) + ";color:" + RgbToHtml(f) + ";\">";
    }

    // A row asks for the same few colour pairs again and again (the column
    // groups, the characters, a selection): their tags are kept.
    std::string_view OpenTag(std::int32_t foreground, std::int32_t background) {
        for (const OpenTagEntry& entry : openTags_)
            if (entry.used && entry.foreground == foreground && entry.background == background) return entry.tag;
        OpenTagEntry& entry = openTags_[nextOpenTag_++ % openTags_.size()];
        entry = {true, foreground, background, MakeOpenTag(foreground, background)};
        return entry.tag;
    }

    // A cell's text as the host's conversion makes it ready for HTML. Cells
    // hold one or two characters, so the few texts of a range are asked of
    // the host once each and kept for the export: the conversion is the
    // host's fixed mapping from text to markup.
    const std::string& Converted(std::u16string_view text) {
        std::string* slot = nullptr;
        if (text.size() == 1 && text[0] < 0x100) {
            slot = &singles_[text[0]];
        } else if (text.size() == 2 && text[0] < 0x80 && text[1] < 0x80) {
            if (pairs_.empty()) pairs_.resize(0x80 * 0x80);
            slot = &pairs_[static_cast<std::size_t>(text[0] * 0x80 + text[1])];
        } else if (text.size() <= 2) {
            std::uint64_t key = text.size();
            for (std::size_t i = 0; i < text.size(); ++i) key |= std::uint64_t{text[i]} << (8 + 16 * i);
            slot = &converted_[key];
        } else {
            scratch_ = hostapi::ConvertWideText(text, 0);
            return scratch_;
        }
        // Every conversion of a character gives at least one byte.
        if (slot->empty()) *slot = hostapi::ConvertWideText(text, 0);
        return *slot;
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
    wcl::TColor bgRgb_ = 0, fcRgb_ = 0, evenRgb_ = 0, oddRgb_ = 0;
    const Cp1252Tables& cp1252_;
    struct OpenTagEntry {
        bool used = false;
        std::int32_t foreground = 0, background = 0;
        std::string tag;
    };
    std::array<OpenTagEntry, 8> openTags_;
    std::size_t nextOpenTag_ = 0;
    std::array<std::string, 0x100> singles_;  // converted texts of one character below 100h
    std::vector<std::string> pairs_;          // of two ASCII characters
    std::unordered_map<std::uint64_t, std::string> converted_;  // of the others
    std::string scratch_;
    hostapi::ViewRowTexts texts_;  // the row's texts, their room used again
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
