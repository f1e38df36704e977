#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <wcl/Bitmap.h>
#include <wcl/Color.h>
#include <wcl/Exception.h>
#include <wcl/Export.h>
#include <wcl/Geometry.h>

namespace wcl {

// A world rectangle the chart cannot map: empty, reversed or not finite.
class WCL_API EMathImageError : public Exception {
public:
    using Exception::Exception;
    ~EMathImageError() override;
};

// A 2-D chart drawn into a picture: a world rectangle mapped onto a plot
// area (the picture less room for the axis labels), axes with tick labels
// and names, and lines in world coordinates clipped to the world. World
// values are extended precision, so every range of the statistics' data
// types fits.
class WCL_API TMathImage {
public:
    using Real = long double;

    explicit TMathImage(std::int32_t width = 200, std::int32_t height = 150);

    std::int32_t Width() const { return picture_.Width(); }
    std::int32_t Height() const { return picture_.Height(); }
    // A new size clears the picture to the brush colour.
    void SetSize(std::int32_t width, std::int32_t height);

    TColor PenColor = clBlack;
    TColor BrushColor = clWhite;
    TColor FontColor = clBlack;

    // Fills the picture with the brush colour.
    void Clear();
    // Sets the world: x from x1 to x2, y from y1 to y2. Raises
    // EMathImageError, and keeps the world it had, unless x1 < x2 and y1 < y2
    // with every value and both spans finite.
    void SetWorld(Real x1, Real y1, Real x2, Real y2);
    Real WorldX1() const { return x1_; }
    Real WorldY1() const { return y1_; }
    Real WorldX2() const { return x2_; }
    Real WorldY2() const { return y2_; }
    // The pixels the world maps to (right and bottom excluded).
    TRect PlotArea() const;
    // The pixel of a world point (not clipped).
    TPoint WorldToPixel(Real x, Real y) const;

    // The axes (through 0 where the world holds it, else along the plot
    // area's left and bottom edges) in the pen colour, with tick labels and
    // the two axis names in the font colour.
    void DrawAxis(std::string_view xLabel, std::string_view yLabel);
    // A line between two world points, both ends included, in the pen
    // colour; the part outside the world is cut off, and a line with a value
    // that is not a number draws nothing.
    void DrawLine(Real x1, Real y1, Real x2, Real y2);
    // Tells the owner that the picture changed (OnRepaint).
    void Repaint();
    std::function<void()> OnRepaint;

    const TBitmap& Bitmap() const { return picture_; }

    // The tick values SetWorld chose, for the axis labels.
    const std::vector<Real>& XTicks() const { return xTicks_; }
    const std::vector<Real>& YTicks() const { return yTicks_; }

private:
    void Layout();
    void PixelLine(TPoint a, TPoint b, TColor color);

    TBitmap picture_;
    Real x1_ = 0, y1_ = 0, x2_ = 1, y2_ = 1;
    std::vector<Real> xTicks_, yTicks_;
    TRect plot_;
};

}  // namespace wcl
