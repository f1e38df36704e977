/*
 * Tests TMathImage's world rectangle checks, its line clipping, and its axis ticks, labels and
 * repaint callback. The fixture installs a TFixedFontMetrics and restores the earlier metrics
 * afterwards, so label drawing does not depend on what other tests set.
 */
#include <gtest/gtest.h>

#include <limits>

#include <wcl/FontMetrics.h>
#include <wcl/MathImage.h>

using namespace wcl;

namespace {
class MathImageTest : public testing::Test {
protected:
    // SetFontMetrics hands back the metrics it replaced, and TearDown puts them back.
    void SetUp() override { previous_ = SetFontMetrics(std::make_shared<TFixedFontMetrics>()); }
    void TearDown() override { SetFontMetrics(previous_); }
    std::shared_ptr<TFontMetrics> previous_;
};
}  // namespace

TEST_F(MathImageTest, WorldRectangleMustBeValid) {
    TMathImage chart(200, 100);
    chart.SetWorld(0, -1, 10, 1);
    using R = TMathImage::Real;
    const R inf = std::numeric_limits<R>::infinity();
    const R nan = std::numeric_limits<R>::quiet_NaN();
    // The cases are x1 = x2, y1 = y2, x1 > x2, y1 > y2, an infinite bound and a NaN bound.
    const R cases[][4] = {{0, 0, 0, 1}, {0, 0, 1, 0}, {5, 0, 1, 1}, {0, 1, 1, 0}, {0, 0, inf, 1}, {nan, 0, 1, 1}};
    for (const auto& c : cases) EXPECT_THROW(chart.SetWorld(c[0], c[1], c[2], c[3]), EMathImageError);
    EXPECT_EQ(chart.WorldX2(), 10);  // the old world stays
    // The widest range of the statistics' types fits (extended precision).
    EXPECT_NO_THROW(chart.SetWorld(0, -4.0e4931L, 1, 4.0e4931L));
}

TEST_F(MathImageTest, LinesAreClippedToTheWorld) {
    TMathImage chart(200, 120);
    chart.PenColor = clMaroon;
    chart.Clear();
    chart.SetWorld(0, 0, 100, 10);
    TRect plot = chart.PlotArea();
    ASSERT_FALSE(plot.IsEmpty());
    // The world's corners land on the plot's bottom-left and top-right pixels. Bottom and Right
    // lie just outside the plot.
    EXPECT_EQ(chart.WorldToPixel(0, 0), Point(plot.Left, plot.Bottom - 1));
    EXPECT_EQ(chart.WorldToPixel(100, 10), Point(plot.Right - 1, plot.Top));
    // A bar that runs far beyond the top stops at the plot's top row.
    chart.DrawLine(50, 0, 50, 1000);
    TPoint base = chart.WorldToPixel(50, 0);
    EXPECT_EQ(chart.Bitmap().Pixel(base.X, base.Y), clMaroon);
    EXPECT_EQ(chart.Bitmap().Pixel(base.X, plot.Top), clMaroon);
    EXPECT_EQ(chart.Bitmap().Pixel(base.X, plot.Top - 1), clWhite);
    // Entirely outside, or not a number: nothing.
    chart.DrawLine(200, 0, 300, 5);
    chart.DrawLine(10, std::numeric_limits<TMathImage::Real>::quiet_NaN(), 10, 5);
    std::size_t inked = 0;
    // Only the clipped bar is inked, one pixel per plot row from the bottom row to the top row, so
    // the count is plot.Height().
    for (std::uint32_t p : chart.Bitmap().Pixels()) inked += p != 0xFFFFFF;
    EXPECT_EQ(inked, static_cast<std::size_t>(plot.Height()));
}

TEST_F(MathImageTest, AxesWithTicksAndLabels) {
    TMathImage chart(300, 200);
    chart.SetWorld(0, -128, 1000, 127);
    // Over 0..1000 the x ticks fall every 200. The y ticks begin at -100, the first round step
    // inside -128.
    EXPECT_EQ(chart.XTicks(), (std::vector<TMathImage::Real>{0, 200, 400, 600, 800, 1000}));
    EXPECT_EQ(chart.YTicks().front(), -100);
    chart.FontColor = clBlack;
    chart.PenColor = clMaroon;
    chart.DrawAxis("Pos", "Val");
    TPoint origin = chart.WorldToPixel(0, 0);
    EXPECT_EQ(chart.Bitmap().Pixel(origin.X + 10, origin.Y), clMaroon);  // the x axis at y = 0
    bool text = false;
    // With FontColor black, any pixel equal to 0 is label text.
    for (std::uint32_t p : chart.Bitmap().Pixels()) text = text || p == 0;
    EXPECT_TRUE(text);
    int repaints = 0;
    chart.OnRepaint = [&] { ++repaints; };
    chart.Repaint();
    EXPECT_EQ(repaints, 1);
}
