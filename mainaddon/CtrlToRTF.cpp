/*
 * Builds an RTF document in memory. The Add methods append control words to body_, while
 * ColorIndex and FontCode register colours and fonts on first use; the \cfN and \fN codes are
 * positions in colors_ and fonts_. Entries are only appended, never removed or moved, so
 * registration order fixes every number. SaveToFile puts the header and both tables in front of
 * the body, closes the groups left open by AddListView plus the document's own, and writes the
 * file.
 */
#include "CtrlToRTF.h"

#include <cmath>

#include <wcl/CodePages.h>
#include <wcl/ComCtrls.h>
#include <wcl/Exception.h>
#include <wcl/FontMetrics.h>
#include <wcl/Forms.h>
#include <wcl/Metafile.h>
#include <wcl/RegularFile.h>
#include <wcl/SysUtils.h>

namespace mainaddon {

namespace {

std::int64_t RoundHalfEven(double value) { return static_cast<std::int64_t>(std::nearbyint(value)); }

// Left and any unknown value give no code, leaving the left alignment that \pard restores.
std::string AlignCode(std::uint8_t alignment) {
    switch (alignment) {
        case raRight: return "\\qr";
        case raCenter: return "\\qc";
        default: return "";
    }
}

// \fs counts half-points, so 10 points gives \fs20.
std::string SizeCode(std::int32_t points) { return "\\fs" + std::to_string(points * 2); }

std::string StyleCodes(wcl::TFontStyles style) {
    std::string codes;
    if (style.Contains(wcl::fsBold)) codes += "\\b";
    if (style.Contains(wcl::fsItalic)) codes += "\\i";
    if (style.Contains(wcl::fsUnderline)) codes += "\\ul";
    if (style.Contains(wcl::fsStrikeOut)) codes += "\\strike";
    return codes;
}

// Two upper-case digits of the low byte: 0xE9 gives "E9".
std::string Hex2(unsigned value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {digits[(value >> 4) & 0xF], digits[value & 0xF]};
}

}  // namespace

std::string TCtrlToRTF::EscapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Each UTF-16 unit is handled on its own; ASCII passes through, and only the backslash and
    // braces need a backslash in front.
    for (char16_t unit : wcl::Utf8ToUtf16(text)) {
        if (unit < 0x80) {
            if (unit == '\\' || unit == '{' || unit == '}') out += '\\';
            out += static_cast<char>(unit);
            continue;
        }
        bool lossy = false;
        // A unit that Windows-1252 holds exactly, as one byte, is written as \' and two hex
        // digits: U+00E9 gives \'E9.
        std::string ansi = wcl::Utf16ToCp1252(std::u16string_view(&unit, 1), '?', &lossy);
        if (!lossy && ansi.size() == 1) {
            out += "\\'" + Hex2(static_cast<std::uint8_t>(ansi[0]));
        } else {
            out += "\\u" + std::to_string(static_cast<std::int16_t>(unit)) + "?";
        }
    }
    return out;
}

// Charset 204 gives "fcharset204"; the caller adds the backslash.
std::string TCtrlToRTF::CharsetWord(std::uint8_t charset) { return "fcharset" + std::to_string(charset); }

std::string_view TCtrlToRTF::FamilyWord(std::uint8_t pitchAndFamily) {
    // Only the high nibble (the family) is looked at, so the pitch bits are ignored: 0x22 gives
    // fswiss. Unknown families fall back to froman.
    switch (pitchAndFamily & 0xF0) {
        case 0x00: return "fnil";
        case 0x10: return "froman";
        case 0x20: return "fswiss";
        case 0x30: return "fmodern";
        case 0x40: return "fscript";
        case 0x50: return "fdecor";
        default: return "froman";
    }
}

// The metrics supply the family and charset for the entry. The index a font receives, written as
// \fN, is its position in fonts_.
bool TCtrlToRTF::AddFont(const wcl::TFontData& font) {
    wcl::TTextMetric metrics = wcl::FontMetrics().TextMetrics(font);
    std::string key = wcl::UpperCase(font.Name);
    for (const auto& f : fonts_)
        if (f.key == key) return false;
    // The name ends at ";" in the table, so it is escaped like text.
    std::string entry = "{\\f" + std::to_string(fonts_.size()) + "\\" + std::string(FamilyWord(metrics.PitchAndFamily)) +
                        "\\" + CharsetWord(metrics.CharSet) + " " + EscapeText(font.Name) + ";}";
    fonts_.push_back({std::move(key), std::move(entry)});
    return true;
}

// Colours are compared after ColorToRGB, so a system colour and its RGB value share one entry. The
// first colour registered gets index 0.
std::size_t TCtrlToRTF::ColorIndex(wcl::TColor color) {
    wcl::TColor rgb = wcl::ColorToRGB(color);
    for (std::size_t i = 0; i < colors_.size(); ++i)
        if (colors_[i].first == rgb) return i;
    // RGB 255, 0, 0 gives "\red255\green0\blue0;".
    colors_.emplace_back(rgb, "\\red" + std::to_string(wcl::GetRValue(rgb)) + "\\green" +
                                  std::to_string(wcl::GetGValue(rgb)) + "\\blue" +
                                  std::to_string(wcl::GetBValue(rgb)) + ";");
    return colors_.size() - 1;
}

std::string TCtrlToRTF::ColorCode(wcl::TColor color) { return "\\cf" + std::to_string(ColorIndex(color)); }

// An unknown name is registered through AddFont with font data that carries only the name, then
// looked up again.
std::string TCtrlToRTF::FontCode(const std::string& name) {
    std::string key = wcl::UpperCase(name);
    auto find = [&]() -> std::string {
        for (std::size_t i = 0; i < fonts_.size(); ++i)
            if (fonts_[i].key == key) return "\\f" + std::to_string(i);
        return {};
    };
    std::string code = find();
    if (code.empty()) {
        wcl::TFontData font;
        font.Name = name;
        AddFont(font);
        code = find();
    }
    return code.empty() ? "\\f0" : code;
}

std::string TCtrlToRTF::FontCodes(const wcl::TFontData& font) {
    // Made in this order so that a new colour is registered before a new font.
    std::string color = ColorCode(font.Color);
    std::string size = SizeCode(font.Size());
    std::string style = StyleCodes(font.Style);
    std::string face = FontCode(font.Name);
    // The codes are joined in a different order from the one they were made in; only the
    // registration order matters for the tables.
    return face + size + style + color;
}

void TCtrlToRTF::AddParagraph(std::string_view text, const wcl::TFontData& font, std::uint8_t alignment) {
    std::string align = AlignCode(alignment);
    std::string codes = FontCodes(font);
    // \par ends the previous paragraph, \pard and \plain reset paragraph and character formatting
    // before the new codes, and the space ends the last control word before the text.
    WriteText("\\par \\pard" + align + "\\plain" + codes + " " + EscapeText(text));
}

void TCtrlToRTF::AddPicture(const wcl::TBitmap& bitmap, std::uint8_t alignment) {
    const std::int32_t width = bitmap.Width();
    const std::int32_t height = bitmap.Height();
    wcl::TMetafile metafile;
    // With anisotropic mapping and a window extent equal to the bitmap's size, a reader scales the
    // picture to its goal size.
    metafile.SetMapMode(wcl::MM_ANISOTROPIC);
    metafile.SetWindowOrg(0, 0);
    metafile.SetWindowExt(width, height);
    metafile.StretchDraw(wcl::TRect{0, 0, width, height}, bitmap);
    std::vector<std::uint8_t> bytes = metafile.Bytes();

    // Without a Screen, ScreenPixelsPerInch serves as the resolution.
    const double ppi = wcl::Screen ? wcl::Screen->PixelsPerInch() : wcl::ScreenPixelsPerInch;
    // Picture sizes in hundredths of a millimetre, goal sizes in twips.
    auto picw = RoundHalfEven(width * 26.46875);
    auto pich = RoundHalfEven(height * 26.46875);
    // A width of 100 pixels gives picw 2647 (from 2646.875) and, at 96 pixels per inch, picwgoal
    // 1500.
    auto picwgoal = RoundHalfEven(width * 1440.0 / ppi);
    auto pichgoal = RoundHalfEven(height * 1440.0 / ppi);

    // Opens the {\pict group, which is closed by the "}" written at the end of this method.
    WriteText("\\par \\pard" + AlignCode(alignment) + "\\plain\\cgrid {\\pict");
    WriteText("\\picscalex100\\picscaley100\\piccropl0\\piccropr0\\piccropt0\\piccropb0");
    WriteText("\\picw" + std::to_string(picw) + "\\pich" + std::to_string(pich) + "\\picwgoal" +
              std::to_string(picwgoal) + "\\pichgoal" + std::to_string(pichgoal));
    // The picture's bytes as hexadecimal digits, which every reader takes:
    // several stop at binary data (\bin) and lose all that follows it.
    // Readers skip line ends inside the digits, which keep the lines short.
    WriteText("\\wmetafile8 ");
    static constexpr char digits[] = "0123456789abcdef";
    constexpr std::size_t kBytesPerLine = 64;
    std::string hex;
    // Room for two digits per byte, a CR LF per 64 bytes, and 2 to spare.
    hex.reserve(bytes.size() * 2 + bytes.size() / kBytesPerLine * 2 + 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A break comes before every 64th byte except the first, so 130 bytes give lines of 64, 64
        // and 2 bytes.
        if (i > 0 && i % kBytesPerLine == 0) hex += "\r\n";
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 0xF];
    }
    WriteText(hex);
    WriteText("}");
}

void TCtrlToRTF::AddListView(const wcl::TListView& listView) {
    const wcl::TFontData& font = listView.Font()->Data();
    // The table's codes are made once, in the same order as FontCodes, so the colour is registered
    // before the font.
    std::string color = ColorCode(font.Color);
    std::string size = SizeCode(font.Size());
    std::string style = StyleCodes(font.Style);
    std::string face = FontCode(font.Name);

    WriteText("\\par \\pard\\plain\\cgrid");
    // The stylesheet and the numbering definitions are written into the body again for each list
    // view.
    WriteText("{\\stylesheet{\\nowidctlpar\\widctlpar\\adjustright \\fs20\\cgrid \\snext0 Normal;}");
    WriteText("{\\*\\cs10 \\additive Default Paragraph Font;}}");
    for (std::string_view piece : {
             "{\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720\\pnhang{\\pntxta",
             ".}}{\\*\\pnseclvl2\\pnucltr\\pnstart1\\pnindent720\\pnhang",
             "{\\pntxta .}}{\\*\\pnseclvl3\\pndec\\pnstart1\\pnindent720\\pnhang{\\pntxta",
             ".}}{\\*\\pnseclvl4\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxta",
             ")}}{\\*\\pnseclvl5\\pndec\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta",
             ")}}{\\*\\pnseclvl6\\pnlcltr\\pnstart1\\pnindent720\\pnhang",
             "{\\pntxtb (}{\\pntxta )}}{\\*\\pnseclvl7\\pnlcrm\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta",
             ")}}{\\*\\pnseclvl8\\pnlcltr\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta",
             ")}}{\\*\\pnseclvl9\\pnlcrm\\pnstart1\\pnindent720\\pnhang{\\pntxtb (}{\\pntxta )}}",
         })
        WriteText(piece);

    const wcl::TListColumns& columns = *listView.Columns();
    const wcl::TListItems& items = *listView.Items();
    const double ppi = wcl::Screen ? wcl::Screen->PixelsPerInch() : wcl::ScreenPixelsPerInch;
    // Row 0 holds the column captions.
    for (int row = 0; row <= items.Count(); ++row) {
        WriteText("\\trowd\\trgaph108\\trrh260\\trleft90");
        WriteText("\\trbrdrt\\brdrs\\brdrw10\\trbrdrl\\brdrs\\brdrw10\\trbrdrb\\brdrs\\brdrw10"
                  "\\trbrdrr\\brdrs\\brdrw10\\trbrdrh\\brdrs\\brdrw10\\trbrdrv\\brdrs\\brdrw10");
        std::int64_t columnRight = 0;
        for (int c = 0; c < columns.Count(); ++c) {
            WriteText("\\clvertalt\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                      "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10");
            // The caption cells are shaded with clBtnFace's colour, which joins the colour table
            // the first time it is used.
            if (row == 0) WriteText("\\clcbpat" + std::to_string(ColorIndex(wcl::clBtnFace)));
            WriteText("\\cltxlrtb");
            columnRight += columns.Items(c)->Width();
            // Each \cellx sets a cell's right edge in twips, from the summed pixel widths plus
            // 108. Columns of 100 and 50 pixels at 96 per inch give 1608 and 2358.
            WriteText("\\cellx" + std::to_string(RoundHalfEven(columnRight / ppi * 1440.0 + 108)));
        }
        WriteText("\\pard\\nowidctlpar\\widctlpar\\intbl\\adjustright");
        // One group per row gives all its cells the list view's font; each cell sets its own
        // alignment.
        WriteText(" {" + face + size + style + color + "\\cgrid0");
        for (int c = 0; c < columns.Count(); ++c) {
            switch (columns.Items(c)->Alignment()) {
                case wcl::taRightJustify: WriteText("\\qr "); break;
                case wcl::taCenter: WriteText("\\qc "); break;
                default: WriteText("\\ql "); break;
            }
            std::string cell;
            if (row == 0) {
                cell = columns.Items(c)->Caption();
            } else {
                const wcl::TListItem& item = *items.Item(row - 1);
                // Column 0 shows the item's caption and column c its sub-item c - 1. Missing
                // sub-items give a single space, so no cell is empty.
                if (c == 0)
                    cell = item.Caption();
                else if (c - 1 < item.SubItems()->Count())
                    cell = item.SubItems()->Strings(c - 1);
                else
                    cell = " ";
            }
            WriteText(EscapeText(cell) + "\\cell ");
        }
        WriteText("}");
        WriteText("\\pard \\nowidctlpar\\widctlpar\\intbl\\adjustright {\\row}");
    }
    // The text after the table goes into this group; the document closes it.
    WriteText("\\pard\\nowidctlpar\\widctlpar\\adjustright {");
    // The brace just opened is counted here and closed by SaveToFile, so any text added after the
    // table lies inside it.
    ++openGroups_;
}

std::string TCtrlToRTF::AssembleDocument() const {
    // Declares code page 1252, as EscapeText assumes, and makes font 0, the first registered, the
    // default. The tables follow in registration order, so their indices match the codes in the
    // body.
    std::string doc = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deftab720{\\fonttbl";
    for (const auto& f : fonts_) doc += f.entry;
    doc += "}{\\colortbl";
    for (const auto& c : colors_) doc += c.second;
    doc += "}";
    doc += body_;
    return doc;
}

void TCtrlToRTF::SaveToFile(const std::string& fileName) {
    // From here on, body_ holds the whole document, which Body() returns.
    body_ = AssembleDocument();
    body_ += "\r\n";
    // The groups left open for text after each list view, then the document's own.
    body_.append(static_cast<std::size_t>(openGroups_) + 1, '}');
    openGroups_ = 0;
    wcl::WriteFileReplacing(fileName, body_);
}

}  // namespace mainaddon
