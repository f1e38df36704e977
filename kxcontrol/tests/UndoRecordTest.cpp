/*
 * Tests how the hex editor writes its undo records: the exact byte layout, the flags that save the
 * view state, trimming by the undo limit, which kinds may be recorded, recovery from a damaged
 * storage, selection blocks, suspended recording, bookmarks that move with their bytes, read-only
 * refusal, the wide form for large positions and refused arguments. Each record carries its length
 * at both ends, so RecordsForward and RecordsBackward can parse the storage from either end and
 * must agree. The fixture returns the live storage and a raw copy of its bytes, so a test can
 * check the layout or damage it directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EditingTesting.h"
#include "KXHexEditor.h"
#include "UndoRecords.h"

using namespace kxcontrol;
using kxtest::MessageOf;
using kxtest::MoveTo;
using kxtest::RecordsBackward;
using kxtest::RecordsForward;

namespace {

class UndoRecording : public kxtest::EditingTest {
protected:
    // The live storage, not a copy: the damage test resizes and overwrites it through this
    // reference.
    TKXHUndoStorage& Undo() { return editor->UndoStorage(); }
    // Copies Size() bytes from Memory(), so a test can compare the exact serialized layout.
    std::vector<std::uint8_t> Bytes() const {
        const auto& s = editor->UndoStorage();
        return {s.Memory(), s.Memory() + s.Size()};
    }
};

TEST_F(UndoRecording, OneByteOverwriteIsThirtyFourBytesExactly) {
    Fill(16);
    // Fill makes each byte hold its own position, so byte 5 holds 5, which the record saves as the
    // byte before the change.
    editor->ChangeByte(5, 0xAA, 5, 12, 2);
    // 6 four-byte fields, a 1-byte translation, 4 bytes per unit, 1 saved byte and the closing
    // length: 24 + 1 + 4 + 1 + 4 = 34. The head before the data is therefore 29 bytes, the number
    // the later lengths start from.
    const std::vector<std::uint8_t> expected = {
        34, 0, 0, 0,  // length
        1,  0, 0, 0,  // the kind's bit only
        0,  0, 0, 0,  // caret on position 0
        5,  0, 0, 0,  // position
        1,  0, 0, 0,  // count
        0,  0, 0, 0,  // replaced count
        0,            // translation
        1,  0, 0, 0,  // bytes per unit
        5,            // the byte before the change
        34, 0, 0, 0,  // length again
    };
    EXPECT_EQ(Bytes(), expected);
    EXPECT_EQ(Undo().RecordCount(), 1);
    EXPECT_EQ(Undo().NewestText(), "Change Byte(s)");

    // Again on the same byte: the data is modified and the byte marked now.
    editor->ChangeByte(0xAA, 0xBB, 5, 12, 2);
    const auto records = RecordsForward(Undo());
    ASSERT_EQ(records.size(), 2u);
    // rfModified is set because the first change already modified the editor, and rfByte0Marked
    // because that change marked byte 5; the saved byte is 0xAA, its value before this second
    // change.
    EXPECT_EQ(records[1].Flags, 0x1u | rfModified | rfByte0Marked);
    EXPECT_EQ(records[1].Data, std::vector<std::uint8_t>{0xAA});
}

TEST_F(UndoRecording, ViewStateFlagsAndFields) {
    Fill(64);
    editor->SetUnicodeChars(true);  // bytes per unit 2
    editor->SetUnicodeBigEndian(true);
    editor->SetInsertMode(true);
    editor->SetChanged(20, true);  // not counted: insert mode shows no marks
    MoveTo(*editor, {2 * 3 + 3, 3});  // the second nibble of byte 19
    editor->SetSelectionFields(17, 16, 17);
    // With Fill, the old word 0x1514 is bytes 20 and 21, so the record saves {20, 21} and counts
    // one 2-byte unit.
    editor->ChangeWord(0x1514, 0x0000, 20, 0, 3, "typed");
    const auto r = RecordsForward(Undo()).at(0);
    EXPECT_EQ(r.Flags, 0x1u | rfSecondNibble | rfSelection | rfInsertMode | rfUnicode | rfBigEndian | rfDescription);
    EXPECT_EQ(r.Caret, 19);
    EXPECT_EQ(r.Count, 2);
    EXPECT_EQ(r.BytesPerUnit, 2u);
    EXPECT_EQ(r.Data, (std::vector<std::uint8_t>{20, 21}));
    EXPECT_EQ(r.Text, "typed");
    // A 29-byte head, 2 data bytes, the 5 text bytes with 4 more, the 12-byte selection block and
    // the closing 4-byte length: 56.
    EXPECT_EQ(r.Length, 29 + 2 + 5 + 4 + 12 + 4);
    EXPECT_EQ((std::vector<std::int64_t>{r.SelBegin, r.SelEnd, r.SelStart}), (std::vector<std::int64_t>{16, 17, 17}));
    EXPECT_EQ(Undo().NewestText(), "typed");

    MoveTo(*editor, editor->CellAtPosition(4, true));
    editor->SetInsertMode(false);
    editor->ResetSelection(false);
    editor->ChangeWord(0x0504, 0x0505, 4, 0, 2);
    const auto c = RecordsForward(Undo()).at(1);
    // No rfSelection or rfInsertMode now, and no rfByte0Marked since byte 4 was never marked;
    // rfModified comes from the first change. Length 29 + 2 + 4 = 35.
    EXPECT_EQ(c.Flags, 0x1u | rfCharField | rfModified | rfUnicode | rfBigEndian);
    EXPECT_EQ(c.Length, 35);
}

TEST_F(UndoRecording, RemovalWithASelectionKeepsTheSelectionBefore) {
    Fill(40);
    editor->SetSelectionFields(19, 10, 19);
    editor->DeleteSelection();
    const auto r = RecordsForward(Undo()).at(0);
    // 29-byte head, the 10 removed bytes, the 12-byte selection block and the closing length: 29 +
    // 10 + 12 + 4 = 55.
    EXPECT_EQ(r.Length, 55);
    EXPECT_EQ(r.Flags, (1u << ukRemoveData) | rfSelection);
    EXPECT_EQ(r.Position, 10);
    EXPECT_EQ(r.Count, 10);
    EXPECT_EQ(r.Data, (std::vector<std::uint8_t>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ((std::vector<std::int64_t>{r.SelBegin, r.SelEnd, r.SelStart}), (std::vector<std::int64_t>{10, 19, 19}));
}

TEST_F(UndoRecording, RecordsWalkTheSameForwardsAndBackwards) {
    Fill(32);
    const char ins[] = "abc";
    editor->ChangeByte(1, 9, 1, 0, 2);
    editor->InsertBuffer(ins, 3, 4, "", false);
    editor->AppendBuffer(ins, 3, "appended", false);
    editor->SetSelectionFields(2, 2, 3);
    editor->ReplaceSelection(ins, 1, "", false);
    editor->SetDataSize(10);
    auto forward = RecordsForward(Undo());
    auto backward = RecordsBackward(Undo());
    ASSERT_EQ(forward.size(), 5u);
    ASSERT_EQ(backward.size(), 5u);
    const std::uint32_t kinds[] = {ukChangeBytes, ukInsertBuffer, ukAppendBuffer, ukReplace, ukRemoveData};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // The low 11 flag bits hold the kind as one bit, 1 << kind.
        EXPECT_EQ(forward[i].Flags & 0x7FF, 1u << kinds[i]);
        // Forward record i must be backward record 4 - i, so the length at both ends of each
        // record has to match.
        EXPECT_EQ(forward[i].Length, backward[4 - i].Length);
        EXPECT_EQ(forward[i].Data, backward[4 - i].Data);
    }
    // Kinds that save nothing keep one zero byte; a replace saves what it replaces.
    EXPECT_EQ(forward[1].Data, std::vector<std::uint8_t>{0});
    EXPECT_EQ(forward[2].Text, "appended");
    // The selection from 2 to 3 covers two bytes, which the replace saves before writing one byte.
    EXPECT_EQ(forward[3].Replaced, 2);
    EXPECT_EQ(forward[3].Data, (std::vector<std::uint8_t>{2, 3}));
    // Size before the shrink: 32 + 3 (insert) + 3 (append) - 1 (two bytes replaced by one) = 37,
    // so shrinking to 10 records a removal of 27 bytes at position 10.
    EXPECT_EQ(forward[4].Position, 10);
    EXPECT_EQ(forward[4].Count, 27);
}

TEST_F(UndoRecording, TrimmingByMaxUndo) {
    const struct {
        std::int32_t maxUndo;
        // The rows follow one rule: while the storage is larger than maxUndo the oldest record is
        // dropped, then the newest goes on. With 67: 68 > 67 drops one, leaving 34, and the newest
        // makes 68, two records. Zero and negative limits keep all eight.
        std::int32_t records;  // after 8 one-byte changes of 34 bytes each
    } cases[] = {
        {1, 1},  // only the newest
        {33, 1},
        {34, 2},  // the limit is checked before the newest goes on, which may exceed it
        {67, 2},
        {68, 3},
        {101, 3},
        {102, 4},
        {0, 8},  // no limit
        {-5, 8},
        {1 << 20, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxUndo);
        Fill(16);
        editor->SetMaxUndo(c.maxUndo);
        for (int i = 0; i < 8; ++i) {
            // The current byte is passed as the old value, so each record saves what was really
            // there.
            editor->ChangeByte(editor->GetByte(i), 0xF0, i, 0, 2);
            if (c.maxUndo == 1) {
                ASSERT_EQ(Undo().RecordCount(), 1);
            }
        }
        EXPECT_EQ(Undo().RecordCount(), c.records);
        EXPECT_EQ(Undo().Size(), 34 * c.records);
        const auto newest = RecordsBackward(Undo()).at(0);
        // The newest record is the last change, at position 7, whatever was trimmed.
        EXPECT_EQ(newest.Position, 7);
    }
}

TEST_F(UndoRecording, CanCreateUndoByKindSizeAndFixedSize) {
    const struct {
        bool empty, fixed;
        TKXHUndoKind kind;
        std::int64_t count, replaced;
        // Shown rules: on empty data, kinds that need existing bytes are refused; with a fixed
        // size, kinds that change the size are refused and a replace is allowed only when count
        // equals replaced.
        bool allowed;
    } cases[] = {
        {false, false, ukChangeBytes, 1, 0, true},
        {false, false, ukRemoveData, 1, 0, true},
        {true, false, ukChangeBytes, 1, 0, false},
        {true, false, ukRemoveData, 1, 0, false},
        {true, false, ukReplace, 1, 1, false},
        {true, false, ukInsertBuffer, 1, 0, true},
        {true, false, ukAppendBuffer, 1, 0, true},
        {true, false, ukAllDataSaved, 0, 0, true},
        {false, true, ukChangeBytes, 1, 0, true},
        {false, true, ukRemoveData, 1, 0, false},
        {false, true, ukInsertBuffer, 1, 0, false},
        {false, true, ukAppendBuffer, 1, 0, false},
        {false, true, ukInsertNibble, 1, 0, false},
        {false, true, ukDeleteNibble, 1, 0, false},
        {false, true, ukReplace, 3, 3, true},
        {false, true, ukReplace, 3, 2, false},
        {false, true, ukConvert, 3, 0, true},
        {true, true, ukInsertBuffer, 1, 0, false},  // filled from empty only through SetDataSize
        {true, false, ukMultipleModification, 0, 0, true},  // no more steps than records
        {true, false, ukMultipleModification, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.empty << c.fixed << int{c.kind} << c.count << c.replaced);
        Fill(c.empty ? 0 : 8);
        editor->SetNoSizeChange(c.fixed);
        EXPECT_EQ(editor->CanCreateUndo(c.kind, c.count, c.replaced), c.allowed);
        // Turns the fixed size off again so the next case starts without it.
        editor->SetNoSizeChange(false);
    }
}

TEST_F(UndoRecording, DropOldestUndoDiscardsADamagedStorageWhole) {
    const struct {
        const char* what;
        std::int64_t size;
        // Written over the first record's length field; each value breaks the storage in a
        // different way, and every case must leave the storage empty rather than half trimmed.
        std::uint32_t firstLength;
    } cases[] = {
        {"shorter than a length", 3, 0},
        {"length below a record", 68, 29},
        {"length beyond the storage", 68, 69},
        {"negative length", 68, 0x80000000u},
        {"wide marker without room", 12, kWideMarker},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fill(8);
        editor->ChangeByte(0, 1, 0, 0, 2);
        editor->ChangeByte(1, 2, 1, 0, 2);
        Undo().SetSize(c.size);
        // With fewer than 4 bytes there is no length field to overwrite; the short size alone is
        // the damage.
        if (c.size >= 4) std::memcpy(Undo().Memory(), &c.firstLength, 4);
        Undo().DropOldestUndo();
        EXPECT_EQ(Undo().Size(), 0);
        EXPECT_EQ(Undo().RecordCount(), 0);
    }

    // A sound storage loses exactly its oldest record, and the count never goes below 0.
    Fill(8);
    editor->ChangeByte(0, 1, 0, 0, 2);
    editor->ChangeByte(1, 2, 1, 0, 2);
    Undo().DropOldestUndo();
    EXPECT_EQ(Undo().RecordCount(), 1);
    // The record at position 0 is gone, so the one at position 1 is now the oldest.
    EXPECT_EQ(RecordsForward(Undo()).at(0).Position, 1);
    Undo().DropOldestUndo();
    EXPECT_EQ(Undo().RecordCount(), 0);
    EXPECT_EQ(Undo().Size(), 0);
}

TEST_F(UndoRecording, AttachSelectionAddsOrRewritesTheBlock) {
    Fill(8);
    editor->ChangeByte(0, 1, 0, 0, 2);
    Undo().AttachSelection(3, 2);
    auto r = RecordsBackward(Undo()).at(0);
    // 34 bytes of the record plus the 12-byte selection block, which is flagged by rfSelection.
    EXPECT_EQ(r.Length, 46);
    EXPECT_EQ(Undo().Size(), 46);
    EXPECT_TRUE(r.Flags & rfSelection);
    EXPECT_EQ(r.Caret, 3);
    // Start 3 with length 2 gives begin 3, end 3 + 2 - 1 = 4 and caret 3.
    EXPECT_EQ((std::vector<std::int64_t>{r.SelBegin, r.SelEnd, r.SelStart}), (std::vector<std::int64_t>{3, 4, 3}));
    EXPECT_EQ(r.Data, std::vector<std::uint8_t>{0});

    Undo().AttachSelection(6, 0);  // the block is there: rewritten, not added
    r = RecordsBackward(Undo()).at(0);
    EXPECT_EQ(r.Length, 46);
    // The length stays 46 because the block is overwritten in place; a zero length leaves the end
    // at -1, not at the begin minus one.
    EXPECT_EQ((std::vector<std::int64_t>{r.SelBegin, r.SelEnd, r.SelStart}), (std::vector<std::int64_t>{6, -1, 6}));

    // A cursor movement carries its own position as caret and selection.
    Undo().AddUndo(ukCursorMovement, 5, 3, 0, "");
    r = RecordsBackward(Undo()).at(0);
    EXPECT_EQ(r.Caret, 5);
    // Position 5 with count 3 gives end 5 + 3 - 1 = 7.
    EXPECT_EQ((std::vector<std::int64_t>{r.SelBegin, r.SelEnd, r.SelStart}), (std::vector<std::int64_t>{5, 7, 5}));
    // A 29-byte head, the single zero byte, the closing length and the 12-byte selection block.
    EXPECT_EQ(r.Length, 29 + 1 + 4 + 12);
}

TEST_F(UndoRecording, SuspendedRecordingStillModifiesAndShiftsBookmarks) {
    Fill(20);
    editor->ToggleBookmark(1, 10, false);
    // Begin and end return the nesting depth after the call.
    EXPECT_EQ(editor->UndoBeginUpdate(), 1);
    editor->InsertBuffer("xy", 2, 4, "", false);
    EXPECT_EQ(editor->UndoEndUpdate(), 0);
    EXPECT_EQ(Undo().Size(), 0);
    EXPECT_TRUE(editor->Modified());
    // The 2 bytes inserted at 4 move the bookmark from 10 to 12 although no record was written.
    EXPECT_EQ(editor->Bookmark(1).Position, 12);
    EXPECT_EQ(editor->UndoEndUpdate(), 0);  // an extra end stays at 0 and recording goes on
    editor->ChangeByte(0, 1, 0, 0, 2);
    EXPECT_EQ(Undo().RecordCount(), 1);
}

TEST_F(UndoRecording, BookmarksFollowTheirBytes) {
    // Bookmarks are unset only when their bytes are gone, judged by the size after the edit.
    Fill(100);
    for (int i : {0, 1, 2, 3}) editor->ToggleBookmark(i, std::vector<int>{10, 4, 5, 98}[static_cast<std::size_t>(i)], false);
    int notified = 0;
    editor->OnBookmarkChanged = [&](wcl::TObject*) { ++notified; };
    editor->SetSelectionFields(5, 4, 5);
    // Replacing bytes 4 and 5 with 5 bytes adds 3: the bookmark at 10 goes to 13 and the one at 98
    // to 101, while 4 and 5 stay because the grown data still holds them.
    editor->ReplaceSelection("12345", 5, "", false);
    EXPECT_EQ(editor->Bookmark(0).Position, 13);
    EXPECT_EQ(editor->Bookmark(1).Position, 4);
    EXPECT_EQ(editor->Bookmark(2).Position, 5);
    EXPECT_EQ(editor->Bookmark(3).Position, 101);
    // One notification for the whole edit, not one per moved bookmark.
    EXPECT_EQ(notified, 1);

    Fill(10);
    editor->ToggleBookmark(0, 8, false);
    editor->InsertBuffer("abc", 3, 0, "", false);
    EXPECT_EQ(editor->Bookmark(0).Position, 11);
    EXPECT_EQ(editor->GetByte(11), 8);

    // A removal takes the bookmarks after it down with their bytes.
    editor->SetSelectionFields(0, 0, 2);
    editor->DeleteSelection();
    // The selection from 0 to 2 removes 3 bytes, so 11 goes back to 8.
    EXPECT_EQ(editor->Bookmark(0).Position, 8);
}

TEST_F(UndoRecording, ReadOnlyRefusesEveryEditBeforeAnythingChanges) {
    Fill(8);
    editor->SetReadOnlyView(true);
    editor->UndoBeginUpdate();  // refused also while recording is suspended
    EXPECT_EQ(MessageOf([&] { editor->ChangeByte(0, 1, 0, 0, 2); }), "Buffer is readonly");
    EXPECT_EQ(MessageOf([&] { editor->SetDataSize(4); }), "Buffer is readonly");
    // Size, byte 0, the modified state and the storage are all unchanged: refusal comes before any
    // step of the edit.
    EXPECT_EQ(editor->GetDataSize(), 8);
    EXPECT_EQ(editor->GetByte(0), 0);
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(Undo().Size(), 0);
}

// Edits past 32 bits are recorded in the wide form, with every number whole.
TEST_F(UndoRecording, EditsBeyondThirtyTwoBitsUseTheWideForm) {
    constexpr std::int64_t kGiB = std::int64_t{1} << 30;
    SetData(16);
    // Clears the records from SetData, so the growth below becomes the first record.
    editor->ClearUndo();
    editor->SetDataSize(5 * kGiB);
    editor->ChangeByte(0, 7, 5 * kGiB - 1, 0, 2);
    editor->ChangeByte(0, 7, 3, 0, 2);  // small again: the narrow form
    const auto forward = RecordsForward(Undo());
    const auto backward = RecordsBackward(Undo());
    ASSERT_EQ(forward.size(), 3u);
    ASSERT_EQ(backward.size(), 3u);
    EXPECT_EQ(forward[0].Flags, (1u << ukAppendBuffer) | rfWide);
    EXPECT_EQ(forward[0].Position, 16);
    // Growing from 16 bytes is recorded as an append of the 5 GiB - 16 new bytes at position 16,
    // saving only the single zero byte.
    EXPECT_EQ(forward[0].Count, 5 * kGiB - 16);
    EXPECT_EQ(forward[0].Length, kWideUndoHeadSize + 1 + 12);
    EXPECT_EQ(forward[1].Position, 5 * kGiB - 1);
    EXPECT_EQ(forward[1].Data, std::vector<std::uint8_t>{0});
    // Position 3 fits in 32 bits, so this record has the narrow 34-byte form even after wide ones.
    EXPECT_EQ(forward[2].Length, 34);
    EXPECT_EQ(backward[2].Count, forward[0].Count);
    EXPECT_EQ(editor->GetByte(5 * kGiB - 1), 7);

    // Trimming drops wide records like narrow ones.
    Undo().DropOldestUndo();
    EXPECT_EQ(Undo().RecordCount(), 2);
    EXPECT_EQ(RecordsForward(Undo()).at(0).Position, 5 * kGiB - 1);

    // A selection attached to a wide record is wide as well.
    editor->ChangeByte(0, 9, 5 * kGiB - 2, 0, 2);
    Undo().AttachSelection(4 * kGiB, 2);
    const auto r = RecordsBackward(Undo()).at(0);
    // The wide selection block uses three 8-byte fields, 24 bytes instead of 12.
    EXPECT_EQ(r.Length, kWideUndoHeadSize + 1 + 24 + 12);
    EXPECT_EQ(r.Caret, 4 * kGiB);
    EXPECT_EQ((std::vector<std::int64_t>{r.SelBegin, r.SelEnd, r.SelStart}),
              (std::vector<std::int64_t>{4 * kGiB, 4 * kGiB + 1, 4 * kGiB}));
    EXPECT_EQ(RecordsForward(Undo()).size(), 3u);
}

TEST_F(UndoRecording, NegativeArgumentsAreRefused) {
    Fill(8);
    EXPECT_EQ(MessageOf([&] { Undo().AddUndo(ukRemoveData, 0, -1, 0, ""); }), "Data position/length out of data bounds");
    EXPECT_EQ(MessageOf([&] { Undo().AddUndo(ukChangeBytes, -1, 1, 0, ""); }), "Data position/length out of data bounds");
    // Both refusals leave the storage empty: nothing is written before the bounds check.
    EXPECT_EQ(Undo().Size(), 0);
}

}  // namespace
