// The hex editor's edits: each one is recorded first, so that a refused
// edit changes nothing, then changes the data and keeps the change marks,
// bookmarks, selection, caret and rows in step with it.

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "KXHexEditor.h"
#include "KXHexEditorFlags.h"

namespace kxcontrol {

namespace {

constexpr const char* kReadOnly = "Buffer is readonly";
constexpr const char* kCannotUndo = "Cannot update undo storage";
constexpr const char* kFixedFileSize = "Cannot change fixed filesize";
constexpr const char* kInvalidBookmark = "Invalid bookmark index";
constexpr const char* kOutOfDataBounds = "Data position/length out of data bounds";

void CheckCount(std::int64_t count) {
    if (count < 0) throw EKXHexEditor(kOutOfDataBounds);
}

// Takes the memory of an edit that adds bytes before the edit is recorded:
// the system refusing it then leaves no record of bytes never added, nor
// bookmarks moved for them.
void ReserveGrowth(TKXHMemoryStream& data, std::int64_t size, std::int64_t added) {
    if (added > std::numeric_limits<std::int64_t>::max() - size) throw std::bad_alloc();
    data.Reserve(size + added);
}

}  // namespace

// ---- undo recording

bool TCustomKXHexEditor::CanCreateUndo(TKXHUndoKind kind, std::int64_t count, std::int64_t replacedCount) {
    bool result = GetDataSize() > 0 || kind == ukInsertBuffer || kind == ukAppendBuffer || kind == ukAllDataSaved;
    if (result && IsFileSizeFixed()) {
        switch (kind) {
            case ukRemoveData:
            case ukInsertBuffer:
            case ukAppendBuffer:
            case ukInsertNibble:
            case ukDeleteNibble: result = false; break;
            case ukReplace: result = count == replacedCount; break;
            default: break;
        }
    }
    if (!result && kind == ukMultipleModification) result = count <= undoStorage_.RecordCount();
    return result;
}

void TCustomKXHexEditor::CreateUndo(TKXHUndoKind kind, std::int64_t position, std::int64_t count,
                                    std::int64_t replacedCount, std::string_view text) {
    if (readOnlyView_) throw EKXHexEditor(kReadOnly);
    if (!CanCreateUndo(kind, count, replacedCount)) throw EKXHexEditor(kCannotUndo);
    undoStorage_.AddUndo(kind, position, count, replacedCount, text);
    // Bookmarks follow the bytes they point at whether or not the edit is
    // recorded: a suspended recording still changes the data.
    switch (kind) {
        case ukRemoveData: ShiftBookmarks(position + count, -count); break;
        case ukInsertBuffer: ShiftBookmarks(position, count); break;
        case ukReplace: ShiftBookmarks(position + replacedCount, count - replacedCount); break;
        default: break;
    }
    modified_ = true;
}

// ---- raw access

void TCustomKXHexEditor::ReadBuffer(void* buffer, std::int64_t position, std::int64_t count) const {
    if (count > 0) std::memcpy(buffer, dataStorage_.Memory() + position, static_cast<std::size_t>(count));
}

void TCustomKXHexEditor::WriteBuffer(const void* buffer, std::int64_t position, std::int64_t count) {
    if (count > 0) std::memcpy(dataStorage_.Memory() + position, buffer, static_cast<std::size_t>(count));
}

// ---- change marks

void TCustomKXHexEditor::SetChanged(std::int64_t position, bool value) {
    if (InsertMode()) changeMarks_.clear();
    if (position < 0) return;
    const auto at = static_cast<std::size_t>(position);
    if (at < changeMarks_.size())
        changeMarks_.Set(at, value);
    else if (value) {
        changeMarks_.resize(at + 1, false);
        changeMarks_.Set(at, true);
    }
}

void TCustomKXHexEditor::CutChangeMarks(std::int64_t position) {
    if (position >= 0 && static_cast<std::uint64_t>(position) < changeMarks_.size())
        changeMarks_.resize(static_cast<std::size_t>(position));
}

// ---- bookmarks

void TCustomKXHexEditor::ToggleBookmark(std::int32_t index, std::int64_t position, bool inCharField) {
    if (index < 0 || index > 9) throw EKXHexEditor(kInvalidBookmark);
    TKXHBookmark& mark = bookmarks_[static_cast<std::size_t>(index)];
    mark.Position = mark.Position == position && mark.InCharField == inCharField ? -1 : position;
    mark.InCharField = inCharField;
    Invalidate();
    BookmarkChanged();
}

bool TCustomKXHexEditor::GotoBookmark(std::int32_t index) {
    if (index < 0 || index > 9) throw EKXHexEditor(kInvalidBookmark);
    const TKXHBookmark mark = bookmarks_[static_cast<std::size_t>(index)];
    if (mark.Position < 0) return false;
    ResetSelection(true);
    const std::int64_t size = GetDataSize();
    if (mark.Position >= size && !(InsertMode() && mark.Position == size)) {
        ToggleBookmark(index, -1, false);
        return false;
    }
    MoveTo(CellAtPosition(mark.Position, mark.InCharField));
    return true;
}

void TCustomKXHexEditor::ShiftBookmarks(std::int64_t position, std::int64_t delta) {
    if (position < 0) return;
    // Called before the edit: the size afterwards is the size now plus delta.
    const std::int64_t newSize = GetDataSize() + delta;
    bool matched = false;
    for (TKXHBookmark& mark : bookmarks_) {
        if (mark.Position < position) continue;
        matched = true;
        mark.Position += delta;
        if (mark.Position > newSize) mark.Position = -1;
    }
    if (matched) BookmarkChanged();
}

// ---- data steps

void TCustomKXHexEditor::InsertData(const void* buffer, std::int64_t size, std::int64_t position) {
    const std::int64_t old = GetDataSize();
    if (old == 0) {
        dataStorage_.SetPosition(0);
        changeMarks_.clear();
    }
    dataStorage_.SetSize(old + size);
    if (position < old) MoveData(position, position + size, old - position);
    if (buffer)
        WriteBuffer(buffer, position, size);
    else if (position < old)
        std::memset(dataStorage_.Memory() + position, 0, static_cast<std::size_t>(size));
    UpdateRowCount();
}

void TCustomKXHexEditor::AppendData(const void* buffer, std::int64_t size) {
    InsertData(buffer, size, GetDataSize());
}

void TCustomKXHexEditor::CaretToDataEnd() {
    const bool inChar = GetInCharField();
    const std::int64_t size = GetDataSize();
    MoveTo(CellAtPosition(InsertMode() ? size : std::max<std::int64_t>(size - 1, 0), inChar));
}

std::optional<TCellCoord> TCustomKXHexEditor::CellAfterRemoval(std::int64_t newSize, std::int32_t column,
                                                               std::int64_t row, bool inChar) {
    if (newSize == 0) return inChar ? TCellCoord{std::max(2, OtherFieldColumn(2)), 2} : TCellCoord{2, 2};
    if (PositionAtCell(column, row) >= newSize) return CellAtPosition(InsertMode() ? newSize : newSize - 1, inChar);
    if (column >= 0) return TCellCoord{column, row};
    return std::nullopt;
}

void TCustomKXHexEditor::RemoveRange(std::int64_t start, std::int64_t end, std::int32_t column, std::int64_t row) {
    const std::int64_t size = GetDataSize();
    const bool inChar = GetInCharField();
    if (end < size) MoveData(end, start, size - end);
    const std::int64_t newSize = size - (end - start);
    dataStorage_.SetSize(newSize);
    CutChangeMarks(newSize);

    UpdateRowCount();
    if (const std::optional<TCellCoord> cell = CellAfterRemoval(newSize, column, row, inChar)) MoveTo(*cell);
    ResetSelection(false);
    Invalidate();
}

// ---- edits

void TCustomKXHexEditor::ChangeByte(std::uint8_t oldByte, std::uint8_t newByte, std::int64_t position,
                                    std::int32_t, std::int64_t row, std::string_view text) {
    if (oldByte == newByte) return;
    if (position < 0 || position >= GetDataSize()) throw EKXHexEditor(kOutOfDataBounds);
    CreateUndo(ukChangeBytes, position, 1, 0, text);
    SetByte(position, newByte);
    if (!InsertMode()) SetChanged(position, true);
    const TCellCoord hex = CellAtPosition(position, false);
    InvalidateCell(hex.X, row);
    InvalidateCell(hex.X + 1, row);
    InvalidateCell(CellAtPosition(position, true).X, row);
    Changed();
}

void TCustomKXHexEditor::ChangeWord(std::uint16_t oldWord, std::uint16_t newWord, std::int64_t position,
                                    std::int32_t, std::int64_t row, std::string_view text) {
    if (oldWord == newWord) return;
    const std::int64_t size = GetDataSize();
    if (position < 0 || position >= size) throw EKXHexEditor(kOutOfDataBounds);
    // A trailing odd byte has no partner: only what is there is written and recorded.
    const std::int64_t count = std::min<std::int64_t>(2, size - position);
    std::uint8_t oldBytes[2], newBytes[2];
    std::memcpy(oldBytes, &oldWord, 2);
    std::memcpy(newBytes, &newWord, 2);
    if (std::memcmp(oldBytes, newBytes, static_cast<std::size_t>(count)) == 0) return;
    CreateUndo(ukChangeBytes, position, count, 0, text);
    WriteBuffer(newBytes, position, count);
    if (!InsertMode())
        for (std::int64_t i = 0; i < count; ++i) SetChanged(position + i, oldBytes[i] != newBytes[i]);
    const TCellCoord hex = CellAtPosition(position, false);
    for (std::int32_t i = 0; i < 4; ++i) InvalidateCell(hex.X + i, row);
    InvalidateCell(CellAtPosition(position, true).X, row);
    Changed();
}

void TCustomKXHexEditor::ChangeBytes(const void* buffer, std::int64_t position, std::int64_t count,
                                     std::string_view text) {
    CheckCount(count);
    if (count == 0) return;
    if (position < 0 || position > GetDataSize() - count) throw EKXHexEditor(kOutOfDataBounds);
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    const std::uint8_t* old = dataStorage_.Memory() + position;
    const auto n = static_cast<std::size_t>(count);
    if (std::memcmp(old, bytes, n) == 0) return;
    CreateUndo(ukChangeBytes, position, count, 0, text);
    // A byte written with the value it had keeps the mark it had.
    if (!InsertMode())
        for (std::size_t i = 0; i < n; ++i)
            if (old[i] != bytes[i]) SetChanged(position + static_cast<std::int64_t>(i), true);
    WriteBuffer(bytes, position, count);
    InvalidatePositions(position, position + count - 1);
    Changed();
}

void TCustomKXHexEditor::InsertBuffer(const void* buffer, std::int64_t size, std::int64_t position,
                                      std::string_view text, bool moveCaret) {
    CheckCount(size);
    dataStorage_.CheckDataBounds(position);
    // Nothing to insert: no record, and no empty range to select.
    if (size == 0) return;
    ReserveGrowth(dataStorage_, GetDataSize(), size);
    CreateUndo(ukInsertBuffer, position, size, 0, text);
    InsertData(buffer, size, position);
    CutChangeMarks(position);
    if (Enabled()) {
        const std::int64_t last = position + size - 1;
        SetSelectionFields(position, position, last);
        if (moveCaret) {
            MoveTo(CellAtPosition(std::max(last, position), GetInCharField()));
            SetSelectionFields(position, position, last);
        }
        Invalidate();
    }
    Changed();
}

void TCustomKXHexEditor::AppendBuffer(const void* buffer, std::int64_t size, std::string_view text, bool moveCaret) {
    CheckCount(size);
    if (!buffer || size == 0) return;
    const std::int64_t old = GetDataSize();
    ReserveGrowth(dataStorage_, old, size);
    CreateUndo(ukAppendBuffer, old, size, 0, text);
    CutChangeMarks(old);
    AppendData(buffer, size);
    if (moveCaret) MoveTo(CellAtPosition(old, GetInCharField()));
    SetSelectionFields(old, old, old + size - 1);
    Invalidate();
    Changed();
}

void TCustomKXHexEditor::ReplaceSelection(const void* buffer, std::int64_t size, std::string_view text,
                                          bool moveCaret) {
    CheckCount(size);
    if (selStart_ == -1) {
        InsertBuffer(buffer, size, GetSelStart(), text, moveCaret);
        return;
    }
    const bool inChar = GetInCharField();
    TEditRange range = GetEditRange();
    std::int64_t replaced = range.Finish - range.Start;
    if (IsFileSizeFixed()) {
        // The size cannot change: the replacement overwrites as many bytes
        // as it has, at most the selected ones, from the selection's start.
        size = std::min(size, replaced);
        if (size == 0) return;
        replaced = size;
        range.Finish = range.Start + size;
    }
    if (size > replaced) ReserveGrowth(dataStorage_, GetDataSize(), size - replaced);
    CreateUndo(ukReplace, range.Start, size, replaced, text);
    CutChangeMarks(range.Start);
    if (size == replaced) {
        // Same length: overwritten in place, nothing moves.
        if (buffer)
            WriteBuffer(buffer, range.Start, size);
        else
            std::memset(dataStorage_.Memory() + range.Start, 0, static_cast<std::size_t>(size));
        // The caret goes where removing the selected bytes would put it,
        // as it does for a replacement of another length.
        if (const std::optional<TCellCoord> cell =
                CellAfterRemoval(GetDataSize() - size, range.Cell.X, range.Cell.Y, inChar))
            MoveTo(*cell);
        ResetSelection(false);
    } else {
        RemoveRange(range.Start, range.Finish, range.Cell.X, range.Cell.Y);
        InsertData(buffer, size, range.Start);
        CutChangeMarks(range.Start);
    }
    if (moveCaret && size > 0) {
        const std::int64_t last = range.Start + size - 1;
        MoveTo(CellAtPosition(last, inChar));
        SetSelectionFields(last, range.Start, last);
    }
    Invalidate();
    Changed();
}

void TCustomKXHexEditor::DeleteSelection(std::string_view text) {
    const TEditRange range = GetEditRange();
    // The append position of insert mode holds no byte to remove.
    if (range.Start >= GetDataSize()) return;
    CreateUndo(ukRemoveData, range.Start, range.Finish - range.Start, 0, text);
    CutChangeMarks(range.Start);
    RemoveRange(range.Start, range.Finish, range.Cell.X, range.Cell.Y);
    Changed();
}

void TCustomKXHexEditor::DeleteAtCaret(bool backspace, std::string_view text) {
    const std::int64_t size = GetDataSize();
    const std::int64_t unit = bytesPerUnit_;
    const std::int64_t c = GetCurrentPosition();
    const std::int64_t u = c / unit * unit;
    std::int64_t from, count;
    if (!backspace) {
        // At the append position the caret stands after the last byte.
        if (u >= size || PositionAtCell(Col(), Row()) >= size) return;
        from = u;
        count = std::min(unit, size - u);
    } else {
        std::int64_t e = u;
        count = unit;
        if (InsertMode() && selStart_ == -1) {
            const std::int64_t p = PositionAtCell(Col(), Row());
            if (p == size && size % unit != 0) {
                e = p;
                count = 1;
            } else {
                e = p / unit * unit;
            }
        }
        if (e == 0) return;
        count = std::min(count, e);
        from = e - count;
    }
    const std::int32_t col = Col();
    const std::int64_t row = Row();
    const bool atEnd = backspace && from + count != u;
    CreateUndo(ukRemoveData, from, count, 0, text);
    // The marks of the bytes after the removed ones move down with them.
    changeMarks_.Erase(static_cast<std::size_t>(from), static_cast<std::size_t>(from + count));
    RemoveRange(from, from + count, col, row);
    if (backspace) {
        if (!atEnd)
            SeekPosition(from, 0);
        else if (Col() + 1 < ColCount())
            MoveTo({Col() + 1, Row()});
    }
    Changed();
}

void TCustomKXHexEditor::SetDataSize(std::int64_t newSize) {
    if (newSize < 0) throw EKXHexEditor(kOutOfDataBounds);
    const std::int64_t size = GetDataSize();
    if (newSize == size) return;
    if (size != 0 && newSize != 0 && IsFileSizeFixed()) throw EKXHexEditor(kFixedFileSize);
    ScopedFlag changing(sizeChanging_, true);
    // Taken now: fewer rows move the current cell into the new last row,
    // which drops a selection and leaves no trace of where the caret stood.
    const std::int64_t caret = PositionAtCell(Col(), Row());
    const std::int64_t selStart = selStart_, selBegin = selBeginPosition_, selEnd = selEndPosition_;
    if (newSize < size) {
        CreateUndo(ukRemoveData, newSize, size - newSize, 0, {});
    } else {
        ReserveGrowth(dataStorage_, size, newSize - size);
        CreateUndo(ukAppendBuffer, size, newSize - size, 0, {});
    }
    dataStorage_.SetSize(newSize);
    if (newSize < size) {
        // A later grow fills in new bytes, which were never overwritten.
        CutChangeMarks(newSize);
    } else if (growFillByte_ != 0) {
        std::memset(dataStorage_.Memory() + size, growFillByte_, static_cast<std::size_t>(newSize - size));
    }
    modified_ = true;
    UpdateRowCount();

    if (newSize < size) {
        KeepCaretAndSelectionWithin(newSize, caret, selStart, selBegin, selEnd, true);
        Invalidate();
    }
}

void TCustomKXHexEditor::KeepCaretAndSelectionWithin(std::int64_t newSize, std::int64_t caret,
                                                     std::int64_t selStart, std::int64_t selBegin,
                                                     std::int64_t selEnd, bool repaint) {
    // The caret stood past the new end: what it was on is gone, and so is
    // the selection it was part of; the caret goes to the new end.
    if (caret > newSize || (caret == newSize && !InsertMode())) {
        // Ends extending too, so the move does not stretch a selection.
        ResetSelection(repaint);
        // The field is the current column's, which fewer rows leave as it was.
        if (newSize == 0 && !InsertMode())
            MoveTo(CellAtPosition(0, GetInCharField()));
        else
            CaretToDataEnd();
        return;
    }
    // The caret stands where it stood; set after any move, which drops a
    // selection, the selection keeps what of it lies in the data.
    if (selStart < 0 || selBegin >= newSize)
        ResetSelection(repaint);
    else
        SetSelectionFields(std::min(selStart, newSize - 1), selBegin, std::min(selEnd, newSize - 1));
}

void TCustomKXHexEditor::ReplaceData(TKXHMemoryStream& bytes) {
    if (readOnlyView_) throw EKXHexEditor(kReadOnly);
    const std::int64_t size = GetDataSize();
    const std::int64_t newSize = bytes.Size();
    // A fixed size may be given to empty data, but new content of another
    // size, no content included, would change it.
    if (size != newSize && size != 0 && IsFileSizeFixed()) throw EKXHexEditor(kFixedFileSize);
    // Taken now: fewer rows move the current cell into the new last row,
    // which drops a selection and leaves no trace of where the caret stood.
    const std::int64_t caret = PositionAtCell(Col(), Row());
    const std::int64_t selStart = selStart_, selBegin = selBeginPosition_, selEnd = selEndPosition_;

    // Recording may be suspended by whoever runs this; it stays so.
    const std::int32_t suspended = undoStorage_.SuspendCount();
    undoStorage_.Clear();
    while (undoStorage_.SuspendCount() < suspended) undoStorage_.Suspend();
    dataStorage_.Swap(bytes);
    dataStorage_.SetPosition(0);
    changeMarks_.clear();
    bool bookmarksMoved = false;
    for (TKXHBookmark& mark : bookmarks_) {
        if (mark.Position > newSize) {
            mark.Position = -1;
            bookmarksMoved = true;
        }
    }
    modified_ = true;
    UpdateRowCount();

    KeepCaretAndSelectionWithin(newSize, caret, selStart, selBegin, selEnd, false);
    Invalidate();
    if (bookmarksMoved) BookmarkChanged();
    Changed();
}

}  // namespace kxcontrol
