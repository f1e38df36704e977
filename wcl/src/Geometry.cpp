/*
 * Provides rectangle operations and a rounding multiply-divide on 32-bit coordinates, doing sums
 * and products in 64 bits so no intermediate step overflows.
 */
#include <wcl/Geometry.h>

#include <algorithm>
#include <limits>

namespace wcl {

// Any result that IsEmpty reports as empty becomes the default rectangle, so an inverted overlap
// is never returned.
TRect IntersectRect(const TRect& a, const TRect& b) {
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
    if (r.IsEmpty()) return {};
    return r;
}

// Empty inputs are ignored, so the union of an empty and a non-empty rectangle is the non-empty
// one.
TRect UnionRect(const TRect& a, const TRect& b) {
    if (a.IsEmpty()) return b.IsEmpty() ? TRect{} : b;
    if (b.IsEmpty()) return a;
    return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

TRect OffsetRect(const TRect& r, std::int32_t dx, std::int32_t dy) {
    return {SaturateCoordinate(std::int64_t{r.Left} + dx), SaturateCoordinate(std::int64_t{r.Top} + dy),
            SaturateCoordinate(std::int64_t{r.Right} + dx), SaturateCoordinate(std::int64_t{r.Bottom} + dy)};
}

// A negative dx or dy shrinks the rectangle.
TRect InflateRect(const TRect& r, std::int32_t dx, std::int32_t dy) {
    return {SaturateCoordinate(std::int64_t{r.Left} - dx), SaturateCoordinate(std::int64_t{r.Top} - dy),
            SaturateCoordinate(std::int64_t{r.Right} + dx), SaturateCoordinate(std::int64_t{r.Bottom} + dy)};
}

// Computes a*b/c rounded half away from zero. For example, MulDiv(7, 3, 2) gives (21 + 1) / 2 = 11
// and MulDiv(-7, 3, 2) gives -11. Returns -1 when c is 0 or when the result does not fit in 32
// bits.
std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c) {
    if (c == 0) return -1;
    std::int64_t product = static_cast<std::int64_t>(a) * b;
    // Magnitudes are taken in 64 bits, which keeps negating the most negative int32 defined.
    std::int64_t half = (c < 0 ? -static_cast<std::int64_t>(c) : c) / 2;
    bool negative = (product < 0) != (c < 0);
    std::int64_t magnitude = (product < 0 ? -product : product) + half;
    std::int64_t result = magnitude / (c < 0 ? -static_cast<std::int64_t>(c) : c);
    if (negative) result = -result;
    if (result > std::numeric_limits<std::int32_t>::max() || result < std::numeric_limits<std::int32_t>::min()) return -1;
    return static_cast<std::int32_t>(result);
}

}  // namespace wcl
