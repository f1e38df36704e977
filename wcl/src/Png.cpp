/*
 * Reads and writes PNG through libpng's simplified interface, converting between packed RGB rows
 * and TBitmap pixels that hold red in the low byte, green next and blue in bits 16 to 23. Decoding
 * drops alpha by blending onto the button face color, and encoding writes plain RGB. IsPng checks
 * only the eight-byte signature.
 */
#include <wcl/Png.h>

#include <png.h>

#include <cstring>

#include <wcl/Exception.h>
#include <wcl/Graphics.h>
#include <wcl/RegularFile.h>

namespace wcl {

// The simplified libpng interface reports errors through its image record,
// so no error jump crosses C++ frames.

bool IsPng(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

TBitmap DecodePng(std::span<const std::uint8_t> bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw EInvalidGraphic(std::string("Invalid PNG image: ") + image.message);
    // The size is checked before any pixel buffer is allocated, with the product taken in 64 bits
    // so it cannot wrap. The header has already been read, so the image is freed before throwing.
    if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(TBitmap::MaxSide) ||
        image.height > static_cast<png_uint_32>(TBitmap::MaxSide) ||
        static_cast<std::int64_t>(image.width) * image.height > TBitmap::MaxPixels) {
        png_image_free(&image);
        throw EInvalidGraphic("Invalid PNG image: unsupported size");
    }
    image.format = PNG_FORMAT_RGB;
    TColor face = ColorToRGB(clBtnFace);
    png_color background{GetRValue(face), GetGValue(face), GetBValue(face)};
    // Sized for tightly packed rows of three bytes per pixel, matching the row stride of 0 passed
    // below.
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, &background, rgb.data(), 0, nullptr))
        throw EInvalidGraphic(std::string("Invalid PNG image: ") + image.message);
    TBitmap bitmap(static_cast<std::int32_t>(image.width), static_cast<std::int32_t>(image.height));
    auto pixels = bitmap.Pixels();
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint32_t>(rgb[3 * i] | (rgb[3 * i + 1] << 8) | (rgb[3 * i + 2] << 16));
    return bitmap;
}

std::vector<std::uint8_t> EncodePng(const TBitmap& bitmap) {
    if (bitmap.Empty()) throw EInvalidGraphic("Cannot write an empty bitmap as PNG");
    std::vector<std::uint8_t> rgb;
    rgb.reserve(bitmap.Pixels().size() * 3);
    for (std::uint32_t p : bitmap.Pixels()) {
        rgb.push_back(static_cast<std::uint8_t>(p));
        rgb.push_back(static_cast<std::uint8_t>(p >> 8));
        rgb.push_back(static_cast<std::uint8_t>(p >> 16));
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(bitmap.Width());
    image.height = static_cast<png_uint_32>(bitmap.Height());
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // A first call with no buffer only reports the needed size. The second call writes the data,
    // and out is then cut to the size actually written.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr))
        throw EInvalidGraphic(std::string("Cannot encode PNG: ") + image.message);
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgb.data(), 0, nullptr))
        throw EInvalidGraphic(std::string("Cannot encode PNG: ") + image.message);
    out.resize(size);
    return out;
}

void WritePngFile(const TBitmap& bitmap, const std::string& fileName) {
    // Encoding finishes before the file is touched, so an encoding error leaves any existing file
    // as it was.
    const std::vector<std::uint8_t> bytes = EncodePng(bitmap);
    WriteFileReplacing(fileName, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace wcl
