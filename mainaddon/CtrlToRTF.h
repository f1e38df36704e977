#pragma once

// Builds an RTF document in memory from the class library's fonts, pictures
// and list views, and saves it to a file. The font and colour tables grow as
// the body does and are put in front of it when the document is saved.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <wcl/Bitmap.h>
#include <wcl/Color.h>
#include <wcl/FontData.h>

namespace wcl {
class TListView;
}

namespace mainaddon {

// Paragraph alignment.
enum TRtfAlignment : std::uint8_t { raLeft = 0, raRight = 1, raCenter = 2 };

class TCtrlToRTF {
public:
    // Adds the font to the font table unless a font of that name (letter case
    // ignored) is there; true when added. The first font is the default, font 0.
    bool AddFont(const wcl::TFontData& font);
    // A paragraph of text (UTF-8) in font.
    void AddParagraph(std::string_view text, const wcl::TFontData& font, std::uint8_t alignment);
    // The bitmap as a Windows metafile picture, its bytes in hexadecimal.
    void AddPicture(const wcl::TBitmap& bitmap, std::uint8_t alignment);
    // The list view's column captions and items as a table, a shaded caption row first.
    void AddListView(const wcl::TListView& listView);
    // Puts the tables in front of the body, closes the document and writes it to
    // fileName through a temporary file beside it, so that a failed write leaves
    // an existing file as it was. Raises wcl::EFCreateError when it cannot.
    // The builder serves one document.
    void SaveToFile(const std::string& fileName);

    // The body so far; after SaveToFile the whole document.
    const std::string& Body() const { return body_; }

    // Text (UTF-8) as RTF text in the document's code page, Windows-1252: the
    // characters it has as "\'" and two hexadecimal digits from 0x80 up, "\",
    // "{" and "}" behind a backslash, any other character as "\u" and its
    // signed 16-bit code followed by "?" for readers without Unicode.
    static std::string EscapeText(std::string_view text);
    // The font table's words for a character set and a pitch-and-family byte.
    static std::string CharsetWord(std::uint8_t charset);
    static std::string_view FamilyWord(std::uint8_t pitchAndFamily);

private:
    void WriteText(std::string_view s) { body_.append(s); }
    std::string ColorCode(wcl::TColor color);
    std::size_t ColorIndex(wcl::TColor color);
    std::string FontCode(const std::string& name);
    std::string FontCodes(const wcl::TFontData& font);  // font, size, style, colour
    std::string AssembleDocument() const;

    std::string body_;
    struct FontEntry {
        std::string key;    // the name in upper case
        std::string entry;  // "{\fN\family\fcharsetC name;}"
    };
    std::vector<FontEntry> fonts_;
    std::vector<std::pair<wcl::TColor, std::string>> colors_;  // RGB value, table entry
    // Groups that a list view leaves open for the text after it; the document closes them.
    int openGroups_ = 0;
};

}  // namespace mainaddon
