// The hex editor's translation tables, ruler texts and painting. Painting is
// checked on a recording canvas against listings in fixtures/golden/paint
// (set ZQ_UPDATE_GOLDEN=1 to rewrite them, then read the difference), and the
// rules that matter most are asserted directly on the cell looks.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <wcl/Forms.h>
#include <wcl/FontMetrics.h>
#include <wcl/Png.h>
#include <wcl/RasterCanvas.h>
#include <wcl/RecordingCanvas.h>
#include <wcl/StdCtrls.h>
#include <wcl/TypInfo.h>

#include "KXHexEditor.h"

namespace {

using namespace kxcontrol;

// ---- translation tables

TEST(CharTables, ConstantTablesAreInversePermutations) {
    // Each table holds 512 bytes. The upper 256 map a stored byte to the character shown, and the
    // lower 256 map a typed character back to a byte. The loop checks that the shown half hits
    // each value exactly once and that the lower half undoes it.
    for (const TCharTable* table : {&MacCharTable, &EbcdicCharTable}) {
        std::vector<bool> seen(256);
        for (int b = 0; b < 256; ++b) {
            const std::uint8_t shown = (*table)[256 + static_cast<std::size_t>(b)];
            EXPECT_FALSE(seen[shown]) << b;
            seen[shown] = true;
            EXPECT_EQ((*table)[shown], b) << "typing half is not the inverse at " << b;
        }
    }
    // The Mac table shows the lower 128 bytes unchanged.
    for (int b = 0; b < 128; ++b) EXPECT_EQ(MacCharTable[256 + static_cast<std::size_t>(b)], b);
    // Corners of the given display halves.
    EXPECT_EQ(MacCharTable[256 + 0x80], 0xC4);
    EXPECT_EQ(MacCharTable[256 + 0xFF], 0xAF);
    EXPECT_EQ(EbcdicCharTable[256 + 0x04], 0xF7);
    EXPECT_EQ(EbcdicCharTable[256 + 0xE0], 0x5C);
}

// Initialisation writes i % 256 into each of the kCustomCharTableSize entries, so both halves are
// identity, and it undoes any earlier edit of the shared table.
TEST(CharTables, CustomTableStartsAsIdentityAndIsReset) {
    InitCustomCharTable();
    for (std::size_t i = 0; i < kCustomCharTableSize; ++i) ASSERT_EQ(CustomCharTable[i], i % 256);
    CustomCharTable[256 + 0x41] = 0x42;
    InitCustomCharTable();
    EXPECT_EQ(CustomCharTable[256 + 0x41], 0x41);
}

// One byte's round trip under a translation: byte is shown as shown, and typing typed stores
// entered, where 0 means the key is refused.
struct TranslationCase {
    TKXHTranslationKind kind;
    std::uint8_t byte;    // shown as `shown`
    std::uint8_t shown;
    std::uint8_t typed;   // typed gives `entered`
    std::uint8_t entered;
};

TEST(CharTables, DisplayAndTypingPerKind) {
    // Characters in masked are shown as the mask character, and typing one gives 0.
    const TCharSet masked(0xFFFFFFFFu);
    const TranslationCase cases[] = {
        {tkAsIs, 0x41, 'A', 'A', 0x41},
        {tkAsIs, 0x1F, '.', 0x09, 0},            // control characters are masked both ways
        {tkDos8, 0x84, 0xE4, 0xE4, 0x84},        // OEM a-umlaut
        {tkDos8, 0x41, 'A', 0x1F, 0},
        {tkASCII, 0xC4, '.', 0xC4, 0},           // the upper half is refused and masked
        {tkASCII, 0x41, 'A', 'A', 0x41},
        {tkMac, 0x80, 0xC4, 0xC4, 0x80},
        {tkBCD, 0xC1, 'A', 'A', 0xC1},
        {tkBCD, 0x40, ' ', ' ', 0x40},
        {tkBCD, 0x25, '.', 0x0A, 0x25},          // EBCDIC line feed: masked when shown, its byte is no control
        {tkCustom, 0x41, 'A', 'A', 0x41},
        {static_cast<TKXHTranslationKind>(9), 0x41, '.', 'A', 0},
    };
    // The custom case expects an identity table, so the shared table is reset first.
    InitCustomCharTable();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " byte " << int(c.byte));
        EXPECT_EQ(DisplayChar(c.kind, c.byte, '.', masked), c.shown);
        EXPECT_EQ(TranslateTypedChar(c.kind, c.typed, masked), c.entered);
    }
    // MaskChar 0 switches masking off for display only.
    EXPECT_EQ(DisplayChar(tkAsIs, 0x01, 0, masked), 0x01);
    EXPECT_EQ(TranslateTypedChar(tkAsIs, 0x01, masked), 0);
}

// Two bytes form one UTF-16 character in the chosen byte order. A single leftover byte is the low
// byte, so big-endian shows 41 as 0x4100. A masked character is shown as the mask character even
// when that character is 0.
TEST(CharTables, UnicodeDisplay) {
    const TCharSet masked(0xFFFFFFFFu);
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool bigEndian;
        std::uint8_t maskChar;
        char16_t shown;
    } cases[] = {
        {{0x41, 0x00}, false, '.', u'A'},
        {{0x00, 0x41}, true, '.', u'A'},
        {{0x41}, false, '.', u'A'},                  // a last single byte is the low byte
        {{0x41}, true, '.', char16_t{0x4100}},
        {{0xAC, 0x20}, false, '.', char16_t{0x20AC}},
        {{0x0A, 0x00}, false, '.', u'.'},
        {{0x0A, 0x00}, false, 0, char16_t{0}},       // MaskChar 0 does not switch masking off here
    };
    for (const auto& c : cases)
        EXPECT_EQ(DisplayUnicodeChar(c.bytes.data(), static_cast<std::int64_t>(c.bytes.size()), c.bigEndian,
                                     c.maskChar, masked),
                  c.shown);
}

// InvertColor complements each channel, 0x12 to 0xED, after resolving system colours. GrayColor
// keeps white and gives a weighted, truncated gray: red 100 becomes 28 on every channel.
TEST(Colours, InvertAndGray) {
    EXPECT_EQ(InvertColor(wcl::clWhite), wcl::clBlack);
    EXPECT_EQ(InvertColor(wcl::RGB(0x12, 0x34, 0x56)), wcl::RGB(0xED, 0xCB, 0xA9));
    EXPECT_EQ(InvertColor(wcl::clWindow), InvertColor(wcl::ColorToRGB(wcl::clWindow)));  // system colours resolve first
    EXPECT_EQ(GrayColor(wcl::RGB(255, 255, 255)), wcl::RGB(255, 255, 255));
    EXPECT_EQ(GrayColor(wcl::RGB(100, 0, 0)), wcl::RGB(28, 28, 28));  // 74 * 100 / 256
    EXPECT_EQ(GrayColor(wcl::RGB(0, 0, 255)), wcl::RGB(35, 35, 35));
}

// ---- the control

class Painting : public ::testing::Test {
public:
    // Installs fixed font metrics and keeps the previous ones for TearDown. The form is shown and
    // the edit control focused, so the editor paints unfocused unless a test calls Focus. Four
    // bytes per row put the six sample bytes on data rows 2 and 3.
    void SetUp() override {
        previous_ = wcl::SetFontMetrics(metrics_);
        form->SetBounds(0, 0, 400, 200);
        editor = wcl::Create<TKXHexEditor>(*form);
        editor->SetBorderStyle(wcl::bsNone);
        editor->SetScrollBars(wcl::ssNone);
        editor->SetParent(form.get());
        editor->SetBounds(0, 0, 330, 110);
        // Something else holds the focus unless a test gives it to the editor.
        other = wcl::Create<wcl::TEdit>(*form);
        other->SetParent(form.get());
        other->SetBounds(0, 150, 100, 20);
        form->Show();
        other->SetFocus();
        editor->SetBytesPerRow(4);
        editor->SetShowRuler(true);
        SetData({0x41, 0x01, 0x3C, 0xC4, 0x7F, 0x20});
    }
    void TearDown() override {
        if (form->Visible()) form->Hide();
        form.reset();
        wcl::SetFontMetrics(previous_);
    }

    // The size is set before copying so Memory() has room for the bytes, and UpdateRowCount then
    // sizes the grid.
    void SetData(const std::vector<std::uint8_t>& bytes) {
        editor->DataStorage().SetSize(static_cast<std::int64_t>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), editor->DataStorage().Memory());
        editor->UpdateRowCount();
    }
    // Paints into a recording canvas with the same fixed metrics and returns one line per drawing
    // call.
    std::vector<std::string> Render() {
        wcl::TRecordingCanvas canvas(metrics_);
        editor->PaintTo(canvas);
        return canvas.Lines();
    }
    // The lines that draw text.
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (const auto& line : Render())
            if (line.rfind("ExtTextOut", 0) == 0) out.push_back(line);
        return out;
    }
    void Focus() {
        editor->SetFocus();
        ASSERT_TRUE(editor->Focused());
    }
    // The column of byte p's high nibble in the hex field (the low nibble is the next column),
    // then its column in the character field.
    std::int32_t HexCol(std::int64_t p) const { return editor->CellAtPosition(p, false).X; }
    std::int32_t CharCol(std::int64_t p) const { return editor->CellAtPosition(p, true).X; }

    std::shared_ptr<wcl::TFontMetrics> metrics_ = std::make_shared<wcl::TFixedFontMetrics>();
    wcl::TComponentPtr<wcl::TForm> form = wcl::MakeComponent<wcl::TForm>();
    TKXHexEditor* editor = nullptr;
    wcl::TEdit* other = nullptr;

private:
    std::shared_ptr<wcl::TFontMetrics> previous_;
};

// Two-byte units on 8-byte rows give each unit index four hex digits, and in the character ruler
// each index is right-aligned in two columns. Unicode characters of two bytes give one digit per
// character. In base 2, indexes keep only their last digits: 7 is 111, shown as 11 in the hex
// ruler and as 1 in the character ruler.
TEST_F(Painting, RulerTexts) {
    struct Case {
        std::int32_t bytesPerRow, unit;
        bool unicode, lower;
        std::uint8_t base;
        const char* hex;
        const char* chars;
    } cases[] = {
        {16, 1, false, false, 16, "000102030405060708090A0B0C0D0E0F", "0123456789ABCDEF"},
        {16, 1, false, true, 16, "000102030405060708090a0b0c0d0e0f", "0123456789abcdef"},
        {8, 2, false, false, 16, "0000000100020003", " 0 1 2 3"},
        {8, 2, true, false, 10, "0000000100020003", "0123"},
        {8, 1, true, false, 16, "0001020304050607", ""},  // a character of two bytes has no room for a digit
        {8, 1, false, false, 2, "0001101100011011", "01010101"},  // indexes keep their last digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        editor->SetUnicodeChars(false);
        editor->SetBytesPerRow(c.bytesPerRow);
        editor->SetUnicodeChars(c.unicode);
        editor->SetRulerBytesPerUnit(c.unit);
        editor->SetHexLowerCase(c.lower);
        editor->SetRulerNumberBase(c.base);
        EXPECT_EQ(editor->HexRuler(), c.hex);
        EXPECT_EQ(editor->CharRuler(), c.chars);
    }
}

TEST_F(Painting, RulerCellsShorterTextsShowSpaces) {
    // A row of 6 bytes in units of 4 has one unit: the ruler texts cover 8
    // hex columns of 12 and 4 character columns of 6.
    editor->SetBytesPerRow(6);
    editor->SetRulerBytesPerUnit(4);
    EXPECT_EQ(editor->HexRuler(), "00000000");
    EXPECT_EQ(editor->CharRuler(), "   0");
    // Hex columns start at 2, so 2 + 11 is the last hex column, past the 8 that the ruler text
    // covers. 15 + 3 is the fourth character column, where the right-aligned 0 sits.
    EXPECT_EQ(editor->RulerCellLook(2 + 11).Text, u" ");
    EXPECT_EQ(editor->RulerCellLook(2 + 12).Text, u"  ");  // the gap column
    EXPECT_EQ(editor->RulerCellLook(15 + 3).Text, u"0");
    EXPECT_EQ(editor->RulerCellLook(15 + 5).Text, u" ");
    EXPECT_NO_FATAL_FAILURE(Render());
}

TEST_F(Painting, ShownCharactersFollowEveryChangeOfTheirRules) {
    SetData({0x80, 0x41});
    InitCustomCharTable();
    struct Step {
        std::function<void(TKXHexEditor&)> change;
        char16_t shown;
    };
    const Step steps[] = {
        {[](TKXHexEditor&) {}, u'\u20AC'},                                   // Windows-1252 euro sign
        {[](TKXHexEditor& e) { e.SetTranslation(tkMac); }, u'\u00C4'},
        {[](TKXHexEditor& e) { e.SetTranslation(tkASCII); }, u'.'},           // the upper half is masked
        {[](TKXHexEditor& e) { e.SetMaskChar('*'); }, u'*'},
        {[](TKXHexEditor& e) { e.SetTranslation(tkCustom); }, u'\u20AC'},
        {[](TKXHexEditor&) { CustomCharTable[256 + 0x80] = 'Z'; }, u'Z'},  // the shared table, changed under it
    };
    for (const Step& step : steps) {
        // Each step changes one rule, and the shown character of byte 0x80 follows at once, both
        // from CharCellChar and in the painted cell, while 0x41 stays A.
        step.change(*editor);
        EXPECT_EQ(editor->CharCellChar(0), step.shown);
        EXPECT_EQ(editor->DataCellLook(CharCol(0), 2, false).Text, std::u16string(1, step.shown));
        EXPECT_EQ(editor->CharCellChar(1), u'A');
    }
    // Undoes the last step's edit of the shared table, so later tests see the identity table.
    InitCustomCharTable();
}

TEST_F(Painting, DataCellLooks) {
    const TKXHColors& colors = *editor->Colors();
    // The first sample byte, 0x41, splits into the cells 4 and 1, drawn in the odd-column colour,
    // while byte 2 uses the even-column colour. Characters take the font colour, 0x01 is masked,
    // and 0xC4 is shown by the default translation. Row 3 holds only bytes 4 and 5, so byte 6 is
    // not drawn.
    TKXHCellLook high = editor->DataCellLook(HexCol(0), 2, true);
    TKXHCellLook low = editor->DataCellLook(HexCol(0) + 1, 2, true);
    TKXHCellLook ch = editor->DataCellLook(CharCol(0), 2, true);
    EXPECT_EQ(high.Text, u"4");
    EXPECT_EQ(low.Text, u"1");
    EXPECT_EQ(high.TextColor, colors.OddColumn());
    EXPECT_EQ(editor->DataCellLook(HexCol(2), 2, true).TextColor, colors.EvenColumn());
    EXPECT_EQ(ch.Text, u"A");
    EXPECT_EQ(ch.TextColor, editor->Font()->Color());
    EXPECT_EQ(editor->DataCellLook(CharCol(1), 2, true).Text, u".");
    EXPECT_EQ(editor->DataCellLook(CharCol(3), 2, true).Text, u"\u00C4");  // Windows-1252 C4
    EXPECT_FALSE(editor->DataCellLook(CharCol(6), 3, true).Drawn);          // past the data

    // Swapping nibbles shows 0x3C as C, then 3.
    editor->SetSwapNibbles(true);
    EXPECT_EQ(editor->DataCellLook(HexCol(2), 2, true).Text, u"C");
    EXPECT_EQ(editor->DataCellLook(HexCol(2) + 1, 2, true).Text, u"3");
    editor->SetSwapNibbles(false);

    // With rows of four bytes, byte 4 opens row 3.
    editor->SetChanged(4, true);
    const TKXHCellLook changed = editor->DataCellLook(HexCol(4), 3, true);
    EXPECT_EQ(changed.TextColor, colors.ChangedText());
    EXPECT_EQ(changed.TextBackground, colors.ChangedBackground());

    // Mask character 0 shows the raw control character.
    editor->SetMaskChar(0);
    EXPECT_EQ(editor->DataCellLook(CharCol(1), 2, true).Text, u"\u0001");
}

// A whole row's characters at once, for the host's row texts, are the cells'
// characters one by one, in every translation and with masking on and off.
TEST_F(Painting, TheCharactersOfARowAreThoseOfItsCells) {
    std::vector<std::uint8_t> every(256);
    for (int b = 0; b < 256; ++b) every[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(b);
    SetData(every);
    // Byte b sits at position b, so CharCellChars over the first 256 positions covers each byte
    // value for each listed translation, with masking on and off.
    for (TKXHTranslationKind kind : {tkAsIs, tkDos8, tkASCII, tkMac, tkBCD, tkCustom}) {
        for (char mask : {'.', '\0'}) {
            editor->SetTranslation(kind);
            editor->SetMaskChar(mask);
            std::u16string row(256, u'\0');
            editor->CharCellChars(0, 256, row.data());
            for (std::int64_t p = 0; p < 256; ++p)
                ASSERT_EQ(row[static_cast<std::size_t>(p)], editor->CharCellChar(p))
                    << "translation " << int{kind} << ", mask " << int{mask} << ", byte " << p;
        }
    }
}

TEST_F(Painting, SelectionInvertsUpToTheLastSelectedCharacter) {
    editor->SetBytesPerRow(8);
    // With rows of 8 bytes, SetSelection(2, 4) gives characters 2 and 3 a fully inverted cell. The
    // last selected character, 4, has only its text background inverted while its cell keeps the
    // background, and character 5 is unselected.
    editor->SetSelection(2, 4);
    const wcl::TColor back = editor->Colors()->Background();
    for (std::int64_t p : {2, 3}) EXPECT_EQ(editor->DataCellLook(CharCol(p), 2, true).CellColor, InvertColor(back)) << p;
    const TKXHCellLook last = editor->DataCellLook(CharCol(4), 2, true);
    EXPECT_EQ(last.CellColor, back) << "the space after the last selected character";
    EXPECT_EQ(last.TextBackground, InvertColor(back));
    EXPECT_EQ(editor->DataCellLook(CharCol(5), 2, true).TextBackground, back);

    // In looks asked with the last argument false, HideSelection draws no selection, and
    // GraySelectionIfNotFocused grays only the text background.
    editor->SetHideSelection(true);
    EXPECT_EQ(editor->DataCellLook(CharCol(3), 2, false).TextBackground, back);
    editor->SetHideSelection(false);
    editor->SetGraySelectionIfNotFocused(true);
    const TKXHCellLook gray = editor->DataCellLook(CharCol(3), 2, false);
    EXPECT_EQ(gray.TextBackground, GrayColor(InvertColor(back)));
    EXPECT_EQ(gray.CellColor, InvertColor(back)) << "the cell colour stays inverted, not gray";
}

TEST_F(Painting, CaretFrameEnclosesTheTwoHexDigitsOfTheCaretByte) {
    Focus();
    // With the caret in the character field of byte 5 and no focus frame, exactly one Rectangle is
    // drawn. It runs from the high nibble's left edge to 8 pixels past the low nibble's left edge,
    // and ends one pixel above the cell bottom.
    editor->SetFocusFrame(false);
    const TCellCoord caret = editor->CellAtPosition(5, true);
    editor->SetRow(caret.Y);
    editor->SetCol(caret.X);
    std::vector<std::string> frames;
    for (const auto& line : Render())
        if (line.rfind("Rectangle", 0) == 0) frames.push_back(line);
    ASSERT_EQ(frames.size(), 1U);
    const wcl::TRect first = editor->CellRect(HexCol(5), caret.Y);
    const wcl::TRect second = editor->CellRect(HexCol(5) + 1, caret.Y);
    std::ostringstream rect;
    rect << "(" << first.Left << "," << first.Top << "," << second.Left + 8 << "," << first.Bottom - 1 << ")";
    EXPECT_NE(frames[0].find(rect.str()), std::string::npos) << frames[0] << " expected " << rect.str();
}

TEST_F(Painting, BookmarksOfOneRowAreDrawnInIndexOrder) {
    // Bookmarks 3 and 1 at positions 1 and 2 share data row 2, so both icons land on one rectangle
    // in that row's gutter: 3 pixels in from the left, and vertically centred for a 10-pixel icon.
    editor->ToggleBookmark(3, 1, true);
    editor->ToggleBookmark(1, 2, false);
    wcl::TRecordingCanvas canvas(metrics_);
    editor->PaintTo(canvas);
    std::vector<const wcl::TCanvasOp*> icons;
    for (const auto& op : canvas.Ops())
        if (op.kind == wcl::TCanvasOp::DrawBitmap) icons.push_back(&op);
    ASSERT_EQ(icons.size(), 2U);
    EXPECT_EQ(icons[0]->rect, icons[1]->rect);
    const wcl::TRect gutter = editor->CellRect(0, 2);
    EXPECT_EQ(icons[0]->rect.Left, gutter.Left + 3);
    EXPECT_EQ(icons[0]->rect.Top, gutter.Top + (gutter.Bottom - gutter.Top - 10) / 2);
    // Icon 1 (hex field), then icon 13 (bookmark 3 in the character field).
    for (auto [op, index] : {std::pair{icons[0], 1}, std::pair{icons[1], 13}}) {
        ASSERT_TRUE(op->image);
        const wcl::TBitmap& strip = editor->BookmarkBitmap();
        // Each icon is 10 by 10 pixels, and icon i starts at x = i * 10 of the strip, so icon 13
        // is read from x 130.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(op->image->Pixel(op->source.Left + x, op->source.Top + y), strip.Pixel(index * 10 + x, y))
                    << "icon " << index << " at " << x << "," << y;
    }
}

TEST_F(Painting, BookmarkBitmapMustBeTwoHundredByTen) {
    // The strip holds 20 icons of 10 by 10. A bitmap turned the other way, 10 wide and 200 high,
    // is refused with a message and nothing is stored. A valid bitmap is stored and used, and null
    // brings back the built-in strip, compared here by one pixel.
    const wcl::TBitmap before = editor->BookmarkBitmap();
    EXPECT_EQ(before.Width(), 200);
    EXPECT_EQ(before.Height(), 10);
    EXPECT_EQ(editor->BookmarkImages().Count(), 20);
    wcl::TBitmap tall(10, 200);
    try {
        editor->SetBookmarkBitmap(&tall);
        ADD_FAILURE() << "accepted";
    } catch (const EKXHexEditor& e) {
        EXPECT_EQ(e.Message(), "Invalid bookmark bitmap (must be 10 x 200 px)");
    }
    EXPECT_FALSE(editor->BookmarkBitmapStored());
    wcl::TBitmap mine(200, 10);
    mine.Fill(wcl::clRed);
    editor->SetBookmarkBitmap(&mine);
    EXPECT_TRUE(editor->BookmarkBitmapStored());
    EXPECT_EQ(editor->BookmarkBitmap().Pixel(5, 5), wcl::clRed);
    editor->SetBookmarkBitmap(nullptr);
    EXPECT_FALSE(editor->BookmarkBitmapStored());
    EXPECT_EQ(editor->BookmarkBitmap().Pixels()[55], before.Pixels()[55]);
}

// With no data, no text is drawn in the character font colour or in the odd-column hex colour, yet
// some text, the ruler and first offset, is still drawn.
TEST_F(Painting, AnEmptyControlDrawsRulerAndTheFirstOffsetOnly) {
    SetData({});
    const auto texts = Texts();
    std::string offsets;
    for (const auto& t : texts) {
        EXPECT_EQ(t.find("font=Courier New/-15/clWindowText"), std::string::npos) << "a character was drawn: " << t;
        EXPECT_EQ(t.find("clBlue"), std::string::npos) << "a hex digit was drawn: " << t;
    }
    EXPECT_FALSE(texts.empty());
}

// Painting changes PaintPosition, the canvas's right-to-left mode and its pen. When OnGetColor
// throws at position 3, or OnGetOffsetText throws, these are back to 77, left-to-right and lime.
TEST_F(Painting, AHandlerThatRaisesLeavesThePaintingStateRestored) {
    editor->PaintPosition = 77;
    editor->SetBiDiMode(wcl::bdRightToLeft);
    editor->OnGetColor = [](TCustomKXHexEditor* e, wcl::TColor&, wcl::TColor&) {
        if (e->PaintPosition == 3) throw std::runtime_error("handler");
    };
    wcl::TRecordingCanvas canvas(metrics_);
    canvas.Pen().Color = wcl::clLime;
    EXPECT_THROW(editor->PaintTo(canvas), std::runtime_error);
    EXPECT_EQ(editor->PaintPosition, 77);
    EXPECT_FALSE(canvas.RightToLeft());
    EXPECT_EQ(canvas.Pen().Color, wcl::clLime);

    editor->OnGetColor = {};
    editor->OnGetOffsetText = [](wcl::TObject*, std::int64_t, std::string&) { throw std::runtime_error("offset"); };
    EXPECT_THROW(editor->PaintTo(canvas), std::runtime_error);
    EXPECT_EQ(editor->PaintPosition, 77);
    EXPECT_FALSE(canvas.RightToLeft());
}

TEST_F(Painting, OffsetsOfALargeDocumentAre64Bit) {
    editor->SetOffsetFormat("");
    editor->SetOffsetFormat("-!10:0x|");
    // Six GiB is 0x180000000, beyond 32 bits, so the offset text must be built from the full
    // 64-bit position.
    const std::int64_t sixGiB = std::int64_t{6} << 30;
    std::string text;
    editor->GetOffsetText(sixGiB, text);
    EXPECT_NE(text.find("180000000"), std::string::npos) << text;
}

// ---- golden listings

struct GoldenCase {
    // The name serves as the test name and as the name of the listing file; setUp prepares the
    // editor before the render.
    const char* name;
    std::function<void(Painting&, TKXHexEditor&)> setUp;
};

class PaintingGolden : public Painting, public ::testing::WithParamInterface<GoldenCase> {};

// The listing has one line per recorded call, each followed by a newline, and is read and written
// in binary so line endings compare exactly. With ZQ_UPDATE_GOLDEN set, the listing is written and
// nothing is compared; without it, a missing file fails the test.
TEST_P(PaintingGolden, MatchesTheListing) {
    GetParam().setUp(*this, *editor);
    std::string actual;
    for (const auto& line : Render()) actual += line + "\n";
    const std::string path = std::string(ZQ_FIXTURES_DIR) + "/golden/paint/" + GetParam().name + ".txt";
    if (std::getenv("ZQ_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "missing " << path;
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str());
}

void SelectBytes1To4(Painting&, TKXHexEditor& e) { e.SetSelection(1, 4); }

INSTANTIATE_TEST_SUITE_P(
    Looks, PaintingGolden,
    ::testing::Values(
        GoldenCase{"default", [](Painting&, TKXHexEditor&) {}},
        GoldenCase{"swapped_nibbles", [](Painting&, TKXHexEditor& e) { e.SetSwapNibbles(true); }},
        GoldenCase{"selection_focused",
                   [](Painting& t, TKXHexEditor& e) {
                       t.Focus();
                       SelectBytes1To4(t, e);
                   }},
        GoldenCase{"caret_frame",
                   [](Painting& t, TKXHexEditor& e) {
                       t.Focus();
                       e.SetFocusFrame(false);
                       const TCellCoord c = e.CellAtPosition(5, true);
                       e.SetRow(c.Y);
                       e.SetCol(c.X);
                   }},
        GoldenCase{"focus_rect_in_char_field",
                   [](Painting& t, TKXHexEditor& e) {
                       t.Focus();
                       const TCellCoord c = e.CellAtPosition(1, false);
                       e.SetRow(c.Y);
                       e.SetCol(c.X);
                   }},
        GoldenCase{"non_focus_frame",
                   [](Painting&, TKXHexEditor& e) {
                       e.SetShowPositionIfNotFocused(true);
                       e.SetFocusFrame(false);
                   }},
        GoldenCase{"hidden_selection",
                   [](Painting& t, TKXHexEditor& e) {
                       e.SetHideSelection(true);
                       SelectBytes1To4(t, e);
                   }},
        GoldenCase{"gray_selection",
                   [](Painting& t, TKXHexEditor& e) {
                       e.SetGraySelectionIfNotFocused(true);
                       SelectBytes1To4(t, e);
                   }},
        GoldenCase{"colour_handler",
                   [](Painting&, TKXHexEditor& e) {
                       e.OnGetColor = [](TCustomKXHexEditor* s, wcl::TColor& fore, wcl::TColor& back) {
                           // Only the byte at paint position 2 gets red on yellow; other positions
                           // keep the colours passed in.
                           if (s->PaintPosition == 2) {
                               fore = wcl::clRed;
                               back = wcl::clYellow;
                           }
                       };
                   }},
        GoldenCase{"grid_lines",
                   [](Painting&, TKXHexEditor& e) {
                       e.SetDrawGutter3D(false);
                       e.SetDrawGridLines(true);
                   }},
        GoldenCase{"empty", [](Painting& t, TKXHexEditor&) { t.SetData({}); }},
        GoldenCase{"bookmarks_and_changes",
                   [](Painting&, TKXHexEditor& e) {
                       // Bookmarks 1 and 3 share row 2 with the changed byte 3, and bookmark 7
                       // sits on row 3.
                       e.ToggleBookmark(1, 0, false);
                       e.ToggleBookmark(3, 2, true);
                       e.ToggleBookmark(7, 5, false);
                       e.SetChanged(3, true);
                   }},
        GoldenCase{"unicode", [](Painting&, TKXHexEditor& e) { e.SetUnicodeChars(true); }}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

// Every number a script (VIEW) or a plug-in (SetStreamIntProperty) can give
// an integer property, through the published objects too (Font, Colors,
// Constraints), is either taken and drawn, or refused with a message that
// leaves the property as it was. The extremes are what overflowed the layout
// and the painting.
TEST_F(Painting, ExtremeIntegerPropertiesAreTakenOrRefusedAndDrawn) {
    // The values reach the int32 and int64 extremes; values outside a non-set property's range are
    // skipped below.
    constexpr std::int64_t kValues[] = {INT32_MIN, INT32_MIN + 1, -65536, -2, -1, 0, 1, 3,
                                        65536,     INT32_MAX - 1, INT32_MAX, INT64_MIN, INT64_MAX};
    struct Target {
        wcl::TObject* object;
        const wcl::TPropInfo* prop;
        std::string path;
    };
    std::vector<Target> targets;
    // Walks the published properties depth first, naming each by its dotted path, and keeps the
    // writable integer, 64-bit, character and set properties.
    std::function<void(wcl::TObject&, const std::string&)> collect = [&](wcl::TObject& object,
                                                                          const std::string& prefix) {
        for (const wcl::TPropInfo* p : wcl::GetPropList(object)) {
            if (p->Kind() == wcl::tkClass) {
                auto* inner = std::get<wcl::TObject*>(p->Get(object));
                // A component the property refers to is not the control's own.
                if (inner && !dynamic_cast<wcl::TComponent*>(inner)) collect(*inner, prefix + p->Name() + ".");
            } else if (p->IsWritable() && (p->Kind() == wcl::tkInteger || p->Kind() == wcl::tkInt64 ||
                                           p->Kind() == wcl::tkChar || p->Kind() == wcl::tkSet)) {
                targets.push_back({&object, p, prefix + p->Name()});
            }
        }
    };
    collect(*editor, "");
    ASSERT_GT(targets.size(), 20u);

    // Each value is tried unfocused, then focused; the focus taken on the second pass stays for
    // all of its targets.
    for (const bool focused : {false, true}) {
        if (focused) Focus();
        for (const Target& t : targets) {
            const wcl::TTypeInfo& type = t.prop->PropType();
            for (const std::int64_t value : kValues) {
                // As the host passes them: a set takes any bits, other kinds their range.
                if (t.prop->Kind() != wcl::tkSet && (value < type.MinValue() || value > type.MaxValue())) continue;
                SCOPED_TRACE(t.path + " = " + std::to_string(value));
                // A refused value must throw with a message and leave the property as it was.
                // Accepted or not, the editor must paint both before and after its row count is
                // recomputed, and the old value is put back so the next target starts from the
                // same state.
                const wcl::TValue before = t.prop->Get(*t.object);
                try {
                    t.prop->Set(*t.object, value);
                } catch (const wcl::Exception& e) {
                    EXPECT_FALSE(e.Message().empty());
                    EXPECT_EQ(t.prop->Get(*t.object), before) << "refused, but changed: " << e.Message();
                }
                EXPECT_NO_THROW(Render());
                editor->UpdateRowCount();
                EXPECT_NO_THROW(Render());
                t.prop->Set(*t.object, before);
            }
        }
    }
}

// A picture a person can read, written to the test's temporary folder.
TEST_F(Painting, WritesAReadablePicture) {
    // Sixty text bytes and twenty bytes stepping by 13 fill five rows of 16.
    std::vector<std::uint8_t> bytes;
    const std::string text = "Painting test: bytes, characters, a selection and bookmarks.";
    bytes.assign(text.begin(), text.end());
    for (int i = 0; i < 20; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 13));
    editor->SetBytesPerRow(16);
    editor->SetBounds(0, 0, 700, 200);
    SetData(bytes);
    editor->SetSelection(8, 20);
    editor->SetChanged(33, true);
    editor->SetChanged(34, true);
    editor->ToggleBookmark(2, 16, false);
    editor->ToggleBookmark(5, 50, true);
    wcl::SetFontMetrics(nullptr);  // real glyphs for the picture
    // The bitmap has the editor's size and is filled with its colour, so pixels that are not
    // painted keep the background.
    wcl::TBitmap picture(editor->Width(), editor->Height());
    picture.Fill(editor->Color());
    {
        wcl::TRasterCanvas canvas(picture);
        editor->PaintTo(canvas);
    }
    wcl::SetFontMetrics(metrics_);
    // The picture is written, read back and decoded, and must match the painted pixels exactly.
    const std::string path = testing::TempDir() + "hexeditor-painting.png";
    wcl::WritePngFile(picture, path);
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const wcl::TBitmap decoded = wcl::DecodePng(png);
    ASSERT_EQ(decoded.Width(), picture.Width());
    EXPECT_TRUE(std::equal(picture.Pixels().begin(), picture.Pixels().end(), decoded.Pixels().begin()));
    // The selected characters are drawn inverted: some pixel of the row holds
    // the inverted window colour.
    const wcl::TRect sel = editor->CellRect(CharCol(10), 2);
    // Byte 10 lies on row 2 inside the selection 8..20, and the pixel one in from its cell's
    // corner falls in the inverted cell area.
    EXPECT_EQ(picture.Pixel(sel.Left + 1, sel.Top + 1), InvertColor(editor->Colors()->Background()));
}

}  // namespace
