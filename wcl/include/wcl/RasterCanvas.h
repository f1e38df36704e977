#pragma once

#include <wcl/Bitmap.h>
#include <wcl/Graphics.h>

namespace wcl {

// A canvas that draws pixels into a bitmap. Text comes from the font
// metrics provider's glyphs, blended by their coverage.
class WCL_API TRasterCanvas : public TCanvas {
public:
    explicit TRasterCanvas(TBitmap& target);
    ~TRasterCanvas() override;

    TBitmap& Target() { return target_; }

    void LineTo(std::int32_t x, std::int32_t y) override;
    void FillRect(const TRect& rect) override;
    void FrameRect(const TRect& rect) override;
    void Rectangle(const TRect& rect) override;
    using TCanvas::Rectangle;
    void DrawFocusRect(const TRect& rect) override;
    void TextOut(std::int32_t x, std::int32_t y, std::u16string_view text) override;
    using TCanvas::TextOut;
    void ExtTextOut(std::int32_t x, std::int32_t y, std::uint32_t options, const TRect* rect,
                    std::u16string_view text) override;
    void DrawBitmap(const TRect& dest, const TBitmap& image, const TRect& source,
                    std::span<const std::uint8_t> mask) override;

    // Moves the pixels of area by (dx, dy) (device coordinates), within
    // area's bounds; what the move uncovers keeps its old pixels.
    void MovePixels(const TRect& area, std::int32_t dx, std::int32_t dy);

private:
    TRect DeviceRect(const TRect& logical) const;
    TPoint DevicePoint(TPoint logical) const;
    TRect Visible(const TRect& device) const;
    void FillDevice(const TRect& device, TColor rgb);
    void DrawText(std::int32_t x, std::int32_t y, std::uint32_t options, const TRect* rect, std::u16string_view text);

    TBitmap& target_;
};

}  // namespace wcl
