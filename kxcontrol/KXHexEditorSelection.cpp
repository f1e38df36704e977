// The hex editor's byte selection and the caret's position in the data.
// Every store of the selection goes through SetSelectionFields, which keeps
// each end inside the data.

#include <algorithm>
#include <limits>

#include "KXHexEditor.h"

namespace kxcontrol {

namespace {

// Keeps the hex editor's byte selection as an anchor (selStart_) plus an ordered begin and end,
// with -1 meaning no selection. SetSelection widens a range to whole units and stores it, then
// repaints only the rows whose selection edges moved. The getters fall back to the caret's cell
// while there is no anchor. SeekPosition, SetSelStart and SetSelEnd check or clamp positions
// against the data size before moving the caret.
constexpr const char* kInvalidSelStart = "Invalid selection start";
constexpr const char* kInvalidSelEnd = "Invalid selection end";

// a + b held at the ends of the 64-bit range instead of wrapping.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t sum;
    // Overflow needs both operands of one sign, so b's sign tells which end was passed.
    if (__builtin_add_overflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return sum;
}

}  // namespace

void TCustomKXHexEditor::SetSelectionFields(std::int64_t start, std::int64_t begin, std::int64_t end) {
    const std::int64_t last = GetDataSize() - 1;
    // With no data, last is -1 and every field becomes -1; with 10 bytes, an end of 15 becomes 9.
    auto clamp = [last](std::int64_t v) { return std::clamp<std::int64_t>(v, -1, std::max<std::int64_t>(last, -1)); };
    selEndPosition_ = clamp(end);
    selStart_ = clamp(start);
    selBeginPosition_ = clamp(begin);
}

void TCustomKXHexEditor::AlignRange(std::int64_t& a, std::int64_t& b) const {
    std::int64_t& low = a <= b ? a : b;
    std::int64_t& high = a <= b ? b : a;
    AlignToUnit(low);
    AlignToUnit(high);
    // Stretches high to the last byte of its unit: with 4-byte units and high aligned to 8, high
    // becomes 11, then is capped at the last byte.
    high = SaturatingAdd(high, bytesPerUnit_ - 1);
    if (high >= GetDataSize()) high = GetDataSize() - 1;
}

void TCustomKXHexEditor::InvalidatePositions(std::int64_t from, std::int64_t to) {
    // Without a window handle there is nothing to repaint; negative positions repaint from row 0.
    if (!HandleAllocated()) return;
    const wcl::TRect r = BoxRect(2, RowAtPosition(std::max<std::int64_t>(from, 0)), LastColumn(),
                                 RowAtPosition(std::max<std::int64_t>(to, 0)));
    wcl::InvalidateRect(Handle(), &r, false);
}

void TCustomKXHexEditor::SetSelection(std::int64_t start, std::int64_t finish) {
    AlignRange(start, finish);
    const std::int64_t oldBegin = selBeginPosition_, oldEnd = selEndPosition_;
    SetSelectionFields(start, std::min(start, finish), std::max(start, finish));
    // With no earlier selection the whole new range is repainted; otherwise only the rows between
    // the old and new begin, and between the old and new end.
    if (oldBegin < 0) {
        InvalidatePositions(selBeginPosition_, selEndPosition_);
    } else {
        InvalidatePositions(std::min(oldBegin, selBeginPosition_), std::max(oldBegin, selBeginPosition_));
        InvalidatePositions(std::min(oldEnd, selEndPosition_), std::max(oldEnd, selEndPosition_));
    }
    SelectionChanged();
}

void TCustomKXHexEditor::SelectToCell(std::int32_t fromCol, std::int64_t fromRow, std::int32_t toCol,
                                      std::int64_t toRow) {
    const std::int64_t p = PositionAtCell(toCol, toRow);
    // Without an anchor, the from cell becomes the anchor; otherwise the existing anchor is kept.
    if (selStart_ < 0)
        SetSelection(PositionAtCell(fromCol, fromRow), p);
    else
        SetSelection(selStart_, p);
}

std::int64_t TCustomKXHexEditor::GetSelStart() {
    return selStart_ < 0 ? PositionAtCell(Col(), Row()) : selStart_;
}

std::int64_t TCustomKXHexEditor::GetSelEnd() {
    if (selStart_ < 0) return PositionAtCell(Col(), Row());
    // Returns the end away from the anchor: start 5, begin 2, end 5 gives 2.
    return selEndPosition_ != selStart_ ? selEndPosition_ : selBeginPosition_;
}

void TCustomKXHexEditor::SetSelStart(std::int64_t value) {
    if (value < 0 || value >= GetDataSize()) throw EKXHexEditor(kInvalidSelStart);
    ResetSelection(true);
    MoveTo(CellAtPosition(value, GetInCharField()));
}

void TCustomKXHexEditor::SetSelEnd(std::int64_t value) {
    // -1 is accepted and only clears the selection, leaving the caret where it was.
    if (value < -1 || value >= GetDataSize()) throw EKXHexEditor(kInvalidSelEnd);
    ResetSelection(true);
    if (value >= 0) {
        const TCellCoord cell = CellAtPosition(value, GetInCharField());
        SelectToCell(Col(), Row(), cell.X, cell.Y);
    }
    SelectionChanged();
}

std::int64_t TCustomKXHexEditor::GetCurrentPosition() {
    // Empty data gives 0.
    return std::clamp<std::int64_t>(PositionAtCell(Col(), Row()), 0, std::max<std::int64_t>(0, GetDataSize() - 1));
}

std::int64_t TCustomKXHexEditor::SeekPosition(std::int64_t offset, std::int32_t origin) {
    std::int64_t p;
    switch (origin) {
        // Origin 0 is absolute, 1 is relative to the caret and 2 to the last byte; size 100,
        // origin 2, offset -10 gives 89.
        case 0: p = offset; break;
        case 1: p = SaturatingAdd(GetCurrentPosition(), offset); break;
        case 2: p = SaturatingAdd(GetDataSize() - 1, offset); break;
        default: p = GetCurrentPosition(); break;
    }
    // Empty data returns -1 without moving; otherwise the clamp keeps SetSelStart from throwing.
    if (GetDataSize() <= 0) return -1;
    p = std::clamp<std::int64_t>(p, 0, GetDataSize() - 1);
    SetSelStart(p);
    return p;
}

void TCustomKXHexEditor::ClampToData(std::int64_t& position) const {
    // Insert mode allows the position one past the last byte, where bytes are appended.
    if (position >= GetDataSize()) position = InsertMode() ? GetDataSize() : GetDataSize() - 1;
}

TCustomKXHexEditor::TEditRange TCustomKXHexEditor::GetEditRange() {
    // The change marks are cut by the edit once it has been allowed, so a
    // refused edit leaves them as they were.
    if (selStart_ < 0) {
        const std::int64_t start = PositionAtCell(Col(), Row());
        // The range is half-open: without a selection it is the one byte at the caret.
        return {start, start + 1, {Col(), Row()}};
    }
    return {selBeginPosition_, selEndPosition_ + 1, CellAtPosition(selBeginPosition_, GetInCharField())};
}

bool TCustomKXHexEditor::GetInCharField() {
    // Also without data: typing into an empty control acts in the field
    // the caret is in.
    PositionAtCell(Col(), Row());
    return inCharField_;
}

// Does nothing without data or when the caret is already in the requested field.
void TCustomKXHexEditor::SetInCharField(bool value) {
    if (GetDataSize() <= 0 || value == GetInCharField()) return;
    MoveTo({FieldSwapColumn(Col()), Row()});
}

}  // namespace kxcontrol
