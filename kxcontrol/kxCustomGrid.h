#pragma once

// The grid on which the hex editor control is built: a window divided into
// columns and rows of cells that abut, with leading fixed columns and rows
// that never scroll, a current cell, the first shown scrollable cell of each
// axis (TopLeft) and scroll bars that count whole cells. It turns scroll-bar
// commands, mouse presses and drags, the wheel and a 60 ms timer into moves of
// the current cell and of the shown area; it paints nothing itself but gives
// the descendant the geometry of every cell.
//
// Rows are 64-bit: the hex editor shows one row per BytesPerRow bytes, so a
// large document has more rows than 32 bits hold. Columns stay 32-bit. Pixel
// sums over rows are 64-bit, and where the rows from UniformRowsFrom on all
// have DefaultRowHeight, layout, hit tests and scrolling compute over them in
// closed form: nothing walks every row.

#include <array>
#include <cstdint>

#include <wcl/Controls.h>
#include <wcl/Exception.h>
#include <wcl/Geometry.h>
#include <wcl/Messages.h>
#include <wcl/Sets.h>

namespace kxcontrol {

// A refused grid setting or operation; the grid is unchanged when it is raised.
class EInvalidGridOperation : public wcl::Exception {
public:
    using Exception::Exception;
    ~EInvalidGridOperation() override;
};

// A cell: X the column, Y the row.
struct TCellCoord {
    std::int32_t X = 0;
    std::int64_t Y = 0;
    friend constexpr bool operator==(const TCellCoord&, const TCellCoord&) = default;
};

// Column and row indexes, inclusive on all four sides.
struct TCellRange {
    std::int32_t Left = 0;
    std::int64_t Top = 0;
    std::int32_t Right = 0;
    std::int64_t Bottom = 0;
    friend constexpr bool operator==(const TCellRange&, const TCellRange&) = default;
};

enum class TGridAxis : std::uint8_t { Horz, Vert };

// The layout of one axis for a client extent. Pixels and indexes are 64-bit
// on both axes so that one record serves both; GridEnd and FullEnd never
// exceed Extent.
struct TGridAxisLayout {
    std::int64_t FixedEnd = 0;      // sum of the fixed cells: where the scrollable area begins
    std::int64_t GridEnd = 0;       // end of the last scrollable cell shown, whole or in part; at most Extent
    std::int64_t Extent = 0;        // the client width or height the layout is for
    std::int64_t LastFullCell = 0;  // last scrollable cell shown whole; FirstCell when none is
    std::int64_t FullEnd = 0;       // end of LastFullCell; FixedEnd when no cell is shown whole
    std::int64_t FixedCount = 0;    // FixedCols or FixedRows
    std::int64_t FirstCell = 0;     // LeftCol or TopRow
    std::int64_t CellCount = 0;     // ColCount or RowCount
    TGridAxis Axis = TGridAxis::Horz;  // whose size query measures the cells (CellExtent)
};

struct TGridLayout {
    TGridAxisLayout Horz;
    TGridAxisLayout Vert;
};

enum TGridState : std::uint8_t { gsNormal, gsSelecting };

enum TGridScrollDirection : std::uint8_t { dsLeft, dsRight, dsUp, dsDown };
// Bit values 1, 2, 4 and 8.
using TGridScrollDirections = wcl::TSet<TGridScrollDirection>;

class TkxCustomGrid : public wcl::TCustomControl {
    WCL_CLASS
public:
    // The timer that drives a selection drag beyond the shown cells.
    static constexpr std::uintptr_t SelectTimerId = 1;
    static constexpr wcl::UINT SelectTimerInterval = 60;

    explicit TkxCustomGrid(wcl::TComponent* owner);
    ~TkxCustomGrid() override;

    // ---- properties

    std::int32_t ColCount() const { return colCount_; }
    void SetColCount(std::int32_t value);
    std::int64_t RowCount() const { return rowCount_; }
    void SetRowCount(std::int64_t value);
    std::int32_t FixedCols() const { return fixedCols_; }
    void SetFixedCols(std::int32_t value);
    std::int64_t FixedRows() const { return fixedRows_; }
    void SetFixedRows(std::int64_t value);
    std::int32_t DefaultColWidth() const { return defaultColWidth_; }
    void SetDefaultColWidth(std::int32_t value);
    std::int32_t DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultRowHeight(std::int32_t value);
    std::int32_t Col() const { return current_.X; }
    void SetCol(std::int32_t value);
    std::int64_t Row() const { return current_.Y; }
    void SetRow(std::int64_t value);
    std::int32_t LeftCol() const { return topLeft_.X; }
    std::int64_t TopRow() const { return topLeft_.Y; }
    // Not clamped: the next UpdateScrollRange pulls a row beyond the last
    // useful one back while the vertical bar is enabled.
    void SetTopRow(std::int64_t value);
    wcl::TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(wcl::TBorderStyle value);
    wcl::TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(wcl::TScrollStyle value);

    TCellCoord Current() const { return current_; }
    TCellCoord Anchor() const { return anchor_; }
    TCellCoord TopLeft() const { return topLeft_; }
    TGridState GridState() const { return gridState_; }

    // ---- geometry (pure queries)

    void ComputeLayout(TGridLayout& layout) const;
    TGridLayout ComputeLayout() const;
    void ComputeLayoutFor(TGridLayout& layout, std::int32_t width, std::int32_t height) const;
    // The size query of an axis: GetColWidth or GetRowHeight; 0 for an index
    // outside the count, which the queries are never asked about.
    std::int32_t CellExtent(TGridAxis axis, std::int64_t index) const;
    // Column and row under a client point; each -1 when no cell is there.
    TCellCoord CellAtPoint(std::int32_t x, std::int32_t y, const TGridLayout& layout) const;
    // CellAtPoint with a fresh layout; both -1 when either is.
    TCellCoord MouseToCell(std::int32_t x, std::int32_t y) const;
    // Client rectangle of a range as shown; (0, 0, 0, 0) when nothing of it is.
    wcl::TRect BoxRect(std::int32_t left, std::int64_t top, std::int32_t right, std::int64_t bottom) const;
    wcl::TRect BoxRect(const TCellRange& range) const {
        return BoxRect(range.Left, range.Top, range.Right, range.Bottom);
    }
    wcl::TRect CellRect(std::int32_t col, std::int64_t row) const { return BoxRect(col, row, col, row); }
    // Per axis the smallest first cell that still shows coord whole at the far edge.
    TCellCoord MaxTopLeft(const TCellCoord& coord, const TGridLayout& layout) const;
    // The range spanned by Current and Anchor.
    TCellRange CellSelection() const;
    std::int64_t VisibleRowCount() const;
    bool IsActiveControl();
    // The parts of r1 and r2 that are not common to both, as up to four
    // rectangles (left, top, right, bottom bands); empty ones are (0, 0, 0, 0).
    static std::array<wcl::TRect, 4> DifferenceRects(const wcl::TRect& r1, const wcl::TRect& r2);
    // Brings the scroll bars in line as UpdateScrollRange does, whether or
    // not the grid is showing: shown only where cells do not fit, ranges and
    // pages from the grid, TopLeft pulled back within the last useful one.
    void LayOutScrollBarsAsShown();

    void WndProc(wcl::TMessage& message) override;

protected:
    // ---- what descendants override (in this order of slots)

    // The base sizes every column alike: Index is ignored.
    virtual void SetColWidth(std::int32_t index, std::int32_t value);
    virtual std::int32_t GetColWidth(std::int32_t index) const;
    virtual void SetRowHeight(std::int64_t index, std::int32_t value);
    virtual std::int32_t GetRowHeight(std::int64_t index) const;
    // False refuses the move: MoveCurrent then changes nothing.
    virtual bool CanSelectCell(std::int32_t col, std::int64_t row);
    // The first row from which every row is DefaultRowHeight high; the grid
    // computes over those rows without asking GetRowHeight of each. The base
    // answers FixedRows (the fixed rows are asked one by one); a descendant
    // whose scrollable rows differ in height answers RowCount.
    virtual std::int64_t UniformRowsFrom() const;

    virtual void CountsChanged(std::int32_t oldColCount, std::int64_t oldRowCount);
    virtual void TopLeftChanged();
    virtual void TimedScroll(TGridScrollDirections directions);
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();

    // ---- class-library operations overridden

    void MouseDown(wcl::TMouseButton button, wcl::TShiftState shift, int x, int y) override;
    void MouseMove(wcl::TShiftState shift, int x, int y) override;
    void MouseUp(wcl::TMouseButton button, wcl::TShiftState shift, int x, int y) override;
    bool DoMouseWheelDown(wcl::TShiftState shift, wcl::TPoint mousePos) override;
    bool DoMouseWheelUp(wcl::TShiftState shift, wcl::TPoint mousePos) override;
    void CreateWnd() override;
    void InitScrollBars() override;
    wcl::TRect FrameInsets() const override { return BorderFrame(borderStyle_); }

    // ---- message handlers; a descendant's own handler calls these

    virtual void WMSize(wcl::TMessage& message);
    virtual void WMKillFocus(wcl::TMessage& message);
    virtual void WMHScroll(wcl::TMessage& message);
    virtual void WMVScroll(wcl::TMessage& message);
    virtual void WMTimer(wcl::TMessage& message);
    virtual void WMCancelMode(wcl::TMessage& message);
    virtual void CMCancelMode(wcl::TMessage& message);
    virtual void CMCtl3DChanged(wcl::TMessage& message);
    virtual void CMShowingChanged(wcl::TMessage& message);
    virtual void CMDesignHitTest(wcl::TMessage& message);

    // ---- operations for descendants

    // Raises EInvalidGridOperation "Grid index out of range" for a cell
    // outside the counts; moves nothing when CanSelectCell refuses.
    void MoveCurrent(std::int32_t col, std::int64_t row, bool moveAnchor, bool show);
    // MoveCurrent, then Click (OnClick), also when the move was refused.
    void FocusCell(std::int32_t col, std::int64_t row, bool moveAnchor);
    void ScrollCellIntoView(const TCellCoord& coord);
    void MoveTopLeft(std::int32_t left, std::int64_t top);
    void TopLeftMoved(const TCellCoord& oldTopLeft);
    void ScrollContent(std::int64_t dx, std::int64_t dy, const TGridLayout& layout);
    void SelectionMoved(const TCellRange& oldRange);
    void InvalidateCell(std::int32_t col, std::int64_t row);
    void InvalidateCells(const TCellRange& range);
    // Maps the canvas for right-to-left painting, or back; BoxRect answers
    // unmirrored rectangles while the canvas is mapped.
    void SetPaintOrientation(bool rightToLeft);
    // The bars follow the counts and sizes whether or not the grid is
    // showing: its keys, scrolls and pictures all compute with the client
    // area that the bars leave. A grid that is not showing may defer the work
    // until its layout is next read (see CatchUpScrollBars).
    void UpdateScrollRange();
    void UpdateScrollPos();
    // One scroll-bar command (SB_LINEUP ... SB_BOTTOM) of wcl::SB_HORZ or wcl::SB_VERT.
    void ScrollByBar(std::int32_t bar, std::int32_t code);
    // Sets both counts and repairs the current cell, the scroll bars and the
    // view; on failure the old counts come back and the failure is raised on.
    void ChangeCounts(std::int32_t newColCount, std::int64_t newRowCount);
    // TopLeft := (FixedCols, FixedRows); Current and Anchor := TopLeft.
    void ResetPosition();
    void CancelSelecting();

private:
    void ComputeAxis(TGridAxisLayout& axis, std::int64_t extent) const;
    std::int64_t UniformFrom(TGridAxis axis) const;
    std::int64_t SumExtents(TGridAxis axis, std::int64_t from, std::int64_t to) const;
    std::int64_t FirstExceeding(TGridAxis axis, std::int64_t from, std::int64_t to, std::int64_t start,
                                std::int64_t limit, std::int64_t* edgeBefore) const;
    bool SpanExceeds(TGridAxis axis, std::int64_t from, std::int64_t to, std::int64_t limit,
                     std::int64_t& sum) const;
    std::int64_t AxisCellAt(std::int64_t n, const TGridAxisLayout& axis) const;
    std::int64_t AxisPos(std::int64_t index, const TGridAxisLayout& axis) const;
    bool AxisSpan(std::int64_t min, std::int64_t max, const TGridAxisLayout& axis, std::int64_t& start,
                  std::int64_t& end) const;
    std::int64_t AxisMaxFirst(std::int64_t s, const TGridAxisLayout& axis) const;
    std::int32_t LogicalX(std::int32_t x) const;
    wcl::TRect MirrorRect(const wcl::TRect& r) const;
    bool PaintMirrored() const;
    std::int64_t BarScale(TGridAxis axis) const;
    void UpdateAxisRange(TGridAxis axis, std::int32_t width, std::int32_t height, const TCellCoord& old,
                         bool& updated);
    void SetFirstCell(TGridAxis axis, std::int64_t value);
    bool AtFirstScrollableCells() const;
    // Lays out the bars that UpdateScrollRange deferred, if any. Const since
    // every read of the layout goes through it; it then changes only the
    // bars and the client size they leave, never TopLeft (see
    // UpdateScrollRange), so no read sees the grid move.
    void CatchUpScrollBars() const;
    void RepairCurrent();
    void Recreate();

    TCellCoord anchor_{1, 1};
    wcl::TBorderStyle borderStyle_ = wcl::bsSingle;
    std::int32_t colCount_ = 5;
    TCellCoord current_{1, 1};
    std::int32_t defaultColWidth_ = 64;
    std::int32_t defaultRowHeight_ = 24;
    std::int32_t fixedCols_ = 1;
    std::int64_t fixedRows_ = 1;
    std::int64_t rowCount_ = 5;
    wcl::TScrollStyle scrollBars_ = wcl::ssBoth;
    TCellCoord topLeft_{1, 1};
    TGridState gridState_ = gsNormal;
    // UpdateScrollRange left the bars of a grid that is not showing to be
    // laid out when the layout is next read.
    bool scrollBarsDeferred_ = false;
};

}  // namespace kxcontrol
