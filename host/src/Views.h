#pragma once

// What the host asks of a document's hex view: its properties by name, the
// texts of a row and the colours of a cell as the view paints them, keys
// sent to it and a picture of it. Everything here answers from the control
// itself, through the same functions its painting uses.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <KXHexEditor.h>

namespace zqhost {

// A published property of the view by name, letters compared without regard
// to case; a dotted path reaches into class properties ("Font.Name",
// "Colors.OffsetBackground"). "Col" and "Row" are the grid's current cell.
// Ordinal kinds (integers, colours, enumerations, Booleans, characters) are
// integers; 8-bit and wide texts are texts, and integers read as text too.
std::optional<std::int64_t> ViewIntProperty(kxcontrol::TKXHexEditor& view, std::string_view name);
std::optional<std::string> ViewTextProperty(kxcontrol::TKXHexEditor& view, std::string_view name);
// False for an unknown or read-only property and for a value the view refuses
// (the view then stays as it was); why goes to error when given.
bool SetViewIntProperty(kxcontrol::TKXHexEditor& view, std::string_view name, std::int64_t value,
                        std::string* error = nullptr);
bool SetViewTextProperty(kxcontrol::TKXHexEditor& view, std::string_view name, const std::string& value,
                         std::string* error = nullptr);
// A number as a script gives it: a whole number sets an integer property; any
// other (1.5, 1e300, an infinity, not a number) is refused with the range
// that the property takes.
bool SetViewNumberProperty(kxcontrol::TKXHexEditor& view, std::string_view name, double value,
                           std::string* error = nullptr);
// Why a name cannot be read: the view lacks it, or it is a picture or an
// object, which VIEW neither reads nor sets.
std::string ViewPropertyUnreadable(kxcontrol::TKXHexEditor& view, std::string_view name);

// The texts of the row that begins at position (any offset of the data):
// the offset label, two hex digits for each of up to BytesPerRow bytes
// (clipped at the data's end), and the characters of those bytes (one UTF-16
// unit per two bytes in unicode mode). False past the data.
bool ViewRowTexts(kxcontrol::TKXHexEditor& view, std::int64_t position, std::string& offset, std::string& hex,
                  std::u16string& chars);
// The hex ruler (one character a nibble column) and the character ruler (one
// a character column), as the ruler cells show them.
void ViewRulerTexts(kxcontrol::TKXHexEditor& view, std::string& hex, std::string& chars);
// The text colour and background with which the view paints the cell of
// position in the hex or the character field. False past the data. Inline:
// an export asks it for every cell.
inline bool ViewCellColors(kxcontrol::TKXHexEditor& view, std::int64_t position, bool charField,
                           std::int32_t& foreground, std::int32_t& background) {
    if (position < 0 || position >= view.GetDataSize()) return false;
    const std::int64_t cell = view.CellPosition(position, charField);
    // The focus changes the look of selected cells alone; asking the window
    // system for it at every cell of an export would cost more than the colours.
    kxcontrol::TKXHCellColors colors;
    view.DataCellColors(cell, charField, false, view.IsSelected(cell) && view.Focused(), colors);
    foreground = colors.TextColor;
    background = colors.TextBackground;
    return true;
}

// Types into the view as a user would: characters are typed as they stand;
// a key in braces is pressed, with modifiers before it ("{Ctrl+Shift+3}",
// "{Right}", "{Shift+End}"); "{{}" types a brace. Raises wcl::Exception for
// a key name it does not know, before anything is sent.
void SendViewKeys(kxcontrol::TKXHexEditor& view, std::string_view keys);
// The view as painted now, with its glyphs and the scroll bars it would
// show on a screen, as a PNG file. Raises for a path that cannot be written.
void SaveViewPicture(kxcontrol::TKXHexEditor& view, const std::string& path);

}  // namespace zqhost
