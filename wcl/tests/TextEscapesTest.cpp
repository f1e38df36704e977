#include <gtest/gtest.h>

#include <string>

#include <wcl/TextEscapes.h>

using namespace wcl;

// Every kind of byte, as the escapes write it and as a message shows it: a
// name without a control byte stands as it is, backslashes and quotes
// included; one with a control byte is written whole in the escapes, so that
// its backslashes cannot be taken for the start of one.
TEST(TextEscapes, ControlBytesAreEscapedAndEverythingElseStays) {
    struct Case {
        std::string text, escaped, shown;
    };
    const Case cases[] = {
        {"", "", ""},
        {"plain.bin", "plain.bin", "plain.bin"},
        {"C:\\a \"b\"", "C:\\\\a \\\"b\\\"", "C:\\a \"b\""},
        {std::string("a\0b", 3), "a\\x00b", "a\\x00b"},
        {std::string("\0", 1), "\\x00", "\\x00"},
        {"Two\r\nlines", "Two\\r\\nlines", "Two\\r\\nlines"},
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
        EXPECT_EQ(HasControlByte(c.text), c.shown != c.text) << ::testing::PrintToString(c.text);
    }
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_EQ(IsControlByte(static_cast<unsigned char>(byte)), byte < 0x20 || byte == 0x7F) << byte;
}
