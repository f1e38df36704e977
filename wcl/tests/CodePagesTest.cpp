#include <gtest/gtest.h>

#include <wcl/CodePages.h>

using namespace wcl;

// Known answers from the Unicode Consortium's mapping tables of the two code
// pages (MAPPINGS/VENDORS/MICSFT: CP1252.TXT and PC/CP437.TXT).
TEST(CodePages, KnownMappings) {
    struct Case {
        std::uint8_t byte;
        char16_t cp1252;
        char16_t cp437;
    };
    const Case cases[] = {
        {0x41, u'A', u'A'},         {0x00, 0x0000, 0x0000},     {0x7F, 0x007F, 0x007F},
        {0x80, 0x20AC, 0x00C7},     {0x81, 0x0081, 0x00FC},     {0x84, 0x201E, 0x00E4},
        {0x8E, 0x017D, 0x00C4},     {0x9F, 0x0178, 0x0192},     {0xA0, 0x00A0, 0x00E1},
        {0xB0, 0x00B0, 0x2591},     {0xC4, 0x00C4, 0x2500},     {0xE1, 0x00E1, 0x00DF},
        {0xE4, 0x00E4, 0x03A3},     {0xFE, 0x00FE, 0x25A0},     {0xFF, 0x00FF, 0x00A0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byte);
        std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(Cp1252ToUtf16(byte), std::u16string(1, c.cp1252));
        EXPECT_EQ(Cp1252Char(c.byte), c.cp1252);
        EXPECT_EQ(Cp1252Byte(c.cp1252), c.byte);
        EXPECT_EQ(Cp437ToUtf16(byte), std::u16string(1, c.cp437));
    }
}

TEST(CodePages, EveryByteRoundTrips) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    bool lossy = true;
    EXPECT_EQ(Utf16ToCp1252(Cp1252ToUtf16(all), '?', &lossy), all);
    EXPECT_FALSE(lossy);
    EXPECT_EQ(Utf16ToCp437(Cp437ToUtf16(all), '?', &lossy), all);
    EXPECT_FALSE(lossy);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all), '?', &lossy), all);
    EXPECT_FALSE(lossy);
}

TEST(CodePages, UnmappableCharactersBecomeTheFallback) {
    // One character at a time: the code points no byte stands for have none.
    for (const char32_t c : {U'\u0080', U'\u009F', U'\u03B1', char32_t{0xD800}, U'\U0001F600'}) EXPECT_EQ(Cp1252Byte(c), -1);
    bool lossy = false;
    // A Greek letter, a CJK character and a character beyond the BMP (one fallback each).
    EXPECT_EQ(Utf16ToCp1252(u"a\u03B1\u4E2D\U0001F600b", '?', &lossy), "a???b");
    EXPECT_TRUE(lossy);
    EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC \xCE\xB1", '_', &lossy), "\x80 _");
    EXPECT_TRUE(lossy);
    EXPECT_EQ(Utf16ToCp437(u"\u03B1\u20AC", '?', &lossy), "\xE0?");  // alpha is in 437, the euro is not
    EXPECT_TRUE(lossy);
}

TEST(CodePages, Utf8AndUtf16) {
    EXPECT_EQ(Utf8ToUtf16("A\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"), u"A\u00E4\u20AC\U0001F600");
    EXPECT_EQ(Utf16ToUtf8(u"A\u00E4\u20AC\U0001F600"), "A\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");
    // Malformed input: a lone continuation byte, a truncated sequence, an
    // overlong form, an encoded surrogate; an unpaired surrogate in UTF-16.
    EXPECT_EQ(Utf8ToUtf16("\x80" "a\xE2\x82" "b\xC0\xAF\xED\xA0\x80"),
              u"\uFFFDa\uFFFD\uFFFDb\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

TEST(CodePages, AnsiAndOemCharacters) {
    EXPECT_EQ(AnsiToOemChar(0xE4), 0x84);  // a umlaut
    EXPECT_EQ(OemToAnsiChar(0x84), 0xE4);
    EXPECT_EQ(OemToAnsiChar(0xC4), '?');  // a box-drawing line has no ANSI character
    EXPECT_EQ(AnsiToOemChar(0x80), '?');  // nor the euro an OEM one
    for (int c = 0; c < 128; ++c) {
        EXPECT_EQ(OemToAnsiChar(static_cast<std::uint8_t>(c)), c);
        EXPECT_EQ(AnsiToOemChar(static_cast<std::uint8_t>(c)), c);
    }
    EXPECT_EQ(AnsiToOem("Gr\xF6\xDF" "e"), "Gr\x94\xE1" "e");
    EXPECT_EQ(OemToAnsi("Gr\x94\xE1" "e"), "Gr\xF6\xDF" "e");
}

TEST(CodePages, HtmlTakesReferencesOnlyToCharactersItAllows) {
    const std::pair<char32_t, bool> cases[] = {
        {0x00, false},    {0x01, false},    {0x08, false},    {0x09, true},     {0x0A, true},
        {0x0C, false},    {0x0D, false},    {0x1B, false},    {0x1F, false},    {0x20, true},
        {0x7E, true},     {0x7F, false},    {0x80, false},    {0x81, false},    {0x8D, false},
        {0x9F, false},    {0xA0, true},     {0xE9, true},     {0x20AC, true},   {0xD7FF, true},
        {0xD800, false},  {0xDBFF, false},  {0xDC00, false},  {0xDFFF, false},  {0xE000, true},
        {0xFDCF, true},   {0xFDD0, false},  {0xFDEF, false},  {0xFDF0, true},   {0xFFFD, true},
        {0xFFFE, false},  {0xFFFF, false},  {0x10000, true},  {0x1F600, true},  {0x1FFFE, false},
        {0x10FFFD, true}, {0x10FFFF, false}, {0x110000, false},
    };
    for (const auto& [c, allowed] : cases) EXPECT_EQ(wcl::HtmlMayReference(c), allowed) << std::hex << static_cast<unsigned>(c);
}
