/*
 * Tests the editor's properties: validation messages and what a refused setting leaves untouched,
 * unicode-mode rules, stored values and defaults, lookup of published names in any letter case,
 * and how insert mode and its inputs move the append row. It also covers NewData resets, the
 * memory data store, the caret shape after property changes, posted change notifications,
 * streaming of the legacy mask character, and loading editors from textual form layouts. Property
 * access by name goes through the wcl registry, which RegisterHexEditorClasses fills. Form tests
 * read a layout into a TdlgHex form via ReadHexForm.
 */
#include <gtest/gtest.h>


#include <algorithm>
#include <cstring>
#include <map>
#include <variant>
#include <string>
#include <vector>

#include <wcl/Caret.h>
#include <wcl/ClassBuilder.h>
#include <wcl/Exception.h>
#include <wcl/FormReader.h>
#include <wcl/Forms.h>
#include <wcl/Png.h>
#include <wcl/TypInfo.h>

#include "HexEditorTesting.h"
#include "KXHexEditor.h"

using namespace kxcontrol;
using kxtest::HexEditorTest;
using kxtest::MessageOf;
using kxtest::MoveTo;

namespace {

// What a refused setting must leave as it was.
struct EditorState {
    // Snapshot of everything a refused setter could disturb. Comparison is member-wise through the
    // defaulted operator==.
    std::int32_t bytesPerRow, bytesPerColumn, bytesPerUnit, rulerBytesPerUnit, colCount;
    std::int64_t rowCount;
    bool unicode;
    TKXHTranslationKind translation;
    std::string offsetFormat;
    TCellCoord current;
    // Read as the width of column 0, the gutter column.
    std::int32_t gutterWidth;
    friend bool operator==(const EditorState&, const EditorState&) = default;
};

EditorState StateOf(const TCustomKXHexEditor& e) {
    return {e.BytesPerRow(), e.BytesPerColumn(), e.BytesPerUnit(), e.RulerBytesPerUnit(),
            e.ColCount(),    e.RowCount(),       e.UnicodeChars(), e.Translation(),
            e.OffsetFormat(), e.Current(),       kxtest::ColWidth(e, 0)};
}

using Properties = HexEditorTest;

// Each property is set by name through the registry, in a letter case that differs from the
// declared name, so the lookup must ignore case. The exact message is checked, then the whole
// state is compared with the snapshot.
TEST_F(Properties, RefusedSettingsChangeNothing) {
    const struct {
        bool unicode;
        std::int64_t dataSize;
        const char* property;  // set by name, in another letter case than declared
        std::int64_t value;
        const char* message;
    } cases[] = {
        {false, 64, "bytesperrow", 0, "Invalid bytes per line argument"},
        {false, 64, "BYTESPERROW", 257, "Invalid bytes per line argument"},
        {true, 64, "BytesPerRow", 15, "Invalid bytes per line argument"},
        {false, 64, "bytesPerColumn", 0, "Invalid bytes per column argument"},
        {false, 64, "bytesPerColumn", 257, "Invalid bytes per column argument"},
        {true, 64, "bytesPerColumn", 3, "Invalid bytes per column argument"},
        {false, 64, "BytesPerUnit", 3, "Invalid bytes per unit value 3, allowed: 1,2,4,8"},
        {false, 64, "BytesPerUnit", 16, "Invalid bytes per unit value 16, allowed: 1,2,4,8"},
        {true, 64, "BytesPerUnit", 4, "BytesPerUnit must be set to 2 in unicode mode"},
        {false, 64, "rulerbytesperunit", 0, "Invalid ruler bytes per unit value 0, allowed: -1,1,2,4,8"},
        {false, 64, "rulerbytesperunit", 3, "Invalid ruler bytes per unit value 3, allowed: -1,1,2,4,8"},
        {true, 64, "translation", tkDos8, "Translations cannot be used in unicode mode"},
        {false, 7, "unicodechars", 1, "Cannot use unicode mode with odd-sized files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.property) + " = " + std::to_string(c.value));
        // Unicode mode is off while the data is sized, so that the odd-sized case can be loaded
        // before unicode is requested.
        editor->SetUnicodeChars(false);
        SetData(c.dataSize);
        editor->SetUnicodeChars(c.unicode);
        const EditorState before = StateOf(*editor);
        EXPECT_EQ(MessageOf([&] { wcl::SetOrdProp(*editor, c.property, c.value); }), c.message);
        EXPECT_TRUE(StateOf(*editor) == before);
    }
}

TEST_F(Properties, UnicodeModeChecksRowColumnAndSizeInThisOrder) {
    SetData(7);
    // The row length 15, the column width 3 and the size 7 are all invalid for unicode. Each step
    // repairs one of them to show which check comes first.
    editor->SetBytesPerRow(15);
    editor->SetBytesPerColumn(3);
    EXPECT_EQ(MessageOf([&] { editor->SetUnicodeChars(true); }), "Invalid bytes per line argument");
    editor->SetBytesPerRow(16);
    EXPECT_EQ(MessageOf([&] { editor->SetUnicodeChars(true); }), "Invalid bytes per column argument");
    editor->SetBytesPerColumn(2);
    EXPECT_EQ(MessageOf([&] { editor->SetUnicodeChars(true); }), "Cannot use unicode mode with odd-sized files");
    // All three refusals leave the mode off.
    EXPECT_FALSE(editor->UnicodeChars());

    SetData(8);
    editor->SetTranslation(tkMac);
    // Switching on resets the translation to tkAsIs and sets 2 bytes per unit, which the ruler
    // unit follows while RulerBytesPerUnit is -1. The 16 bytes then need only 8 character columns,
    // 43 in all.
    editor->SetUnicodeChars(true);
    EXPECT_EQ(editor->Translation(), tkAsIs);
    EXPECT_EQ(editor->BytesPerUnit(), 2);
    EXPECT_EQ(editor->RulerUnit(), 2);
    EXPECT_EQ(editor->ColCount(), 43);
    editor->SetUnicodeChars(false);
    // Switching off restores 1 byte per unit and the 51 columns.
    EXPECT_EQ(editor->BytesPerUnit(), 1);
    EXPECT_EQ(editor->ColCount(), 51);
}

// A character column means two bytes in unicode mode and one outside it:
// the caret keeps its byte across the switch, on the data.
TEST_F(Properties, SwitchingUnicodeModeKeepsTheCaretOnItsByte) {
    const struct {
        const char* what;
        bool to;                // the mode switched to
        std::int64_t position;  // the caret's byte before
        bool inChar;
        // The caret's expected position after the switch. In unicode mode the character field
        // covers byte pairs, so 7 becomes 6 and 11 becomes 10, while a hex-field position is kept.
        std::int64_t after;  // the caret's position after
    } cases[] = {
        {"on, in the middle", true, 7, true, 6},
        {"on, at the last byte", true, 11, true, 10},
        {"off", false, 10, true, 10},
        {"on, in the hex field", true, 9, false, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        editor->SetUnicodeChars(false);
        SetData(12);
        editor->SetUnicodeChars(!c.to);
        MoveTo(*editor, editor->CellAtPosition(c.position, c.inChar));
        editor->SetUnicodeChars(c.to);
        EXPECT_EQ(editor->Current(), editor->CellAtPosition(c.after, c.inChar));
        EXPECT_EQ(editor->PositionAtCell(editor->Col(), editor->Row()), c.after);
        // The edits that act on the caret's byte work there.
        const std::uint8_t unit[2] = {0x41, 0};
        // A two-byte replacement at the caret puts 0x41 at the expected position, so the moved
        // caret is one that edits accept.
        EXPECT_NO_THROW(editor->ReplaceSelection(unit, 2, {}, false));
        EXPECT_EQ(editor->GetByte(c.after), 0x41);
    }
}

TEST_F(Properties, StoredValuesAndTheirLimits) {
    // The reads show 16 after 1, and again after 8 then 17, while 2 is kept as set.
    editor->SetRulerNumberBase(1);
    EXPECT_EQ(editor->RulerNumberBase(), 16);
    editor->SetRulerNumberBase(8);
    editor->SetRulerNumberBase(17);
    EXPECT_EQ(editor->RulerNumberBase(), 16);
    editor->SetRulerNumberBase(2);
    EXPECT_EQ(editor->RulerNumberBase(), 2);

    editor->SetHexLowerCase(true);
    // HexDigits holds at least 16 characters, whose case follows HexLowerCase.
    EXPECT_EQ(std::string(editor->HexDigits().data(), 16), "0123456789abcdef");
    editor->SetHexLowerCase(false);
    EXPECT_EQ(std::string(editor->HexDigits().data(), 16), "0123456789ABCDEF");

    editor->SetRulerBytesPerUnit(8);
    editor->SetBytesPerUnit(2);
    // RulerUnit is the ruler's own unit when one is set, and falls back to BytesPerUnit when it is
    // -1.
    EXPECT_EQ(editor->RulerUnit(), 8);
    editor->SetRulerBytesPerUnit(-1);
    EXPECT_EQ(editor->RulerUnit(), 2);
}

TEST_F(Properties, ConstructionValues) {
    const std::map<std::string, std::int64_t> ordinals = {
        {"BytesPerRow", 16},        {"BytesPerColumn", 2},     {"Translation", tkAsIs},
        {"CaretKind", ckAuto},      {"FocusFrame", 1},         {"SwapNibbles", 0},
        {"MaskChar", '.'},          {"NoSizeChange", 0},       {"AllowInsertMode", 1},
        {"DrawGridLines", 0},       {"WantTabs", 1},           {"ReadOnlyView", 0},
        {"HideSelection", 0},       {"GraySelectionIfNotFocused", 0}, {"GutterWidth", -1},
        {"MaxUndo", 1048576},       {"InsertMode", 0},         {"HexLowerCase", 0},
        {"DrawGutter3D", 1},        {"ShowRuler", 0},          {"BytesPerUnit", 1},
        {"RulerBytesPerUnit", -1},  {"ShowPositionIfNotFocused", 0}, {"UnicodeChars", 0},
        {"UnicodeBigEndian", 0},    {"BytesPerBlock", -1},     {"SeparateBlocksInCharField", 1},
        {"FindProgress", 0},        {"RulerNumberBase", 16},   {"BorderStyle", wcl::bsSingle},
        {"ScrollBars", wcl::ssBoth}, {"Ctl3D", 0},             {"Cursor", wcl::crIBeam},
        {"TabStop", 1},
    };
    // Each default is read by published name through the registry. The name is streamed on
    // failure, since the loop has no trace.
    for (const auto& [name, value] : ordinals) EXPECT_EQ(wcl::GetOrdProp(*editor, name), value) << name;
    EXPECT_EQ(wcl::GetStrProp(*editor, "OffsetFormat"), "-!10:0x|");
    EXPECT_EQ(editor->Font()->Name(), "Courier New");
    EXPECT_EQ(editor->Font()->Size(), 11);
    EXPECT_FALSE(editor->ParentColor());
    EXPECT_EQ(editor->Color(), wcl::clWindow);
    EXPECT_TRUE(editor->DoubleBuffered());
    EXPECT_EQ(editor->FileName(), "Untitled");
    EXPECT_FALSE(editor->Modified());
    // All ten bookmarks start unset, at position -1.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(editor->Bookmark(i).Position, -1);
}

TEST(PropertiesRegistry, EveryPublishedNameIsFoundInAnyLetterCase) {
    RegisterHexEditorClasses();
    RegisterHexEditorClasses();  // harmless when repeated
    // Lookup by an all-lower-case class name returns the very class-info object of TKXHexEditor.
    const wcl::TClassInfo& info = wcl::FindClass("tkxhexeditor");
    EXPECT_EQ(&info, &TKXHexEditor::StaticClassInfo());
    const char* names[] = {
        "BytesPerRow", "BytesPerColumn", "Translation", "OffsetFormat", "CaretKind", "Colors", "FocusFrame",
        "SwapNibbles", "MaskChar", "NoSizeChange", "AllowInsertMode", "DrawGridLines", "WantTabs", "ReadOnlyView",
        "HideSelection", "GraySelectionIfNotFocused", "GutterWidth", "MaxUndo", "InsertMode", "HexLowerCase",
        "OnProgress", "OnInvalidKey", "OnTopLeftChanged", "OnChange", "DrawGutter3D", "ShowRuler", "BytesPerUnit",
        "RulerBytesPerUnit", "ShowPositionIfNotFocused", "OnSelectionChanged", "UnicodeChars", "UnicodeBigEndian",
        "OnGetColor", "OnBookmarkChanged", "OnGetOffsetText", "BytesPerBlock", "SeparateBlocksInCharField",
        "FindProgress", "RulerNumberBase", "BookmarkBitmap",
        // inherited
        "Align", "Anchors", "BiDiMode", "BorderStyle", "Constraints", "Ctl3D", "DragCursor", "DragKind", "DragMode",
        "Enabled", "Font", "ImeMode", "ImeName", "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDock",
        "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove",
        "OnMouseUp", "OnMouseWheel", "OnMouseWheelDown", "OnMouseWheelUp", "OnStartDock", "OnStartDrag",
        "ParentBiDiMode", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ScrollBars", "ShowHint",
        "TabOrder", "TabStop", "Visible"};
    for (const char* name : names) {
        std::string lower = name;
        // The cast to unsigned char keeps std::tolower defined for characters outside ASCII.
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_NE(info.FindProperty(lower), nullptr) << name;
    }
    EXPECT_EQ(info.FindProperty("Color"), nullptr);  // the colour comes from Colors.Background
    // The colours class is registered under its own name too.
    EXPECT_EQ(wcl::FindClass("TKXHColors").Name(), "TKXHColors");
}

// ---- insert mode, its inputs and the rows that follow it

TEST_F(Properties, EveryInputOfTheInsertModeMovesTheAppendRow) {
    const struct {
        const char* property;
        bool off;  // the value that switches the effective insert mode off
    } inputs[] = {{"ReadOnlyView", true}, {"NoSizeChange", true}, {"AllowInsertMode", false}};
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.property);
        // A fresh editor per input, so the value the previous input restored cannot affect this
        // one.
        editor = wcl::MakeComponent<TKXHexEditor>();
        editor->NewData("");
        SetData(32);
        editor->SetInsertMode(true);
        ASSERT_EQ(editor->RowCount(), 5);
        // At 16 bytes per row, the append position 32 is in row 4, the append row.
        MoveTo(*editor, editor->CellAtPosition(32, true));  // the append position

        wcl::SetOrdProp(*editor, input.property, input.off);
        EXPECT_FALSE(editor->InsertMode());
        // Leaving insert mode drops the append row, and the caret moves back from the append
        // position to byte 31.
        EXPECT_EQ(editor->RowCount(), 4);
        EXPECT_EQ(editor->Current(), editor->CellAtPosition(31, true));  // on the last byte

        // A row length changed meanwhile: switching back adds the append row of the new layout.
        editor->SetBytesPerRow(8);
        // At 8 bytes per row the 32 bytes fill rows 2..5, so 6 rows with no append row.
        EXPECT_EQ(editor->RowCount(), 6);
        wcl::SetOrdProp(*editor, input.property, !input.off);
        // Only ReadOnlyView restores insert mode when switched back.
        EXPECT_EQ(editor->InsertMode(), std::string(input.property) == "ReadOnlyView");
        if (editor->InsertMode()) {
            // The append row for the new layout is row 32 / 8 + 2 = 6.
            EXPECT_EQ(editor->RowCount(), 7);
            MoveTo(*editor, editor->CellAtPosition(32, false));
            EXPECT_EQ(editor->Row(), 6);
        } else {
            EXPECT_EQ(editor->RowCount(), 6);  // NoSizeChange and AllowInsertMode switched the request off
        }
        // Whichever branch ran, the caret's row stays inside the grid.
        EXPECT_LT(editor->Row(), editor->RowCount());
    }
}

TEST_F(Properties, InsertModeIsRefusedWhileNotAllowed) {
    SetData(16);
    editor->SetReadOnlyView(true);
    editor->SetInsertMode(true);
    EXPECT_FALSE(editor->InsertMode());
    // No append row is added for 16 bytes, so the grid keeps 3 rows.
    EXPECT_EQ(editor->RowCount(), 3);
    editor->SetReadOnlyView(false);
    editor->SetNoSizeChange(true);
    editor->SetInsertMode(true);
    EXPECT_FALSE(editor->InsertMode());
    // NoSizeChange makes the file size fixed, which in turn disallows insert mode.
    EXPECT_TRUE(editor->IsFileSizeFixed());
    EXPECT_FALSE(editor->InsertModeAllowed());
}

// ---- data and lifecycle

class TBookmarkedEditor : public TKXHexEditor {
public:
    using TKXHexEditor::TKXHexEditor;
    // Sets a bookmark directly through the protected bookmarks_ container. at() throws for an
    // index outside it.
    void SetBookmark(int index, std::int64_t position) { bookmarks_.at(static_cast<std::size_t>(index)).Position = position; }
};

TEST_F(Properties, NewDataResetsTheEditingStateAndTheBookmarks) {
    auto marked = wcl::MakeComponent<TBookmarkedEditor>();
    marked->NewData("first.bin");
    // The store is sized directly, so UpdateRowCount is needed to make the rows follow before the
    // caret moves to row 5.
    marked->DataStorage().SetSize(100);
    marked->UpdateRowCount();
    MoveTo(*marked, {10, 5});
    marked->SetBookmark(3, 50);
    int changes = 0, bookmarkChanges = 0;
    marked->OnChange = [&](wcl::TObject*) { ++changes; };
    marked->OnBookmarkChanged = [&](wcl::TObject*) { ++bookmarkChanges; };

    // The new data empties the store, returns the caret to (2, 2), clears bookmark 3 and the
    // selection, and fires OnChange and OnBookmarkChanged once each.
    marked->NewData("second.bin");
    EXPECT_EQ(marked->FileName(), "second.bin");
    EXPECT_EQ(marked->GetDataSize(), 0);
    EXPECT_EQ(marked->RowCount(), 3);
    EXPECT_EQ(marked->Current(), (TCellCoord{2, 2}));
    EXPECT_EQ(marked->Bookmark(3).Position, -1);
    EXPECT_EQ(marked->SelBeginPosition(), -1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(bookmarkChanges, 1);

    // An empty name becomes "Untitled". OnChange fires again, but OnBookmarkChanged does not,
    // because no bookmark was set.
    marked->NewData("");
    EXPECT_EQ(marked->FileName(), "Untitled");
    EXPECT_EQ(bookmarkChanges, 1);  // nothing was set this time
    EXPECT_EQ(changes, 2);
}

TEST_F(Properties, CheckWritableFileRefusesDataWithoutAWritableFile) {
    editor->NewData("a.bin");
    try {
        // Data created by NewData has no writable file behind it, so the check throws EFOpenError
        // naming the file.
        editor->CheckWritableFile();
        FAIL() << "no refusal";
    } catch (const wcl::EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot save readonly file a.bin.");
    }
}

TEST(DataStore, BoundsMovesAndSizes) {
    TKXHMemoryStream data;
    EXPECT_EQ(data.Write("0123456789", 10), 10);
    EXPECT_EQ(data.Size(), 10);
    // Both 0 and the size itself are accepted as bounds, while -1 and 11 are refused.
    data.CheckDataBounds(0);
    data.CheckDataBounds(10);
    for (std::int64_t bad : {std::int64_t{-1}, std::int64_t{11}})
        EXPECT_EQ(MessageOf([&] { data.CheckDataBounds(bad); }), "Data position/length out of data bounds");

    // The first argument is the destination: bytes 0..4 "01234" land at 2..6 of "0123456789".
    data.MoveBytes(2, 0, 5);  // overlapping, forwards
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.Memory()), 10), "0101234789");
    // Bytes 3..7 "12347" of "0101234789" land at 0..4.
    data.MoveBytes(0, 3, 5);  // overlapping, backwards
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.Memory()), 10), "1234734789");
    *data.PositionPointer(9) = 'x';

    // Bytes cut off read as zero when the size grows again.
    data.SetSize(4);
    // Growing again zero-fills everything past byte 4, including the 'x' written at byte 9 before
    // the shrink.
    data.SetSize(5000);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.Memory()), 4), "1234");
    EXPECT_EQ(std::count(data.Memory() + 4, data.Memory() + 5000, 0), 4996);
    data.SetPosition(4998);
    char tail[8] = {};
    // A read at 4998 returns only the 2 bytes left and leaves the position at the end.
    EXPECT_EQ(data.Read(tail, 8), 2);
    EXPECT_EQ(data.Position(), 5000);
    data.Clear();
    // Clear empties the store and resets the position to 0.
    EXPECT_EQ(data.Size(), 0);
    EXPECT_EQ(data.Position(), 0);
}

// ---- the caret after a property change

TEST_F(Properties, ACaretRebuiltByAPropertyIsPlacedOnTheCurrentCell) {
    auto form = wcl::MakeComponent<wcl::TForm>();
    form->SetBounds(0, 0, 700, 400);
    auto* hex = wcl::Create<TKXHexEditor>(*form);
    hex->SetParent(form.get());
    hex->SetBounds(0, 0, 680, 380);
    // Before its window exists the editor reports "---" as its file name.
    EXPECT_EQ(hex->FileName(), "---");
    form->Show();
    EXPECT_EQ(hex->FileName(), "Untitled");  // the new window gave it empty data
    hex->DataStorage().SetSize(64);
    hex->UpdateRowCount();
    MoveTo(*hex, hex->CellAtPosition(20, true));
    hex->SetFocus();
    ASSERT_TRUE(hex->Focused());

    // A property change rebuilds the caret while the editor is focused.
    hex->SetCaretKind(ckBottom);
    wcl::TCaretInfo caret = wcl::GetCaretInfo();
    ASSERT_TRUE(caret.Exists);
    const wcl::TRect cell = hex->CellRect(hex->Col(), hex->Row());
    ASSERT_FALSE(cell.IsEmpty());
    // The caret sits at the top-left of the current cell, one character wide and two pixels
    // shorter than a row.
    EXPECT_EQ(caret.Pos, (wcl::TPoint{cell.Left, cell.Top}));
    ASSERT_TRUE(caret.Shape);
    EXPECT_EQ(caret.Shape->Width(), kCharWidth);
    EXPECT_EQ(caret.Shape->Height(), kRowHeight - 2);
    // This kind is black at the top and white on its bottom pixel row.
    EXPECT_EQ(caret.Shape->Pixel(0, 0), wcl::clBlack);
    EXPECT_EQ(caret.Shape->Pixel(0, kRowHeight - 3), wcl::clWhite);

    hex->SetCaretKind(ckAuto);
    hex->SetInsertMode(true);  // a bar on the left
    caret = wcl::GetCaretInfo();
    EXPECT_EQ(caret.Pos, (wcl::TPoint{cell.Left, cell.Top}));
    // The shape checked here is white in column 1 and black from column 2 at the top.
    EXPECT_EQ(caret.Shape->Pixel(1, 0), wcl::clWhite);
    EXPECT_EQ(caret.Shape->Pixel(2, 0), wcl::clBlack);
    hex->SetReadOnlyView(true);  // read-only: the bottom bar again
    // With ReadOnlyView on, column 2 turns white at the bottom pixel row, unlike the insert-mode
    // shape.
    EXPECT_EQ(wcl::GetCaretInfo().Shape->Pixel(2, 0), wcl::clBlack);
    EXPECT_EQ(wcl::GetCaretInfo().Shape->Pixel(2, kRowHeight - 3), wcl::clWhite);
    // The form and editor are destroyed first, then the global caret is destroyed so it does not
    // outlive the test.
    form.reset();
    wcl::DestroyCaret();
}

TEST_F(Properties, ABurstOfChangesIsAnnouncedOnce) {
    auto form = wcl::MakeComponent<wcl::TForm>();
    auto* hex = wcl::Create<TKXHexEditor>(*form);
    hex->SetParent(form.get());
    form->Show();
    int announced = 0, changed = 0;
    hex->OnSelectionChanged = [&](wcl::TObject*) { ++announced; };
    hex->OnChange = [&](wcl::TObject*) { ++changed; };
    hex->NewData("a");
    hex->NewData("b");
    // OnChange fires synchronously for each NewData call.
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(announced, 0);  // posted, not yet handled
    wcl::Application->ProcessMessages();
    // OnSelectionChanged is posted, and the two NewData calls before the message loop runs produce
    // a single notification.
    EXPECT_EQ(announced, 1);
    hex->NewData("c");
    wcl::Application->ProcessMessages();
    EXPECT_EQ(announced, 2);
}

// ---- layouts and the legacy mask character

// Records what an object defines to stream, and writes through it.
class RecordingFiler : public wcl::TFiler {
public:
    // Records whether a read and a write procedure were given and whether the value differs from
    // the default. The write procedure is kept so that a test can call it.
    struct Defined {
        bool readable, writable, hasData;
        WriteProc write;
    };
    std::map<std::string, Defined> defined;
    // A later definition of the same name replaces the earlier one.
    void DefineProperty(std::string_view name, ReadProc read, WriteProc write, bool hasData) override {
        defined[std::string(name)] = {static_cast<bool>(read), static_cast<bool>(write), hasData, write};
    }
};

TEST_F(Properties, LegacyMaskCharIsReadAndWrittenAsAnInteger) {
    RecordingFiler filer;
    editor->DefineProperties(filer);
    // Exactly two extra streamed names are defined.
    ASSERT_EQ(filer.defined.size(), 2u);
    EXPECT_TRUE(filer.defined["MaskChar"].readable);
    EXPECT_FALSE(filer.defined["MaskChar"].writable);  // never written under this name
    EXPECT_TRUE(filer.defined["MaskChar_AsInteger"].writable);
    EXPECT_FALSE(filer.defined["MaskChar_AsInteger"].hasData);  // "." is not written

    editor->SetMaskChar('\xB7');
    filer.defined.clear();
    editor->DefineProperties(filer);
    EXPECT_TRUE(filer.defined["MaskChar_AsInteger"].hasData);
    // The written value is 0xB7 as an unsigned byte, even though '\xB7' may be negative as a char.
    EXPECT_EQ(std::get<std::int64_t>(filer.defined["MaskChar_AsInteger"].write()), 0xB7);
}

// A form class for layouts that name TdlgHex. It needs its own registered class info.
class TdlgHex : public wcl::TForm {
    WCL_CLASS
public:
    using TForm::TForm;
};

// The function-local static builds the class info once, on first use.
const wcl::TClassInfo& TdlgHex::StaticClassInfo() {
    static const wcl::TClassInfo info(wcl::TClassDef<TdlgHex>("TdlgHex", wcl::TForm::StaticClassInfo()));
    return info;
}
WCL_CLASS_INFO_OF(TdlgHex)

TKXHexEditor* ReadHexForm(wcl::TForm& form, const std::string& editorLines) {
    // The registration is repeated on every call. The editor lines must be indented and
    // newline-terminated, because they are spliced into the object block.
    RegisterHexEditorClasses();
    form.ReadLayout("object dlgHex: TdlgHex\n  ClientWidth = 500\n  ClientHeight = 300\n"
                    "  object hex: TKXHexEditor\n    Left = 4\n    Top = 4\n    Width = 480\n    Height = 280\n" +
                    editorLines + "  end\nend\n");
    // Returns the editor found under the component name "hex", or null if the layout produced
    // none.
    return wcl::FindComponentAs<TKXHexEditor>(form, "hex");
}

TEST_F(Properties, ALayoutWithNonDefaultPropertiesLoads) {
    auto form = wcl::MakeComponent<TdlgHex>();
    TKXHexEditor* hex = ReadHexForm(*form,
                                    "    BytesPerRow = 8\n"
                                    "    BytesPerColumn = 4\n"
                                    "    UnicodeChars = True\n"
                                    "    OffsetFormat = '2!10:|'\n"
                                    "    CaretKind = ckFull\n"
                                    "    Colors.Background = clYellow\n"
                                    "    Colors.Grid = clRed\n"
                                    "    colors.changedbackground = 65535\n"
                                    "    ShowRuler = True\n"
                                    "    HexLowerCase = True\n"
                                    "    bytesperblock = 4\n"
                                    "    RulerNumberBase = 10\n"
                                    "    GutterWidth = 70\n"
                                    "    ReadOnlyView = True\n"
                                    "    MaxUndo = 1000\n"
                                    "    BorderStyle = bsNone\n"
                                    "    ScrollBars = ssVertical\n"
                                    "    Font.Height = -13\n"
                                    "    MaskChar_AsInteger = 42\n"
                                    "    TabOrder = 0\n");
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(hex->BytesPerRow(), 8);
    EXPECT_EQ(hex->BytesPerColumn(), 4);
    EXPECT_TRUE(hex->UnicodeChars());
    EXPECT_EQ(hex->BytesPerUnit(), 2);
    EXPECT_EQ(hex->OffsetFormat(), "2!10:|");
    EXPECT_EQ(hex->CaretKind(), ckFull);
    EXPECT_EQ(hex->Colors()->Background(), wcl::clYellow);
    // The control's colour follows Colors.Background.
    EXPECT_EQ(hex->Color(), wcl::clYellow);
    EXPECT_EQ(hex->Colors()->Grid(), wcl::clRed);
    EXPECT_EQ(hex->Colors()->ChangedBackground(), 65535);
    EXPECT_TRUE(hex->ShowRuler());
    EXPECT_TRUE(hex->HexLowerCase());
    EXPECT_EQ(hex->BytesPerBlock(), 4);
    EXPECT_EQ(hex->RulerNumberBase(), 10);
    EXPECT_EQ(hex->GutterWidth(), 70);
    // A set GutterWidth becomes the width of column 0.
    EXPECT_EQ(kxtest::ColWidth(*hex, 0), 70);
    EXPECT_TRUE(hex->ReadOnlyView());
    EXPECT_EQ(hex->MaxUndo(), 1000);
    EXPECT_EQ(hex->BorderStyle(), wcl::bsNone);
    EXPECT_EQ(hex->ScrollBars(), wcl::ssVertical);
    EXPECT_EQ(hex->MaskChar(), '*');
    // Loaded gave it empty data in the layout that was read.
    EXPECT_EQ(hex->FileName(), "Untitled");
    // At 8 bytes per row in unicode mode the grid has 2 fixed, 16 hex, 1 gap and 4 character
    // columns.
    EXPECT_EQ(hex->ColCount(), 2 * 8 + 4 + 3);
    EXPECT_EQ(hex->RowCount(), 3);
    EXPECT_EQ(hex->FixedCols(), 2);
    // With ShowRuler read as True, row 0 is the ruler's height.
    EXPECT_EQ(kxtest::RowHeight(*hex, 0), hex->CharHeight() + 3);
    EXPECT_EQ(hex->CharWidth(), 4 + 3);  // a 13-pixel font under the fixed metrics
}

TEST_F(Properties, LegacyMaskCharTextsLoad) {
    const struct {
        const char* line;
        char mask;
    } cases[] = {
        {"MaskChar = 'x'", 'x'},
        {"MaskChar = 'ab'", '.'},
        {"MaskChar = ''", '.'},
        {"MaskChar = 7", '.'},
        {"MaskChar_AsInteger = 300", ','},  // the low byte
        {"MaskChar_AsInteger = 'z'", '.'},
        {"maskchar_asinteger = 35", '#'},
        // One character beyond ASCII: its Windows-1252 code.
        {"MaskChar = '\u00e9'", '\xE9'},
        {"MaskChar = '\u20ac'", '\x80'},
        {"MaskChar = #233", '\xE9'},
        {"MaskChar = '\u0100'", '.'},      // not in Windows-1252
        {"MaskChar = '\U0001F600'", '.'},  // not in Windows-1252 either
        {"MaskChar = '\u00e9\u00e9'", '.'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        auto form = wcl::MakeComponent<TdlgHex>();
        // Each form first sets the mask to '@' through MaskChar_AsInteger. The cases that expect
        // '.' therefore show that a rejected legacy text resets the mask rather than keeping '@'.
        TKXHexEditor* hex = ReadHexForm(*form, "    MaskChar_AsInteger = 64\n    " + std::string(c.line) + "\n");
        ASSERT_NE(hex, nullptr);
        EXPECT_EQ(hex->MaskChar(), c.mask);
    }
}

// The layout writes a picture as the hexadecimal bytes of its file.
std::string HexOf(const std::vector<std::uint8_t>& bytes) {
    // Uppercase digits, with a newline and indentation before every 32 bytes, including the first.
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i % 32 == 0) text += "\n      ";
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

TEST_F(Properties, ALayoutSetsTheBookmarkBitmap) {
    // The 200 x 10 picture is filled with fuchsia, and a single red pixel marks it so it can be
    // recognised after the round trip.
    wcl::TBitmap icons(200, 10);
    icons.Fill(wcl::clFuchsia);
    icons.SetPixel(15, 5, wcl::clRed);
    const std::string data = HexOf(wcl::EncodePng(icons));
    {
        auto form = wcl::MakeComponent<TdlgHex>();
        TKXHexEditor* hex = ReadHexForm(*form, "    BookmarkBitmap = {" + data + "}\n");
        ASSERT_NE(hex, nullptr);
        // Data read from the layout marks the bitmap as stored.
        EXPECT_TRUE(hex->BookmarkBitmapStored());
        EXPECT_EQ(hex->BookmarkBitmap().Pixel(15, 5), wcl::clRed);
        // Read back as the bytes of a picture that holds the same pixels.
        const wcl::TValue value = wcl::GetPropValue(*hex, "BookmarkBitmap");
        // Read back through the registry, the property value holds TBytes, which are decoded again
        // and compared pixel by pixel.
        const auto* bytes = std::get_if<wcl::TBytes>(&value);
        ASSERT_NE(bytes, nullptr);
        wcl::TBitmap again;
        again.LoadFromBytes(*bytes);
        EXPECT_TRUE(std::equal(again.Pixels().begin(), again.Pixels().end(), icons.Pixels().begin(),
                               icons.Pixels().end()));
    }
    {
        // No data: the built-in icons.
        auto form = wcl::MakeComponent<TdlgHex>();
        TKXHexEditor* hex = ReadHexForm(*form, "    BookmarkBitmap = {}\n");
        ASSERT_NE(hex, nullptr);
        // Empty binary data leaves the bitmap unstored, with the built-in 200-pixel-wide icons.
        EXPECT_FALSE(hex->BookmarkBitmapStored());
        EXPECT_EQ(hex->BookmarkBitmap().Width(), 200);
    }
    const struct {
        std::string value;
        const char* message;
    } refused[] = {
        {"{" + HexOf(wcl::EncodePng(wcl::TBitmap(10, 10))) + "}", "Invalid bookmark bitmap (must be 10 x 200 px)"},
        {"{0102}", "Invalid bitmap"},
        {"'icons.bmp'", "Invalid property value"},
        {"{0G}", "Invalid binary value"},
        {"{012}", "Invalid binary value"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.value);
        auto form = wcl::MakeComponent<TdlgHex>();
        try {
            ReadHexForm(*form, "    BookmarkBitmap = " + r.value + "\n");
            // ADD_FAILURE lets the loop go on to the remaining values.
            ADD_FAILURE() << "read";
        } catch (const wcl::EReadError& e) {
            // The message is searched rather than compared, because the reader's error text can
            // hold more than the refusal itself.
            EXPECT_NE(e.Message().find(r.message), std::string::npos) << e.Message();
        }
    }
}

TEST_F(Properties, ALayoutWithARefusedValueSaysWhere) {
    auto form = wcl::MakeComponent<TdlgHex>();
    try {
        ReadHexForm(*form, "    BytesPerRow = 300\n");
        FAIL() << "read";
    } catch (const wcl::EReadError& e) {
        // The reader's error names the component and property, and keeps the setter's own message.
        EXPECT_NE(e.Message().find("hex.BytesPerRow"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("Invalid bytes per line argument"), std::string::npos) << e.Message();
    }
}

}  // namespace
