#include <wcl/FontData.h>

#include <wcl/Geometry.h>

namespace wcl {

std::int32_t TFontData::Size() const { return -MulDiv(Height, 72, ScreenPixelsPerInch); }

void TFontData::SetSize(std::int32_t points) { Height = -MulDiv(points, ScreenPixelsPerInch, 72); }

}  // namespace wcl
