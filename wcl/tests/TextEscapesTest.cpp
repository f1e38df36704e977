#include <gtest/gtest.h>

#include <string>

#include <wcl/TextEscapes.h>

using namespace wcl;

// Every kind of byte, as the escapes write it and as a message shows it: a
// name without a control byte or a backslash stands as it is, quotes
// included; one with either is written whole in the escapes, so that a
// backslash of the name cannot be taken for the start of one.
TEST(TextEscapes, ControlBytesAreEscapedAndEverythingElseStays) {
    struct Case {
        std::string text, escaped, shown;
    };
    const Case cases[] = {
        {"", "", ""},
        {"plain.bin", "plain.bin", "plain.bin"},
        {"say \"b\"", "say \\\"b\\\"", "say \"b\""},
        {"C:\\a \"b\"", "C:\\\\a \\\"b\\\"", "C:\\\\a \\\"b\\\""},
        {std::string("a\0b", 3), "a\\x00b", "a\\x00b"},
        {std::string("\0", 1), "\\x00", "\\x00"},
        {"Two\r\nlines", "Two\\r\\nlines", "Two\\r\\nlines"},
        {"no\\nsuch", "no\\\\nsuch", "no\\\\nsuch"},
        {"tab\there", "tab\\there", "tab\\there"},
        {"\x01\x1B[31m\x1F\x7F", "\\x01\\x1B[31m\\x1F\\x7F", "\\x01\\x1B[31m\\x1F\\x7F"},
        {std::string("a\\b\0", 4), "a\\\\b\\x00", "a\\\\b\\x00"},
        {"\"\n", "\\\"\\n", "\\\"\\n"},
        // Bytes from 80h on are text (UTF-8 here), not controls.
        {"\xE2\x82\xAC \xC2\x80 \xFF", "\xE2\x82\xAC \xC2\x80 \xFF", "\xE2\x82\xAC \xC2\x80 \xFF"},
        {" ~", " ~", " ~"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapedText(c.text), c.escaped) << ::testing::PrintToString(c.text);
        EXPECT_EQ(ShownName(c.text), c.shown) << ::testing::PrintToString(c.text);
        EXPECT_EQ(HasControlByte(c.text) || c.text.find('\\') != std::string::npos, c.shown != c.text)
            << ::testing::PrintToString(c.text);
    }
    // Names that differ are shown differently: a backslash and an n is no
    // line break, and an escape typed into a name is no escape.
    const std::string alike[][2] = {
        {"no\\nsuch", "no\nsuch"},
        {"a\\x00b", std::string("a\0b", 3)},
        {"tab\\t", "tab\t"},
        {"q\\\"", "q\""},
    };
    for (const auto& pair : alike) EXPECT_NE(ShownName(pair[0]), ShownName(pair[1])) << pair[0];
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(IsControlByte(static_cast<unsigned char>(byte)), byte < 0x20 || byte == 0x7F) << byte;
}
