#pragma once

// Small pieces that the drawing routines of the controls share (not a
// public header).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <wcl/Color.h>
#include <wcl/Geometry.h>

namespace wcl {

class TCanvas;

namespace paint {

void Fill(TCanvas& canvas, const TRect& rect, TColor color);
// A one-pixel line in color, end point excluded.
void Line(TCanvas& canvas, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, TColor color);

enum class Direction { Up, Down, Left, Right };
// A filled triangle pointing in direction, centred in r.
void DrawArrow(TCanvas& canvas, const TRect& r, Direction direction, TColor color = clBtnText);

// The bytes of the UTF-8 character at pos (1 for a stray byte).
std::size_t CharLength(std::string_view text, std::size_t pos);
// The characters of text before byte offset end.
std::size_t CharCount(std::string_view text, std::size_t end);

// A line of text as bytes of the whole.
struct TextLine {
    std::size_t start = 0;
    std::size_t length = 0;
};
// The lines of text: broken at line breaks (CR LF, CR or LF) and, with
// wrap, at blanks so that each fits width in the canvas's font (a word wider
// than that stands alone). The blank at a wrap belongs to no line.
std::vector<TextLine> BreakLines(const TCanvas& canvas, std::string_view text, std::int32_t width, bool wrap);

}  // namespace paint
}  // namespace wcl
