#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <wcl/Bitmap.h>
#include <wcl/Export.h>

namespace wcl {

// PNG through libpng. Decoding composes partly transparent pixels on the
// button-face colour (the bitmap has no alpha channel); bad data raises
// EInvalidGraphic.
WCL_API TBitmap DecodePng(std::span<const std::uint8_t> bytes);
WCL_API std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap);
WCL_API bool IsPng(std::span<const std::uint8_t> bytes);
// Raises EInOutError ("Cannot create file ...") when the file cannot be written.
WCL_API void WritePngFile(const TBitmap& bitmap, const std::string& fileName);

}  // namespace wcl
