#pragma once

// Counts over parts of a picture, for tests that look at rendered forms.

#include <wcl/Bitmap.h>
#include <wcl/Geometry.h>

namespace wcl::pictures {

// Pixels in rect darker than mid-grey: text and lines.
inline int DarkPixels(const TBitmap& bitmap, const TRect& rect) {
    int dark = 0;
    for (std::int32_t y = rect.Top; y < rect.Bottom; ++y)
        for (std::int32_t x = rect.Left; x < rect.Right; ++x) {
            TColor c = bitmap.Pixel(x, y);
            dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 96;
        }
    return dark;
}

// Pixels in rect of exactly color (a system colour is resolved).
inline int CountColor(const TBitmap& bitmap, const TRect& rect, TColor color) {
    int count = 0;
    for (std::int32_t y = rect.Top; y < rect.Bottom; ++y)
        for (std::int32_t x = rect.Left; x < rect.Right; ++x)
            count += bitmap.Pixel(x, y) == ColorToRGB(color);
    return count;
}

}  // namespace wcl::pictures
