/*
 * Drives a hex editor on a shown form with presses, drags, releases, wheel steps and scroll
 * messages, and checks where the caret, the selection and the focus end up. The Shown fixture
 * builds the form with the editor and a second edit control that can take the focus away. It gives
 * the editor 1024 bytes and the focus, and lets pending messages run before each test. At turns a
 * byte position into a pixel inside its cell, Selection reads the anchor and both ends of the
 * selection, and CaretPosition maps the current cell back to a byte. ShownEditor only lifts
 * protected members of the editor to public so the tests can call them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <wcl/Caret.h>
#include <wcl/Forms.h>
#include <wcl/Messages.h>
#include <wcl/ScrollBars.h>
#include <wcl/StdCtrls.h>
#include <wcl/TestDriver.h>

#include "HexEditorTesting.h"
#include "KXHexEditor.h"

using namespace kxcontrol;
using wcl::TTestDriver;

namespace {

// The editor's protected operations, for the tests.
class ShownEditor : public TKXHexEditor {
public:
    using TKXHexEditor::TKXHexEditor;
    using TCustomKXHexEditor::DoMouseWheelDown;
    using TCustomKXHexEditor::DoMouseWheelUp;
    using TCustomKXHexEditor::SnapToBoundary;
};

// An editor on a shown form, 1024 bytes of data, caret at position 0.
class Shown : public kxtest::HexEditorTest {
protected:
    // The form is shown before the editor is focused, since a hidden form leaves the editor unable
    // to take the focus. UpdateRowCount follows SetSize so the grid has rows for the 1024 bytes,
    // and ProcessMessages delivers the focus messages that create the caret.
    void SetUp() override {
        HexEditorTest::SetUp();
        form = wcl::MakeComponent<wcl::TForm>();
        form->SetBounds(0, 0, 700, 400);
        hex = wcl::Create<ShownEditor>(*form);
        hex->SetParent(form.get());
        hex->SetBounds(0, 0, 680, 380);
        other = wcl::Create<wcl::TEdit>(*form);
        other->SetParent(form.get());
        other->SetBounds(0, 385, 100, 10);
        form->Show();
        hex->DataStorage().SetSize(1024);
        hex->UpdateRowCount();
        hex->SetFocus();
        wcl::Application->ProcessMessages();
    }
    void TearDown() override {
        // A test that stops mid-drag would otherwise leave the left button down for the next test.
        // The caret is destroyed after the form, so no caret outlives the test.
        wcl::SetKeyState(wcl::VK_LBUTTON, false);
        form.reset();
        wcl::DestroyCaret();
        HexEditorTest::TearDown();
    }
    // The middle of a byte's cell, or of its left or right half.
    wcl::TPoint At(std::int64_t position, bool inChar = false, int side = 0) const {
        const TCellCoord c = hex->CellAtPosition(position, inChar);
        const wcl::TRect r = hex->CellRect(c.X, c.Y);
        // A negative side picks one pixel inside the left edge, a positive side two pixels inside
        // the right edge, and zero the middle. For a cell spanning x 100..110 that is 101, 108 or
        // 105; y is the vertical middle in every case.
        const int x = side < 0 ? r.Left + 1 : side > 0 ? r.Right - 2 : (r.Left + r.Right) / 2;
        return {x, (r.Top + r.Bottom) / 2};
    }
    // SelStart is the anchor, then come the lower and upper selected positions; {-1, -1, -1} means
    // nothing is selected.
    std::vector<std::int64_t> Selection() const {
        return {hex->SelStart(), hex->SelBeginPosition(), hex->SelEndPosition()};
    }
    std::int64_t CaretPosition() { return hex->PositionAtCell(hex->Col(), hex->Row()); }

    wcl::TComponentPtr<wcl::TForm> form;
    ShownEditor* hex = nullptr;
    wcl::TEdit* other = nullptr;
};

// Losing the focus destroys the caret and ends extend-selection mode, but bytes 3 to 9 stay
// selected. Refocusing rebuilds the caret in the shape set while unfocused, ckLeft, whose top-row
// pixels at x 1 and 2 differ.
TEST_F(Shown, FocusMakesTheCaretAndLosingItKeepsTheSelection) {
    ASSERT_TRUE(hex->Focused());
    EXPECT_TRUE(wcl::GetCaretInfo().Exists);
    hex->SetSelection(3, 9);
    hex->SetExtendSelection(true);
    other->SetFocus();
    wcl::Application->ProcessMessages();
    EXPECT_FALSE(wcl::GetCaretInfo().Exists);
    EXPECT_FALSE(hex->ExtendSelection());
    EXPECT_EQ(Selection(), (std::vector<std::int64_t>{3, 3, 9}));
    hex->SetCaretKind(ckLeft);
    hex->SetFocus();
    const wcl::TCaretInfo caret = wcl::GetCaretInfo();
    ASSERT_TRUE(caret.Exists && caret.Shape);
    EXPECT_EQ(caret.Shape->Pixel(1, 0), wcl::clWhite);  // rebuilt in the current shape
    EXPECT_EQ(caret.Shape->Pixel(2, 0), wcl::clBlack);
}

// CanFocus turns false when the parent form is disabled, and also when it is hidden.
TEST_F(Shown, AFormThatCannotTakeTheFocusKeepsItFromTheEditor) {
    EXPECT_TRUE(hex->CanFocus());
    form->SetEnabled(false);
    EXPECT_FALSE(hex->CanFocus());
    form->SetEnabled(true);
    form->Hide();
    EXPECT_FALSE(hex->CanFocus());
}

TEST_F(Shown, TheEditorWantsEveryKeyAndTabsByWantTabs) {
    const wcl::LRESULT keys = wcl::DLGC_WANTARROWS | wcl::DLGC_WANTCHARS | wcl::DLGC_WANTALLKEYS;
    // Without WantTabs the editor still claims arrows, characters and all keys; only DLGC_WANTTAB
    // is dropped.
    EXPECT_EQ(hex->Perform(wcl::WM_GETDLGCODE, 0, 0), keys | wcl::DLGC_WANTTAB);
    hex->SetWantTabs(false);
    EXPECT_EQ(hex->Perform(wcl::WM_GETDLGCODE, 0, 0), keys);
}

TEST_F(Shown, ADragSelectsAndAClickOnTheSelectionCollapsesIt) {
    TTestDriver::MouseDownAt(*hex, At(5));
    TTestDriver::MouseMoveTo(*hex, At(3), {wcl::ssLeft});
    TTestDriver::MouseMoveTo(*hex, At(2), {wcl::ssLeft});
    TTestDriver::MouseUpAt(*hex, At(2));
    // The drag from byte 5 back to byte 2 keeps 5 as the anchor. SelStart and GetSelStart give 5,
    // GetSelEnd gives the moving end 2, and the range runs 2..5.
    EXPECT_EQ(Selection(), (std::vector<std::int64_t>{5, 2, 5}));
    EXPECT_EQ(hex->GetSelStart(), 5);
    EXPECT_EQ(hex->GetSelEnd(), 2);

    // Pressed on the selection and dragged away: nothing changes.
    TTestDriver::MouseDownAt(*hex, At(4));
    // Byte 40 lies far outside 2..5, yet a drag that began inside the selection selects nothing
    // new.
    TTestDriver::MouseMoveTo(*hex, At(40), {wcl::ssLeft});
    TTestDriver::MouseUpAt(*hex, At(40));
    EXPECT_EQ(Selection(), (std::vector<std::int64_t>{5, 2, 5}));

    // Pressed and released on it: the selection goes, the caret goes there.
    TTestDriver::MouseDownAt(*hex, At(3, true));
    // The press went to the character cell of byte 3, so the collapsed selection leaves the caret
    // in the character field.
    TTestDriver::MouseUpAt(*hex, At(3, true));
    EXPECT_EQ(Selection(), (std::vector<std::int64_t>{-1, -1, -1}));
    EXPECT_EQ(CaretPosition(), 3);
    EXPECT_TRUE(hex->InCharField());
}

// CellRect(0, 3) is the offset gutter of a data row. A press there reaches OnMouseDown once and
// takes the focus from the other control, but the caret stays at byte 0.
TEST_F(Shown, APressOnTheOffsetsOnlyTakesTheFocus) {
    other->SetFocus();
    int pressed = 0;
    hex->OnMouseDown = [&](wcl::TObject*, wcl::TMouseButton, wcl::TShiftState, int, int) { ++pressed; };
    const wcl::TRect gutter = hex->CellRect(0, 3);
    TTestDriver::MouseDownAt(*hex, {gutter.Left + 2, gutter.Top + 2});
    TTestDriver::MouseUpAt(*hex, {gutter.Left + 2, gutter.Top + 2});
    EXPECT_TRUE(hex->Focused());
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(CaretPosition(), 0);
}

// In insert mode a press on a byte's right half puts the caret on the following boundary: 5
// becomes 6, and byte 15, the last of a row of 16, rounds to 16, the start of the next row.
TEST_F(Shown, InsertModeRoundsPointsToBoundaries) {
    hex->SetInsertMode(true);
    const struct {
        const char* what;
        wcl::TPoint point;
        std::int64_t caret;
        bool inChar;
    } cases[] = {
        {"left half of a character", At(5, true, -1), 5, true},
        {"right half of a character", At(5, true, 1), 6, true},
        {"right half of a row's last character", At(15, true, 1), 16, true},
        {"right half of a row's last nibble", [&] {
             // Hex columns start at column 2, so column 2 * 16 + 1 is the low nibble of byte 15,
             // the last hex column of the first data row. Its right half rounds to 16 in the hex
             // field.
             const wcl::TRect r = hex->CellRect(2 * 16 + 1, 2);
             return wcl::TPoint{r.Right - 2, (r.Top + r.Bottom) / 2};
         }(), 16, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTestDriver::MouseDownAt(*hex, c.point);
        TTestDriver::MouseUpAt(*hex, c.point);
        EXPECT_EQ(CaretPosition(), c.caret);
        EXPECT_EQ(hex->InCharField(), c.inChar);
    }

    // A drag between boundaries selects the bytes between them.
    TTestDriver::MouseDownAt(*hex, At(8, false, -1));
    // Boundaries 8 and 4 enclose bytes 4 to 7. The anchor becomes byte 7, the last byte before
    // boundary 8, which gives {7, 4, 7}.
    TTestDriver::MouseMoveTo(*hex, At(6, false, -1), {wcl::ssLeft});
    TTestDriver::MouseMoveTo(*hex, At(4, false, -1), {wcl::ssLeft});
    TTestDriver::MouseUpAt(*hex, At(4, false, -1));
    EXPECT_EQ(Selection(), (std::vector<std::int64_t>{7, 4, 7}));

    // Rounded past the last row: the release has no cell to go to, and does no harm.
    hex->DataStorage().SetSize(32);
    // With 32 bytes the last byte is 31, so the right half of its character rounds to 32, a
    // boundary with no cell.
    hex->UpdateRowCount();
    hex->SetSelection(28, 31);
    const wcl::TPoint last = At(31, true, 1);
    TTestDriver::MouseDownAt(*hex, At(30, true));
    EXPECT_NO_THROW(TTestDriver::MouseUpAt(*hex, last));
}

// The release of a drag moves once more, with the button already up: where
// that last move is sent elsewhere (off the gap, back onto the data), the
// selection the drag made stays.
TEST_F(Shown, ADragReleasedWhereTheCaretCannotGoKeepsItsSelection) {
    hex->DataStorage().SetSize(40);  // the last row holds 32 .. 39
    hex->UpdateRowCount();
    // Column 2 * 16 + 2 is the gap between the hex and character fields on the first data row.
    const wcl::TRect gapCell = hex->CellRect(2 * 16 + 2, 2);
    const wcl::TPoint gap{(gapCell.Left + gapCell.Right) / 2, (gapCell.Top + gapCell.Bottom) / 2};
    const struct {
        const char* what;
        bool insert;
        wcl::TPoint from;
        wcl::TPoint to;
        std::vector<std::int64_t> selection;
    } cases[] = {
        {"the gap column", false, At(5), gap, {5, 5, 15}},
        {"past the last byte of a row", false, At(20), At(45), {20, 20, 39}},
        {"past the last character", false, At(20, true), At(45, true), {20, 20, 39}},
        {"past the append position", true, At(20, false, -1), At(45, false, -1), {20, 20, 39}},
    };
    // Each case drags to a point where the caret cannot go, and the selection stays clamped to the
    // nearest real byte, both while dragging and after the release. The gap clamps to 15, the last
    // byte of row 2, and position 45 clamps to 39, the last byte of the data.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hex->SetInsertMode(c.insert);
        // Clears the previous case's selection so each case starts with none.
        hex->ResetSelection(true);
        TTestDriver::MouseDownAt(*hex, c.from);
        TTestDriver::MouseMoveTo(*hex, c.to, {wcl::ssLeft});
        EXPECT_EQ(Selection(), c.selection) << "while dragging";
        TTestDriver::MouseUpAt(*hex, c.to);
        EXPECT_EQ(Selection(), c.selection) << "after the release";
    }

    // A click on the gap selects nothing: the caret goes to the row's last nibble.
    hex->SetInsertMode(false);
    TTestDriver::MouseDownAt(*hex, gap);
    TTestDriver::MouseUpAt(*hex, gap);
    EXPECT_EQ(Selection(), (std::vector<std::int64_t>{-1, -1, -1}));
    EXPECT_EQ(hex->Current(), (TCellCoord{2 * 16 + 1, 2}));
}

// One wheel step down pages by one row fewer than are visible, so from top row 2 the last row seen
// becomes the first, and the caret cell does not move. A hundred steps clamp the top row at
// RowCount - visible, which leaves the caret cell out of view.
TEST_F(Shown, TheWheelPagesWithoutMovingTheCaret) {
    const std::int64_t visible = hex->VisibleRowCount();
    ASSERT_GT(visible, 2);
    const TCellCoord caret = hex->Current();
    EXPECT_TRUE(hex->DoMouseWheelDown({}, {0, 0}));
    EXPECT_EQ(hex->TopRow(), 2 + visible - 1);
    EXPECT_EQ(hex->Current(), caret);
    EXPECT_TRUE(hex->DoMouseWheelUp({}, {0, 0}));
    EXPECT_EQ(hex->TopRow(), 2);
    for (int i = 0; i < 100; ++i) hex->DoMouseWheelDown({}, {0, 0});
    EXPECT_EQ(hex->TopRow(), hex->RowCount() - visible);
    EXPECT_EQ(wcl::GetCaretInfo().Pos, (wcl::TPoint{-50, -50}));  // parked outside the view
}

TEST_F(Shown, TheCaretFollowsScrollingAndSizeChanges) {
    // Position 128 starts the ninth 16-byte row, which is row 10 once the two rows above the data
    // are counted.
    kxtest::MoveTo(*hex, hex->CellAtPosition(16 * 8, false));  // row 10
    const wcl::TRect cell = hex->CellRect(hex->Col(), hex->Row());
    ASSERT_FALSE(cell.IsEmpty());
    EXPECT_EQ(wcl::GetCaretInfo().Pos, (wcl::TPoint{cell.Left, cell.Top}));

    // Shrunk so that the row is gone from view: placed once the posted message runs.
    hex->SetBounds(0, 0, 680, 100);
    ASSERT_TRUE(hex->CellRect(hex->Col(), hex->Row()).IsEmpty());
    wcl::Application->ProcessMessages();
    EXPECT_EQ(wcl::GetCaretInfo().Pos, (wcl::TPoint{-50, -50}));

    hex->SetBounds(0, 0, 680, 380);
    wcl::Application->ProcessMessages();
    hex->Perform(wcl::WM_VSCROLL, wcl::SB_PAGEDOWN, 0);
    const wcl::TRect now = hex->CellRect(hex->Col(), hex->Row());
    // Paging may or may not bring the caret cell into view, so the expected position is computed
    // from wherever the current cell now is.
    const wcl::TPoint expected = now.IsEmpty() ? wcl::TPoint{-50, -50} : wcl::TPoint{now.Left, now.Top};
    EXPECT_EQ(wcl::GetCaretInfo().Pos, expected);
    EXPECT_NE(hex->TopRow(), 2);
}

// Thirty-nine caret moves and a selection change fire no OnSelectionChanged until messages are
// processed, and then they fire just one.
TEST_F(Shown, ManyMovesAreAnnouncedOnce) {
    int announced = 0;
    hex->OnSelectionChanged = [&](wcl::TObject*) { ++announced; };
    for (std::int64_t p = 1; p < 40; ++p) kxtest::MoveTo(*hex, hex->CellAtPosition(p, false));
    hex->SetSelection(1, 30);
    EXPECT_EQ(announced, 0);
    wcl::Application->ProcessMessages();
    EXPECT_EQ(announced, 1);
}

}  // namespace
