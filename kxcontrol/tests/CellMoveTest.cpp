/*
 * Drives the hex editor grid through MoveTo and checks where the caret and the selection end up.
 * Hex columns start at 2 with two per byte, so byte i of a row starts at column 2 * i + 2 and its
 * second nibble follows; row 2 holds the first sixteen bytes. The fixture releases Shift and the
 * left button in TearDown because the tests set them through wcl::SetKeyState, and the next test
 * must start without them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <wcl/Messages.h>

#include "HexEditorTesting.h"
#include "KXHexEditor.h"

using namespace kxcontrol;
using kxtest::MoveTo;

namespace {

class CellMoves : public kxtest::HexEditorTest {
protected:
    void TearDown() override {
        wcl::SetKeyState(wcl::VK_SHIFT, false);
        wcl::SetKeyState(wcl::VK_LBUTTON, false);
        HexEditorTest::TearDown();
    }
    // Map a data position to its grid column in the character field or the hex field, using the
    // editor's own layout.
    std::int32_t CharCol(std::int64_t position) const { return editor->CellAtPosition(position, true).X; }
    std::int32_t HexCol(std::int64_t position) const { return editor->CellAtPosition(position, false).X; }
    // SelStart, SelBeginPosition and SelEndPosition in that order; all three read -1 when nothing
    // is selected.
    std::vector<std::int64_t> Selection() const {
        return {editor->SelStart(), editor->SelBeginPosition(), editor->SelEndPosition()};
    }
};

TEST_F(CellMoves, WithoutDataOnlyPositionZeroTakesTheCaret) {
    // With no data, hex column 3 snaps back to 2, the first nibble of position 0. One column past
    // the character of position 0 snaps back to that character.
    MoveTo(*editor, {3, 2});
    EXPECT_EQ(editor->Current(), (TCellCoord{2, 2}));
    MoveTo(*editor, {CharCol(0), 2});
    EXPECT_EQ(editor->Current(), (TCellCoord{CharCol(0), 2}));
    MoveTo(*editor, {CharCol(0) + 1, 2});
    EXPECT_EQ(editor->Current(), (TCellCoord{CharCol(0), 2}));
    MoveTo(*editor, {2, 2});
    EXPECT_EQ(editor->Current(), (TCellCoord{2, 2}));
}

TEST_F(CellMoves, TheCaretStaysOnTheData) {
    // 20 bytes: row 2 holds 0 to 15, row 3 holds 16 to 19 and, in insert
    // mode, the append position 20.
    const struct {
        const char* what;
        bool insert;
        TCellCoord target;
        TCellCoord expected;
    } cases[] = {
        {"past the last byte", false, {2 * 9 + 2, 3}, {2 * 3 + 2, 3}},
        {"the append position without insert mode", false, {2 * 4 + 2, 3}, {2 * 3 + 2, 3}},
        {"past the last byte from the hex field, aimed at a character", false, {CharCol(25), 3}, {2 * 3 + 2, 3}},
        {"the append position", true, {2 * 4 + 2, 3}, {2 * 4 + 2, 3}},
        {"the second nibble of the append position", true, {2 * 4 + 3, 3}, {2 * 4 + 2, 3}},
        {"the character of the append position", true, {CharCol(20), 3}, {CharCol(20), 3}},
        {"past the append position", true, {2 * 6 + 2, 3}, {2 * 4 + 2, 3}},
        {"the gap between the fields", false, {2 * 16 + 2, 2}, {2, 2}},
        {"a byte", false, {2 * 5 + 3, 2}, {2 * 5 + 3, 2}},
    };
    // Each case reloads 20 bytes and parks the caret on {2, 2}, byte 0, so every target is reached
    // from the same cell; the gap case ends on that very cell.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetData(20);
        editor->SetInsertMode(c.insert);
        MoveTo(*editor, {2, 2});
        // For example {20, 3} is byte 9 of row 3, position 25, past the end, and it lands on byte
        // 3 of that row, position 19.
        MoveTo(*editor, c.target);
        EXPECT_EQ(editor->Current(), c.expected);
        editor->SetInsertMode(false);
    }
}

TEST_F(CellMoves, ThePressedGapPutsTheCaretOnTheLastNibble) {
    SetData(40);
    MoveTo(*editor, {4, 3});
    wcl::SetKeyState(wcl::VK_LBUTTON, true);
    // With the left button held, column 34, just after byte 15, puts the caret on column 33, the
    // second nibble of byte 15.
    MoveTo(*editor, {2 * 16 + 2, 3});
    EXPECT_EQ(editor->Current(), (TCellCoord{2 * 16 + 1, 3}));
}

TEST_F(CellMoves, AMoveWithoutShiftOrButtonDropsTheSelection) {
    SetData(40);
    editor->SetSelection(3, 8);
    // A plain move to another byte resets all three selection values to -1.
    MoveTo(*editor, {HexCol(10), 2});
    EXPECT_EQ(Selection(), (std::vector<std::int64_t>{-1, -1, -1}));
    wcl::SetKeyState(wcl::VK_SHIFT, true);
    editor->SetSelection(3, 8);
    MoveTo(*editor, {HexCol(12), 2});  // held Shift without extending: the move still resets
    EXPECT_EQ(Selection(), (std::vector<std::int64_t>{-1, -1, -1}));
}

TEST_F(CellMoves, ExtendingStretchesTheSelectionInBothModes) {
    const struct {
        const char* what;
        bool insert;
        std::int32_t unit;
        std::int64_t size;
        std::int64_t from;
        std::vector<std::int64_t> path;
        std::vector<std::int64_t> selection;  // start, begin, end
    } cases[] = {
        {"backwards", false, 1, 40, 5, {2}, {5, 2, 5}},
        {"forwards then back past the anchor", false, 1, 40, 5, {9, 3}, {5, 3, 5}},
        {"by units", false, 4, 40, 5, {9}, {4, 4, 11}},
        {"by units up to a short end", false, 4, 10, 5, {9}, {4, 4, 9}},
        {"boundaries backwards", true, 1, 40, 8, {4}, {7, 4, 7}},
        {"back onto the anchor boundary", true, 1, 40, 8, {4, 8}, {-1, -1, -1}},
        {"on from the anchor boundary", true, 1, 40, 8, {4, 8, 10}, {8, 8, 9}},
        {"boundaries by units", true, 2, 40, 8, {13}, {8, 8, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetData(c.size);
        editor->SetBytesPerUnit(c.unit);
        editor->SetInsertMode(c.insert);
        MoveTo(*editor, editor->CellAtPosition(c.from, false));
        wcl::SetKeyState(wcl::VK_SHIFT, true);
        // Shift held together with SetExtendSelection(true) makes each move on the path stretch
        // the selection from the anchor at from. The cleanup at the end of the loop undoes every
        // setting so the next case starts plain.
        editor->SetExtendSelection(true);
        for (std::int64_t p : c.path) MoveTo(*editor, editor->CellAtPosition(p, false));
        // In insert mode positions are boundaries, so going from 8 back to 4 selects bytes 4 to 7.
        // With two-byte units the target 13 counts as 12, giving bytes 8 to 11.
        EXPECT_EQ(Selection(), c.selection);
        EXPECT_TRUE(editor->ExtendSelection());
        wcl::SetKeyState(wcl::VK_SHIFT, false);
        editor->ResetSelection(false);
        editor->SetInsertMode(false);
        editor->SetBytesPerUnit(1);
    }
}

}  // namespace
