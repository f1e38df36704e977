/*
 * Draws a chart into an off-screen picture by mapping a rectangle of real world coordinates onto a
 * plot area inside that picture, with axes, tick marks and labels around it. SetSize and SetWorld
 * both end in Layout, which recomputes the ticks from the world range and measures label text to
 * place the plot rectangle. WorldToPixel relies on that rectangle, so DrawAxis and DrawLine use
 * whatever mapping the last Layout left. DrawLine clips segments to the world rectangle before any
 * stroking, and PixelLine does all the actual drawing. Repaint does nothing but call OnRepaint,
 * leaving the refresh to whoever set it.
 */
#include <wcl/MathImage.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <wcl/CodePages.h>
#include <wcl/RasterCanvas.h>

#include "ClipSegment.h"

namespace wcl {

EMathImageError::~EMathImageError() = default;

namespace {

using Real = TMathImage::Real;

constexpr std::int32_t kTick = 4;
constexpr std::size_t kMaxTicks = 12;

// About five ticks at 1, 2 or 5 times a power of ten.
std::vector<Real> NiceTicks(Real low, Real high) {
    // Aims for five intervals. Example: NiceTicks(0, 7) gives rough 1.4 and power 1, so step
    // becomes 2 (1 is below 1.4). The ticks are then 0, 2, 4 and 6, and 8 stops the loop because
    // it passes 7.
    Real rough = (high - low) / 5;
    // A zero, reversed, NaN or infinite span falls back to the two ends, so the list is never
    // empty; Layout reads xTicks_.back().
    if (!(rough > 0) || !std::isfinite(rough)) return {low, high};
    // The largest power of ten not above rough. Factor 10 always reaches rough, because rough is
    // below ten times this power.
    Real power = std::pow(10.0L, std::floor(std::log10(rough)));
    Real step = power;
    for (Real factor : {1.0L, 2.0L, 5.0L, 10.0L}) {
        step = factor * power;
        if (step >= rough) break;
    }
    std::vector<Real> ticks;
    // The smallest multiple of step at or above low. For low -3 and step 2, ceil(-1.5) is -1, so
    // the first tick is -2.
    Real first = std::ceil(low / step) * step;
    // Stops after at most kMaxTicks values, past high, or on an overflowing value.
    for (std::size_t i = 0; ticks.size() < kMaxTicks; ++i) {
        Real v = first + static_cast<Real>(i) * step;
        if (v > high || !std::isfinite(v)) break;
        // A step lost against a huge offset would repeat the same value.
        if (!ticks.empty() && v == ticks.back()) break;
        // Values within a billionth of a step of zero become exactly 0, so rounding residue such
        // as 1e-17 is not printed as a label.
        ticks.push_back(std::fabs(v) < step * 1e-9L ? 0 : v);
    }
    if (ticks.empty()) ticks = {low, high};
    return ticks;
}

std::string TickText(Real v) {
    char text[64];
    // Six significant digits in %g form, which switches to exponent notation for very large or
    // small magnitudes.
    std::snprintf(text, sizeof text, "%.6Lg", v);
    return text;
}

}  // namespace

TMathImage::TMathImage(std::int32_t width, std::int32_t height) {
    SetSize(width, height);
}

// Negative sizes are clamped to zero. Clear runs last, so resizing always wipes the picture to
// BrushColor.
void TMathImage::SetSize(std::int32_t width, std::int32_t height) {
    picture_.SetSize(std::max(0, width), std::max(0, height));
    Layout();
    Clear();
}

void TMathImage::Clear() { picture_.Fill(BrushColor); }

void TMathImage::SetWorld(Real x1, Real y1, Real x2, Real y2) {
    // The differences are checked as well, because two finite ends can still have a span that
    // overflows.
    bool finite = std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2) &&
                  std::isfinite(x2 - x1) && std::isfinite(y2 - y1);
    // Equal or reversed ends are rejected. The throw comes before any assignment, so the old world
    // stays in force.
    if (!finite || !(x1 < x2) || !(y1 < y2))
        throw EMathImageError("Invalid world rectangle: x from " + TickText(x1) + " to " + TickText(x2) +
                              ", y from " + TickText(y1) + " to " + TickText(y2));
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    Layout();
}

// Recomputes ticks and plot margins. This must run after any change of size or world, because
// DrawAxis and WorldToPixel read xTicks_, yTicks_ and plot_.
void TMathImage::Layout() {
    xTicks_ = NiceTicks(x1_, x2_);
    yTicks_ = NiceTicks(y1_, y2_);
    TCanvas& canvas = picture_.Canvas();
    canvas.Font().Color = FontColor;
    std::int32_t textHeight = canvas.TextHeight(std::string_view("0"));
    std::int32_t labelWidth = 0;
    for (Real v : yTicks_) labelWidth = std::max(labelWidth, canvas.TextWidth(TickText(v)));
    std::int32_t lastXLabel = canvas.TextWidth(TickText(xTicks_.back()));
    // The left margin fits the widest y label plus a tick. The top margin leaves a text line for
    // the y-axis label, and the bottom one leaves a text line plus a tick for the x labels. The
    // right margin fits half the last x label or the width of "Pos", whichever is wider.
    TRect plot{labelWidth + kTick + 4, textHeight + 4, Width() - std::max(lastXLabel / 2, canvas.TextWidth(std::string_view("Pos"))) - 8,
               Height() - textHeight - kTick - 4};
    // A picture too small for labels maps the world onto all of it.
    plot_ = plot.Width() < 10 || plot.Height() < 10 ? TRect{0, 0, Width(), Height()} : plot;
}

TRect TMathImage::PlotArea() const { return plot_; }

TPoint TMathImage::WorldToPixel(Real x, Real y) const {
    // fx runs from 0 at x1_ to 1 at x2_. Example: plot Left 40, width 101, world 0 to 10 and x = 5
    // give 40 + 0.5 * 100 = 90.
    Real fx = (x - x1_) / (x2_ - x1_);
    Real fy = (y - y1_) / (y2_ - y1_);
    Real px = plot_.Left + fx * (plot_.Width() - 1);
    // Y is flipped, so y1_ lands on the bottom row Bottom - 1 and y2_ lands on Top.
    Real py = plot_.Bottom - 1 - fy * (plot_.Height() - 1);
    auto toPixel = [](Real v) {
        // Far-off points are clamped before rounding so the result fits in 32 bits.
        v = std::clamp(v, -1.0e9L, 1.0e9L);
        return static_cast<std::int32_t>(std::lround(v));
    };
    return {toPixel(px), toPixel(py)};
}

void TMathImage::PixelLine(TPoint a, TPoint b, TColor color) {
    TCanvas& canvas = picture_.Canvas();
    canvas.Pen().Color = color;
    canvas.Pen().Style = psSolid;
    canvas.Pen().Width = 1;
    canvas.MoveTo(a.X, a.Y);
    canvas.LineTo(b.X, b.Y);
    picture_.SetPixel(b.X, b.Y, color);  // the end point belongs to a chart line
}

void TMathImage::DrawAxis(std::string_view xLabel, std::string_view yLabel) {
    TCanvas& canvas = picture_.Canvas();
    canvas.Font().Color = FontColor;
    canvas.Brush().Style = bsClear;
    std::int32_t textHeight = canvas.TextHeight(std::string_view("0"));
    // The axes cross at zero when zero lies in the world range; otherwise they cross at the bottom
    // or left edge.
    Real axisY = (y1_ <= 0 && 0 <= y2_) ? 0 : y1_;
    Real axisX = (x1_ <= 0 && 0 <= x2_) ? 0 : x1_;
    TPoint origin = WorldToPixel(axisX, axisY);
    PixelLine({plot_.Left, origin.Y}, {plot_.Right - 1, origin.Y}, PenColor);
    PixelLine({origin.X, plot_.Top}, {origin.X, plot_.Bottom - 1}, PenColor);
    for (Real v : xTicks_) {
        TPoint p = WorldToPixel(v, y1_);
        // X tick marks hang below the plot, and their labels are centred under them.
        PixelLine({p.X, plot_.Bottom}, {p.X, plot_.Bottom + kTick - 1}, PenColor);
        std::string text = TickText(v);
        canvas.TextOut(p.X - canvas.TextWidth(text) / 2, plot_.Bottom + kTick, text);
    }
    for (Real v : yTicks_) {
        TPoint p = WorldToPixel(x1_, v);
        PixelLine({plot_.Left - kTick, p.Y}, {plot_.Left - 1, p.Y}, PenColor);
        std::string text = TickText(v);
        // Y labels are right-aligned against the tick and centred on it vertically.
        canvas.TextOut(plot_.Left - kTick - 2 - canvas.TextWidth(text), p.Y - textHeight / 2, text);
    }
    // The x-axis label sits right of the plot at axis height. The y-axis label sits above the plot
    // and is kept on the picture at top 0.
    canvas.TextOut(plot_.Right + 4, origin.Y - textHeight / 2, xLabel);
    canvas.TextOut(origin.X + 4, std::max(0, plot_.Top - textHeight - 2), yLabel);
    // Restores the solid brush, since bsClear was set only so the text is drawn without a
    // background.
    canvas.Brush().Style = bsSolid;
}

void TMathImage::DrawLine(Real x1, Real y1, Real x2, Real y2) {
    // Liang-Barsky clipping against the world rectangle.
    Real dx = x2 - x1, dy = y2 - y1;
    // Segments with a non-finite end or length draw nothing.
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(dx) || !std::isfinite(dy)) return;
    Real t0, t1;
    // Segments entirely outside draw nothing. The drawn ends are the points at t0 and t1 along the
    // segment.
    if (!detail::ClipSegment(x1, y1, dx, dy, x1_, y1_, x2_, y2_, t0, t1)) return;
    TPoint a = WorldToPixel(x1 + t0 * dx, y1 + t0 * dy);
    TPoint b = WorldToPixel(x1 + t1 * dx, y1 + t1 * dy);
    PixelLine(a, b, PenColor);
}

void TMathImage::Repaint() {
    if (OnRepaint) OnRepaint();
}

}  // namespace wcl
