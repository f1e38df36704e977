/*
 * Tests the process clipboard: a case-insensitive registry of named formats, data kept per format,
 * and the three text formats derived from one another when read. The clipboard is shared state, so
 * each data test empties it first and the last one empties it again at its end.
 */
#include <gtest/gtest.h>

#include <wcl/Clipboard.h>

using namespace wcl;

TEST(Clipboard, NamedFormatsShareOneRegistry) {
    std::uint32_t rtf = RegisterClipboardFormat("Rich Text Format");
    std::uint32_t html = RegisterClipboardFormat("HTML Format");
    // Registered formats are numbered from 0xC000 up; a spelling that differs only in case returns
    // the same number, and the first spelling stays the name.
    EXPECT_GE(rtf, 0xC000u);
    EXPECT_NE(rtf, html);
    EXPECT_EQ(RegisterClipboardFormat("rich text format"), rtf);
    EXPECT_EQ(GetClipboardFormatName(rtf), "Rich Text Format");
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
    EXPECT_FALSE(GetClipboardFormatName(CF_TEXT).has_value());
    EXPECT_EQ(ClipboardFormatDisplayName(CF_UNICODETEXT), "CF_UNICODETEXT");
    EXPECT_EQ(ClipboardFormatDisplayName(html), "HTML Format");
    // A number below 0xC000 with no known name is shown as '#' followed by its decimal value.
    EXPECT_EQ(ClipboardFormatDisplayName(0xBFFF), "#49151");
}

TEST(Clipboard, DataByFormat) {
    EmptyClipboard();
    std::uint32_t rtf = RegisterClipboardFormat("Rich Text Format");
    EXPECT_FALSE(IsClipboardFormatAvailable(rtf));
    EXPECT_TRUE(SetClipboardData(rtf, {'{', '}'}));
    // Format 0 is refused.
    EXPECT_FALSE(SetClipboardData(0, {1}));
    EXPECT_EQ(GetClipboardData(rtf), (std::vector<std::uint8_t>{'{', '}'}));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_FALSE(GetClipboardText().has_value());
    // Setting a format again replaces its data.
    SetClipboardData(rtf, {'x'});
    EXPECT_EQ(GetClipboardData(rtf), (std::vector<std::uint8_t>{'x'}));
    EXPECT_EQ(EnumClipboardFormats(), (std::vector<std::uint32_t>{rtf}));
    EmptyClipboard();
    EXPECT_FALSE(GetClipboardData(rtf).has_value());
}

TEST(Clipboard, TextFormatsStandInForEachOther) {
    EmptyClipboard();
    // "Größe €" as UTF-16LE with its zero character.
    SetClipboardData(CF_UNICODETEXT, {'G', 0, 'r', 0, 0xF6, 0, 0xDF, 0, 'e', 0, ' ', 0, 0xAC, 0x20, 0, 0});
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    // CF_TEXT is derived in code page 1252, where the euro is 0x80; CF_OEMTEXT uses code page 437,
    // which has ö and ß at 0x94 and 0xE1 but no euro, hence '?'.
    EXPECT_EQ(GetClipboardData(CF_TEXT), (std::vector<std::uint8_t>{'G', 'r', 0xF6, 0xDF, 'e', ' ', 0x80, 0}));
    EXPECT_EQ(GetClipboardData(CF_OEMTEXT), (std::vector<std::uint8_t>{'G', 'r', 0x94, 0xE1, 'e', ' ', '?', 0}));
    EXPECT_EQ(GetClipboardText(), "Gr\u00f6\u00dfe \u20ac");

    EmptyClipboard();
    SetClipboardData(CF_TEXT, {'a', 0xE4, 0, 'j', 'u', 'n', 'k'});  // text ends at its zero byte
    EXPECT_EQ(GetClipboardText(), "a\u00e4");
    // The derived UTF-16 ends with a two-byte zero terminator.
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), (std::vector<std::uint8_t>{'a', 0, 0xE4, 0, 0, 0}));

    SetClipboardText("line\r\n\u00e9");
    // SetClipboardText replaces the CF_TEXT data set above and leaves only CF_UNICODETEXT.
    EXPECT_EQ(EnumClipboardFormats(), (std::vector<std::uint32_t>{CF_UNICODETEXT}));
    EXPECT_EQ(GetClipboardText(), "line\r\n\u00e9");
    EmptyClipboard();
}
