/*
 * Tests the hex editor's keyboard handling: caret moves by key, typing in the hex and character
 * fields, deletion by mode, bookmarks, Shift chords that select, and how units are counted in
 * insert mode. The Keyboard fixture builds on EditingTest, counts OnInvalidKey events, turns a
 * Caret into a grid cell through CellAtPosition, and drives the editor straight through KeyDown
 * and TypeChar. The parameterised suites read their cases from tables, each case named through
 * PrintTo and the instantiation's name function. Each test fills data, sets layout and mode,
 * places the caret and asserts it landed, and only then presses or types and checks data, current
 * cell and selection.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <wcl/Messages.h>

#include "EditingTesting.h"
#include "KXHexEditor.h"

using namespace kxcontrol;
using wcl::TShiftState;

namespace {

// Where the caret stands: a position, its field and, in the hex field, the nibble.
struct Caret {
    // Byte position of the caret. A brace with only a position, such as {5}, means the first
    // nibble of that byte in the hex field, because both flags default to false.
    std::int64_t position;
    bool inChar = false;
    bool secondNibble = false;
};

class Keyboard : public kxtest::EditingTest {
  protected:
    void SetUp() override {
        EditingTest::SetUp();
        // Each rejected key bumps this count, so the typing cases can compare it with the number
        // of invalid keys they expect.
        editor->OnInvalidKey = [this](wcl::TObject*) { ++invalidKeys; };
    }
    void TearDown() override {
        // Shift is released before the base teardown, so the global key state set through
        // wcl::SetKeyState does not carry over into the next test, even when a test fails while
        // Shift is held.
        wcl::SetKeyState(wcl::VK_SHIFT, false);
        EditingTest::TearDown();
    }
    TCellCoord CellOf(const Caret& c) {
        // For the hex field the second nibble is the cell right of the first. For example,
        // position 2 in the hex field maps to some column X, and its second nibble to X + 1. The
        // flag is only used with inChar false.
        TCellCoord cell = editor->CellAtPosition(c.position, c.inChar);
        if (c.secondNibble) ++cell.X;
        return cell;
    }
    // MoveTo sets the row before the column, as a click would land on a cell.
    void Place(const Caret& c) { kxtest::MoveTo(*editor, CellOf(c)); }
    // KeyDown gets the modifiers only through this argument. Tests that need the global Shift
    // state set it separately with SetKeyState.
    void Press(std::uint16_t key, TShiftState shift = {}) { editor->KeyDown(key, shift); }
    void Type(const std::u16string& text) {
        // Each UTF-16 code unit goes to TypeChar on its own, in order.
        for (char16_t ch : text) editor->TypeChar(ch);
    }
    int invalidKeys = 0;
};

// insert is applied before the caret is placed, because it decides whether the append position
// (one past the last byte) is a cell the caret may stand on.
struct KeyCase {
    const char* name;
    std::uint16_t key;
    TShiftState shift;
    bool insert;
    Caret from;
    Caret to;
};

// Shared Ctrl modifier for the key tables.
constexpr TShiftState kCtrl{wcl::ssCtrl};

// 40 bytes, 16 a row: data rows 2 to 4, the last one holding 8 bytes.
const KeyCase kKeyMap[] = {
    {"RightToSecondNibble", wcl::VK_RIGHT, {}, false, {0}, {0, false, true}},
    {"RightToNextByte", wcl::VK_RIGHT, {}, false, {0, false, true}, {1}},
    {"RightStaysOnLastNibble", wcl::VK_RIGHT, {}, false, {39, false, true}, {39, false, true}},
    {"RightToAppendPosition", wcl::VK_RIGHT, {}, true, {39, false, true}, {40}},
    {"RightInCharField", wcl::VK_RIGHT, {}, false, {5, true}, {6, true}},
    {"RightStaysOnLastChar", wcl::VK_RIGHT, {}, false, {39, true}, {39, true}},
    {"CtrlRightToLastColumn", wcl::VK_RIGHT, kCtrl, false, {17}, {31, true}},
    {"LeftToFirstNibble", wcl::VK_LEFT, {}, false, {1, false, true}, {1}},
    {"LeftToPreviousByte", wcl::VK_LEFT, {}, false, {1}, {0, false, true}},
    {"LeftStaysOnFirstNibble", wcl::VK_LEFT, {}, false, {0}, {0}},
    {"LeftInCharField", wcl::VK_LEFT, {}, false, {5, true}, {4, true}},
    {"CtrlLeftToRowStartFromCharField", wcl::VK_LEFT, kCtrl, false, {20, true}, {16}},
    {"BackspaceMovesLeftInOverwrite", wcl::VK_BACK, {}, false, {5}, {4, false, true}},
    {"CtrlBackspaceDoesNothing", wcl::VK_BACK, kCtrl, false, {5}, {5}},
    {"Up", wcl::VK_UP, {}, false, {20}, {4}},
    {"CtrlUpDoesNothing", wcl::VK_UP, kCtrl, false, {20}, {20}},
    {"Down", wcl::VK_DOWN, {}, false, {4}, {20}},
    {"Home", wcl::VK_HOME, {}, false, {20, false, true}, {16}},
    {"HomeInCharField", wcl::VK_HOME, {}, false, {20, true}, {16, true}},
    {"CtrlHome", wcl::VK_HOME, kCtrl, false, {20, true}, {0, true}},
    {"EndToSecondNibbleOfRow", wcl::VK_END, {}, false, {17}, {31, false, true}},
    {"EndOnShortLastRow", wcl::VK_END, {}, false, {33}, {39, false, true}},
    {"EndInCharField", wcl::VK_END, {}, false, {17, true}, {31, true}},
    {"CtrlEnd", wcl::VK_END, kCtrl, false, {3}, {39}},
    {"CtrlEndInInsertMode", wcl::VK_END, kCtrl, true, {3, true}, {40, true}},
    {"TabToCharField", wcl::VK_TAB, {}, false, {5, false, true}, {5, true}},
    {"ShiftTabToHexField", wcl::VK_TAB, {wcl::ssShift}, false, {5, true}, {5}},
    {"CtrlTabDoesNothing", wcl::VK_TAB, kCtrl, false, {5}, {5}},
    {"CtrlTSwitchesField", 'T', kCtrl, false, {5}, {5, true}},
    {"CtrlPageUpToTopRow", wcl::VK_PRIOR, kCtrl, false, {37}, {5}},
    {"PageUpToFirstRow", wcl::VK_PRIOR, {}, false, {37}, {5}},
    {"PageDownToLastRow", wcl::VK_NEXT, {}, false, {5}, {37}},
    {"CtrlPageDownToLastVisibleRow", wcl::VK_NEXT, kCtrl, false, {5}, {37}},
};

// gtest prints a parameter with this in failure messages and case listings, so a case shows as its
// name rather than as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

class KeyMap : public Keyboard, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyMap, MovesTheCaret) {
    const KeyCase& c = GetParam();
    Fill(40);
    // 400 pixels is room for every row, so a page is the three data rows. PageUp from 37 (row 4)
    // therefore goes to 5 (row 2, same byte column), and PageDown from 5 goes back to 37.
    editor->SetHeight(400);
    editor->SetInsertMode(c.insert);
    Place(c.from);
    // If the start cell were refused, the move check below would test the wrong start, so the case
    // stops here.
    ASSERT_EQ(editor->Current(), CellOf(c.from));
    Press(c.key, c.shift);
    EXPECT_EQ(editor->Current(), CellOf(c.to));
    // No key in this table edits data. Backspace in overwrite mode only moves left, so the size
    // must stay 40.
    EXPECT_EQ(Data().size(), 40u);
}

// The case names become the test names. gtest needs them unique and made only of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Keys, KeyMap, ::testing::ValuesIn(kKeyMap),
                         [](const auto& info) { return std::string(info.param.name); });

// Position 3 is in the first data row and 35 in the last. Up and Down there leave the caret where
// it is and report the edge instead: true for the top, false for the bottom.
TEST_F(Keyboard, UpAndDownAtTheEdgesFireRowEdge) {
    Fill(40);
    std::vector<bool> edges;
    editor->OnRowEdge = [&](wcl::TObject*, bool atTop) { edges.push_back(atTop); };
    Place({3});
    Press(wcl::VK_UP);
    EXPECT_EQ(editor->Current(), CellOf({3}));
    Place({35});
    Press(wcl::VK_DOWN);
    EXPECT_EQ(editor->Current(), CellOf({35}));
    EXPECT_EQ(edges, (std::vector<bool>{true, false}));
}

// Eight bytes with the caret on byte 4. Delete and Backspace remove one byte in insert mode, while
// in overwrite mode they leave the size alone. Ctrl+Delete removes a byte even in overwrite mode,
// but not under a read-only view.
TEST_F(Keyboard, DeleteAndBackspaceByMode) {
    struct Case {
        std::uint16_t key;
        TShiftState shift;
        bool insert;
        bool readOnly;
        std::int64_t sizeAfter;
    } cases[] = {
        {wcl::VK_DELETE, {}, true, false, 7},     {wcl::VK_DELETE, {}, false, false, 8},
        {wcl::VK_DELETE, kCtrl, false, false, 7}, {wcl::VK_DELETE, kCtrl, false, true, 8},
        {wcl::VK_BACK, {}, true, false, 7},       {wcl::VK_BACK, {}, false, false, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " insert " << c.insert << " readOnly " << c.readOnly);
        Fill(8);
        // The previous case may have left the read-only view on, so it is cleared before the mode
        // is set. Each case then starts from the same state.
        editor->SetReadOnlyView(false);
        editor->SetInsertMode(c.insert);
        editor->SetReadOnlyView(c.readOnly);
        Place({4});
        Press(c.key, c.shift);
        EXPECT_EQ(editor->GetDataSize(), c.sizeAfter);
    }
}

// Insert flips the mode both ways. Once NoSizeChange is set, Insert no longer turns insert mode
// on.
TEST_F(Keyboard, InsertTogglesOnlyWhereAllowed) {
    Fill(8);
    Press(wcl::VK_INSERT);
    EXPECT_TRUE(editor->InsertMode());
    Press(wcl::VK_INSERT);
    EXPECT_FALSE(editor->InsertMode());
    editor->SetNoSizeChange(true);
    Press(wcl::VK_INSERT);
    EXPECT_FALSE(editor->InsertMode());
}

// Ctrl+Shift+3 sets bookmark 3 at the caret (10). Ctrl+3 from 30 jumps back to 10. Ctrl+Shift+3
// there again finds the bookmark at the caret and clears it, leaving position -1.
TEST_F(Keyboard, CtrlShiftDigitTogglesABookmarkAndCtrlDigitGoesThere) {
    Fill(40);
    Place({10});
    Press('3', {wcl::ssCtrl, wcl::ssShift});
    EXPECT_EQ(editor->Bookmark(3).Position, 10);
    Place({30});
    Press('3', kCtrl);
    EXPECT_EQ(CaretPosition(), 10);
    Press('3', {wcl::ssCtrl, wcl::ssShift});
    EXPECT_EQ(editor->Bookmark(3).Position, -1);
}

// The handler gets the key by reference and rewrites Left as Right. From the first nibble of byte
// 0, where Left alone stays put, the caret therefore moves to the second nibble.
TEST_F(Keyboard, TheKeyDownHandlerMayChangeTheKey) {
    Fill(8);
    editor->OnKeyDown = [](wcl::TObject*, std::uint16_t& key, TShiftState) { key = wcl::VK_RIGHT; };
    Place({0});
    Press(wcl::VK_LEFT);
    EXPECT_EQ(editor->Current(), CellOf({0, false, true}));
}

// The defaults describe the common case: overwrite mode, caret on byte 2's first nibble before and
// after, no invalid keys, one byte a unit, 16 bytes a row, ANSI characters, little endian. Fields
// are filled in declaration order, so a case sets only the leading ones it needs.
struct TypeCase {
    const char* name;
    std::u16string text;
    bool insert = false;
    Caret from{2};
    Caret to{2};
    std::vector<std::uint8_t> data;
    int invalid = 0;
    bool swapNibbles = false;
    std::int32_t bytesPerUnit = 1;
    std::int32_t bytesPerRow = 16;
    bool unicode = false;
    bool bigEndian = false;
};

// Data 00 01 5A 03 04 05 06 07.
const TypeCase kTyping[] = {
    {"HexFirstNibble", u"c", false, {2}, {2, false, true}, {0, 1, 0xCA, 3, 4, 5, 6, 7}},
    {"HexBothNibbles", u"c3", false, {2}, {3}, {0, 1, 0xC3, 3, 4, 5, 6, 7}},
    {"HexUpperCase", u"F", false, {2, false, true}, {3}, {0, 1, 0x5F, 3, 4, 5, 6, 7}},
    {"HexSwappedNibbles", u"c", false, {2}, {2, false, true}, {0, 1, 0x5C, 3, 4, 5, 6, 7}, 0, true},
    {"HexLastNibbleStays", u"9", false, {7, false, true}, {7, false, true}, {0, 1, 0x5A, 3, 4, 5, 6, 9}},
    {"HexNotADigit", u"g", false, {2}, {2}, {0, 1, 0x5A, 3, 4, 5, 6, 7}, 1},
    {"HexMaskedCharIsSilent", u"\r", false, {2}, {2}, {0, 1, 0x5A, 3, 4, 5, 6, 7}},
    // U+0441 has no Windows-1252 form; its low byte would be "A".
    {"HexNoAnsiForm", u"\u0441", false, {2}, {2}, {0, 1, 0x5A, 3, 4, 5, 6, 7}, 1},
    {"HexInsertUnit", u"7", true, {4}, {4, false, true}, {0, 1, 0x5A, 3, 0x70, 0, 4, 5, 6, 7}, 0, false, 2},
    {"HexInsertThenSecondNibble", u"73", true, {4}, {5}, {0, 1, 0x5A, 3, 0x73, 0, 4, 5, 6, 7}, 0, false, 2},
    {"HexInsertSwapped", u"7", true, {4}, {4, false, true}, {0, 1, 0x5A, 3, 7, 0, 4, 5, 6, 7}, 0, true, 2},
    {"HexInsertInsideUnitOverwrites",
     u"7",
     true,
     {3},
     {3, false, true},
     {0, 1, 0x5A, 0x73, 4, 5, 6, 7},
     0,
     false,
     2},
    {"HexInsertAppends", u"e", true, {8}, {8, false, true}, {0, 1, 0x5A, 3, 4, 5, 6, 7, 0xE0}},
    // Rows of 3 bytes and units of 2: position 3 starts a row but not a unit, position 4 the reverse.
    {"HexUnitStartByPositionNotColumn",
     u"7",
     true,
     {3},
     {3, false, true},
     {0, 1, 0x5A, 0x73, 4, 5, 6, 7},
     0,
     false,
     2,
     3},
    {"HexUnitStartMidRow",
     u"7",
     true,
     {4},
     {4, false, true},
     {0, 1, 0x5A, 3, 0x70, 0, 4, 5, 6, 7},
     0,
     false,
     2,
     3},
    {"CharOverwrite", u"A", false, {2, true}, {3, true}, {0, 1, 0x41, 3, 4, 5, 6, 7}},
    {"CharOverwriteLastStays", u"A", false, {7, true}, {7, true}, {0, 1, 0x5A, 3, 4, 5, 6, 0x41}},
    {"CharInsert", u"A", true, {2, true}, {3, true}, {0, 1, 0x41, 0x5A, 3, 4, 5, 6, 7}},
    {"CharInsertInsideUnitOverwrites",
     u"A",
     true,
     {3, true},
     {4, true},
     {0, 1, 0x5A, 0x41, 4, 5, 6, 7},
     0,
     false,
     2},
    {"CharAppend", u"A", true, {8, true}, {9, true}, {0, 1, 0x5A, 3, 4, 5, 6, 7, 0x41}},
    {"CharMaskedIsSilent", u"\t", false, {2, true}, {2, true}, {0, 1, 0x5A, 3, 4, 5, 6, 7}},
    {"CharNoAnsiForm", u"\u0141", false, {2, true}, {2, true}, {0, 1, 0x5A, 3, 4, 5, 6, 7}, 1},
    {"UnicodeOverwrite",
     u"\u00E9",
     false,
     {2, true},
     {4, true},
     {0, 1, 0xE9, 0, 4, 5, 6, 7},
     0,
     false,
     2,
     16,
     true},
    {"UnicodeBigEndian",
     u"\u00E9",
     false,
     {2, true},
     {4, true},
     {0, 1, 0, 0xE9, 4, 5, 6, 7},
     0,
     false,
     2,
     16,
     true,
     true},
    {"UnicodeEuroSign",
     u"\u20AC",
     false,
     {2, true},
     {4, true},
     {0, 1, 0xAC, 0x20, 4, 5, 6, 7},
     0,
     false,
     2,
     16,
     true},
    {"UnicodeInsert",
     u"A",
     true,
     {2, true},
     {4, true},
     {0, 1, 0x41, 0, 0x5A, 3, 4, 5, 6, 7},
     0,
     false,
     2,
     16,
     true},
};

void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << c.name;
}

class Typing : public Keyboard, public ::testing::WithParamInterface<TypeCase> {};

// In HexUnitStartByPositionNotColumn, rows are 3 bytes and units 2. Position 3 starts row 1 but
// sits inside the unit of bytes 2 and 3, so "7" overwrites the high nibble: 03 becomes 73 and the
// size stays 8. At position 4 (HexUnitStartMidRow) a new unit starts, so "7" inserts the two bytes
// 70 00 before the old byte 4.
TEST_P(Typing, ChangesTheDataAndMovesOn) {
    const TypeCase& c = GetParam();
    Fill(8);
    // Byte 2 gets a value with two distinct nibbles, so a write to either half shows. For example,
    // "c" on the first nibble gives CA, and with swapped nibbles it gives 5C.
    editor->SetByte(2, 0x5A);
    // Layout and character settings all come before SetInsertMode and Place, since the cell that
    // CellOf computes depends on row width, unit size and unicode mode.
    editor->SetBytesPerRow(c.bytesPerRow);
    editor->SetBytesPerUnit(c.bytesPerUnit);
    editor->SetSwapNibbles(c.swapNibbles);
    editor->SetUnicodeChars(c.unicode);
    editor->SetUnicodeBigEndian(c.bigEndian);
    editor->SetInsertMode(c.insert);
    Place(c.from);
    ASSERT_EQ(editor->Current(), CellOf(c.from));
    Type(c.text);
    // In unicode mode a character fills a whole two-byte unit and the caret moves by a unit. For
    // example, U+00E9 over bytes 2 and 3 gives E9 00 little endian or 00 E9 big endian, and the
    // caret goes from 2 to 4.
    EXPECT_EQ(Data(), c.data);
    EXPECT_EQ(editor->Current(), CellOf(c.to));
    EXPECT_EQ(invalidKeys, c.invalid);
}

INSTANTIATE_TEST_SUITE_P(Keys, Typing, ::testing::ValuesIn(kTyping),
                         [](const auto& info) { return std::string(info.param.name); });

// A selection of bytes 1 to 3 in insert mode is replaced by the single new byte. Eight bytes minus
// three plus one leaves six: 00, A0 (0A with swapped nibbles), 04 .. 07.
TEST_F(Keyboard, ADigitReplacesTheSelectionInInsertMode) {
    for (bool swap : {false, true}) {
        Fill(8);
        editor->SetSwapNibbles(swap);
        editor->SetInsertMode(true);
        Place({1});
        editor->SetSelStart(1);
        editor->SetSelEnd(3);
        // Both ends count, so 1 to 3 is three bytes.
        ASSERT_EQ(editor->GetSelCount(), 3);
        Type(u"A");
        EXPECT_EQ(Data(),
                  (std::vector<std::uint8_t>{0, static_cast<std::uint8_t>(swap ? 0x0A : 0xA0), 4, 5, 6, 7}));
    }
}

// Shift must read as down in the global key state when its own KeyDown arrives, which is what
// turns extension on. With units of 2, Shift+Right then moves from byte 0 to byte 2, a whole unit
// rather than one nibble.
TEST_F(Keyboard, ShiftExtendsTheSelectionByUnits) {
    Fill(8);
    editor->SetBytesPerUnit(2);
    Place({0});
    wcl::SetKeyState(wcl::VK_SHIFT, true);
    EXPECT_TRUE(IsKeyDown(wcl::VK_SHIFT));
    Press(wcl::VK_SHIFT, {wcl::ssShift});
    EXPECT_TRUE(editor->ExtendSelection());
    Press(wcl::VK_RIGHT, {wcl::ssShift});
    EXPECT_EQ(editor->Current(), CellOf({2}));
    EXPECT_GT(editor->GetSelCount(), 0);
    wcl::SetKeyState(wcl::VK_SHIFT, false);
    EXPECT_FALSE(IsKeyDown(wcl::VK_SHIFT));
    // Typing ends the extension.
    Type(u"1");
    EXPECT_FALSE(editor->ExtendSelection());
}

// On empty data in insert mode a digit creates a whole unit of two bytes, 50 00. The caret waits
// on the second nibble of byte 0.
TEST_F(Keyboard, ADigitOnEmptyDataInInsertModeAppendsAUnit) {
    editor->SetBytesPerUnit(2);
    editor->SetInsertMode(true);
    Type(u"5");
    EXPECT_EQ(Data(), (std::vector<std::uint8_t>{0x50, 0}));
    EXPECT_EQ(editor->Current(), CellOf({0, false, true}));
}

// A WM_CHAR message sent through Perform types like TypeChar: 0xE9 lands on byte 2 of the
// character field and the caret moves to byte 3.
TEST_F(Keyboard, TheCharacterMessageTypes) {
    Fill(8);
    Place({2, true});
    editor->Perform(wcl::WM_CHAR, 0xE9);
    EXPECT_EQ(editor->GetByte(2), 0xE9);
    EXPECT_EQ(editor->Current(), CellOf({3, true}));
}

// A trailing odd byte in unicode mode has no partner: a character typed on it
// writes the first byte of its unit, compared with the byte that is there.
TEST_F(Keyboard, UnicodeOverwriteOnATrailingOddByteComparesWithThatByte) {
    // The first two cases type a byte equal to the one already there, and the last two a different
    // one. Only a real change should leave an undo record, a modified mark and the Modified flag.
    const struct {
        bool bigEndian;
        std::uint8_t there;
        std::uint8_t after;  // 'A' is 41 00 little endian, 00 41 big endian
    } cases[] = {{false, 0x41, 0x41}, {true, 0x41, 0x00}, {false, 0x00, 0x41}, {true, 0x00, 0x00}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bigEndian ? "big" : "little") + " endian on " + std::to_string(c.there));
        // Each case starts from empty data. The four even bytes are filled with unicode off, and
        // the odd fifth byte is then added through DataStorage, with the layout refreshed by
        // UpdateRowCount as SetData does.
        editor->NewData("");
        editor->SetUnicodeChars(false);
        Fill(4);
        editor->SetUnicodeChars(true);
        editor->SetUnicodeBigEndian(c.bigEndian);
        editor->DataStorage().SetSize(5);
        editor->SetByte(4, c.there);
        editor->UpdateRowCount();
        Place({4, true});
        Type(u"A");
        EXPECT_EQ(editor->GetByte(4), c.after);
        const bool changed = c.after != c.there;
        // An unchanged byte must leave no undo record, no mark and no modified flag.
        EXPECT_EQ(editor->UndoStorage().RecordCount(), changed ? 1 : 0);
        EXPECT_EQ(Marks(), changed ? std::vector<std::int64_t>{4} : std::vector<std::int64_t>{});
        EXPECT_EQ(editor->Modified(), changed);
        EXPECT_EQ(Data().size(), 5u);
    }
}

// The caret is on the second nibble of byte 1, with bytes 1 to 3 selected. In overwrite mode "9"
// drops the selection and writes only the low nibble of byte 1 (01 becomes 09), so no byte is
// deleted.
TEST_F(Keyboard, OverwriteModeDropsTheSelectionBeforeADigit) {
    Fill(8);
    Place({1, false, true});
    editor->SetSelectionFields(1, 1, 3);
    ASSERT_EQ(editor->GetSelCount(), 3);
    Type(u"9");
    EXPECT_EQ(Data(), (std::vector<std::uint8_t>{0, 0x09, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(editor->GetSelCount(), 0);
}

// The read-only view ignores every character, including "g" and U+0441, which OnInvalidKey would
// report otherwise.
TEST_F(Keyboard, ReadOnlyViewTypesNothingAndFiresNothing) {
    Fill(8);
    editor->SetReadOnlyView(true);
    Place({2});
    Type(u"a1g\u0441");
    Place({2, true});
    Type(u"xy");
    EXPECT_EQ(Data(), (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(invalidKeys, 0);
}

// U+20AC is 0x80 in Windows-1252, so the handler sees 0x80. The 'B' it puts in its place is the
// byte that gets written.
TEST_F(Keyboard, TheKeyPressHandlerSeesTheAnsiCharacterAndMayChangeIt) {
    Fill(8);
    std::vector<std::uint8_t> seen;
    editor->OnKeyPress = [&](wcl::TObject*, char& key) {
        seen.push_back(static_cast<std::uint8_t>(key));
        key = 'B';
    };
    Place({2, true});
    Type(u"\u20AC");
    EXPECT_EQ(seen, (std::vector<std::uint8_t>{0x80}));
    EXPECT_EQ(editor->GetByte(2), 'B');
}

// 32 bytes fill exactly two rows, so the insert-mode append position 32 starts a row of its own.
// Once the read-only view is on, no key may take the row past the last one or the caret past byte
// 31.
TEST_F(Keyboard, KeysAfterReadOnlyViewFlipsStayInsideTheGrid) {
    Fill(32);
    editor->SetInsertMode(true);
    Place({32});
    editor->SetReadOnlyView(true);
    for (std::uint16_t key : {wcl::VK_END, wcl::VK_RIGHT, wcl::VK_DOWN, wcl::VK_NEXT}) {
        // Only End is pressed with Ctrl, turning it into a jump to the last position.
        Press(key, key == wcl::VK_END ? kCtrl : TShiftState{});
        EXPECT_LT(editor->Row(), editor->RowCount()) << key;
        EXPECT_LT(CaretPosition(), 32) << key;
    }
    Place({31, false, true});
    Press(wcl::VK_RIGHT);
    EXPECT_EQ(editor->Current(), CellOf({31, false, true}));
    editor->SetReadOnlyView(false);
    Press(wcl::VK_END, kCtrl);
    EXPECT_EQ(CaretPosition(), 32);
    EXPECT_LT(editor->Row(), editor->RowCount());
    editor->SetReadOnlyView(true);
    // Turning the read-only view on while the caret stands on the append position pulls it back to
    // the last byte, 31.
    EXPECT_EQ(CaretPosition(), 31);
    Press(wcl::VK_RIGHT);
    Press(wcl::VK_RIGHT);
    EXPECT_LT(editor->Row(), editor->RowCount());
    EXPECT_EQ(CaretPosition(), 31);
}

}  // namespace

// Shift chords with the caret on the first and on the last byte, in both
// fields, in overwrite and insert mode and in ANSI and unicode character
// mode. 40 bytes, 16 a row: data rows 2 to 4, the last one holding 32 .. 39;
// every row is shown, so a page is three rows. A move that lands on the cell
// the caret holds (or that CheckCellMove sends back there) still extends the
// selection to it, as any other move does.
namespace {

using Selected = std::vector<std::int64_t>;  // anchor end, begin, end

// -1 in all three places means no selection.
const Selected kNone{-1, -1, -1};

struct Chord {
    const char* name;
    std::uint16_t key;
    bool ctrl;
};

// clang-format off
const Chord kChords[] = {
    {"Left", wcl::VK_LEFT, false},     {"Right", wcl::VK_RIGHT, false},     {"Ctrl+Left", wcl::VK_LEFT, true},
    {"Ctrl+Right", wcl::VK_RIGHT, true}, {"Home", wcl::VK_HOME, false},    {"End", wcl::VK_END, false},
    {"Ctrl+Home", wcl::VK_HOME, true}, {"Ctrl+End", wcl::VK_END, true},     {"Up", wcl::VK_UP, false},
    {"Down", wcl::VK_DOWN, false},     {"PageUp", wcl::VK_PRIOR, false},    {"PageDown", wcl::VK_NEXT, false},
    {"Ctrl+PageUp", wcl::VK_PRIOR, true}, {"Ctrl+PageDown", wcl::VK_NEXT, true},
};
// clang-format on
constexpr std::size_t kChordCount = std::size(kChords);

struct EdgeCase {
    const char* name;
    bool insert;
    bool unicode;
    Caret at;
    // Holds one expected Selected per chord, by index. Shift+Up from the first row and Shift+Down
    // from the last are kNone in every case. In insert mode, PageDown and Ctrl+PageDown from the
    // last byte are kNone too.
    Selected after[kChordCount];  // in the order of kChords
};

// Overwrite mode selects every byte from the anchor's to the new cell's unit;
// insert mode the bytes between two boundaries (none when they meet).
// clang-format off
const EdgeCase kEdgeCases[] = {
    {"FirstHexOverwrite", false, false, {0},
     {{0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 15}, {0, 0, 0}, {0, 0, 15}, {0, 0, 0}, {0, 0, 39}, kNone,
      {0, 0, 16}, {0, 0, 0}, {0, 0, 32}, {0, 0, 0}, {0, 0, 32}}},
    {"FirstCharOverwrite", false, false, {0, true},
     {{0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 0, 15}, {0, 0, 0}, {0, 0, 15}, {0, 0, 0}, {0, 0, 39}, kNone,
      {0, 0, 16}, {0, 0, 0}, {0, 0, 32}, {0, 0, 0}, {0, 0, 32}}},
    {"LastHexOverwrite", false, false, {39},
     {{39, 38, 39}, {39, 39, 39}, {39, 32, 39}, {39, 39, 39}, {39, 32, 39}, {39, 39, 39}, {39, 0, 39},
      {39, 39, 39}, {39, 23, 39}, kNone, {39, 7, 39}, {39, 39, 39}, {39, 7, 39}, {39, 39, 39}}},
    {"LastCharOverwrite", false, false, {39, true},
     {{39, 38, 39}, {39, 39, 39}, {39, 32, 39}, {39, 39, 39}, {39, 32, 39}, {39, 39, 39}, {39, 0, 39},
      {39, 39, 39}, {39, 23, 39}, kNone, {39, 7, 39}, {39, 39, 39}, {39, 7, 39}, {39, 39, 39}}},
    {"FirstHexInsert", true, false, {0},
     {kNone, {0, 0, 0}, kNone, {0, 0, 14}, kNone, {0, 0, 14}, kNone, {0, 0, 39}, kNone, {0, 0, 15}, kNone,
      {0, 0, 31}, kNone, {0, 0, 31}}},
    {"FirstCharInsert", true, false, {0, true},
     {kNone, {0, 0, 0}, kNone, {0, 0, 14}, kNone, {0, 0, 14}, kNone, {0, 0, 39}, kNone, {0, 0, 15}, kNone,
      {0, 0, 31}, kNone, {0, 0, 31}}},
    {"LastHexInsert", true, false, {39},
     {{38, 38, 38}, {39, 39, 39}, {38, 32, 38}, {39, 39, 39}, {38, 32, 38}, {39, 39, 39}, {38, 0, 38},
      {39, 39, 39}, {38, 23, 38}, kNone, {38, 7, 38}, kNone, {38, 7, 38}, kNone}},
    {"LastCharInsert", true, false, {39, true},
     {{38, 38, 38}, {39, 39, 39}, {38, 32, 38}, {39, 39, 39}, {38, 32, 38}, {39, 39, 39}, {38, 0, 38},
      {39, 39, 39}, {38, 23, 38}, kNone, {38, 7, 38}, kNone, {38, 7, 38}, kNone}},
    // Unicode mode: units of two bytes; a character cell stands for its unit.
    {"FirstHexUnicodeOverwrite", false, true, {0},
     {{0, 0, 1}, {0, 0, 3}, {0, 0, 1}, {0, 0, 15}, {0, 0, 1}, {0, 0, 15}, {0, 0, 1}, {0, 0, 39}, kNone,
      {0, 0, 17}, {0, 0, 1}, {0, 0, 33}, {0, 0, 1}, {0, 0, 33}}},
    {"FirstCharUnicodeOverwrite", false, true, {0, true},
     {{0, 0, 1}, {0, 0, 3}, {0, 0, 1}, {0, 0, 15}, {0, 0, 1}, {0, 0, 15}, {0, 0, 1}, {0, 0, 39}, kNone,
      {0, 0, 17}, {0, 0, 1}, {0, 0, 33}, {0, 0, 1}, {0, 0, 33}}},
    {"LastHexUnicodeOverwrite", false, true, {39},
     {{39, 36, 39}, {38, 38, 39}, {39, 32, 39}, {38, 38, 39}, {39, 32, 39}, {38, 38, 39}, {39, 0, 39},
      {38, 38, 39}, {39, 22, 39}, kNone, {39, 6, 39}, {38, 38, 39}, {39, 6, 39}, {38, 38, 39}}},
    {"LastCharUnicodeOverwrite", false, true, {39, true},
     {{39, 36, 39}, {38, 38, 39}, {39, 32, 39}, {38, 38, 39}, {39, 32, 39}, {38, 38, 39}, {39, 0, 39},
      {38, 38, 39}, {39, 22, 39}, kNone, {39, 6, 39}, {38, 38, 39}, {39, 6, 39}, {38, 38, 39}}},
    {"FirstHexUnicodeInsert", true, true, {0},
     {kNone, {0, 0, 1}, kNone, {0, 0, 13}, kNone, {0, 0, 13}, kNone, {0, 0, 39}, kNone, {0, 0, 15}, kNone,
      {0, 0, 31}, kNone, {0, 0, 31}}},
    {"FirstCharUnicodeInsert", true, true, {0, true},
     {kNone, {0, 0, 1}, kNone, {0, 0, 13}, kNone, {0, 0, 13}, kNone, {0, 0, 39}, kNone, {0, 0, 15}, kNone,
      {0, 0, 31}, kNone, {0, 0, 31}}},
    {"LastHexUnicodeInsert", true, true, {39},
     {{36, 36, 37}, {38, 38, 39}, {37, 32, 37}, {38, 38, 39}, {37, 32, 37}, {38, 38, 39}, {37, 0, 37},
      {38, 38, 39}, {37, 22, 37}, kNone, {37, 6, 37}, kNone, {37, 6, 37}, kNone}},
    {"LastCharUnicodeInsert", true, true, {39, true},
     {{36, 36, 37}, {38, 38, 39}, {37, 32, 37}, {38, 38, 39}, {37, 32, 37}, {38, 38, 39}, {37, 0, 37},
      {38, 38, 39}, {37, 22, 37}, kNone, {37, 6, 37}, kNone, {37, 6, 37}, kNone}},
};
// clang-format on

void PrintTo(const EdgeCase& c, std::ostream* os) {
    *os << c.name;
}

class ShiftChordsAtTheEdges : public Keyboard, public ::testing::WithParamInterface<EdgeCase> {
  protected:
    // Shift goes down first (which starts extending), then Ctrl, then the key,
    // each with the modifiers held at that moment; all come up afterwards.
    void PressChord(const Chord& chord) {
        // Ctrl is added only for chords that hold it, so each KeyDown below sees just the
        // modifiers down at that moment.
        const TShiftState shift =
            chord.ctrl ? TShiftState{wcl::ssShift, wcl::ssCtrl} : TShiftState{wcl::ssShift};
        // The global state is set before each KeyDown, so the editor's own key check agrees with
        // the modifiers passed in.
        wcl::SetKeyState(wcl::VK_SHIFT, true);
        Press(wcl::VK_SHIFT, {wcl::ssShift});
        if (chord.ctrl) {
            wcl::SetKeyState(wcl::VK_CONTROL, true);
            Press(wcl::VK_CONTROL, shift);
        }
        wcl::SetKeyState(chord.key, true);
        Press(chord.key, shift);
        // Control is released even for chords that never pressed it, so all three keys are up
        // before the next chord.
        wcl::SetKeyState(chord.key, false);
        wcl::SetKeyState(wcl::VK_CONTROL, false);
        wcl::SetKeyState(wcl::VK_SHIFT, false);
    }
};

TEST_P(ShiftChordsAtTheEdges, SelectAsTheKeyMapSays) {
    const EdgeCase& c = GetParam();
    for (std::size_t i = 0; i < kChordCount; ++i) {
        SCOPED_TRACE(std::string("Shift+") + kChords[i].name);
        // Each chord gets fresh data and a fresh caret, so no selection from the chord before can
        // carry over. Unicode mode is set before Fill so the data is laid out for that mode.
        editor->NewData("");
        editor->SetUnicodeChars(c.unicode);
        Fill(40);
        editor->SetHeight(400);
        // Insert mode is set before Place so the caret may take any cell that mode allows.
        editor->SetInsertMode(c.insert);
        Place(c.at);
        // The chord must start from no selection, or the expected triple would mix with an old
        // one.
        ASSERT_EQ(Selection(), kNone);
        PressChord(kChords[i]);
        EXPECT_EQ(Selection(), c.after[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, ShiftChordsAtTheEdges, ::testing::ValuesIn(kEdgeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// With rows of 5 bytes and units of 2, the picture marks units from each
// row's first column (one ruler and one width a column serve every row),
// while insert mode counts them from the start of the data: in the second
// row, which begins inside a unit, the two disagree.
TEST_F(Keyboard, ThePictureGroupsUnitsByRowWhileInsertModeCountsFromTheData) {
    const struct {
        std::int64_t position;
        bool pictureUnitStart;  // the ruler's number of a unit begins over this byte
        bool insertsAUnit;      // a digit typed on it in insert mode inserts a new unit
    } cases[] = {
        {0, true, true},  {1, false, false}, {2, true, true},  {3, false, false}, {4, false, true},
        {5, true, false}, {6, false, true},  {7, true, false}, {8, false, true},  {9, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        // Insert mode is turned off before the data is refilled and relaid, so the previous case's
        // mode is not on while Fill and the layout settings run.
        editor->SetInsertMode(false);
        Fill(10);
        editor->SetBytesPerRow(5);
        editor->SetBytesPerUnit(2);
        editor->SetShowRuler(true);
        editor->SetInsertMode(true);
        // Unit 0 over the first two bytes of a row, unit 1 over the next two, nothing over the fifth.
        ASSERT_EQ(editor->HexRuler(), "00000001");
        // Counts the hex columns from column 2, two columns a byte. For example, position 7 is
        // byte 2 of the second row: (6 - 2) / 2 = 2, a unit start in the picture. Counted from the
        // data, 7 is odd and lies inside a unit, so it does not insert.
        const std::int32_t byteInRow = (CellOf({c.position}).X - 2) / 2;
        EXPECT_EQ(byteInRow == 0 || byteInRow == 2, c.pictureUnitStart);
        Place({c.position});
        Type(u"7");
        // Ten bytes grow to twelve only when a whole two-byte unit is inserted. A digit that
        // overwrites inside a unit keeps the size at 10.
        EXPECT_EQ(editor->GetDataSize() == 12, c.insertsAUnit);
    }
}
