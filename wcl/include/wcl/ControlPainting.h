#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <wcl/Bitmap.h>
#include <wcl/Color.h>
#include <wcl/Export.h>
#include <wcl/FontData.h>
#include <wcl/Geometry.h>
#include <wcl/ScrollBars.h>
#include <wcl/StdCtrls.h>

namespace wcl {

class TCanvas;

// The looks of the standard controls, drawn on any canvas, so that controls
// paint themselves with them and a form's picture shows what a user would
// see. Colours are the system colours of the classic grey scheme.

// Two-colour frame of the given width inside rect; answers the rectangle
// inside the frame.
WCL_API TRect Frame3D(TCanvas& canvas, TRect rect, TColor topLeft, TColor bottomRight, std::int32_t width);
// The sunken 2-pixel border of edits and lists; answers the inside.
WCL_API TRect DrawSunkenBorder(TCanvas& canvas, const TRect& rect);
// The raised 2-pixel border of buttons and panels; answers the inside.
WCL_API TRect DrawRaisedBorder(TCanvas& canvas, const TRect& rect);

// A caption: "&" marks the next character as the accelerator (underlined),
// "&&" is an ampersand. Disabled text is embossed in the shadow colours.
// With wordWrap the text breaks at blanks to fit the width.
WCL_API void DrawLabelText(TCanvas& canvas, const TRect& rect, std::string_view caption, const TFontData& font,
                           TAlignment alignment, bool enabled = true, bool wordWrap = false);
// The caption without its accelerator marks.
WCL_API std::string StripAccelerator(std::string_view caption);

struct TButtonLook {
    std::string Caption;
    TFontData Font;
    bool Enabled = true;
    bool Default = false;  // the dark outer frame of the default button
    bool Pressed = false;
    bool Focused = false;
    // A glyph left of the caption; with NumGlyphs 2 the right half is the
    // disabled look. Its transparent colour is that of its lower-left pixel.
    const TBitmap* Glyph = nullptr;
    std::int32_t NumGlyphs = 1;
};
WCL_API void DrawButtonFace(TCanvas& canvas, const TRect& rect, const TButtonLook& look);

// A single-line edit: sunken border, window colour, the text from the left.
WCL_API void DrawEditFrame(TCanvas& canvas, const TRect& rect, std::string_view text, const TFontData& font,
                           bool enabled = true, TColor color = clWindow);

// A list box: sunken border, items from topIndex one text height apart, the
// selected item highlighted (with a focus frame when focused), and a
// vertical scroll bar when the items do not fit.
WCL_API void DrawListBox(TCanvas& canvas, const TRect& rect, std::span<const std::string> items,
                         std::int32_t itemIndex, std::int32_t topIndex, const TFontData& font, bool focused = false,
                         TColor color = clWindow);

// A check box: a 13 x 13 box at the left, centred vertically, and the
// caption to its right.
WCL_API void DrawCheckBox(TCanvas& canvas, const TRect& rect, std::string_view caption, TCheckBoxState state,
                          const TFontData& font, bool enabled = true, bool focused = false);

// A scroll bar in rect: arrow buttons at both ends and the thumb placed by
// the position within the range.
WCL_API void DrawScrollBar(TCanvas& canvas, const TRect& rect, bool horizontal, const TScrollInfo& info);

// A window frame with a caption bar; answers the client rectangle.
WCL_API TRect DrawWindowFrame(TCanvas& canvas, const TRect& rect, std::string_view caption, bool active = true);

}  // namespace wcl
