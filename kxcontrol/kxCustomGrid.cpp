/*
 * A grid control base. It holds a 32-bit column count and a 64-bit row count, fixed counts, a
 * top-left cell, and a current cell with its anchor, and turns them into a pixel layout per axis
 * through ComputeLayout; hit tests, cell rectangles, scrolling and the scroll bars all read that
 * layout. Column widths are asked one by one, and rows from UniformRowsFrom on all have the
 * default height, so sums and searches over them are closed-form and saturating: billions of rows
 * cost no more than a few. Moves of the top-left go through MoveTopLeft and TopLeftMoved, which
 * scroll the window content or repaint it; moves of the current cell go through MoveCurrent.
 * Laying out the scroll bars may be put off while the grid is hidden, so CatchUpScrollBars runs
 * before anything that reads the layout or changes what the bars depend on.
 */
#include "kxCustomGrid.h"

#include <algorithm>
#include <limits>

#include <wcl/ClassBuilder.h>
#include <wcl/Forms.h>
#include <wcl/Graphics.h>
#include <wcl/Painting.h>
#include <wcl/ScrollBars.h>
#include <wcl/SystemMetrics.h>

namespace kxcontrol {

using namespace wcl;

EInvalidGridOperation::~EInvalidGridOperation() = default;

namespace {

constexpr const char* kIndexOutOfRange = "Grid index out of range";
constexpr const char* kFixedColsTooMany = "Fixed column count must be less than column count";
constexpr const char* kFixedRowsTooMany = "Fixed row count must be less than row count";

constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
// The largest position a 32-bit scroll bar can hold.
constexpr std::int64_t kBarLimit = std::numeric_limits<std::int32_t>::max();

// Pixel sums over billions of rows of any height stay in range: they
// saturate instead of wrapping.
std::int64_t SatAdd(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    // A sum can only overflow when both operands share a sign, so b's sign tells which way to
    // saturate.
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? kInt64Max : kInt64Min;
    return r;
}

std::int64_t SatMul(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    // Saturates toward the sign of the true product: 2^40 × 2^40 gives INT64_MAX.
    if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? kInt64Min : kInt64Max;
    return r;
}

std::int32_t ToPixel(std::int64_t v) {
    // Clamps into the 32-bit range that window calls take: 5,000,000,000 becomes 2,147,483,647.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

const TGridAxisLayout& AxisOf(const TGridLayout& layout, TGridAxis axis) {
    return axis == TGridAxis::Horz ? layout.Horz : layout.Vert;
}

std::int64_t CoordOf(const TCellCoord& c, TGridAxis axis) { return axis == TGridAxis::Horz ? c.X : c.Y; }

}  // namespace

// ---- class

const TClassInfo& TkxCustomGrid::StaticClassInfo() {
    // Besides TabStop, BorderStyle and ScrollBars are declared with their setters, so a change
    // made through the class info goes through Recreate.
    static const TClassInfo info(
        TClassDef<TkxCustomGrid>("TkxCustomGrid", TCustomControl::StaticClassInfo())
            .Publish({"TabStop"})
            .Declare("BorderStyle", &TkxCustomGrid::BorderStyle, &TkxCustomGrid::SetBorderStyle, &BorderStyleTypeInfo())
            .Declare("ScrollBars", &TkxCustomGrid::ScrollBars, &TkxCustomGrid::SetScrollBars));
    return info;
}
WCL_CLASS_INFO_OF(TkxCustomGrid)

TkxCustomGrid::TkxCustomGrid(TComponent* owner) : TCustomControl(owner) {
    // The grid fires Click and DblClick itself, from its own mouse handling.
    SetControlStyle({csCaptureMouse, csOpaque, csDoubleClicks});
    SetColor(clWindow);
    SetParentColor(false);
    SetTabStop(true);
    // The initial size fits every cell at the default sizes; the row product is clamped so that it
    // fits a pixel.
    SetBounds(Left(), Top(), colCount_ * defaultColWidth_, ToPixel(rowCount_ * defaultRowHeight_));
    // Places the top-left, current cell and anchor on the first scrollable cell.
    ResetPosition();
}

TkxCustomGrid::~TkxCustomGrid() = default;

// ---- properties

void TkxCustomGrid::SetColCount(std::int32_t value) {
    if (value == colCount_) return;
    // The fixed count is lowered before the count changes, so SetFixedCols checks against the old
    // count and passes. Example: with 5 columns and 3 fixed, setting 2 first makes 1 fixed, then
    // sets 2 columns.
    value = std::max(value, 1);
    if (value <= fixedCols_) SetFixedCols(value - 1);
    ChangeCounts(value, rowCount_);
}

void TkxCustomGrid::SetRowCount(std::int64_t value) {
    if (value == rowCount_) return;
    value = std::max<std::int64_t>(value, 1);
    if (value <= fixedRows_) SetFixedRows(value - 1);
    ChangeCounts(colCount_, value);
}

void TkxCustomGrid::SetFixedCols(std::int32_t value) {
    if (value == fixedCols_) return;
    // At least one column must stay scrollable.
    if (value < 0) throw EInvalidGridOperation(kIndexOutOfRange);
    if (value >= colCount_) throw EInvalidGridOperation(kFixedColsTooMany);
    // Deferred bars are laid out for the fixed count they were deferred with.
    CatchUpScrollBars();
    fixedCols_ = value;
    // Moving back to the first scrollable cell also collapses the selection.
    ResetPosition();
    Invalidate();
}

void TkxCustomGrid::SetFixedRows(std::int64_t value) {
    if (value == fixedRows_) return;
    if (value < 0) throw EInvalidGridOperation(kIndexOutOfRange);
    if (value >= rowCount_) throw EInvalidGridOperation(kFixedRowsTooMany);
    CatchUpScrollBars();
    fixedRows_ = value;
    ResetPosition();
    Invalidate();
}

void TkxCustomGrid::SetDefaultColWidth(std::int32_t value) {
    defaultColWidth_ = value;
    ColWidthsChanged();
    Invalidate();
}

void TkxCustomGrid::SetDefaultRowHeight(std::int32_t value) {
    defaultRowHeight_ = value;
    RowHeightsChanged();
    Invalidate();
}

void TkxCustomGrid::SetCol(std::int32_t value) {
    // Goes through FocusCell, so the anchor follows, the cell is scrolled into view and Click
    // fires; an index outside the counts throws.
    if (value != current_.X) FocusCell(value, current_.Y, true);
}

void TkxCustomGrid::SetRow(std::int64_t value) {
    if (value != current_.Y) FocusCell(current_.X, value, true);
}

void TkxCustomGrid::SetTopRow(std::int64_t value) {
    // The value goes to MoveTopLeft without being clamped here.
    if (value != topLeft_.Y) MoveTopLeft(topLeft_.X, value);
}

void TkxCustomGrid::SetBorderStyle(TBorderStyle value) {
    if (value == borderStyle_) return;
    borderStyle_ = value;
    Recreate();
}

void TkxCustomGrid::SetScrollBars(TScrollStyle value) {
    if (value == scrollBars_) return;
    scrollBars_ = value;
    Recreate();
}

void TkxCustomGrid::Recreate() {
    // The frame and the scroll bars belong to the window: a new one gets them.
    if (HandleAllocated())
        RecreateWnd();
    else
        FrameChanged();
}

// ---- sizes

void TkxCustomGrid::SetColWidth(std::int32_t, std::int32_t value) {
    // The index is not used: in this class every column shares the default width.
    defaultColWidth_ = value;
    ColWidthsChanged();
    Invalidate();
}

std::int32_t TkxCustomGrid::GetColWidth(std::int32_t) const { return defaultColWidth_; }

void TkxCustomGrid::SetRowHeight(std::int64_t, std::int32_t value) {
    defaultRowHeight_ = value;
    RowHeightsChanged();
    Invalidate();
}

std::int32_t TkxCustomGrid::GetRowHeight(std::int64_t) const { return defaultRowHeight_; }

// MoveCurrent asks this before moving; here every cell may be selected.
bool TkxCustomGrid::CanSelectCell(std::int32_t, std::int64_t) { return true; }

// Rows from the fixed count on are taken to share the default height; those below are asked one by
// one.
std::int64_t TkxCustomGrid::UniformRowsFrom() const { return fixedRows_; }

void TkxCustomGrid::CountsChanged(std::int32_t, std::int64_t) {}

void TkxCustomGrid::TopLeftChanged() {}

// A change of sizes changes how many cells fit, and with it the scroll ranges.
void TkxCustomGrid::ColWidthsChanged() { UpdateScrollRange(); }

void TkxCustomGrid::RowHeightsChanged() { UpdateScrollRange(); }

std::int32_t TkxCustomGrid::CellExtent(TGridAxis axis, std::int64_t index) const {
    // A cell outside the counts has no size; descendants keep per-column
    // widths in arrays and are never asked about such an index.
    if (axis == TGridAxis::Horz) {
        // Cells outside the counts measure 0, which FirstExceeding's last run relies on.
        if (index < 0 || index >= colCount_) return 0;
        return GetColWidth(static_cast<std::int32_t>(index));
    }
    if (index < 0 || index >= rowCount_) return 0;
    return GetRowHeight(index);
}

// ---- axis arithmetic
//
// The cells of an axis fall into three runs: those below UniformFrom, asked
// one by one; the rows from there to the count, all of the default height;
// and those beyond the count, which have no size. Sums and searches over the
// last two are computed in closed form.

namespace {

// The first of n cells of one size whose end passes limit, counted from 0,
// or n when none does; edge moves on to the start of that cell.
std::int64_t FirstExceedingInRun(std::int64_t n, std::int64_t size, std::int64_t& edge, std::int64_t limit) {
    // With size > 0, within counts the whole cells that fit between edge and limit. Example: edge
    // 100, limit 350, size 20 and n 50 give within 12 and edge 340; cell 12 ends at 360 and is the
    // first to pass 350.
    if (n <= 0) return n;
    if (size > 0) {
        std::int64_t within = limit < edge ? 0 : (limit - edge) / size;
        if (within < n) {
            edge = SatAdd(edge, SatMul(within, size));
            return within;
        }
    } else if (SatAdd(edge, size) > limit) {
        // Cells of no or negative size only lower the edge: the first one decides.
        return 0;
    }
    // No cell passes the limit: edge moves past all n of them.
    edge = SatAdd(edge, SatMul(n, size));
    return n;
}

}  // namespace

std::int64_t TkxCustomGrid::UniformFrom(TGridAxis axis) const {
    // Every column is asked one by one, so the closed-form run applies to rows only.
    if (axis == TGridAxis::Horz) return colCount_;
    return std::clamp<std::int64_t>(UniformRowsFrom(), 0, std::max<std::int64_t>(rowCount_, 0));
}

// Sums cell sizes over [from, to). Cells below uniform are asked one at a time, and the rest up to
// the count are multiplied out. Example: with uniform 1 and a default of 16, rows 0 to 1,000,000
// cost row 0's height plus 999,999 × 16.
std::int64_t TkxCustomGrid::SumExtents(TGridAxis axis, std::int64_t from, std::int64_t to) const {
    const std::int64_t uniform = UniformFrom(axis);
    const std::int64_t count = axis == TGridAxis::Horz ? colCount_ : rowCount_;
    std::int64_t sum = 0;
    std::int64_t i = from;
    for (; i < to && i < uniform; ++i) sum = SatAdd(sum, CellExtent(axis, i));
    std::int64_t end = std::min(to, count);
    if (i < end) sum = SatAdd(sum, SatMul(end - i, defaultRowHeight_));
    return sum;
}

// Starts with edge at pixel start and gives the first cell in [from, to) whose end passes limit,
// or to when none does. edgeBefore gets the start of that cell, or the end of the whole span.
std::int64_t TkxCustomGrid::FirstExceeding(TGridAxis axis, std::int64_t from, std::int64_t to, std::int64_t start,
                                           std::int64_t limit, std::int64_t* edgeBefore) const {
    const std::int64_t uniform = UniformFrom(axis);
    const std::int64_t count = axis == TGridAxis::Horz ? colCount_ : rowCount_;
    std::int64_t edge = start;
    std::int64_t i = from;
    std::int64_t found = to;
    for (; i < to && i < uniform; ++i) {
        std::int64_t next = SatAdd(edge, CellExtent(axis, i));
        if (next > limit) {
            found = i;
            break;
        }
        edge = next;
    }
    // The run of cells from i up to end, all of one size: found is the first that passes the limit.
    auto run = [&](std::int64_t end, std::int64_t size) {
        if (found != to || i >= end) return;
        std::int64_t k = FirstExceedingInRun(end - i, size, edge, limit);
        if (k < end - i) found = i + k;
        i = end;
    };
    // The default-height rows from uniform to the count, then the cells past the count, which have
    // size 0.
    run(std::min(to, count), defaultRowHeight_);
    run(to, 0);
    if (edgeBefore) *edgeBefore = edge;
    return found;
}

bool TkxCustomGrid::SpanExceeds(TGridAxis axis, std::int64_t from, std::int64_t to, std::int64_t limit,
                                std::int64_t& sum) const {
    // Measures from 0. When the span fits within limit, sum is its total.
    return FirstExceeding(axis, from, to, 0, limit, &sum) < to;
}

// FixedEnd is the pixel width of the fixed cells, and the scrollable cells start there from
// FirstCell. LastFullCell is the last cell wholly inside extent and FullEnd its end; GridEnd
// becomes extent when a cell is cut off. Example: extent 100, FixedEnd 20 and rows of 16 stop at
// cell FirstCell + 5, so LastFullCell is FirstCell + 4 and FullEnd is 100.
void TkxCustomGrid::ComputeAxis(TGridAxisLayout& a, std::int64_t extent) const {
    a.FixedEnd = SumExtents(a.Axis, 0, a.FixedCount);
    a.Extent = extent;
    a.GridEnd = a.FixedEnd;
    a.FullEnd = a.FixedEnd;
    a.LastFullCell = a.FirstCell;
    std::int64_t edge = 0;
    std::int64_t stop = FirstExceeding(a.Axis, a.FirstCell, a.CellCount, a.FixedEnd, extent, &edge);
    // When not even the first scrollable cell fits, LastFullCell stays FirstCell and FullEnd stays
    // FixedEnd.
    if (stop > a.FirstCell) {
        a.LastFullCell = stop - 1;
        a.FullEnd = edge;
        a.GridEnd = edge;
    }
    if (stop < a.CellCount) a.GridEnd = extent;
}

// Lays out for any client size; the scroll-bar code uses it to try sizes with and without bars.
void TkxCustomGrid::ComputeLayoutFor(TGridLayout& layout, std::int32_t width, std::int32_t height) const {
    layout.Horz = {};
    layout.Horz.Axis = TGridAxis::Horz;
    layout.Horz.FixedCount = fixedCols_;
    layout.Horz.FirstCell = topLeft_.X;
    layout.Horz.CellCount = colCount_;
    ComputeAxis(layout.Horz, width);
    layout.Vert = {};
    layout.Vert.Axis = TGridAxis::Vert;
    layout.Vert.FixedCount = fixedRows_;
    layout.Vert.FirstCell = topLeft_.Y;
    layout.Vert.CellCount = rowCount_;
    ComputeAxis(layout.Vert, height);
}

void TkxCustomGrid::ComputeLayout(TGridLayout& layout) const {
    // Deferred bars are laid out first, so the layout uses the client area the bars leave.
    CatchUpScrollBars();
    ComputeLayoutFor(layout, ClientWidth(), ClientHeight());
}

TGridLayout TkxCustomGrid::ComputeLayout() const {
    TGridLayout layout;
    ComputeLayout(layout);
    return layout;
}

// ---- hit tests

std::int32_t TkxCustomGrid::LogicalX(std::int32_t x) const {
    // In right-to-left mode pixel column x shows logical column W - 1 - x, as
    // the mirrored canvas and BoxRect map them.
    return UseRightToLeftAlignment() ? ClientWidth() - 1 - x : x;
}

// A pixel in the fixed band is searched among the fixed cells from 0, any other among the cells
// from FirstCell after FixedEnd. It gives -1 past the last cell. Example: FixedEnd 20, FirstCell
// 10, rows of 16 and n 50 give row 11.
std::int64_t TkxCustomGrid::AxisCellAt(std::int64_t n, const TGridAxisLayout& a) const {
    if (n < a.FixedEnd) {
        std::int64_t i = FirstExceeding(a.Axis, 0, a.FixedCount, 0, n, nullptr);
        return i < a.FixedCount ? i : -1;
    }
    std::int64_t i = FirstExceeding(a.Axis, a.FirstCell, a.CellCount, a.FixedEnd, n, nullptr);
    return i < a.CellCount ? i : -1;
}

TCellCoord TkxCustomGrid::CellAtPoint(std::int32_t x, std::int32_t y, const TGridLayout& layout) const {
    return {static_cast<std::int32_t>(AxisCellAt(LogicalX(x), layout.Horz)), AxisCellAt(y, layout.Vert)};
}

TCellCoord TkxCustomGrid::MouseToCell(std::int32_t x, std::int32_t y) const {
    TCellCoord c = CellAtPoint(x, y, ComputeLayout());
    // Either axis outside the cells makes both -1.
    if (c.X == -1 || c.Y == -1) return {-1, -1};
    return c;
}

// ---- rectangles

std::int64_t TkxCustomGrid::AxisPos(std::int64_t index, const TGridAxisLayout& a) const {
    // Gives the pixel start of a cell. It gives 0 both when the cell starts past the extent and
    // when it is scrolled out before FirstCell, since then the search covers no cells.
    std::int64_t edge = 0;
    if (index < a.FixedCount) {
        if (FirstExceeding(a.Axis, 0, index, 0, a.Extent, &edge) < index) return 0;
        return edge;
    }
    std::int64_t base = index >= a.FirstCell ? a.FixedEnd : 0;
    if (FirstExceeding(a.Axis, a.FirstCell, index, base, a.Extent, &edge) < index) return 0;
    return edge;
}

bool TkxCustomGrid::AxisSpan(std::int64_t min, std::int64_t max, const TGridAxisLayout& a, std::int64_t& start,
                             std::int64_t& end) const {
    // A range starting among scrolled-out cells is clipped to start at FirstCell; a range that
    // lies wholly among them is not shown at all.
    if (a.FixedCount <= min && min < a.FirstCell) {
        if (max < a.FirstCell) return false;
        min = a.FirstCell;
    }
    // A range past the last full cell is cut at the next, partly shown cell. When that one starts
    // off the extent, AxisPos gives 0 and the range goes back one cell.
    if (max > a.LastFullCell) {
        max = a.LastFullCell;
        if (max < a.CellCount - 1) ++max;
        if (AxisPos(max, a) == 0) --max;
    }
    start = AxisPos(min, a);
    end = AxisPos(max, a);
    // When max has no position, the end is taken from min's start and size; in either case it is
    // clamped to the extent.
    end = end == 0 ? SatAdd(start, CellExtent(a.Axis, min)) : SatAdd(end, CellExtent(a.Axis, max));
    end = std::min(end, a.Extent);
    return true;
}

bool TkxCustomGrid::PaintMirrored() const { return Canvas() && Canvas()->RightToLeft(); }

TRect TkxCustomGrid::MirrorRect(const TRect& r) const {
    int w = ClientWidth();
    return {w - r.Right, r.Top, w - r.Left, r.Bottom};
}

TRect TkxCustomGrid::BoxRect(std::int32_t left, std::int64_t top, std::int32_t right, std::int64_t bottom) const {
    // An inverted range, or one starting beyond the partly shown cell, has no rectangle.
    if (left > right || top > bottom) return {};
    TGridLayout layout = ComputeLayout();
    if (left > layout.Horz.LastFullCell + 1 || top > layout.Vert.LastFullCell + 1) return {};
    TRect r;
    std::int64_t start = 0, end = 0;
    if (AxisSpan(left, right, layout.Horz, start, end)) {
        r.Left = ToPixel(start);
        r.Right = ToPixel(end);
        if (AxisSpan(top, bottom, layout.Vert, start, end)) {
            r.Top = ToPixel(start);
            r.Bottom = ToPixel(end);
        } else {
            r = {};
        }
    }
    // Mirrored here only when the canvas does not already mirror its drawing.
    if (UseRightToLeftAlignment() && !PaintMirrored()) r = MirrorRect(r);
    return r;
}

// Gives the smallest first cell that still shows s as a full cell, walking down from s through the
// cells past the count, the default-height rows and then the rest, spending the room after
// FixedEnd. Example: extent 100, FixedEnd 20, rows of 16 and s 500 give 80 / 16 = 5 rows, so 496.
// A fixed s is returned as it is.
std::int64_t TkxCustomGrid::AxisMaxFirst(std::int64_t s, const TGridAxisLayout& a) const {
    if (s < a.FixedCount) return s;
    const std::int64_t sizeOfS = CellExtent(a.Axis, s);
    const std::int64_t uniform = UniformFrom(a.Axis);
    const std::int64_t count = a.CellCount;
    std::int64_t room = a.Extent;
    std::int64_t result = s;
    // Cells from top down to bottom, all of one size; true when the scan stops
    // there because a cell no longer fits. Cells of size 0 or less fit as
    // long as the room does.
    auto run = [&](std::int64_t top, std::int64_t bottom, std::int64_t size) {
        if (top < bottom) return false;
        const std::int64_t n = top - bottom + 1;
        std::int64_t fit = n;
        if (size > 0)
            fit = room < a.FixedEnd ? 0 : (room - a.FixedEnd) / size;
        else if (room < a.FixedEnd)
            fit = 0;
        if (fit < n) {
            if (fit > 0)
                result = top - fit + 1;
            else if (result == s && sizeOfS <= 0)
                result = top;
            // The scan stops at the first run whose cells no longer all fit; when not even s fits,
            // s itself is the answer.
            return true;
        }
        if (size > 0) room = SatAdd(room, -SatMul(n, size));
        result = bottom;
        return false;
    };
    const std::int64_t low = a.FixedCount;
    if (run(s, std::max(count, low), 0)) return result;
    if (run(std::min(s, count - 1), std::max(uniform, low), defaultRowHeight_)) return result;
    for (std::int64_t i = std::min({s, count - 1, uniform - 1}); i >= low; --i)
        if (run(i, i, CellExtent(a.Axis, i))) break;
    return result;
}

TCellCoord TkxCustomGrid::MaxTopLeft(const TCellCoord& coord, const TGridLayout& layout) const {
    return {static_cast<std::int32_t>(AxisMaxFirst(coord.X, layout.Horz)), AxisMaxFirst(coord.Y, layout.Vert)};
}

TCellRange TkxCustomGrid::CellSelection() const {
    // The rectangle spanned by the current cell and the anchor, whichever way round they lie.
    return {std::min(current_.X, anchor_.X), std::min(current_.Y, anchor_.Y), std::max(current_.X, anchor_.X),
            std::max(current_.Y, anchor_.Y)};
}

// Counts the rows shown in full from TopRow on.
std::int64_t TkxCustomGrid::VisibleRowCount() const { return ComputeLayout().Vert.LastFullCell - topLeft_.Y + 1; }

bool TkxCustomGrid::IsActiveControl() {
    // On a form, the grid is active when it is the form's active control; without one, when the
    // focused window is a child of the grid's window.
    if (TCustomForm* form = GetParentForm(this)) return form->ActiveControl() == this;
    if (!HandleAllocated()) return false;
    HWND focus = GetFocus();
    return focus != nullptr && IsChild(Handle(), focus);
}

// Gives up to four bands around the overlap that cover what lies in only one rectangle: left, top,
// right and bottom, with unused entries empty. Disjoint rectangles come back whole.
std::array<TRect, 4> TkxCustomGrid::DifferenceRects(const TRect& r1, const TRect& r2) {
    std::array<TRect, 4> result{};
    TRect i = IntersectRect(r1, r2);
    if (i.IsEmpty()) {
        result[0] = r1;
        result[1] = r2;
        return result;
    }
    TRect u = UnionRect(r1, r2);
    auto inside = [&](TPoint p) {
        auto in = [p](const TRect& r) { return p.X >= r.Left && p.X <= r.Right && p.Y >= r.Top && p.Y <= r.Bottom; };
        return in(r1) || in(r2);
    };
    // A band from three probe points along one side of the union.
    auto band = [&](TPoint p1, TPoint p2, TPoint p3, TRect& out) {
        if (inside(p1))
            out = {p1.X, p1.Y, inside(p3) ? p3.X : p2.X, inside(p3) ? p3.Y : p2.Y};
        else if (inside(p2))
            out = {p2.X, p2.Y, p3.X, p3.Y};
        else
            return false;
        return true;
    };
    if (band({u.Left, u.Top}, {u.Left, i.Top}, {u.Left, i.Bottom}, result[0])) result[0].Right = i.Left;
    if (band({i.Left, u.Top}, {i.Right, u.Top}, {u.Right, u.Top}, result[1])) result[1].Bottom = i.Top;
    if (band({u.Right, i.Top}, {u.Right, i.Bottom}, {u.Right, u.Bottom}, result[2])) result[2].Left = i.Right;
    if (band({u.Left, u.Bottom}, {i.Left, u.Bottom}, {i.Right, u.Bottom}, result[3])) result[3].Top = i.Bottom;
    return result;
}

// ---- moving the current cell and the shown area

void TkxCustomGrid::MoveCurrent(std::int32_t col, std::int64_t row, bool moveAnchor, bool show) {
    // Throws outside the counts. A refused cell changes nothing.
    if (col < 0 || row < 0 || col >= colCount_ || row >= rowCount_) throw EInvalidGridOperation(kIndexOutOfRange);
    if (!CanSelectCell(col, row)) return;
    // The old selection is kept so that SelectionMoved can repaint only the part that changed.
    TCellRange oldRange = CellSelection();
    TCellCoord old = current_;
    current_ = {col, row};
    if (moveAnchor) anchor_ = current_;
    // Scrolling comes before invalidating, so the cells are measured in the layout that will be
    // painted.
    if (show) ScrollCellIntoView(current_);
    SelectionMoved(oldRange);
    InvalidateCell(old.X, old.Y);
    InvalidateCell(current_.X, current_.Y);
}

void TkxCustomGrid::FocusCell(std::int32_t col, std::int64_t row, bool moveAnchor) {
    MoveCurrent(col, row, moveAnchor, true);
    Click();
}

void TkxCustomGrid::ScrollCellIntoView(const TCellCoord& coord) {
    // Without a window nothing is shown; a cell already shown in full needs no scroll.
    if (!HandleAllocated()) return;
    TGridLayout layout = ComputeLayout();
    if (topLeft_.X <= coord.X && coord.X <= layout.Horz.LastFullCell && topLeft_.Y <= coord.Y &&
        coord.Y <= layout.Vert.LastFullCell)
        return;
    TCellCoord old = topLeft_;
    TCellCoord max = MaxTopLeft(coord, layout);
    // Pending paint is flushed first, so the scroll moves up-to-date pixels.
    Update();
    // A cell before the view becomes the first one; a cell past the last full cell becomes the
    // last full one.
    if (coord.X < topLeft_.X)
        topLeft_.X = coord.X;
    else if (coord.X > layout.Horz.LastFullCell)
        topLeft_.X = max.X;
    if (coord.Y < topLeft_.Y)
        topLeft_.Y = coord.Y;
    else if (coord.Y > layout.Vert.LastFullCell)
        topLeft_.Y = max.Y;
    TopLeftMoved(old);
}

void TkxCustomGrid::MoveTopLeft(std::int32_t left, std::int64_t top) {
    // Deferred bars are laid out while TopLeft is still where they were deferred.
    CatchUpScrollBars();
    if (left == topLeft_.X && top == topLeft_.Y) return;
    // Flushes pending paint before the content moves.
    Update();
    TCellCoord old = topLeft_;
    topLeft_ = {left, top};
    TopLeftMoved(old);
}

void TkxCustomGrid::TopLeftMoved(const TCellCoord& oldTopLeft) {
    // Bar positions follow the new top-left before the layout is read again.
    UpdateScrollPos();
    TGridLayout layout = ComputeLayout();
    // How far the content moves on one axis; false when it is more than the
    // scrollable span shows, so that repainting is cheaper than moving.
    auto amount = [this](TGridAxis axis, std::int64_t from, std::int64_t to, const TGridAxisLayout& a,
                         std::int64_t& delta) {
        std::int64_t sum = 0;
        // delta is the pixel sum of the cells crossed, negative when moving forward. Example: rows
        // of 16 moving from 10 to 13 give 48, so dy is -48. If either axis crosses more than the
        // scrollable span, the whole grid is repainted instead.
        if (SpanExceeds(axis, std::min(from, to), std::max(from, to), a.GridEnd - a.FixedEnd, sum)) return false;
        delta = to > from ? -sum : sum;
        return true;
    };
    std::int64_t dx = 0, dy = 0;
    if (amount(TGridAxis::Horz, oldTopLeft.X, topLeft_.X, layout.Horz, dx) &&
        amount(TGridAxis::Vert, oldTopLeft.Y, topLeft_.Y, layout.Vert, dy))
        ScrollContent(dx, dy, layout);
    else
        Invalidate();
    TopLeftChanged();
}

// The fixed bands stay in place. A horizontal-only move shifts the full height right of the fixed
// columns, so the fixed rows' cells move with their columns. A move on both axes shifts the top
// band, the left band and the body separately.
void TkxCustomGrid::ScrollContent(std::int64_t dx, std::int64_t dy, const TGridLayout& layout) {
    if (!HandleAllocated()) return;
    HWND window = Handle();
    const bool mirrored = UseRightToLeftAlignment();
    auto scroll = [&](TRect area, std::int64_t x, std::int64_t y) {
        // Right to left the columns run the other way: the same area mirrored, moved the other way.
        if (mirrored) {
            area = MirrorRect(area);
            x = -x;
        }
        ScrollWindowEx(window, ToPixel(x), ToPixel(y), &area, &area, SW_INVALIDATE | SW_ERASE);
    };
    const TGridAxisLayout& h = layout.Horz;
    const TGridAxisLayout& v = layout.Vert;
    if (dy == 0) {
        scroll({ToPixel(h.FixedEnd), 0, ToPixel(h.Extent), ToPixel(v.Extent)}, dx, 0);
    } else if (dx == 0) {
        scroll({0, ToPixel(v.FixedEnd), ToPixel(h.Extent), ToPixel(v.Extent)}, 0, dy);
    } else {
        scroll({ToPixel(h.FixedEnd), 0, ToPixel(h.Extent), ToPixel(v.FixedEnd)}, dx, 0);
        scroll({0, ToPixel(v.FixedEnd), ToPixel(h.FixedEnd), ToPixel(v.Extent)}, 0, dy);
        scroll({ToPixel(h.FixedEnd), ToPixel(v.FixedEnd), ToPixel(h.Extent), ToPixel(v.Extent)}, dx, dy);
    }
}

// Repaints only the parts of the old and new selection rectangles that differ.
void TkxCustomGrid::SelectionMoved(const TCellRange& oldRange) {
    if (!HandleAllocated()) return;
    TRect oldRect = BoxRect(oldRange);
    TRect newRect = BoxRect(CellSelection());
    HWND window = Handle();
    for (const TRect& r : DifferenceRects(oldRect, newRect))
        if (!r.IsEmpty()) InvalidateRect(window, &r, false);
}

void TkxCustomGrid::InvalidateCell(std::int32_t col, std::int64_t row) { InvalidateCells({col, row, col, row}); }

void TkxCustomGrid::InvalidateCells(const TCellRange& range) {
    if (!HandleAllocated()) return;
    TRect r = BoxRect(range);
    if (!r.IsEmpty()) InvalidateRect(Handle(), &r, false);
}

void TkxCustomGrid::SetPaintOrientation(bool rightToLeft) {
    if (TCanvas* canvas = Canvas()) canvas->SetRightToLeft(rightToLeft, ClientWidth());
}

void TkxCustomGrid::ResetPosition() {
    // Also collapses the selection onto the first scrollable cell.
    topLeft_ = {fixedCols_, fixedRows_};
    current_ = topLeft_;
    anchor_ = current_;
}

// ---- scroll bars
//
// A bar position is 32-bit. When the rows outnumber it, the vertical bar
// counts in steps of BarScale rows: position = row / scale, and a thumb
// position p shows row p * scale.

std::int64_t TkxCustomGrid::BarScale(TGridAxis axis) const {
    std::int64_t last = axis == TGridAxis::Horz ? colCount_ - 1 : rowCount_ - 1;
    // Example: 5,000,000,000 rows give last 4,999,999,999, / 2,147,483,647 = 2, + 1 = 3, so
    // positions stay below the limit. Columns are 32-bit, so their scale is 1.
    return last > kBarLimit ? last / kBarLimit + 1 : 1;
}

void TkxCustomGrid::UpdateScrollPos() {
    if (!HandleAllocated() || scrollBars_ == ssNone) return;
    HWND window = Handle();
    TGridLayout layout = ComputeLayout();
    // Reads the bar first and sets only what differs; the page is at least 1.
    auto apply = [window](std::int32_t bar, std::int64_t pos, std::int64_t page) {
        TScrollInfo info;
        info.Mask = SIF_POS | SIF_PAGE;
        if (!GetScrollInfo(window, bar, info)) return;
        TScrollInfo change;
        auto newPos = static_cast<std::int32_t>(pos);
        auto newPage = static_cast<std::uint32_t>(std::max<std::int64_t>(page, 1));
        if (info.Pos != newPos) {
            change.Mask |= SIF_POS;
            change.Pos = newPos;
        }
        if (info.Page != newPage) {
            change.Mask |= SIF_PAGE;
            change.Page = newPage;
        }
        if (change.Mask != 0) SetScrollInfo(window, bar, change, true);
    };
    if (scrollBars_ == ssHorizontal || scrollBars_ == ssBoth) {
        std::int64_t pos = topLeft_.X;
        if (UseRightToLeftAlignment()) {
            // The bar runs the other way: its start shows the last columns.
            TCellCoord max = MaxTopLeft({colCount_ - 1, rowCount_ - 1}, layout);
            // At the last possible top-left the position is fixedCols_, the start of the bar.
            pos = fixedCols_ + max.X - topLeft_.X;
        }
        apply(SB_HORZ, pos, layout.Horz.LastFullCell - topLeft_.X + 1);
    }
    if (scrollBars_ == ssVertical || scrollBars_ == ssBoth) {
        std::int64_t scale = BarScale(TGridAxis::Vert);
        // The position and page are both in units of scale rows.
        apply(SB_VERT, topLeft_.Y / scale, (layout.Vert.LastFullCell - topLeft_.Y + 1) / scale);
    }
}

void TkxCustomGrid::SetFirstCell(TGridAxis axis, std::int64_t value) {
    if (axis == TGridAxis::Horz)
        topLeft_.X = static_cast<std::int32_t>(value);
    else
        topLeft_.Y = value;
}

// Lays out for a trial client size. The bar is shown only when the largest first cell lies past
// the fixed cells; its range runs from the fixed count to the last cell, scaled.
void TkxCustomGrid::UpdateAxisRange(TGridAxis axis, std::int32_t width, std::int32_t height, const TCellCoord& old,
                                    bool& updated) {
    HWND window = Handle();
    TGridLayout layout;
    ComputeLayoutFor(layout, width, height);
    const TGridAxisLayout& a = AxisOf(layout, axis);
    std::int64_t max = CoordOf(MaxTopLeft({colCount_ - 1, rowCount_ - 1}, layout), axis);
    std::int32_t bar = axis == TGridAxis::Horz ? SB_HORZ : SB_VERT;
    if (a.FixedCount < max) {
        std::int64_t scale = BarScale(axis);
        TScrollInfo info;
        info.Mask = SIF_RANGE | SIF_PAGE;
        info.Min = static_cast<std::int32_t>(a.FixedCount / scale);
        info.Max = static_cast<std::int32_t>((a.CellCount - 1) / scale);
        info.Page = static_cast<std::uint32_t>(std::max<std::int64_t>((a.LastFullCell - a.FirstCell + 1) / scale, 1));
        SetScrollInfo(window, bar, info, true);
        ShowScrollBar(window, bar, true);
    } else {
        ShowScrollBar(window, bar, false);
    }
    // A first cell beyond the new maximum is pulled back, with one Update before the first such
    // change.
    if (CoordOf(old, axis) > max) {
        if (!updated) {
            Update();
            updated = true;
        }
        SetFirstCell(axis, max);
    }
}

bool TkxCustomGrid::AtFirstScrollableCells() const {
    return topLeft_.X == fixedCols_ && topLeft_.Y == fixedRows_;
}

void TkxCustomGrid::UpdateScrollRange() {
    if (scrollBars_ == ssNone || !HandleAllocated()) return;
    // A grid that no screen shows still scrolls, pages and is pictured within
    // the client area that its bars leave, so its bars follow its counts and
    // sizes too. While TopLeft is on the first scrollable cells, laying them
    // out pulls nothing back, and its outcome does not depend on when it is
    // done: it waits until the layout is next read, so that a view that is
    // never looked at costs no more for having bars.
    if (!Showing() && AtFirstScrollableCells()) {
        scrollBarsDeferred_ = true;
        return;
    }
    LayOutScrollBarsAsShown();
}

void TkxCustomGrid::CatchUpScrollBars() const {
    // The grid is never a const object: const here means that the reader
    // sees no move, which holds since deferred bars never move TopLeft.
    if (scrollBarsDeferred_) const_cast<TkxCustomGrid*>(this)->LayOutScrollBarsAsShown();
}

void TkxCustomGrid::LayOutScrollBarsAsShown() {
    // The flag is cleared first, so the ComputeLayout calls made below do not start another
    // layout.
    scrollBarsDeferred_ = false;
    if (scrollBars_ == ssNone || !HandleAllocated()) return;
    HWND window = Handle();
    const bool horizontal = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
    const bool vertical = scrollBars_ == ssVertical || scrollBars_ == ssBoth;
    // The client size without the bars.
    std::int32_t width = ClientWidth();
    std::int32_t height = ClientHeight();
    // Sizes are taken back to those without the bars that are currently shown.
    if (horizontal && IsScrollBarVisible(window, SB_HORZ)) height += GetSystemMetrics(SM_CYHSCROLL);
    if (vertical && IsScrollBarVisible(window, SB_VERT)) width += GetSystemMetrics(SM_CXVSCROLL);
    TCellCoord old = topLeft_;
    // Showing or hiding a bar resizes the window; the WM_SIZE that comes of it
    // must not start another run meanwhile.
    TScrollStyle saved = scrollBars_;
    scrollBars_ = ssNone;
    try {
        bool updated = false;
        // Horizontal first. Showing that bar can shrink the height, so the height is read again
        // before the vertical bar; if the vertical bar changed the width, the horizontal one is
        // done once more.
        if (horizontal) UpdateAxisRange(TGridAxis::Horz, width, height, old, updated);
        height = ClientHeight();
        if (vertical) UpdateAxisRange(TGridAxis::Vert, width, height, old, updated);
        if (ClientWidth() != width) {
            width = ClientWidth();
            if (horizontal) UpdateAxisRange(TGridAxis::Horz, width, height, old, updated);
        }
    } catch (...) {
        // Whatever fails, the style is restored before the error goes on.
        scrollBars_ = saved;
        throw;
    }
    scrollBars_ = saved;
    UpdateScrollPos();
    // Clamping may have moved the top-left; the content follows.
    if (topLeft_ != old) TopLeftMoved(old);
}

void TkxCustomGrid::ScrollByBar(std::int32_t bar, std::int32_t code) {
    // The bar's own position and page are read before the layout.
    CatchUpScrollBars();
    const TGridAxis axis = bar == SB_HORZ ? TGridAxis::Horz : TGridAxis::Vert;
    // Right to left the horizontal bar runs the other way (see UpdateScrollPos):
    // each command does what its mirror does left to right.
    const bool mirrored = axis == TGridAxis::Horz && UseRightToLeftAlignment();
    if (mirrored) {
        switch (code) {
            case SB_LINEUP: code = SB_LINEDOWN; break;
            case SB_LINEDOWN: code = SB_LINEUP; break;
            case SB_PAGEUP: code = SB_PAGEDOWN; break;
            case SB_PAGEDOWN: code = SB_PAGEUP; break;
            case SB_TOP: code = SB_BOTTOM; break;
            case SB_BOTTOM: code = SB_TOP; break;
            default: break;
        }
    }
    TScrollInfo info;
    info.Mask = SIF_ALL;
    if (HandleAllocated()) GetScrollInfo(Handle(), bar, info);
    // Thumb tracking reports its live position in TrackPos.
    std::int64_t pos = code == SB_THUMBTRACK ? info.TrackPos : info.Pos;
    // A thumb at the end reaches the last page.
    if (pos + static_cast<std::int64_t>(info.Page) > info.Max) pos = info.Max;

    if (Visible() && CanFocus() && TabStop() && !ComponentState().Contains(csDesigning)) SetFocus();

    TGridLayout layout = ComputeLayout();
    TCellCoord maxTopLeft = MaxTopLeft({colCount_ - 1, rowCount_ - 1}, layout);
    const TGridAxisLayout& a = AxisOf(layout, axis);
    const std::int64_t max = CoordOf(maxTopLeft, axis);
    const std::int64_t first = a.FirstCell;
    auto step = [&](std::int64_t v) -> std::int64_t {
        switch (code) {
            case SB_LINEUP: return v - 1;
            case SB_LINEDOWN: return v + 1;
            // A page up moves to the first cell that would show the current first cell as its last
            // full cell, by at least 1.
            case SB_PAGEUP: return v - std::max<std::int64_t>(first - CoordOf(MaxTopLeft(topLeft_, layout), axis), 1);
            case SB_PAGEDOWN: return v + std::max<std::int64_t>(a.LastFullCell - first, 1);
            case SB_THUMBPOSITION:
            // The thumb position is scaled back to cells; mirrored, pos equal to the fixed count
            // maps to max.
            case SB_THUMBTRACK: return mirrored ? a.FixedCount + max - pos : SatMul(pos, BarScale(axis));
            case SB_TOP: return a.FixedCount;
            case SB_BOTTOM: return max;
            default: return v;
        }
    };
    std::int64_t v = first;
    std::int64_t previous = 0;
    // Steps again while it lands on a cell of size 0 or less strictly between the fixed count and
    // max, so a line move skips hidden cells; it stops when a step makes no progress.
    do {
        previous = v;
        v = step(v);
    } while (a.FixedCount < v && v < max && CellExtent(axis, v) <= 0 && v != previous);
    v = std::max(a.FixedCount, std::min(max, v));
    TCellCoord target = topLeft_;
    if (axis == TGridAxis::Horz)
        target.X = static_cast<std::int32_t>(v);
    else
        target.Y = v;
    if (target != topLeft_) MoveTopLeft(target.X, target.Y);
}

// ---- counts

void TkxCustomGrid::RepairCurrent() {
    // Pulls the current cell inside the counts, then collapses the anchor onto it.
    TCellCoord c = current_;
    if (current_.X >= colCount_) c.X = colCount_ - 1;
    if (current_.Y >= rowCount_) c.Y = rowCount_ - 1;
    if (c != current_) MoveCurrent(c.X, c.Y, true, true);
    if (anchor_ != c) MoveCurrent(c.X, c.Y, true, true);
    // A descendant may refuse the cell; the current cell still never stays
    // outside the counts, where nothing could paint or move it.
    if (current_.X >= colCount_ || current_.Y >= rowCount_) current_ = c;
    if (anchor_.X >= colCount_ || anchor_.Y >= rowCount_) anchor_ = current_;
}

void TkxCustomGrid::ChangeCounts(std::int32_t newColCount, std::int64_t newRowCount) {
    const std::int32_t oldColCount = colCount_;
    const std::int64_t oldRowCount = rowCount_;
    // Repairing the current cell scrolls it into view within the bars of the
    // old counts, as it would have had they not been deferred.
    if (current_.X >= newColCount || current_.Y >= newRowCount || anchor_ != current_) CatchUpScrollBars();
    colCount_ = newColCount;
    rowCount_ = newRowCount;
    // A fixed count equal to the count would leave no scrollable cell.
    if (fixedCols_ >= newColCount) fixedCols_ = newColCount - 1;
    if (fixedRows_ >= newRowCount) fixedRows_ = newRowCount - 1;
    auto apply = [&] {
        RepairCurrent();
        Invalidate();
        UpdateScrollRange();
        CountsChanged(oldColCount, oldRowCount);
    };
    // On failure the old counts are restored and applied again so that the grid matches them; a
    // second failure is dropped and the first one is rethrown.
    try {
        apply();
    } catch (...) {
        colCount_ = oldColCount;
        rowCount_ = oldRowCount;
        try {
            apply();
        } catch (...) {
            // The first failure is the one to report.
        }
        Invalidate();
        throw;
    }
}

// ---- mouse

void TkxCustomGrid::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // The grid takes focus first. If it did not become the active control, capture is released and
    // the press goes no further.
    if (!ComponentState().Contains(csDesigning)) {
        TCustomForm* form = GetParentForm(this);
        if (CanFocus() || !form) {
            if (form)
                SetFocus();
            else
                wcl::SetFocus(Handle());
            if (!IsActiveControl()) {
                SetMouseCapture(false);
                return;
            }
        }
    }
    // A double click only fires DblClick.
    if (button == mbLeft && shift.Contains(ssDouble)) {
        DblClick();
    } else if (button == mbLeft) {
        if (gridState_ != gsNormal) return;
        TCellCoord c = CellAtPoint(x, y, ComputeLayout());
        // Presses on fixed cells, or outside the cells (-1), start no selection. The timer scrolls
        // while the drag leaves the view.
        if (c.X >= fixedCols_ && c.Y >= fixedRows_) {
            gridState_ = gsSelecting;
            SetTimer(Handle(), SelectTimerId, SelectTimerInterval);
            MoveCurrent(c.X, c.Y, true, true);
        }
    }
    try {
        TCustomControl::MouseDown(button, shift, x, y);
    } catch (const std::exception&) {
        // A failing OnMouseDown must not undo the selection the press began.
    }
}

void TkxCustomGrid::MouseMove(TShiftState shift, int x, int y) {
    // While selecting, the current cell follows the pointer up to one cell past the last full
    // cell, and the anchor moves with it.
    if (gridState_ == gsSelecting) {
        TGridLayout layout = ComputeLayout();
        TCellCoord c = CellAtPoint(x, y, layout);
        if (c.X >= fixedCols_ && c.Y >= fixedRows_ && c.X <= layout.Horz.LastFullCell + 1 &&
            c.Y <= layout.Vert.LastFullCell + 1 && c != anchor_)
            MoveCurrent(c.X, c.Y, true, true);
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TkxCustomGrid::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    try {
        // The final move is at the release point; the timer stops and Click fires. The state
        // returns to normal even if a handler throws.
        if (gridState_ == gsSelecting) {
            MouseMove(shift, x, y);
            if (HandleAllocated()) KillTimer(Handle(), SelectTimerId);
            Click();
        }
        TCustomControl::MouseUp(button, shift, x, y);
    } catch (...) {
        gridState_ = gsNormal;
        throw;
    }
    gridState_ = gsNormal;
}

bool TkxCustomGrid::DoMouseWheelDown(TShiftState shift, TPoint mousePos) {
    // When the base handler does not take the wheel, the current row moves by one within the
    // scrollable rows.
    if (!TCustomControl::DoMouseWheelDown(shift, mousePos) && current_.Y < rowCount_ - 1) SetRow(current_.Y + 1);
    return true;
}

bool TkxCustomGrid::DoMouseWheelUp(TShiftState shift, TPoint mousePos) {
    if (!TCustomControl::DoMouseWheelUp(shift, mousePos) && current_.Y > fixedRows_) SetRow(current_.Y - 1);
    return true;
}

void TkxCustomGrid::TimedScroll(TGridScrollDirections directions) {
    // Moves one cell per tick from the anchor in each direction asked, staying within the
    // scrollable cells.
    TCellCoord next = anchor_;
    if (directions.Contains(dsLeft) && anchor_.X > fixedCols_) --next.X;
    if (directions.Contains(dsRight) && anchor_.X < colCount_ - 1) ++next.X;
    if (directions.Contains(dsUp) && anchor_.Y > fixedRows_) --next.Y;
    if (directions.Contains(dsDown) && anchor_.Y < rowCount_ - 1) ++next.Y;
    if (next != anchor_) MoveCurrent(next.X, next.Y, true, true);
}

void TkxCustomGrid::CancelSelecting() {
    if (gridState_ == gsSelecting && HandleAllocated()) KillTimer(Handle(), SelectTimerId);
    gridState_ = gsNormal;
}

// ---- window

void TkxCustomGrid::CreateWnd() {
    TCustomControl::CreateWnd();
    // A new window starts at its size, as a sized window would report it.
    UpdateScrollRange();
}

void TkxCustomGrid::InitScrollBars() {
    HWND window = Handle();
    ShowScrollBar(window, SB_HORZ, scrollBars_ == ssHorizontal || scrollBars_ == ssBoth);
    ShowScrollBar(window, SB_VERT, scrollBars_ == ssVertical || scrollBars_ == ssBoth);
}

void TkxCustomGrid::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_SIZE: WMSize(message); break;
        case WM_KILLFOCUS: WMKillFocus(message); break;
        case WM_HSCROLL: WMHScroll(message); break;
        case WM_VSCROLL: WMVScroll(message); break;
        case WM_TIMER: WMTimer(message); break;
        case WM_CANCELMODE: WMCancelMode(message); break;
        case CM_CANCELMODE: CMCancelMode(message); break;
        case CM_CTL3DCHANGED: CMCtl3DChanged(message); break;
        case CM_SHOWINGCHANGED: CMShowingChanged(message); break;
        case CM_DESIGNHITTEST: CMDesignHitTest(message); break;
        default: TCustomControl::WndProc(message); break;
    }
}

void TkxCustomGrid::WMSize(TMessage& message) {
    TCustomControl::WndProc(message);
    UpdateScrollRange();
    // Right to left, every x position depends on the width, so the whole grid is repainted.
    if (UseRightToLeftAlignment()) Invalidate();
}

void TkxCustomGrid::WMKillFocus(TMessage& message) {
    TCustomControl::WndProc(message);
    InvalidateCells(CellSelection());
}

void TkxCustomGrid::WMHScroll(TMessage& message) { ScrollByBar(SB_HORZ, LoWord(message.WParam)); }

void TkxCustomGrid::WMVScroll(TMessage& message) { ScrollByBar(SB_VERT, LoWord(message.WParam)); }

// Only while selecting. A pointer before the fixed band scrolls back, and one past the last full
// cell scrolls on, on each axis.
void TkxCustomGrid::WMTimer(TMessage&) {
    if (gridState_ != gsSelecting) return;
    TPoint p = ScreenToClient(GetCursorPos());
    TGridLayout layout = ComputeLayout();
    TGridScrollDirections directions;
    std::int64_t x = LogicalX(p.X);
    if (x < layout.Horz.FixedEnd)
        directions.Include(dsLeft);
    else if (x > layout.Horz.FullEnd)
        directions.Include(dsRight);
    if (p.Y < layout.Vert.FixedEnd)
        directions.Include(dsUp);
    else if (p.Y > layout.Vert.FullEnd)
        directions.Include(dsDown);
    if (!directions.Empty()) TimedScroll(directions);
}

void TkxCustomGrid::WMCancelMode(TMessage& message) {
    TCustomControl::WndProc(message);
    CancelSelecting();
}

void TkxCustomGrid::CMCancelMode(TMessage& message) {
    TCustomControl::WndProc(message);
    CancelSelecting();
}

void TkxCustomGrid::CMCtl3DChanged(TMessage& message) {
    TCustomControl::WndProc(message);
    // The frame belongs to the window, so a new window is made.
    if (HandleAllocated()) RecreateWnd();
}

void TkxCustomGrid::CMShowingChanged(TMessage& message) {
    TCustomControl::WndProc(message);
    // Lays out the ranges that were deferred while the grid was hidden.
    if (Showing()) UpdateScrollRange();
}

void TkxCustomGrid::CMDesignHitTest(TMessage& message) {
    // At design time the grid takes the mouse only while it is selecting.
    if (ComponentState().Contains(csDesigning))
        message.Result = gridState_ != gsNormal ? 1 : 0;
    else
        TCustomControl::WndProc(message);
}

}  // namespace kxcontrol
