/*
 * Implements the forwarding layer of TCanvas. UTF-8 text calls convert to UTF-16 and reuse the
 * UTF-16 overloads, and text measurement goes through a font-metrics object. Bitmap drawing is
 * reduced to DrawBitmap with an optional per-pixel mask. The file also holds the setters for
 * right-to-left mirroring, origin and clipping.
 */
#include <wcl/Graphics.h>

#include <vector>

#include <wcl/Bitmap.h>
#include <wcl/CodePages.h>

namespace wcl {

EInvalidGraphic::~EInvalidGraphic() = default;

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() = default;

void TCanvas::TextOut(std::int32_t x, std::int32_t y, std::string_view utf8) { TextOut(x, y, Utf8ToUtf16(utf8)); }

void TCanvas::TextRect(const TRect& rect, std::int32_t x, std::int32_t y, std::u16string_view text) {
    // Text is always clipped to rect; the rectangle is also filled unless the brush is clear.
    std::uint32_t options = ETO_CLIPPED;
    if (brush_.Style != bsClear) options |= ETO_OPAQUE;
    ExtTextOut(x, y, options, &rect, text);
}

void TCanvas::TextRect(const TRect& rect, std::int32_t x, std::int32_t y, std::string_view utf8) {
    TextRect(rect, x, y, Utf8ToUtf16(utf8));
}

TSize TCanvas::TextExtent(std::u16string_view text) const { return Metrics().TextExtent(font_, text); }

std::int32_t TCanvas::TextWidth(std::string_view utf8) const { return TextWidth(Utf8ToUtf16(utf8)); }

std::int32_t TCanvas::TextHeight(std::string_view utf8) const { return TextHeight(Utf8ToUtf16(utf8)); }

TTextMetric TCanvas::TextMetrics() const { return Metrics().TextMetrics(font_); }

void TCanvas::Draw(std::int32_t x, std::int32_t y, const TBitmap& bitmap) {
    if (bitmap.Empty()) return;
    TRect whole{0, 0, bitmap.Width(), bitmap.Height()};
    TRect dest = Bounds(x, y, bitmap.Width(), bitmap.Height());
    if (!bitmap.Transparent) {
        // Opaque bitmaps are drawn with an empty mask.
        DrawBitmap(dest, bitmap, whole, {});
        return;
    }
    // Pixels equal to the transparent colour get mask value 1. The mask has one byte per pixel, in
    // the same order as Pixels().
    std::uint32_t key = static_cast<std::uint32_t>(ColorToRGB(bitmap.TransparentColor()));
    std::vector<std::uint8_t> mask(bitmap.Pixels().size());
    for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = bitmap.Pixels()[i] == key ? 1 : 0;
    DrawBitmap(dest, bitmap, whole, mask);
}

void TCanvas::StretchDraw(const TRect& rect, const TBitmap& bitmap) {
    if (bitmap.Empty()) return;
    // Transparency is not applied when stretching.
    DrawBitmap(rect, bitmap, TRect{0, 0, bitmap.Width(), bitmap.Height()}, {});
}

void TCanvas::SetRightToLeft(bool rightToLeft, std::int32_t width) {
    rightToLeft_ = rightToLeft;
    // mirrorWidth_ is kept at 0 whenever mirroring is off.
    mirrorWidth_ = rightToLeft ? width : 0;
}

void TCanvas::SetOrigin(TPoint origin) { origin_ = origin; }

void TCanvas::SetClipRect(const TRect& rect) {
    hasClip_ = true;
    clip_ = rect;
}

void TCanvas::ClearClipRect() {
    hasClip_ = false;
    clip_ = {};
}

// Uses the canvas's own metrics object if one is set, and the shared FontMetrics() otherwise.
TFontMetrics& TCanvas::Metrics() const { return metrics_ ? *metrics_ : FontMetrics(); }

}  // namespace wcl
