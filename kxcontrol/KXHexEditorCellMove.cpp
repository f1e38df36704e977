// Which cell may become the hex editor's current cell, and what a move
// does to the selection: the caret stays on the data (or on the append
// position in insert mode), never on the gap between the fields, and a move
// made while extending stretches the selection.

#include <algorithm>

#include <wcl/Messages.h>

#include "KXHexEditor.h"
#include "KXHexEditorFlags.h"

namespace kxcontrol {

namespace {

bool IsPressed(int key) { return wcl::GetKeyState(key) < 0; }

}  // namespace

bool TCustomKXHexEditor::CanSelectCell(std::int32_t col, std::int64_t row) {
    const std::int32_t firstCharCol = hexColumnCount_ + 3;
    if (GetDataSize() <= 0) {
        // Without data only position 0 of either field can hold the caret.
        if (col != 2 && !(col == firstCharCol && row == 2)) return false;
    } else {
        if (!CheckCellMove(col, row)) return false;
        if (col != Col() || row != Row()) {
            const bool columnChanged = col != Col();
            const bool rowChanged = row != Row();
            InvalidateEchoes(Col(), Row(), columnChanged, rowChanged);
            InvalidateEchoes(col, row, columnChanged, rowChanged);
        }
        if (extendSelection_)
            ExtendSelectionTo(col, row);
        else
            ResetSelection(true);
    }
    const wcl::TRect r = CellRect(col, row);
    if (r.IsEmpty())
        SetCaretPosition(-50, -50, -1);
    else
        SetCaretPosition(r.Left, r.Top, col);
    if (GetDataSize() > 0) SelectionChanged();
    return true;
}

bool TCustomKXHexEditor::CheckCellMove(std::int32_t col, std::int64_t row) {
    if (!checkCellMove_) return true;
    ScopedFlag checking(checkCellMove_, false);

    // The move that ends a drag is made as the drag's own: the selection it
    // made stays, also when the release lands where the caret cannot go.
    const bool leftButton = IsPressed(wcl::VK_LBUTTON) || releasingDrag_;
    if (!IsPressed(wcl::VK_SHIFT) && !leftButton) ResetSelection(true);
    // A cell the caret cannot take sends it elsewhere. For the mouse, where
    // that is the cell it holds nothing moves, so that a click past the data
    // selects nothing. A key moves there all the same: Shift+Ctrl+Right on
    // the last byte selects it, as Shift+Right and Shift+Ctrl+End do.
    auto redirect = [this, leftButton](const TCellCoord& cell) {
        if (cell != Current() || !leftButton) MoveTo(cell);
    };
    const std::int64_t size = GetDataSize();
    const std::int64_t p = PositionAtCell(col, row);
    const bool newInChar = inCharField_;
    if (p >= size && !(InsertMode() && p == size && (newInChar || col % 2 == 0))) {
        redirect(CellAtPosition(InsertMode() ? size : size - 1, GetInCharField()));
        return false;
    }
    if (col == hexColumnCount_ + 2) {
        if (leftButton) redirect({std::max(2, col - 1), row});
        return false;
    }
    return true;
}

void TCustomKXHexEditor::ExtendSelectionTo(std::int32_t col, std::int64_t row) {
    std::int64_t next = PositionAtCell(col, row);
    const std::int64_t cur = PositionAtCell(Col(), Row());
    if (selAnchor_ == -1) selAnchor_ = cur;
    if (!InsertMode()) {
        AlignRange(selAnchor_, next);
        SetSelection(selAnchor_, next);
        return;
    }
    // In insert mode positions are boundaries between bytes: the selection
    // covers the bytes between the anchor and the new boundary.
    auto restart = [&] {
        ResetSelection(true);
        selAnchor_ = next;
        extendSelection_ = true;
    };
    if (selAnchor_ == next) return restart();
    AlignToUnit(selAnchor_);
    AlignToUnit(next);
    if (selAnchor_ == next) return restart();
    if (selAnchor_ > next)
        SetSelection(selAnchor_ - bytesPerUnit_, next);
    else
        SetSelection(selAnchor_, next - bytesPerUnit_);
}

void TCustomKXHexEditor::InvalidateEchoes(std::int32_t col, std::int64_t row, bool rulerToo, bool offsetToo) {
    if (!HandleAllocated() || col < 2 || row < 2) return;
    const std::int32_t other = OtherFieldColumn(col);
    // A character stands for two nibble columns, four in unicode mode.
    const std::int32_t echoes = col > hexColumnCount_ + 2 ? (unicodeChars_ ? 4 : 2) : 1;
    for (std::int32_t c = other; c < other + echoes; ++c) {
        InvalidateCell(c, row);
        if (rulerToo && showRuler_) InvalidateCell(c, 0);
    }
    if (rulerToo && showRuler_) InvalidateCell(col, 0);
    if (offsetToo) InvalidateCell(0, row);
}

}  // namespace kxcontrol
