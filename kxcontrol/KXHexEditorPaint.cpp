// How the hex editor draws itself: the ruler, the offset gutter with its
// bookmark icons, the hex digits and the characters with their colours, the
// selection and the frames that echo the caret. The look of each cell is
// computed by one function that both painting and outside renderers use.

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include <wcl/CodePages.h>
#include <wcl/Graphics.h>

#include "KXHexEditor.h"

namespace kxcontrol {

namespace {

// Thrown by SetBookmarkBitmap. The strip holds kIconCount icons of kIconSize pixels, side by side.
constexpr const char* kInvalidBookmarkBitmap = "Invalid bookmark bitmap (must be 10 x 200 px)";
constexpr std::int32_t kIconSize = 10;
// Icons 0 to 9 mark bookmarks in the hex field and 10 to 19 those in the character field;
// DrawOffsetCell adds 10 for the latter.
constexpr std::int32_t kIconCount = 20;

// Digits of 3 x 5 pixels, one row a line, the high bit on the left.
constexpr std::uint8_t kDigitGlyphs[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// The built-in icons: a rounded tag with the bookmark's digit in white, blue
// for the hex field and green for the character field, on a transparent
// fuchsia ground.
wcl::TBitmap DefaultBookmarkBitmap() {
    // The ground colour fills pixel (0, 0), which TBookmarkIcons takes as the transparent colour.
    const wcl::TColor ground = wcl::RGB(255, 0, 255);
    wcl::TBitmap bitmap(kIconSize * kIconCount, kIconSize);
    bitmap.Fill(ground);
    for (std::int32_t icon = 0; icon < kIconCount; ++icon) {
        const std::int32_t left = icon * kIconSize;
        const wcl::TColor tag = icon < 10 ? wcl::RGB(24, 72, 176) : wcl::RGB(16, 128, 64);
        for (std::int32_t y = 0; y < kIconSize; ++y)
            for (std::int32_t x = 1; x < kIconSize - 1; ++x) {
                // The tag's four corner pixels keep the ground colour, which rounds it, and each
                // icon's columns 0 and 9 stay ground as well.
                const bool corner = (y == 0 || y == kIconSize - 1) && (x == 1 || x == kIconSize - 2);
                if (!corner) bitmap.SetPixel(left + x, y, tag);
            }
        // The glyph sits at columns 3 to 5 and rows 2 to 6 of the icon. 4 >> x tests bits 2, 1 and
        // 0 in turn, so the highest of the three bits is the leftmost pixel.
        const auto& glyph = kDigitGlyphs[icon % 10];
        for (std::int32_t y = 0; y < 5; ++y)
            for (std::int32_t x = 0; x < 3; ++x)
                if (glyph[y] & (4 >> x)) bitmap.SetPixel(left + 3 + x, 2 + y, wcl::RGB(255, 255, 255));
    }
    return bitmap;
}

// Each character is cast to unsigned char first, because tolower and toupper accept only such
// values or EOF.
std::string CaseOf(std::string text, bool lower) {
    for (char& c : text) c = static_cast<char>(lower ? std::tolower(static_cast<unsigned char>(c)) : std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string LastChars(const std::string& text, std::size_t count) {
    // Keeps the rightmost count characters: ABC with count 2 gives BC, and a shorter text is
    // returned whole.
    return text.size() > count ? text.substr(text.size() - count) : text;
}

}  // namespace

// ColorToRGB turns a system colour into its RGB value first, so the XOR flips real channels: white
// becomes black.
wcl::TColor InvertColor(wcl::TColor color) { return wcl::ColorToRGB(color) ^ 0xFFFFFF; }

// A weighted mean of the channels whose weights sum to 256, so white stays 255 and pure red gives
// 74 * 255 / 256 = 73.
wcl::TColor GrayColor(wcl::TColor color) {
    const wcl::TColor rgb = wcl::ColorToRGB(color);
    const auto l = static_cast<std::uint8_t>(
        (74 * wcl::GetRValue(rgb) + 146 * wcl::GetGValue(rgb) + 36 * wcl::GetBValue(rgb)) / 256);
    return wcl::RGB(l, l, l);
}

// ---- character translation

std::uint8_t TCustomKXHexEditor::TranslateTypedChar(std::uint8_t ch) const {
    // Forwards this editor's translation and mask to the free function of the same name;
    // DisplayChar below does the same with the mask character.
    return kxcontrol::TranslateTypedChar(translation_, ch, maskedChars_);
}

std::uint8_t TCustomKXHexEditor::DisplayChar(std::uint8_t b) const {
    return kxcontrol::DisplayChar(translation_, b, static_cast<std::uint8_t>(maskChar_), maskedChars_);
}

// Makes one ruler label per rulerUnit_ bytes in rulerNumberBase_, for both fields. A hex label is
// cut to two characters per byte of the unit. A character label is cut to one character per byte,
// or one per two bytes in Unicode mode, and padded on the left with spaces.
void TCustomKXHexEditor::BuildRulerStrings() {
    // A unit of zero or less is treated as 1, so the division below is never by zero.
    const std::int32_t u = std::max(rulerUnit_, 1);
    // Bytes after a row's last whole unit get no label, and their ruler columns show spaces.
    const std::int32_t n = bytesPerRow_ / u;
    const auto hexWidth = static_cast<std::size_t>(2 * u);
    const auto charWidth = static_cast<std::size_t>(unicodeChars_ ? u / 2 : u);
    std::string hex;
    std::string chars;
    for (std::int32_t k = 0; k < n; ++k) {
        const auto index = static_cast<std::uint64_t>(k);
        hex += LastChars(IntToRadix(index, rulerNumberBase_, static_cast<std::uint8_t>(hexWidth)), hexWidth);
        std::string c = LastChars(IntToRadix(index, rulerNumberBase_), charWidth);
        // In Unicode mode with a unit of 1 the character width is 0, so that field's labels are
        // empty.
        chars += std::string(charWidth - c.size(), ' ') + c;
    }
    hexRuler_ = CaseOf(std::move(hex), hexLowerCase_);
    charRuler_ = CaseOf(std::move(chars), hexLowerCase_);
}

// ---- bookmark icons

struct TCustomKXHexEditor::TBookmarkIcons {
    // Keeps its own copy of the strip. AddMasked cuts it into 10-pixel images and treats the
    // colour of the top-left pixel as transparent.
    explicit TBookmarkIcons(const wcl::TBitmap& bitmap) : Bitmap(bitmap), Images(kIconSize, kIconSize) {
        Images.AddMasked(Bitmap, Bitmap.Pixel(0, 0));
    }
    wcl::TBitmap Bitmap;
    wcl::TImageList Images;
};

// Made once: a control costs no icons of its own until it is given some.
std::shared_ptr<const TCustomKXHexEditor::TBookmarkIcons> TCustomKXHexEditor::DefaultBookmarkIcons() {
    // A function-local static is built once, on the first call, even with concurrent callers, and
    // every editor using the defaults shares it.
    static const auto icons = std::make_shared<const TBookmarkIcons>(DefaultBookmarkBitmap());
    return icons;
}

void TCustomKXHexEditor::InitBookmarkImages() {
    // Puts the editor on the shared defaults and repaints the gutter if a window exists.
    bookmarkIcons_ = DefaultBookmarkIcons();
    BookmarkBitmapChanged();
}

const wcl::TBitmap& TCustomKXHexEditor::BookmarkBitmap() const { return bookmarkIcons_->Bitmap; }

const wcl::TImageList& TCustomKXHexEditor::BookmarkImages() const { return bookmarkIcons_->Images; }

void TCustomKXHexEditor::SetBookmarkBitmap(const wcl::TBitmap* value) {
    // A bitmap of the wrong size throws before any state changes, and null goes back to the shared
    // defaults.
    if (value && (value->Width() != kIconSize * kIconCount || value->Height() != kIconSize))
        throw EKXHexEditor(kInvalidBookmarkBitmap);
    bookmarkIcons_ = value ? std::make_shared<const TBookmarkIcons>(*value) : DefaultBookmarkIcons();
    // Records whether the caller's own bitmap is in use.
    bookmarkBitmapStored_ = value != nullptr;
    BookmarkBitmapChanged();
}

void TCustomKXHexEditor::BookmarkBitmapChanged() {
    // Only the offset column of the visible rows is redrawn, and only when a window exists.
    if (HandleAllocated()) InvalidateCells({0, TopRow(), 0, TopRow() + VisibleRowCount()});
}

// ---- the look of a cell

wcl::TColor TCustomKXHexEditor::FieldCellColor(bool inCharField, bool lastInField) const {
    // The active field's background fills its cells, except the field's last column, which takes
    // the plain background.
    const bool active = inCharField == activeFieldIsChar_;
    return active && !lastInField ? colors_->ActiveFieldBackground() : colors_->Background();
}

// position must lie within the data. Unicode mode decodes the character there and passes the count
// of bytes left, for a trailing odd byte. A custom translation maps the byte on every call.
// Otherwise a 256-entry table is filled on first use and kept while shownCharsValid_ stays set.
char16_t TCustomKXHexEditor::CharCellChar(std::int64_t position) const {
    const std::uint8_t* data = dataStorage_.Memory() + position;
    if (unicodeChars_)
        return DisplayUnicodeChar(data, GetDataSize() - position, unicodeBigEndian_, static_cast<std::uint8_t>(maskChar_),
                                  maskedChars_);
    if (translation_ == tkCustom) return wcl::Cp1252Char(DisplayChar(*data));
    if (!shownCharsValid_) {
        for (int b = 0; b < 256; ++b)
            shownChars_[static_cast<std::size_t>(b)] = wcl::Cp1252Char(DisplayChar(static_cast<std::uint8_t>(b)));
        shownCharsValid_ = true;
    }
    return shownChars_[*data];
}

void TCustomKXHexEditor::CharCellChars(std::int64_t position, std::int64_t count, char16_t* out) const {
    if (count <= 0) return;
    // The kept table of shown characters, made by the first cell, serves the rest.
    out[0] = CharCellChar(position);
    // Modes that do not use the table, or a table not yet filled, fall back to one call per
    // character.
    if (unicodeChars_ || translation_ == tkCustom || !shownCharsValid_) {
        for (std::int64_t i = 1; i < count; ++i) out[i] = CharCellChar(position + i);
        return;
    }
    const std::uint8_t* data = dataStorage_.Memory() + position;
    for (std::int64_t i = 1; i < count; ++i) out[i] = shownChars_[data[i]];
}

// GCC makes a vector loop of this that builds its vectors through the stack,
// several times slower than the plain loop for a row's few bytes.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
void TCustomKXHexEditor::HexCellChars(std::int64_t position, std::int64_t count, char* out) const {
    // Everything in locals: the stores through out could reach any member.
    const std::uint8_t* data = dataStorage_.Memory() + position;
    const std::array<char, 16> digits = hexDigits_;
    const bool swapped = swapNibbles_ != 0;
    // out needs room for 2 * count characters. With the digits 0 to F, the byte 0x4F gives 4F, or
    // F4 with swapNibbles_ set.
    for (std::int64_t i = 0; i < count; ++i) {
        const std::uint8_t b = data[i];
        const char high = digits[b >> 4], low = digits[b & 0x0F];
        out[2 * i] = swapped ? low : high;
        out[2 * i + 1] = swapped ? high : low;
    }
}

// Fills three colours for one data byte: the cell colour around the text, the text colour and the
// text background. A change colours the byte first; otherwise the text colour follows the field
// and the column group. OnGetColor may then replace text and background, and selection inverts all
// three last.
void TCustomKXHexEditor::DataCellColors(std::int64_t position, bool inCharField, bool lastInField, bool focused,
                                        TKXHCellColors& colors) {
    // The three colours are kept in locals and stored once at the end.
    const bool active = inCharField == activeFieldIsChar_;
    // Set before OnGetColor runs, so the handler can read which byte is being coloured.
    PaintPosition = position;
    wcl::TColor cell = FieldCellColor(inCharField, lastInField);
    wcl::TColor text;
    wcl::TColor background;
    // In a Unicode character field a character counts as changed when either of its two bytes is.
    const bool changed = IsChanged(position) || (inCharField && unicodeChars_ && IsChanged(position + 1));
    if (changed) {
        text = colors_->ChangedText();
        background = colors_->ChangedBackground();
    } else {
        background = active ? colors_->ActiveFieldBackground() : colors_->Background();
        std::int64_t inRow = position - colorRowStart_;
        // The cached row start is reused while position stays in its row; a new row length or
        // group width forces a rebuild.
        if (colorRowBytes_ != bytesPerRow_ || colorNibbles_ != nibblesPerColumn_ || inRow < 0 ||
            inRow >= bytesPerRow_) {
            // The group table is rebuilt only when the row length or group width changed. With
            // nibblesPerColumn_ 4, bytes 0 and 1 give 0 (first group), 2 and 3 give 1, and byte 4
            // gives 2, the first group again; max keeps a zero width from dividing.
            if (colorRowBytes_ != bytesPerRow_ || colorNibbles_ != nibblesPerColumn_) {
                // Column groups alternate their colour; both nibbles of a byte lie in one group.
                for (std::int32_t i = 0; i < bytesPerRow_; ++i)
                    colorFirstGroup_[static_cast<std::size_t>(i)] = (2 * i / std::max(nibblesPerColumn_, 1)) % 2 == 0;
                colorRowBytes_ = bytesPerRow_;
                colorNibbles_ = nibblesPerColumn_;
            }
            // Position 37 in rows of 16 gives a row start of 32 and an inRow of 5.
            colorRowStart_ = position - position % bytesPerRow_;
            inRow = position - colorRowStart_;
        }
        const bool firstGroup = colorFirstGroup_[static_cast<std::size_t>(inRow)];
        // Character cells use the font colour; hex cells alternate between the odd and even column
        // colours by group.
        text = inCharField ? Font()->Color() : firstGroup ? colors_->OddColumn() : colors_->EvenColumn();
    }

    if (OnGetColor) {
        wcl::TColor handlerText = text, handlerBackground = background;
        OnGetColor(this, handlerText, handlerBackground);
        text = handlerText;
        background = handlerBackground;
        // The handler's background also fills the cell area, except in a field's last column.
        if (!lastInField) cell = background;
    }

    // The selection shows unless hideSelection_ is set and the control lacks focus.
    if (IsSelected(position) && (!hideSelection_ || focused)) {
        background = InvertColor(background);
        text = InvertColor(text);
        // The area around the text is inverted only between two selected bytes, not after the
        // selection's end or at a field's edge, so adjacent selected cells join into one band.
        if (!lastInField && position != selEndPosition_) cell = InvertColor(cell);
        // Greying comes after inversion, so an unfocused selection is the grey of the inverted
        // colours.
        if (graySelectionIfNotFocused_ && !focused) {
            background = GrayColor(background);
            text = GrayColor(text);
        }
    }
    colors.CellColor = cell;
    colors.TextColor = text;
    colors.TextBackground = background;
}

TKXHCellLook TCustomKXHexEditor::DataCellLook(std::int32_t col, std::int64_t row, bool focused) {
    TKXHCellLook look;
    // Columns past the gap column hexColumnCount_ + 2 belong to the character field.
    const bool isChar = col > hexColumnCount_ + 2;
    const bool lastInField = col == LastColumn() || col == lastHexCol_;
    const std::int64_t p = PositionAtCell(col, row);
    PaintPosition = p;
    // Cells past the data get only the field's cell colour and no text, and Drawn stays false.
    if (p >= GetDataSize()) {
        look.CellColor = FieldCellColor(isChar, lastInField);
        return look;
    }
    look.Drawn = true;
    // A hex cell passes which of the byte's two columns it is, (col - 2) % 2.
    look.Text = std::u16string(1, isChar ? CharCellChar(p) : static_cast<char16_t>(HexCellChar(p, (col - 2) % 2)));
    DataCellColors(p, isChar, lastInField, focused, look);
    return look;
}

TKXHCellLook TCustomKXHexEditor::RulerCellLook(std::int32_t col) const {
    TKXHCellLook look;
    look.Drawn = true;
    const std::int32_t h = hexColumnCount_;
    // A ruler text may be shorter than its field (a row that is no multiple
    // of the unit, a unit narrower than a character): such columns show a space.
    if (col < h + 2)
        look.Text = std::u16string(1, static_cast<char16_t>(RulerChar(false, col - 2)));
    else if (col == h + 2)
        look.Text = u"  ";
    else
        look.Text = std::u16string(1, static_cast<char16_t>(RulerChar(true, col - (h + 3))));
    // The whole cell takes the ruler colour; only the text box in the caret's column is
    // highlighted.
    look.CellColor = colors_->OffsetBackGround();
    const bool current = col == Col();
    look.TextBackground = current ? colors_->CurrentOffsetBackground() : colors_->OffsetBackGround();
    look.TextColor = current ? colors_->CurrentOffset() : colors_->Offset();
    return look;
}

TKXHCellLook TCustomKXHexEditor::OffsetCellLook(std::int64_t row) {
    TKXHCellLook look;
    look.Drawn = true;
    const bool current = row == Row();
    look.CellColor = look.TextBackground = current ? colors_->CurrentOffsetBackground() : colors_->OffsetBackGround();
    look.TextColor = current ? colors_->CurrentOffset() : colors_->Offset();
    std::string text;
    // Row 2 shows offset 0, and each later row shows bytesPerRow_ more: with 16 bytes a row, row 5
    // shows 48.
    GetOffsetText((row - 2) * static_cast<std::int64_t>(bytesPerRow_), text);
    look.Text = wcl::Utf8ToUtf16(text);
    return look;
}

// ---- painting

void TCustomKXHexEditor::Paint() { PaintView(); }

// Paints the corner and the ruler (only with showRuler_), then the offset gutter, then the data.
// It then fills the area to the right of and below the grid and draws the separators last, so they
// lie on top.
void TCustomKXHexEditor::PaintView() {
    wcl::TCanvas& canvas = *Canvas();
    // A handler that raises leaves the canvas, the cell being painted and the
    // field of the last mapped cell as they were before painting began.
    struct Restore {
        TCustomKXHexEditor& editor;
        wcl::TCanvas& canvas;
        wcl::TPen pen = canvas.Pen();
        wcl::TBrush brush = canvas.Brush();
        wcl::TFontData font = canvas.Font();
        std::int64_t paintPosition = editor.PaintPosition;
        bool inCharField = editor.inCharField_;
        bool mirrored = false;
        ~Restore() {
            if (mirrored) editor.SetPaintOrientation(false);
            canvas.Pen() = pen;
            canvas.Brush() = brush;
            canvas.Font() = font;
            editor.PaintPosition = paintPosition;
            editor.inCharField_ = inCharField;
            // paint_ is cleared so that no pointer to the canvas outlives the paint.
            editor.paint_ = TPaintState{};
        }
    } restore{*this, canvas};

    if (UseRightToLeftAlignment()) {
        SetPaintOrientation(true);
        // Set only after mirroring, so the destructor undoes only what was done.
        restore.mirrored = true;
    }
    canvas.Font() = Font()->Data();
    const TGridLayout layout = ComputeLayout();
    // VLine, HLine and the cell drawing methods read the canvas from paint_, so they work only
    // while PaintView runs.
    paint_.Canvas = &canvas;
    paint_.Focused = Focused();
    paint_.LastCol = LastColumn();

    const auto& hz = layout.Horz;
    const auto& vt = layout.Vert;
    if (showRuler_) {
        DrawCells(0, 0, 0, 0, hz.FixedEnd, vt.FixedEnd, TCellKind::Corner);
        DrawCells(LeftCol(), 0, hz.FixedEnd, 0, hz.GridEnd, vt.FixedEnd, TCellKind::Ruler);
    }
    DrawCells(0, TopRow(), 0, vt.FixedEnd, hz.FixedEnd, vt.GridEnd, TCellKind::Gutter);
    DrawCells(LeftCol(), TopRow(), hz.FixedEnd, vt.FixedEnd, hz.GridEnd, vt.GridEnd, TCellKind::Data);

    const auto x32 = [](std::int64_t v) { return static_cast<std::int32_t>(v); };
    // t is the height of the two ruler rows, and g is the width of the offset column.
    const std::int32_t t = CellExtent(TGridAxis::Vert, 0) + CellExtent(TGridAxis::Vert, 1);
    const std::int32_t g = CellExtent(TGridAxis::Horz, 0);
    // To the right of the last column the control colour is filled, with the top t pixels in the
    // ruler colour so the ruler band runs to the edge.
    if (hz.GridEnd < hz.Extent) {
        canvas.Brush() = {Color(), wcl::bsSolid};
        canvas.FillRect({x32(hz.GridEnd), 0, x32(hz.Extent), x32(vt.GridEnd)});
        canvas.Brush().Color = colors_->OffsetBackGround();
        canvas.FillRect({x32(hz.GridEnd), 0, x32(hz.Extent), t});
    }
    // Below the last row the data area gets the control colour from g + 1, while the gutter keeps
    // its own colour.
    if (vt.GridEnd < vt.Extent) {
        canvas.Brush() = {Color(), wcl::bsSolid};
        canvas.FillRect({g + 1, x32(vt.GridEnd), x32(hz.Extent), x32(vt.Extent)});
        canvas.Brush().Color = colors_->OffsetBackGround();
        canvas.FillRect({0, x32(vt.GridEnd), g, x32(vt.Extent)});
    }
    const std::int32_t right = x32(hz.Extent);
    const std::int32_t bottom = x32(vt.Extent);
    if (g != 0) {
        // The raised look puts a shadow line at g and a highlight just left of it; flat grid lines
        // use one line at g - 1.
        if (drawGutter3D_) {
            VLine(g, t, bottom, wcl::clBtnShadow);
            VLine(g - 1, t, bottom, wcl::clBtnHighlight);
        } else if (drawGridLines_) {
            VLine(g - 1, t, bottom, colors_->Grid());
        }
    }
    if (showRuler_) {
        if (drawGutter3D_) {
            // The same pair of lines runs under the ruler, at t - 1 and t - 2.
            HLine(g - 1, right, t - 1, wcl::clBtnShadow);
            HLine(g - 1, right, t - 2, wcl::clBtnHighlight);
        } else if (drawGridLines_) {
            HLine(g - 1, right, t - 1, colors_->Grid());
        }
    }
}

// Draws with the canvas in paint_, as HLine below does.
void TCustomKXHexEditor::VLine(std::int32_t x, std::int32_t top, std::int32_t bottom, wcl::TColor color) {
    wcl::TCanvas& canvas = *paint_.Canvas;
    canvas.Pen() = {color, 1, wcl::psSolid};
    canvas.MoveTo(x, top);
    canvas.LineTo(x, bottom);
}

void TCustomKXHexEditor::HLine(std::int32_t left, std::int32_t right, std::int32_t y, wcl::TColor color) {
    wcl::TCanvas& canvas = *paint_.Canvas;
    canvas.Pen() = {color, 1, wcl::psSolid};
    canvas.MoveTo(left, y);
    canvas.LineTo(right, y);
}

void TCustomKXHexEditor::DrawCells(std::int32_t firstCol, std::int64_t firstRow, std::int64_t startX,
                                   std::int64_t startY, std::int64_t stopX, std::int64_t stopY, TCellKind kind) {
    // This column between the fields gets no text, only a vertical grid line.
    const std::int32_t gapCol = 2 * bytesPerRow_ + 2;
    std::int64_t y = startY;
    // Rows and columns are walked from the first visible one, adding each extent, until the stop
    // coordinate or the grid's end is reached.
    for (std::int64_t row = firstRow; y < stopY && row < RowCount(); ++row) {
        const std::int32_t height = CellExtent(TGridAxis::Vert, row);
        std::int64_t x = startX;
        for (std::int32_t col = firstCol; x < stopX && col <= paint_.LastCol; ++col) {
            const std::int32_t width = CellExtent(TGridAxis::Horz, col);
            // Zero-width columns are skipped without moving x.
            if (width == 0) continue;
            paint_.Col = col;
            paint_.Row = row;
            paint_.Where = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
                            static_cast<std::int32_t>(x + width), static_cast<std::int32_t>(y + height)};
            const wcl::TRect& where = paint_.Where;
            switch (kind) {
                case TCellKind::Data:
                    if (col != gapCol)
                        DrawDataCell();
                    else if (drawGridLines_)
                        VLine(where.Left, where.Top, where.Bottom, colors_->Grid());
                    if (drawGridLines_) HLine(where.Left, where.Right, where.Bottom - 1, colors_->Grid());
                    break;
                case TCellKind::Ruler:
                    // Non-data cells set PaintPosition to -1, so no byte counts as being painted.
                    PaintPosition = -1;
                    DrawRulerCell();
                    break;
                case TCellKind::Gutter:
                    PaintPosition = -1;
                    // Column 0 holds the offset; column 1 gets only a grid line at its bottom.
                    if (col == 0)
                        DrawOffsetCell();
                    else if (col == 1 && drawGridLines_)
                        HLine(where.Left, where.Right, where.Bottom - 1, colors_->Grid());
                    break;
                case TCellKind::Corner:
                    PaintPosition = -1;
                    paint_.CellColor = paint_.TextBackground = colors_->OffsetBackGround();
                    paint_.TextColor = colors_->Offset();
                    // The corner is painted as an empty gutter cell in the ruler colours.
                    DrawGutterText(u"");
                    break;
            }
            x += width;
        }
        y += height;
    }
}

void TCustomKXHexEditor::DrawDataCell() {
    const TKXHCellLook look = DataCellLook(paint_.Col, paint_.Row, paint_.Focused);
    if (look.Drawn) {
        TakeColors(look);
        DrawCharBox(look.Text);
    }
    // The frame is drawn after the text so it lies on top, and cells past the data are framed as
    // well.
    DrawCaretFrame();
    const wcl::TRect& where = paint_.Where;
    // A grid line closes the last column on the right.
    if (drawGridLines_ && paint_.Col == paint_.LastCol)
        VLine(where.Right - 1, where.Top, where.Bottom - 1, colors_->Grid());
}

// Echoes the caret in the other field. With focus, on the caret's row, the field the caret is not
// in gets a frame at the columns of the caret's byte. Without focus, showPositionIfNotFocused_
// frames the caret's own cell in the non-focus colour.
void TCustomKXHexEditor::DrawCaretFrame() {
    wcl::TCanvas& canvas = *paint_.Canvas;
    const wcl::TRect& where = paint_.Where;
    const std::int32_t col = paint_.Col;
    const std::int32_t h = hexColumnCount_;
    const bool isChar = col > h + 2;
    std::int32_t left = where.Left;
    bool frame = false;
    wcl::TColor outline = colors_->CursorFrame();
    if (paint_.Focused) {
        const bool caretInChar = Col() > h + 2;
        if (paint_.Row == Row() && caretInChar != isChar) {
            const std::int32_t other = OtherFieldColumn(Col());
            if (isChar) {
                frame = col == other;
            } else {
                // The frame covers every hex column of the caret's byte (or character).
                const std::int32_t span = unicodeChars_ ? 4 : 2;
                // The frame is drawn once, at the byte's last hex column, and its left edge is
                // moved back over the earlier columns. With other 10 and span 2, column 11 draws
                // it from column 10's left edge.
                frame = col == other + span - 1;
                for (std::int32_t c = other; frame && c < col; ++c) left -= CellExtent(TGridAxis::Horz, c);
            }
        }
    } else if (showPositionIfNotFocused_ && col == Col() && paint_.Row == Row()) {
        frame = true;
        outline = colors_->NonFocusCursorFrame();
    }
    if (!frame) return;
    // The frame ends one character width right of the cell's left edge and at where.Bottom - 1.
    const wcl::TRect r{left, where.Top, where.Left + charWidth_, where.Bottom - 1};
    if (focusFrame_) {
        // DrawFocusRect draws the dotted focus outline. The other style outlines with a pen and a
        // clear brush, so the text shows through.
        canvas.DrawFocusRect(r);
    } else {
        canvas.Pen() = {outline, 1, wcl::psSolid};
        canvas.Brush().Style = wcl::bsClear;
        canvas.Rectangle(r);
    }
}

void TCustomKXHexEditor::TakeColors(const TKXHCellLook& look) {
    paint_.CellColor = look.CellColor;
    paint_.TextColor = look.TextColor;
    paint_.TextBackground = look.TextBackground;
}

void TCustomKXHexEditor::DrawRulerCell() {
    const TKXHCellLook look = RulerCellLook(paint_.Col);
    TakeColors(look);
    DrawGutterText(look.Text);
}

void TCustomKXHexEditor::DrawOffsetCell() {
    const TKXHCellLook look = OffsetCellLook(paint_.Row);
    TakeColors(look);
    DrawGutterText(look.Text);
    const wcl::TRect& where = paint_.Where;
    // A bookmark belongs to the row holding its byte: with 16 bytes a row, position 40 gives 2,
    // which is row 4. A negative position means the bookmark is unset.
    for (std::int32_t i = 0; i < 10; ++i) {
        const TKXHBookmark& mark = bookmarks_[static_cast<std::size_t>(i)];
        if (mark.Position < 0 || mark.Position / bytesPerRow_ != paint_.Row - 2) continue;
        // The icon sits 3 pixels in and is centred vertically; bookmarks in the character field
        // use the second ten icons.
        bookmarkIcons_->Images.Draw(*paint_.Canvas, where.Left + 3, where.Top + (where.Bottom - where.Top - kIconSize) / 2,
                              i + (mark.InCharField ? 10 : 0));
    }
}

std::int32_t TCustomKXHexEditor::GutterTextWidth(std::u16string_view text) const {
    // Measured on the paint canvas, so it uses the font PaintView set.
    return paint_.Canvas->TextWidth(text);
}

void TCustomKXHexEditor::DrawGutterText(std::u16string_view text) {
    wcl::TCanvas& canvas = *paint_.Canvas;
    const wcl::TRect& where = paint_.Where;
    // The whole cell takes CellColor first; ETO_OPAQUE then fills only the text's box with
    // TextBackground.
    canvas.Brush() = {paint_.CellColor, wcl::bsSolid};
    canvas.FillRect(where);
    canvas.Brush().Color = paint_.TextBackground;
    canvas.Font().Color = paint_.TextColor;
    if (paint_.Col == 0) {
        // Offsets are right-aligned with a 4-pixel margin and clipped to the cell.
        canvas.ExtTextOut(where.Right - GutterTextWidth(text) - 4, where.Top, wcl::ETO_OPAQUE | wcl::ETO_CLIPPED,
                          &where, text);
    } else {
        // Other cells draw into a box one character wide at the cell's left, so the rest of the
        // cell keeps CellColor.
        const wcl::TRect box{where.Left, where.Top, where.Left + charWidth_, where.Bottom};
        canvas.ExtTextOut(where.Left, where.Top, wcl::ETO_OPAQUE | wcl::ETO_CLIPPED, &box, text);
    }
}

// A data cell is never in column 0, so its box is the gutter's character box.
void TCustomKXHexEditor::DrawCharBox(std::u16string_view text) { DrawGutterText(text); }

}  // namespace kxcontrol
