/*
 * Provides drawing and text helpers shared by the control painters: solid fills and one-pixel
 * lines that set the brush or pen themselves, a triangle arrow built from lines, UTF-8 character
 * counting, and splitting text into lines at line breaks with optional greedy word wrap measured
 * by the canvas.
 */
#include "PaintingHelpers.h"

#include <algorithm>

#include <wcl/Graphics.h>
#include <wcl/LineBreaks.h>

namespace wcl::paint {

void Fill(TCanvas& canvas, const TRect& rect, TColor color) {
    canvas.Brush().Style = bsSolid;
    canvas.Brush().Color = color;
    canvas.FillRect(rect);
}

void Line(TCanvas& canvas, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, TColor color) {
    canvas.Pen().Color = color;
    canvas.Pen().Style = psSolid;
    canvas.Pen().Width = 1;
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

void DrawArrow(TCanvas& canvas, const TRect& r, Direction direction, TColor color) {
    std::int32_t cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    // The triangle has size rows, and row i spans 2i+1 pixels; in a 16x16 r, size is 4, and an Up
    // arrow runs from one pixel at y 6 to seven pixels at y 9.
    std::int32_t size = std::max(1, std::min(r.Width(), r.Height()) / 4);
    for (std::int32_t i = 0; i < size; ++i) {
        switch (direction) {
            case Direction::Up:
                Line(canvas, cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i, color);
                break;
            case Direction::Down:
                Line(canvas, cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i, color);
                break;
            case Direction::Left:
                Line(canvas, cx - size / 2 + i, cy - i, cx - size / 2 + i, cy + i + 1, color);
                break;
            case Direction::Right:
                Line(canvas, cx + size / 2 - i, cy - i, cx + size / 2 - i, cy + i + 1, color);
                break;
        }
    }
}

std::size_t CharLength(std::string_view text, std::size_t pos) {
    std::size_t length = 1;
    // Counts the continuation bytes (10xxxxxx) that follow pos; the lead byte itself is not
    // checked.
    while (pos + length < text.size() && (static_cast<unsigned char>(text[pos + length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

std::size_t CharCount(std::string_view text, std::size_t end) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < std::min(end, text.size()); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
    return count;
}

namespace {

// Greedy wrap of one paragraph [start, end): each word is measured together with the line so far,
// blanks included. When it does not fit and the line already holds a word, the line is closed and
// the word starts the next one. If only "ab cd" fits width, "ab cd ef" gives "ab cd" and "ef".
void Wrap(const TCanvas& canvas, std::string_view text, std::size_t start, std::size_t end,
          std::int32_t width, std::vector<TextLine>& lines) {
    std::size_t lineStart = start, lineEnd = start;  // the line so far: [lineStart, lineEnd)
    std::size_t pos = start;
    while (true) {
        std::size_t blank = text.find(' ', pos);
        std::size_t wordEnd = blank == std::string_view::npos || blank > end ? end : blank;
        bool fits = canvas.TextWidth(text.substr(lineStart, wordEnd - lineStart)) <= width;
        if (lineEnd > lineStart && !fits) {
            lines.push_back({lineStart, lineEnd - lineStart});
            lineStart = pos;
        }
        lineEnd = wordEnd;
        if (wordEnd >= end) break;
        pos = wordEnd + 1;
    }
    lines.push_back({lineStart, lineEnd - lineStart});
}

}  // namespace

std::vector<TextLine> BreakLines(const TCanvas& canvas, std::string_view text, std::int32_t width,
                                 bool wrap) {
    std::vector<TextLine> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t end = start;
        while (end < text.size() && !LineBreakLength(text, end)) ++end;
        if (wrap)
            Wrap(canvas, text, start, end, width, lines);
        else
            lines.push_back({start, end - start});
        if (end >= text.size()) break;
        // The break's bytes belong to no line, so text ending in a break yields a last, empty
        // line, and empty text yields one empty line.
        start = end + LineBreakLength(text, end);
    }
    return lines;
}

}  // namespace wcl::paint
