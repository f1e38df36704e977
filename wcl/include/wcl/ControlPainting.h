#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <wcl/Bitmap.h>
#include <wcl/Buttons.h>
#include <wcl/Color.h>
#include <wcl/ComCtrls.h>
#include <wcl/Export.h>
#include <wcl/ExtCtrls.h>
#include <wcl/FontData.h>
#include <wcl/Forms.h>
#include <wcl/Geometry.h>
#include <wcl/ScrollBars.h>
#include <wcl/StdCtrls.h>

namespace wcl {

class TCanvas;

// The looks of the standard controls, drawn on any canvas from plain values,
// so that controls paint themselves with them and a form's picture shows
// what a user would see. Colours are the system colours of the classic grey
// scheme. Where a control has a window, the routines draw its client area;
// the sunken edge around edits and lists is the window's frame (non-client).

// ---- frames and text

// Two-colour frame of the given width inside rect; answers the rectangle
// inside the frame.
WCL_API TRect Frame3D(TCanvas& canvas, TRect rect, TColor topLeft, TColor bottomRight, std::int32_t width);
// The sunken 2-pixel border of edits and lists; answers the inside.
WCL_API TRect DrawSunkenBorder(TCanvas& canvas, const TRect& rect);
// The raised 2-pixel border of buttons and panels; answers the inside.
WCL_API TRect DrawRaisedBorder(TCanvas& canvas, const TRect& rect);
// The frame of a window's non-client area that BorderStyle bsSingle gives:
// the sunken edge (width 2) or a plain line (width 1); answers the inside.
WCL_API TRect DrawBorderFrame(TCanvas& canvas, const TRect& rect, std::int32_t width);

// A caption: "&" marks the next character as the accelerator (underlined),
// "&&" is an ampersand; without showAccelChar the text stands as it is.
// Disabled text is embossed in the shadow colours. With wordWrap the text
// breaks at blanks to fit the width; layout places the lines vertically.
WCL_API void DrawLabelText(TCanvas& canvas, const TRect& rect, std::string_view caption,
                           const TFontData& font, TAlignment alignment, bool enabled = true,
                           bool wordWrap = false, TTextLayout layout = tlTop, bool showAccelChar = true);
// The caption without its accelerator marks.
WCL_API std::string StripAccelerator(std::string_view caption);
// The size DrawLabelText gives caption, measured with the process's font
// metrics: the widest line by the lines' height. wrapWidth 0 breaks only at
// line breaks.
WCL_API TSize LabelTextExtent(std::string_view caption, const TFontData& font, std::int32_t wrapWidth,
                              bool showAccelChar = true);

// ---- buttons

struct TButtonLook {
    std::string Caption;
    TFontData Font;
    bool Enabled = true;
    bool Default = false;  // the dark outer frame of the button that Enter clicks
    bool Pressed = false;  // held down by the mouse or the space bar
    bool Focused = false;
    // The glyph's looks side by side (NumGlyphs of them): up, disabled,
    // pressed, latched down. A missing disabled look is embossed from the
    // up look. Its transparent colour is that of its lower-left pixel.
    const TBitmap* Glyph = nullptr;
    std::int32_t NumGlyphs = 1;
    TButtonLayout Layout = blGlyphLeft;
    // Pixels between the edge and the glyph; -1 centres glyph and caption.
    std::int32_t Margin = -1;
    std::int32_t Spacing = 4;
    bool Down = false;  // a speed button latched down
    bool Flat = false;  // no raised edge unless pressed or down
};
WCL_API void DrawButtonFace(TCanvas& canvas, const TRect& rect, const TButtonLook& look);

// A check box: a 13 x 13 box and the caption beside it (the box on the
// left with taRightJustify, on the right with taLeftJustify).
WCL_API void DrawCheckBox(TCanvas& canvas, const TRect& rect, std::string_view caption, TCheckBoxState state,
                          const TFontData& font, bool enabled = true, bool focused = false,
                          TAlignment alignment = taRightJustify);
// A radio button: a 12 x 12 round button, with a dot when checked.
WCL_API void DrawRadioButton(TCanvas& canvas, const TRect& rect, std::string_view caption, bool checked,
                             const TFontData& font, bool enabled = true, bool focused = false,
                             TAlignment alignment = taRightJustify);

// ---- containers

// A group box: an etched frame from the middle of the caption's line down,
// the caption on the box's colour near the top left.
WCL_API void DrawGroupBox(TCanvas& canvas, const TRect& rect, std::string_view caption, const TFontData& font,
                          TColor color, bool enabled = true);
// A panel: the outer and inner bevels, then the caption placed by alignment
// and centred vertically.
WCL_API void DrawPanel(TCanvas& canvas, const TRect& rect, TBevelCut outer, TBevelCut inner,
                       std::int32_t bevelWidth, std::string_view caption, const TFontData& font,
                       TAlignment alignment, bool enabled = true);

// ---- edits and lists

struct TEditLook {
    std::string Text;
    TFontData Font;
    // The selection in bytes of Text; shown only with ShowSelection.
    std::int32_t SelStart = 0;
    std::int32_t SelLength = 0;
    bool ShowSelection = false;
    bool Enabled = true;
    TColor Color = clWindow;
    char PasswordChar = 0;  // shown in place of every character when set
    // A memo: lines broken at line breaks (and with WordWrap at blanks to
    // fit), each placed by Alignment.
    bool MultiLine = false;
    bool WordWrap = false;
    TAlignment Alignment = taLeftJustify;
};
// The text of an edit's client area, one pixel in from its edges.
WCL_API void DrawEditText(TCanvas& canvas, const TRect& rect, const TEditLook& look);
// A single-line edit with its sunken border, as a picture of its own.
WCL_API void DrawEditFrame(TCanvas& canvas, const TRect& rect, std::string_view text, const TFontData& font,
                           bool enabled = true, TColor color = clWindow);

struct TListItemsLook {
    std::span<const std::string> Items;
    // One flag an item, nonzero when selected (multiple selection); empty:
    // only ItemIndex is selected.
    std::span<const std::uint8_t> Selected;
    std::int32_t ItemIndex = -1;  // the item with the focus frame
    std::int32_t TopIndex = 0;
    std::int32_t ItemHeight = 0;  // 0: the font's text height
    TFontData Font;
    bool Focused = false;
    bool Enabled = true;
    TColor Color = clWindow;
};
// The items of a list box's client area from TopIndex down.
WCL_API void DrawListItems(TCanvas& canvas, const TRect& rect, const TListItemsLook& look);
// A list box with its sunken border and, when the items do not fit, a
// vertical scroll bar, as a picture of its own.
WCL_API void DrawListBox(TCanvas& canvas, const TRect& rect, std::span<const std::string> items,
                         std::int32_t itemIndex, std::int32_t topIndex, const TFontData& font,
                         bool focused = false, TColor color = clWindow);

// A combo box: a sunken field with the text (highlighted when focused and
// the style is a drop-down list) and the drop-down button on the right.
WCL_API void DrawComboBox(TCanvas& canvas, const TRect& rect, std::string_view text, const TFontData& font,
                          TComboBoxStyle style, bool enabled = true, bool focused = false,
                          TColor color = clWindow);

struct TListViewColumnLook {
    std::string Caption;
    std::int32_t Width = 50;
    TAlignment Alignment = taLeftJustify;
};
struct TListViewRowLook {
    std::vector<std::string> Cells;  // the caption, then the sub-items
    bool Selected = false;
    bool Focused = false;
};
struct TListViewLook {
    std::vector<TListViewColumnLook> Columns;
    std::vector<TListViewRowLook> Rows;
    bool Report = true;  // columns and a header; otherwise the captions in a list
    bool ShowHeaders = true;
    bool RowSelect = false;
    bool GridLines = false;
    bool Focused = false;
    bool ShowSelection = true;
    TFontData Font;
    TColor Color = clWindow;
};
// A list view's client area: the header of column buttons, then the rows.
WCL_API void DrawListView(TCanvas& canvas, const TRect& rect, const TListViewLook& look);

// ---- common controls

// A progress bar: a thin sunken frame and the part from Min to Position
// filled, in blocks unless smooth.
WCL_API void DrawProgressBar(TCanvas& canvas, const TRect& rect, std::int32_t min, std::int32_t max,
                             std::int32_t position, bool smooth = false, bool vertical = false);

struct TTabLook {
    std::string Caption;
    TRect Rect;  // the tab in the strip along the top, as the control lays it out
};
// A tab control: the tabs along the top (the selected one raised into the
// body) and the raised body below them.
WCL_API void DrawTabControl(TCanvas& canvas, const TRect& rect, std::span<const TTabLook> tabs,
                            std::int32_t tabIndex, const TFontData& font, bool enabled = true,
                            bool focused = false);

// ---- windows

// A scroll bar in rect: arrow buttons at both ends and the thumb placed by
// the position within the range.
WCL_API void DrawScrollBar(TCanvas& canvas, const TRect& rect, bool horizontal, const TScrollInfo& info);

// A form's frame and caption bar (with the caption buttons of icons) in
// rect, sized as TCustomForm::FrameInsets sizes them for style; answers the
// client rectangle. bsNone draws nothing.
WCL_API TRect DrawWindowFrame(TCanvas& canvas, const TRect& rect, std::string_view caption,
                              bool active = true, TFormBorderStyle style = bsSizeable,
                              TBorderIcons icons = {biSystemMenu});

}  // namespace wcl
