/*
 * Keeps the hex editor's undo history as packed records in one byte vector, newest last, in the
 * narrow or wide form that the header describes. AddUndo snapshots the editor's caret, mode flags,
 * selection and the bytes an edit will overwrite, picks the form from the largest number it must
 * store, and trims the oldest records to the editor's MaxUndo before appending. DropOldestUndo
 * walks forward from the first record's leading length; AttachSelection walks back from the newest
 * record's trailing length. Suspension and the record count are shared state that all three
 * consult.
 */
#include "KXHUndoStorage.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "KXHexEditor.h"

namespace kxcontrol {

// Indexed by kind value, so the order must follow TKXHUndoKind.
const char* const UndoKindTexts[kUndoKindCount] = {
    "Change Byte(s)", "Remove Data",     "Insert Buffer",         "Replace",        "Append Buffer", "Insert Nibble",
    "Delete Nibble",  "Convert",         "Cursor movement",       "Multiple Modification", "All data saved",
};

namespace {

constexpr const char* kOutOfDataBounds = "Data position/length out of data bounds";
// The largest number the narrow form's 32-bit fields hold as a signed value.
constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();

// Little-endian: byte 0 gets the lowest eight bits.
void Put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void Put64(std::uint8_t* at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Builds from the highest byte down, reversing Put32.
std::uint32_t Get32(const std::uint8_t* at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

std::uint64_t Get64(const std::uint8_t* at) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | at[i];
    return value;
}

// Where the fields of one form lie.
struct Layout {
    bool Wide;
    std::int64_t Head() const { return Wide ? kWideUndoHeadSize : kUndoHeadSize; }
    std::int64_t Number() const { return Wide ? 8 : 4; }
    std::int64_t Caret() const { return Wide ? 16 : 8; }
    std::int64_t Position() const { return Wide ? 24 : 12; }
    std::int64_t Count() const { return Wide ? 32 : 16; }
    std::int64_t Replaced() const { return Wide ? 40 : 20; }
    std::int64_t Translation() const { return Wide ? 48 : 24; }
    std::int64_t Unit() const { return Wide ? 49 : 25; }
    // Three numbers: 12 bytes narrow, 24 wide.
    std::int64_t Selection() const { return 3 * Number(); }
    // The trailing length: 4 bytes narrow; 8 bytes of length plus the 4-byte marker wide.
    std::int64_t Tail() const { return Wide ? 12 : 4; }

    void PutNumber(std::uint8_t* at, std::int64_t value) const {
        if (Wide)
            Put64(at, static_cast<std::uint64_t>(value));
        else
            Put32(at, static_cast<std::uint32_t>(value));
    }
    // The length goes at both ends so records can be walked from either side; the wide form puts
    // kWideMarker in the leading slot a narrow length would take.
    void PutLength(std::uint8_t* record, std::int64_t length) const {
        if (Wide) {
            Put32(record, kWideMarker);
            Put64(record + 8, static_cast<std::uint64_t>(length));
            Put64(record + length - 12, static_cast<std::uint64_t>(length));
            Put32(record + length - 4, kWideMarker);
        } else {
            Put32(record, static_cast<std::uint32_t>(length));
            Put32(record + length - 4, static_cast<std::uint32_t>(length));
        }
    }
};

// The length of the record that starts at 'at' with 'available' bytes
// there; -1 when those bytes cannot start a record.
std::int64_t LengthAt(const std::uint8_t* at, std::int64_t available) {
    if (available < 4) return -1;
    const std::uint32_t head = Get32(at);
    std::int64_t length;
    // A wide record needs 16 bytes before its 64-bit length at offset 8 can be read.
    if (head == kWideMarker) {
        if (available < 16) return -1;
        const std::uint64_t wide = Get64(at + 8);
        if (wide > static_cast<std::uint64_t>(available)) return -1;
        length = static_cast<std::int64_t>(wide);
        // The smallest wide record is 53 head bytes, one data byte and the 12-byte tail: 66.
        if (length < kWideUndoHeadSize + 1 + 12) return -1;
    } else {
        length = head;
        if (length < kMinUndoRecord) return -1;
    }
    return length > available ? -1 : length;
}

}  // namespace

// Also lifts any suspension and gives the vector's memory back.
void TKXHUndoStorage::Clear() {
    bytes_.clear();
    bytes_.shrink_to_fit();
    recordCount_ = 0;
    suspendCount_ = 0;
    newestText_.clear();
}

// A negative size is taken as 0.
void TKXHUndoStorage::SetSize(std::int64_t size) {
    bytes_.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
    if (size < kMinUndoRecord) recordCount_ = 0;
}

void TKXHUndoStorage::AddUndo(TKXHUndoKind kind, std::int64_t position, std::int64_t count,
                              std::int64_t replacedCount, std::string_view text) {
    // While suspended nothing is recorded, and the newest text keeps its old value.
    if (suspendCount_ >= 1) return;
    // The kind is checked too, since it indexes UndoKindTexts and shifts into the flags.
    if (position < 0 || count < 0 || replacedCount < 0 || kind >= kUndoKindCount)
        throw EKXHexEditor(kOutOfDataBounds);
    TCustomKXHexEditor& ed = owner_;
    const std::int64_t dataSize = ed.GetDataSize();

    // What the kind saves; every record keeps at least one byte.
    std::int64_t saveFrom = position, saveCount = 0, dataBytes = 1;
    switch (kind) {
        case ukChangeBytes:
        case ukRemoveData:
        case ukConvert: saveCount = count; break;
        case ukReplace: saveCount = replacedCount; break;
        case ukInsertNibble:
        case ukDeleteNibble: saveCount = 1; break;
        case ukAllDataSaved:
            saveFrom = 0;
            saveCount = dataSize;
            count = dataSize;
            break;
        // Insert, append and cursor kinds save no bytes; their record still carries one
        // placeholder byte.
        default: break;
    }
    // Bytes past the end are not there to save.
    if (kind != ukMultipleModification)
        saveCount = std::max<std::int64_t>(0, std::min(saveCount, dataSize - std::min(saveFrom, dataSize)));
    std::string_view note;
    if (kind == ukMultipleModification) {
        // One length byte and then the note, so the note is held to 255 bytes.
        note = text.substr(0, 255);
        dataBytes = 1 + static_cast<std::int64_t>(note.size());
    } else {
        dataBytes = std::max<std::int64_t>(1, saveCount);
    }

    newestText_ = text.empty() ? std::string(UndoKindTexts[kind]) : std::string(text);

    // The editor's view before the edit.
    const std::int64_t caret = kind == ukCursorMovement ? position : ed.PositionAtCell(ed.Col(), ed.Row());
    const bool inChar = ed.inCharField_;
    std::uint32_t flags = std::uint32_t{1} << kind;
    // CellAtPosition gives the first nibble's column; a caret one column to its right stands on
    // the second nibble.
    if (!inChar && ed.Col() != ed.CellAtPosition(caret, false).X) flags |= rfSecondNibble;
    if (inChar) flags |= rfCharField;
    if (ed.insertMode_) flags |= rfInsertMode;
    if (ed.UnicodeChars()) flags |= rfUnicode;
    if (ed.UnicodeBigEndian()) flags |= rfBigEndian;
    if (ed.modified_) flags |= rfModified;
    if (ed.selStart_ >= 0) flags |= rfSelection;
    if (!text.empty()) flags |= rfDescription;
    // The change marks of the bytes these kinds overwrite are kept so that undo can restore them.
    if (kind == ukChangeBytes || kind == ukInsertNibble || kind == ukDeleteNibble || kind == ukMultipleModification) {
        if (ed.IsChanged(position)) flags |= rfByte0Marked;
        if (kind == ukChangeBytes && count == 2 && ed.IsChanged(position + 1)) flags |= rfByte1Marked;
    }

    auto recordLength = [&](const Layout& form) {
        std::int64_t length = form.Head() + dataBytes + form.Tail();
        if (flags & rfDescription) length += static_cast<std::int64_t>(text.size()) + 4;
        if (flags & rfSelection) length += form.Selection();
        return length;
    };
    // AttachSelection later stores position + count - 1, so the form must be wide enough for it.
    const std::int64_t attached = kind == ukCursorMovement ? position + count : 0;
    const std::int64_t widest = std::max({caret, position, count, replacedCount, attached, ed.selBeginPosition_,
                                          ed.selEndPosition_, ed.selStart_, recordLength(Layout{false})});
    // A position of 3,000,000,000 exceeds kMax32, so the whole record takes the wide form.
    const Layout form{widest > kMax32};
    if (form.Wide) flags |= rfWide;
    const std::int64_t length = recordLength(form);

    // Trimmed before the new record goes on, so at least the newest stays.
    while (ed.MaxUndo() > 0 && recordCount_ > 0 && Size() > ed.MaxUndo()) DropOldestUndo();

    const std::int64_t start = Size();
    bytes_.resize(static_cast<std::size_t>(start + length));
    ++recordCount_;
    // Taken after the resize, which may move the vector's memory.
    std::uint8_t* r = bytes_.data() + start;
    // The flags sit at offset 4 in both forms.
    Put32(r + 4, flags);
    form.PutNumber(r + form.Caret(), caret);
    form.PutNumber(r + form.Position(), position);
    form.PutNumber(r + form.Count(), count);
    form.PutNumber(r + form.Replaced(), replacedCount);
    r[form.Translation()] = ed.Translation();
    // Written as 32 bits in both forms.
    Put32(r + form.Unit(), static_cast<std::uint32_t>(ed.BytesPerUnit()));

    std::uint8_t* data = r + form.Head();
    if (kind == ukMultipleModification) {
        data[0] = static_cast<std::uint8_t>(note.size());
        std::memcpy(data + 1, note.data(), note.size());
    } else if (saveCount > 0) {
        std::memcpy(data, ed.DataStorage().Memory() + saveFrom, static_cast<std::size_t>(saveCount));
    }

    std::uint8_t* tail = data + dataBytes;
    if (flags & rfDescription) {
        std::memcpy(tail, text.data(), text.size());
        tail += text.size();
        // The text's length follows the text, so a reader walking back from the tail finds it
        // first.
        Put32(tail, static_cast<std::uint32_t>(text.size()));
        tail += 4;
    }
    if (flags & rfSelection) {
        // Written in the order begin, end, then selStart.
        form.PutNumber(tail, ed.selBeginPosition_);
        form.PutNumber(tail + form.Number(), ed.selEndPosition_);
        form.PutNumber(tail + 2 * form.Number(), ed.selStart_);
    }
    form.PutLength(r, length);

    // A cursor movement carries its selection, attached to the record just written.
    if (kind == ukCursorMovement) AttachSelection(position, count);
}

void TKXHUndoStorage::DropOldestUndo() {
    const std::int64_t length = LengthAt(bytes_.data(), Size());
    if (length < 0) {
        // Not a record: nothing after it can be trusted either.
        SetSize(0);
        recordCount_ = 0;
        return;
    }
    // Counted down first: the size setter may find no record left and say so.
    recordCount_ = std::max(0, recordCount_ - 1);
    bytes_.erase(bytes_.begin(), bytes_.begin() + length);
    // Keeps the bytes; when what remains is shorter than any record, the count drops to zero.
    SetSize(Size());
}

void TKXHUndoStorage::AttachSelection(std::int64_t position, std::int64_t count) {
    if (!HasRecords() || Size() < 4) return;
    const std::int64_t size = Size();
    // No narrow length equals kWideMarker, so the last four bytes decide the form.
    const bool wide = Get32(bytes_.data() + size - 4) == kWideMarker;
    const Layout form{wide};
    if (size < form.Tail()) return;
    const std::int64_t length = wide ? static_cast<std::int64_t>(Get64(bytes_.data() + size - 12))
                                     : static_cast<std::int64_t>(Get32(bytes_.data() + size - 4));
    // A trailing length that cannot be a record leaves the storage untouched.
    if (length < form.Head() + 1 + form.Tail() || length > size) return;
    const std::int64_t start = size - length;
    const std::uint32_t flags = Get32(bytes_.data() + start + 4);
    std::int64_t newLength = length;
    // The block is added only once; a record that already has one is overwritten in place.
    if (!(flags & rfSelection)) {
        newLength += form.Selection();
        bytes_.resize(static_cast<std::size_t>(start + newLength));
        // The old trailing length becomes the start of the selection block.
        std::memset(bytes_.data() + start + length - form.Tail(), 0, static_cast<std::size_t>(form.Tail()));
        Put32(bytes_.data() + start + 4, flags | rfSelection);
        // The length changed, so it is rewritten at both ends.
        form.PutLength(bytes_.data() + start, newLength);
    }
    std::uint8_t* r = bytes_.data() + start;
    // The record's caret becomes the attached position.
    form.PutNumber(r + form.Caret(), position);
    std::uint8_t* block = r + newLength - form.Tail() - form.Selection();
    form.PutNumber(block, position);
    // Position 100 and count 4 store begin 100 and end 103; a count of 0 stores end -1.
    form.PutNumber(block + form.Number(), count == 0 ? -1 : position + count - 1);
    form.PutNumber(block + 2 * form.Number(), position);
}

}  // namespace kxcontrol
