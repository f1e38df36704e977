#pragma once

// The hex editor's undo records: one memory block of records, newest last,
// trimmed from the oldest end to the editor's MaxUndo bytes.
//
// A record (integers little-endian):
//   0  4  length L          12  4  position      24  1  translation
//   4  4  flags              16  4  count         25  4  bytes per unit
//   8  4  caret              20  4  replaced count 29  n  saved data (n >= 1)
// then, with rfDescription, the text and its 32-bit length; with
// rfSelection, the selection's start-anchor, begin and end as 32-bit values;
// and L again in the last 4 bytes, so records walk in both directions.
//
// A record whose positions, counts or length do not fit in 32 signed bits
// (documents beyond 2 GiB) is written in the wide form instead, marked by
// kWideMarker where the length would be and by rfWide in the flags:
//   0  4  kWideMarker       16  8  caret          40  8  replaced count
//   4  4  flags              24  8  position       48  1  translation
//   8  8  length L           32  8  count          49  4  bytes per unit
//                                                  53  n  saved data
// then the text and its 32-bit length as above, the selection as three
// 64-bit values, and at the end L as 64 bits followed by kWideMarker.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kxcontrol {

class TCustomKXHexEditor;

// The kind's value is also its bit number in a record's flags.
enum TKXHUndoKind : std::uint8_t {
    ukChangeBytes,
    ukRemoveData,
    ukInsertBuffer,
    ukReplace,
    ukAppendBuffer,
    ukInsertNibble,
    ukDeleteNibble,
    ukConvert,
    ukCursorMovement,
    ukMultipleModification,
    ukAllDataSaved,
};
inline constexpr int kUndoKindCount = 11;

// What each kind is called where an undo step is shown.
extern const char* const UndoKindTexts[kUndoKindCount];

// Record flags besides the kind's bit.
enum : std::uint32_t {
    rfByte0Marked = 0x800,
    rfByte1Marked = 0x1000,
    rfModified = 0x2000,
    rfSecondNibble = 0x4000,
    rfCharField = 0x8000,
    rfSelection = 0x10000,
    rfInsertMode = 0x20000,
    rfUnicode = 0x40000,
    rfBigEndian = 0x80000,
    rfDescription = 0x100000,
    rfWide = 0x200000,
};

// The header sizes of the two forms (up to the saved data).
inline constexpr std::int64_t kUndoHeadSize = 29;
inline constexpr std::int64_t kWideUndoHeadSize = 53;
// Stands where a narrow record has its length; no narrow length is negative.
inline constexpr std::uint32_t kWideMarker = 0xFFFFFFFFu;
// Anything shorter is no record: the smallest has a head, one data byte and
// the trailing length.
inline constexpr std::int64_t kMinUndoRecord = 30;

class TKXHUndoStorage {
public:
    explicit TKXHUndoStorage(TCustomKXHexEditor& owner) : owner_(owner) {}
    TKXHUndoStorage(const TKXHUndoStorage&) = delete;
    TKXHUndoStorage& operator=(const TKXHUndoStorage&) = delete;

    std::int32_t RecordCount() const { return recordCount_; }
    std::int32_t SuspendCount() const { return suspendCount_; }
    const std::string& NewestText() const { return newestText_; }

    std::int32_t Suspend() { return ++suspendCount_; }
    std::int32_t Resume() {
        if (suspendCount_ > 0) --suspendCount_;
        return suspendCount_;
    }
    void Clear();
    bool HasRecords() const { return recordCount_ > 0 && suspendCount_ < 1 && !bytes_.empty(); }

    // Appends one record of the editor's state before an edit. Raises
    // EKXHexEditor for a negative position or count.
    void AddUndo(TKXHUndoKind kind, std::int64_t position, std::int64_t count, std::int64_t replacedCount,
                 std::string_view text);
    // Removes the oldest record; a storage whose first record cannot be one
    // is emptied whole.
    void DropOldestUndo();
    // Gives the newest record a selection of count bytes from position, and
    // that position as its caret.
    void AttachSelection(std::int64_t position, std::int64_t count);

    // The records as stored.
    std::int64_t Size() const { return static_cast<std::int64_t>(bytes_.size()); }
    // As a stream's size; below the smallest record no record is left.
    void SetSize(std::int64_t size);
    const std::uint8_t* Memory() const { return bytes_.data(); }
    std::uint8_t* Memory() { return bytes_.data(); }

private:
    TCustomKXHexEditor& owner_;
    std::vector<std::uint8_t> bytes_;
    std::int32_t recordCount_ = 0;
    std::int32_t suspendCount_ = 0;
    std::string newestText_;
};

}  // namespace kxcontrol
