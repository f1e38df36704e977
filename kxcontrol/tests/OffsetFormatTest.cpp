/*
 * Checks the parsing of offset format texts, the radix conversions, the offsets an editor shows in
 * its gutter, and the published colour set. ParseOffsetFormatText parses each format text against
 * a previous record and the row, column and ruler unit sizes, and each case compares every field
 * of the result; refused texts are compared by the message MessageOf returns. The editor tests set
 * a format, then read offsets through GetOffsetText and gutter widths through ColWidth and
 * GutterChars, and watch how OnGetOffsetText takes part. The colour tests go through published
 * properties by name, including the editor's colors property, whose assignment copies the set.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <wcl/Controls.h>
#include <wcl/SysUtils.h>
#include <wcl/TypInfo.h>

#include "HexEditorTesting.h"
#include "KXHexEditor.h"

using namespace kxcontrol;
using kxtest::HexEditorTest;
using kxtest::MessageOf;

namespace {

// Expected fields for one accepted format text. The units are the row, column and ruler byte
// counts handed to the parser: r picks the first, C the second, and no letter the third.
struct ParseCase {
    const char* text;
    TKXHUnitSizes units;
    const char* prefix;
    const char* suffix;
    std::int32_t minDigits;
    std::uint8_t flags;
    std::uint8_t radix;
    std::int32_t unitSize;
};

// Rows of 16 bytes, columns of 2 bytes and a ruler unit of 1 byte.
const TKXHUnitSizes kDefaultUnits{16, 2, 1};

TEST(OffsetFormatParser, AcceptedFormats) {
    // Numbers in the text are hexadecimal. Before % comes the unit: a byte count (which adds no
    // unit flag), R or r for the row, C or c for the column, or nothing for the ruler. Before !
    // comes the minimum digit count, where - sets ofAutoDigits with one digit and an empty or
    // missing part gives 1. Before : comes the radix. The prefix runs up to the first |, and
    // everything after it is the suffix, so 10:a|b|c has the suffix b|c.
    const ParseCase cases[] = {
        {"-!10:0x|", kDefaultUnits, "0x", "", 1, ofAutoDigits | ofUnitRuler, 16, 1},
        {"2!10:|", kDefaultUnits, "", "", 2, ofUnitRuler, 16, 1},
        {"0!10:|", kDefaultUnits, "", "", 0, ofUnitRuler, 16, 1},
        {"4%8!0A:|h", kDefaultUnits, "", "h", 8, 0, 10, 4},
        {"%!2:|", {16, 2, 4}, "", "", 1, ofUnitRuler, 2, 4},
        {"r%-!10:|", {8, 2, 1}, "", "", 1, ofUnitRow | ofAutoDigits, 16, 8},
        {"C%1F!10:[|]", kDefaultUnits, "[", "]", 0x1F, ofUnitColumn, 16, 2},
        {"10:a|b|c", kDefaultUnits, "a", "b|c", 1, ofUnitRuler, 16, 1},
        {"8%FF!2:|", kDefaultUnits, "", "", 0xFF, 0, 2, 8},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        TKXHOffsetFormat f = ParseOffsetFormatText(c.text, TKXHOffsetFormat{}, c.units);
        EXPECT_EQ(f.FormatText, c.text);
        EXPECT_EQ(f.Prefix, c.prefix);
        EXPECT_EQ(f.Suffix, c.suffix);
        EXPECT_EQ(f.MinDigits, c.minDigits);
        EXPECT_EQ(f.Flags, c.flags);
        EXPECT_EQ(f.Radix, c.radix);
        EXPECT_EQ(f.UnitSize, c.unitSize);
    }
}

// A unit must be 1, 2, 4 or 8 bytes, whether it is written out or taken from the row, column or
// ruler size. The radix must be 2..16 and the digit count 0..FF. A text without the colon, the bar
// or a radix digit is refused with the name of what is missing.
TEST(OffsetFormatParser, RefusedFormats) {
    const struct {
        const char* text;
        TKXHUnitSizes units;
        const char* message;
    } cases[] = {
        {"R%10:|", kDefaultUnits, "Invalid bytes per unit value 16, allowed: 1,2,4,8"},
        {"R%10:|", {256, 2, 1}, "Invalid bytes per unit value 256, allowed: 1,2,4,8"},
        {"c%10:|", {16, 3, 1}, "Invalid bytes per unit value 3, allowed: 1,2,4,8"},
        {"3%10:|", kDefaultUnits, "Invalid bytes per unit value 3, allowed: 1,2,4,8"},
        {"10:|", {16, 2, 0}, "Invalid bytes per unit value 0, allowed: 1,2,4,8"},
        {"11:|", kDefaultUnits, "Invalid radix in offset format (11h), allowed: 02h..10h"},
        {"1:|", kDefaultUnits, "Invalid radix in offset format (1h), allowed: 02h..10h"},
        // Numbers in messages have upper-case hexadecimal digits.
        {"DC:|", kDefaultUnits, "Invalid radix in offset format (DCh), allowed: 02h..10h"},
        {"1ab:|", kDefaultUnits, "Invalid radix in offset format (ABh), allowed: 02h..10h"},
        {"1ab!10:|", kDefaultUnits, "Invalid digit count in offset format (1ABh), allowed: 00h..FFh"},
        {"-!10", kDefaultUnits, "Missing char in offset format: :"},
        {"-!10x:|", kDefaultUnits, "Missing char in offset format: :"},
        {"-!10:", kDefaultUnits, "Missing char in offset format: |"},
        {"-!:|", kDefaultUnits, "Missing char in offset format: number radix"},
        {"x10:|", kDefaultUnits, "Missing char in offset format: number radix"},
        {"100!10:|", kDefaultUnits, "Invalid digit count in offset format (100h), allowed: 00h..FFh"},
        {"FFFFFFFFFFFFFFFFFFFF!10:|", kDefaultUnits,
         "Invalid digit count in offset format (10000000000h), allowed: 00h..FFh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MessageOf([&] { ParseOffsetFormatText(c.text, TKXHOffsetFormat{}, c.units); }), c.message);
    }
}

// Parsing the empty text starts from the old record. Only FormatText and Flags are cleared;
// prefix, radix and digit count survive, yet offset 100 then formats as the empty string.
TEST(OffsetFormatParser, AnEmptyTextClearsOnlyTheTextAndTheFlags) {
    TKXHOffsetFormat old = ParseOffsetFormatText("R%3!8:<|>", TKXHOffsetFormat{}, {4, 2, 1});
    TKXHOffsetFormat f = ParseOffsetFormatText("", old, kDefaultUnits);
    EXPECT_EQ(f.FormatText, "");
    EXPECT_EQ(f.Flags, 0);
    EXPECT_EQ(f.Prefix, "<");
    EXPECT_EQ(f.Radix, 8);
    EXPECT_EQ(f.MinDigits, 3);
    EXPECT_EQ(FormatOffsetText(f, 100, false), "");
}

// Digits are upper case and padded with zeros up to the minimum count, but a longer result is not
// cut: 4080 in hex with two digits still gives FF0. The full 64-bit pattern prints as sixteen F
// digits.
TEST(RadixConversions, IntToRadix) {
    EXPECT_EQ(IntToRadix(0, 16), "0");
    EXPECT_EQ(IntToRadix(255, 2, 10), "0011111111");
    EXPECT_EQ(IntToRadix(4080, 16, 2), "FF0");
    EXPECT_EQ(IntToRadix(0xFFFFFFFFFFFFFFFFull, 16), "FFFFFFFFFFFFFFFF");
    EXPECT_EQ(IntToRadix(35, 10, 0), "35");
    EXPECT_EQ(MessageOf([] { IntToRadix(5, 1); }), "Invalid radix in offset format (1h), allowed: 02h..10h");
}

// The conversion works in 32 bits: FFFFFFFF comes back as -1, and the ninth digit of 100000001
// shifts out, leaving 1. The empty string gives 0 and the case of digits is ignored. A digit not
// valid in the radix is reported in upper case, with the radix in hex.
TEST(RadixConversions, RadixToInt) {
    EXPECT_EQ(RadixToInt("", 16), 0);
    EXPECT_EQ(RadixToInt("ff", 16), 255);
    EXPECT_EQ(RadixToInt("777", 8), 511);
    EXPECT_EQ(RadixToInt("FFFFFFFF", 16), -1);
    EXPECT_EQ(RadixToInt("100000001", 16), 1);  // 32-bit arithmetic wraps
    EXPECT_EQ(MessageOf([] { RadixToInt("1g", 16); }), "Invalid character G, cannot convert using radix 10h");
    EXPECT_EQ(MessageOf([] { RadixToInt("8", 8); }), "Invalid character 8, cannot convert using radix 8h");
    EXPECT_EQ(MessageOf([] { RadixToInt("c", 12); }), "Invalid character C, cannot convert using radix Ch");
}

// ---- offsets of the editor

using OffsetText = HexEditorTest;

// Gives the gutter text of a position through the editor's own formatting, handler included.
std::string Offset(TCustomKXHexEditor& editor, std::int64_t position) {
    std::string text;
    editor.GetOffsetText(position, text);
    return text;
}

// With 300 bytes the last row starts at 288, which is 0x120 in hex, so the default format widens
// to three digits. The gutter holds the five characters of 0x120 plus one, and column 0 is six
// character widths plus 21 pixels.
TEST_F(OffsetText, DefaultFormatWidensWithTheLastRow) {
    SetData(300);
    EXPECT_EQ(editor->OffsetFormatRecord().MinDigits, 3);
    EXPECT_EQ(Offset(*editor, 0), "0x000");
    EXPECT_EQ(Offset(*editor, 16), "0x010");
    EXPECT_EQ(Offset(*editor, 288), "0x120");
    EXPECT_EQ(editor->GutterChars(), 6);
    EXPECT_EQ(kxtest::ColWidth(*editor, 0), 6 * kCharWidth + 21);
}

// 2!10:| pads to two digits but shows 0x100 as 100. 0!10:| shows offset 0 as empty. 4%8!0A:|h
// divides 400 by the unit of 4 and prints 100 in decimal with eight digits. Lower case changes the
// digits but not the prefix as written. 2%2:b| prints 10 / 2 = 5 as binary 101.
TEST_F(OffsetText, FormatsOfTheTable) {
    SetData(0x200);
    const struct {
        const char* format;
        bool lowerCase;
        std::int64_t position;
        const char* text;
    } cases[] = {
        {"2!10:|", false, 0, "00"},     {"2!10:|", false, 0x10, "10"},   {"2!10:|", false, 0xF0, "F0"},
        {"2!10:|", false, 0x100, "100"}, {"0!10:|", false, 0, ""},        {"0!10:|", false, 0x10, "10"},
        {"4%8!0A:|h", false, 400, "00000100h"}, {"4!10:0x|", true, 4080, "0x0ff0"}, {"4!10:0X|", false, 4080, "0X0FF0"},
        {"2%2:b|", false, 10, "b101"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.position));
        editor->SetHexLowerCase(c.lowerCase);
        editor->SetOffsetFormat(c.format);
        EXPECT_EQ(Offset(*editor, c.position), c.text);
    }
}

// R takes the row length as the unit, and that length must be 1, 2, 4 or 8 when the format is set.
// With rows of 8 bytes, offset 16 shows as row 2 and offset 56 as row 7.
TEST_F(OffsetText, RowUnitIsAcceptedOnlyAtAUnitRowLength) {
    EXPECT_EQ(MessageOf([&] { editor->SetOffsetFormat("R%-!10:|"); }),
              "Invalid bytes per unit value 16, allowed: 1,2,4,8");
    editor->SetBytesPerRow(8);
    editor->SetOffsetFormat("R%-!10:|");
    SetData(64);
    EXPECT_EQ(Offset(*editor, 16), "2");  // offsets count rows
    EXPECT_EQ(Offset(*editor, 56), "7");
}

// Once accepted, a row or column unit follows later row and column lengths without being parsed
// again, even up to 256. Offset 512 shows as 2, and offset 768 with columns of 256 shows as 3.
TEST_F(OffsetText, AUnitThatFollowsTheRowNeverDividesByZero) {
    editor->SetBytesPerRow(8);
    editor->SetOffsetFormat("R%-!10:|");
    SetData(1024);
    editor->SetBytesPerRow(256);  // a byte-wide unit would wrap to 0 here
    EXPECT_EQ(editor->OffsetFormatRecord().UnitSize, 256);
    EXPECT_EQ(Offset(*editor, 512), "2");
    editor->SetOffsetFormat("C%-!10:|");
    editor->SetBytesPerColumn(256);
    EXPECT_EQ(Offset(*editor, 768), "3");
}

// With no unit letter, the ruler byte count is the unit when one is set, and otherwise the bytes
// per unit. Offset 32 with units of 4 gives 8; with a ruler unit of 2 it gives 16, printed in hex
// as 10; and -1 goes back to 8.
TEST_F(OffsetText, RulerUnitFollowsBytesPerUnitAndRulerBytesPerUnit) {
    editor->SetOffsetFormat("%-!10:|");
    SetData(256);
    editor->SetBytesPerUnit(4);
    EXPECT_EQ(Offset(*editor, 32), "08");
    editor->SetRulerBytesPerUnit(2);
    EXPECT_EQ(Offset(*editor, 32), "10");
    editor->SetRulerBytesPerUnit(-1);
    EXPECT_EQ(Offset(*editor, 32), "08");
}

// The row length became 16 after the format was accepted, so UnitSize is 16 even though R%3!8
// would now be refused. Each refused text throws and leaves the text, radix, digits, flags, unit
// and prefix as they were. Offset 32 still prints as 32 / 16 = 2 in octal with three digits.
TEST_F(OffsetText, ARefusedFormatLeavesTheOldOneWhole) {
    editor->SetBytesPerRow(8);
    editor->SetHexLowerCase(true);
    editor->SetOffsetFormat("R%3!8:<|>");
    editor->SetBytesPerRow(16);  // the text in force would no longer parse
    const TKXHOffsetFormat before = editor->OffsetFormatRecord();
    for (const char* refused : {"11:|", "-!10", "3%10:|", "R%10:|"}) {
        SCOPED_TRACE(refused);
        EXPECT_NE(MessageOf([&] { editor->SetOffsetFormat(refused); }), "");
        const TKXHOffsetFormat& after = editor->OffsetFormatRecord();
        EXPECT_EQ(editor->OffsetFormat(), "R%3!8:<|>");
        EXPECT_EQ(after.Radix, before.Radix);
        EXPECT_EQ(after.MinDigits, before.MinDigits);
        EXPECT_EQ(after.Flags, before.Flags);
        EXPECT_EQ(after.UnitSize, 16);
        EXPECT_EQ(after.Prefix, "<");
    }
    EXPECT_EQ(Offset(*editor, 32), "<002>");
}

// An empty format blanks the gutter texts, while GetAnyOffsetText still formats 255 as FF. The
// computed gutter is one character plus 21 pixels; a width of 40 overrides it, and -1 returns to
// the computed width.
TEST_F(OffsetText, AnEmptyFormatLeavesTheGutterBlank) {
    SetData(4096);
    editor->SetOffsetFormat("");
    EXPECT_EQ(Offset(*editor, 16), "");
    std::string any;
    editor->GetAnyOffsetText(255, any);
    EXPECT_EQ(any, "FF");
    EXPECT_EQ(kxtest::ColWidth(*editor, 0), kCharWidth + 21);
    editor->SetGutterWidth(40);
    EXPECT_EQ(kxtest::ColWidth(*editor, 0), 40);
    editor->SetGutterWidth(-1);
    EXPECT_EQ(kxtest::ColWidth(*editor, 0), kCharWidth + 21);
}

// The handler sees each offset request, including the measurement of the last row at 96, during
// which MeasuringOffsetText is true. Calling GetOffsetText inside the handler yields the format's
// text without calling the handler again, so the gutter measures [0x60] plus one character.
TEST_F(OffsetText, TheHandlerAnswersAndMeasures) {
    SetData(100);  // last row at 96
    std::vector<std::string> calls;
    editor->OnGetOffsetText = [&](wcl::TObject*, std::int64_t number, std::string& text) {
        calls.push_back(std::to_string(number) + (editor->MeasuringOffsetText() ? " measuring" : ""));
        std::string formatted;
        editor->GetOffsetText(number, formatted);  // the format's own text
        text = "[" + formatted + "]";
    };
    EXPECT_EQ(Offset(*editor, 32), "[0x20]");
    editor->CalcGutterWidth();
    EXPECT_EQ(editor->GutterChars(), 7);  // "[0x60]" + 1
    EXPECT_EQ(calls, (std::vector<std::string>{"32", "96 measuring"}));
    EXPECT_FALSE(editor->MeasuringOffsetText());

    // A throwing handler makes GetOffsetText throw, and SetOffsetFormat too, because it measures
    // the gutter with the handler after taking the new text.
    editor->OnGetOffsetText = [&](wcl::TObject*, std::int64_t, std::string&) { throw std::runtime_error("no"); };
    EXPECT_THROW(Offset(*editor, 0), std::runtime_error);
    EXPECT_THROW(editor->SetOffsetFormat("2!10:|"), std::runtime_error);
    EXPECT_EQ(editor->OffsetFormat(), "2!10:|");  // a failed measurement keeps the new text
    int asked = 0;
    editor->OnGetOffsetText = [&](wcl::TObject*, std::int64_t, std::string& text) {
        ++asked;
        text = "x";
    };
    EXPECT_EQ(Offset(*editor, 0), "x");  // the flag was cleared by the failure
    EXPECT_EQ(asked, 1);
}

// ---- colours

TEST(Colors, DefaultsByName) {
    // The published colours come out in declaration order and are read back by name; reading them
    // under upper-cased names shows that the lookup ignores case.
    TKXHColors colors;
    const struct {
        const char* name;
        wcl::TColor color;
    } cases[] = {
        {"Background", wcl::clWindow},
        {"ChangedBackground", 0x00A8FFFF},
        {"ChangedText", wcl::clMaroon},
        {"CursorFrame", wcl::clNavy},
        {"Offset", wcl::clBlack},
        {"OddColumn", wcl::clBlue},
        {"EvenColumn", wcl::clNavy},
        {"CurrentOffsetBackground", wcl::clBtnShadow},
        {"OffsetBackGround", wcl::clBtnFace},
        {"CurrentOffset", wcl::clBtnHighlight},
        {"Grid", wcl::clBtnFace},
        {"NonFocusCursorFrame", wcl::clAqua},
        {"ActiveFieldBackground", wcl::clWindow},
    };
    std::vector<std::string> published;
    for (const wcl::TPropInfo* p : wcl::GetPropList(colors)) published.push_back(p->Name());
    ASSERT_EQ(published.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(published[i], cases[i].name);  // in this order
        EXPECT_EQ(wcl::GetOrdProp(colors, wcl::UpperCase(cases[i].name)), cases[i].color);
    }
}

// Notes what the colour set holds when the editor's own colour changes.
class TColorWatchingEditor : public TKXHexEditor {
public:
    using TKXHexEditor::TKXHexEditor;
    // The four colours of the set as they stood at the last change of the editor's own colour.
    std::vector<wcl::TColor> seen;

protected:
    // Takes the snapshot before the base handling, and skips it while the editor has no colour
    // set.
    void ColorChanged() override {
        if (Colors())
            seen = {Colors()->ChangedText(), Colors()->Grid(), Colors()->Offset(), Colors()->ActiveFieldBackground()};
        TKXHexEditor::ColorChanged();
    }
};

// Assigning through the published colors property changes the editor's colour to the source's
// Background. At that moment the snapshot still holds the default changed-text, grid, offset and
// active-field colours, so Background is applied before the rest. Afterwards each of the thirteen
// published colours matches the source.
TEST(Colors, AssignTakesBackgroundFirstAndEveryColour) {
    auto editor = wcl::MakeComponent<TColorWatchingEditor>();
    EXPECT_EQ(editor->Color(), wcl::clWindow);
    TKXHColors source;  // free-standing: its Background setter touches no editor
    const std::vector<std::pair<const char*, wcl::TColor>> values = {
        {"Background", wcl::clYellow},     {"ChangedBackground", 0x010101},      {"ChangedText", 0x020202},
        {"CursorFrame", 0x030303},         {"Offset", 0x040404},                 {"OddColumn", 0x050505},
        {"EvenColumn", 0x060606},          {"CurrentOffsetBackground", 0x070707}, {"OffsetBackGround", 0x080808},
        {"CurrentOffset", 0x090909},       {"Grid", 0x0A0A0A},                   {"NonFocusCursorFrame", 0x0B0B0B},
        {"ActiveFieldBackground", 0x0C0C0C},
    };
    for (const auto& [name, color] : values) wcl::SetOrdProp(source, name, color);
    EXPECT_EQ(source.Background(), wcl::clYellow);

    wcl::SetPropValue(*editor, "colors", static_cast<wcl::TObject*>(&source));
    EXPECT_EQ(editor->Color(), wcl::clYellow);
    // The editor's colour changed before any other colour of its set.
    EXPECT_EQ(editor->seen, (std::vector<wcl::TColor>{wcl::clMaroon, wcl::clBtnFace, wcl::clBlack, wcl::clWindow}));
    for (const auto& [name, color] : values) EXPECT_EQ(wcl::GetOrdProp(*editor->Colors(), name), color) << name;
    EXPECT_NE(editor->Colors(), &source);  // copied, not taken
}

// Assigning from an object that is not a colour set raises nothing and leaves the grid and
// background colours as they were.
TEST(Colors, AssignFromAnotherClassChangesNothing) {
    TKXHColors colors;
    colors.SetGrid(wcl::clRed);
    wcl::TControlFont font;
    colors.Assign(font);
    EXPECT_EQ(colors.Grid(), wcl::clRed);
    EXPECT_EQ(colors.Background(), wcl::clWindow);
}

}  // namespace
