/*
 * Draws into a TBitmap in memory. Logical coordinates pass through optional right-to-left
 * mirroring and the canvas origin to device pixels, and every fill, line, text or image is cut to
 * the bitmap and the canvas's clip rectangle before any pixel is written. FillDevice writes solid
 * areas for most calls; lines walk Bresenham steps, and text blends glyph coverage masks from the
 * font metrics. Each drawing call ends by telling the bitmap it changed.
 */
#include <wcl/RasterCanvas.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "ClipSegment.h"

namespace wcl {

namespace {

std::uint32_t Rgb(TColor color) { return static_cast<std::uint32_t>(ColorToRGB(color)) & 0xFFFFFF; }

// Mixes each of the three channels by coverage out of 255, rounded to nearest: black under white
// at coverage 128 gives (255*128+127)/255 = 128.
std::uint32_t Blend(std::uint32_t under, std::uint32_t over, std::uint32_t coverage) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        std::uint32_t u = (under >> shift) & 0xFF;
        std::uint32_t o = (over >> shift) & 0xFF;
        std::uint32_t v = (u * (255 - coverage) + o * coverage + 127) / 255;
        out |= v << shift;
    }
    return out;
}

// On and off runs of the cosmetic pen styles, in pixels.
std::span<const int> DashPattern(TPenStyle style) {
    // Runs alternate on and off, starting with on; solid and other styles get an empty pattern,
    // which draws unbroken.
    static constexpr std::array<int, 2> dash = {18, 6};
    static constexpr std::array<int, 2> dot = {3, 3};
    static constexpr std::array<int, 4> dashDot = {9, 6, 3, 6};
    static constexpr std::array<int, 6> dashDotDot = {9, 3, 3, 3, 3, 3};
    switch (style) {
        case psDash: return dash;
        case psDot: return dot;
        case psDashDot: return dashDot;
        case psDashDotDot: return dashDotDot;
        default: return {};
    }
}

}  // namespace

TRasterCanvas::TRasterCanvas(TBitmap& target) : target_(target) {}

TRasterCanvas::~TRasterCanvas() = default;

// Mapping works in 64 bits and saturates, so that no coordinate overflows.
std::int32_t Saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// In right-to-left mode the rectangle is mirrored in MirrorWidth before the origin is added: with
// a mirror width of 100, Left 10 and Right 30 become 70 and 90.
TRect TRasterCanvas::DeviceRect(const TRect& r) const {
    std::int64_t left = r.Left, right = r.Right;
    if (RightToLeft()) {
        left = static_cast<std::int64_t>(MirrorWidth()) - r.Right;
        right = static_cast<std::int64_t>(MirrorWidth()) - r.Left;
    }
    return {Saturate(left + Origin().X), Saturate(static_cast<std::int64_t>(r.Top) + Origin().Y),
            Saturate(right + Origin().X), Saturate(static_cast<std::int64_t>(r.Bottom) + Origin().Y)};
}

TPoint TRasterCanvas::DevicePoint(TPoint p) const {
    // Pixel column x lies at W - 1 - x, so points and rectangles mirror alike.
    std::int64_t x = RightToLeft() ? static_cast<std::int64_t>(MirrorWidth()) - 1 - p.X : p.X;
    // Column 10 of a 100-wide mirror thus lands at 89, inside the 70..90 span that DeviceRect
    // gives for 10..30.
    return {Saturate(x + Origin().X), Saturate(static_cast<std::int64_t>(p.Y) + Origin().Y)};
}

// Cuts a device rectangle to the bitmap and, when one is set, to the clip rectangle, which is
// compared in device coordinates.
TRect TRasterCanvas::Visible(const TRect& device) const {
    TRect r = IntersectRect(device, TRect{0, 0, target_.Width(), target_.Height()});
    if (HasClipRect()) r = IntersectRect(r, ClipRect());
    return r;
}

// Writes rgb to every visible pixel row by row; pixels are stored row-major, with the bitmap width
// as stride.
void TRasterCanvas::FillDevice(const TRect& device, TColor rgb) {
    TRect r = Visible(device);
    auto pixels = target_.Pixels();
    for (std::int32_t y = r.Top; y < r.Bottom; ++y)
        std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * target_.Width() + r.Left, r.Width(),
                    static_cast<std::uint32_t>(rgb));
}

namespace {

// Cuts a line that reaches far beyond area down to the part near it, so that
// drawing it walks no more pixels than the picture has; lines that stay near
// the picture are left exactly as they are. False when nothing is near.
bool ClipFarLine(TPoint& from, TPoint& to, const TRect& area) {
    constexpr std::int64_t kMargin = 4096;
    std::int64_t left = area.Left - kMargin, right = area.Right + kMargin;
    std::int64_t top = area.Top - kMargin, bottom = area.Bottom + kMargin;
    auto near = [&](TPoint p) { return p.X >= left && p.X <= right && p.Y >= top && p.Y <= bottom; };
    if (near(from) && near(to)) return true;
    double dx = static_cast<double>(to.X) - from.X, dy = static_cast<double>(to.Y) - from.Y;
    double t0, t1;
    // ClipSegment gives the parameter range t0..t1 of the part of the segment inside the enlarged
    // box, and the new ends are rounded to whole pixels.
    if (!detail::ClipSegment<double>(from.X, from.Y, dx, dy, static_cast<double>(left), static_cast<double>(top),
                                     static_cast<double>(right), static_cast<double>(bottom), t0, t1))
        return false;
    TPoint a{static_cast<std::int32_t>(std::lround(from.X + t0 * dx)), static_cast<std::int32_t>(std::lround(from.Y + t0 * dy))};
    TPoint b{static_cast<std::int32_t>(std::lround(from.X + t1 * dx)), static_cast<std::int32_t>(std::lround(from.Y + t1 * dy))};
    from = a;
    to = b;
    return true;
}

}  // namespace

void TRasterCanvas::LineTo(std::int32_t x, std::int32_t y) {
    TPoint from = DevicePoint(PenPos());
    TPoint to = DevicePoint({x, y});
    // The pen moves to the end point even when nothing is drawn, whether the pen is clear or the
    // line lies far off the picture.
    SetPenPos({x, y});
    if (Pen().Style == psClear) return;
    if (!ClipFarLine(from, to, TRect{0, 0, target_.Width(), target_.Height()})) return;
    std::uint32_t color = Rgb(Pen().Color);
    std::int32_t width = std::max(1, Pen().Width);
    // Dashes apply only to one-pixel pens; wider pens draw solid.
    std::span<const int> pattern = width == 1 ? DashPattern(Pen().Style) : std::span<const int>{};
    std::int32_t dx = std::abs(to.X - from.X), dy = -std::abs(to.Y - from.Y);
    std::int32_t sx = from.X < to.X ? 1 : -1, sy = from.Y < to.Y ? 1 : -1;
    std::int32_t err = dx + dy;
    std::int32_t px = from.X, py = from.Y;
    std::size_t run = 0;
    int left = pattern.empty() ? 0 : pattern[0];
    // The walk stops on reaching the end point, so that pixel is not drawn, and a following LineTo
    // starting there does not draw it twice.
    while (px != to.X || py != to.Y) {
        bool on = pattern.empty() || run % 2 == 0;
        // Each step stamps a width-by-width square around the point; for an even width it leans up
        // and left, so width 2 covers px-1 and px.
        if (on) FillDevice(TRect{px - width / 2, py - width / 2, px - width / 2 + width, py - width / 2 + width},
                           static_cast<TColor>(color));
        // left counts the pixels remaining in the current run, and the pattern restarts at each
        // LineTo call.
        if (!pattern.empty() && --left == 0) {
            run = (run + 1) % pattern.size();
            left = pattern[run];
        }
        std::int32_t e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            px += sx;
        }
        if (e2 <= dx) {
            err += dx;
            py += sy;
        }
    }
    target_.Changed();
}

void TRasterCanvas::FillRect(const TRect& rect) {
    if (Brush().Style == bsClear) return;
    FillDevice(DeviceRect(rect), static_cast<TColor>(Rgb(Brush().Color)));
    target_.Changed();
}

void TRasterCanvas::FrameRect(const TRect& rect) {
    if (Brush().Style == bsClear || rect.IsEmpty()) return;
    TRect d = DeviceRect(rect);
    auto c = static_cast<TColor>(Rgb(Brush().Color));
    FillDevice({d.Left, d.Top, d.Right, d.Top + 1}, c);
    FillDevice({d.Left, d.Bottom - 1, d.Right, d.Bottom}, c);
    FillDevice({d.Left, d.Top, d.Left + 1, d.Bottom}, c);
    FillDevice({d.Right - 1, d.Top, d.Right, d.Bottom}, c);
    target_.Changed();
}

void TRasterCanvas::Rectangle(const TRect& rect) {
    TRect d = DeviceRect(rect);
    if (Pen().Style == psClear) {
        // Without a pen the window system fills one pixel less on the right and bottom.
        if (Brush().Style != bsClear)
            FillDevice({d.Left, d.Top, d.Right - 1, d.Bottom - 1}, static_cast<TColor>(Rgb(Brush().Color)));
        target_.Changed();
        return;
    }
    // The pen is drawn inside the rectangle as four bands w thick, clamped so they never reach
    // past it; the brush fills only what lies within the bands.
    std::int32_t w = std::max(1, Pen().Width);
    if (Brush().Style != bsClear)
        FillDevice({d.Left + w, d.Top + w, d.Right - w, d.Bottom - w}, static_cast<TColor>(Rgb(Brush().Color)));
    auto c = static_cast<TColor>(Rgb(Pen().Color));
    FillDevice({d.Left, d.Top, d.Right, std::min(d.Bottom, d.Top + w)}, c);
    FillDevice({d.Left, std::max(d.Top, d.Bottom - w), d.Right, d.Bottom}, c);
    FillDevice({d.Left, d.Top, std::min(d.Right, d.Left + w), d.Bottom}, c);
    FillDevice({std::max(d.Left, d.Right - w), d.Top, d.Right, d.Bottom}, c);
    target_.Changed();
}

// Inverts with XOR, so drawing the same rectangle twice restores the pixels.
void TRasterCanvas::DrawFocusRect(const TRect& rect) {
    if (rect.IsEmpty()) return;
    TRect d = DeviceRect(rect);
    TRect visible = Visible(d);
    auto pixels = target_.Pixels();
    auto invert = [&](std::int32_t x, std::int32_t y) {
        // Every other pixel of the outline, aligned to the device grid.
        if (!visible.Contains({x, y}) || (x + y) % 2 != 0) return;
        pixels[static_cast<std::size_t>(y) * target_.Width() + x] ^= 0xFFFFFF;
    };
    // Only the visible part of the outline is walked.
    for (std::int32_t x = std::max(d.Left, visible.Left); x < std::min(d.Right, visible.Right); ++x) {
        invert(x, d.Top);
        if (d.Bottom - 1 > d.Top) invert(x, d.Bottom - 1);
    }
    // Side columns skip the top and bottom rows, and a one-pixel-high or one-pixel-wide outline
    // does not repeat its row or column, so no pixel is inverted twice.
    for (std::int32_t y = std::max(d.Top + 1, visible.Top); y < std::min(d.Bottom - 1, visible.Bottom); ++y) {
        invert(d.Left, y);
        if (d.Right - 1 > d.Left) invert(d.Right - 1, y);
    }
    target_.Changed();
}

void TRasterCanvas::TextOut(std::int32_t x, std::int32_t y, std::u16string_view text) {
    DrawText(x, y, 0, nullptr, text);
    // Unlike ExtTextOut, TextOut leaves the pen just after the text.
    SetPenPos({x + TextWidth(text), y});
}

void TRasterCanvas::ExtTextOut(std::int32_t x, std::int32_t y, std::uint32_t options, const TRect* rect,
                               std::u16string_view text) {
    DrawText(x, y, options, rect, text);
}

void TRasterCanvas::DrawText(std::int32_t x, std::int32_t y, std::uint32_t options, const TRect* rect,
                             std::u16string_view text) {
    TFontMetrics& metrics = Metrics();
    TTextMetric tm = metrics.TextMetrics(Font());
    std::int32_t width = metrics.TextWidth(Font(), text);
    std::uint32_t background = Rgb(Brush().Color);
    bool hadClip = HasClipRect();
    TRect oldClip = ClipRect();
    TRect textClip = hadClip ? oldClip : TRect{0, 0, target_.Width(), target_.Height()};
    // Text is cut to the canvas clip, or to the whole bitmap, and narrowed by rect when
    // ETO_CLIPPED is set. The qualified TCanvas calls set and later restore the clip without going
    // through any override.
    if (rect && (options & ETO_CLIPPED)) textClip = IntersectRect(textClip, DeviceRect(*rect));
    // The opaque rectangle is filled within the canvas's clip, not the text's.
    if (rect && (options & ETO_OPAQUE)) FillDevice(DeviceRect(*rect), static_cast<TColor>(background));
    TCanvas::SetClipRect(textClip);
    // The box spans the measured width and the font height. It is where the background goes and
    // where glyphs start, left to right, even when mirrored.
    TRect box = DeviceRect(TRect{x, y, x + width, y + tm.Height});
    if (Brush().Style != bsClear) FillDevice(box, static_cast<TColor>(background));

    std::uint32_t color = Rgb(Font().Color);
    TRect visible = Visible(TRect{0, 0, target_.Width(), target_.Height()});
    auto pixels = target_.Pixels();
    std::int32_t penX = box.Left;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate followed by a low one is joined into one code point, so 0xD800 0xDC00
        // gives 0x10000; an unpaired surrogate is passed on as it is.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        TGlyphImage g = metrics.Glyph(Font(), c);
        for (std::int32_t gy = 0; gy < g.Height; ++gy) {
            for (std::int32_t gx = 0; gx < g.Width; ++gx) {
                std::uint8_t a = g.Coverage[static_cast<std::size_t>(gy) * g.Width + gx];
                TPoint p{penX + g.Left + gx, box.Top + g.Top + gy};
                // Zero coverage is skipped, and other pixels are blended by coverage, so glyph
                // edges stay smooth.
                if (a == 0 || !visible.Contains(p)) continue;
                std::uint32_t& dst = pixels[static_cast<std::size_t>(p.Y) * target_.Width() + p.X];
                dst = Blend(dst, color, a);
            }
        }
        penX += g.Advance;
    }
    // Line thickness grows with the font: height 16 with internal leading 2 gives 14/14 = 1 pixel,
    // and it never drops below 1.
    std::int32_t thickness = std::max(1, (tm.Height - tm.InternalLeading) / 14);
    if (Font().Style.Contains(fsUnderline)) {
        std::int32_t top = box.Top + tm.Ascent + 1;
        FillDevice({box.Left, top, box.Right, top + thickness}, static_cast<TColor>(color));
    }
    if (Font().Style.Contains(fsStrikeOut)) {
        std::int32_t top = box.Top + tm.Ascent - (tm.Ascent - tm.InternalLeading) / 3;
        FillDevice({box.Left, top, box.Right, top + thickness}, static_cast<TColor>(color));
    }
    if (hadClip) TCanvas::SetClipRect(oldClip);
    else TCanvas::ClearClipRect();
    target_.Changed();
}

void TRasterCanvas::DrawBitmap(const TRect& dest, const TBitmap& image, const TRect& source,
                               std::span<const std::uint8_t> mask) {
    if (dest.IsEmpty() || source.IsEmpty() || image.Empty()) return;
    TRect d = DeviceRect(dest);
    TRect visible = Visible(d);
    // The mask is used only when it has one byte per image pixel; a nonzero byte leaves that
    // destination pixel untouched.
    bool useMask = mask.size() == image.Pixels().size();
    auto pixels = target_.Pixels();
    for (std::int32_t y = visible.Top; y < visible.Bottom; ++y) {
        // Nearest-pixel scaling in 64 bits: with a destination 20 high and a source 10 high,
        // destination row 7 reads source row 7*10/20 = 3.
        std::int32_t sy = source.Top + static_cast<std::int32_t>(static_cast<std::int64_t>(y - d.Top) *
                                                                 source.Height() / d.Height());
        if (sy < 0 || sy >= image.Height()) continue;
        for (std::int32_t x = visible.Left; x < visible.Right; ++x) {
            std::int32_t sx = source.Left + static_cast<std::int32_t>(static_cast<std::int64_t>(x - d.Left) *
                                                                     source.Width() / d.Width());
            if (sx < 0 || sx >= image.Width()) continue;
            std::size_t at = static_cast<std::size_t>(sy) * image.Width() + sx;
            if (useMask && mask[at]) continue;
            pixels[static_cast<std::size_t>(y) * target_.Width() + x] = image.Pixels()[at];
        }
    }
    target_.Changed();
}

void TRasterCanvas::MovePixels(const TRect& area, std::int32_t dx, std::int32_t dy) {
    TRect bounds = IntersectRect(area, TRect{0, 0, target_.Width(), target_.Height()});
    // Destination pixels are those of the area that stay inside it after the shift. Pixels moved
    // out are lost, and uncovered ones keep their old values.
    TRect dest = IntersectRect(OffsetRect(bounds, dx, dy), bounds);
    if (dest.IsEmpty()) return;
    // Reading from a copy lets source and destination overlap in any direction.
    TBitmap copy = target_;
    auto pixels = target_.Pixels();
    for (std::int32_t y = dest.Top; y < dest.Bottom; ++y)
        for (std::int32_t x = dest.Left; x < dest.Right; ++x)
            pixels[static_cast<std::size_t>(y) * target_.Width() + x] =
                copy.Pixels()[static_cast<std::size_t>(y - dy) * target_.Width() + (x - dx)];
    target_.Changed();
}

}  // namespace wcl
