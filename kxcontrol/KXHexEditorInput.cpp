// The hex editor's mouse, wheel, focus and scrolling: a press outside the
// selection starts a new one that the drag extends; a press on the
// selection is armed and, released where it was pressed, collapses it; in
// insert mode points round to the boundaries between bytes.

#include <algorithm>

#include <wcl/Caret.h>
#include <wcl/Forms.h>
#include <wcl/Messages.h>

#include "KXHexEditor.h"
#include "KXHexEditorFlags.h"

namespace kxcontrol {

// Maps the point to a cell and, in insert mode only, rounds it to the nearest boundary between
// bytes, moving x, y and cell together. Hex columns run from 2 to hexColumnCount_ + 1 and
// character columns from hexColumnCount_ + 3 to LastColumn(). With charWidth_ 8 the half is 4, so
// a point 5 pixels into a middle cell becomes the point just past that cell's right edge, in the
// next cell.
void TCustomKXHexEditor::SnapToBoundary(std::int32_t& x, std::int32_t& y, TCellCoord& cell) const {
    cell = MouseToCell(x, y);
    // Overwrite mode keeps the cell as mapped, and a point off the cells (a negative coordinate)
    // is left for the callers to reject.
    if (!insertMode_ || cell.X < 0 || cell.Y < 0) return;
    const std::int32_t lastNibble = hexColumnCount_ + 1;
    const std::int32_t half = charWidth_ / 2;
    wcl::TRect r = CellRect(cell.X, cell.Y);
    // A field's last cell is left out here so that its right half is handled below as the start of
    // the next row.
    if (x >= r.Left + half && cell.X != lastNibble && cell.X != LastColumn()) {
        x = r.Right + 1;
        ++cell.X;
        r = CellRect(cell.X, cell.Y);
    }
    if ((cell.X == LastColumn() || cell.X == lastNibble) && x - r.Left > half) {
        // The right half of a row's last cell: the start of the next row.
        cell.X = cell.X == LastColumn() ? hexColumnCount_ + 3 : 2;
        y += DefaultRowHeight();
        x = CellRect(cell.X, cell.Y).Left;
        // The row can now lie past the last one; MouseUp checks the target against RowCount()
        // before moving there.
        ++cell.Y;
    }
}

// True when the point maps to a selected data byte. inCharField_ is saved and restored around
// PositionAtCell, so a hit test leaves the caret's field as it was.
bool TCustomKXHexEditor::PointInSelection(std::int32_t x, std::int32_t y) {
    if (selStart_ < 0 || GetDataSize() <= 0) return false;
    const TCellCoord cell = MouseToCell(x, y);
    // Columns and rows below 2 are the offset gutter and the ruler, which are never selected.
    if (cell.X < 2 || cell.Y < 2) return false;
    const bool inChar = inCharField_;
    const std::int64_t p = PositionAtCell(cell.X, cell.Y);
    inCharField_ = inChar;
    return p >= 0 && p < GetDataSize() && IsSelected(p);
}

bool TCustomKXHexEditor::MouseInSelection() {
    // Uses the pointer's current screen position, not an event's point, so MouseDown tests where
    // the pointer really is rather than the rounded point.
    const wcl::TPoint p = ScreenToClient(wcl::GetCursorPos());
    return PointInSelection(p.X, p.Y);
}

bool TCustomKXHexEditor::PointOnFixedCell(std::int32_t x, std::int32_t y) const {
    const TCellCoord cell = MouseToCell(x, y);
    return cell.X < 2 || cell.Y < 2;
}

// A press outside the selection on data cells goes to the grid. A press on the selection or on a
// fixed cell is not passed to the grid and only takes focus.
void TCustomKXHexEditor::MouseDown(wcl::TMouseButton button, wcl::TShiftState shift, int x, int y) {
    extendSelection_ = false;
    mouseDown_ = false;
    TCellCoord cell = MouseToCell(x, y);
    // Only the left button is rounded; the rounded cell is the one tested below.
    if (button == wcl::mbLeft) SnapToBoundary(x, y, cell);
    const bool onSelection = MouseInSelection();
    const bool gridHandled = !onSelection && !PointOnFixedCell(x, y);
    wcl::TCustomForm* form = wcl::GetParentForm(this);
    if (gridHandled) {
        TkxCustomGrid::MouseDown(button, shift, x, y);
    } else if (!ComponentState().Contains(wcl::csDesigning) && (CanFocus() || !form)) {
        if (form)
            SetFocus();
        else
            wcl::SetFocus(Handle());
    }
    // The form can already list this control as active while another form is the screen's active
    // one; the window then gets focus directly.
    if (form && form->ActiveControl() == this && wcl::Screen && wcl::Screen->ActiveForm() != form && HandleAllocated())
        wcl::SetFocus(Handle());
    // A left press on a data cell outside the selection drops the old selection and, unless it is
    // a double click, starts extending.
    if (button == wcl::mbLeft && !onSelection && cell.X >= 2 && cell.Y >= 2) {
        ResetSelection(true);
        if (!shift.Contains(wcl::ssDouble)) extendSelection_ = true;
    }
    // A press on the selection is armed with its point. MouseMove disarms it once the pointer
    // leaves that cell, and MouseUp collapses the selection only while it is still armed.
    if (button == wcl::mbLeft && onSelection) {
        mouseDownX_ = x;
        mouseDownY_ = y;
        mouseDown_ = true;
    }
    // OnMouseDown is raised here only for presses the grid did not take, and only once the control
    // has focus.
    if (!gridHandled && OnMouseDown && Focused()) OnMouseDown(this, button, shift, x, y);
}

void TCustomKXHexEditor::MouseMove(wcl::TShiftState shift, int x, int y) {
    // Only a drag with the left button alone is rounded.
    if (shift == wcl::TShiftState{wcl::ssLeft}) {
        TCellCoord cell;
        SnapToBoundary(x, y, cell);
    }
    TkxCustomGrid::MouseMove(shift, x, y);
    // Once the pointer leaves the pressed cell the press is a drag, which
    // does not collapse the selection.
    if (mouseDown_ && MouseToCell(x, y) != MouseToCell(mouseDownX_, mouseDownY_)) mouseDown_ = false;
    const bool idle = shift.Empty();
    SetCursor(idle && (PointInSelection(x, y) || PointOnFixedCell(x, y)) ? wcl::crArrow : wcl::crIBeam);
}

void TCustomKXHexEditor::MouseUp(wcl::TMouseButton button, wcl::TShiftState shift, int x, int y) {
    TCellCoord cell;
    SnapToBoundary(x, y, cell);
    {
        // releasingDrag_ is true during the grid's own release only when the grid was selecting;
        // ScopedFlag restores it even if the grid throws.
        ScopedFlag releasing(releasingDrag_, GridState() == gsSelecting);
        TkxCustomGrid::MouseUp(button, shift, x, y);
    }
    if (!mouseDown_) return;
    mouseDown_ = false;
    ResetSelection(true);
    // Rounded past the last row or outside the cells there is no cell to go to.
    const TCellCoord target = MouseToCell(x, y);
    if (target.X >= 0 && target.Y >= 0 && target.X < ColCount() && target.Y < RowCount())
        MoveCurrent(target.X, target.Y, true, true);
}

bool TCustomKXHexEditor::DoMouseWheelDown(wcl::TShiftState shift, wcl::TPoint mousePos) {
    if (!shift.Empty()) return TkxCustomGrid::DoMouseWheelDown(shift, mousePos);
    const std::int64_t visible = VisibleRowCount();
    // Scrolls one row less than a page. With RowCount() 100, 20 visible rows and TopRow() 90, the
    // top becomes min(80, 109) = 80. Any held modifier leaves the wheel to the grid.
    SetTopRow(std::min(std::max<std::int64_t>(2, RowCount() - visible), TopRow() + visible - 1));
    UpdateCaretPos();
    return true;
}

bool TCustomKXHexEditor::DoMouseWheelUp(wcl::TShiftState shift, wcl::TPoint mousePos) {
    if (!shift.Empty()) return TkxCustomGrid::DoMouseWheelUp(shift, mousePos);
    // Row 2 is the first data row, so the top never goes above it.
    SetTopRow(std::max<std::int64_t>(2, TopRow() - VisibleRowCount() + 1));
    UpdateCaretPos();
    return true;
}

void TCustomKXHexEditor::Resize() {
    // Posted rather than done at once, so the caret is placed after the resize is processed;
    // HandleEditorMessage acts only on the WParam posted here.
    if (HandleAllocated()) wcl::PostMessage(Handle(), HXM_UPDATECARET, 7, 7);
    TkxCustomGrid::Resize();
}

bool TCustomKXHexEditor::CanFocus() const {
    if (!TkxCustomGrid::CanFocus()) return false;
    // At design time the form's state does not matter; at run time a parent form must be enabled
    // and visible.
    if (ComponentState().Contains(wcl::csDesigning)) return true;
    const wcl::TCustomForm* form = wcl::GetParentForm(this);
    return !form || (form->Enabled() && form->Visible());
}

void TCustomKXHexEditor::TopLeftChanged() {
    UpdateCaretPos();
    OnTopLeftChanged(this);
}

wcl::LRESULT TCustomKXHexEditor::DialogCode() const {
    wcl::LRESULT code = TkxCustomGrid::DialogCode() | wcl::DLGC_WANTARROWS | wcl::DLGC_WANTCHARS |
                        wcl::DLGC_WANTALLKEYS;
    // Tab is asked for only when wantTabs_ is set, and it is cleared otherwise, even if the grid
    // asked for it.
    return wantTabs_ ? code | wcl::DLGC_WANTTAB : code & ~wcl::DLGC_WANTTAB;
}

void TCustomKXHexEditor::WMKillFocus(wcl::TMessage& message) {
    TkxCustomGrid::WMKillFocus(message);
    wcl::HideCaret(Handle());
    // The caret is destroyed, not just hidden; WM_SETFOCUS makes it again. Painting depends on
    // focus, so the control is redrawn.
    wcl::DestroyCaret();
    extendSelection_ = false;
    Invalidate();
}

void TCustomKXHexEditor::WMHScroll(wcl::TMessage& message) {
    TkxCustomGrid::WMHScroll(message);
    UpdateCaretPos();
}

void TCustomKXHexEditor::WMVScroll(wcl::TMessage& message) {
    TkxCustomGrid::WMVScroll(message);
    UpdateCaretPos();
}

void TCustomKXHexEditor::WMTimer(wcl::TMessage& message) {
    // Auto-scroll ticks matter only while a drag selects. The point is rounded as in MouseMove, so
    // the check below sees the same cell.
    if (GridState() != gsSelecting) return;
    wcl::TPoint p = ScreenToClient(wcl::GetCursorPos());
    TCellCoord cell;
    SnapToBoundary(p.X, p.Y, cell);
    // Beyond the last column or row the drag does not scroll.
    if (cell.X != -1 && cell.Y != -1) TkxCustomGrid::WMTimer(message);
}

bool TCustomKXHexEditor::HandleEditorMessage(wcl::TMessage& message) {
    switch (message.Msg) {
        // The grid handles the focus first; then the caret is created and placed.
        case wcl::WM_SETFOCUS:
            TkxCustomGrid::WndProc(message);
            CreateCaretBitmap();
            UpdateCaretPos();
            Invalidate();
            return true;
        case wcl::WM_CHAR: TypeChar(static_cast<char16_t>(message.WParam)); return true;
        case HXM_UPDATECARET:
            // Any other WParam is swallowed without moving the caret.
            if (message.WParam == 7) UpdateCaretPos();
            return true;
        default: return false;
    }
}

}  // namespace kxcontrol
