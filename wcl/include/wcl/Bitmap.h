#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <wcl/Color.h>
#include <wcl/Export.h>
#include <wcl/Geometry.h>

namespace wcl {

class TCanvas;
class TRasterCanvas;

enum TTransparentMode : std::uint8_t { tmAuto, tmFixed };

// A picture of 32-bit pixels, each an RGB colour with red in the low byte
// (the TColor layout). Pixels that a resize adds are white.
class WCL_API TBitmap {
public:
    TBitmap();
    TBitmap(std::int32_t width, std::int32_t height);
    // Copies the pixels and the transparency settings, not the canvas or OnChange.
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    ~TBitmap();

    std::int32_t Width() const { return width_; }
    std::int32_t Height() const { return height_; }
    bool Empty() const { return width_ == 0 || height_ == 0; }
    // Keeps the pixels that still fit at their places. A negative size raises
    // EInvalidGraphic, as does one beyond MaxSide on a side or MaxPixels in all.
    void SetSize(std::int32_t width, std::int32_t height);
    void SetWidth(std::int32_t width) { SetSize(width, height_); }
    void SetHeight(std::int32_t height) { SetSize(width_, height); }
    static constexpr std::int32_t MaxSide = 32768;
    static constexpr std::int64_t MaxPixels = std::int64_t{1} << 26;

    // clNone outside the bitmap.
    TColor Pixel(std::int32_t x, std::int32_t y) const;
    // Ignored outside the bitmap; system colours are resolved.
    void SetPixel(std::int32_t x, std::int32_t y, TColor color);
    std::span<const std::uint32_t> Pixels() const { return pixels_; }
    std::span<std::uint32_t> Pixels() { return pixels_; }
    void Fill(TColor color);

    // The canvas that draws on this bitmap, made on first use.
    TCanvas& Canvas();
    TRasterCanvas& RasterCanvas();

    // Transparency when the bitmap is drawn: with tmAuto the transparent
    // colour is that of the lower-left pixel.
    bool Transparent = false;
    TTransparentMode TransparentMode = tmAuto;
    TColor TransparentColor() const;
    // Fixes the transparent colour (TransparentMode becomes tmFixed).
    void SetTransparentColor(TColor color);

    // Called after the pixels or the size changed through this object or its canvas.
    std::function<void()> OnChange;
    void Changed();

    void Assign(const TBitmap& other) { *this = other; }
    // Reads a BMP (1, 4, 8, 24 or 32 bits a pixel, uncompressed) or PNG image;
    // raises EInvalidGraphic for anything else and leaves the bitmap as it was.
    void LoadFromBytes(std::span<const std::uint8_t> bytes);
    void LoadFromFile(const std::string& fileName);
    // The named bitmap of a registered module (Module::FindBitmap); raises
    // EResNotFound when the module or the bitmap is not there.
    void LoadFromResourceName(const void* module, std::string_view name);
    // Writes the picture as a PNG file; raises EInOutError when it cannot.
    void SaveToPngFile(const std::string& fileName) const;

private:
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::vector<std::uint32_t> pixels_;
    TColor transparentColor_ = clNone;
    std::unique_ptr<TRasterCanvas> canvas_;
};

// Image decoders and encoders used by TBitmap, for callers holding bytes.
WCL_API TBitmap DecodeBmp(std::span<const std::uint8_t> bytes);
// A device-independent bitmap as stored in a metafile or a .bmp file after
// its file header: a 40-byte header, then 24-bit rows from the bottom up.
WCL_API std::vector<std::uint8_t> EncodeDib24(const TBitmap& bitmap);

}  // namespace wcl
