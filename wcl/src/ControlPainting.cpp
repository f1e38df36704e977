#include <wcl/ControlPainting.h>

#include <algorithm>
#include <vector>

#include <wcl/Graphics.h>

namespace wcl {

namespace {

constexpr std::int32_t kCheckBoxSize = 13;
constexpr std::int32_t kCaptionHeight = 18;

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

struct CaptionPiece {
    std::string text;
    std::int32_t accelerator = -1;  // byte offset in text of the underlined character
};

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

// Lines of text that fit width, broken at blanks (a word wider than the
// width stands alone).
std::vector<std::string> WrapLines(TCanvas& canvas, const std::string& text, std::int32_t width, bool wrap) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!wrap) {
            lines.push_back(paragraph);
        } else {
            std::string line;
            std::size_t pos = 0;
            while (pos <= paragraph.size()) {
                std::size_t blank = paragraph.find(' ', pos);
                std::string word = paragraph.substr(pos, blank == std::string::npos ? std::string::npos : blank - pos);
                std::string candidate = line.empty() ? word : line + " " + word;
                if (!line.empty() && canvas.TextWidth(candidate) > width) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = candidate;
                }
                if (blank == std::string::npos) break;
                pos = blank + 1;
            }
            lines.push_back(line);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

void DrawTextLine(TCanvas& canvas, std::int32_t x, std::int32_t y, const std::string& text, std::int32_t accelerator,
                  TColor color) {
    canvas.Font().Color = color;
    canvas.Brush().Style = bsClear;
    canvas.TextOut(x, y, text);
    if (accelerator >= 0 && static_cast<std::size_t>(accelerator) < text.size()) {
        std::size_t length = 1;
        while (static_cast<std::size_t>(accelerator) + length < text.size() &&
               (static_cast<unsigned char>(text[accelerator + length]) & 0xC0) == 0x80)
            ++length;
        std::int32_t left = x + canvas.TextWidth(std::string_view(text).substr(0, accelerator));
        std::int32_t right = left + canvas.TextWidth(std::string_view(text).substr(accelerator, length));
        std::int32_t baseline = y + canvas.TextMetrics().Ascent + 1;
        Line(canvas, left, baseline, right, baseline, color);
    }
}

void DrawArrow(TCanvas& canvas, const TRect& r, int direction) {
    // direction: 0 up, 1 down, 2 left, 3 right; a filled triangle of lines.
    std::int32_t cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    std::int32_t size = std::max(1, std::min(r.Width(), r.Height()) / 4);
    for (std::int32_t i = 0; i < size; ++i) {
        switch (direction) {
            case 0: Line(canvas, cx - i, cy - size / 2 + i, cx + i + 1, cy - size / 2 + i, clBtnText); break;
            case 1: Line(canvas, cx - i, cy + size / 2 - i, cx + i + 1, cy + size / 2 - i, clBtnText); break;
            case 2: Line(canvas, cx - size / 2 + i, cy - i, cx - size / 2 + i, cy + i + 1, clBtnText); break;
            default: Line(canvas, cx + size / 2 - i, cy - i, cx + size / 2 - i, cy + i + 1, clBtnText); break;
        }
    }
}

}  // namespace

TRect Frame3D(TCanvas& canvas, TRect rect, TColor topLeft, TColor bottomRight, std::int32_t width) {
    for (std::int32_t i = 0; i < width && !rect.IsEmpty(); ++i) {
        Line(canvas, rect.Left, rect.Bottom - 1, rect.Left, rect.Top, topLeft);
        canvas.LineTo(rect.Right - 1, rect.Top);
        Line(canvas, rect.Right - 1, rect.Top, rect.Right - 1, rect.Bottom - 1, bottomRight);
        canvas.LineTo(rect.Left - 1, rect.Bottom - 1);
        rect = InflateRect(rect, -1, -1);
    }
    return rect;
}

TRect DrawSunkenBorder(TCanvas& canvas, const TRect& rect) {
    TRect inner = Frame3D(canvas, rect, clBtnShadow, clBtnHighlight, 1);
    return Frame3D(canvas, inner, cl3DDkShadow, cl3DLight, 1);
}

TRect DrawRaisedBorder(TCanvas& canvas, const TRect& rect) {
    TRect inner = Frame3D(canvas, rect, clBtnHighlight, cl3DDkShadow, 1);
    return Frame3D(canvas, inner, cl3DLight, clBtnShadow, 1);
}

std::string StripAccelerator(std::string_view caption) { return ParseCaption(caption).text; }

void DrawLabelText(TCanvas& canvas, const TRect& rect, std::string_view caption, const TFontData& font,
                   TAlignment alignment, bool enabled, bool wordWrap) {
    canvas.Font() = font;
    CaptionPiece piece = ParseCaption(caption);
    std::vector<std::string> lines = WrapLines(canvas, piece.text, rect.Width(), wordWrap);
    std::int32_t lineHeight = canvas.TextHeight(std::string_view("Wg"));
    std::int32_t y = rect.Top;
    std::int32_t consumed = 0;  // bytes of the text before the current line
    for (const std::string& line : lines) {
        std::int32_t width = canvas.TextWidth(line);
        std::int32_t x = alignment == taCenter        ? rect.Left + (rect.Width() - width) / 2
                         : alignment == taRightJustify ? rect.Right - width
                                                       : rect.Left;
        std::int32_t accel = piece.accelerator - consumed;
        if (accel < 0 || accel >= static_cast<std::int32_t>(line.size())) accel = -1;
        if (enabled) {
            DrawTextLine(canvas, x, y, line, accel, font.Color);
        } else {
            DrawTextLine(canvas, x + 1, y + 1, line, accel, clBtnHighlight);
            DrawTextLine(canvas, x, y, line, accel, clBtnShadow);
        }
        consumed += static_cast<std::int32_t>(line.size()) + 1;
        y += lineHeight;
    }
    canvas.Brush().Style = bsSolid;
}

void DrawButtonFace(TCanvas& canvas, const TRect& rect, const TButtonLook& look) {
    TRect r = rect;
    if (look.Default || look.Focused) {
        canvas.Brush().Style = bsSolid;
        canvas.Brush().Color = cl3DDkShadow;
        canvas.FrameRect(r);
        r = InflateRect(r, -1, -1);
    }
    if (look.Pressed) {
        r = Frame3D(canvas, r, clBtnShadow, clBtnShadow, 1);
        Fill(canvas, r, clBtnFace);
        r = OffsetRect(r, 1, 1);
    } else {
        r = DrawRaisedBorder(canvas, r);
        Fill(canvas, r, clBtnFace);
    }
    canvas.Font() = look.Font;
    std::string caption = StripAccelerator(look.Caption);
    std::int32_t textWidth = caption.empty() ? 0 : canvas.TextWidth(caption);
    std::int32_t textHeight = canvas.TextHeight(std::string_view("Wg"));
    std::int32_t glyphWidth = 0, glyphHeight = 0;
    if (look.Glyph && !look.Glyph->Empty()) {
        glyphWidth = look.Glyph->Width() / std::max<std::int32_t>(1, look.NumGlyphs);
        glyphHeight = look.Glyph->Height();
    }
    std::int32_t spacing = glyphWidth > 0 && textWidth > 0 ? 4 : 0;
    std::int32_t total = glyphWidth + spacing + textWidth;
    std::int32_t x = r.Left + (r.Width() - total) / 2;
    if (glyphWidth > 0) {
        std::int32_t index = !look.Enabled && look.NumGlyphs > 1 ? 1 : 0;
        TBitmap part(glyphWidth, glyphHeight);
        for (std::int32_t y = 0; y < glyphHeight; ++y)
            for (std::int32_t gx = 0; gx < glyphWidth; ++gx)
                part.Pixels()[static_cast<std::size_t>(y) * glyphWidth + gx] =
                    static_cast<std::uint32_t>(look.Glyph->Pixel(index * glyphWidth + gx, y));
        part.Transparent = true;
        part.SetTransparentColor(look.Glyph->Pixel(0, glyphHeight - 1));
        canvas.Draw(x, r.Top + (r.Height() - glyphHeight) / 2, part);
    }
    TRect textRect = Bounds(x + glyphWidth + spacing, r.Top + (r.Height() - textHeight) / 2, textWidth, textHeight);
    DrawLabelText(canvas, textRect, look.Caption, look.Font, taLeftJustify, look.Enabled);
    if (look.Focused) canvas.DrawFocusRect(InflateRect(rect, -4, -4));
}

void DrawEditFrame(TCanvas& canvas, const TRect& rect, std::string_view text, const TFontData& font, bool enabled,
                   TColor color) {
    TRect inner = DrawSunkenBorder(canvas, rect);
    Fill(canvas, inner, color);
    canvas.Font() = font;
    canvas.Font().Color = enabled ? font.Color : clGrayText;
    canvas.Brush().Style = bsClear;
    canvas.TextRect(inner, inner.Left + 1, inner.Top + 1, text);
    canvas.Brush().Style = bsSolid;
}

void DrawListBox(TCanvas& canvas, const TRect& rect, std::span<const std::string> items, std::int32_t itemIndex,
                 std::int32_t topIndex, const TFontData& font, bool focused, TColor color) {
    TRect inner = DrawSunkenBorder(canvas, rect);
    Fill(canvas, inner, color);
    canvas.Font() = font;
    std::int32_t itemHeight = std::max(1, canvas.TextHeight(std::string_view("Wg")));
    auto count = static_cast<std::int32_t>(items.size());
    std::int32_t visible = std::max(1, inner.Height() / itemHeight);
    topIndex = std::clamp(topIndex, 0, std::max(0, count - 1));
    if (count > visible) {
        TScrollInfo info;
        info.Min = 0;
        info.Max = count - 1;
        info.Page = static_cast<std::uint32_t>(visible);
        info.Pos = topIndex;
        DrawScrollBar(canvas, {inner.Right - GetSystemMetrics(SM_CXVSCROLL), inner.Top, inner.Right, inner.Bottom},
                      false, info);
        inner.Right -= GetSystemMetrics(SM_CXVSCROLL);
    }
    for (std::int32_t i = topIndex; i < count; ++i) {
        TRect itemRect{inner.Left, inner.Top + (i - topIndex) * itemHeight, inner.Right,
                       inner.Top + (i - topIndex + 1) * itemHeight};
        if (itemRect.Top >= inner.Bottom) break;
        itemRect.Bottom = std::min(itemRect.Bottom, inner.Bottom);
        bool selected = i == itemIndex;
        canvas.Brush().Style = bsSolid;
        canvas.Brush().Color = selected ? clHighlight : color;
        canvas.Font().Color = selected ? clHighlightText : font.Color;
        canvas.TextRect(itemRect, itemRect.Left + 2, itemRect.Top, items[static_cast<std::size_t>(i)]);
        if (selected && focused) canvas.DrawFocusRect(itemRect);
    }
}

void DrawCheckBox(TCanvas& canvas, const TRect& rect, std::string_view caption, TCheckBoxState state,
                  const TFontData& font, bool enabled, bool focused) {
    TRect box = Bounds(rect.Left, rect.Top + (rect.Height() - kCheckBoxSize) / 2, kCheckBoxSize, kCheckBoxSize);
    TRect inner = DrawSunkenBorder(canvas, box);
    Fill(canvas, inner, state == cbGrayed || !enabled ? clBtnFace : clWindow);
    if (state != cbUnchecked) {
        // The check mark: a short stroke down and a long one up, three pixels thick.
        TColor mark = state == cbGrayed || !enabled ? clBtnShadow : clWindowText;
        std::int32_t x = inner.Left + 1, y = inner.Top + 3;
        for (std::int32_t t = 0; t < 3; ++t) {
            Line(canvas, x, y + t + 1, x + 2, y + t + 3, mark);
            Line(canvas, x + 2, y + t + 3, x + 7, y + t - 2, mark);
        }
    }
    canvas.Font() = font;
    std::int32_t textHeight = canvas.TextHeight(std::string_view("Wg"));
    std::string plain = StripAccelerator(caption);
    TRect textRect = Bounds(box.Right + 4, rect.Top + (rect.Height() - textHeight) / 2, canvas.TextWidth(plain),
                            textHeight);
    DrawLabelText(canvas, textRect, caption, font, taLeftJustify, enabled);
    if (focused && !plain.empty()) canvas.DrawFocusRect(InflateRect(textRect, 1, 0));
}

void DrawScrollBar(TCanvas& canvas, const TRect& rect, bool horizontal, const TScrollInfo& info) {
    std::int32_t thickness = horizontal ? rect.Height() : rect.Width();
    std::int32_t length = horizontal ? rect.Width() : rect.Height();
    std::int32_t button = std::min(thickness, length / 2);
    TRect first = horizontal ? Bounds(rect.Left, rect.Top, button, thickness) : Bounds(rect.Left, rect.Top, thickness, button);
    TRect last = horizontal ? TRect{rect.Right - button, rect.Top, rect.Right, rect.Bottom}
                            : TRect{rect.Left, rect.Bottom - button, rect.Right, rect.Bottom};
    TRect track = horizontal ? TRect{first.Right, rect.Top, last.Left, rect.Bottom}
                             : TRect{rect.Left, first.Bottom, rect.Right, last.Top};
    Fill(canvas, track, clScrollBar);
    for (const TRect& b : {first, last}) Fill(canvas, DrawRaisedBorder(canvas, b), clBtnFace);
    DrawArrow(canvas, first, horizontal ? 2 : 0);
    DrawArrow(canvas, last, horizontal ? 3 : 1);
    std::int64_t span = static_cast<std::int64_t>(info.Max) - info.Min + 1;
    std::int32_t trackLength = horizontal ? track.Width() : track.Height();
    if (span <= 0 || trackLength < 8) return;
    std::int32_t thumb = info.Page == 0 ? thickness
                                        : static_cast<std::int32_t>(std::min<std::int64_t>(
                                              trackLength, trackLength * static_cast<std::int64_t>(info.Page) / span));
    thumb = std::max(thumb, 8);
    std::int64_t room = span - std::max<std::int64_t>(static_cast<std::int64_t>(info.Page), 1);
    std::int32_t offset = room <= 0 ? 0
                                    : static_cast<std::int32_t>((trackLength - thumb) *
                                                                std::clamp<std::int64_t>(info.Pos - info.Min, 0, room) / room);
    TRect thumbRect = horizontal ? Bounds(track.Left + offset, track.Top, thumb, thickness)
                                 : Bounds(track.Left, track.Top + offset, thickness, thumb);
    Fill(canvas, DrawRaisedBorder(canvas, thumbRect), clBtnFace);
}

TRect DrawWindowFrame(TCanvas& canvas, const TRect& rect, std::string_view caption, bool active) {
    TRect inner = DrawRaisedBorder(canvas, rect);
    inner = Frame3D(canvas, inner, clBtnFace, clBtnFace, 1);
    TRect bar{inner.Left, inner.Top, inner.Right, inner.Top + kCaptionHeight};
    Fill(canvas, bar, active ? clActiveCaption : clInactiveCaption);
    TFontData font;
    font.Style = {fsBold};
    font.Color = active ? clCaptionText : clInactiveCaptionText;
    canvas.Font() = font;
    canvas.Brush().Style = bsClear;
    TRect textRect{bar.Left + 4, bar.Top, bar.Right - 2, bar.Bottom};
    canvas.TextRect(textRect, textRect.Left, bar.Top + (kCaptionHeight - canvas.TextHeight(caption)) / 2, caption);
    canvas.Brush().Style = bsSolid;
    TRect client{inner.Left, bar.Bottom + 1, inner.Right, inner.Bottom};
    Fill(canvas, client, clBtnFace);
    return client;
}

}  // namespace wcl
