// Random sequences of edits, settings, selections, undo trimming and damaged
// undo storage on one editor. A plain copy of the data follows every edit
// from what the edit was asked to do, or, where the editor picks the range
// (selection, caret), from the undo record the edit leaves; after each step
// the data, the change marks, the selection and the records must agree.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <wcl/FontMetrics.h>

#include "KXHexEditor.h"

using namespace kxcontrol;

namespace {

// Reports which agreement broke, then aborts so that the fuzzer records the input as a crash.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "edit sequence: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what) {
    if (!ok) Fail(what);
}

// Hands out the fuzz input byte by byte. Past its end every read gives 0, so a step may read as
// many arguments as it wants; More is what ends the run.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    // Combines two reads into 16 bits; the order in which the two reads run is left to the
    // compiler.
    std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | Byte() << 8); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// One undo record as WalkRecords decodes it. data points into the storage, so it is only valid
// until the storage next changes.
struct Record {
    std::int64_t length = 0;
    std::uint32_t flags = 0;
    std::int64_t position = 0, count = 0, replaced = 0;
    const std::uint8_t* data = nullptr;
    std::string text;
};

// Builds the value from the highest byte down, so at[0] is the least significant: the bytes 0x34
// 0x12 with bytes = 2 give 0x1234.
std::uint64_t ReadLE(const std::uint8_t* at, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | at[i];
    return v;
}

// Walks the storage and answers its newest record; every length must lead
// exactly to the end, and the trailing lengths back to the start.
Record WalkRecords(const TKXHUndoStorage& s) {
    Record newest;
    std::int64_t at = 0, count = 0;
    while (at < s.Size()) {
        const std::uint8_t* r = s.Memory() + at;
        // The head must fit before any of its fields is read.
        Check(s.Size() - at >= kMinUndoRecord, "record shorter than the smallest");
        // The first four bytes hold either the length itself or kWideMarker; in the wide form the
        // 64-bit length sits at offset 8.
        const bool wide = ReadLE(r, 4) == kWideMarker;
        Record rec;
        rec.length = static_cast<std::int64_t>(wide ? ReadLE(r + 8, 8) : ReadLE(r, 4));
        Check(rec.length >= kMinUndoRecord && rec.length <= s.Size() - at, "record length out of the storage");
        // The tail mirrors the head: the last four bytes are the marker or the short length, and a
        // wide record keeps its 64-bit length 12 bytes before its end.
        const bool tailWide = ReadLE(r + rec.length - 4, 4) == kWideMarker;
        Check(tailWide == wide, "head and tail of a record disagree on its form");
        Check(static_cast<std::int64_t>(wide ? ReadLE(r + rec.length - 12, 8) : ReadLE(r + rec.length - 4, 4)) ==
                  rec.length,
              "trailing length differs");
        rec.flags = static_cast<std::uint32_t>(ReadLE(r + 4, 4));
        Check(((rec.flags & rfWide) != 0) == wide, "wide flag and form disagree");
        const int w = wide ? 8 : 4;
        // The position, count and replaced fields follow one another, each w bytes wide, from
        // offset 12 (narrow) or 24 (wide).
        const std::uint8_t* f = r + (wide ? 24 : 12);
        rec.position = static_cast<std::int64_t>(ReadLE(f, w));
        rec.count = static_cast<std::int64_t>(ReadLE(f + w, w));
        rec.replaced = static_cast<std::int64_t>(ReadLE(f + 2 * w, w));
        rec.data = r + (wide ? kWideUndoHeadSize : kUndoHeadSize);
        if (rec.flags & rfDescription) {
            // The description sits in front of the trailing length and, when rfSelection is set,
            // in front of three selection values of w bytes. Its own 4-byte length comes just
            // before those, and the text takes the d bytes before that.
            std::int64_t tail = rec.length - (wide ? 12 : 4) - ((rec.flags & rfSelection) ? 3 * w : 0);
            const auto d = static_cast<std::int64_t>(ReadLE(r + tail - 4, 4));
            rec.text.assign(reinterpret_cast<const char*>(r + tail - 4 - d), static_cast<std::size_t>(d));
        }
        // Records are walked oldest first, so the last one read is the newest.
        newest = rec;
        at += rec.length;
        ++count;
    }
    Check(count == s.RecordCount(), "record count differs from the records");
    return newest;
}

class Harness {
public:
    // Each input gets a fresh editor with empty data, so runs do not depend on one another.
    Harness() : editor_(wcl::MakeComponent<TKXHexEditor>()) { editor_->NewData(""); }

    void Run(Input& in) {
        int step = 0;
        // At most 200 steps per input. The consistency check runs after every step, including
        // steps that returned early.
        while (in.More() && step < 200) {
            Step(in, ++step);
            CheckConsistent();
        }
    }

private:
    TCustomKXHexEditor& ed() { return *editor_; }

    // Copies exactly GetDataSize bytes from the start of the data storage.
    std::vector<std::uint8_t> Data() {
        return {ed().DataStorage().Memory(), ed().DataStorage().Memory() + ed().GetDataSize()};
    }

    // Gives a value in [0, size + extra); a positive extra lets some positions fall past the end.
    // When the span is 0 or less, it gives 0 without reading a byte. Example: size 10, extra 2 and
    // word 25 give 25 % 12 = 1.
    std::int64_t PositionArg(Input& in, std::int64_t extra) {
        const std::int64_t span = ed().GetDataSize() + extra;
        return span <= 0 ? 0 : static_cast<std::int64_t>(in.Word()) % span;
    }

    void Step(Input& in, int step) {
        // Each step's description is unique, so the newest record can be traced to this step.
        const std::string text = "s" + std::to_string(step);
        // Ops 0 to 7 edit the data, 8 to 20 change settings or the selection, and 21 damages the
        // undo storage.
        const std::uint8_t op = in.Byte() % 22;
        // Snapshots from before the step; a refused edit must leave all of them as they were.
        const std::vector<std::uint8_t> before = Data();
        const TKXHBitArray marksBefore = ed().ChangeMarks();
        const std::int64_t sel[3] = {ed().SelStart(), ed().SelBeginPosition(), ed().SelEndPosition()};
        const bool suspended = ed().UndoStorage().SuspendCount() > 0;
        const std::int64_t undoSizeBefore = ed().UndoStorage().Size();
        std::uint8_t buffer[64];
        // At most 39 bytes, so they fit in buffer. They are read before any op's own arguments.
        const std::int64_t n = in.Byte() % 40;
        for (std::int64_t i = 0; i < n; ++i) buffer[i] = in.Byte();
        // What the copy becomes when the edit goes through; fromRecord: take
        // the range from the edit's own record.
        std::vector<std::uint8_t> expected = before;
        bool fromRecord = false, editing = true;
        try {
            switch (op) {
                case 0: {
                    // With no data there is no byte to change. Returning here leaves model_ as it
                    // was.
                    if (before.empty()) return;
                    const std::int64_t p = PositionArg(in, 0);
                    const auto value = in.Byte();
                    expected[static_cast<std::size_t>(p)] = value;
                    ed().ChangeByte(before[static_cast<std::size_t>(p)], value, p, 0, 2, text);
                    break;
                }
                case 1: {
                    if (before.empty()) return;
                    const std::int64_t p = PositionArg(in, 0);
                    std::uint16_t old = 0;
                    // Only one byte is copied at the last position, so the other half of old stays
                    // 0. Both old and value are handled in their in-memory byte order, so expected
                    // gets value's bytes as the editor would store them.
                    std::copy_n(before.begin() + p, std::min<std::int64_t>(2, ed().GetDataSize() - p),
                                reinterpret_cast<std::uint8_t*>(&old));
                    const std::uint16_t value = in.Word();
                    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
                    for (std::int64_t i = 0; i < 2 && p + i < ed().GetDataSize(); ++i)
                        expected[static_cast<std::size_t>(p + i)] = bytes[i];
                    ed().ChangeWord(old, value, p, 0, 2, text);
                    break;
                }
                case 2: {
                    const std::int64_t p = PositionArg(in, 2);  // now and then past the end
                    // A position past the end leaves the copy unchanged: the editor must then
                    // refuse the insert or change nothing.
                    if (p <= ed().GetDataSize()) expected.insert(expected.begin() + p, buffer, buffer + n);
                    ed().InsertBuffer(n % 3 == 0 ? nullptr : buffer, n, p, text, in.Byte() & 1);
                    // When n is a multiple of 3 the buffer passed is null, so the copy expects n
                    // zero bytes instead of the buffer's contents.
                    if (n % 3 == 0 && p <= ed().GetDataSize())
                        std::fill_n(expected.begin() + p, n, std::uint8_t{0});
                    break;
                }
                case 3:
                    expected.insert(expected.end(), buffer, buffer + n);
                    ed().AppendBuffer(buffer, n, text, in.Byte() & 1);
                    break;
                case 4:
                    // The selection decides where this edit lands, so the expected data is rebuilt
                    // from the record it leaves.
                    fromRecord = true;
                    ed().ReplaceSelection(buffer, n, text, in.Byte() & 1);
                    break;
                case 5:
                    fromRecord = true;
                    ed().DeleteSelection(text);
                    break;
                case 6:
                    fromRecord = true;
                    ed().DeleteAtCaret(in.Byte() & 1, text);
                    break;
                case 7: {
                    // In one case of three the size becomes 0, otherwise anything up to 599. Bytes
                    // added by growing are expected to be 0.
                    const std::int64_t size = in.Byte() % 3 == 0 ? 0 : in.Word() % 600;
                    expected.resize(static_cast<std::size_t>(size), 0);
                    ed().SetDataSize(size);
                    break;
                }
                // Settings may not touch the data: returning without updating model_ makes
                // CheckConsistent catch any change they make.
                default: editing = false; Setting(op, in); break;
            }
        } catch (const EKXHexEditor&) {
            // Refused: nothing may have changed.
            Check(Data() == before, "a refused edit changed the data");
            Check(ed().ChangeMarks() == marksBefore, "a refused edit changed the marks");
            Check(sel[0] == ed().SelStart() && sel[1] == ed().SelBeginPosition() && sel[2] == ed().SelEndPosition(),
                  "a refused edit changed the selection");
            // Only edits are held to an unchanged undo size. Settings such as SetMaxUndo or damage
            // may change the storage themselves before refusing.
            if (editing) Check(ed().UndoStorage().Size() == undoSizeBefore, "a refused edit was recorded");
            // Resynced even after a refusal, so the next step starts from the data as it stands.
            model_ = Data();
            return;
        }
        if (!editing) return;
        if (fromRecord) {
            // When nothing changed, the newest record may belong to an earlier step, so it is not
            // compared.
            if (Data() == before) return;  // nothing to do at that place
            // While recording is suspended no record describes the edit, so the copy simply takes
            // the data as it is.
            if (suspended) {
                model_ = Data();
                return;
            }
            const Record r = WalkRecords(ed().UndoStorage());
            Check(r.text == text, "an edit that changed the data left no record");
            // The low 11 bits hold the kind as one bit per kind.
            const std::uint32_t kind = r.flags & 0x7FF;
            // A replace removes `replaced` bytes and inserts count; a removal removes count and
            // inserts nothing; an insert removes nothing and inserts count. Example: a replace at
            // 10 with replaced 3 and count 5 erases bytes 10 to 12 and puts 5 buffer bytes there.
            const std::int64_t removed = kind == (1u << ukReplace) ? r.replaced : kind == (1u << ukRemoveData) ? r.count : 0;
            const std::int64_t inserted = kind == (1u << ukRemoveData) ? 0 : r.count;
            Check(kind == (1u << ukReplace) || kind == (1u << ukRemoveData) || kind == (1u << ukInsertBuffer),
                  "an edit recorded as another kind");
            Check(r.position >= 0 && r.position + removed <= static_cast<std::int64_t>(before.size()),
                  "record range out of the data");
            // The inserted bytes are taken from the front of buffer.
            Check(inserted <= n, "more inserted than the buffer holds");
            // The bytes saved in the record begin right after its head and must equal the bytes
            // that were removed.
            if (removed > 0)
                Check(std::equal(before.begin() + r.position, before.begin() + r.position + removed, r.data),
                      "record saved other bytes than those removed");
            expected = before;
            expected.erase(expected.begin() + r.position, expected.begin() + r.position + removed);
            expected.insert(expected.begin() + r.position, buffer, buffer + inserted);
        }
        Check(Data() == expected, "data differs from the copy");
        model_ = Data();
    }

    void Setting(std::uint8_t op, Input& in) {
        switch (op) {
            case 8: ed().SetInsertMode(in.Byte() & 1); break;
            case 9: ed().SetNoSizeChange(in.Byte() & 1); break;
            // Read-only only one time in four, so that most edits are allowed.
            case 10: ed().SetReadOnlyView(in.Byte() % 4 == 0); break;
            case 11: ed().SetUnicodeChars(in.Byte() & 1); break;
            case 12: {
                const std::int32_t units[] = {1, 2, 4, 8};
                ed().SetBytesPerUnit(units[in.Byte() % 4]);
                break;
            }
            // Both ends of the selection fall inside the data; on empty data both are 0.
            case 13: ed().SetSelection(PositionArg(in, 0), PositionArg(in, 0)); break;
            case 14: ed().ResetSelection(in.Byte() & 1); break;
            case 15: {
                // Places the caret at the cell for a position up to the data size. Half the time
                // it moves one column right, clamped to the last column, and only rows within the
                // row count are applied.
                const TCellCoord cell = ed().CellAtPosition(PositionArg(in, 1), in.Byte() & 1);
                const std::int32_t col = std::min(cell.X + (in.Byte() & 1), ed().LastColumn());
                if (cell.Y < ed().RowCount()) {
                    ed().SetRow(cell.Y);
                    ed().SetCol(col);
                }
                break;
            }
            case 16:  // raw: callers keep it inside the data
                if (ed().GetDataSize() > 0) ed().SetChanged(PositionArg(in, 0), in.Byte() & 1);
                break;
            // Ranges from -8 to 1012 in steps of 4, zero and negative limits included.
            case 17: ed().SetMaxUndo(static_cast<std::int32_t>(in.Byte()) * 4 - 8); break;
            // Begin and end are drawn at random rather than in pairs, so the suspend count both
            // rises and falls.
            case 18: in.Byte() & 1 ? ed().UndoBeginUpdate() : ed().UndoEndUpdate(); break;
            // Indices 0 to 11 include some past the ten bookmarks that CheckConsistent reads.
            case 19: ed().ToggleBookmark(in.Byte() % 12, PositionArg(in, 1), in.Byte() & 1); break;
            case 20: ed().GotoBookmark(in.Byte() % 10); break;
            default: Damage(in); break;
        }
    }

    // Spoils some bytes of the storage; dropping records must then end in
    // an empty storage without reading outside it.
    void Damage(Input& in) {
        TKXHUndoStorage& s = ed().UndoStorage();
        if (s.Size() == 0) return;
        // Overwrites up to three bytes at random places.
        const int spoilt = in.Byte() % 4;
        for (int i = 0; i < spoilt; ++i) s.Memory()[in.Word() % s.Size()] = in.Byte();
        // Half the time also cuts the storage to a length between 0 and its size.
        if (in.Byte() & 1) s.SetSize(in.Word() % (s.Size() + 1));
        std::int64_t size = s.Size();
        // Each drop must shrink the storage, which guarantees the loop ends.
        while (size > 0) {
            s.DropOldestUndo();
            Check(s.RecordCount() >= 0, "record count below 0");
            Check(s.Size() < size, "dropping made no progress");
            size = s.Size();
        }
        Check(s.RecordCount() == 0, "records counted in an empty storage");
    }

    void CheckConsistent() {
        const std::int64_t size = ed().GetDataSize();
        Check(Data() == model_, "data changed outside an edit");
        // The mark array must be no longer than the data.
        Check(static_cast<std::int64_t>(ed().ChangeMarks().size()) <= size, "a change mark past the end");
        const std::int64_t s = ed().SelStart(), b = ed().SelBeginPosition(), e = ed().SelEndPosition();
        // -1 stands for no selection; every other value must lie inside the data.
        for (std::int64_t v : {s, b, e}) Check(v >= -1 && v < std::max<std::int64_t>(size, 0), "selection out of the data");
        // With a start set, begin does not pass end and the start is one of the two ends.
        if (s >= 0) Check(b >= 0 && b <= e && (s == b || s == e), "selection ends out of order");
        else Check(b == -1 && e == -1, "selection without its start");
        // The caret may sit past the data, but by at most one row.
        Check(ed().PositionAtCell(ed().Col(), ed().Row()) <= size + ed().BytesPerRow(), "caret far past the data");
        for (int i = 0; i < 10; ++i) Check(ed().Bookmark(i).Position >= -1, "bookmark below -1");
        // Runs the record walk's own checks on the storage after every step.
        WalkRecords(ed().UndoStorage());
    }

    wcl::TComponentPtr<TKXHexEditor> editor_;
    // The data as last agreed after a step; CheckConsistent compares against it.
    std::vector<std::uint8_t> model_;
};

}  // namespace

// Runs once per process, before any input is tried.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Measured text would differ between machines; fixed metrics keep runs alike.
    wcl::SetFontMetrics(std::make_shared<wcl::TFixedFontMetrics>());
    return 0;
}

// Each input gets its own harness and editor.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    Harness harness;
    harness.Run(in);
    return 0;
}
