/*
 * Writes the range as RTF through an RtfWriter in two passes. CollectColors asks the host for the
 * colours of every cell of every row and fills colors_. Head then writes the colour table from
 * colors_, and WriteRulerAndRows has Ruler and Row write one paragraph each, with End closing the
 * document. Run turns colours into table indices through ColorIndex, so the indices used in the
 * second pass refer to the table gathered in the first. Text goes through EscapeUnit and
 * EscapeByte, which give each code unit one visible character.
 */
#include "ExportRtf.h"

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include <hostapi/HostStreams.h>
#include <hostapi/Plugin.h>
#include <wcl/CodePages.h>
#include <wcl/Color.h>
#include <wcl/FontMetrics.h>
#include <wcl/SysUtils.h>

#include "ExportView.h"

namespace exporter {

namespace {

// A byte of the document's code page: markup characters escaped, every byte
// outside printable ASCII as "\'HH". Readers take a raw control byte as markup
// (a tab stop) or drop it (CR, LF); DEL has no place in the text either.
void EscapeByte(unsigned char b, std::string& out) {
    // Backslash and braces are RTF markup; a backslash in front makes each one literal, so "{"
    // becomes "\{".
    if (b == '\\' || b == '{' || b == '}') {
        out += '\\';
        out += static_cast<char>(b);
    } else if (b >= 0x7F || b < 0x20) {
        // "\'" and two hex digits take five characters plus the NUL, so a tab (0x09) is written as
        // \'09.
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\'%02X", static_cast<unsigned>(b));
        out += hex;
    } else {
        out += static_cast<char>(b);
    }
}

void EscapeUnit(char16_t c, bool nbspSpaces, std::string& out) {
    if (c > 0xFF || (c >= 0x80 && c <= 0x9F)) {
        // The C1 controls too: as "\'80" ... "\'9F" the document's code page
        // (1252) would make them the euro sign, quotes and the like, letters
        // the text does not hold. RTF, unlike HTML, may name them, so a reader
        // holds the very unit the plain-text export writes.
        out += "\\u" + std::to_string(static_cast<unsigned>(c)) + " ";
        // The fallback that readers without Unicode show; it may itself be a
        // byte that needs escaping (the euro sign's is 0x80).
        const std::string ansi = wcl::Utf16ToCp1252(std::u16string(1, c), '?');
        // A conversion that gives nothing falls back to '?'.
        EscapeByte(ansi.empty() ? '?' : static_cast<unsigned char>(ansi[0]), out);
    } else if (c == ' ' && nbspSpaces) {
        // A non-breaking space, so that runs of spaces keep their width.
        out += "\\~";
    } else {
        // Up to here every unit is its own byte in code page 1252.
        EscapeByte(static_cast<unsigned char>(c), out);
    }
}

}  // namespace

std::string RtfEscape(std::u16string_view text, bool nbspSpaces) {
    std::string out;
    for (char16_t c : text) EscapeUnit(c, nbspSpaces, out);
    return out;
}

namespace {

// Holds the state shared by both passes: the colour table, the colours of the group left open, the
// label width and the font size.
class RtfWriter {
public:
    RtfWriter(ExportFrame& frame, bool charBackground)
        : frame_(frame), view_(frame.View()), charBackground_(charBackground) {
        // The offset column and ruler colours, read once from the source's properties.
        offset_ = frame.Int("Colors.Offset");
        offsetBackground_ = frame.Int("Colors.OffsetBackground");
        currentOffset_ = frame.Int("Colors.CurrentOffset");
        currentOffsetBackground_ = frame.Int("Colors.CurrentOffsetBackground");
        textColor_ = frame.Int("Font.Color");
        background_ = frame.Int("Colors.Background");
    }

    // Pass 1: every colour the document will use, in a fixed order, so that
    // colour 0 is the offset text colour.
    bool CollectColors() {
        // Seeding in this order fixes the first indices: the offset colour is 0. A later colour
        // with the same RGB reuses the earlier index.
        for (std::int32_t color :
             {offset_, offsetBackground_, currentOffset_, currentOffsetBackground_, textColor_, background_})
            ColorIndex(color);
        // The result is ForEachRow's answer; false makes ExportRtf report cancellation before any
        // destination exists.
        return frame_.ForEachRow(0, 50, [&](std::int64_t rowStart) {
            std::int32_t fg = 0, bg = 0;
            // Offsets rowStart to rowStart + BytesPerRow - 1, one for each hex cell of the row;
            // false asks for hex-cell colours.
            for (std::int32_t i = 1; i <= view_.BytesPerRow; ++i) {
                hostapi::GetViewCellColors(frame_.Source(), rowStart + i - 1, view_.Start, false, fg, bg);
                ColorIndex(fg);
                ColorIndex(bg);
            }
            // Character cells are asked at cell.ColorOffset with true, exactly as Row asks later,
            // so Row finds those colours in the table. Gaps add no colour.
            WalkCharCells(
                view_, rowStart, {}, false,
                [&](const CharCell& cell) {
                    hostapi::GetViewCellColors(frame_.Source(), cell.ColorOffset, view_.Start, true, fg, bg);
                    ColorIndex(fg);
                    ColorIndex(bg);
                },
                [] {});
        });
    }

    void Head() {
        // Opened only after the first pass, so a cancelled pass leaves no destination behind.
        frame_.OpenDestination();
        if (frame_.DestinationClipboard() != 0) frame_.SetDestinationFormat(RtfClipboardFormat);
        // The file name is escaped, since it may hold braces or backslashes.
        const std::string title = wcl::Format(hostapi::ResourceString("sRtfTitle"),
                                              {RtfEscape(wcl::Utf8ToUtf16(frame_.Text("FileName")), false)});
        const std::string font = FontEntry();
        std::string table;
        // The position in colors_ is the index, so the table comes out in index order.
        for (const auto& entry : colors_) table += entry.second;
        // \ansicpg1252 matches the byte escapes. \fs takes half points, which FontEntry has
        // already set in fontSize_.
        Write("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{" + font + "}}{\\colortbl" + table +
              "}\\viewkind4\\uc1{\\info{\\title " + title + "}}\\landscape\\pard\\f0\\fs" +
              std::to_string(fontSize_) + " ");
    }

    void Ruler(const hostapi::ViewRulerTexts& ruler) {
        // A blank label of full width keeps the ruler's columns over those of the rows.
        OffsetCell({}, false);
        Run(u" ", offset_, offsetBackground_);
        WalkHexCells(
            view_, view_.Start, ruler.hexRuler, true,
            [&](const HexCell& cell) {
                std::u16string text = wcl::Cp1252ToUtf16(cell.Text);
                // Pads a short text to two characters and cuts a longer one, so every ruler cell
                // is two columns wide.
                text.resize(2, u' ');
                const bool current = view_.IsCaretHexColumn(cell.Index);
                Run(text, current ? currentOffset_ : offset_, current ? currentOffsetBackground_ : offsetBackground_);
            },
            [&] { Run(u" ", offset_, offsetBackground_); });
        // Two spaces between the hex and character parts, as in Row.
        Run(u"  ", offset_, offsetBackground_);
        WalkCharCells(
            view_, view_.Start, wcl::Cp1252ToUtf16(ruler.charRuler), true,
            [&](const CharCell& cell) {
                const bool current = view_.IsCaretCharColumn(cell.Index);
                Run(std::u16string(1, cell.Char.value_or(u' ')), current ? currentOffset_ : offset_,
                    current ? currentOffsetBackground_ : offsetBackground_);
            },
            [&] { Run(u" ", offset_, offsetBackground_); });
        Run(u" ", offset_, offsetBackground_);
        EndParagraph();
    }

    void Row(std::int64_t rowStart) {
        const hostapi::ViewRowTexts texts = hostapi::GetViewRowTexts(frame_.Source(), rowStart);
        // The caret's row gets its label in the current-offset colours.
        OffsetCell(wcl::Cp1252ToUtf16(texts.offsetText), view_.IsCaretRow(rowStart));
        Run(u" ", textColor_, background_);
        std::int32_t fg = 0, bg = 0;
        WalkHexCells(
            view_, rowStart, texts.hexText, false,
            [&](const HexCell& cell) {
                std::u16string text = cell.Text.empty() ? u" " : wcl::Cp1252ToUtf16(cell.Text);
                text.resize(2, u' ');
                // fg and bg are also read by the gap lambda, so a gap takes the colours of the
                // cell just before it.
                hostapi::GetViewCellColors(frame_.Source(), cell.Offset, view_.Start, false, fg, bg);
                Run(text, fg, bg);
            },
            [&] { Run(u" ", fg, bg); });
        Run(u"  ", textColor_, background_);
        WalkCharCells(
            view_, rowStart, texts.charText, false,
            [&](const CharCell& cell) {
                hostapi::GetViewCellColors(frame_.Source(), cell.ColorOffset, view_.Start, true, fg, bg);
                Run(std::u16string(1, cell.Char.value_or(u' ')), fg, bg);
            },
            [&] { Run(u" ", fg, bg); });
        Run(u" ", textColor_, background_);
        EndParagraph();
    }

    // Closes the group that "{\rtf1" opened; EndParagraph has already closed each paragraph's last
    // group.
    void End() { Write("}"); }

private:
    void Write(std::string_view text) { frame_.Out().Write(text); }

    // Colours are compared after ColorToRGB, so a system colour and its current value share one
    // entry. The answer is the index as decimal text, as \cf and \highlight take it.
    std::string ColorIndex(std::int32_t color) {
        const wcl::TColor rgb = wcl::ColorToRGB(color);
        for (std::size_t i = 0; i < colors_.size(); ++i)
            if (colors_[i].first == rgb) return std::to_string(i);
        colors_.emplace_back(rgb, "\\red" + std::to_string(wcl::GetRValue(rgb)) + "\\green" +
                                      std::to_string(wcl::GetGValue(rgb)) + "\\blue" +
                                      std::to_string(wcl::GetBValue(rgb)) + ";");
        return std::to_string(colors_.size() - 1);
    }

    // The view's font as the font table's only entry, with the character set
    // and family the system reports for it.
    std::string FontEntry() {
        // Points doubled into the half points \fs takes; 10 becomes 20. Done in 64 bits so the
        // doubling cannot overflow.
        fontSize_ = 2 * std::int64_t{frame_.Int("Font.Size")};
        const std::string name = frame_.Text("Font.Name");
        wcl::TFontData font;
        // Cut to 31 UTF-16 units for the metrics lookup only; the entry written below keeps the
        // whole name.
        font.Name = wcl::Utf16ToUtf8(wcl::Utf8ToUtf16(name).substr(0, 31));
        font.Height = frame_.Int("Font.Height");
        font.Charset = wcl::DEFAULT_CHARSET;
        wcl::TTextMetric metrics;
        try {
            metrics = wcl::FontMetrics().TextMetrics(font);
        } catch (const std::exception&) {
            return {};  // no such font: the table's entry stays empty
        }
        std::string charset;
        // Five character sets get a \fcharset word.
        switch (metrics.CharSet) {
            case 0: charset = "fcharset0"; break;
            case 1: charset = "fcharset1"; break;
            case 2: charset = "fcharset2"; break;
            case 128: charset = "fcharset128"; break;
            case 255: charset = "fcharset255"; break;
            default: break;
        }
        std::string family;
        // The family is in the high four bits; 0x31 masks to 0x30, giving fmodern.
        switch (metrics.PitchAndFamily & 0xF0) {
            case 0x00: family = "fdontcare"; break;
            case 0x10: family = "froman"; break;
            case 0x20: family = "fswiss"; break;
            case 0x30: family = "fmodern"; break;
            case 0x40: family = "fscript"; break;
            case 0x50: family = "fdecorative"; break;
            default: family = "fmodern"; break;
        }
        // A ";" would end the entry early; the name keeps it as a character.
        std::string escaped;
        for (char16_t c : wcl::Utf8ToUtf16(name)) {
            if (c == ';')
                escaped += "\\'3B";
            else
                EscapeUnit(c, false, escaped);
        }
        // For example "\f0\fmodern\fcharset0 Courier New;".
        return "\\f0\\" + family + "\\" + charset + " " + escaped + ";";
    }

    // Consecutive runs with the same two indices share one group, so two adjacent cells with equal
    // colours add only their text. Otherwise the open group is closed and a new one is opened.
    void Run(std::u16string_view text, std::int32_t foreground, std::int32_t background) {
        const std::string escaped = RtfEscape(text, true);
        const std::string f = ColorIndex(foreground);
        const std::string b = ColorIndex(background);
        if (runOpen_ && f == lastFg_ && b == lastBg_) {
            Write(escaped);
            return;
        }
        // \chcbpat for "RTF2K", \highlight for "RTFXP".
        const std::string prefix = "{\\cf" + f + (charBackground_ ? "\\chcbpat" : "\\highlight") + b + " ";
        lastFg_ = f;
        lastBg_ = b;
        if (runOpen_) {
            Write("}" + prefix + escaped);
        } else {
            runOpen_ = true;
            Write(prefix + escaped);
        }
    }

    void OffsetCell(std::u16string label, bool current) {
        // Taken once, from the label of the range's last byte, plus one column. Shorter labels are
        // padded on the left, so "1F0" at width 9 gets 6 spaces.
        if (!labelWidth_)
            labelWidth_ = hostapi::GetViewRowTexts(frame_.Source(), view_.Last).offsetText.size() + 1;
        if (label.size() < *labelWidth_) label.insert(0, *labelWidth_ - label.size(), u' ');
        if (current)
            Run(label, currentOffset_, currentOffsetBackground_);
        else
            Run(label, offset_, offsetBackground_);
    }

    void EndParagraph() {
        // Every Ruler and Row call opens a group through OffsetCell, so one is open here.
        // Resetting runOpen_ lets the next paragraph open its first group without a "}".
        Write("}\\par\r\n");
        runOpen_ = false;
    }

    ExportFrame& frame_;
    const ExportView& view_;
    bool charBackground_;
    std::int32_t offset_, offsetBackground_, currentOffset_, currentOffsetBackground_, textColor_, background_;
    // Each RGB paired with its \colortbl entry, in index order.
    std::vector<std::pair<wcl::TColor, std::string>> colors_;
    std::int64_t fontSize_ = 0;  // half points
    std::optional<std::size_t> labelWidth_;
    bool runOpen_ = false;
    // The indices of the open group, as the text ColorIndex gives.
    std::string lastFg_, lastBg_;
};

}  // namespace

std::uint8_t ExportRtf(std::string_view source, std::string_view destination, std::int64_t start,
                       std::int64_t count, bool charBackground) {
    // Throws if the names, the view or the range are refused.
    ExportFrame frame(source, destination, start, count);
    RtfWriter writer(frame, charBackground);
    if (!writer.CollectColors()) return srCancelled;  // no destination was created
    writer.Head();
    // The result of writing the ruler and rows is the export's answer.
    return WriteRulerAndRows(frame, writer, 50, 50);
}

}  // namespace exporter
