#include "ExportHtml.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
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

// A short piece of markup in a record of fixed size, copied whole as a block
// (a few vector moves, no call): a cell is three pieces, and a large export
// writes hundreds of millions of cells. The size sits in the last byte, past
// the room for text, so the record's bytes are the text followed by what the
// next piece overwrites. A text that does not fit is kept in a list, its
// place there in bytes, and its size kLonger.
template <std::size_t Size>
struct Piece {
    static_assert(Size <= 256);
    static constexpr std::size_t Room = Size - 1;
    static constexpr std::uint8_t kLonger = 0xFF;
    char bytes[Room] = {};
    std::uint8_t size = 0;  // 0: not made yet (no piece of markup is empty)
};
using TagPiece = Piece<64>;
using TextPiece = Piece<16>;  // one or two characters of a cell, as the host converts them
static_assert(sizeof(TagPiece) == 64 && sizeof(TextPiece) == 16);

class HtmlWriter {
public:
    explicit HtmlWriter(ExportFrame& frame)
        : frame_(frame), view_(frame.View()), cp1252_(Cp1252()), layout_(view_), out_(frame.Out()) {}

    void Write(std::string_view text) { out_.Write(text); }

    void Head() {
        if (frame_.DestinationClipboard() != 0) {
            frame_.SetDestinationFormat(HtmlClipboardFormat);
            headerStart_ = out_.Seek(0, SeekFromCurrent);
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
        Write(view_.IsCaretRow(rowStart) ? "<td class=\"curofs\">" : "<td class=\"ofs\">");
        Write(hostapi::ConvertText(texts.offsetText, 0));
        Write("</td><td>&nbsp;</td>");
        if (layout_.IsWholeRow(rowStart, texts)) {
            WholeRowCells(rowStart);
        } else {
            PartRowCells(rowStart);
        }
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
    // A row with every cell in the range: the cells as the walks lay them
    // out, from the layout found once.
    void WholeRowCells(std::int64_t rowStart) {
        const std::int32_t source = frame_.Source();
        const std::int64_t start = view_.Start;
        const char* hex = texts_.hexText.data();
        const char16_t* chars = texts_.charText.data();
        const std::uint8_t* hexGaps = layout_.HexGaps();
        const std::uint8_t* charGaps = layout_.CharGaps();
        const TextPiece& space = Space();
        std::int32_t fg = 0, bg = 0;
        for (std::int32_t i = 0; i < view_.BytesPerRow; ++i) {
            hostapi::GetViewCellColors(source, rowStart + i, start, false, fg, bg);
            const TagPiece& tag = OpenTag(fg, bg);
            PutCell(tag, HexText(hex[2 * i], hex[2 * i + 1]));
            for (std::uint8_t n = hexGaps[i]; n > 0; --n) PutCell(tag, space);
        }
        Write("<td class=\"end\">&nbsp;</td><td>&nbsp;</td>");
        for (std::int32_t k = 0; k < view_.CharsPerRow; ++k) {
            const std::int64_t colorAt = view_.UnicodeChars ? rowStart + 2 * std::int64_t{k} + 1 : rowStart + k;
            hostapi::GetViewCellColors(source, colorAt, start, true, fg, bg);
            const TagPiece& tag = OpenTag(fg, bg);
            PutCell(tag, Converted(std::u16string_view(chars + k, 1)));
            for (std::uint8_t n = charGaps[k]; n > 0; --n) PutCell(tag, space);
        }
    }

    // Any other row: the first and last of a range that begins or ends
    // inside a row, and rows the host gave short texts for.
    void PartRowCells(std::int64_t rowStart) {
        const hostapi::ViewRowTexts& texts = texts_;
        std::int32_t fg = 0, bg = 0;
        WalkHexCells(
            view_, rowStart, texts.hexText, false,
            [&](const HexCell& cell) {
                hostapi::GetViewCellColors(frame_.Source(), cell.Offset, view_.Start, false, fg, bg);
                if (cell.Text.empty()) {
                    Cell(u" ", fg, bg);
                } else if (cell.Text.size() == 1) {
                    const char16_t one = cp1252_.Wide(cell.Text[0]);
                    Cell(std::u16string_view(&one, 1), fg, bg);
                } else {
                    PutCell(OpenTag(fg, bg), HexText(cell.Text[0], cell.Text[1]));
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
    }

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
        PutCell(OpenTag(foreground, background), Converted(text));
    }

    // The opening tag, the text and the closing tag of a cell.
    void PutCell(const TagPiece& tag, const TextPiece& text) {
        if (tag.size == TagPiece::kLonger || text.size == TextPiece::kLonger) {
            Write(Text(tag));
            Write(Text(text));
            Write("</td>");
            return;
        }
        static constexpr char kClose[8] = "</td>";
        char* at = out_.Room(sizeof tag + sizeof text + sizeof kClose);
        std::memcpy(at, &tag, sizeof tag);
        std::size_t n = tag.size;
        std::memcpy(at + n, &text, sizeof text);
        n += text.size;
        std::memcpy(at + n, kClose, sizeof kClose);
        out_.Commit(n + 5);
    }

    template <std::size_t Size>
    void SetPiece(Piece<Size>& piece, std::string text) {
        if (text.size() < Piece<Size>::kLonger && text.size() <= Piece<Size>::Room) {
            std::memcpy(piece.bytes, text.data(), text.size());
            piece.size = static_cast<std::uint8_t>(text.size());
        } else {
            const auto index = static_cast<std::uint32_t>(longer_.size());
            longer_.push_back(std::move(text));
            std::memcpy(piece.bytes, &index, sizeof index);
            piece.size = Piece<Size>::kLonger;
        }
    }
    template <std::size_t Size>
    std::string_view Text(const Piece<Size>& piece) const {
        if (piece.size != Piece<Size>::kLonger) return {piece.bytes, piece.size};
        std::uint32_t index;
        std::memcpy(&index, piece.bytes, sizeof index);
        return longer_[index];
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
    // groups, the characters, a selection): their tags are kept, and the two
    // found last are asked first (the column groups alternate).
    const TagPiece& OpenTag(std::int32_t foreground, std::int32_t background) {
        const std::uint64_t key = PairKey(foreground, background);
        if (key == recent_[0].key && recent_[0].entry) return recent_[0].entry->tag;
        if (key == recent_[1].key && recent_[1].entry) {
            std::swap(recent_[0], recent_[1]);
            return recent_[0].entry->tag;
        }
        return FindOpenTag(key, foreground, background);
    }
    [[gnu::noinline]] const TagPiece& FindOpenTag(std::uint64_t key, std::int32_t foreground,
                                                  std::int32_t background) {
        OpenTagEntry* found = nullptr;
        for (OpenTagEntry& entry : openTags_)
            if (entry.key == key && entry.tag.size != 0) found = &entry;
        if (!found) {
            found = &openTags_[nextOpenTag_++ % openTags_.size()];
            for (Recent& r : recent_)
                if (r.entry == found) r.entry = nullptr;  // that tag is about to go
            *found = OpenTagEntry{};
            found->key = key;
            SetPiece(found->tag, MakeOpenTag(foreground, background));
        }
        recent_[1] = recent_[0];
        recent_[0] = Recent{key, found};
        return found->tag;
    }
    static std::uint64_t PairKey(std::int32_t foreground, std::int32_t background) {
        return std::uint64_t{static_cast<std::uint32_t>(foreground)} << 32 | static_cast<std::uint32_t>(background);
    }

    // A cell's text as the host's conversion makes it ready for HTML. Cells
    // hold one or two characters, so the few texts of a range are asked of
    // the host once each and kept for the export: the conversion is the
    // host's fixed mapping from text to markup.
    const TextPiece& Converted(std::u16string_view text) {
        TextPiece* slot = nullptr;
        if (text.size() == 1) {
            auto& page = singles_[text[0] >> 8];
            if (!page) page = std::make_unique<std::array<TextPiece, 0x100>>();
            slot = &(*page)[text[0] & 0xFF];
        } else if (text.size() == 2 && text[0] < 0x80 && text[1] < 0x80) {
            slot = &Pair(static_cast<char>(text[0]), static_cast<char>(text[1]));
        } else if (text.size() == 2) {
            slot = &others_[std::uint64_t{text[0]} << 16 | text[1]];
        } else {
            // Never kept: its conversion goes in the list's first place.
            longer_[0] = hostapi::ConvertWideText(text, 0);
            const std::uint32_t first = 0;
            std::memcpy(scratch_.bytes, &first, sizeof first);
            scratch_.size = TextPiece::kLonger;
            return scratch_;
        }
        if (slot->size == 0) SetPiece(*slot, hostapi::ConvertWideText(text, 0));
        return *slot;
    }
    TextPiece& Pair(char a, char b) {
        if (pairs_.empty()) pairs_.resize(0x80 * 0x80);
        return pairs_[static_cast<std::size_t>(a) * 0x80 + static_cast<std::size_t>(b)];
    }
    // The two characters of a hex cell, by their 8-bit form from the host.
    const TextPiece& HexText(char a, char b) {
        if (static_cast<unsigned char>(a) < 0x80 && static_cast<unsigned char>(b) < 0x80) {
            TextPiece& slot = Pair(a, b);
            if (slot.size != 0) return slot;
        }
        const char16_t text[2] = {cp1252_.Wide(a), cp1252_.Wide(b)};
        return Converted(std::u16string_view(text, 2));
    }
    const TextPiece& Space() { return Converted(u" "); }

    // Writes the destination's current position, as ten digits, into a field
    // of the clipboard header, and returns to the end.
    void PatchOffset(std::int64_t field) {
        const std::int64_t value = out_.Seek(0, SeekFromCurrent);
        char digits[32];
        std::snprintf(digits, sizeof digits, "%010lld", static_cast<long long>(value));
        out_.Seek(headerStart_ + field, SeekFromStart);
        try {
            out_.Write(digits);
            out_.Flush();
        } catch (...) {
            out_.Seek(0, SeekFromEnd);
            throw;
        }
        out_.Seek(0, SeekFromEnd);
    }

    ExportFrame& frame_;
    const ExportView& view_;
    bool header_ = false;
    std::int64_t headerStart_ = 0;
    std::string bg_, fc_, even_, odd_, ofs_, ofsBg_, cur_, curBg_, grid_;
    wcl::TColor bgRgb_ = 0, fcRgb_ = 0, evenRgb_ = 0, oddRgb_ = 0;
    const Cp1252Tables& cp1252_;
    const RowLayout layout_;
    ExportOutput& out_;
    struct OpenTagEntry {
        std::uint64_t key = 0;  // foreground and background
        TagPiece tag;
    };
    std::array<OpenTagEntry, 8> openTags_;
    std::size_t nextOpenTag_ = 0;
    struct Recent {
        std::uint64_t key = 0;
        OpenTagEntry* entry = nullptr;  // none yet
    };
    std::array<Recent, 2> recent_;
    // The converted texts of one character, by pages of 256 made when first
    // needed; of two ASCII characters (hex cells); of other pairs.
    std::array<std::unique_ptr<std::array<TextPiece, 0x100>>, 0x100> singles_;
    std::vector<TextPiece> pairs_;
    std::unordered_map<std::uint64_t, TextPiece> others_;
    TextPiece scratch_;  // a text of more than two characters, never kept
    // The texts of pieces too long for their room; the first is the scratch's.
    std::vector<std::string> longer_ = std::vector<std::string>(1);
    hostapi::ViewRowTexts texts_;     // the row's texts, their room used again
};

}  // namespace

std::uint8_t ExportHtml(std::string_view source, std::string_view destination, std::int64_t start,
                        std::int64_t count) {
    ExportFrame frame(source, destination, start, count);
    frame.OpenDestination();
    HtmlWriter writer(frame);
    writer.Head();
    return WriteRulerAndRows(frame, writer, 0, 100);
}

}  // namespace exporter
