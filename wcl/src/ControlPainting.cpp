/*
 * Draws the library's control parts on a TCanvas using the system colour constants. These include
 * 3D frames, label text with accelerators, button faces cut from glyph strips, check and radio
 * boxes, group boxes, panels, edit text with a selection, scroll bars and window frames. Frame
 * routines return the rect left inside what they drew, so callers chain them: a sunken or raised
 * border is two Frame3D passes. Captions go through ParseCaption, where "&&" is a literal
 * ampersand and the first single '&' underlines the next character. Text is measured on a
 * TRecordingCanvas when nothing should be drawn. DrawLabelText, DrawEditText and DrawWindowFrame
 * leave the brush solid when they finish.
 */
#include <wcl/ControlPainting.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <wcl/Graphics.h>
#include <wcl/RecordingCanvas.h>

#include "PaintingHelpers.h"

namespace wcl {

namespace {

using paint::Fill;
using paint::Line;

// Side lengths in pixels of the check box square and the round radio button.
constexpr std::int32_t kCheckBoxSize = 13;
constexpr std::int32_t kRadioSize = 12;

// A caption with its '&' markers removed.
struct CaptionPiece {
    std::string text;
    std::int32_t accelerator = -1;  // byte offset in text of the underlined character
};

// For example, "&Save && Exit" gives the text "Save & Exit" with the accelerator at 0. A '&' at
// the very end has nothing after it and is kept as a literal.
CaptionPiece ParseCaption(std::string_view caption) {
    CaptionPiece piece;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) {
            ++i;
            if (caption[i] != '&' && piece.accelerator < 0)
                piece.accelerator = static_cast<std::int32_t>(piece.text.size());
        }
        piece.text += caption[i];
    }
    return piece;
}

// The brush is cleared so the text has no background. Because the accelerator is a byte offset,
// CharLength makes the underline cover the whole character, one pixel below the ascent.
void DrawTextLine(TCanvas& canvas, std::int32_t x, std::int32_t y, const std::string& text,
                  std::int32_t accelerator, TColor color) {
    canvas.Font().Color = color;
    canvas.Brush().Style = bsClear;
    canvas.TextOut(x, y, text);
    if (accelerator >= 0 && static_cast<std::size_t>(accelerator) < text.size()) {
        std::size_t length = paint::CharLength(text, static_cast<std::size_t>(accelerator));
        std::int32_t left = x + canvas.TextWidth(std::string_view(text).substr(0, accelerator));
        std::int32_t right = left + canvas.TextWidth(std::string_view(text).substr(accelerator, length));
        std::int32_t baseline = y + canvas.TextMetrics().Ascent + 1;
        Line(canvas, left, baseline, right, baseline, color);
    }
}

// The part of a glyph strip for one look, with its transparent colour.
TBitmap GlyphPart(const TBitmap& glyph, std::int32_t index, std::int32_t width) {
    std::int32_t height = glyph.Height();
    TBitmap part(width, height);
    for (std::int32_t y = 0; y < height; ++y)
        for (std::int32_t x = 0; x < width; ++x)
            part.Pixels()[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint32_t>(glyph.Pixel(index * width + x, y));
    part.Transparent = true;
    part.SetTransparentColor(glyph.Pixel(0, height - 1));
    return part;
}

// The disabled look made from the up look: its darker pixels embossed in
// the highlight and shadow colours, the rest left out.
void DrawEmbossed(TCanvas& canvas, std::int32_t left, std::int32_t top, const TBitmap& part) {
    auto key = static_cast<std::uint32_t>(ColorToRGB(part.TransparentColor()));
    for (TColor color : {clBtnHighlight, clBtnShadow}) {
        std::int32_t offset = color == clBtnHighlight ? 1 : 0;
        canvas.Brush().Style = bsSolid;
        canvas.Brush().Color = color;
        for (std::int32_t y = 0; y < part.Height(); ++y)
            for (std::int32_t x = 0; x < part.Width(); ++x) {
                auto pixel = static_cast<std::uint32_t>(part.Pixel(x, y));
                std::uint32_t light = (pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF);
                if (pixel != key && light < 3 * 192)
                    canvas.FillRect(Bounds(left + x + offset, top + y + offset, 1, 1));
            }
    }
}

// The strip holds up to four looks in order: up, disabled, clicked, down. -1 means there is no
// disabled look, and the caller embosses the up look instead. With two looks, a down button uses
// look 0.
std::int32_t GlyphIndex(const TButtonLook& look) {
    if (!look.Enabled) return look.NumGlyphs > 1 ? 1 : -1;
    if (look.Down && look.NumGlyphs > 3) return 3;
    if ((look.Pressed || look.Down) && look.NumGlyphs > 2) return 2;
    return 0;
}

// The button's edge for its state; answers the face inside it.
TRect DrawButtonEdge(TCanvas& canvas, TRect r, const TButtonLook& look) {
    bool sunk = look.Pressed || look.Down;
    if (look.Flat) {
        if (sunk) return Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
        return InflateRect(r, -1, -1);
    }
    if (look.Default || look.Focused) {
        canvas.Brush().Style = bsSolid;
        canvas.Brush().Color = cl3DDkShadow;
        canvas.FrameRect(r);
        r = InflateRect(r, -1, -1);
    }
    if (look.Pressed) {
        r = Frame3D(canvas, r, clBtnShadow, clBtnShadow, 1);
    } else if (look.Down) {
        r = Frame3D(canvas, r, clBtnShadow, clBtnHighlight, 1);
        r = Frame3D(canvas, r, cl3DDkShadow, cl3DLight, 1);
    } else {
        r = DrawRaisedBorder(canvas, r);
    }
    // A button that is latched down but not pressed has the lighter face.
    Fill(canvas, r, look.Down && !look.Pressed ? cl3DLight : clBtnFace);
    return r;
}

// The 12 x 12 round button, pixel by pixel from the distance to its centre:
// an outer ring (shadow above left, highlight below right), an inner ring
// (dark shadow, light), the inside, and the dot.
void DrawRadioShape(TCanvas& canvas, const TRect& box, bool checked, bool enabled) {
    canvas.Brush().Style = bsSolid;
    for (std::int32_t y = 0; y < kRadioSize; ++y)
        for (std::int32_t x = 0; x < kRadioSize; ++x) {
            // Squared distance from the centre, in quarter pixels.
            std::int32_t dx = 2 * x - (kRadioSize - 1), dy = 2 * y - (kRadioSize - 1);
            std::int32_t d = dx * dx + dy * dy;
            bool upperLeft = x + y < kRadioSize - 1;
            TColor color;
            if (d > 4 * 36) continue;
            if (d > 4 * 25)
                color = upperLeft ? clBtnShadow : clBtnHighlight;
            else if (d > 4 * 16)
                color = upperLeft ? cl3DDkShadow : cl3DLight;
            else if (checked && d <= 10)
                color = enabled ? clWindowText : clBtnShadow;
            else
                color = enabled ? clWindow : clBtnFace;
            canvas.Brush().Color = color;
            canvas.FillRect(Bounds(box.Left + x, box.Top + y, 1, 1));
        }
}

// A caption beside a box of boxSize (check box, radio button).
void DrawBoxCaption(TCanvas& canvas, const TRect& rect, const TRect& box, std::string_view caption,
                    const TFontData& font, bool enabled, bool focused, TAlignment alignment) {
    canvas.Font() = font;
    std::int32_t textHeight = canvas.TextHeight(std::string_view("Wg"));
    std::string plain = StripAccelerator(caption);
    std::int32_t width = canvas.TextWidth(plain);
    // For taLeftJustify the box sits at the right (BoxRect), so the text starts at rect.Left.
    // Otherwise the text starts 4 pixels after the box.
    std::int32_t left = alignment == taLeftJustify ? rect.Left : box.Right + 4;
    TRect textRect = Bounds(left, rect.Top + (rect.Height() - textHeight) / 2, width, textHeight);
    DrawLabelText(canvas, textRect, caption, font, taLeftJustify, enabled);
    if (focused && !plain.empty()) canvas.DrawFocusRect(InflateRect(textRect, 1, 0));
}

TRect BoxRect(const TRect& rect, std::int32_t size, TAlignment alignment) {
    // For example, a rect 17 pixels high with size 13 places the box 2 pixels below its top.
    std::int32_t left = alignment == taLeftJustify ? rect.Right - size : rect.Left;
    return Bounds(left, rect.Top + (rect.Height() - size) / 2, size, size);
}

// Returns the rect inside the bevel. bvSpace only insets it, and any other cut draws nothing and
// returns the rect as it is.
TRect Bevel(TCanvas& canvas, const TRect& rect, TBevelCut cut, std::int32_t width) {
    switch (cut) {
        case bvLowered:
            return Frame3D(canvas, rect, clBtnShadow, clBtnHighlight, width);
        case bvRaised:
            return Frame3D(canvas, rect, clBtnHighlight, clBtnShadow, width);
        case bvSpace:
            return InflateRect(rect, -width, -width);
        default:
            return rect;
    }
}

}  // namespace

// ---- frames and text

TRect Frame3D(TCanvas& canvas, TRect rect, TColor topLeft, TColor bottomRight, std::int32_t width) {
    // Each pass draws the top-left edge from the bottom-left corner up and across, then the
    // bottom-right edge down and back, and shrinks the rect by one. The loop stops early once the
    // rect is empty. A 10x10 rect with width 2 leaves 6x6.
    for (std::int32_t i = 0; i < width && !rect.IsEmpty(); ++i) {
        Line(canvas, rect.Left, rect.Bottom - 1, rect.Left, rect.Top, topLeft);
        canvas.LineTo(rect.Right - 1, rect.Top);
        Line(canvas, rect.Right - 1, rect.Top, rect.Right - 1, rect.Bottom - 1, bottomRight);
        canvas.LineTo(rect.Left - 1, rect.Bottom - 1);
        rect = InflateRect(rect, -1, -1);
    }
    return rect;
}

// Shadow over highlight outside, dark shadow over light inside: two pixels on each side.
TRect DrawSunkenBorder(TCanvas& canvas, const TRect& rect) {
    TRect inner = Frame3D(canvas, rect, clBtnShadow, clBtnHighlight, 1);
    return Frame3D(canvas, inner, cl3DDkShadow, cl3DLight, 1);
}

// The colours of the sunken border reversed, so the same two pixels look raised.
TRect DrawRaisedBorder(TCanvas& canvas, const TRect& rect) {
    TRect inner = Frame3D(canvas, rect, clBtnHighlight, cl3DDkShadow, 1);
    return Frame3D(canvas, inner, cl3DLight, clBtnShadow, 1);
}

// A width of 2 or more draws the sunken border, 1 draws a single window-frame line, and anything
// less draws nothing.
TRect DrawBorderFrame(TCanvas& canvas, const TRect& rect, std::int32_t width) {
    if (width >= 2) return DrawSunkenBorder(canvas, rect);
    if (width == 1) return Frame3D(canvas, rect, clWindowFrame, clWindowFrame, 1);
    return rect;
}

std::string StripAccelerator(std::string_view caption) {
    return ParseCaption(caption).text;
}

// Wraps only when wrapWidth is positive. The height is the number of lines times the height of
// "Wg": 3 lines at 13 pixels give 39.
TSize LabelTextExtent(std::string_view caption, const TFontData& font, std::int32_t wrapWidth,
                      bool showAccelChar) {
    TRecordingCanvas measure;
    measure.Font() = font;
    std::string text = showAccelChar ? ParseCaption(caption).text : std::string(caption);
    std::vector<paint::TextLine> lines = paint::BreakLines(measure, text, wrapWidth, wrapWidth > 0);
    TSize size;
    for (const paint::TextLine& line : lines)
        size.cx =
            std::max(size.cx, measure.TextWidth(std::string_view(text).substr(line.start, line.length)));
    size.cy = static_cast<std::int32_t>(lines.size()) * measure.TextHeight(std::string_view("Wg"));
    return size;
}

void DrawLabelText(TCanvas& canvas, const TRect& rect, std::string_view caption, const TFontData& font,
                   TAlignment alignment, bool enabled, bool wordWrap, TTextLayout layout,
                   bool showAccelChar) {
    canvas.Font() = font;
    CaptionPiece piece = showAccelChar ? ParseCaption(caption) : CaptionPiece{std::string(caption), -1};
    std::vector<paint::TextLine> lines = paint::BreakLines(canvas, piece.text, rect.Width(), wordWrap);
    std::int32_t lineHeight = canvas.TextHeight(std::string_view("Wg"));
    auto total = static_cast<std::int32_t>(lines.size()) * lineHeight;
    // For example, a rect 40 pixels high holding 2 lines of 13 pixels (26 in all) starts centred
    // text 7 pixels below the top.
    std::int32_t y = layout == tlCenter   ? rect.Top + (rect.Height() - total) / 2
                     : layout == tlBottom ? rect.Bottom - total
                                          : rect.Top;
    for (const paint::TextLine& line : lines) {
        std::string text = piece.text.substr(line.start, line.length);
        std::int32_t width = canvas.TextWidth(text);
        std::int32_t x = alignment == taCenter         ? rect.Left + (rect.Width() - width) / 2
                         : alignment == taRightJustify ? rect.Right - width
                                                       : rect.Left;
        // The accelerator offset is moved onto this line and dropped when it falls on another
        // line.
        std::int32_t accel = piece.accelerator - static_cast<std::int32_t>(line.start);
        if (accel < 0 || accel >= static_cast<std::int32_t>(text.size())) accel = -1;
        if (enabled) {
            DrawTextLine(canvas, x, y, text, accel, font.Color);
        } else {
            DrawTextLine(canvas, x + 1, y + 1, text, accel, clBtnHighlight);
            DrawTextLine(canvas, x, y, text, accel, clBtnShadow);
        }
        y += lineHeight;
    }
    canvas.Brush().Style = bsSolid;
}

// ---- buttons

void DrawButtonFace(TCanvas& canvas, const TRect& rect, const TButtonLook& look) {
    TRect r = DrawButtonEdge(canvas, rect, look);
    if (look.Pressed || look.Down) r = OffsetRect(r, 1, 1);
    canvas.Font() = look.Font;
    std::string caption = StripAccelerator(look.Caption);
    std::int32_t textWidth = caption.empty() ? 0 : canvas.TextWidth(caption);
    std::int32_t textHeight = canvas.TextHeight(std::string_view("Wg"));
    std::int32_t glyphWidth = 0, glyphHeight = 0;
    std::int32_t looks = std::max<std::int32_t>(1, look.NumGlyphs);
    if (look.Glyph && !look.Glyph->Empty()) {
        glyphWidth = look.Glyph->Width() / looks;
        glyphHeight = look.Glyph->Height();
    }
    bool both = glyphWidth > 0 && textWidth > 0;
    std::int32_t spacing = both ? std::max<std::int32_t>(0, look.Spacing) : 0;
    bool vertical = look.Layout == blGlyphTop || look.Layout == blGlyphBottom;
    std::int32_t total = vertical ? glyphHeight + spacing + textHeight : glyphWidth + spacing + textWidth;
    std::int32_t room = vertical ? r.Height() : r.Width();
    // With a margin and a glyph, the content starts at the margin. Otherwise it is centred: a room
    // of 75, a 16-pixel glyph, spacing 4 and a 30-pixel text give a total of 50, a start of 12,
    // and the text at 32.
    std::int32_t start = look.Margin >= 0 && glyphWidth > 0 ? look.Margin : (room - total) / 2;
    // The glyph and the caption in layout order: first along the axis.
    bool glyphFirst = look.Layout == blGlyphLeft || look.Layout == blGlyphTop;
    // A glyph placed after the text keeps its margin from the far edge. With blGlyphRight and a
    // margin of 4 in the example, the text starts at 21 and the glyph at 55, ending 4 pixels from
    // the edge.
    if (look.Margin >= 0 && !glyphFirst && glyphWidth > 0) start = room - look.Margin - total;
    std::int32_t glyphAt = glyphFirst ? start : start + (vertical ? textHeight : textWidth) + spacing;
    std::int32_t textAt = glyphFirst ? start + (vertical ? glyphHeight : glyphWidth) + spacing : start;
    TPoint glyphPos = vertical ? TPoint{r.Left + (r.Width() - glyphWidth) / 2, r.Top + glyphAt}
                               : TPoint{r.Left + glyphAt, r.Top + (r.Height() - glyphHeight) / 2};
    TPoint textPos = vertical ? TPoint{r.Left + (r.Width() - textWidth) / 2, r.Top + textAt}
                              : TPoint{r.Left + textAt, r.Top + (r.Height() - textHeight) / 2};
    if (glyphWidth > 0) {
        std::int32_t index = GlyphIndex(look);
        // A missing disabled look (-1) cuts look 0 and embosses it.
        TBitmap part = GlyphPart(*look.Glyph, std::max(0, index), glyphWidth);
        if (index < 0)
            DrawEmbossed(canvas, glyphPos.X, glyphPos.Y, part);
        else
            canvas.Draw(glyphPos.X, glyphPos.Y, part);
    }
    if (textWidth > 0)
        DrawLabelText(canvas, Bounds(textPos.X, textPos.Y, textWidth, textHeight), look.Caption, look.Font,
                      taLeftJustify, look.Enabled);
    // The focus rect is inset from the outer rect, so it does not move when the button is pressed.
    if (look.Focused && !look.Flat) canvas.DrawFocusRect(InflateRect(rect, -4, -4));
}

void DrawCheckBox(TCanvas& canvas, const TRect& rect, std::string_view caption, TCheckBoxState state,
                  const TFontData& font, bool enabled, bool focused, TAlignment alignment) {
    TRect box = BoxRect(rect, kCheckBoxSize, alignment);
    TRect inner = DrawSunkenBorder(canvas, box);
    // Grayed and disabled boxes get a face-coloured inside and a shadow-coloured mark.
    Fill(canvas, inner, state == cbGrayed || !enabled ? clBtnFace : clWindow);
    if (state != cbUnchecked) {
        // The check mark: a short stroke down and a long one up, three pixels thick.
        TColor mark = state == cbGrayed || !enabled ? clBtnShadow : clWindowText;
        std::int32_t x = inner.Left + 1, y = inner.Top + 3;
        // Each of the three passes moves both strokes down by one pixel.
        for (std::int32_t t = 0; t < 3; ++t) {
            Line(canvas, x, y + t + 1, x + 2, y + t + 3, mark);
            Line(canvas, x + 2, y + t + 3, x + 7, y + t - 2, mark);
        }
    }
    DrawBoxCaption(canvas, rect, box, caption, font, enabled, focused, alignment);
}

void DrawRadioButton(TCanvas& canvas, const TRect& rect, std::string_view caption, bool checked,
                     const TFontData& font, bool enabled, bool focused, TAlignment alignment) {
    TRect box = BoxRect(rect, kRadioSize, alignment);
    DrawRadioShape(canvas, box, checked, enabled);
    DrawBoxCaption(canvas, rect, box, caption, font, enabled, focused, alignment);
}

// ---- containers

void DrawGroupBox(TCanvas& canvas, const TRect& rect, std::string_view caption, const TFontData& font,
                  TColor color, bool enabled) {
    canvas.Font() = font;
    std::int32_t textHeight = canvas.TextHeight(std::string_view("Wg"));
    // The frame starts half a text line down, so its top line runs through the middle of the
    // caption.
    TRect frame{rect.Left, rect.Top + textHeight / 2, rect.Right, rect.Bottom};
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = clBtnShadow;
    // Two frames offset by a pixel, shadow then highlight, make an etched line.
    canvas.FrameRect({frame.Left, frame.Top, frame.Right - 1, frame.Bottom - 1});
    canvas.Brush().Color = clBtnHighlight;
    canvas.FrameRect({frame.Left + 1, frame.Top + 1, frame.Right, frame.Bottom});
    std::string plain = StripAccelerator(caption);
    if (plain.empty()) return;
    TRect textRect = Bounds(rect.Left + 8, rect.Top, canvas.TextWidth(plain), textHeight);
    // The caption's background is filled in the box's colour, 2 pixels wider on each side, which
    // breaks the line behind the text.
    Fill(canvas, InflateRect(textRect, 2, 0), color);
    DrawLabelText(canvas, textRect, caption, font, taLeftJustify, enabled);
}

void DrawPanel(TCanvas& canvas, const TRect& rect, TBevelCut outer, TBevelCut inner, std::int32_t bevelWidth,
               std::string_view caption, const TFontData& font, TAlignment alignment, bool enabled) {
    // The outer bevel and then the inner one, each bevelWidth wide. The caption is centred
    // vertically, inset one pixel at each side, and not wrapped.
    TRect r = Bevel(canvas, rect, outer, bevelWidth);
    r = Bevel(canvas, r, inner, bevelWidth);
    if (!caption.empty())
        DrawLabelText(canvas, InflateRect(r, -1, 0), caption, font, alignment, enabled, false, tlCenter);
}

// ---- edits

void DrawEditText(TCanvas& canvas, const TRect& rect, const TEditLook& look) {
    canvas.Font() = look.Font;
    std::string shown = look.Text;
    // The selection is clamped to the text: its start to 0..size and its end to size.
    auto selStart = static_cast<std::size_t>(
        std::clamp<std::int32_t>(look.SelStart, 0, static_cast<std::int32_t>(shown.size())));
    std::size_t selEnd =
        std::min(shown.size(), selStart + static_cast<std::size_t>(std::max(0, look.SelLength)));
    if (look.PasswordChar) {
        // One mask character a character; the selection follows in characters.
        std::size_t before = paint::CharCount(shown, selStart), selected = paint::CharCount(shown, selEnd);
        shown.assign(paint::CharCount(shown, shown.size()), look.PasswordChar);
        selStart = before;
        selEnd = selected;
    }
    // A hidden selection becomes an empty range, so only the plain run is drawn.
    if (!look.ShowSelection) selStart = selEnd = 0;
    TRect area = InflateRect(rect, -1, -1);
    std::int32_t lineHeight = canvas.TextHeight(std::string_view("Wg"));
    TColor textColor = look.Enabled ? look.Font.Color : clGrayText;
    // A single-line edit draws its whole text as one line. A multi-line one breaks it at the
    // area's width, and wraps words only when WordWrap is set.
    std::vector<paint::TextLine> lines = look.MultiLine
                                             ? paint::BreakLines(canvas, shown, area.Width(), look.WordWrap)
                                             : std::vector<paint::TextLine>{{0, shown.size()}};
    std::int32_t y = area.Top;
    for (const paint::TextLine& line : lines) {
        // Lines below the area are not drawn.
        if (y >= area.Bottom) break;
        std::string_view text = std::string_view(shown).substr(line.start, line.length);
        std::int32_t width = canvas.TextWidth(text);
        std::int32_t x = look.Alignment == taCenter         ? area.Left + (area.Width() - width) / 2
                         : look.Alignment == taRightJustify ? area.Right - width
                                                            : area.Left;
        // Three runs: before the selection, the selection, after it.
        std::size_t a = std::clamp(selStart, line.start, line.start + line.length) - line.start;
        std::size_t b = std::clamp(selEnd, line.start, line.start + line.length) - line.start;
        std::size_t cuts[] = {0, a, b, text.size()};
        for (int run = 0; run < 3; ++run) {
            std::string_view part = text.substr(cuts[run], cuts[run + 1] - cuts[run]);
            if (part.empty()) continue;
            std::int32_t left = x + canvas.TextWidth(text.substr(0, cuts[run]));
            bool selected = run == 1;
            canvas.Brush().Style = selected ? bsSolid : bsClear;
            canvas.Brush().Color = clHighlight;
            canvas.Font().Color = selected ? clHighlightText : textColor;
            TRect cell{left, y, left + canvas.TextWidth(part), y + lineHeight};
            // Each run is clipped to the area, so long text is cut at the frame.
            canvas.TextRect(IntersectRect(cell, area), left, y, part);
        }
        y += lineHeight;
    }
    canvas.Brush().Style = bsSolid;
}

// A sunken border filled with the colour, then the text on one line with no selection.
void DrawEditFrame(TCanvas& canvas, const TRect& rect, std::string_view text, const TFontData& font,
                   bool enabled, TColor color) {
    TRect inner = DrawSunkenBorder(canvas, rect);
    Fill(canvas, inner, color);
    TEditLook look;
    look.Text = std::string(text);
    look.Font = font;
    look.Enabled = enabled;
    look.Color = color;
    DrawEditText(canvas, inner, look);
}

// ---- windows

void DrawScrollBar(TCanvas& canvas, const TRect& rect, bool horizontal, const TScrollInfo& info) {
    std::int32_t thickness = horizontal ? rect.Height() : rect.Width();
    std::int32_t length = horizontal ? rect.Width() : rect.Height();
    // The arrow buttons are square with the bar's thickness, but never longer than half the bar,
    // so both always fit.
    std::int32_t button = std::min(thickness, length / 2);
    TRect first = horizontal ? Bounds(rect.Left, rect.Top, button, thickness)
                             : Bounds(rect.Left, rect.Top, thickness, button);
    TRect last = horizontal ? TRect{rect.Right - button, rect.Top, rect.Right, rect.Bottom}
                            : TRect{rect.Left, rect.Bottom - button, rect.Right, rect.Bottom};
    TRect track = horizontal ? TRect{first.Right, rect.Top, last.Left, rect.Bottom}
                             : TRect{rect.Left, first.Bottom, rect.Right, last.Top};
    Fill(canvas, track, clScrollBar);
    for (const TRect& b : {first, last}) Fill(canvas, DrawRaisedBorder(canvas, b), clBtnFace);
    paint::DrawArrow(canvas, first, horizontal ? paint::Direction::Left : paint::Direction::Up);
    paint::DrawArrow(canvas, last, horizontal ? paint::Direction::Right : paint::Direction::Down);
    std::int64_t span = static_cast<std::int64_t>(info.Max) - info.Min + 1;
    std::int32_t trackLength = horizontal ? track.Width() : track.Height();
    // With an empty range or a track under 8 pixels, only the arrows and the track are drawn.
    if (span <= 0 || trackLength < 8) return;
    // A Page of 0 gives a square thumb; otherwise the thumb is in proportion. For example, Min 0,
    // Max 99, Page 10 and a 200-pixel track give a span of 100 and a 20-pixel thumb.
    std::int32_t thumb = info.Page == 0
                             ? thickness
                             : static_cast<std::int32_t>(std::min<std::int64_t>(
                                   trackLength, trackLength * static_cast<std::int64_t>(info.Page) / span));
    thumb = std::max(thumb, 8);
    std::int64_t room = span - std::max<std::int64_t>(static_cast<std::int64_t>(info.Page), 1);
    // Pos is clamped to the range and mapped onto the free track. In the example, the room is 90,
    // so Pos 45 gives (180 * 45) / 90 = 90.
    std::int32_t offset =
        room <= 0 ? 0
                  : static_cast<std::int32_t>((trackLength - thumb) *
                                              std::clamp<std::int64_t>(info.Pos - info.Min, 0, room) / room);
    TRect thumbRect = horizontal ? Bounds(track.Left + offset, track.Top, thumb, thickness)
                                 : Bounds(track.Left, track.Top + offset, thickness, thumb);
    Fill(canvas, DrawRaisedBorder(canvas, thumbRect), clBtnFace);
}

namespace {

enum class CaptionButton { Close, Maximize, Minimize, Help };

// Draws a raised face with a symbol centred on it. half is half the face's smaller side less one,
// and at least 2.
void DrawCaptionButton(TCanvas& canvas, const TRect& r, CaptionButton kind) {
    TRect face = DrawRaisedBorder(canvas, r);
    Fill(canvas, face, clBtnFace);
    std::int32_t cx = (face.Left + face.Right) / 2, cy = (face.Top + face.Bottom) / 2;
    std::int32_t half = std::max(2, std::min(face.Width(), face.Height()) / 2 - 1);
    switch (kind) {
        case CaptionButton::Close:
            // Two strokes two pixels wide.
            for (std::int32_t d = 0; d < 2; ++d) {
                Line(canvas, cx - half + d, cy - half + 1, cx + half + d - 1, cy + half, clBtnText);
                Line(canvas, cx + half - 2 + d, cy - half + 1, cx - half + d - 1, cy + half, clBtnText);
            }
            break;
        case CaptionButton::Maximize:
            canvas.Brush().Color = clBtnText;
            canvas.FrameRect({cx - half, cy - half + 1, cx + half, cy + half});
            Line(canvas, cx - half, cy - half + 2, cx + half, cy - half + 2, clBtnText);
            break;
        case CaptionButton::Minimize:
            Fill(canvas, {cx - half + 1, cy + half - 2, cx + half - 2, cy + half}, clBtnText);
            break;
        case CaptionButton::Help: {
            TFontData font;
            font.Style = {fsBold};
            font.Color = clBtnText;
            DrawLabelText(canvas, face, "?", font, taCenter, true, false, tlCenter, false);
            break;
        }
    }
}

}  // namespace

TRect DrawWindowFrame(TCanvas& canvas, const TRect& rect, std::string_view caption, bool active,
                      TFormBorderStyle style, TBorderIcons icons) {
    TRect insets = FormFrameInsets(style);
    // A borderless form draws nothing and gets the whole rect as its client area.
    if (style == bsNone) return rect;
    std::int32_t frame = insets.Left;
    TRect inner = DrawRaisedBorder(canvas, rect);
    // A raised border 2 pixels wide, then a face-coloured band that brings the frame up to
    // insets.Left.
    inner = Frame3D(canvas, inner, clBtnFace, clBtnFace, frame - 2);
    // The caption bar, then a line of the face colour above the client area.
    std::int32_t captionHeight = insets.Top - frame;
    // The bar is one pixel shorter than the caption height, leaving a face-coloured line between
    // it and the client area.
    TRect bar{inner.Left, inner.Top, inner.Right, inner.Top + captionHeight - 1};
    Fill(canvas, {inner.Left, bar.Bottom, inner.Right, bar.Bottom + 1}, clBtnFace);
    Fill(canvas, bar, active ? clActiveCaption : clInactiveCaption);
    bool tool = style == bsToolWindow || style == bsSizeToolWin;
    // The buttons are 4 pixels shorter than the bar, 2 pixels wider than tall, and 2 pixels below
    // its top. They are laid out from the right.
    std::int32_t buttonHeight = bar.Height() - 4;
    std::int32_t buttonWidth = buttonHeight + 2;
    std::int32_t right = bar.Right - 2;
    if (icons.Contains(biSystemMenu)) {
        DrawCaptionButton(canvas, Bounds(right - buttonWidth, bar.Top + 2, buttonWidth, buttonHeight),
                          CaptionButton::Close);
        right -= buttonWidth + 2;
        // Only the buttons the form has: a form without biMinimize shows no
        // minimise button, whatever else it has.
        bool minMax =
            !tool && style != bsDialog && (icons.Contains(biMaximize) || icons.Contains(biMinimize));
        if (minMax) {
            // Maximise goes right of minimise, with no gap between them and a 2-pixel gap after
            // the pair.
            for (auto [icon, kind] : {std::pair{biMaximize, CaptionButton::Maximize},
                                      std::pair{biMinimize, CaptionButton::Minimize}}) {
                if (!icons.Contains(icon)) continue;
                DrawCaptionButton(canvas, Bounds(right - buttonWidth, bar.Top + 2, buttonWidth, buttonHeight), kind);
                right -= buttonWidth;
            }
            right -= 2;
        } else if (icons.Contains(biHelp) && style == bsDialog) {
            DrawCaptionButton(canvas, Bounds(right - buttonWidth, bar.Top + 2, buttonWidth, buttonHeight),
                              CaptionButton::Help);
            right -= buttonWidth + 2;
        }
    }
    TFontData font;
    font.Style = {fsBold};
    font.Color = active ? clCaptionText : clInactiveCaptionText;
    canvas.Font() = font;
    canvas.Brush().Style = bsClear;
    // The caption text is clipped so it stops before the first caption button.
    TRect textRect{bar.Left + 4, bar.Top, right, bar.Bottom};
    canvas.TextRect(textRect, textRect.Left, bar.Top + (bar.Height() - canvas.TextHeight(caption)) / 2,
                    caption);
    canvas.Brush().Style = bsSolid;
    // The client area is the rect minus the frame insets, filled with the face colour and returned
    // to the caller.
    TRect client{rect.Left + insets.Left, rect.Top + insets.Top, rect.Right - insets.Right,
                 rect.Bottom - insets.Bottom};
    Fill(canvas, client, clBtnFace);
    return client;
}

}  // namespace wcl
