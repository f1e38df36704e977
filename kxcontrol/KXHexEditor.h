#pragma once

// The hex view and edit control: a grid that shows a byte buffer as rows of
// hexadecimal digits with the same bytes as characters beside them, an offset
// gutter on the left and an optional ruler on top.
//
// Positions, sizes and row numbers are 64-bit throughout: a document of
// several GiB lays out and maps like a small one, and nothing here walks the
// data to do it.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <wcl/Bitmap.h>
#include <wcl/Color.h>
#include <wcl/Events.h>
#include <wcl/Exception.h>
#include <wcl/FormReader.h>
#include <wcl/ImageList.h>
#include <wcl/TypInfo.h>

#include "KXHBitArray.h"
#include "KXHMemoryStream.h"
#include "KXHUndoStorage.h"
#include "KXHCharTables.h"
#include "kxCustomGrid.h"

namespace kxcontrol {

// Every check of the control raises this, with a message for the user.
class EKXHexEditor : public wcl::Exception {
public:
    using wcl::Exception::Exception;
    ~EKXHexEditor() override;
};

enum TKXHCaretKind : std::uint8_t { ckFull, ckLeft, ckBottom, ckAuto };
enum TKXHProgressKind : std::uint8_t { pkLoad, pkSave, pkFind };

class TCustomKXHexEditor;

// (Sender, ProgressType, aName, Percent, var Cancel)
using TKXHProgressEvent = wcl::TEvent<wcl::TObject*, TKXHProgressKind, const std::string&, std::uint8_t, bool&>;
// (Sender, Number, var OffsetText)
using TKXHGetOffsetTextEvent = wcl::TEvent<wcl::TObject*, std::int64_t, std::string&>;
// (Sender, var Fore, var Back)
using TKXHGetColorEvent = wcl::TEvent<TCustomKXHexEditor*, wcl::TColor&, wcl::TColor&>;
// Up on the first data row (atTop true) or Down on the last one.
using TKXHRowEdgeEvent = wcl::TEvent<wcl::TObject*, bool>;

// ---- offset format

enum : std::uint8_t {
    ofAutoDigits = 1,  // MinDigits follows the widest offset shown
    ofUnitRow = 2,     // UnitSize follows BytesPerRow
    ofUnitColumn = 4,  // UnitSize follows BytesPerColumn
    ofUnitRuler = 8,   // UnitSize follows the effective ruler unit
};

// The parsed OffsetFormat text.
struct TKXHOffsetFormat {
    std::string FormatText;  // as last accepted; empty: no format
    std::string Prefix;
    std::string Suffix;
    std::int32_t MinDigits = 0;
    std::uint8_t Flags = 0;
    std::uint8_t Radix = 16;
    // Wider than a byte: a unit that follows 256 bytes per row stays 256
    // instead of wrapping to 0.
    std::int32_t UnitSize = 1;
};

// What a format's unit may follow, as the editor has it now.
struct TKXHUnitSizes {
    std::int32_t BytesPerRow = 16;
    std::int32_t BytesPerColumn = 2;
    std::int32_t RulerUnit = 1;
};

// The largest minimum digit count a format may ask for: a 64-bit offset in
// base 2 has 64 digits, so more than a byte's worth pads nothing useful and
// would only make every offset text huge.
inline constexpr std::int32_t kMaxOffsetDigits = 0xFF;

// The gutter widths that GutterWidth takes (its type holds any 32-bit
// integer): -1 for a width of the view's own choosing, up to as wide as a
// window can be.
inline constexpr std::int32_t kMinGutterWidth = -1;
inline constexpr std::int32_t kMaxGutterWidth = wcl::TBitmap::MaxSide;

// The byte counts that BytesPerRow and BytesPerColumn take (their type holds
// any 32-bit integer): a row's cells stay few enough to lay out and paint.
inline constexpr std::int32_t kMinBytesPerRow = 1;
inline constexpr std::int32_t kMaxBytesPerRow = 256;

// Parses text into a new record; current gives what an empty text keeps.
// Raises EKXHexEditor for a text it refuses.
TKXHOffsetFormat ParseOffsetFormatText(std::string_view text, const TKXHOffsetFormat& current,
                                       const TKXHUnitSizes& units);
// The offset text of a position under a format (empty format: empty text).
std::string FormatOffsetText(const TKXHOffsetFormat& format, std::uint64_t position, bool lowerCase);
// The same into text, whose room is used again (every row asks for one).
void FormatOffsetText(const TKXHOffsetFormat& format, std::uint64_t position, bool lowerCase, std::string& text);
// Value in base radix (2..16), upper-case digits, zero-padded to digits.
std::string IntToRadix(std::uint64_t value, std::uint8_t radix, std::uint8_t digits = 0);
// A text of digits in base radix; 32-bit arithmetic that wraps. Raises
// EKXHexEditor for a character that is no digit of the radix.
std::int32_t RadixToInt(std::string_view text, std::uint8_t radix);

// ---- data

// TKXHMemoryStream, the data bytes: KXHMemoryStream.h

struct TKXHBookmark {
    std::int64_t Position = -1;  // -1: not set
    bool InCharField = false;
};

// ---- colours

// The 13 colours of the control. A set may stand alone (built to be assigned
// through the editor's Colors) or belong to an editor, which it repaints.
class TKXHColors : public wcl::TPersistent {
    WCL_CLASS
public:
    explicit TKXHColors(TCustomKXHexEditor* parent = nullptr);

    wcl::TColor Offset() const { return offset_; }
    wcl::TColor OddColumn() const { return oddColumn_; }
    wcl::TColor EvenColumn() const { return evenColumn_; }
    wcl::TColor CursorFrame() const { return cursorFrame_; }
    wcl::TColor NonFocusCursorFrame() const { return nonFocusCursorFrame_; }
    wcl::TColor Background() const { return background_; }
    wcl::TColor ChangedText() const { return changedText_; }
    wcl::TColor ChangedBackground() const { return changedBackground_; }
    wcl::TColor CurrentOffsetBackground() const { return currentOffsetBackground_; }
    wcl::TColor OffsetBackGround() const { return offsetBackGround_; }
    wcl::TColor ActiveFieldBackground() const { return activeFieldBackground_; }
    wcl::TColor CurrentOffset() const { return currentOffset_; }
    wcl::TColor Grid() const { return grid_; }

    void SetOffset(wcl::TColor value) { Store(offset_, value); }
    void SetOddColumn(wcl::TColor value) { Store(oddColumn_, value); }
    void SetEvenColumn(wcl::TColor value) { Store(evenColumn_, value); }
    void SetCursorFrame(wcl::TColor value) { Store(cursorFrame_, value); }
    void SetNonFocusCursorFrame(wcl::TColor value) { Store(nonFocusCursorFrame_, value); }
    void SetBackground(wcl::TColor value);
    void SetChangedText(wcl::TColor value) { Store(changedText_, value); }
    void SetChangedBackground(wcl::TColor value) { Store(changedBackground_, value); }
    void SetCurrentOffsetBackground(wcl::TColor value) { Store(currentOffsetBackground_, value); }
    void SetOffsetBackGround(wcl::TColor value) { Store(offsetBackGround_, value); }
    void SetActiveFieldBackground(wcl::TColor value) { Store(activeFieldBackground_, value); }
    void SetCurrentOffset(wcl::TColor value) { Store(currentOffset_, value); }
    void SetGrid(wcl::TColor value) { Store(grid_, value); }

    // Takes every colour of another set through the setters; any other
    // source is ignored.
    void Assign(const wcl::TPersistent& source) override;

private:
    void Store(wcl::TColor& field, wcl::TColor value);

    TCustomKXHexEditor* parent_;
    wcl::TColor offset_;
    wcl::TColor oddColumn_;
    wcl::TColor evenColumn_;
    wcl::TColor cursorFrame_;
    wcl::TColor nonFocusCursorFrame_;
    wcl::TColor background_;
    wcl::TColor changedText_;
    wcl::TColor changedBackground_;
    wcl::TColor currentOffsetBackground_;
    wcl::TColor offsetBackGround_;
    wcl::TColor activeFieldBackground_;
    wcl::TColor currentOffset_;
    wcl::TColor grid_;
};

// ---- painting

// The colour resolved to RGB (system colours first), then every channel inverted.
wcl::TColor InvertColor(wcl::TColor color);
// The grey of the colour's luminance.
wcl::TColor GrayColor(wcl::TColor color);

// The colours of a data cell, without its text.
struct TKXHCellColors {
    wcl::TColor CellColor = 0;  // fills the whole cell
    wcl::TColor TextColor = 0;
    wcl::TColor TextBackground = 0;  // fills the character's box
};

// What one cell shows, computed once for painting and for anyone who renders
// the view elsewhere (an exporter asks the same questions per row and cell).
struct TKXHCellLook : TKXHCellColors {
    bool Drawn = false;   // false: the cell holds no data and is left as it is
    std::u16string Text;  // at most one character in data and ruler cells
};

// ---- the control

class TCustomKXHexEditor : public TkxCustomGrid {
    WCL_CLASS
public:
    explicit TCustomKXHexEditor(wcl::TComponent* owner);
    ~TCustomKXHexEditor() override;

    // Empties the data and resets the editing state; an empty name becomes "Untitled".
    void NewData(const std::string& fileName);
    std::int64_t GetDataSize() const { return dataStorage_.Size(); }
    TKXHMemoryStream& DataStorage() { return dataStorage_; }
    const TKXHMemoryStream& DataStorage() const { return dataStorage_; }
    const std::string& FileName() const { return fileName_; }
    bool Modified() const { return modified_; }
    const TKXHBookmark& Bookmark(int index) const { return bookmarks_.at(static_cast<std::size_t>(index)); }

    // Row and column counts from the data size, then AdjustMetrics.
    void UpdateRowCount();
    // Measures the font and sets every column width and the row height.
    void AdjustMetrics();

    // The data position of a cell; also notes whether the cell lies in the character field.
    std::int64_t PositionAtCell(std::int32_t col, std::int64_t row);
    std::int64_t RowAtPosition(std::int64_t position) const { return position / bytesPerRow_ + 2; }
    // The cell of a position: the first nibble column in the hex field, or
    // the character column.
    TCellCoord CellAtPosition(std::int64_t position, bool inCharField) const;
    // The column of the same byte in the other field.
    std::int32_t OtherFieldColumn(std::int32_t col) const;
    // As OtherFieldColumn, and notes the field of col.
    std::int32_t FieldSwapColumn(std::int32_t col);
    std::int32_t LayoutColCount() const;
    std::int32_t LastColumn() const { return ColCount() - 1; }
    // The cell last mapped lies in the character field.
    bool InCharField() const { return inCharField_; }

    bool IsFileSizeFixed() const { return noSizeChange_ && !sizeChanging_; }
    bool InsertModeAllowed() const { return !IsFileSizeFixed() && allowInsertMode_ && !readOnlyView_; }
    // Empties the undo records (true) or the data (false).
    void ClearStorage(bool undo);
    // Raises wcl::EFOpenError "Cannot save readonly file %s." while the data has no writable file.
    virtual void CheckWritableFile();

    // Offsets.
    void ParseOffsetFormat(std::string_view text);
    const TKXHOffsetFormat& OffsetFormatRecord() const { return offsetFormat_; }
    virtual void GetOffsetText(std::int64_t position, std::string& text);
    virtual void GetAnyOffsetText(std::int64_t position, std::string& text);
    // Measures the widest offset text and sets the gutter's width.
    void CalcGutterWidth();
    // OnGetOffsetText is being asked for the widest offset.
    bool MeasuringOffsetText() const { return measuringOffsetText_; }
    std::int32_t GutterChars() const { return gutterChars_; }
    std::int32_t CharWidth() const { return charWidth_; }
    std::int32_t CharHeight() const { return charHeight_; }
    // The effective ruler unit: RulerBytesPerUnit, or BytesPerUnit while that is -1.
    std::int32_t RulerUnit() const { return rulerUnit_; }
    const std::array<char, 16>& HexDigits() const { return hexDigits_; }

    // Selection: the first and last selected positions, -1 without one.
    std::int64_t SelBeginPosition() const { return selBeginPosition_; }
    std::int64_t SelEndPosition() const { return selEndPosition_; }
    // Drops the selection; repaints when asked.
    void ResetSelection(bool repaint);

    // ---- properties
    std::int32_t BytesPerRow() const { return bytesPerRow_; }
    void SetBytesPerRow(std::int32_t value);
    std::int32_t BytesPerColumn() const { return bytesPerColumn_; }
    void SetBytesPerColumn(std::int32_t value);
    TKXHTranslationKind Translation() const { return translation_; }
    void SetTranslation(TKXHTranslationKind value);
    std::string OffsetFormat() const { return offsetFormat_.FormatText; }
    void SetOffsetFormat(const std::string& value);
    TKXHCaretKind CaretKind() const { return caretKind_; }
    void SetCaretKind(TKXHCaretKind value);
    TKXHColors* Colors() const { return colors_.get(); }
    void SetColors(TKXHColors* value);
    bool FocusFrame() const { return focusFrame_; }
    void SetFocusFrame(bool value);
    bool SwapNibbles() const { return swapNibbles_ != 0; }
    void SetSwapNibbles(bool value);
    char MaskChar() const { return maskChar_; }
    void SetMaskChar(char value);
    bool NoSizeChange() const { return noSizeChange_; }
    void SetNoSizeChange(bool value);
    bool AllowInsertMode() const { return allowInsertMode_; }
    void SetAllowInsertMode(bool value);
    bool DrawGridLines() const { return drawGridLines_; }
    void SetDrawGridLines(bool value);
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool value) { wantTabs_ = value; }
    bool ReadOnlyView() const { return readOnlyView_; }
    void SetReadOnlyView(bool value);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool value);
    bool GraySelectionIfNotFocused() const { return graySelectionIfNotFocused_; }
    void SetGraySelectionIfNotFocused(bool value);
    std::int32_t GutterWidth() const { return gutterWidth_; }
    void SetGutterWidth(std::int32_t value);
    std::int32_t MaxUndo() const { return maxUndo_; }
    void SetMaxUndo(std::int32_t value) { maxUndo_ = value; }
    // Asked for and allowed.
    bool InsertMode() const { return insertMode_ && InsertModeAllowed(); }
    void SetInsertMode(bool value);
    bool HexLowerCase() const { return hexLowerCase_; }
    void SetHexLowerCase(bool value);
    bool DrawGutter3D() const { return drawGutter3D_; }
    void SetDrawGutter3D(bool value);
    bool ShowRuler() const { return showRuler_; }
    void SetShowRuler(bool value);
    std::int32_t BytesPerUnit() const { return bytesPerUnit_; }
    void SetBytesPerUnit(std::int32_t value);
    std::int32_t RulerBytesPerUnit() const { return rulerBytesPerUnit_; }
    void SetRulerBytesPerUnit(std::int32_t value);
    bool ShowPositionIfNotFocused() const { return showPositionIfNotFocused_; }
    void SetShowPositionIfNotFocused(bool value);
    bool UnicodeChars() const { return unicodeChars_; }
    void SetUnicodeChars(bool value);
    bool UnicodeBigEndian() const { return unicodeBigEndian_; }
    void SetUnicodeBigEndian(bool value);
    std::int32_t BytesPerBlock() const { return bytesPerBlock_; }
    void SetBytesPerBlock(std::int32_t value);
    bool SeparateBlocksInCharField() const { return separateBlocksInCharField_; }
    void SetSeparateBlocksInCharField(bool value);
    bool FindProgress() const { return findProgress_; }
    void SetFindProgress(bool value) { findProgress_ = value; }
    std::uint8_t RulerNumberBase() const { return rulerNumberBase_; }
    void SetRulerNumberBase(std::uint8_t value);

    TKXHProgressEvent OnProgress;
    wcl::TNotifyEvent OnInvalidKey;
    wcl::TNotifyEvent OnTopLeftChanged;
    wcl::TNotifyEvent OnChange;
    wcl::TNotifyEvent OnSelectionChanged;
    TKXHGetColorEvent OnGetColor;
    wcl::TNotifyEvent OnBookmarkChanged;
    TKXHGetOffsetTextEvent OnGetOffsetText;
    TKXHRowEdgeEvent OnRowEdge;

    // ---- keyboard
    // The key map: caret moves, field switch, insert mode, deletion and
    // bookmarks. Fires OnKeyDown itself, first.
    void KeyDown(std::uint16_t& key, wcl::TShiftState shift) override;
    // A typed character (WM_CHAR, a UTF-16 unit): a hex digit or a character
    // of the current field. Fires OnKeyPress itself.
    void TypeChar(char16_t ch);
    void InvalidKey();

    // The legacy mask character: read from "MaskChar" texts of older
    // layouts, kept as "MaskChar_AsInteger".
    void DefineProperties(wcl::TFiler& filer) override;
    void Loaded() override;
    void WndProc(wcl::TMessage& message) override;

protected:
    // Announces a change of the selection (once per burst of changes).
    virtual void SelectionChanged();
    // The data changed: OnChange, then the selection notification.
    virtual void Changed();
    // A bookmark was set or unset.
    virtual void BookmarkChanged();

    void CreateWnd() override;

    void SetColWidth(std::int32_t col, std::int32_t width) override;
    std::int32_t GetColWidth(std::int32_t col) const override;
    void SetRowHeight(std::int64_t row, std::int32_t height) override;
    std::int32_t GetRowHeight(std::int64_t row) const override;
    // Only the ruler row and the fixed row below it differ in height.
    std::int64_t UniformRowsFrom() const override { return 2; }

    // The caret's shape from CaretKind, insert mode and ReadOnlyView; made
    // only while the control has the focus.
    void CreateCaretBitmap();
    // Puts the caret on the current cell, or outside the window while that is not shown.
    void UpdateCaretPos();
    void SetCaretPosition(std::int32_t x, std::int32_t y, std::int32_t col);

    // Bookmarks 0 to 9, set by the bookmark operations.
    std::array<TKXHBookmark, 10> bookmarks_{};

private:
    friend class TKXHColors;
    // Records the view state before each edit.
    friend class TKXHUndoStorage;
    // The unit of a format that follows the row, column or ruler unit.
    void FollowOffsetUnit(std::uint8_t flag, std::int32_t value);
    TKXHUnitSizes UnitSizes() const;
    // Rebuilds the caret after a property change while focused, on the current cell.
    void RebuildCaret();
    // The effective insert mode was 'was' before a change of its inputs: the
    // row for the append position, the caret and the change marks follow.
    void InsertModeChanged(bool was);
    // Moves the current cell (anchor too) and shows it.
    void MoveTo(const TCellCoord& cell) { MoveCurrent(cell.X, cell.Y, true, true); }
    void BuildRulerStrings();
    void RepaintIfNotFocusedWithSelection();
    std::string Untitled() const;

    std::vector<std::int32_t> colWidths_;
    std::int32_t lastHexCol_ = 33;
    bool measuringOffsetText_ = false;
    std::int32_t charWidth_ = -1;
    std::int32_t charHeight_ = 0;
    bool insertMode_ = false;
    wcl::TBitmap caretBitmap_;
    std::unique_ptr<TKXHColors> colors_;
    std::int32_t gutterChars_ = -1;
    std::int32_t hexColumnCount_ = 32;
    TKXHMemoryStream dataStorage_;
    TKXHUndoStorage undoStorage_{*this};  // undo records
    std::int32_t swapNibbles_ = 0;
    bool fileReadOnly_ = true;
    std::int32_t nibblesPerColumn_ = 4;
    bool inCharField_ = false;
    bool activeFieldIsChar_ = true;
    std::string fileName_ = "---";
    TKXHBitArray changeMarks_;
    // The row of the last cell whose colours were asked for, and whether each
    // place of a row lies in a first column group, with the layout they were
    // found for: cells are asked for one after another along a row, and
    // finding either anew is a division.
    std::int64_t colorRowStart_ = 0;
    std::int32_t colorRowBytes_ = 0;
    std::int32_t colorNibbles_ = 0;
    std::array<bool, 256> colorFirstGroup_{};  // rows hold at most 256 bytes
    std::int64_t selBeginPosition_ = -1;
    std::int64_t selStart_ = -1;
    std::int64_t selEndPosition_ = -1;
    std::int64_t selAnchor_ = -1;
    TKXHOffsetFormat offsetFormat_;
    std::array<char, 16> hexDigits_{};
    std::int32_t selChangeCount_ = 0;
    bool inOffsetTextEvent_ = false;
    std::int32_t rulerUnit_ = 1;
    bool extendSelection_ = false;
    bool sizeChanging_ = false;
    bool modified_ = false;

    // Published values.
    std::int32_t bytesPerRow_ = 16;
    std::int32_t bytesPerColumn_ = 2;
    TKXHTranslationKind translation_ = tkAsIs;
    TKXHCaretKind caretKind_ = ckAuto;
    bool focusFrame_ = true;
    char maskChar_ = '.';
    bool noSizeChange_ = false;
    bool allowInsertMode_ = true;
    bool drawGridLines_ = false;
    bool wantTabs_ = true;
    bool readOnlyView_ = false;
    bool hideSelection_ = false;
    bool graySelectionIfNotFocused_ = false;
    std::int32_t gutterWidth_ = -1;
    std::int32_t maxUndo_ = 1048576;
    bool hexLowerCase_ = false;
    bool drawGutter3D_ = true;
    bool showRuler_ = false;
    std::int32_t bytesPerUnit_ = 1;
    std::int32_t rulerBytesPerUnit_ = -1;
    bool showPositionIfNotFocused_ = false;
    bool unicodeChars_ = false;
    bool unicodeBigEndian_ = false;
    std::int32_t bytesPerBlock_ = -1;
    bool separateBlocksInCharField_ = true;
    bool findProgress_ = false;
    std::uint8_t rulerNumberBase_ = 16;

public:
    // ---- undo recording
    TKXHUndoStorage& UndoStorage() { return undoStorage_; }
    const TKXHUndoStorage& UndoStorage() const { return undoStorage_; }
    // Whether an edit of that kind may be made now.
    virtual bool CanCreateUndo(TKXHUndoKind kind, std::int64_t count, std::int64_t replacedCount);
    virtual std::int32_t UndoBeginUpdate() { return undoStorage_.Suspend(); }
    virtual std::int32_t UndoEndUpdate() { return undoStorage_.Resume(); }
    // Run by every edit before it changes anything: raises EKXHexEditor when
    // the edit is not allowed, else records it and marks the data modified.
    void CreateUndo(TKXHUndoKind kind, std::int64_t position, std::int64_t count, std::int64_t replacedCount,
                    std::string_view text);
    void ClearUndo() { undoStorage_.Clear(); }

    // ---- editing; the text describes the step in the undo records
    void ChangeByte(std::uint8_t oldByte, std::uint8_t newByte, std::int64_t position, std::int32_t column,
                    std::int64_t row, std::string_view text = {});
    // newWord's two bytes in memory order; a word that would reach past the
    // end writes only the byte that is there.
    void ChangeWord(std::uint16_t oldWord, std::uint16_t newWord, std::int64_t position, std::int32_t column,
                    std::int64_t row, std::string_view text = {});
    // Overwrites count bytes from position with the buffer, as ChangeByte
    // does byte by byte but in one record: the size never changes, and in
    // overwrite mode every byte that gets a new value is marked.
    void ChangeBytes(const void* buffer, std::int64_t position, std::int64_t count, std::string_view text = {});
    // A null buffer inserts zero bytes.
    void InsertBuffer(const void* buffer, std::int64_t size, std::int64_t position, std::string_view text,
                      bool moveCaret);
    void AppendBuffer(const void* buffer, std::int64_t size, std::string_view text, bool moveCaret);
    void ReplaceSelection(const void* buffer, std::int64_t size, std::string_view text, bool moveCaret);
    void DeleteSelection(std::string_view text = {});
    void DeleteAtCaret(bool backspace, std::string_view text = {});
    void SetDataSize(std::int64_t newSize);
    // Puts bytes in place of the whole data, which bytes receives in
    // exchange: one edit, so the data counts as modified. Nothing is copied,
    // and no undo record is made of it: a record would hold a copy of the old
    // data beside the old and the new. The records there were describe bytes
    // that are gone, so they are dropped. The change marks go, as after any
    // replacement from the first byte; bookmarks keep their positions, those
    // past the new end are unset; the selection keeps what of it lies in the
    // new data, the caret moves only when it would stand past the end.
    // Raises EKXHexEditor, and nothing changes, on a read-only view ("Buffer is
    // readonly") and on a fixed size that the new data does not keep ("Cannot
    // change fixed filesize"; as for SetDataSize, empty data may be filled).
    void ReplaceData(TKXHMemoryStream& bytes);

    // Raw access: no undo, no marks, no repaint; the caller stays inside the data.
    std::uint8_t GetByte(std::int64_t position) const { return dataStorage_.Memory()[position]; }
    void SetByte(std::int64_t position, std::uint8_t value) { dataStorage_.Memory()[position] = value; }
    void ReadBuffer(void* buffer, std::int64_t position, std::int64_t count) const;
    virtual void WriteBuffer(const void* buffer, std::int64_t position, std::int64_t count);
    std::uint8_t* DataPointer() { return dataStorage_.Memory(); }
    void SetColumnWidth(std::int32_t column, std::int32_t width) { SetColWidth(column, width); }

    // ---- change marks and bookmarks
    void SetChanged(std::int64_t position, bool value);
    bool IsChanged(std::int64_t position) const {
        // Asked for every cell painted or exported: the marks' own bound first.
        if (position < 0 || static_cast<std::uint64_t>(position) >= changeMarks_.size() || InsertMode()) return false;
        return changeMarks_[static_cast<std::size_t>(position)];
    }
    // Bit i marks the byte at i; may be shorter than the data.
    const TKXHBitArray& ChangeMarks() const { return changeMarks_; }
    void ToggleBookmark(std::int32_t index, std::int64_t position, bool inCharField);
    bool GotoBookmark(std::int32_t index);
    // Moves the bookmarks at or after position by delta ahead of an edit
    // that changes the size by delta; those that would point past the new
    // end are unset.
    void ShiftBookmarks(std::int64_t position, std::int64_t delta);

    // ---- selection
    struct TEditRange {
        std::int64_t Start;
        std::int64_t Finish;  // after the last byte
        TCellCoord Cell;      // where the caret goes afterwards
    };
    void SetSelection(std::int64_t start, std::int64_t finish);
    void SetSelectionFields(std::int64_t start, std::int64_t begin, std::int64_t end);
    void AlignToUnit(std::int64_t& position) const { position = position / bytesPerUnit_ * bytesPerUnit_; }
    void AlignRange(std::int64_t& a, std::int64_t& b) const;
    void InvalidatePositions(std::int64_t from, std::int64_t to);
    void SelectToCell(std::int32_t fromCol, std::int64_t fromRow, std::int32_t toCol, std::int64_t toRow);
    bool IsSelected(std::int64_t position) const {
        return selStart_ != -1 && selBeginPosition_ <= position && position <= selEndPosition_;
    }
    std::int64_t SelStart() const { return selStart_; }
    std::int64_t GetSelStart();
    std::int64_t GetSelEnd();
    std::int64_t GetSelCount() const { return selStart_ < 0 ? 0 : selEndPosition_ - selBeginPosition_ + 1; }
    void SetSelStart(std::int64_t value);
    void SetSelEnd(std::int64_t value);
    std::int64_t GetCurrentPosition();
    // Origin 0: from the start, 1: from the caret, 2: from the last byte.
    std::int64_t SeekPosition(std::int64_t offset, std::int32_t origin);
    void ClampToData(std::int64_t& position) const;
    // The range an edit acts on: the selection, or the caret's byte.
    TEditRange GetEditRange();
    bool GetInCharField();
    void SetInCharField(bool value);
    // While set, moves of the current cell stretch the selection from where
    // the extension began (a drag, or the Shift key).
    bool ExtendSelection() const { return extendSelection_; }
    void SetExtendSelection(bool value) { extendSelection_ = value; }
    // At run time the form must be able to take the focus as well.
    bool CanFocus() const override;

protected:
    // Accepts or refuses a new current cell; accepting updates the
    // selection, the cells that echo the caret and the caret.
    bool CanSelectCell(std::int32_t col, std::int64_t row) override;
    // The data-present test of CanSelectCell; may move the current cell
    // itself (onto the data, off the gap column) and then refuses.
    bool CheckCellMove(std::int32_t col, std::int64_t row);

    // Insert mode's rounding of a mouse point to the boundary between bytes
    // nearest to it: the right half of a cell means the boundary after it.
    void SnapToBoundary(std::int32_t& x, std::int32_t& y, TCellCoord& cell) const;
    bool PointInSelection(std::int32_t x, std::int32_t y);
    bool MouseInSelection();
    bool PointOnFixedCell(std::int32_t x, std::int32_t y) const;

    void MouseDown(wcl::TMouseButton button, wcl::TShiftState shift, int x, int y) override;
    void MouseMove(wcl::TShiftState shift, int x, int y) override;
    void MouseUp(wcl::TMouseButton button, wcl::TShiftState shift, int x, int y) override;
    // Without keys the wheel pages the view and leaves the current cell.
    bool DoMouseWheelDown(wcl::TShiftState shift, wcl::TPoint mousePos) override;
    bool DoMouseWheelUp(wcl::TShiftState shift, wcl::TPoint mousePos) override;
    void Resize() override;
    void TopLeftChanged() override;
    wcl::LRESULT DialogCode() const override;
    void WMKillFocus(wcl::TMessage& message) override;
    void WMHScroll(wcl::TMessage& message) override;
    void WMVScroll(wcl::TMessage& message) override;
    void WMTimer(wcl::TMessage& message) override;
    // The focus and the posted caret placement; true when handled.
    bool HandleEditorMessage(wcl::TMessage& message);

    void RemoveRange(std::int64_t start, std::int64_t end, std::int32_t column, std::int64_t row);
    void InsertData(const void* buffer, std::int64_t size, std::int64_t position);
    void AppendData(const void* buffer, std::int64_t size);
    void MoveData(std::int64_t from, std::int64_t to, std::int64_t count) { dataStorage_.MoveBytes(to, from, count); }
    void CaretToDataEnd();
    // Drops the marks of position and everything after it.
    void CutChangeMarks(std::int64_t position);
    // What SetDataSize writes into the bytes it adds.
    std::uint8_t growFillByte_ = 0;
    // Cleared while CheckCellMove runs, so that its own moves pass.
    bool checkCellMove_ = true;
    // A left press on the selection, armed until the pointer leaves its cell.
    bool mouseDown_ = false;
    std::int32_t mouseDownX_ = 0;
    std::int32_t mouseDownY_ = 0;
    // The release of a drag is running: its last move is still part of the
    // drag, though the button is up by then.
    bool releasingDrag_ = false;

private:
    // Stretches the selection to a new current cell.
    void ExtendSelectionTo(std::int32_t col, std::int64_t row);
    // Repaints the cells that show the caret's byte besides the cell itself.
    void InvalidateEchoes(std::int32_t col, std::int64_t row, bool rulerToo, bool offsetToo);
    // After the data shrank or was replaced, from the caret's position and
    // the selection as they were before the change: a caret past the new
    // end goes to the data end without a selection; otherwise the selection
    // keeps what lies in the data.
    void KeepCaretAndSelectionWithin(std::int64_t newSize, std::int64_t caret, std::int64_t selStart,
                                     std::int64_t selBegin, std::int64_t selEnd, bool repaint);
    // Where removing bytes puts the caret that stood on (column, row), the
    // data having newSize bytes afterwards; none when it stays.
    std::optional<TCellCoord> CellAfterRemoval(std::int64_t newSize, std::int32_t column, std::int64_t row,
                                               bool inChar);

public:
    // Data position of the cell being painted; -1 for ruler and gutter cells.
    std::int64_t PaintPosition = 0;

    // ---- character translation and painting
    // The data byte for a character typed in the character field; 0 when it cannot be typed.
    std::uint8_t TranslateTypedChar(std::uint8_t ch) const;
    // The Windows-1252 character shown for a data byte outside unicode mode.
    std::uint8_t DisplayChar(std::uint8_t b) const;
    // The characters shown as MaskChar (and refused when typed): 0 to 31 at start.
    const TCharSet& MaskedChars() const { return maskedChars_; }
    const std::string& HexRuler() const { return hexRuler_; }
    const std::string& CharRuler() const { return charRuler_; }

    // 20 icons of 10 x 10 side by side: bookmarks 0 to 9 set in the hex
    // field, then the same set in the character field; the top-left pixel's
    // colour is transparent.
    const wcl::TBitmap& BookmarkBitmap() const;
    // Null restores the built-in icons; any other bitmap must be 200 x 10.
    void SetBookmarkBitmap(const wcl::TBitmap* value);
    bool BookmarkBitmapStored() const { return bookmarkBitmapStored_; }
    const wcl::TImageList& BookmarkImages() const;

    // The look of a cell as painting computes it (OnGetColor included);
    // focused as the control would be while painting.
    TKXHCellLook DataCellLook(std::int32_t col, std::int64_t row, bool focused);
    TKXHCellLook RulerCellLook(std::int32_t col) const;
    TKXHCellLook OffsetCellLook(std::int64_t row);

    // One cell by the data position it shows, as painting shows it: the cell
    // looks above and anyone who renders the view elsewhere (the host's row
    // texts and cell colours) take text and colours from these alone. They
    // allocate nothing; positions must lie inside the data.
    //
    // The first position of the cell that shows position in a field: a
    // unicode character cell shows two bytes.
    std::int64_t CellPosition(std::int64_t position, bool inCharField) const {
        if (!inCharField || !unicodeChars_) return position;
        const std::int64_t rowStart = position - position % bytesPerRow_;
        return rowStart + (position - rowStart) / 2 * 2;
    }
    // The digit of the nibble cell (0 the left one, 1 the right one) of the byte at position.
    char HexCellChar(std::int64_t position, std::int32_t nibble) const {
        const std::uint8_t b = dataStorage_.Memory()[position];
        return hexDigits_[nibble == swapNibbles_ ? b >> 4 : b & 0x0F];
    }
    // The character of the character cell that begins at position.
    char16_t CharCellChar(std::int64_t position) const;
    // The characters of count cells from position on outside unicode mode,
    // each as CharCellChar gives it; for a whole row at once.
    void CharCellChars(std::int64_t position, std::int64_t count, char16_t* out) const;
    // The digits of count bytes from position on, two a byte, each as
    // HexCellChar gives it; for a whole row at once.
    void HexCellChars(std::int64_t position, std::int64_t count, char* out) const;
    // The colours of the data cell that begins at position; lastInField for
    // the last cell of a field in a row, whose margin keeps the field's
    // background. Sets PaintPosition for OnGetColor. Filled in place: the
    // host asks this for every cell of an export, and a record returned by
    // value is put together through memory, at a stall each time.
    void DataCellColors(std::int64_t position, bool inCharField, bool lastInField, bool focused,
                        TKXHCellColors& colors);
    // The ruler's character over the column index of a field, counted from
    // the field's first column: a space where the ruler text is shorter.
    char RulerChar(bool inCharField, std::int32_t index) const {
        const std::string& text = inCharField ? charRuler_ : hexRuler_;
        return index >= 0 && static_cast<std::size_t>(index) < text.size() ? text[static_cast<std::size_t>(index)] : ' ';
    }
    // The columns of each field: two a byte in the hex field, one a character in the other.
    std::int32_t HexColumnCount() const { return hexColumnCount_; }
    std::int32_t CharColumnCount() const { return LastColumn() - (hexColumnCount_ + 2); }

protected:
    void Paint() override;
    void PaintView();

private:
    enum class TCellKind : std::uint8_t { Data, Ruler, Gutter, Corner };
    void InitBookmarkImages();
    void BookmarkBitmapChanged();
    void DrawCells(std::int32_t firstCol, std::int64_t firstRow, std::int64_t startX, std::int64_t startY,
                   std::int64_t stopX, std::int64_t stopY, TCellKind kind);
    // The field and whether it is active follow from the column.
    void DrawDataCell();
    void DrawRulerCell();
    void DrawOffsetCell();
    void DrawGutterText(std::u16string_view text);
    void DrawCharBox(std::u16string_view text);
    void DrawCaretFrame();
    // The three colours of the cell being painted.
    void TakeColors(const TKXHCellLook& look);
    // The fill of a data cell in a field: the active field's background up
    // to its last cell.
    wcl::TColor FieldCellColor(bool inCharField, bool lastInField) const;
    std::int32_t GutterTextWidth(std::u16string_view text) const;
    void VLine(std::int32_t x, std::int32_t top, std::int32_t bottom, wcl::TColor color);
    void HLine(std::int32_t left, std::int32_t right, std::int32_t y, wcl::TColor color);

    TCharSet maskedChars_ = TCharSet(0xFFFFFFFFu);
    // The character shown for each byte outside unicode mode, made when first
    // asked after the translation or the mask character changed. The custom
    // translation is never kept here: its table may change under the control.
    mutable std::array<char16_t, 256> shownChars_{};
    mutable bool shownCharsValid_ = false;
    std::string hexRuler_;
    std::string charRuler_;
    // The icons and their image list; every control with the built-in icons
    // shares one set.
    struct TBookmarkIcons;
    static std::shared_ptr<const TBookmarkIcons> DefaultBookmarkIcons();
    std::shared_ptr<const TBookmarkIcons> bookmarkIcons_;
    bool bookmarkBitmapStored_ = false;
    // The state of one PaintView: the canvas, the cell and its three colours.
    struct TPaintState {
        wcl::TCanvas* Canvas = nullptr;
        bool Focused = false;
        std::int32_t LastCol = 0;
        std::int32_t Col = 0;
        std::int64_t Row = 0;
        wcl::TRect Where;
        wcl::TColor CellColor = 0;
        wcl::TColor TextColor = 0;
        wcl::TColor TextBackground = 0;
    } paint_;
};

// Publishes the properties and events; adds no behaviour.
class TKXHexEditor : public TCustomKXHexEditor {
    WCL_CLASS
public:
    using TCustomKXHexEditor::TCustomKXHexEditor;
};

// Makes TKXHexEditor and TKXHColors known to the class registry, so that
// layouts create the control by its class name. Harmless when repeated.
void RegisterHexEditorClasses();

// The key is held: its system key state has a bit set other than the toggle bit.
bool IsKeyDown(int virtualKey);

// Posted to itself once per burst of selection changes.
inline constexpr wcl::UINT HXM_SELECTIONCHANGED = 0xB101;
// Posted by a size change, so the caret is placed after the new layout.
inline constexpr wcl::UINT HXM_UPDATECARET = 0xB100;

}  // namespace kxcontrol

namespace wcl {
template <>
const TTypeInfo& TypeInfo<kxcontrol::TKXHCaretKind>();
template <>
const TTypeInfo& TypeInfo<kxcontrol::TKXHTranslationKind>();
template <>
const TTypeInfo& TypeInfo<kxcontrol::TKXHProgressKind>();
template <>
const TTypeInfo& TypeInfo<kxcontrol::TKXHProgressEvent>();
template <>
const TTypeInfo& TypeInfo<kxcontrol::TKXHGetOffsetTextEvent>();
template <>
const TTypeInfo& TypeInfo<kxcontrol::TKXHGetColorEvent>();
}  // namespace wcl
