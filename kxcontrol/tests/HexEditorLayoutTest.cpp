/*
 * Tests the editor's grid layout through its public accessors: how many rows and columns each
 * setting of row length, column grouping, blocks and unicode mode yields, how wide the columns
 * are, how cells map to byte positions and back, and where the caret lands when the row length
 * changes. Most tests use the fixture's editor and size its data with SetData, after which the
 * layout follows. Rows 0 and 1 and columns 0 and 1 are fixed, so the first data cell is (2, 2).
 * Where a case needs the default settings, it builds a fresh editor.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "HexEditorTesting.h"
#include "KXHexEditor.h"

using namespace kxcontrol;
using kxtest::ColWidth;
using kxtest::HexEditorTest;
using kxtest::RowHeight;

namespace {

using Layout = HexEditorTest;

// With no data there is still one data row, at index 2. The 51 columns for the default 16 bytes
// per row are 2 fixed, 32 hex, 1 gap and 16 character columns.
TEST_F(Layout, EmptyDataHasOneEmptyRowAndTheDefaultColumns) {
    EXPECT_EQ(editor->CharWidth(), kCharWidth);
    EXPECT_EQ(editor->CharHeight(), kRowHeight);
    EXPECT_EQ(editor->RowCount(), 3);
    EXPECT_EQ(editor->ColCount(), 51);
    EXPECT_EQ(editor->FixedCols(), 2);
    EXPECT_EQ(editor->FixedRows(), 2);
    EXPECT_EQ(editor->Current(), (TCellCoord{2, 2}));
    EXPECT_EQ(ColWidth(*editor, 0), 4 * kCharWidth + 21);  // "0x0" and a character
    EXPECT_EQ(ColWidth(*editor, 1), 6);
    EXPECT_EQ(RowHeight(*editor, 0), 0);
    EXPECT_EQ(RowHeight(*editor, 1), 0);
    EXPECT_EQ(RowHeight(*editor, 2), kRowHeight);
    editor->SetShowRuler(true);
    // The ruler row is the character height plus 3 once shown. Rows 0 and 1 have zero height while
    // it is hidden.
    EXPECT_EQ(RowHeight(*editor, 0), kRowHeight + 3);
    // A negative position maps to the first data cell rather than to a fixed one.
    EXPECT_EQ(editor->CellAtPosition(-1, true), (TCellCoord{2, 2}));
    EXPECT_EQ(ColWidth(*editor, -1), editor->DefaultColWidth());  // never read from the widths
    // A column past the last also falls back to the default width.
    EXPECT_EQ(ColWidth(*editor, 5000), editor->DefaultColWidth());
}

// Widths of the columns after the gap beside the gutter, as sums: each
// layout's sum was worked out by hand from its column groups, blocks, units
// and the wider last hex and last character columns.
struct LayoutCase {
    std::int32_t bytesPerRow;
    std::int32_t bytesPerColumn;
    std::int32_t bytesPerBlock;
    bool separateBlocks;
    bool unicode;
    std::int32_t rulerBytesPerUnit;
    // The expected ColCount, which is 2 fixed columns, two hex columns per byte, one gap and one
    // character column per character.
    std::int32_t colCount;
    // The first character-field column, which is 2 plus twice the row length plus the gap.
    std::int32_t firstCharCol;
    std::int32_t widthAfterGap;  // columns 2 .. ColCount - 1, in pixels, characters 8 wide
};

// Worked case for 1 byte per row: columns 2..5 are a hex column 8 wide, the last hex column 16
// wide, the gap 8 wide and the last character column 17 wide. These sum to 49, that is 6 * 8 + 1.
TEST_F(Layout, ColumnsForRowLengthsGroupsBlocksAndUnicode) {
    const LayoutCase cases[] = {
        {1, 2, -1, true, false, -1, 6, 5, 6 * 8 + 1},
        {2, 2, -1, true, false, -1, 9, 7, 9 * 8 + 2},
        {2, 2, -1, true, true, -1, 8, 7, 8 * 8 + 1},
        {15, 2, -1, true, false, -1, 48, 33, 55 * 8 + 15},
        {16, 2, -1, true, false, -1, 51, 35, 58 * 8 + 16},
        {16, 2, -1, true, true, -1, 43, 35, 50 * 8 + 8},
        {256, 2, -1, true, false, -1, 771, 515, 898 * 8 + 256},
        {256, 2, -1, true, true, -1, 643, 515, 770 * 8 + 128},
        // Column groups of 4, blocks of 8, a ruler unit of 4 in the character field.
        {16, 4, 8, true, false, 4, 51, 35, 296 + 8 + 172},
        {16, 2, 4, true, true, -1, 43, 35, 56 * 8 + 8},
        {16, 2, 4, false, false, -1, 51, 35, 61 * 8 + 16},
        // A block longer than any row separates nothing, and its arithmetic does not overflow.
        {16, 2, 0x7FFFFFFF, true, false, -1, 51, 35, 58 * 8 + 16},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytesPerRow) + (c.unicode ? " unicode" : "") + " block " +
                     std::to_string(c.bytesPerBlock) + " column " + std::to_string(c.bytesPerColumn));
        // A new editor per case keeps one case's settings from leaking into the next. NewData
        // gives it empty data before the settings are applied.
        editor = wcl::MakeComponent<TKXHexEditor>();
        editor->NewData("");
        editor->SetBytesPerRow(c.bytesPerRow);
        editor->SetBytesPerColumn(c.bytesPerColumn);
        editor->SetBytesPerBlock(c.bytesPerBlock);
        editor->SetSeparateBlocksInCharField(c.separateBlocks);
        editor->SetUnicodeChars(c.unicode);
        editor->SetRulerBytesPerUnit(c.rulerBytesPerUnit);
        // The width checks below index columns by colCount, so they stop here when the count is
        // wrong.
        ASSERT_EQ(editor->ColCount(), c.colCount);
        EXPECT_EQ(editor->LayoutColCount(), c.colCount);
        EXPECT_EQ(editor->LastColumn(), c.colCount - 1);
        // Position 0 in the character field gives the first character column.
        EXPECT_EQ(editor->CellAtPosition(0, true).X, c.firstCharCol);
        EXPECT_EQ(ColWidth(*editor, c.firstCharCol - 2), 2 * kCharWidth);  // the last hex column
        EXPECT_EQ(ColWidth(*editor, c.firstCharCol - 1), kCharWidth);      // the gap between the fields
        // The last character column is one pixel wider than two characters.
        EXPECT_EQ(ColWidth(*editor, c.colCount - 1), 2 * kCharWidth + 1);
        std::int32_t sum = 0;
        for (std::int32_t col = 2; col < c.colCount; ++col) sum += ColWidth(*editor, col);
        EXPECT_EQ(sum, c.widthAfterGap);
    }
}

// Sixteen bytes fill row 2 exactly, so only insert mode, with its append position at byte 16,
// needs a further row. Seventeen bytes need two rows in either mode.
TEST_F(Layout, RowsFollowTheDataAndTheAppendPosition) {
    const struct {
        std::int64_t size;
        bool insert;
        std::int64_t rows;
    } cases[] = {
        {0, false, 3}, {0, true, 3}, {1, false, 3}, {16, false, 3}, {16, true, 4},
        {17, true, 4}, {32, false, 4}, {32, true, 5}, {33, false, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + (c.insert ? " insert" : ""));
        // Insert mode is cleared before the data is set, so the first layout is made in overwrite
        // mode and the mode switch itself must re-lay the rows.
        editor->SetInsertMode(false);
        SetData(c.size);
        editor->SetInsertMode(c.insert);
        EXPECT_EQ(editor->RowCount(), c.rows);
        SetData(c.size);  // laid out anew in that mode
        EXPECT_EQ(editor->RowCount(), c.rows);
    }
}

// ---- mapping

// Every cell of every data row maps to a position and back to the first
// column of its byte; the other field's column shows the same byte.
int CheckEveryCell(TCustomKXHexEditor& editor) {
    // Counts the cells visited, so the caller can check that no data cell was skipped.
    int checked = 0;
    const std::int32_t bpr = editor.BytesPerRow();
    // Index of the gap column: 2 fixed columns plus two hex columns per byte.
    const std::int32_t gap = 2 * bpr + 2;
    const bool unicode = editor.UnicodeChars();
    for (std::int64_t row = 2; row < editor.RowCount(); ++row) {
        for (std::int32_t col = 2; col < editor.ColCount(); ++col) {
            SCOPED_TRACE("cell " + std::to_string(col) + "," + std::to_string(row));
            ++checked;
            const std::int64_t pos = editor.PositionAtCell(col, row);
            const bool inChar = editor.InCharField();
            EXPECT_EQ(inChar, col > gap);
            // The gap column yields the first byte of the next row, (row - 2) * bpr + bpr.
            if (col == gap) {
                EXPECT_EQ(pos, (row - 1) * bpr);  // the first byte of the next row
                continue;
            }
            // A character column stands for two bytes in unicode mode. For example, with 16 bytes
            // per row, column 37 gives (37 - 34 - 1) * 2 = 4. A hex column pair stands for one
            // byte.
            const std::int64_t byteInRow = inChar ? (col - gap - 1) * (unicode ? 2 : 1) : (col - 2) / 2;
            EXPECT_EQ(pos, (row - 2) * bpr + byteInRow);
            const TCellCoord back = editor.CellAtPosition(pos, inChar);
            EXPECT_EQ(back.Y, row);
            // In the hex field the way back always lands on the even column, the byte's first
            // nibble, because data columns start at column 2.
            EXPECT_EQ(back.X, inChar ? col : col - (col % 2));
            const std::int32_t other = editor.OtherFieldColumn(col);
            // FieldSwapColumn agrees with OtherFieldColumn, and neither call changes which field
            // is current.
            EXPECT_EQ(editor.FieldSwapColumn(col), other);
            EXPECT_EQ(editor.InCharField(), inChar);
            if (inChar) {
                EXPECT_EQ(other, editor.CellAtPosition(pos, false).X);
            } else {
                EXPECT_EQ(other, editor.CellAtPosition(pos, true).X);
                // In unicode mode, going hex to character and back lands on the first byte of the
                // two-byte unit, so an odd position is rounded down.
                EXPECT_EQ(editor.OtherFieldColumn(other), editor.CellAtPosition(pos - pos % (unicode ? 2 : 1), false).X);
            }
        }
    }
    return checked;
}

TEST_F(Layout, EveryCellOfSmallLayoutsMapsBothWays) {
    for (std::int32_t bpr : {1, 2, 15, 16}) {
        for (bool unicode : {false, true}) {
            // Odd row lengths are skipped in unicode mode, which refuses them.
            if (unicode && bpr % 2 != 0) continue;
            SCOPED_TRACE(std::to_string(bpr) + (unicode ? " unicode" : ""));
            // Unicode mode is switched off while the row length and data size are set. With an
            // even row length, 3 * bpr + 2 is even and leaves a partly filled last row.
            editor->SetUnicodeChars(false);
            editor->SetBytesPerRow(bpr);
            SetData(3 * bpr + 2);
            editor->SetUnicodeChars(unicode);
            // Every data cell is checked, including those past the end of the data in the last
            // row.
            EXPECT_EQ(CheckEveryCell(*editor), (editor->RowCount() - 2) * (editor->ColCount() - 2));
        }
    }
}

TEST_F(Layout, GapColumnAndNegativePositions) {
    SetData(64);
    // Column 34 is the gap for 16 bytes per row, so it gives byte 16 and leaves the caret's field
    // as the hex one.
    EXPECT_EQ(editor->PositionAtCell(34, 2), 16);
    EXPECT_FALSE(editor->InCharField());
    EXPECT_EQ(editor->PositionAtCell(0, 2), 0);  // before the hex field: clamped to 0
    // A fixed row is clamped to position 0, and column 35 selects the character field.
    EXPECT_EQ(editor->PositionAtCell(35, 0), 0);
    EXPECT_TRUE(editor->InCharField());
    // Byte 47 lies in the third data row, that is 47 / 16 + 2 = 4.
    EXPECT_EQ(editor->RowAtPosition(47), 4);
}

// 6 GiB: more rows than 32 bits hold at one byte per row. The store only
// reserves the range, so no memory is needed for it.
TEST_F(Layout, SixGiBLaysOutAndMapsAtBothEnds) {
    constexpr std::int64_t kSize = std::int64_t{6} << 30;
    SetData(kSize);
    ASSERT_EQ(editor->GetDataSize(), kSize);
    // Writes the last byte through the pointer and reads it back through Memory, while an
    // untouched byte in the middle reads zero.
    editor->DataStorage().PositionPointer(kSize - 1)[0] = 0xA5;
    EXPECT_EQ(editor->DataStorage().Memory()[kSize - 1], 0xA5);
    EXPECT_EQ(editor->DataStorage().Memory()[kSize / 2], 0);
    for (std::int32_t bpr : {1, 16, 256}) {
        SCOPED_TRACE(bpr);
        editor->SetBytesPerRow(bpr);
        // At one byte per row this is 6 GiB + 1, beyond any 32-bit row index.
        const std::int64_t lastRow = (kSize - 1) / bpr + 2;
        EXPECT_EQ(editor->RowCount(), lastRow + 1);
        for (std::int64_t pos : {std::int64_t{0}, std::int64_t{bpr}, kSize / 2 + 3, kSize - bpr, kSize - 1}) {
            for (bool inChar : {false, true}) {
                const TCellCoord cell = editor->CellAtPosition(pos, inChar);
                EXPECT_EQ(cell.Y, pos / bpr + 2);
                EXPECT_EQ(editor->PositionAtCell(cell.X, cell.Y), pos);
                // The second nibble column of a hex byte gives the same position. In the character
                // field the offset is 0, so the same cell is tested again.
                EXPECT_EQ(editor->PositionAtCell(cell.X + (inChar ? 0 : 1), cell.Y), pos);
            }
        }
        // (lastRow - 2) * bpr + bpr - 1 is the last byte of the last row, which is kSize - 1
        // because kSize is a multiple of each tested row length.
        EXPECT_EQ(editor->PositionAtCell(editor->LastColumn(), lastRow), lastRow * bpr - 2 * bpr + bpr - 1);
        kxtest::MoveTo(*editor, editor->CellAtPosition(kSize - 1, false));
        EXPECT_EQ(editor->Row(), lastRow);
    }
    std::string last;
    editor->SetBytesPerRow(16);
    editor->GetOffsetText(kSize - 16, last);
    // 6 GiB - 16 is 0x17FFFFFF0, printed with the default prefix.
    EXPECT_EQ(last, "0x17FFFFFF0");
    EXPECT_EQ(editor->GutterChars(), 12);
}

// ---- changing the row length

TEST_F(Layout, BytesPerRowKeepsTheCaretOnItsByteAndNibble) {
    // Byte 20 is in row 3 at 16 bytes per row. The caret is put on its second nibble column.
    SetData(64);
    const TCellCoord lowNibble{editor->CellAtPosition(20, false).X + 1, editor->CellAtPosition(20, false).Y};
    kxtest::MoveTo(*editor, lowNibble);
    editor->SetBytesPerRow(8);
    // At 8 bytes per row byte 20 moves to row 20 / 8 + 2 = 4, and the caret keeps the second
    // nibble. There are 64 / 8 + 2 = 10 rows.
    EXPECT_EQ(editor->Current(), (TCellCoord{editor->CellAtPosition(20, false).X + 1, 4}));
    EXPECT_EQ(editor->RowCount(), 10);

    kxtest::MoveTo(*editor, editor->CellAtPosition(61, true));
    editor->SetBytesPerRow(7);
    EXPECT_EQ(editor->Current(), editor->CellAtPosition(61, true));
    // Seven bytes per row give 2 + 14 + 1 + 7 = 24 columns.
    EXPECT_EQ(editor->ColCount(), 24);
}

TEST_F(Layout, BytesPerRowPutsAnAppendCaretOnTheLastByte) {
    SetData(32);
    editor->SetInsertMode(true);
    kxtest::MoveTo(*editor, editor->CellAtPosition(32, false));
    // The append position 32 sits in row 32 / 16 + 2 = 4.
    ASSERT_EQ(editor->Row(), 4);
    editor->SetBytesPerRow(8);
    // After the change the caret is moved off the append position onto the last byte, while insert
    // mode keeps the append row.
    EXPECT_EQ(editor->Current(), editor->CellAtPosition(31, false));
    EXPECT_EQ(editor->RowCount(), 7);  // 4 rows of data, one for the append position
}

}  // namespace
