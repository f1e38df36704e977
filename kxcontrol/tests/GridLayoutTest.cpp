// The grid's geometry as plain code: layout, hit tests, cell rectangles,
// the largest useful top-left and difference rectangles, left to right and
// right to left, with cells of size 0 and with billions of rows. No window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wcl/Graphics.h>
#include <wcl/RecordingCanvas.h>

#include "TestGrid.h"

using namespace kxcontrol;
using kxtest::TestGrid;
using wcl::TRect;

namespace {

// A grid of the client size given: no frame, no scroll bars.
wcl::TComponentPtr<TestGrid> NewGrid(int width = 200, int height = 100) {
    // Frame and bars are switched off so that the bounds given are the client area itself, and
    // every pixel in the tables below is a client pixel: a width of 200 is where `BoxRect` cuts
    // and where right-to-left mirroring turns.
    auto grid = wcl::MakeComponent<TestGrid>();
    grid->SetBorderStyle(wcl::bsNone);
    grid->SetScrollBars(wcl::ssNone);
    grid->SetBounds(0, 0, width, height);
    return grid;
}

// Columns of the widths given (their count is the column count).
void SetColumns(TestGrid& grid, const std::vector<int>& widths, int fixed, int left) {
    // The count goes first, then the fixed count, then the sizes. The top-left is moved last, so
    // it is placed against the final sizes. `TopRow()` keeps the vertical scroll where it was.
    grid.SetColCount(static_cast<int>(widths.size()));
    grid.SetFixedCols(fixed);
    for (int i = 0; i < static_cast<int>(widths.size()); ++i) grid.widths[i] = widths[static_cast<std::size_t>(i)];
    grid.MoveTopLeft(left, grid.TopRow());
}

// Mirrors `SetColumns` for rows and keeps `LeftCol()`, so calling both moves each axis on its own.
void SetRows(TestGrid& grid, const std::vector<int>& heights, int fixed, int top) {
    grid.SetRowCount(static_cast<int>(heights.size()));
    grid.SetFixedRows(fixed);
    for (int i = 0; i < static_cast<int>(heights.size()); ++i) grid.heights[i] = heights[static_cast<std::size_t>(i)];
    grid.MoveTopLeft(grid.LeftCol(), top);
}

// One line of expectations, checked against both axes. `sizes` serve as widths and heights,
// `first` is both the left column and the top row, and `extent` is the pixels on each axis.
// `fixedEnd` is where the fixed cells end, `gridEnd` where drawn cells stop (never past the
// extent), and `lastFullCell` and `fullEnd` are the last cell shown whole and its end pixel.
struct AxisCase {
    const char* name;
    std::vector<int> sizes;
    int fixed;
    int first;
    int extent;
    std::int64_t fixedEnd, gridEnd, lastFullCell, fullEnd;
};

// Traced for "the last cell shown in part": the fixed cell ends at 10, cell 1 spans 10..30, cell 2
// spans 30..50 and cell 3 would end at 70 but is cut at 60. That gives gridEnd 60, lastFullCell 2
// and fullEnd 50. When no cell fits whole, lastFullCell is the first cell and fullEnd stays at
// fixedEnd.
const AxisCase kAxisCases[] = {
    {"all cells fit", {10, 20, 20, 20}, 1, 1, 100, 10, 70, 3, 70},
    {"a cell ending at the extent counts whole", {10, 20, 20, 20}, 1, 1, 70, 10, 70, 3, 70},
    {"the last cell shown in part", {10, 20, 20, 20}, 1, 1, 60, 10, 60, 2, 50},
    {"no cell shown whole", {10, 100, 20}, 1, 1, 50, 10, 50, 1, 10},
    {"scrolled", {10, 20, 20, 20, 20}, 1, 3, 45, 10, 45, 3, 30},
    {"cells of size 0 are shown whole", {10, 0, 20, 0, 20}, 1, 1, 40, 10, 40, 3, 30},
    {"fixed cells wider than the extent", {50, 20, 20}, 1, 1, 40, 50, 40, 1, 50},
    {"no fixed cells", {20, 20, 20}, 0, 0, 50, 0, 50, 1, 40},
    {"first cell beyond the count", {10, 20, 20}, 1, 5, 100, 10, 10, 5, 10},
};

}  // namespace

// The extents are passed in directly rather than taken from the 200 x 100 client, and each axis
// must report them back as `Extent`.
TEST(GridLayout, AxisTableOnBothAxes) {
    for (const AxisCase& c : kAxisCases) {
        SCOPED_TRACE(c.name);
        auto grid = NewGrid();
        SetColumns(*grid, c.sizes, c.fixed, c.first);
        SetRows(*grid, c.sizes, c.fixed, c.first);
        TGridLayout layout;
        grid->ComputeLayoutFor(layout, c.extent, c.extent);
        for (const TGridAxisLayout* axis : {&layout.Horz, &layout.Vert}) {
            EXPECT_EQ(axis->FixedEnd, c.fixedEnd);
            EXPECT_EQ(axis->GridEnd, c.gridEnd);
            EXPECT_EQ(axis->LastFullCell, c.lastFullCell);
            EXPECT_EQ(axis->FullEnd, c.fullEnd);
            EXPECT_EQ(axis->Extent, c.extent);
            EXPECT_EQ(axis->FixedCount, c.fixed);
            EXPECT_EQ(axis->FirstCell, c.first);
            EXPECT_EQ(axis->CellCount, static_cast<std::int64_t>(c.sizes.size()));
        }
        EXPECT_EQ(layout.Horz.Axis, TGridAxis::Horz);
        EXPECT_EQ(layout.Vert.Axis, TGridAxis::Vert);
    }
}

// The defaults make the bounds hold the cells exactly: 5 columns of 64 give 320 and 5 rows of 24
// give 120.
TEST(GridLayout, NewGridIsFiveByFiveWithOneFixedColumnAndRow) {
    auto grid = wcl::MakeComponent<TkxCustomGrid>();
    EXPECT_EQ(grid->ColCount(), 5);
    EXPECT_EQ(grid->RowCount(), 5);
    EXPECT_EQ(grid->FixedCols(), 1);
    EXPECT_EQ(grid->FixedRows(), 1);
    EXPECT_EQ(grid->Current(), (TCellCoord{1, 1}));
    EXPECT_EQ(grid->Anchor(), (TCellCoord{1, 1}));
    EXPECT_EQ(grid->TopLeft(), (TCellCoord{1, 1}));
    EXPECT_EQ(grid->DefaultColWidth(), 64);
    EXPECT_EQ(grid->DefaultRowHeight(), 24);
    EXPECT_EQ(grid->Width(), 320);
    EXPECT_EQ(grid->Height(), 120);
    EXPECT_EQ(grid->ScrollBars(), wcl::ssBoth);
    EXPECT_EQ(grid->BorderStyle(), wcl::bsSingle);
    EXPECT_EQ(grid->GridState(), gsNormal);
    EXPECT_TRUE(grid->TabStop());
    EXPECT_EQ(grid->Color(), wcl::clWindow);
    EXPECT_FALSE(grid->ParentColor());
    EXPECT_FALSE(grid->ControlStyle().Contains(wcl::csClickEvents)) << "the grid fires its clicks itself";
    // Of its own the grid publishes TabStop only; the editor publishes the frame and the bars.
    const wcl::TClassInfo& info = TkxCustomGrid::StaticClassInfo();
    // Exactly one published property more than the base control, and `TabStop` is it.
    EXPECT_EQ(info.Properties().size(), wcl::TCustomControl::StaticClassInfo().Properties().size() + 1);
    EXPECT_NE(info.FindProperty("TabStop"), nullptr);
    // `BorderStyle` is declared on the class, so `FindDeclared` finds it, but it is not published,
    // so `FindProperty` does not.
    EXPECT_EQ(info.FindProperty("BorderStyle"), nullptr);
    EXPECT_NE(info.FindDeclared("BorderStyle"), nullptr);
    EXPECT_NE(info.FindDeclared("ScrollBars"), nullptr);
}

// ---- hit tests

namespace {

// A pixel with the cell expected under it left to right (`ltr`) and right to left (`rtl`); -1 on
// an axis means no cell there.
struct HitCase {
    int x, y;
    TCellCoord ltr, rtl;
};

}  // namespace

// Right to left, a pixel x is looked up as 199 - x left to right. For example, 0 becomes 199,
// which is in column 3 (192..255), and 136 becomes 63, which is in column 0. A pixel before the
// first cell gives cell 0, and one past the last cell's end (320 across, 120 down) gives -1. Hits
// follow the cells' own sizes past the client edge, so y 119 is still row 4 although the client
// ends at 100.
TEST(GridLayout, CellAtPointLeftToRightAndMirrored) {
    // 5 x 5 cells of 64 x 24 in a 200 x 100 client area. Right to left the
    // fixed column lies at the right edge: pixels 136 .. 199.
    const HitCase cases[] = {
        {0, 0, {0, 0}, {3, 0}},       {63, 23, {0, 0}, {2, 0}},     {64, 24, {1, 1}, {2, 1}},
        {135, 30, {2, 1}, {1, 1}},    {136, 30, {2, 1}, {0, 1}},    {199, 99, {3, 4}, {0, 4}},
        {200, 0, {3, 0}, {0, 0}},     {-1, 0, {0, 0}, {3, 0}},      {400, 0, {-1, 0}, {0, 0}},
        {-200, 0, {0, 0}, {-1, 0}},   {10, 119, {0, 4}, {2, 4}},    {10, 120, {0, -1}, {2, -1}},
    };
    // One layout serves both directions, so the mirroring must come from the bidi mode read at hit
    // time.
    auto grid = NewGrid();
    TGridLayout layout = grid->ComputeLayout();
    for (const HitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        grid->SetBiDiMode(wcl::bdLeftToRight);
        EXPECT_EQ(grid->CellAtPoint(c.x, c.y, layout), c.ltr);
        grid->SetBiDiMode(wcl::bdRightToLeft);
        EXPECT_EQ(grid->CellAtPoint(c.x, c.y, layout), c.rtl);
    }
}

// Column 1 has width 0 and column 1 is also scrolled out by left 2. Cells with empty rectangles
// contribute no pixels, so the check covers only cells actually drawn.
TEST(GridLayout, EveryPixelOfACellRectHitsThatCellInBothDirections) {
    for (wcl::TBiDiMode mode : {wcl::bdLeftToRight, wcl::bdRightToLeft}) {
        auto grid = NewGrid(230, 100);
        grid->SetBiDiMode(mode);
        SetColumns(*grid, {30, 0, 50, 40, 64, 64}, 1, 2);
        TGridLayout layout = grid->ComputeLayout();
        for (std::int32_t col = 0; col < grid->ColCount(); ++col) {
            for (std::int64_t row = 0; row < grid->RowCount(); ++row) {
                TRect r = grid->CellRect(col, row);
                for (int x = r.Left; x < r.Right; ++x)
                    for (int y = r.Top; y < r.Bottom; ++y)
                        ASSERT_EQ(grid->CellAtPoint(x, y, layout), (TCellCoord{col, row}))
                            << "mode " << int(mode) << " pixel " << x << "," << y;
            }
        }
    }
}

// Unlike `CellAtPoint`, which answers each axis on its own (400 across gives {-1, 0}),
// `MouseToCell` gives {-1, -1} as soon as either axis has no cell.
TEST(GridLayout, MouseToCellGivesNoCellWhenEitherAxisHasNone) {
    auto grid = NewGrid();
    EXPECT_EQ(grid->MouseToCell(70, 30), (TCellCoord{1, 1}));
    EXPECT_EQ(grid->MouseToCell(400, 30), (TCellCoord{-1, -1}));
    EXPECT_EQ(grid->MouseToCell(70, 300), (TCellCoord{-1, -1}));
}

// ---- rectangles

namespace {

// `topLeft` is the scroll position applied first. `range` is given as left, top, right, bottom in
// cells, and `ltr` and `rtl` are the pixel rectangles expected.
struct BoxCase {
    const char* name;
    TCellCoord topLeft;
    TCellRange range;
    TRect ltr, rtl;
};

}  // namespace

// Right to left, a rectangle is mirrored about the 200-pixel width: {64, 24, 128, 48} becomes {200
// - 128, 24, 200 - 64, 48}, that is {72, 24, 136, 48}. Scrolled-out cells add no width, so from
// top-left column 3 the range 0..4 runs 0..64 for the fixed column, then 64..128 and 128..192.
TEST(GridLayout, BoxRectTable) {
    // 5 x 5 cells of 64 x 24 in 200 x 100: columns 1 and 2 and rows 1 to 3
    // are shown whole from (1, 1), column 3 and row 4 in part.
    const BoxCase cases[] = {
        {"one cell", {1, 1}, {1, 1, 1, 1}, {64, 24, 128, 48}, {72, 24, 136, 48}},
        {"a fixed cell", {1, 1}, {0, 0, 0, 0}, {0, 0, 64, 24}, {136, 0, 200, 24}},
        {"beyond the shown cells, cut at the client edge", {1, 1}, {1, 1, 4, 4}, {64, 24, 200, 100}, {0, 24, 136, 100}},
        {"the cell shown in part", {1, 1}, {3, 1, 3, 1}, {192, 24, 200, 48}, {0, 24, 8, 48}},
        {"beyond the cell shown in part", {1, 1}, {4, 1, 4, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"below the row shown in part", {1, 1}, {1, 5, 1, 5}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"reversed", {1, 1}, {2, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"wholly before the first shown column", {3, 1}, {1, 1, 2, 1}, {0, 0, 0, 0}, {200, 0, 200, 0}},
        {"wholly before the first shown row", {1, 3}, {1, 1, 1, 2}, {0, 0, 0, 0}, {200, 0, 200, 0}},
        {"starting in scrolled-out columns", {3, 1}, {2, 1, 3, 1}, {64, 24, 128, 48}, {72, 24, 136, 48}},
        {"from a fixed cell across scrolled-out ones", {3, 1}, {0, 1, 4, 1}, {0, 24, 192, 48}, {8, 24, 200, 48}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = NewGrid();
        // Each case starts from a new grid, so the right-to-left mode set below never leaks into
        // the next case's left-to-right check.
        grid->MoveTopLeft(c.topLeft.X, c.topLeft.Y);
        EXPECT_EQ(grid->BoxRect(c.range), c.ltr);
        grid->SetBiDiMode(wcl::bdRightToLeft);
        EXPECT_EQ(grid->BoxRect(c.range), c.rtl);
    }
}

// The zero-width column 2 sits at 128, so a box over columns 1..3 runs 64..192, and column 3
// starts where column 2 does.
TEST(GridLayout, BoxRectWithCellsOfSizeZero) {
    auto grid = NewGrid();
    SetColumns(*grid, {64, 64, 0, 64, 64}, 1, 1);
    EXPECT_EQ(grid->CellRect(2, 1), (TRect{128, 24, 128, 48})) << "an empty rectangle at its place";
    EXPECT_EQ(grid->BoxRect(1, 1, 3, 1), (TRect{64, 24, 192, 48}));
    // With columns 1 and 2 scrolled out, column 3 is drawn at 64..128, right after the fixed
    // column.
    grid->MoveTopLeft(3, 1);
    EXPECT_EQ(grid->BoxRect(1, 1, 3, 1), (TRect{64, 24, 128, 48})) << "drawn from the first shown cell";
}

// `mirrored` is taken outside painting for comparison. Inside `Paint` the same cell comes back
// unmirrored, as left to right.
TEST(GridLayout, BoxRectIsUnmirroredWhileTheCanvasIsMapped) {
    auto grid = NewGrid();
    grid->SetBiDiMode(wcl::bdRightToLeft);
    TRect painted;
    TRect mirrored = grid->CellRect(1, 1);
    wcl::TRecordingCanvas canvas;
    // While it paints, the grid maps the canvas and works in unmirrored pixels.
    struct Painter : TestGrid {
        using TestGrid::TestGrid;
        TRect* out = nullptr;
        void Paint() override {
            // Orientation is switched on and off in pairs around the measurement. That pairing is
            // what leaves the canvas with right to left off afterwards, as checked at the end.
            SetPaintOrientation(true);
            *out = CellRect(1, 1);
            SetPaintOrientation(false);
        }
    };
    auto painter = wcl::MakeComponent<Painter>();
    painter->SetBorderStyle(wcl::bsNone);
    painter->SetScrollBars(wcl::ssNone);
    painter->SetBounds(0, 0, 200, 100);
    painter->SetBiDiMode(wcl::bdRightToLeft);
    painter->out = &painted;
    painter->PaintTo(canvas);
    EXPECT_EQ(painted, (TRect{64, 24, 128, 48}));
    EXPECT_EQ(mirrored, (TRect{72, 24, 136, 48}));
    EXPECT_FALSE(canvas.RightToLeft()) << "the mapping is put back";
}

TEST(GridLayout, NoColumnOutsideTheCountIsEverMeasured) {
    auto grid = NewGrid();
    // Only the calls below are recorded, not those made while the grid was set up.
    grid->askedCols.clear();
    (void)grid->CellRect(-1, -1);
    (void)grid->BoxRect(-1, -1, 1, 1);
    (void)grid->BoxRect(0, 0, 100, 100);
    (void)grid->MouseToCell(-500, -500);
    (void)grid->MouseToCell(5000, 5000);
    (void)grid->MaxTopLeft({-1, -1}, grid->ComputeLayout());
    (void)grid->MaxTopLeft({4, 4}, grid->ComputeLayout());
    // Mirrored lookups take their own path through the columns, so they are checked as well.
    grid->SetBiDiMode(wcl::bdRightToLeft);
    (void)grid->CellRect(-1, -1);
    (void)grid->MouseToCell(5000, 10);
    // Without this, an empty record would pass the range checks trivially.
    ASSERT_FALSE(grid->askedCols.empty());
    for (std::int32_t col : grid->askedCols) {
        EXPECT_GE(col, 0);
        EXPECT_LT(col, grid->ColCount());
    }
}

// ---- largest useful top-left

namespace {

// `cell` is the column that must end up shown. `expected` is the left column the grid may scroll
// to at most while `cell` is still shown whole.
struct MaxCase {
    const char* name;
    std::vector<int> widths;
    std::int32_t cell;
    std::int32_t expected;
};

}  // namespace

// Traced for the first case: walking back from column 4, columns 3 and 4 take 128 of the 136
// pixels, and adding column 2 would make 192, so the answer is 3. "An exact fit" takes 68 + 68 =
// 136 and keeps column 2. Zero-width columns cost nothing, so from column 4 the walk reaches
// column 1 at 128 pixels. A cell too wide for the room is its own answer.
TEST(GridLayout, MaxTopLeftTable) {
    // Client width 200, one fixed column of 64: 136 pixels of room.
    const MaxCase cases[] = {
        {"as many cells as fit before the last", {64, 64, 64, 64, 64}, 4, 3},
        {"a fixed cell is its own answer", {64, 64, 64, 64, 64}, 0, 0},
        {"a cell too wide to fit alone", {64, 64, 64, 64, 200}, 4, 4},
        {"an exact fit", {64, 68, 68, 68}, 3, 2},
        {"cells of size 0 are passed over", {64, 64, 64, 0, 0}, 4, 1},
        {"a last cell of size 0 goes with the cell before it", {64, 200, 0}, 2, 1},
    };
    for (const MaxCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = NewGrid();
        SetColumns(*grid, c.widths, 1, 1);
        // Only the column of the answer is checked; row 1 is passed just to form a cell.
        EXPECT_EQ(grid->MaxTopLeft({c.cell, 1}, grid->ComputeLayout()).X, c.expected);
    }
}

// ---- difference rectangles

namespace {

// `expected` holds four bands. Disjoint or merely touching rectangles come back whole, followed by
// two empty ones. Otherwise the bands are the left, top, right and bottom pieces around the
// overlap, and some of them may be empty.
struct DiffCase {
    const char* name;
    TRect r1, r2;
    std::array<TRect, 4> expected;
};

}  // namespace

// For "one inside the other" the bands are the left 0..10 by 0..20, top 10..30 by 0..10, right
// 20..30 by 10..30 and bottom 0..20 by 20..30. Together they cover the 30 x 30 square except the
// middle 10..20 square, without overlapping.
TEST(GridLayout, DifferenceRectsTable) {
    const DiffCase cases[] = {
        {"apart: both whole", {0, 0, 10, 10}, {20, 20, 30, 30}, {TRect{0, 0, 10, 10}, TRect{20, 20, 30, 30}, {}, {}}},
        {"touching cells do not intersect", {64, 24, 128, 48}, {128, 24, 192, 48},
         {TRect{64, 24, 128, 48}, TRect{128, 24, 192, 48}, {}, {}}},
        {"grown downwards: the band below", {0, 0, 10, 10}, {0, 0, 10, 20},
         {TRect{0, 0, 0, 10}, TRect{0, 0, 10, 0}, TRect{10, 0, 10, 20}, TRect{0, 10, 10, 20}}},
        {"one inside the other: four bands around it", {10, 10, 20, 20}, {0, 0, 30, 30},
         {TRect{0, 0, 10, 20}, TRect{10, 0, 30, 10}, TRect{20, 10, 30, 30}, TRect{0, 20, 20, 30}}},
        {"equal: nothing", {0, 0, 10, 10}, {0, 0, 10, 10},
         {TRect{0, 0, 0, 10}, TRect{0, 0, 10, 0}, TRect{10, 0, 10, 10}, TRect{0, 10, 10, 10}}},
    };
    for (const DiffCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = TkxCustomGrid::DifferenceRects(c.r1, c.r2);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(GridLayout, DifferenceRectsCoverExactlyThePixelsInOneRectangleOnly) {
    const std::pair<TRect, TRect> pairs[] = {
        {{10, 10, 20, 20}, {0, 0, 30, 30}}, {{0, 0, 10, 10}, {0, 0, 10, 20}}, {{0, 0, 20, 10}, {5, 0, 20, 30}},
        {{0, 0, 10, 30}, {0, 10, 30, 20}},  {{5, 5, 25, 25}, {0, 0, 30, 30}},
    };
    // The pixel range -1..31 reaches one past every rectangle used here. A pixel inside exactly
    // one rectangle must lie in some band; pixels inside both or neither are not checked.
    for (const auto& [r1, r2] : pairs) {
        auto bands = TkxCustomGrid::DifferenceRects(r1, r2);
        for (int x = -1; x <= 31; ++x)
            for (int y = -1; y <= 31; ++y) {
                wcl::TPoint p{x, y};
                bool differs = r1.Contains(p) != r2.Contains(p);
                bool covered = false;
                for (const TRect& b : bands) covered = covered || b.Contains(p);
                EXPECT_TRUE(covered || !differs) << x << "," << y;
            }
    }
}

// ---- rows in closed form

TEST(GridLayout, UniformRowsGiveTheAnswersOfRowsAskedOneByOne) {
    // The same rows twice: once computed in closed form, once asked row by
    // row; every query must agree, for every height including 0 and below.
    for (int height : {-3, 0, 1, 7, 24}) {
        // `top` values include rows past the count (`count - 1` and `count + 2`), and heights
        // include 0 and negatives, so degenerate layouts are compared too.
        for (std::int64_t count : {1, 2, 3, 10, 40}) {
            for (std::int64_t fixed : {0, 1, 2, 5}) {
                // A grid needs at least one row that is not fixed.
                if (fixed >= count) continue;
                for (std::int64_t top : {fixed, fixed + 1, count - 1, count + 2}) {
                    for (int extent : {0, 5, 24, 100, 1000}) {
                        SCOPED_TRACE("height " + std::to_string(height) + " count " + std::to_string(count) + " fixed " +
                                     std::to_string(fixed) + " top " + std::to_string(top) + " extent " +
                                     std::to_string(extent));
                        auto closed = NewGrid(200, extent);
                        auto walked = NewGrid(200, extent);
                        for (TestGrid* g : {closed.get(), walked.get()}) {
                            g->SetRowCount(count);
                            g->SetFixedRows(fixed);
                            g->SetDefaultRowHeight(height);
                            g->MoveTopLeft(g->LeftCol(), top);
                        }
                        // This is the only difference between the two grids. With it, `walked` has
                        // its rows asked one by one, so every assertion below compares the two
                        // ways of computing rows.
                        walked->uniformFrom = count;
                        TGridLayout a = closed->ComputeLayout(), b = walked->ComputeLayout();
                        ASSERT_EQ(a.Vert.FixedEnd, b.Vert.FixedEnd);
                        ASSERT_EQ(a.Vert.GridEnd, b.Vert.GridEnd);
                        ASSERT_EQ(a.Vert.LastFullCell, b.Vert.LastFullCell);
                        ASSERT_EQ(a.Vert.FullEnd, b.Vert.FullEnd);
                        // The y range starts 30 pixels above the grid and ends 60 below the
                        // extent, so hits before, inside and past the rows are all compared.
                        for (int y = -30; y < extent + 60; y += 3)
                            ASSERT_EQ(closed->CellAtPoint(10, y, a), walked->CellAtPoint(10, y, b)) << "y " << y;
                        // Rows past the count are compared too, since `MaxTopLeft` must give them
                        // no size.
                        for (std::int64_t row = count; row < count + 3; ++row)
                            ASSERT_EQ(closed->MaxTopLeft({1, row}, a), walked->MaxTopLeft({1, row}, b)) << row;
                        for (std::int64_t row = 0; row < count; ++row) {
                            ASSERT_EQ(closed->MaxTopLeft({1, row}, a), walked->MaxTopLeft({1, row}, b)) << row;
                            ASSERT_EQ(closed->CellRect(1, row), walked->CellRect(1, row)) << row;
                            ASSERT_EQ(closed->BoxRect(1, fixed, 1, row), walked->BoxRect(1, fixed, 1, row)) << row;
                        }
                    }
                }
            }
        }
    }
}

// 6 GiB + 2 is 6442450946 rows, past the 32-bit range. With rows of 16, the two fixed rows take 32
// pixels.
TEST(GridLayout, SixGibibyteRowsLayOutAndMapAtBothEnds) {
    // One row per byte of a 6 GiB document, two fixed rows: more rows than
    // 32 bits hold, none of them walked.
    const std::int64_t rows = (std::int64_t{6} << 30) + 2;
    auto grid = NewGrid(320, 160);
    grid->SetDefaultRowHeight(16);
    grid->SetRowCount(rows);
    grid->SetFixedRows(2);
    EXPECT_EQ(grid->RowCount(), rows);
    // y 40 lies in row 2 at 32..47, and x 70 lies in column 1 at 64..127.
    EXPECT_EQ(grid->MouseToCell(70, 40), (TCellCoord{1, 2}));
    // The largest row a 32-bit pixel reaches from the top.
    EXPECT_EQ(grid->MouseToCell(70, 2147483647), (TCellCoord{1, 134217727}));

    TGridLayout layout = grid->ComputeLayout();
    const std::int64_t lastPage = grid->MaxTopLeft({1, rows - 1}, layout).Y;
    // (160 - 32) / 16 = 8 rows fit below the fixed rows, so the last page starts 8 rows before the
    // end.
    EXPECT_EQ(lastPage, rows - 8) << "8 rows of 16 below the fixed 32 pixels";
    EXPECT_EQ(grid->MaxTopLeft({1, rows + 3}, layout).Y, lastPage) << "rows beyond the count have no size";
    grid->SetTopRow(lastPage);
    layout = grid->ComputeLayout();
    EXPECT_EQ(layout.Vert.LastFullCell, rows - 1);
    EXPECT_EQ(layout.Vert.FullEnd, 160);
    EXPECT_EQ(grid->VisibleRowCount(), 8);
    // The last row starts at 32 + 7 * 16 = 144 and ends at the client's bottom edge, 160.
    EXPECT_EQ(grid->CellRect(1, rows - 1), (TRect{64, 144, 128, 160}));
    EXPECT_EQ(grid->MouseToCell(70, 159), (TCellCoord{1, rows - 1}));
    // The rows end at 160, so y 161 has no row, and `MouseToCell` then gives no cell on either
    // axis.
    EXPECT_EQ(grid->MouseToCell(70, 161), (TCellCoord{-1, -1})) << "below the last row";
    EXPECT_EQ(grid->CellAtPoint(70, 2000000000, layout).Y, -1);
    // Row 2 is above the top row now, so it has no rectangle at all, not even an empty one at a
    // place.
    EXPECT_EQ(grid->CellRect(1, 2), (TRect{})) << "scrolled out";

    // The current row is held beyond 32 bits, and with these arguments the selection is the single
    // cell.
    grid->MoveCurrent(1, rows - 1, true, false);
    EXPECT_EQ(grid->Row(), rows - 1);
    EXPECT_EQ(grid->CellSelection(), (TCellRange{1, rows - 1, 1, rows - 1}));
}

// With height 0 every row fits whole in no pixels: `GridEnd` stays at 0 and the last full row is
// the last row. No pixel at or below 0 lies on a row, while y -1 is before the first row and so
// gives row 0. `MaxTopLeft` goes back to row 1, the first row that is not fixed, under the default
// single fixed row.
TEST(GridLayout, RowsOfHeightZeroAreNotWalkedEither) {
    const std::int64_t rows = (std::int64_t{6} << 30) + 2;
    auto grid = NewGrid(320, 160);
    grid->SetDefaultRowHeight(0);
    grid->SetRowCount(rows);
    TGridLayout layout = grid->ComputeLayout();
    EXPECT_EQ(layout.Vert.LastFullCell, rows - 1);
    EXPECT_EQ(layout.Vert.GridEnd, 0);
    EXPECT_EQ(grid->MaxTopLeft({1, rows - 1}, layout).Y, 1);
    EXPECT_EQ(grid->MouseToCell(70, 50), (TCellCoord{-1, -1}));
    EXPECT_EQ(grid->CellAtPoint(70, -1, layout).Y, 0);
}
