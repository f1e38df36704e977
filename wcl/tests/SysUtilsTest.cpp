/*
 * Checks the text helpers against the class library's reading rules: integer parsing in decimal
 * and hexadecimal, Format directives and their refusals, file-name splitting, trimming,
 * command-line word splitting, and the parsing of resource texts into strings and form layouts.
 * Most tests are case tables run in one loop, with the input streamed into the failure message so
 * a failing row names itself.
 */
#include <gtest/gtest.h>

#include <wcl/Exception.h>
#include <wcl/Resources.h>
#include <wcl/SysUtils.h>

using namespace wcl;

TEST(SysUtils, NumbersAsTheClassLibraryReadsThem) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // Leading blanks are allowed but trailing ones are not; decimal that overflows 64 bits fails,
    // while 16 hexadecimal digits wrap into the sign, so $FFFFFFFFFFFFFFFF reads as -1, and a sign
    // may come before the $.
    const Case cases[] = {
        {"0", 0},
        {"  42", 42},
        {"+7", 7},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"$FF", 255},
        {"0x1f", 31},
        {"-$10", -16},
        {"$FFFFFFFFFFFFFFFF", -1},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"12 ", std::nullopt},
        {"1e3", std::nullopt},
        {"$", std::nullopt},
        {"yes", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(TryStrToInt64(c.text), c.value) << '"' << c.text << '"';
    // StrToInt64 throws rather than returning an empty optional, and its message quotes the text
    // it was given.
    try {
        StrToInt64("abc");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid integer value");
    }
}

TEST(SysUtils, FormatFillsDirectivesAndRefusesMismatches) {
    EXPECT_EQ(Format("List index out of bounds (%d)", {-1}), "List index out of bounds (-1)");
    // Worked through: %5d pads 42 to "   42", %-4s pads "b" on the right to "b   ", %x gives FF
    // for 255, %.3d gives 007 for 7, and %% is one percent sign.
    EXPECT_EQ(Format("'%s' %5d|%-4s|%x|%.3d|%%", {"a", 42, "b", 255u, 7}), "'a'    42|b   |FF|007|%");
    // Hexadecimal digits are upper case in either letter case of the directive.
    EXPECT_EQ(Format("%xh %Xh %.4x", {0xDCu, 0xabu, 0xbeu}), "DCh ABh 00BE");
    // The sum lies just below 2.005 as a double, so rounding to two places gives 2.00.
    EXPECT_EQ(Format("%.2f", {1.005 + 1}), "2.00");
    // A string for %d, too few arguments, and a lone percent sign at the end each throw
    // EConvertError.
    EXPECT_THROW(Format("%d", {"text"}), EConvertError);
    EXPECT_THROW(Format("%s %s", {"one"}), EConvertError);
    EXPECT_THROW(Format("%", {}), EConvertError);
}

TEST(SysUtils, FileNameParts) {
    EXPECT_EQ(ChangeFileExt("/a/b/mainaddon.zqp", ".deu"), "/a/b/mainaddon.deu");
    EXPECT_EQ(ChangeFileExt("/a.d/b", ".x"), "/a.d/b.x") << "a dot in a folder name is no extension";
    // An empty extension removes only the last one, so ".gz" goes and ".tar" stays.
    EXPECT_EQ(ChangeFileExt("/a/b.tar.gz", ""), "/a/b.tar");
    EXPECT_EQ(ExtractFileName("/a/b/c.kxs"), "c.kxs");
    EXPECT_EQ(ExtractFilePath("/a/b/c.kxs"), "/a/b/");
    EXPECT_EQ(ExtractFileExt("/a/b/c.KXS"), ".KXS");
    EXPECT_EQ(Trim("\t a b \r\n"), "a b");
    EXPECT_TRUE(SameText("FileOpen", "FILEOPEN"));
    EXPECT_LT(CompareText("abc", "ABD"), 0);
}

TEST(SysUtils, TrimDropsBlanksAndControlBytesOnlyAtTheEnds) {
    struct Case {
        std::string_view text;
        std::string_view trimmed;
        char first;
    };
    // Every byte up to 20h is trimmed at the ends, NUL included; FirstVisible gives the first byte
    // left after trimming, or 0 when nothing is left.
    const Case cases[] = {
        {"", "", 0},
        {" \t\r\n", "", 0},
        {std::string_view("\0;x\0", 4), ";x", ';'},
        {"\x01 a b \x1f", "a b", 'a'},
        {"\x7f", "\x7f", '\x7f'},          // DEL is no control byte the class library trims
        {" \xC3\xA9 ", "\xC3\xA9", '\xC3'},  // nor is a byte of a UTF-8 sequence
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimView(c.text), c.trimmed) << testing::PrintToString(std::string(c.text));
        EXPECT_EQ(Trim(c.text), c.trimmed) << testing::PrintToString(std::string(c.text));
        EXPECT_EQ(FirstVisible(c.text), c.first) << testing::PrintToString(std::string(c.text));
    }
    const std::string_view text = "  kept  ";
    // The returned view points into the argument's own characters, two bytes in after the leading
    // blanks.
    EXPECT_EQ(TrimView(text).data(), text.data() + 2) << "a view into the text, not a copy";
}

// The host's programs and the updater's installer both receive their words so.
TEST(SysUtils, ParameterWordsQuotesGroupAndNothingElseIsInterpreted) {
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    // Only blanks, tabs and line breaks separate words and only double quotes group; shell
    // characters such as $, backticks, semicolons, pipes and redirections pass through as plain
    // words.
    const Case cases[] = {
        {"", {}},
        {"  a  b ", {"a", "b"}},
        {"  /SILENT   /NORESTART ", {"/SILENT", "/NORESTART"}},
        {"a\tb\r\nc", {"a", "b", "c"}},
        {"\"two words\" x", {"two words", "x"}},
        {"\"/DIR=C:\\Program Files\\Zamt\" /q", {"/DIR=C:\\Program Files\\Zamt", "/q"}},
        {"\"a\tb\r\nc\"", {"a\tb\r\nc"}},
        // A quote inside a word groups without ending it.
        {"a\"b c\"d", {"ab cd"}},
        {"\"\"", {""}},
        {"\"\" x \"\"", {"", "x", ""}},
        {"a\"\" \"\"b", {"a", "b"}},
        // An unclosed quote runs to the end, blanks included.
        {"\"unclosed quote", {"unclosed quote"}},
        {"\"unterminated x  ", {"unterminated x  "}},
        {"'single quotes' stay", {"'single", "quotes'", "stay"}},
        {"$(HOME) `id` ;rm -rf / | cat > f", {"$(HOME)", "`id`", ";rm", "-rf", "/", "|", "cat", ">", "f"}},
        {"; rm -rf / && $(id) `id` | y > z",
         {";", "rm", "-rf", "/", "&&", "$(id)", "`id`", "|", "y", ">", "z"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitParameterWords(c.text), c.words) << testing::PrintToString(c.text);
}

// Strings sections may appear more than once and are merged, a line without an equals sign is
// skipped, a backslash-n in a value becomes a line break, and a Form section's lines are kept as
// the layout text with LF endings.
TEST(Resources, TextsParseStringsAndWholeLayouts) {
    auto texts = ResourceTexts::Parse(
        "; comment\r\n[Strings]\r\nsOne=One\\nTwo\r\nsEq=a=b\r\nnoequals\r\n"
        "[Form TdlgStats]\r\nobject dlgStats: TdlgStats\r\n  Caption = 'x'\r\nend\r\n[Strings]\r\nsTwo=2\r\n",
        false);
    EXPECT_EQ(texts.FindString("sOne"), "One\nTwo");
    EXPECT_EQ(texts.FindString("sEq"), "a=b");
    EXPECT_EQ(texts.FindString("sTwo"), "2");
    EXPECT_EQ(texts.FindString("noequals"), std::nullopt);
    // Layouts are found by class name without regard to case.
    EXPECT_EQ(texts.FindLayout("tdlgstats"), "object dlgStats: TdlgStats\n  Caption = 'x'\nend\n");
    EXPECT_EQ(texts.FindLayout("TdlgOther"), std::nullopt);
}
