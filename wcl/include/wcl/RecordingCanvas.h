#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wcl/Graphics.h>

namespace wcl {

// One drawing call as the recording canvas kept it, with the pen, brush and
// font in force at the time. Which fields matter depends on Kind.
struct WCL_API TCanvasOp {
    enum Kind : std::uint8_t {
        LineTo, FillRect, FrameRect, Rectangle, DrawFocusRect, TextOut, ExtTextOut, DrawBitmap,
        SetRightToLeft, SetOrigin, SetClipRect, ClearClipRect,
    };
    Kind kind;
    TRect rect;          // the shape; ExtTextOut: its rectangle (HasRect); DrawBitmap: the destination
    TPoint from, to;     // LineTo: from the pen position to the end point; text: the start in `to`
    std::u16string text;
    std::uint32_t options = 0;
    bool hasRect = false;
    TRect source;        // DrawBitmap: the part of the image
    TSize imageSize;     // DrawBitmap: the whole image
    bool masked = false;
    std::shared_ptr<const TBitmap> image;  // DrawBitmap: a copy, for Replay
    std::vector<std::uint8_t> mask;
    bool on = false;     // SetRightToLeft
    std::int32_t value = 0;  // SetRightToLeft: the mirror width
    TPen pen;
    TBrush brush;
    TFontData font;

    // One line naming the call and what it depends on, for exact tests, e.g.
    //   FillRect (0,0,10,10) brush=clRed
    //   LineTo (0,0)-(5,0) pen=clBlack/1/solid
    //   ExtTextOut (2,3) opaque,clipped (0,0,8,13) "A" font=Courier New/-11/clWindowText brush=clWindow
    std::string ToString() const;
};

// A canvas that draws nothing and keeps the list of calls; text is measured
// with the canvas's metrics, so tests give it fixed ones.
class WCL_API TRecordingCanvas : public TCanvas {
public:
    TRecordingCanvas();
    explicit TRecordingCanvas(std::shared_ptr<TFontMetrics> metrics);
    ~TRecordingCanvas() override;

    const std::vector<TCanvasOp>& Ops() const { return ops_; }
    // Every operation's ToString, in order.
    std::vector<std::string> Lines() const;
    void Clear() { ops_.clear(); }
    // Draws every kept call again on another canvas, with the pen, brush and
    // font it had.
    void Replay(TCanvas& canvas) const;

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
    void SetRightToLeft(bool rightToLeft, std::int32_t width) override;
    void SetOrigin(TPoint origin) override;
    void SetClipRect(const TRect& rect) override;
    void ClearClipRect() override;

private:
    TCanvasOp& Add(TCanvasOp::Kind kind);
    std::vector<TCanvasOp> ops_;
};

}  // namespace wcl
