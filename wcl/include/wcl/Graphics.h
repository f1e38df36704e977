#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include <wcl/Color.h>
#include <wcl/Exception.h>
#include <wcl/Export.h>
#include <wcl/FontData.h>
#include <wcl/FontMetrics.h>
#include <wcl/Geometry.h>

namespace wcl {

class TBitmap;

// A picture that cannot be read or made: a damaged image file, a bitmap
// that has no pixels, a missing font file.
class WCL_API EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
    ~EInvalidGraphic() override;
};

enum TPenStyle : std::uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

struct TPen {
    TColor Color = clBlack;
    std::int32_t Width = 1;
    TPenStyle Style = psSolid;
    friend bool operator==(const TPen&, const TPen&) = default;
};

// bsClear is the hollow brush: shapes are not filled and text has no background.
enum TBrushStyle : std::uint8_t { bsSolid, bsClear };

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
    friend bool operator==(const TBrush&, const TBrush&) = default;
};

// Options of ExtTextOut.
constexpr std::uint32_t ETO_OPAQUE = 2;   // fill the rectangle with the brush colour first
constexpr std::uint32_t ETO_CLIPPED = 4;  // draw nothing outside the rectangle

// A drawing surface. The conventions are the window system's: a rectangle
// covers its left and top edges but not its right and bottom ones; LineTo
// draws up to its end point, not including it; text is placed by the top-left
// corner of its cell; DrawFocusRect inverts a dotted outline, so drawing it
// twice restores the picture.
//
// Coordinates are logical: the canvas maps them to its device by the origin
// (for painting a child at its place in a parent's picture) and, for
// right-to-left painting, by mirroring (x becomes MirrorWidth - x, so the
// logical rectangle [l, r) covers the device columns [W - r, W - l); text
// runs left to right from the mirrored start of its box).
class WCL_API TCanvas {
public:
    TCanvas();
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TPen& Pen() { return pen_; }
    TBrush& Brush() { return brush_; }
    TFontData& Font() { return font_; }
    const TPen& Pen() const { return pen_; }
    const TBrush& Brush() const { return brush_; }
    const TFontData& Font() const { return font_; }
    TPoint PenPos() const { return penPos_; }

    void MoveTo(std::int32_t x, std::int32_t y) { penPos_ = {x, y}; }
    // A line in the pen from the pen position to (x, y), end point excluded;
    // the pen position becomes (x, y).
    virtual void LineTo(std::int32_t x, std::int32_t y) = 0;
    // Fills with the brush (nothing with a hollow brush).
    virtual void FillRect(const TRect& rect) = 0;
    // A one-pixel frame in the brush colour, inside the rectangle.
    virtual void FrameRect(const TRect& rect) = 0;
    // An outline in the pen on the rectangle's inner edge, filled with the brush.
    virtual void Rectangle(const TRect& rect) = 0;
    void Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
        Rectangle(TRect{left, top, right, bottom});
    }
    virtual void DrawFocusRect(const TRect& rect) = 0;

    // Text at (x, y) in the font's colour; on the brush colour unless the
    // brush is hollow.
    virtual void TextOut(std::int32_t x, std::int32_t y, std::u16string_view text) = 0;
    void TextOut(std::int32_t x, std::int32_t y, std::string_view utf8);
    // Text with the options ETO_OPAQUE and ETO_CLIPPED about rect (which may
    // be null without options); the background of the text cells as TextOut.
    virtual void ExtTextOut(std::int32_t x, std::int32_t y, std::uint32_t options, const TRect* rect,
                            std::u16string_view text) = 0;
    // Text clipped to rect, on the brush colour over the whole of rect unless
    // the brush is hollow.
    void TextRect(const TRect& rect, std::int32_t x, std::int32_t y, std::u16string_view text);
    void TextRect(const TRect& rect, std::int32_t x, std::int32_t y, std::string_view utf8);

    TSize TextExtent(std::u16string_view text) const;
    std::int32_t TextWidth(std::u16string_view text) const { return TextExtent(text).cx; }
    std::int32_t TextHeight(std::u16string_view text) const { return TextExtent(text).cy; }
    std::int32_t TextWidth(std::string_view utf8) const;
    std::int32_t TextHeight(std::string_view utf8) const;
    TTextMetric TextMetrics() const;

    // A bitmap at (x, y), leaving its transparent colour out when it is marked transparent.
    void Draw(std::int32_t x, std::int32_t y, const TBitmap& bitmap);
    // A bitmap stretched (or shrunk) to fill rect.
    void StretchDraw(const TRect& rect, const TBitmap& bitmap);
    // The part source of image, scaled to dest; where a mask is given (one
    // byte a pixel of image, nonzero = leave out) those pixels are not drawn.
    virtual void DrawBitmap(const TRect& dest, const TBitmap& image, const TRect& source,
                            std::span<const std::uint8_t> mask) = 0;

    // Mapping and clipping (in logical coordinates, before the origin).
    virtual void SetRightToLeft(bool rightToLeft, std::int32_t width);
    bool RightToLeft() const { return rightToLeft_; }
    std::int32_t MirrorWidth() const { return mirrorWidth_; }
    virtual void SetOrigin(TPoint origin);
    TPoint Origin() const { return origin_; }
    // Drawing is limited to rect (device coordinates); ClearClipRect lifts the limit.
    virtual void SetClipRect(const TRect& rect);
    virtual void ClearClipRect();
    bool HasClipRect() const { return hasClip_; }
    const TRect& ClipRect() const { return clip_; }

    // The metrics this canvas measures with: its own when set, else the process's.
    void SetFontMetrics(std::shared_ptr<TFontMetrics> metrics) { metrics_ = std::move(metrics); }
    TFontMetrics& Metrics() const;

protected:
    void SetPenPos(TPoint p) { penPos_ = p; }

private:
    TPen pen_;
    TBrush brush_;
    TFontData font_;
    TPoint penPos_;
    bool rightToLeft_ = false;
    std::int32_t mirrorWidth_ = 0;
    TPoint origin_;
    bool hasClip_ = false;
    TRect clip_;
    std::shared_ptr<TFontMetrics> metrics_;
};

}  // namespace wcl
