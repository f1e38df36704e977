// The grid's state and its window: settings and their refusals, counts and
// their rollback, moving the current cell, scrolling content and scroll
// bars, and the mouse with the 60 ms selection timer.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wcl/Forms.h>
#include <wcl/Painting.h>
#include <wcl/ScrollBars.h>
#include <wcl/StdCtrls.h>
#include <wcl/TestDriver.h>

#include "TestGrid.h"

using namespace kxcontrol;
using kxtest::TestGrid;
using wcl::TPoint;
using wcl::TRect;

namespace {

// Runs the action and returns the message of the wcl::Exception it throws, or an empty string when
// it finishes. Any other exception type passes straight through to the test, so the expected
// messages must be non-empty to tell a refusal from success.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const wcl::Exception& e) {
        return e.Message();
    }
    return "";
}

// ---- without a window

wcl::TComponentPtr<TestGrid> NewGrid() {
    // No border and no scroll bars, so nothing reduces the area the grid works with. The tests
    // rely on the defaults the checks below show: five columns and five rows, one fixed of each,
    // and the current cell and top-left both at (1, 1).
    auto grid = wcl::MakeComponent<TestGrid>();
    grid->SetBorderStyle(wcl::bsNone);
    grid->SetScrollBars(wcl::ssNone);
    return grid;
}

}  // namespace

// Each refused setting must throw its own message and leave everything untouched. That covers the
// current cell, the anchor, both fixed counts and the top-left, and the grid must not ask whether
// any cell may be selected.
TEST(GridSettings, RefusedSettingsRaiseTheirMessageAndChangeNothing) {
    struct Case {
        const char* name;
        std::function<void(TestGrid&)> action;
        const char* message;
    };
    const Case cases[] = {
        {"negative fixed columns", [](TestGrid& g) { g.SetFixedCols(-1); }, "Grid index out of range"},
        {"fixed columns = columns", [](TestGrid& g) { g.SetFixedCols(5); },
         "Fixed column count must be less than column count"},
        {"negative fixed rows", [](TestGrid& g) { g.SetFixedRows(-1); }, "Grid index out of range"},
        {"fixed rows beyond rows", [](TestGrid& g) { g.SetFixedRows(9); }, "Fixed row count must be less than row count"},
        {"column -1", [](TestGrid& g) { g.MoveCurrent(-1, 2, true, true); }, "Grid index out of range"},
        {"column = count", [](TestGrid& g) { g.MoveCurrent(5, 2, true, true); }, "Grid index out of range"},
        {"row -1", [](TestGrid& g) { g.MoveCurrent(2, -1, true, true); }, "Grid index out of range"},
        {"row = count", [](TestGrid& g) { g.SetRow(5); }, "Grid index out of range"},
    };
    // Each case gets a fresh grid, so one refusal cannot leave state behind for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = NewGrid();
        // This sets (2, 3) as the current cell and the anchor, the baseline every case must keep.
        // Clearing selectAsked afterwards means the final check sees only requests made by the
        // refused action.
        grid->MoveCurrent(2, 3, true, false);
        grid->selectAsked.clear();
        EXPECT_EQ(ErrorOf([&] { c.action(*grid); }), c.message);
        EXPECT_EQ(grid->Current(), (TCellCoord{2, 3}));
        EXPECT_EQ(grid->Anchor(), (TCellCoord{2, 3}));
        EXPECT_EQ(grid->FixedCols(), 1);
        EXPECT_EQ(grid->FixedRows(), 1);
        EXPECT_EQ(grid->TopLeft(), (TCellCoord{1, 1}));
        EXPECT_TRUE(grid->selectAsked.empty());
    }
}

// A column count of 0 is raised to 1, and the fixed count drops to 0 so that one scrollable column
// remains. With three fixed rows, a row count of 3 lowers the fixed rows to 2, and the current row
// moves onto row 2, the only scrollable one.
TEST(GridSettings, CountsBelowOneAndAtTheFixedCountLowerTheFixedCount) {
    auto grid = NewGrid();
    grid->SetColCount(0);
    EXPECT_EQ(grid->ColCount(), 1);
    EXPECT_EQ(grid->FixedCols(), 0);
    EXPECT_EQ(grid->Col(), 0);

    grid = NewGrid();
    grid->SetFixedRows(3);
    grid->SetRowCount(3);
    EXPECT_EQ(grid->RowCount(), 3);
    EXPECT_EQ(grid->FixedRows(), 2);
    EXPECT_EQ(grid->Row(), 2);
}

// The new fixed counts 2 and 3 put the current cell, the anchor and the top-left on (2, 3), the
// first scrollable cell. This happens without consulting canSelect and without firing OnClick.
TEST(GridSettings, FixedCountsPutTheCurrentCellOnTheFirstScrollableCellWithoutAsking) {
    auto grid = NewGrid();
    int clicks = 0;
    grid->OnClick = [&](wcl::TObject*) { ++clicks; };
    grid->MoveCurrent(3, 3, true, false);
    grid->selectAsked.clear();
    grid->SetFixedCols(2);
    grid->SetFixedRows(3);
    EXPECT_EQ(grid->Current(), (TCellCoord{2, 3}));
    EXPECT_EQ(grid->Anchor(), (TCellCoord{2, 3}));
    EXPECT_EQ(grid->TopLeft(), (TCellCoord{2, 3}));
    EXPECT_TRUE(grid->selectAsked.empty());
    EXPECT_EQ(clicks, 0);
}

// Setting Col or Row to the value it already has fires nothing. Any real change fires OnClick,
// even when canSelect refuses the new cell and the value stays as it was.
TEST(GridSettings, ColAndRowClickOnAnyChangeEvenWhenTheCellIsRefused) {
    auto grid = NewGrid();
    int clicks = 0;
    grid->OnClick = [&](wcl::TObject*) { ++clicks; };
    grid->SetCol(1);
    grid->SetRow(1);
    EXPECT_EQ(clicks, 0) << "the current values change nothing";
    EXPECT_TRUE(grid->selectAsked.empty());
    grid->SetRow(3);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(clicks, 1);
    // This refuses every cell, so the SetCol(2) below keeps Col at 1 but still asks about (2, 3)
    // and still clicks.
    grid->canSelect = [](std::int32_t, std::int64_t) { return false; };
    grid->SetCol(2);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(grid->selectAsked.back(), (TCellCoord{2, 3}));
}

// Row 4 lies outside three rows, so the current cell goes to (2, 2) through the normal move, and
// canSelect is asked exactly once. countsChanged records the counts before each change, columns
// first: (5, 5), then (5, 3) once the columns shrink.
TEST(GridCounts, ShrinkingBelowTheCurrentRowMovesItThroughMoveCurrent) {
    auto grid = NewGrid();
    grid->MoveCurrent(2, 4, true, false);
    grid->selectAsked.clear();
    grid->SetRowCount(3);
    EXPECT_EQ(grid->Current(), (TCellCoord{2, 2}));
    EXPECT_EQ(grid->selectAsked, (std::vector<TCellCoord>{{2, 2}}));
    EXPECT_EQ(grid->countsChanged, (std::vector<std::pair<std::int32_t, std::int64_t>>{{5, 5}}));
    grid->SetColCount(2);
    EXPECT_EQ(grid->Current(), (TCellCoord{1, 2}));
    EXPECT_EQ(grid->countsChanged.back(), (std::pair<std::int32_t, std::int64_t>{5, 3}));
}

// ChangeCounts lowers a fixed count that equals the new count to one less, and the current cell
// moves onto the remaining scrollable row or column. For example, fixed columns 3 with a count of
// 3 gives 2 fixed and column 2.
TEST(GridCounts, AFixedCountEqualToTheNewCountIsLowered) {
    auto grid = NewGrid();
    grid->SetFixedRows(2);
    grid->ChangeCounts(5, 2);
    EXPECT_EQ(grid->RowCount(), 2);
    EXPECT_EQ(grid->FixedRows(), 1) << "one row must stay scrollable";
    EXPECT_EQ(grid->Row(), 1);
    grid->SetFixedCols(3);
    grid->ChangeCounts(3, 2);
    EXPECT_EQ(grid->FixedCols(), 2);
    EXPECT_EQ(grid->Col(), 2);
}

// Even when every cell is refused, the current cell is clamped to (2, 2), the last cell of a 3 by
// 3 grid. The anchor and the selection collapse onto it.
TEST(GridCounts, TheCurrentCellNeverStaysOutsideTheCountsWhenTheCellIsRefused) {
    auto grid = NewGrid();
    grid->MoveCurrent(4, 4, true, false);
    grid->canSelect = [](std::int32_t, std::int64_t) { return false; };
    grid->ChangeCounts(3, 3);
    EXPECT_EQ(grid->Current(), (TCellCoord{2, 2}));
    EXPECT_EQ(grid->Anchor(), (TCellCoord{2, 2}));
    EXPECT_EQ(grid->CellSelection(), (TCellRange{2, 2, 2, 2}));
}

// When the repair after a count change fails, the count change is undone and the first exception
// reaches the caller. When only the notification fails, the current cell keeps the row it had
// already been moved to. When canSelect throws, the current cell stays at (2, 4).
TEST(GridCounts, AFailedRepairPutsTheOldCountsBackAndReportsTheFailure) {
    struct Case {
        const char* name;
        // With 100, the notification also fails for the call made to restore the old counts.
        int failures;  // how many calls of CountsChanged fail
        bool failInCanSelect;
        TCellCoord current;
    };
    const Case cases[] = {
        {"the notification fails once", 1, false, {2, 2}},
        {"the notification fails again for the old counts", 100, false, {2, 2}},
        {"the cell cannot be asked", 0, true, {2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = NewGrid();
        grid->MoveCurrent(2, 4, true, false);
        int failures = c.failures;
        grid->onCountsChanged = [&] {
            // The post-decrement compares the old value, then stores the decremented one in the
            // message. For example, with 1 the test 1 > 0 passes and the message reads
            // "notification failed 0"; the restoring call then sees 0 and succeeds.
            if (failures-- > 0) throw wcl::Exception("notification failed " + std::to_string(failures));
        };
        if (c.failInCanSelect)
            grid->canSelect = [](std::int32_t, std::int64_t row) -> bool {
                if (row == 2) throw wcl::Exception("cell refused");
                return true;
            };
        std::string error = ErrorOf([&] { grid->SetRowCount(3); });
        // With 100 failures, the restoring call throws "notification failed 98", but the message
        // of the first throw, 99, is what reaches the caller.
        EXPECT_EQ(error, c.failInCanSelect ? "cell refused" : "notification failed " + std::to_string(c.failures - 1))
            << "the first failure is reported";
        EXPECT_EQ(grid->RowCount(), 5);
        EXPECT_EQ(grid->ColCount(), 5);
        EXPECT_EQ(grid->Current(), c.current);
    }
}

// ---- with a window

namespace {

// This puts the grid in a shown form at 320 by 120 with no border or bars, so the client area is
// the full 320 by 120 that the pixel positions in the tests assume.
class GridWindow : public ::testing::Test {
protected:
    wcl::TComponentPtr<wcl::TForm> form = wcl::MakeComponent<wcl::TForm>();
    TestGrid* grid = nullptr;

    void SetUp() override {
        form->SetName("frmGrid");
        form->SetBounds(100, 100, 600, 400);
        grid = wcl::Create<TestGrid>(*form);
        grid->SetName("grid");
        grid->SetBorderStyle(wcl::bsNone);
        grid->SetScrollBars(wcl::ssNone);
        grid->SetBounds(10, 20, 320, 120);
        grid->SetParent(form.get());
        form->Show();
    }
    // Hiding the form and clearing the queued messages and the keyboard state keep one test's
    // leftovers out of the next.
    void TearDown() override {
        if (form->Visible()) form->Hide();
        wcl::ClearMessageQueue();
        wcl::ResetKeyboardState();
    }

    wcl::HWND Window() { return grid->Handle(); }
    // This empties the update region, so the checks that follow see only what the next action
    // invalidates.
    void ValidateAll() { wcl::ValidateRect(Window(), nullptr); }
    TRect UpdateBounds() {
        TRect r;
        // An empty rectangle means nothing is waiting to be painted.
        return wcl::GetUpdateRect(Window(), r) ? r : TRect{};
    }
    // This reports whether any invalid area of the update region covers the point.
    bool WaitsForPaint(TPoint p) {
        for (const wcl::TInvalidArea& area : wcl::GetUpdateRegion(Window()))
            if (area.Rect.Contains(p)) return true;
        return false;
    }
};

}  // namespace

TEST_F(GridWindow, MovingTheCurrentCellRepaintsOnlyTheCellsConcerned) {
    grid->SetRowCount(10);
    ValidateAll();
    grid->MoveCurrent(2, 2, true, true);
    // The union (64, 24)–(192, 72) spans columns 1 and 2 and rows 1 and 2. That makes each cell 64
    // wide and 24 high, with the fixed column and fixed row in front of them.
    EXPECT_EQ(UpdateBounds(), (TRect{64, 24, 192, 72}));
    // Every invalid piece must lie inside the old or the new current cell, with no erase request,
    // so nothing between them flickers.
    for (const wcl::TInvalidArea& area : wcl::GetUpdateRegion(Window())) {
        bool inOld = wcl::IntersectRect(area.Rect, grid->CellRect(1, 1)) == area.Rect;
        bool inNew = wcl::IntersectRect(area.Rect, grid->CellRect(2, 2)) == area.Rect;
        EXPECT_TRUE(inOld || inNew);
        EXPECT_FALSE(area.Erase);
    }
}

// The fixed row and column scroll along their own axis with the data, so each uncovered strip runs
// across the titles too. Right to left mirrors the new column strip to the left edge, at 0 to 63.
// Moving more rows than are shown invalidates everything, so nothing is kept.
TEST_F(GridWindow, MovingTheShownAreaScrollsTheContentAndRepaintsTheUncoveredStrip) {
    struct Case {
        const char* name;
        bool rightToLeft;
        TCellCoord topLeft;
        std::vector<TPoint> uncovered, kept;
    };
    // 320 x 120 shows columns 1 to 4 and rows 1 to 4 whole from (1, 1).
    const Case cases[] = {
        {"a row down: the row titles move with the data", false, {1, 2}, {{5, 100}, {300, 100}}, {{5, 90}, {300, 30}}},
        {"a column right: the column titles move with the data", false, {2, 1}, {{300, 5}, {300, 100}},
         {{250, 5}, {70, 100}, {30, 100}}},
        {"a column right, right to left", true, {2, 1}, {{19, 5}, {19, 100}}, {{69, 5}, {249, 100}, {289, 100}}},
        {"both: three strips", false, {2, 2}, {{300, 5}, {5, 100}, {300, 50}, {100, 100}},
         {{100, 50}, {5, 50}, {100, 5}}},
        {"both, right to left", true, {2, 2}, {{19, 5}, {314, 100}, {19, 50}, {219, 100}},
         {{219, 50}, {314, 50}, {219, 5}}},
        {"further than the shown rows: everything", false, {1, 8}, {{5, 5}, {300, 100}, {100, 50}}, {}},
    };
    grid->SetRowCount(12);
    grid->SetColCount(12);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->SetBiDiMode(c.rightToLeft ? wcl::bdRightToLeft : wcl::bdLeftToRight);
        // Resetting to (1, 1) and then validating means only the second move decides what waits
        // for paint.
        grid->MoveTopLeft(1, 1);
        ValidateAll();
        grid->MoveTopLeft(c.topLeft.X, c.topLeft.Y);
        for (TPoint p : c.uncovered) EXPECT_TRUE(WaitsForPaint(p)) << p.X << "," << p.Y;
        for (TPoint p : c.kept) EXPECT_FALSE(WaitsForPaint(p)) << p.X << "," << p.Y;
    }
}

// ---- scroll bars

namespace {

// first is the top row before the command, and expected is the top row afterwards.
struct BarCase {
    const char* name;
    std::int64_t first;
    std::int32_t code;
    std::int32_t thumb;  // SetScrollTrackPos for SB_THUMBTRACK, SetScrollPos for SB_THUMBPOSITION
    std::int64_t expected;
};

// WPARAM carries only the command code. The grid reads thumb positions from the bar itself, so the
// track or thumb position has to be stored on the bar before the message is sent.
void SendBar(TestGrid& grid, std::int32_t bar, std::int32_t code, std::int32_t thumb) {
    if (code == wcl::SB_THUMBTRACK) wcl::SetScrollTrackPos(grid.Handle(), bar, thumb);
    if (code == wcl::SB_THUMBPOSITION) wcl::SetScrollPos(grid.Handle(), bar, thumb, false);
    grid.Perform(bar == wcl::SB_HORZ ? wcl::WM_HSCROLL : wcl::WM_VSCROLL, static_cast<wcl::WPARAM>(code));
}

}  // namespace

TEST_F(GridWindow, VerticalBarCommands) {
    // 20 rows: the fixed one and 4 more fill the 120 pixels; the last page starts at row 16.
    grid->SetRowCount(20);
    grid->SetScrollBars(wcl::ssVertical);
    wcl::TScrollInfo info;
    info.Mask = wcl::SIF_ALL;
    // With one fixed row, the bar covers rows 1 to 19, and its page is the 4 scrollable rows that
    // fit.
    ASSERT_TRUE(wcl::GetScrollInfo(Window(), wcl::SB_VERT, info));
    EXPECT_EQ(info.Min, 1);
    EXPECT_EQ(info.Max, 19);
    EXPECT_EQ(info.Page, 4u);
    EXPECT_FALSE(wcl::IsScrollBarVisible(Window(), wcl::SB_HORZ));
    // A page step makes the last whole row shown the new top, so it moves 3 rows: 1 becomes 4 and
    // 10 becomes 7. A step from 14 would reach 17, so it stops at 16, the last page.
    const BarCase cases[] = {
        {"line down", 1, wcl::SB_LINEDOWN, 0, 2},
        {"line up at the top", 1, wcl::SB_LINEUP, 0, 1},
        {"line up", 5, wcl::SB_LINEUP, 0, 4},
        {"page down", 1, wcl::SB_PAGEDOWN, 0, 4},
        {"page down to the last page", 14, wcl::SB_PAGEDOWN, 0, 16},
        {"page up", 10, wcl::SB_PAGEUP, 0, 7},
        {"bottom", 5, wcl::SB_BOTTOM, 0, 16},
        {"top", 5, wcl::SB_TOP, 0, 1},
        {"thumb tracked", 1, wcl::SB_THUMBTRACK, 10, 10},
        {"thumb tracked to the last position", 1, wcl::SB_THUMBTRACK, 15, 15},
        {"thumb at its end shows the last page", 1, wcl::SB_THUMBTRACK, 16, 16},
        {"thumb released", 1, wcl::SB_THUMBPOSITION, 12, 12},
        {"end of scrolling", 5, wcl::SB_ENDSCROLL, 0, 5},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.name);
        grid->MoveTopLeft(1, c.first);
        SendBar(*grid, wcl::SB_VERT, c.code, c.thumb);
        EXPECT_EQ(grid->TopRow(), c.expected);
        EXPECT_EQ(wcl::GetScrollPos(Window(), wcl::SB_VERT), c.expected);
        // Scroll commands move only what is shown and never the current cell.
        EXPECT_EQ(grid->Current(), (TCellCoord{1, 1})) << "the current cell stays";
    }
}

TEST_F(GridWindow, LineStepsPassOverRowsOfHeightZero) {
    grid->SetRowCount(20);
    grid->SetScrollBars(wcl::ssVertical);
    // Rows 3 and 4 get height 0, so one line step goes from row 2 straight to row 5 and back
    // again.
    grid->heights = {{3, 0}, {4, 0}};
    grid->MoveTopLeft(1, 2);
    SendBar(*grid, wcl::SB_VERT, wcl::SB_LINEDOWN, 0);
    EXPECT_EQ(grid->TopRow(), 5);
    SendBar(*grid, wcl::SB_VERT, wcl::SB_LINEUP, 0);
    EXPECT_EQ(grid->TopRow(), 2);
}

TEST_F(GridWindow, HorizontalBarCommandsMirrorRightToLeft) {
    // 12 columns, 256 pixels: the fixed column and 3 more; the last page starts at column 9.
    grid->SetColCount(12);
    grid->SetBounds(10, 20, 256, 120);
    grid->SetScrollBars(wcl::ssHorizontal);
    struct Case {
        const char* name;
        bool rightToLeft;
        std::int32_t first;
        std::int32_t code;
        std::int32_t thumb;
        std::int32_t expected;
    };
    // Right to left turns the bar round. The arrow and the end nearer the bar's start go towards
    // the last columns, so SB_TOP shows column 9 and a thumb at 1 means column 9.
    const Case cases[] = {
        {"line right", false, 1, wcl::SB_LINEDOWN, 0, 2},
        {"page right", false, 1, wcl::SB_PAGEDOWN, 0, 3},
        {"line left", false, 4, wcl::SB_LINEUP, 0, 3},
        {"end", false, 4, wcl::SB_BOTTOM, 0, 9},
        {"start", false, 4, wcl::SB_TOP, 0, 1},
        {"thumb", false, 1, wcl::SB_THUMBTRACK, 5, 5},
        {"rtl: the arrow towards the start of the bar goes on", true, 1, wcl::SB_LINEUP, 0, 2},
        {"rtl: the other arrow goes back", true, 4, wcl::SB_LINEDOWN, 0, 3},
        {"rtl: page towards the start", true, 1, wcl::SB_PAGEUP, 0, 3},
        {"rtl: the start of the bar shows the last page", true, 4, wcl::SB_TOP, 0, 9},
        {"rtl: the end of the bar shows the first", true, 4, wcl::SB_BOTTOM, 0, 1},
        {"rtl: thumb", true, 1, wcl::SB_THUMBTRACK, 5, 5},
        {"rtl: thumb at the start", true, 4, wcl::SB_THUMBTRACK, 1, 9},
        {"rtl: thumb at the end", true, 4, wcl::SB_THUMBTRACK, 9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid->SetBiDiMode(c.rightToLeft ? wcl::bdRightToLeft : wcl::bdLeftToRight);
        grid->MoveTopLeft(c.first, 1);
        SendBar(*grid, wcl::SB_HORZ, c.code, c.thumb);
        EXPECT_EQ(grid->LeftCol(), c.expected);
    }
}

TEST_F(GridWindow, TheHorizontalThumbReadsBackTheColumnItShowsInBothDirections) {
    grid->SetColCount(12);
    grid->SetBounds(10, 20, 256, 120);
    grid->SetScrollBars(wcl::ssHorizontal);
    for (wcl::TBiDiMode mode : {wcl::bdLeftToRight, wcl::bdRightToLeft}) {
        grid->SetBiDiMode(mode);
        // Left to right, the position equals the column. Right to left, it is 10 minus the column,
        // so column 9 reads 1 and column 1 reads 9. Moving away first makes sure it is the thumb
        // that brings the column back.
        for (std::int32_t col = 1; col <= 9; ++col) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " column " + std::to_string(col));
            grid->MoveTopLeft(col, 1);
            std::int32_t pos = wcl::GetScrollPos(Window(), wcl::SB_HORZ);
            EXPECT_EQ(pos, mode == wcl::bdLeftToRight ? col : 10 - col);
            grid->MoveTopLeft(col == 1 ? 2 : 1, 1);
            SendBar(*grid, wcl::SB_HORZ, wcl::SB_THUMBTRACK, pos);
            EXPECT_EQ(grid->LeftCol(), col);
        }
    }
}

// Four rows of 24 fit in 120 pixels, so the vertical bar goes away, the top row returns to 1 (the
// fixed count), and the client width regains the full 340.
TEST_F(GridWindow, AnAxisWhoseCellsAllFitHidesItsBarAndReturnsToTheFixedCount) {
    grid->SetBounds(10, 20, 340, 120);  // 5 columns of 64 fit beside the vertical bar
    grid->SetRowCount(20);
    grid->SetScrollBars(wcl::ssBoth);
    EXPECT_TRUE(wcl::IsScrollBarVisible(Window(), wcl::SB_VERT));
    EXPECT_FALSE(wcl::IsScrollBarVisible(Window(), wcl::SB_HORZ));
    grid->MoveTopLeft(1, 5);
    grid->SetRowCount(4);
    EXPECT_FALSE(wcl::IsScrollBarVisible(Window(), wcl::SB_VERT));
    EXPECT_EQ(grid->TopRow(), 1);
    EXPECT_EQ(grid->ClientWidth(), 340);
}

TEST_F(GridWindow, TopRowTakesAnyValueUntilTheRangeIsUpdated) {
    grid->SetRowCount(20);
    grid->SetScrollBars(wcl::ssVertical);
    // SetTopRow accepts 100 even though the last page starts at 16. The value is clamped only when
    // something recalculates the range, as the row-height change below does.
    grid->SetTopRow(100);
    EXPECT_EQ(grid->TopRow(), 100);
    grid->SetDefaultRowHeight(24);
    EXPECT_EQ(grid->TopRow(), 16);
}

TEST_F(GridWindow, SixGibibyteRowsScaleTheVerticalBar) {
    // More rows than a 32-bit bar position holds: the bar counts in steps of
    // 4 rows, and its ends reach the first and the last page.
    const std::int64_t rows = (std::int64_t{6} << 30) + 2;
    grid->SetDefaultRowHeight(16);
    grid->SetRowCount(rows);
    grid->SetFixedRows(2);
    grid->SetScrollBars(wcl::ssVertical);
    wcl::TScrollInfo info;
    info.Mask = wcl::SIF_ALL;
    ASSERT_TRUE(wcl::GetScrollInfo(Window(), wcl::SB_VERT, info));
    EXPECT_EQ(info.Min, 0);
    EXPECT_EQ(info.Max, (rows - 1) / 4);
    EXPECT_EQ(info.Page, 1u);

    // The two fixed rows take 32 of the 120 pixels. The remaining 88 hold 5 whole rows of 16, so
    // the last page starts at rows − 5 = 6442450941, and the bar shows it as that value divided by
    // 4, 1610612735.
    const std::int64_t lastPage = rows - 5;  // 5 rows of 16 below 32 fixed pixels in 120
    SendBar(*grid, wcl::SB_VERT, wcl::SB_BOTTOM, 0);
    EXPECT_EQ(grid->TopRow(), lastPage);
    EXPECT_EQ(grid->ComputeLayout().Vert.LastFullCell, rows - 1);
    EXPECT_EQ(wcl::GetScrollPos(Window(), wcl::SB_VERT), lastPage / 4);

    // A thumb position is multiplied by 4, so 800000000 shows row 3200000000. The thumb at the
    // maximum maps to the last page, not to 4 × 1610612736.
    SendBar(*grid, wcl::SB_VERT, wcl::SB_THUMBTRACK, 800000000);
    EXPECT_EQ(grid->TopRow(), 3200000000);
    EXPECT_EQ(wcl::GetScrollPos(Window(), wcl::SB_VERT), 800000000);
    SendBar(*grid, wcl::SB_VERT, wcl::SB_THUMBTRACK, info.Max);
    EXPECT_EQ(grid->TopRow(), lastPage);
    SendBar(*grid, wcl::SB_VERT, wcl::SB_LINEUP, 0);
    EXPECT_EQ(grid->TopRow(), lastPage - 1) << "line steps stay exact";
    SendBar(*grid, wcl::SB_VERT, wcl::SB_TOP, 0);
    // The top is the first scrollable row, row 2, since rows 0 and 1 are fixed.
    EXPECT_EQ(grid->TopRow(), 2);

    // From a top row beyond the end, a page up lands on the last page.
    grid->SetTopRow(rows * 2);  // taken as it is, far beyond the rows
    SendBar(*grid, wcl::SB_VERT, wcl::SB_PAGEUP, 0);
    EXPECT_EQ(grid->TopRow(), lastPage);

    grid->SetRow(rows - 1);
    EXPECT_EQ(grid->TopRow(), lastPage) << "the current cell scrolled into view";
}

// ---- mouse

TEST_F(GridWindow, APressOnAFixedCellStartsNoSelectionButReportsThePress) {
    // Pixel (10, 10) is in the fixed column and fixed row. The press only focuses the grid: no
    // selection, no timer, no click, and the current cell stays (1, 1).
    std::vector<std::string> log;
    grid->OnMouseDown = [&](wcl::TObject*, wcl::TMouseButton, wcl::TShiftState, int x, int y) {
        log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
    };
    grid->OnDblClick = [&](wcl::TObject*) { log.push_back("double"); };
    grid->OnClick = [&](wcl::TObject*) { log.push_back("click"); };
    wcl::TTestDriver::MouseDownAt(*grid, {10, 10});
    EXPECT_EQ(grid->GridState(), gsNormal);
    EXPECT_FALSE(wcl::IsTimerSet(Window(), TkxCustomGrid::SelectTimerId));
    wcl::TTestDriver::MouseUpAt(*grid, {10, 10});
    EXPECT_EQ(grid->Current(), (TCellCoord{1, 1}));
    EXPECT_TRUE(grid->Focused());

    // The double-click press fires OnDblClick before OnMouseDown and, like the fixed cell, starts
    // no selection and no click.
    wcl::TTestDriver::MouseDownAt(*grid, {100, 50}, wcl::mbLeft, {wcl::ssDouble});
    EXPECT_EQ(grid->GridState(), gsNormal) << "a double click starts no selection";
    wcl::TTestDriver::MouseUpAt(*grid, {100, 50});
    EXPECT_EQ(log, (std::vector<std::string>{"down 10,10", "double", "down 100,50"}));
}

TEST_F(GridWindow, AFailingMouseDownEventKeepsTheSelectionThePressBegan) {
    grid->OnMouseDown = [](wcl::TObject*, wcl::TMouseButton, wcl::TShiftState, int, int) {
        throw wcl::Exception("handler failed");
    };
    // Pixel (140, 60) is cell (2, 2). The selection and the current cell are set before the
    // failing handler runs, and the release still ends the selection.
    wcl::TTestDriver::MouseDownAt(*grid, {140, 60});
    EXPECT_EQ(grid->GridState(), gsSelecting);
    EXPECT_EQ(grid->Current(), (TCellCoord{2, 2}));
    wcl::TTestDriver::MouseUpAt(*grid, {140, 60});
    EXPECT_EQ(grid->GridState(), gsNormal);
}

TEST_F(GridWindow, AFailingMouseUpEventStillEndsTheSelection) {
    grid->OnMouseUp = [](wcl::TObject*, wcl::TMouseButton, wcl::TShiftState, int, int) {
        throw wcl::Exception("handler failed");
    };
    wcl::TTestDriver::MouseDownAt(*grid, {140, 60});
    EXPECT_EQ(grid->GridState(), gsSelecting);
    // The handler's exception reaches the caller of Perform, but by then the selection has already
    // ended and the timer has been killed.
    EXPECT_EQ(ErrorOf([&] { grid->Perform(wcl::WM_LBUTTONUP, 0, wcl::MakeLParam(140, 60)); }), "handler failed");
    EXPECT_EQ(grid->GridState(), gsNormal);
    EXPECT_FALSE(wcl::IsTimerSet(Window(), TkxCustomGrid::SelectTimerId));
}

TEST_F(GridWindow, ADragBelowTheWindowMovesOneRowEveryTickUntilTheLastRow) {
    grid->SetRowCount(10);
    int clicks = 0;
    grid->OnClick = [&](wcl::TObject*) { ++clicks; };
    std::vector<std::int64_t> rows;
    // The form is hidden and reopened with ShowModal, so the driver's steps and the timers run
    // inside the modal loop.
    form->Hide();
    wcl::TTestDriver driver;
    driver.Then([&](wcl::TCustomForm&) {
        wcl::TTestDriver::MouseDownAt(*grid, {70, 30});
        wcl::TTestDriver::MouseMoveTo(*grid, {70, 200});
    });
    // At 59 ms the cursor is already below the window but still on row 1. The first step comes 1
    // ms later, then one row every interval, until row 9, the last of 10.
    driver.AdvanceTimers(TkxCustomGrid::SelectTimerInterval - 1).Then([&](wcl::TCustomForm&) {
        rows.push_back(grid->Row());
    });
    for (int tick = 0; tick < 10; ++tick)
        driver.AdvanceTimers(tick == 0 ? 1 : TkxCustomGrid::SelectTimerInterval).Then([&](wcl::TCustomForm&) {
            rows.push_back(grid->Row());
        });
    driver.Then([&](wcl::TCustomForm&) { wcl::TTestDriver::MouseUpAt(*grid, {70, 200}); }).CloseForm();
    form->ShowModal();
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(rows, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9}))
        << "no step before 60 ms, then one a tick";
    // Rows 6 to 9 are the four whole rows that end the grid.
    EXPECT_EQ(grid->TopRow(), 6);
    EXPECT_EQ(grid->GridState(), gsNormal);
    EXPECT_FALSE(wcl::IsTimerSet(Window(), TkxCustomGrid::SelectTimerId));
    EXPECT_EQ(clicks, 1);
}

TEST_F(GridWindow, ADragOntoThePartlyShownNextCellSelectsItAtOnce) {
    grid->SetRowCount(10);
    // At a height of 110, row 4 spans 96 to 120 and is only partly shown.
    grid->SetBounds(10, 20, 320, 110);  // row 4 shown in part
    wcl::TTestDriver::MouseDownAt(*grid, {70, 30});
    wcl::TTestDriver::MouseMoveTo(*grid, {70, 100});
    EXPECT_EQ(grid->Current(), (TCellCoord{1, 4}));
    EXPECT_EQ(grid->TopRow(), 2) << "scrolled into view";
    // After the scroll to top row 2, row 5 is the partly shown one at 96 to 120, so y = 109
    // selects it at once. Moving on to 300 gives nothing more until the timer ticks.
    wcl::TTestDriver::MouseMoveTo(*grid, {70, 109});
    wcl::TTestDriver::MouseMoveTo(*grid, {70, 300});
    EXPECT_EQ(grid->Current(), (TCellCoord{1, 5})) << "farther cells wait for the timer";
    wcl::TTestDriver::MouseUpAt(*grid, {70, 300});
}

TEST_F(GridWindow, TimerDirectionsFollowTheCursorAndMirrorRightToLeft) {
    struct Case {
        bool rightToLeft;
        TPoint cursor;
        std::vector<TGridScrollDirection> directions;
    };
    // 10 x 10 cells: the fixed column is pixels 0..63 (right to left 256..319),
    // the whole cells end at 320 across and 120 down.
    const Case cases[] = {
        {false, {30, 60}, {dsLeft}},   {false, {63, 60}, {dsLeft}},         {false, {64, 60}, {}},
        {false, {320, 60}, {}},        {false, {321, 60}, {dsRight}},       {false, {100, 10}, {dsUp}},
        {false, {100, 121}, {dsDown}}, {false, {-5, 200}, {dsLeft, dsDown}}, {true, {300, 60}, {dsLeft}},
        {true, {256, 60}, {dsLeft}},   {true, {255, 60}, {}},               {true, {-1, 60}, {}},
        {true, {-2, 60}, {dsRight}},   {true, {330, 200}, {dsLeft, dsDown}},
    };
    grid->SetRowCount(10);
    grid->SetColCount(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rightToLeft) + " " + std::to_string(c.cursor.X) + "," +
                     std::to_string(c.cursor.Y));
        grid->SetBiDiMode(c.rightToLeft ? wcl::bdRightToLeft : wcl::bdLeftToRight);
        grid->MoveTopLeft(1, 1);
        // Both press points mirror onto column 1, row 2, a scrollable cell, so a selection begins.
        TPoint press = c.rightToLeft ? TPoint{200, 60} : TPoint{120, 60};
        wcl::TTestDriver::MouseDownAt(*grid, press);
        ASSERT_EQ(grid->GridState(), gsSelecting);
        grid->timedScrolls.clear();
        // The timer handler takes the cursor from the system position, not from the message. The
        // cursor is therefore placed in screen coordinates before the tick is sent.
        wcl::SetCursorPos(grid->ClientToScreen(c.cursor));
        grid->Perform(wcl::WM_TIMER, TkxCustomGrid::SelectTimerId);
        TGridScrollDirections expected;
        for (TGridScrollDirection d : c.directions) expected.Include(d);
        if (c.directions.empty())
            EXPECT_TRUE(grid->timedScrolls.empty());
        else
            EXPECT_EQ(grid->timedScrolls, std::vector<TGridScrollDirections>{expected});
        wcl::TTestDriver::MouseUpAt(*grid, press);
    }
}

TEST_F(GridWindow, CancelModeEndsASelection) {
    // Both cancel messages must end the selection and kill its timer. The release that follows
    // only lets the next loop iteration start clean.
    for (wcl::UINT message : {wcl::WM_CANCELMODE, wcl::CM_CANCELMODE}) {
        wcl::TTestDriver::MouseDownAt(*grid, {140, 60});
        ASSERT_EQ(grid->GridState(), gsSelecting);
        ASSERT_TRUE(wcl::IsTimerSet(Window(), TkxCustomGrid::SelectTimerId));
        grid->Perform(message);
        EXPECT_EQ(grid->GridState(), gsNormal);
        EXPECT_FALSE(wcl::IsTimerSet(Window(), TkxCustomGrid::SelectTimerId));
        wcl::TTestDriver::MouseUpAt(*grid, {140, 60});
    }
}

TEST_F(GridWindow, TheWheelMovesTheCurrentRowAndAlwaysCountsAsHandled) {
    std::vector<std::string> log;
    grid->OnClick = [&](wcl::TObject*) { log.push_back("click " + std::to_string(grid->Row())); };
    auto wheel = [&](int delta) {
        // The wheel delta is cast to 16 bits and shifted into the high word of WPARAM, so −120
        // arrives as a downward notch.
        return grid->Perform(wcl::WM_MOUSEWHEEL, static_cast<wcl::WPARAM>(static_cast<std::uint16_t>(delta)) << 16,
                             wcl::MakeLParam(100, 50));
    };
    // One notch down moves one row. At the last row or the first scrollable row the row stays, the
    // message still returns 1, and OnClick fires only for real moves, which is why only rows 2 and
    // 3 are logged.
    EXPECT_EQ(wheel(-120), 1);
    EXPECT_EQ(grid->Row(), 2);
    grid->MoveCurrent(1, 4, true, true);
    EXPECT_EQ(wheel(-120), 1) << "on the last row";
    EXPECT_EQ(grid->Row(), 4);
    EXPECT_EQ(wheel(120), 1);
    EXPECT_EQ(grid->Row(), 3);
    grid->MoveCurrent(1, 1, true, true);
    EXPECT_EQ(wheel(120), 1) << "on the first scrollable row";
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"click 2", "click 3"}));

    bool handledByEvent = true;
    // When the event sets handled, the grid does not move the row, but the message still returns
    // 1.
    grid->OnMouseWheelDown = [&](wcl::TObject*, wcl::TShiftState, TPoint, bool& handled) { handled = handledByEvent; };
    EXPECT_EQ(wheel(-120), 1);
    EXPECT_EQ(grid->Row(), 1) << "the event handled it";
}

TEST_F(GridWindow, ChangingTheFrameOrTheBarsRecreatesTheWindowWithItsBars) {
    grid->SetBounds(10, 20, 400, 120);
    grid->SetRowCount(20);
    grid->SetScrollBars(wcl::ssBoth);
    EXPECT_TRUE(wcl::IsScrollBarVisible(Window(), wcl::SB_VERT));
    // Changing the border or the 3D setting recreates the window, and the vertical bar must come
    // back with it. The sunken edge takes 2 pixels on each side and a plain line takes 1.
    grid->SetBorderStyle(wcl::bsSingle);
    EXPECT_TRUE(wcl::IsScrollBarVisible(Window(), wcl::SB_VERT));
    EXPECT_EQ(grid->ClientHeight(), 120 - 4) << "the sunken edge";
    grid->SetCtl3D(false);
    EXPECT_EQ(grid->ClientHeight(), 120 - 2) << "a plain line";
    EXPECT_TRUE(wcl::IsScrollBarVisible(Window(), wcl::SB_VERT));
    grid->SetScrollBars(wcl::ssNone);
    EXPECT_FALSE(wcl::IsScrollBarVisible(Window(), wcl::SB_VERT));
}

TEST_F(GridWindow, ActiveControlIsTheFormsOrHoldsTheFocus) {
    auto* other = wcl::Create<wcl::TEdit>(*form);
    other->SetParent(form.get());
    other->SetFocus();
    // Inside a form, the grid is active only when it is the form's active control.
    EXPECT_FALSE(grid->IsActiveControl());
    grid->SetFocus();
    EXPECT_TRUE(grid->IsActiveControl());

    // Without a form: the focus is in the grid's window.
    auto lone = wcl::MakeComponent<TestGrid>();
    // With only a parent window and no form, the answer follows which window holds the focus.
    lone->SetParentWindow(form->Handle());
    EXPECT_FALSE(lone->IsActiveControl());
    wcl::SetFocus(lone->Handle());
    EXPECT_TRUE(lone->IsActiveControl());
    wcl::SetFocus(other->Handle());
    EXPECT_FALSE(lone->IsActiveControl());
}
