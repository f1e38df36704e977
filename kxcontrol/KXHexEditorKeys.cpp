// The hex editor's keyboard: the key map of KeyDown and the typing of hex
// digits and characters. Every change of the data goes through the editing
// operations, so each keystroke is recorded for undo.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include <wcl/CodePages.h>
#include <wcl/Messages.h>

#include "KXHexEditor.h"

namespace kxcontrol {

// GetKeyState keeps a toggle state, such as Caps Lock's, in its low bit, so that bit is masked off
// and any other bit counts as the key being down.
bool IsKeyDown(int virtualKey) {
    return (static_cast<std::uint16_t>(wcl::GetKeyState(virtualKey)) & 0xFFFEu) != 0;
}

namespace {

using wcl::TShiftState;

// Only these three count; mouse buttons and the double-click flag in a shift state are ignored by
// Exactly.
constexpr TShiftState kModifiers{wcl::ssShift, wcl::ssAlt, wcl::ssCtrl};

// True when the held modifiers are exactly wanted, whatever else the state holds: {ssShift,
// ssLeft} matches {ssShift}.
bool Exactly(TShiftState shift, TShiftState wanted) {
    return shift * kModifiers == wanted;
}

// The ANSI form of a typed UTF-16 unit; false when Windows-1252 has none,
// so that a character outside it is refused instead of typed as its low byte.
bool ToAnsi(char16_t ch, std::uint8_t& out) {
    bool lossy = false;
    const std::string ansi = wcl::Utf16ToCp1252(std::u16string_view(&ch, 1), '?', &lossy);
    // A unit that needed the replacement character, or that gave more than one byte, is refused.
    if (lossy || ansi.size() != 1) return false;
    out = static_cast<std::uint8_t>(ansi[0]);
    return true;
}

}  // namespace

void TCustomKXHexEditor::InvalidKey() {
    if (OnInvalidKey) OnInvalidKey(this);
}

// OnKeyDown runs before any key is mapped. size and position are read once below, so every lambda
// works from the caret's position as the key arrived.
void TCustomKXHexEditor::KeyDown(std::uint16_t& key, wcl::TShiftState shift) {
    if (OnKeyDown) OnKeyDown(this, key, shift);
    const bool ctrl = shift.Contains(wcl::ssCtrl);
    const bool noModifiers = Exactly(shift, {});
    // In overwrite mode any plain key except Shift drops the selection. Insert mode keeps it so
    // that Backspace, Delete and typing can replace it.
    if (noModifiers && key != wcl::VK_SHIFT && !InsertMode()) ResetSelection(true);

    const std::int64_t size = GetDataSize();
    const std::int64_t position = PositionAtCell(Col(), Row());
    auto caretTo = [this](std::int32_t col, std::int64_t row) { MoveCurrent(col, row, true, true); };
    // FieldSwapColumn gives the matching column in the other field, kept at 2 or more.
    auto switchField = [&] { SetCol(std::max(2, FieldSwapColumn(Col()))); };
    auto caretLeft = [&] {
        const bool inChar = inCharField_;
        // While a selection is extended, and in a Unicode character field, the step is a whole
        // unit; otherwise it is one byte.
        const std::int64_t step = (extendSelection_ || (unicodeChars_ && inChar)) ? bytesPerUnit_ : 1;
        std::int64_t q = position - step;
        if (inChar) {
            MoveTo(CellAtPosition(std::max<std::int64_t>(0, q), true));
        } else if (extendSelection_) {
            AlignToUnit(q);
            MoveTo(CellAtPosition(std::max<std::int64_t>(0, q), false));
        } else if (Col() > CellAtPosition(position, false).X) {
            caretTo(Col() - 1, Row());
        } else if (position - 1 >= 0) {
            const TCellCoord c = CellAtPosition(position - 1, false);
            caretTo(c.X + 1, c.Y);
        }
    };
    auto caretRight = [&] {
        const bool inChar = inCharField_;
        const std::int64_t step = (extendSelection_ || (unicodeChars_ && inChar)) ? bytesPerUnit_ : 1;
        std::int64_t q = position + step;
        if (inChar) {
            ClampToData(q);
            MoveTo(CellAtPosition(q, true));
        } else if (extendSelection_) {
            AlignToUnit(q);
            ClampToData(q);
            MoveTo(CellAtPosition(q, false));
        } else if (Col() == CellAtPosition(position, false).X && position != size) {
            caretTo(Col() + 1, Row());
        } else if (position + 1 < size || (position + 1 == size && InsertMode())) {
            MoveTo(CellAtPosition(position + 1, false));
        }
    };

    switch (key) {
        case wcl::VK_BACK:
            // Insert mode deletes the selection, or else calls DeleteAtCaret with true, where
            // Delete passes false. Otherwise Backspace only moves left, and not with Ctrl.
            if (InsertMode() && !readOnlyView_) {
                if (GetSelCount() > 0)
                    DeleteSelection();
                else
                    DeleteAtCaret(true);
            } else if (!ctrl) {
                caretLeft();
            }
            break;
        case wcl::VK_TAB:
            // With two fields, Tab and Shift+Tab both swap to the other one.
            if (noModifiers || Exactly(shift, {wcl::ssShift})) switchField();
            break;
        case wcl::VK_SHIFT:
            // Shift alone, or with Ctrl, starts extending the selection.
            if (Exactly(shift, {wcl::ssShift}) || Exactly(shift, {wcl::ssShift, wcl::ssCtrl}))
                extendSelection_ = true;
            break;
        case wcl::VK_PRIOR: {
            if (ctrl) {
                caretTo(Col(), TopRow());
                break;
            }
            const std::int64_t v = VisibleRowCount();
            // The caret row and the top row both move up one less than a page and stop at row 2.
            const std::int64_t row = std::max<std::int64_t>(2, Row() - v + 1);
            SetTopRow(std::max<std::int64_t>(2, TopRow() - v + 1));
            caretTo(Col(), row);
            break;
        }
        case wcl::VK_NEXT: {
            const std::int64_t v = VisibleRowCount();
            if (ctrl) {
                // row > 0 leaves the caret in place when the grid has too few rows.
                const std::int64_t row = std::min(RowCount() - 1, TopRow() + v - 1);
                if (row > 0) caretTo(Col(), row);
                break;
            }
            // With Row() 10, 20 visible rows and 100 rows, the caret goes to row 29 and the top
            // moves down 19 rows.
            const std::int64_t row = std::min(RowCount() - 1, Row() + v - 1);
            SetTopRow(std::min(std::max<std::int64_t>(2, RowCount() - v), TopRow() + v - 1));
            if (row > 0) caretTo(Col(), row);
            break;
        }
        case wcl::VK_END: {
            const bool inChar = GetInCharField();
            if (ctrl) {
                // Ctrl+End goes to the last byte, or in insert mode to the position after it,
                // where typing appends.
                std::int64_t q = InsertMode() ? size : size - 1;
                ClampToData(q);
                MoveTo(CellAtPosition(q, inChar));
                break;
            }
            // One before the next row's first byte is the current row's last byte. Rows start at
            // 2, so with 16 bytes a row, row 3 gives 32 - 1 = 31. In the hex field the caret takes
            // that byte's second column.
            std::int64_t q = PositionAtCell(2, Row() + 1) - 1;
            ClampToData(q);
            const TCellCoord c = CellAtPosition(q, inChar);
            caretTo(inChar ? c.X : c.X + 1, c.Y);
            break;
        }
        case wcl::VK_HOME: {
            const bool inChar = GetInCharField();
            // Goes to the first column of the caret's field, and with Ctrl to row 2 as well.
            const std::int32_t col = inChar ? std::max(2, FieldSwapColumn(2)) : 2;
            caretTo(col, ctrl ? 2 : Row());
            break;
        }
        case wcl::VK_LEFT:
            if (ctrl)
                caretTo(2, Row());
            else
                caretLeft();
            break;
        case wcl::VK_UP:
            if (ctrl) break;
            // At the first data row the key is passed on through OnRowEdge with true instead;
            // Ctrl+Up does nothing.
            if (Row() - 1 >= 2)
                caretTo(Col(), Row() - 1);
            else if (OnRowEdge)
                OnRowEdge(this, true);
            break;
        case wcl::VK_RIGHT:
            if (ctrl)
                caretTo(ColCount() - 1, Row());
            else
                caretRight();
            break;
        case wcl::VK_DOWN:
            if (ctrl) break;
            // At the last row OnRowEdge is called with false instead.
            if (Row() + 1 < RowCount())
                caretTo(Col(), Row() + 1);
            else if (OnRowEdge)
                OnRowEdge(this, false);
            break;
        case wcl::VK_INSERT:
            SetInsertMode(!InsertMode());
            break;
        case wcl::VK_DELETE:
            if (readOnlyView_) break;
            // Overwrite mode deletes only on Ctrl+Delete; a read-only view never deletes.
            if (InsertMode() || Exactly(shift, {wcl::ssCtrl})) {
                if (GetSelCount() > 0)
                    DeleteSelection();
                else
                    DeleteAtCaret(false);
            }
            break;
        case 'T':
            if (ctrl) switchField();
            break;
        default:
            // Ctrl with a digit goes to that bookmark; with Shift added, it sets or clears the
            // bookmark at the caret's position and field. The virtual key codes of the digit keys
            // equal '0' to '9'.
            if (key >= '0' && key <= '9' && ctrl) {
                const std::int32_t digit = key - '0';
                if (shift.Contains(wcl::ssShift))
                    ToggleBookmark(digit, position, inCharField_);
                else
                    GotoBookmark(digit);
            }
            break;
    }
}

// A typed character that Windows-1252 cannot hold counts as an invalid key, except in a read-only
// view, which stays silent.
void TCustomKXHexEditor::TypeChar(char16_t ch) {
    std::uint8_t ansi = 0;
    if (!ToAnsi(ch, ansi)) {
        if (!readOnlyView_) InvalidKey();
        return;
    }
    char k = static_cast<char>(ansi);
    if (OnKeyPress) OnKeyPress(this, k);
    const auto key = static_cast<std::uint8_t>(k);
    // maskedChars_ is tested on the key as it stands after OnKeyPress, and a masked key is dropped
    // without a signal.
    if (readOnlyView_ || maskedChars_.test(key)) return;

    const bool insert = InsertMode();
    const std::int64_t size = GetDataSize();
    const std::int64_t position = PositionAtCell(Col(), Row());
    // Overwrite mode has nothing to change past the data.
    if (position >= size && !insert) return;
    const auto unitSize = static_cast<std::int64_t>(bytesPerUnit_);
    // Only the first unitSize bytes are passed on, and the rest of a new unit stays zero.
    std::uint8_t unit[8] = {};
    // After a change the caret steps right through KeyDown, with no modifiers.
    std::uint16_t right = wcl::VK_RIGHT;

    if (!GetInCharField()) {
        static constexpr std::string_view kDigits = "0123456789abcdef0123456789ABCDEF";
        // The value is the index modulo 16, so 'B', found at index 27, gives 11.
        const std::size_t index = kDigits.find(static_cast<char>(key));
        if (index == std::string_view::npos) {
            InvalidKey();
            return;
        }
        const auto h = static_cast<std::uint8_t>(index % 16);
        if (!insert) ResetSelection(true);
        // Overwrite mode has just dropped the selection: only insert mode replaces it.
        const bool selected = GetSelCount() > 0;
        const std::uint8_t b = position < size ? GetByte(position) : 0;
        const std::int32_t first = CellAtPosition(position, false).X;
        // The byte's first column takes the high nibble; with swapNibbles_ set, that is the second
        // column. Replacing a selection always sets the high nibble.
        const bool highNibble = Col() - swapNibbles_ == first || selected;
        // With b 0x3C and digit A, the high nibble gives 0xAC and the low nibble gives 0x3A.
        const auto v = static_cast<std::uint8_t>(highNibble ? h * 16 + (b & 0x0F) : (b & 0xF0) + h);
        // A unit starts at a position that is a multiple of the unit size,
        // wherever the row breaks; its first nibble column takes the new unit.
        const bool unitStart = position % unitSize == 0 && Col() == first;
        // At a unit's first column, or over a selection, insert mode adds a new unit that holds
        // the digit in its shown first nibble. Anywhere else the digit changes one nibble of the
        // byte in place.
        if (insert && (unitStart || selected)) {
            unit[0] = static_cast<std::uint8_t>(swapNibbles_ ? h : h * 16);
            if (size == 0)
                AppendBuffer(unit, unitSize, {}, false);
            else if (selected)
                ReplaceSelection(unit, unitSize, {}, false);
            else
                InsertBuffer(unit, unitSize, position, {}, false);
        } else {
            if (position >= size) return;
            ChangeByte(b, v, position, Col(), Row(), {});
        }
    } else {
        // The translated character is checked against the mask again, this time as an invalid key.
        const std::uint8_t c = TranslateTypedChar(key);
        if (maskedChars_.test(c)) {
            InvalidKey();
            return;
        }
        if (!insert) ResetSelection(true);
        // Overwrite mode has just dropped the selection: only insert mode replaces it.
        const bool selected = GetSelCount() > 0;
        // In Unicode mode the character becomes one UTF-16 unit, low byte first, swapped for
        // big-endian: 'A' gives 41 00, or 00 41.
        if (unicodeChars_) {
            const char byte = static_cast<char>(c);
            const char16_t w = wcl::Cp1252ToUtf16(std::string_view(&byte, 1))[0];
            unit[0] = static_cast<std::uint8_t>(w & 0xFF);
            unit[1] = static_cast<std::uint8_t>(w >> 8);
            if (unicodeBigEndian_) std::swap(unit[0], unit[1]);
        } else {
            unit[0] = c;
        }
        const std::uint8_t b = position < size ? GetByte(position) : 0;
        // The unit as it stands: a trailing odd byte is compared with what
        // is there, not with a placeholder, so that typing its own value
        // changes nothing and typing another one changes it.
        std::uint16_t w = 0;
        if (unicodeChars_ && position < size)
            std::memcpy(&w, dataStorage_.Memory() + position, static_cast<std::size_t>(std::min<std::int64_t>(2, size - position)));
        // Insert mode replaces a selection, appends at the end and inserts a new unit at a unit
        // boundary. Inside a unit it overwrites the caret's byte with the unit's first byte.
        if (insert) {
            if (selected)
                ReplaceSelection(unit, unitSize, {}, false);
            else if (position == size)
                AppendBuffer(unit, unitSize, {}, true);
            else if (position % unitSize == 0)
                InsertBuffer(unit, unitSize, position, {}, false);
            else
                ChangeByte(b, unit[0], position, Col(), Row(), {});
        } else if (unicodeChars_) {
            std::uint16_t n = 0;
            // n is read from the unit's bytes in memory order, as w was from the data, so both are
            // compared in one byte order.
            std::memcpy(&n, unit, 2);
            ChangeWord(w, n, position, Col(), Row(), {});
        } else {
            ChangeByte(b, c, position, Col(), Row(), {});
        }
    }
    // Cleared so that the step right moves one cell instead of aligning to a unit, and does not
    // extend a selection.
    extendSelection_ = false;
    KeyDown(right, {});
}

}  // namespace kxcontrol
