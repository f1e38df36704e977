#pragma once

#include <cstdint>

#include <wcl/Export.h>

namespace wcl {

struct TPoint {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

// A point that sums of 32-bit positions make: wide enough that no chain of
// them overflows.
struct TPoint64 {
    std::int64_t X = 0;
    std::int64_t Y = 0;
    friend constexpr bool operator==(const TPoint64&, const TPoint64&) = default;
};

// A coordinate held to the 32-bit range.
constexpr std::int32_t SaturateCoordinate(std::int64_t value) {
    return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(value);
}
constexpr TPoint SaturatePoint(TPoint64 p) { return {SaturateCoordinate(p.X), SaturateCoordinate(p.Y)}; }

struct TSize {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

// A rectangle as the window system uses it: Left and Top belong to it, Right
// and Bottom do not, so Right - Left is its width.
struct TRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    constexpr std::int32_t Width() const { return Right - Left; }
    constexpr std::int32_t Height() const { return Bottom - Top; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    constexpr TPoint TopLeft() const { return {Left, Top}; }
    constexpr TPoint BottomRight() const { return {Right, Bottom}; }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

constexpr TPoint Point(std::int32_t x, std::int32_t y) { return {x, y}; }
constexpr TRect Rect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    return {left, top, right, bottom};
}
constexpr TRect Bounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    return {left, top, left + width, top + height};
}

// The common part of a and b; (0, 0, 0, 0) when they do not overlap.
WCL_API TRect IntersectRect(const TRect& a, const TRect& b);
// The smallest rectangle holding both; an empty rectangle adds nothing.
WCL_API TRect UnionRect(const TRect& a, const TRect& b);
// These two hold their results to the 32-bit range, so that a far offset (a
// scroll by a whole range) cannot wrap around.
WCL_API TRect OffsetRect(const TRect& r, std::int32_t dx, std::int32_t dy);
WCL_API TRect InflateRect(const TRect& r, std::int32_t dx, std::int32_t dy);

// a * b / c with a 64-bit intermediate, rounded half away from zero; -1 when
// c is 0 or the result does not fit in 32 bits.
WCL_API std::int32_t MulDiv(std::int32_t a, std::int32_t b, std::int32_t c);

}  // namespace wcl
