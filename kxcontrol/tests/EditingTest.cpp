/*
 * Exercises the editing operations of the hex editor: byte, word and block changes, insertion,
 * appending, deletion, replacement, resizing and whole-data exchange, as well as bookmarks,
 * seeking and selection queries. The checks cover the data bytes, the change marks, the selection
 * triple, the caret, the undo records and the OnChange and OnBookmarkChanged events. After Fill(n)
 * the data reads 0 to n-1, as a comparison with Counting shows. Refused edits must raise their
 * message and leave all of this as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "EditingTesting.h"
#include "KXHexEditor.h"
#include "UndoRecords.h"

using namespace kxcontrol;
using kxtest::MessageOf;
using kxtest::MoveTo;
using kxtest::RecordsForward;

namespace {

class Editing : public kxtest::EditingTest {
protected:
    // Moves the caret to the cell of a data position, in the hex field unless inChar asks for the
    // character field.
    void Caret(std::int64_t position, bool inChar = false) { MoveTo(*editor, editor->CellAtPosition(position, inChar)); }
};

// Concatenates half-open runs of byte values. {{0, 3}, {6, 10}} gives 0, 1, 2, 6, 7, 8, 9, which
// is Fill(10) with bytes 3 to 5 removed.
std::vector<std::uint8_t> Counting(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<std::uint8_t> out;
    for (auto [from, to] : runs)
        for (int i = from; i < to; ++i) out.push_back(static_cast<std::uint8_t>(i));
    return out;
}

TEST_F(Editing, ChangeByteMarksOnlyInOverwriteMode) {
    Fill(8);
    int changes = 0;
    editor->OnChange = [&](wcl::TObject*) { ++changes; };
    // The first two arguments are the old value and the new value, and the third is the position.
    // Here old equals new, so no event, no record and no Modified flag follow.
    editor->ChangeByte(3, 3, 3, 0, 2);  // equal: nothing at all
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(editor->UndoStorage().Size(), 0);
    EXPECT_FALSE(editor->Modified());

    editor->ChangeByte(3, 0x33, 3, 0, 2);
    EXPECT_EQ(editor->GetByte(3), 0x33);
    EXPECT_EQ(Marks(), std::vector<std::int64_t>{3});
    EXPECT_EQ(changes, 1);

    editor->SetInsertMode(true);  // clears the marks
    editor->ChangeByte(4, 0x44, 4, 0, 2);
    EXPECT_EQ(editor->GetByte(4), 0x44);
    EXPECT_FALSE(editor->IsChanged(4));
    // Position 8 equals the size of the eight filled bytes, one past the last, and is refused.
    EXPECT_EQ(MessageOf([&] { editor->ChangeByte(0, 1, 8, 0, 2); }), "Data position/length out of data bounds");
}

TEST_F(Editing, ChangeWordNeverReachesPastTheEnd) {
    Fill(7);
    // The low byte of the word goes to the lower position: 0x04 at position 4 becomes 0x99 while
    // 0x05 at position 5 stays, so only position 4 is marked.
    editor->ChangeWord(0x0504, 0x0599, 4, 0, 2);  // only the first byte differs
    EXPECT_EQ(Data(), (std::vector<std::uint8_t>{0, 1, 2, 3, 0x99, 5, 6}));
    EXPECT_EQ(Marks(), std::vector<std::int64_t>{4});

    // At the odd last byte only that byte is written and recorded.
    editor->ChangeWord(0x0006, 0xAB77, 6, 0, 2);
    // With seven bytes, position 6 has no partner. The size stays the same and the record holds
    // one old byte, 6.
    EXPECT_EQ(editor->GetDataSize(), 7);
    EXPECT_EQ(editor->GetByte(6), 0x77);
    const auto r = RecordsForward(editor->UndoStorage()).back();
    EXPECT_EQ(r.Count, 1);
    EXPECT_EQ(r.Data, std::vector<std::uint8_t>{6});
    // A word whose only byte there is unchanged changes nothing.
    editor->ChangeWord(0x1177, 0x2277, 6, 0, 2);
    // Both low bytes are 0x77, so this call adds no record to the two already there.
    EXPECT_EQ(editor->UndoStorage().RecordCount(), 2);
}

TEST_F(Editing, ChangeBytesIsOneRecordAndMarksOnlyNewValues) {
    Fill(8);
    editor->SetChanged(3, true);
    const std::uint8_t bytes[] = {2, 0xAA, 4, 0xBB};  // the first and third keep their values
    editor->ChangeBytes(bytes, 2, 4);
    EXPECT_EQ(Data(), (std::vector<std::uint8_t>{0, 1, 2, 0xAA, 4, 0xBB, 6, 7}));
    // Position 3 was marked beforehand and changes. Position 5 gets a new mark. Positions 2 and 4
    // receive their own values and stay unmarked.
    EXPECT_EQ(Marks(), (std::vector<std::int64_t>{3, 5}));
    ASSERT_EQ(editor->UndoStorage().RecordCount(), 1);
    const auto r = RecordsForward(editor->UndoStorage()).back();
    EXPECT_EQ(r.Count, 4);
    EXPECT_EQ(r.Data, (std::vector<std::uint8_t>{2, 3, 4, 5})) << "the old bytes, for undo";

    // Bytes that are all the same record nothing.
    editor->ChangeBytes(bytes, 2, 4);
    // Positions 2 to 5 already hold these four bytes, so no second record appears.
    EXPECT_EQ(editor->UndoStorage().RecordCount(), 1);
    // The size never changes: a range past the end is refused whole.
    EXPECT_EQ(MessageOf([&] { editor->ChangeBytes(bytes, 6, 4); }), "Data position/length out of data bounds");
    // A range ending at 6 + 4 = 10, past eight bytes, and a negative position are both refused
    // before any byte is written, as the unchanged byte 6 shows.
    EXPECT_EQ(MessageOf([&] { editor->ChangeBytes(bytes, -1, 1); }), "Data position/length out of data bounds");
    EXPECT_EQ(editor->GetByte(6), 6);
    // In insert mode the bytes change without marks.
    editor->SetInsertMode(true);
    // Switching insert mode on cleared the marks, and this change adds none.
    editor->ChangeBytes(bytes + 1, 0, 1);
    EXPECT_EQ(editor->GetByte(0), 0xAA);
    EXPECT_TRUE(Marks().empty());
    // A read-only view refuses.
    editor->SetReadOnlyView(true);
    EXPECT_EQ(MessageOf([&] { editor->ChangeBytes(bytes + 3, 1, 1); }), "Buffer is readonly");
    EXPECT_EQ(editor->GetByte(1), 1);
}

TEST_F(Editing, InsertBufferBoundsSelectionAndMarks) {
    Fill(10);
    editor->SetChanged(2, true);
    editor->SetChanged(7, true);
    editor->InsertBuffer("ab", 2, 5, "", true);
    EXPECT_EQ(Data(), (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 'a', 'b', 5, 6, 7, 8, 9}));
    // The mark at 7 lies after the insertion at 5 and is dropped; the mark at 2 before it stays.
    EXPECT_EQ(Marks(), std::vector<std::int64_t>{2});  // cut at the insertion
    // The last argument asked for the inserted bytes to be selected: positions 5 and 6, anchored
    // at 5, with the caret on the last one.
    EXPECT_EQ(Selection(), (std::vector<std::int64_t>{5, 5, 6}));
    EXPECT_EQ(CaretPosition(), 6);

    // Position 12 equals the size after the first insert, so the byte is appended. Position 14
    // lies beyond it and is refused, and so is a negative count.
    editor->InsertBuffer("z", 1, 12, "", false);  // at the end: appends
    EXPECT_EQ(editor->GetByte(12), 'z');
    EXPECT_EQ(MessageOf([&] { editor->InsertBuffer("z", 1, 14, "", false); }), "Data position/length out of data bounds");
    EXPECT_EQ(MessageOf([&] { editor->InsertBuffer("z", -1, 0, "", false); }), "Data position/length out of data bounds");
    editor->InsertBuffer("z", 0, 0, "", false);  // nothing to insert
    EXPECT_EQ(editor->GetDataSize(), 13);
    // The zero-length insert left no record, so only the two real inserts count.
    EXPECT_EQ(editor->UndoStorage().RecordCount(), 2);

    // A null buffer with a count of 3 inserts three zero bytes at 1, which pushes the old byte 1
    // to position 4.
    editor->InsertBuffer(nullptr, 3, 1, "", false);  // no buffer: zero bytes
    EXPECT_EQ(Data().at(1), 0);
    EXPECT_EQ(Data().at(3), 0);
    EXPECT_EQ(Data().at(4), 1);
}

TEST_F(Editing, InsertingIntoEmptyDataStartsFresh) {
    Fill(0);
    editor->AppendBuffer("abc", 3, "", true);
    EXPECT_EQ(Data(), (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(Selection(), (std::vector<std::int64_t>{0, 0, 2}));
    editor->AppendBuffer(nullptr, 3, "", true);  // no buffer: nothing
    editor->AppendBuffer("x", 0, "", true);
    EXPECT_EQ(editor->GetDataSize(), 3);
    // Three bytes fill one row, and the row count adds two rows to it, as in (size + 15) / 16 + 2.
    EXPECT_EQ(editor->RowCount(), 3);
}

TEST_F(Editing, DeleteSelectionCutsTheMarksAtItsStart) {
    Fill(10);
    editor->SetChanged(2, true);
    editor->SetChanged(7, true);
    // The fields are start, begin and end, so bytes 3 to 5 inclusive are removed. The mark at 7
    // goes along with every mark from 3 on, and the caret lands on position 3, which now holds
    // byte 6.
    editor->SetSelectionFields(3, 3, 5);
    editor->DeleteSelection();
    EXPECT_EQ(Data(), Counting({{0, 3}, {6, 10}}));
    EXPECT_EQ(Marks(), std::vector<std::int64_t>{2});
    EXPECT_EQ(Selection(), (std::vector<std::int64_t>{-1, -1, -1}));
    EXPECT_EQ(CaretPosition(), 3);
}

TEST_F(Editing, DeleteAtTheAppendPositionRemovesNothing) {
    Fill(4);
    editor->SetInsertMode(true);
    // In insert mode position 4 is the append position of four bytes. There is no byte there and
    // no selection, so neither call removes or records anything.
    Caret(4);
    editor->DeleteSelection();
    editor->DeleteAtCaret(false);
    EXPECT_EQ(editor->GetDataSize(), 4);
    EXPECT_EQ(editor->UndoStorage().Size(), 0);
}

TEST_F(Editing, DeleteAndBackspaceByUnit) {
    const struct {
        const char* what;
        bool insert, backspace;
        std::int32_t unit;
        std::int64_t size, caret;
        std::vector<std::uint8_t> after;
        std::int64_t caretAfter;
    } cases[] = {
        {"delete a byte", false, false, 1, 6, 2, Counting({{0, 2}, {3, 6}}), 2},
        {"delete the last byte", false, false, 1, 6, 5, Counting({{0, 5}}), 4},
        {"delete a unit from its second byte", false, false, 2, 6, 3, Counting({{0, 2}, {4, 6}}), 3},
        {"delete a partial last unit", false, false, 4, 6, 5, Counting({{0, 4}}), 3},
        {"backspace the unit before", false, true, 1, 6, 3, Counting({{0, 2}, {3, 6}}), 2},
        {"backspace at 0", false, true, 1, 6, 0, Counting({{0, 6}}), 0},
        {"backspace units", false, true, 2, 6, 4, Counting({{0, 2}, {4, 6}}), 2},
        {"backspace at the append position of an odd size", true, true, 2, 5, 5, Counting({{0, 4}}), 4},
        {"backspace at the append position of an even size", true, true, 2, 6, 6, Counting({{0, 4}}), 4},
        {"backspace in insert mode inside", true, true, 1, 6, 3, Counting({{0, 2}, {3, 6}}), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        editor->SetInsertMode(false);
        Fill(c.size);
        editor->SetBytesPerUnit(c.unit);
        editor->SetInsertMode(c.insert);
        // With four-byte units and six bytes, caret 5 lies in the unit 4 to 5: both bytes go and
        // the caret moves to 3, the new last byte. A backspace at the odd append position 5
        // likewise removes only byte 4, the partial unit before it.
        Caret(c.caret);
        editor->DeleteAtCaret(c.backspace);
        EXPECT_EQ(Data(), c.after);
        EXPECT_EQ(CaretPosition(), c.caretAfter);
        // The unit goes back to 1 so that the next case's Fill and insert-mode switch start from
        // single bytes.
        editor->SetBytesPerUnit(1);
    }
}

TEST_F(Editing, DeleteAtCaretMovesTheMarksWithTheBytes) {
    Fill(10);
    editor->SetChanged(1, true);
    editor->SetChanged(3, true);
    editor->SetChanged(7, true);
    Caret(3);
    editor->DeleteAtCaret(false);
    // Deleting byte 3 drops its mark and shifts the mark at 7 to 6. The backspace at 2 then
    // removes byte 1 and its mark, which moves 6 to 5, where the value 7 now sits.
    EXPECT_EQ(Marks(), (std::vector<std::int64_t>{1, 6}));
    Caret(2);
    editor->DeleteAtCaret(true);
    EXPECT_EQ(Marks(), (std::vector<std::int64_t>{5}));
    EXPECT_TRUE(editor->IsChanged(5));
    EXPECT_EQ(editor->GetByte(5), 7);
}

TEST_F(Editing, ReplaceSelection) {
    Fill(10);
    editor->SetSelectionFields(2, 2, 4);
    editor->ReplaceSelection("ABCDE", 5, "", true);
    EXPECT_EQ(Data(), (std::vector<std::uint8_t>{0, 1, 'A', 'B', 'C', 'D', 'E', 5, 6, 7, 8, 9}));
    // Three bytes, 2 to 4, gave way to five, so the size is 12 and the new selection covers
    // positions 2 to 6 with its start at the upper end.
    EXPECT_EQ(Selection(), (std::vector<std::int64_t>{6, 2, 6}));
    EXPECT_EQ(CaretPosition(), 6);
    const auto r = RecordsForward(editor->UndoStorage()).back();
    EXPECT_EQ(r.Position, 2);
    EXPECT_EQ(r.Count, 5);
    // A single record describes the whole exchange: five bytes put in at position 2 in place of
    // three.
    EXPECT_EQ(r.Replaced, 3);

    // Without a selection it inserts at the caret.
    editor->ResetSelection(false);
    // Without a selection the replacement is inserted at the caret, position 1, which grows the
    // data to 13.
    Caret(1);
    editor->ReplaceSelection("z", 1, "", false);
    EXPECT_EQ(Data().at(1), 'z');
    EXPECT_EQ(editor->GetDataSize(), 13);

    // An empty replacement removes the selection.
    editor->SetSelectionFields(0, 0, 1);
    // Bytes 0 and 1, holding 0 and 'z', are removed with nothing in their place, so the value 1
    // now comes first.
    editor->ReplaceSelection(nullptr, 0, "", true);
    EXPECT_EQ(editor->GetDataSize(), 11);
    EXPECT_EQ(editor->GetByte(0), 1);
    EXPECT_EQ(Selection(), (std::vector<std::int64_t>{-1, -1, -1}));
}

// Without MoveCaret the caret goes where removing the selected bytes puts it
// (a selection that reaches the end leaves it on the byte before, in
// overwrite mode), whether or not the replacement has the selection's length.
TEST_F(Editing, AReplacementWithoutMoveCaretLeavesTheCaretWhereTheRemovalPutsIt) {
    const struct {
        const char* what;
        bool insert;
        std::int64_t begin, end, size;
        std::int64_t caret;
    } cases[] = {
        {"the same length at the end", false, 6, 9, 4, 5},
        {"a shorter one at the end", false, 6, 9, 2, 5},
        {"a longer one at the end", false, 6, 9, 6, 5},
        {"the same length at the end, insert mode", true, 6, 9, 4, 6},
        {"a shorter one at the end, insert mode", true, 6, 9, 2, 6},
        {"the same length inside", false, 2, 4, 3, 2},
        {"a longer one inside", false, 2, 4, 5, 2},
        {"the same length over all", false, 0, 9, 10, 0},
        {"a shorter one over all", false, 0, 9, 3, 0},
    };
    for (bool inChar : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (inChar ? " in the character field" : ""));
            editor->SetInsertMode(false);
            Fill(10);
            editor->SetInsertMode(c.insert);
            // The caret first goes to the selection end in the chosen field, and the selection is
            // then anchored there. The field check afterwards shows that the replacement keeps the
            // caret in that field.
            Caret(c.end, inChar);
            editor->SetSelectionFields(c.end, c.begin, c.end);
            editor->ReplaceSelection("ABCDEFGHIJ", c.size, "", false);
            EXPECT_EQ(CaretPosition(), c.caret);
            EXPECT_EQ(editor->Col() >= editor->OtherFieldColumn(2), inChar);
        }
}

TEST_F(Editing, ReplaceSelectionOnAFixedSizeOverwritesFromTheLowerEnd) {
    const struct {
        const char* what;
        std::int64_t size;
        bool unicode;
        std::vector<std::uint8_t> after;
        std::int32_t records;
    } cases[] = {
        {"shorter than the selection", 2, false, Counting({{0, 4}, {'A', 'C'}, {6, 10}}), 1},
        {"longer: cut to the selection", 5, false, Counting({{0, 4}, {'A', 'D'}, {7, 10}}), 1},
        {"empty: nothing", 0, false, Counting({{0, 10}}), 0},
        {"the selected length in unicode mode", 3, true, Counting({{0, 4}, {'A', 'D'}, {7, 10}}), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(10);
        editor->SetUnicodeChars(c.unicode);
        editor->SetNoSizeChange(true);
        editor->SetSelectionFields(6, 4, 6);  // anchored at the upper end
        // With a fixed size the replacement overwrites from position 4. Two bytes write 'A' and
        // 'B' and leave position 6 alone, five bytes are cut to the three selected, and zero bytes
        // record nothing.
        editor->ReplaceSelection("ABCDE", c.size, "", false);
        EXPECT_EQ(Data(), c.after);
        EXPECT_EQ(editor->UndoStorage().RecordCount(), c.records);
        editor->SetNoSizeChange(false);
        editor->SetUnicodeChars(false);
    }
}

// What a refused edit must leave as it was.
struct Snapshot {
    // Holds the data, the marks, the selection triple, the undo size, the Modified flag and
    // bookmark 0's position; the defaulted == compares them all.
    std::vector<std::uint8_t> data;
    TKXHBitArray marks;
    std::int64_t selStart, selBegin, selEnd;
    std::int64_t undoSize;
    bool modified;
    std::int64_t bookmark;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// The whole data replaced by size bytes of 'n'.
void ReplaceWith(TCustomKXHexEditor& editor, std::int64_t size) {
    TKXHMemoryStream bytes;
    bytes.SetSize(size);
    // memset runs only when there are bytes to fill.
    if (size > 0) std::memset(bytes.Memory(), 'n', static_cast<std::size_t>(size));
    editor.ReplaceData(bytes);
}

TEST_F(Editing, RefusedEditsChangeNothing) {
    const struct {
        const char* what;
        bool fixed, readOnly;
        std::function<void(TCustomKXHexEditor&)> edit;
        const char* message;
    } cases[] = {
        {"delete on a fixed size", true, false, [](auto& e) { e.DeleteSelection(); }, "Cannot update undo storage"},
        {"delete at caret on a fixed size", true, false, [](auto& e) { e.DeleteAtCaret(false); },
         "Cannot update undo storage"},
        {"insert on a fixed size", true, false, [](auto& e) { e.InsertBuffer("a", 1, 0, "", true); },
         "Cannot update undo storage"},
        {"append on a fixed size", true, false, [](auto& e) { e.AppendBuffer("a", 1, "", true); },
         "Cannot update undo storage"},
        {"resize on a fixed size", true, false, [](auto& e) { e.SetDataSize(4); }, "Cannot change fixed filesize"},
        {"delete read-only", false, true, [](auto& e) { e.DeleteSelection(); }, "Buffer is readonly"},
        {"replace read-only", false, true, [](auto& e) { e.ReplaceSelection("abc", 3, "", true); },
         "Buffer is readonly"},
        {"change read-only", false, true, [](auto& e) { e.ChangeByte(3, 9, 3, 0, 2); }, "Buffer is readonly"},
        {"negative size", false, false, [](auto& e) { e.SetDataSize(-1); }, "Data position/length out of data bounds"},
        {"negative replacement", false, false, [](auto& e) { e.ReplaceSelection("a", -1, "", true); },
         "Data position/length out of data bounds"},
        {"replace the data read-only", false, true, [](auto& e) { ReplaceWith(e, 3); }, "Buffer is readonly"},
        {"replace the data by another size on a fixed size", true, false, [](auto& e) { ReplaceWith(e, 3); },
         "Cannot change fixed filesize"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(10);
        editor->SetChanged(2, true);
        editor->SetChanged(8, true);
        // Bookmark 0 is toggled on at 6 here and off again at the end of the loop, so each case
        // starts with it set exactly once.
        editor->ToggleBookmark(0, 6, false);
        editor->SetSelectionFields(5, 3, 5);
        editor->SetNoSizeChange(c.fixed);
        editor->SetReadOnlyView(c.readOnly);
        auto snap = [&] {
            return Snapshot{Data(), editor->ChangeMarks(), editor->SelStart(), editor->SelBeginPosition(),
                            editor->SelEndPosition(), editor->UndoStorage().Size(), editor->Modified(),
                            editor->Bookmark(0).Position};
        };
        const Snapshot before = snap();
        // Each case first turns on a fixed size or a read-only view. The edit must then fail with
        // its message, and the snapshot taken before must still match in full.
        EXPECT_EQ(MessageOf([&] { c.edit(*editor); }), c.message);
        EXPECT_TRUE(snap() == before);
        editor->SetNoSizeChange(false);
        editor->SetReadOnlyView(false);
        editor->ToggleBookmark(0, 6, false);
    }
}

TEST_F(Editing, SetDataSize) {
    Fill(100);
    editor->SetDataSize(120);
    for (std::int64_t i = 100; i < 120; ++i) ASSERT_EQ(editor->GetByte(i), 0);
    auto r = RecordsForward(editor->UndoStorage()).back();
    // The low eleven flag bits carry only the append kind: growing the data is recorded as
    // appending 20 bytes at position 100.
    EXPECT_EQ(r.Flags & 0x7FF, 1u << ukAppendBuffer);
    EXPECT_EQ(r.Position, 100);
    EXPECT_EQ(r.Count, 20);
    EXPECT_TRUE(editor->Modified());

    // Shrinking below the selection's end and the caret: the caret goes to
    // the new end, and the selection it belonged to goes.
    editor->SetChanged(30, true);
    editor->SetChanged(60, true);
    Caret(90, true);
    editor->SetSelectionFields(70, 40, 70);
    // The caret at 90 in the character field lies past the new last byte, 49, and moves there in
    // the same field. The mark at 60 is cut while the mark at 30 stays.
    editor->SetDataSize(50);
    EXPECT_EQ(Selection(), (std::vector<std::int64_t>{-1, -1, -1}));
    EXPECT_EQ(CaretPosition(), 49);
    EXPECT_TRUE(editor->InCharField());
    EXPECT_EQ(Marks(), std::vector<std::int64_t>{30});
    editor->SetDataSize(70);  // the bytes filled in were never overwritten
    EXPECT_FALSE(editor->IsChanged(60));
    // Regrowing to 70 fills positions 50 to 69 with zeros and no marks, so the mark cut at 60 does
    // not come back.
    EXPECT_EQ(editor->GetByte(60), 0);

    editor->SetSelectionFields(65, 60, 65);
    editor->SetDataSize(60);  // the whole selection is gone
    EXPECT_EQ(Selection(), (std::vector<std::int64_t>{-1, -1, -1}));

    // A caret that stays within: it stays, the selection keeps what is left.
    Caret(20);
    editor->SetSelectionFields(55, 20, 55);
    editor->SetDataSize(40);
    // Caret 20 stays where it is. The selection from 20 to 55 is cut at the new last byte, 39,
    // which also becomes its start.
    EXPECT_EQ(Selection(), (std::vector<std::int64_t>{39, 20, 39}));
    EXPECT_EQ(CaretPosition(), 20);

    // A fixed size can be emptied and filled again, not changed otherwise.
    editor->SetNoSizeChange(true);
    // With a fixed size, emptying to 0 and then filling to 256 both pass, while going from 256 to
    // 200 is refused.
    editor->SetDataSize(0);
    EXPECT_EQ(editor->GetDataSize(), 0);
    editor->SetDataSize(256);
    EXPECT_EQ(editor->GetDataSize(), 256);
    EXPECT_EQ(editor->GetByte(255), 0);
    EXPECT_EQ(MessageOf([&] { editor->SetDataSize(200); }), "Cannot change fixed filesize");
    EXPECT_TRUE(editor->IsFileSizeFixed());
}

// An edit that adds more bytes than the system gives memory for fails as a
// whole: no record of bytes never added, no bookmark moved for them, the
// document as it was; sizes whose sums pass 64 bits are refused alike.
TEST_F(Editing, AGrowthTheSystemRefusesLeavesNoTrace) {
    // kMax is the largest int64 size, and kUnmappable, 2^62 bytes, is far beyond what the system
    // can map.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kUnmappable = std::int64_t{1} << 62;
    const std::uint8_t few[4] = {1, 2, 3, 4};
    const struct {
        const char* what;
        std::function<void(TCustomKXHexEditor&)> edit;
    } cases[] = {
        {"SetDataSize to the largest size", [](TCustomKXHexEditor& e) { e.SetDataSize(kMax); }},
        {"SetDataSize beyond the address space", [](TCustomKXHexEditor& e) { e.SetDataSize(kUnmappable); }},
        {"InsertBuffer of zeros", [](TCustomKXHexEditor& e) { e.InsertBuffer(nullptr, kUnmappable, 4, {}, false); }},
        {"InsertBuffer whose sum overflows", [](TCustomKXHexEditor& e) { e.InsertBuffer(nullptr, kMax - 5, 4, {}, false); }},
        {"AppendBuffer", [&](TCustomKXHexEditor& e) { e.AppendBuffer(few, kUnmappable, {}, false); }},
        {"ReplaceSelection", [](TCustomKXHexEditor& e) { e.ReplaceSelection(nullptr, kUnmappable, {}, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(16);
        // The toggle runs only when bookmark 2 is not already at 10, because toggling it at its
        // own position would clear it.
        if (editor->Bookmark(2).Position != 10) editor->ToggleBookmark(2, 10, false);
        editor->SetSelectionFields(3, 2, 3);
        const bool modified = editor->Modified();
        // Every case must throw std::bad_alloc, including the one where 16 + kMax - 5 overflows.
        // Afterwards the sixteen bytes, the empty undo storage, bookmark 2 at 10, the selection
        // and the Modified flag must all be as they were.
        EXPECT_THROW(c.edit(*editor), std::bad_alloc);
        EXPECT_EQ(editor->GetDataSize(), 16);
        EXPECT_EQ(Data(), Counting({{0, 16}}));
        EXPECT_EQ(editor->UndoStorage().RecordCount(), 0);
        EXPECT_EQ(editor->UndoStorage().Size(), 0);
        EXPECT_EQ(editor->Bookmark(2).Position, 10);
        EXPECT_EQ(Selection(), (std::vector<std::int64_t>{3, 2, 3}));
        EXPECT_EQ(editor->Modified(), modified);
        // The editor works on.
        editor->SetDataSize(20);
        // A normal resize afterwards succeeds and adds exactly one record.
        EXPECT_EQ(editor->GetDataSize(), 20);
        EXPECT_EQ(editor->UndoStorage().RecordCount(), 1);
    }
}

// The data exchanged whole: an edit without a record (and without a copy),
// the records of the bytes that are gone dropped, the marks cleared.
TEST_F(Editing, ReplaceDataExchangesTheBytesInOneEdit) {
    Fill(100);
    // This gives one record and one mark, both of which the exchange must drop.
    editor->ChangeByte(5, 9, 5, 0, 2);
    ASSERT_EQ(editor->UndoStorage().RecordCount(), 1);
    ASSERT_EQ(Marks(), std::vector<std::int64_t>{5});
    editor->ToggleBookmark(0, 10, false);
    editor->ToggleBookmark(1, 40, true);
    editor->ToggleBookmark(2, 30, false);
    Caret(25, false);
    editor->SetSelectionFields(35, 20, 35);
    int changed = 0, bookmarks = 0;
    editor->OnChange = [&](wcl::TObject*) { ++changed; };
    editor->OnBookmarkChanged = [&](wcl::TObject*) { ++bookmarks; };
    // Recording is suspended before the exchange, and the suspend count must still be 1
    // afterwards.
    editor->UndoBeginUpdate();

    TKXHMemoryStream bytes;
    bytes.SetSize(30);
    std::memset(bytes.Memory(), 'n', 30);
    const std::uint8_t* fresh = bytes.Memory();
    editor->ReplaceData(bytes);
    // ReplaceData swaps the storage with the argument stream: the editor now uses the 30-byte
    // buffer, and the stream takes the old 100 bytes.
    EXPECT_EQ(editor->DataStorage().Memory(), fresh) << "exchanged, not copied";
    EXPECT_EQ(bytes.Size(), 100) << "the old bytes go back";
    EXPECT_EQ(Data(), std::vector<std::uint8_t>(30, 'n'));
    EXPECT_TRUE(editor->Modified());
    EXPECT_TRUE(Marks().empty());
    EXPECT_EQ(editor->UndoStorage().RecordCount(), 0);
    EXPECT_EQ(editor->UndoStorage().SuspendCount(), 1) << "recording stays suspended";
    EXPECT_EQ(editor->Bookmark(0).Position, 10);
    EXPECT_EQ(editor->Bookmark(1).Position, -1);
    // Bookmark 1 at 40 lies past the new 30 bytes and is cleared. Bookmark 0 at 10 stays, and
    // bookmark 2 stays at 30, the append position. A single OnBookmarkChanged event reports all of
    // this.
    EXPECT_EQ(editor->Bookmark(2).Position, 30) << "the append position is no position past the end";
    // The selection from 20 to 35 is cut at the new last byte, 29, and the caret at 25 stays
    // inside it.
    EXPECT_EQ(Selection(), (std::vector<std::int64_t>{29, 20, 29}));
    EXPECT_EQ(CaretPosition(), 25);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(bookmarks, 1);
    editor->UndoEndUpdate();

    // A fixed size takes data of its size, and empty data may be filled;
    // no data at all is another size.
    editor->SetNoSizeChange(true);
    ReplaceWith(*editor, 30);
    // Empty data differs from the fixed size of 30 and is refused. After SetDataSize(0), the empty
    // data may take seven bytes.
    EXPECT_EQ(MessageOf([&] { ReplaceWith(*editor, 0); }), "Cannot change fixed filesize");
    EXPECT_EQ(editor->GetDataSize(), 30);
    editor->SetDataSize(0);
    ReplaceWith(*editor, 7);
    EXPECT_EQ(editor->GetDataSize(), 7);
}

// Fewer bytes leave fewer rows, and the grid keeps the current column in the
// new last row: where the caret stood must be known from before the change.
// A caret past the new end goes to the new end, in its field, without a
// selection.
TEST_F(Editing, ACaretPastTheNewEndGoesToTheEndOfShorterData) {
    struct Path {
        const char* name;
        std::function<void(TCustomKXHexEditor&, std::int64_t)> shrink;
    };
    const Path paths[] = {
        {"SetDataSize", [](TCustomKXHexEditor& e, std::int64_t size) { e.SetDataSize(size); }},
        {"ReplaceData", [](TCustomKXHexEditor& e, std::int64_t size) { ReplaceWith(e, size); }},
    };
    const struct {
        bool unicode;
        std::int32_t unit;
    } modes[] = {{false, 1}, {false, 2}, {false, 4}, {false, 8}, {true, 2}};
    // The loops run both shrinking paths over five unit and character modes, both fields, both
    // insert modes and three new sizes, 120 combinations in all. Each starts from caret 22, which
    // lies past every new end.
    for (const Path& path : paths)
        for (const auto mode : modes)
            for (bool inChar : {false, true})
                for (bool insert : {false, true})
                    for (std::int64_t newSize : {10, 16, 0}) {
                        SCOPED_TRACE(std::string(path.name) + (mode.unicode ? " unicode" : " ansi") + " unit " +
                                     std::to_string(mode.unit) + (inChar ? " char field" : " hex field") +
                                     (insert ? " insert" : " overwrite") + " to " + std::to_string(newSize));
                        Fill(40);
                        // Unicode is switched off before the unit is set and switched on
                        // afterwards, so every combination sets its unit from the ansi state.
                        editor->SetUnicodeChars(false);
                        editor->SetBytesPerUnit(mode.unit);
                        editor->SetUnicodeChars(mode.unicode);
                        editor->SetInsertMode(insert);
                        Caret(22, inChar);
                        editor->SetSelectionFields(22, 18, 22);
                        path.shrink(*editor, newSize);
                        // The last byte, or the append position; a character
                        // of the unicode field stands for two bytes.
                        std::int64_t end = insert ? newSize : std::max<std::int64_t>(newSize - 1, 0);
                        // For example, newSize 10 gives 9 in overwrite mode and 10 in insert mode.
                        // In the unicode character field 9 becomes 8, the first byte of its
                        // two-byte character.
                        if (mode.unicode && inChar) end = end / 2 * 2;
                        EXPECT_EQ(CaretPosition(), end);
                        EXPECT_EQ(editor->Col() >= editor->OtherFieldColumn(2), inChar);
                        EXPECT_EQ(Selection(), (std::vector<std::int64_t>{-1, -1, -1}));
                    }
}

TEST_F(Editing, Bookmarks) {
    Fill(100);
    int notified = 0;
    editor->OnBookmarkChanged = [&](wcl::TObject*) { ++notified; };
    // Toggling the same index at the same position sets it, clears it, then sets it again.
    // Toggling at that position in the other field moves the bookmark there instead of clearing
    // it, and each of the four calls sends one event.
    editor->ToggleBookmark(3, 10, false);
    EXPECT_EQ(editor->Bookmark(3).Position, 10);
    editor->ToggleBookmark(3, 10, false);
    EXPECT_EQ(editor->Bookmark(3).Position, -1);
    editor->ToggleBookmark(3, 10, false);
    editor->ToggleBookmark(3, 10, true);  // the other field: moved there, still set
    EXPECT_EQ(editor->Bookmark(3).Position, 10);
    EXPECT_TRUE(editor->Bookmark(3).InCharField);
    EXPECT_EQ(notified, 4);
    EXPECT_EQ(MessageOf([&] { editor->ToggleBookmark(10, 1, false); }), "Invalid bookmark index");

    EXPECT_TRUE(editor->GotoBookmark(3));
    EXPECT_EQ(CaretPosition(), 10);
    EXPECT_TRUE(editor->InCharField());
    EXPECT_FALSE(editor->GotoBookmark(4));  // unset
    // An unset bookmark such as 4 only returns false, while the indexes -1, 10 and 255 raise an
    // error.
    for (int index : {-1, 10, 255})
        EXPECT_EQ(MessageOf([&] { editor->GotoBookmark(index); }), "Invalid bookmark index");

    editor->ToggleBookmark(5, 50, false);
    editor->UndoBeginUpdate();
    // With recording suspended, the shrink to 40 leaves bookmark 5 at 50, past the end.
    // GotoBookmark then fails, clears the bookmark and leaves the caret at 7.
    editor->SetDataSize(40);  // a bookmark on removed bytes keeps its position
    editor->UndoEndUpdate();
    Caret(7);
    EXPECT_FALSE(editor->GotoBookmark(5));
    EXPECT_EQ(editor->Bookmark(5).Position, -1);
    EXPECT_EQ(CaretPosition(), 7);
}

TEST_F(Editing, CaretAndSelectionQueries) {
    Fill(0);
    EXPECT_EQ(editor->GetSelStart(), 0);
    EXPECT_EQ(editor->GetSelEnd(), 0);
    EXPECT_EQ(editor->GetCurrentPosition(), 0);
    EXPECT_EQ(editor->GetSelCount(), 0);
    // Without data the getters read 0, SeekPosition returns -1 and a selection start of 0 is
    // refused.
    EXPECT_EQ(editor->SeekPosition(0, 0), -1);
    EXPECT_EQ(MessageOf([&] { editor->SetSelStart(0); }), "Invalid selection start");
    // Without data the field of the caret's column still counts.
    MoveTo(*editor, {editor->OtherFieldColumn(2), 2});
    EXPECT_TRUE(editor->GetInCharField());

    Fill(100);
    const struct {
        std::int64_t offset;
        std::int32_t origin;
        std::int64_t expected;
    } seeks[] = {
        {10, 0, 10},
        {5, 1, 15},
        {-3, 2, 96},
        {std::numeric_limits<std::int64_t>::max(), 1, 99},
        {std::numeric_limits<std::int64_t>::min(), 1, 0},
        {std::numeric_limits<std::int64_t>::max(), 2, 99},
        {-1, 0, 0},
        {42, 7, 0},  // an unknown origin stays
    };
    for (const auto& s : seeks) {
        SCOPED_TRACE(s.offset);
        // Origin 0 counts from position 0, origin 1 from the current position and origin 2 from
        // the last byte, 99, so -3 from the end gives 96. Results stay within 0 to 99 even for the
        // int64 extremes, and the unknown origin 7 leaves the position at 0.
        EXPECT_EQ(editor->SeekPosition(s.offset, s.origin), s.expected);
        EXPECT_EQ(editor->GetCurrentPosition(), s.expected);
    }

    editor->SetSelection(5, 2);
    EXPECT_EQ(editor->GetSelStart(), 5);
    EXPECT_EQ(editor->GetSelEnd(), 2);
    // A reversed selection keeps start 5 and end 2 as given and counts the four bytes from 2 to 5.
    EXPECT_EQ(editor->GetSelCount(), 4);
    editor->SetBytesPerUnit(4);
    editor->SetSelection(5, 9);
    EXPECT_EQ(Selection(), (std::vector<std::int64_t>{4, 4, 11}));
    editor->SetSelection(97, 90);
    // With four-byte units each end grows to cover its unit: 5 to 9 becomes 4 to 11, and 97 down
    // to 90 becomes 99 down to 88.
    EXPECT_EQ(Selection(), (std::vector<std::int64_t>{99, 88, 99}));
    editor->SetBytesPerUnit(1);

    Caret(20);
    editor->SetSelEnd(20);
    // With the end set on the caret position, the end and the start read the same value.
    EXPECT_EQ(editor->GetSelEnd(), editor->GetSelStart());
    // -1 drops the selection without moving the caret; 100, one past the last byte, and -2 are
    // refused.
    editor->SetSelEnd(-1);
    EXPECT_EQ(editor->GetSelCount(), 0);
    EXPECT_EQ(CaretPosition(), 20);
    EXPECT_EQ(MessageOf([&] { editor->SetSelEnd(100); }), "Invalid selection end");
    EXPECT_EQ(MessageOf([&] { editor->SetSelEnd(-2); }), "Invalid selection end");
}

}  // namespace
