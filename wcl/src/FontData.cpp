#include <wcl/FontData.h>

#include <wcl/Geometry.h>

namespace wcl {

std::int32_t TFontData::Size() const { return -MulDiv(Height, 72, ScreenPixelsPerInch); }

void TFontData::SetSize(std::int32_t points) {
    // -INT32_MIN has no 32-bit value; a size that large is refused by the
    // font's setter, and held to the nearest height here.
    const std::int32_t pixels = MulDiv(points, ScreenPixelsPerInch, 72);
    Height = pixels == INT32_MIN ? INT32_MAX : -pixels;
}

}  // namespace wcl
