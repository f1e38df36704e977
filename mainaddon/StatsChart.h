#pragma once

// The statistics chart: every element's value against its byte offset in the
// document, with the means and the deviation as level lines.

#include <cstdint>
#include <span>
#include <string_view>

#include <wcl/Color.h>
#include <wcl/MathImage.h>

#include "StatsData.h"

namespace mainaddon {

// The used values have no range: no element is a number. The search for
// the range starts from the type's bounds, which are no element's values and
// are not to be shown as the range.
class ENoValueRange : public wcl::EMathImageError {
public:
    ENoValueRange();
    ~ENoValueRange() override;
};

// The chart operations the drawing uses, so that a test can record them.
class TStatsChartTarget {
public:
    virtual ~TStatsChartTarget();
    virtual std::int32_t Width() const = 0;
    virtual void SetPenColor(wcl::TColor color) = 0;
    virtual void SetBrushColor(wcl::TColor color) = 0;
    virtual void SetFontColor(wcl::TColor color) = 0;
    virtual void Clear() = 0;
    // Raises when the rectangle cannot be mapped.
    virtual void SetWorld(Extended x1, Extended y1, Extended x2, Extended y2) = 0;
    virtual void DrawAxis(std::string_view xLabel, std::string_view yLabel) = 0;
    virtual void DrawLine(Extended x1, Extended y1, Extended x2, Extended y2) = 0;
    virtual void Repaint() = 0;
};

// The chart component as a target.
class TMathImageTarget : public TStatsChartTarget {
public:
    explicit TMathImageTarget(wcl::TMathImage& image) : image_(image) {}
    std::int32_t Width() const override { return image_.Width(); }
    void SetPenColor(wcl::TColor color) override { image_.PenColor = color; }
    void SetBrushColor(wcl::TColor color) override { image_.BrushColor = color; }
    void SetFontColor(wcl::TColor color) override { image_.FontColor = color; }
    void Clear() override { image_.Clear(); }
    void SetWorld(Extended x1, Extended y1, Extended x2, Extended y2) override { image_.SetWorld(x1, y1, x2, y2); }
    void DrawAxis(std::string_view xLabel, std::string_view yLabel) override { image_.DrawAxis(xLabel, yLabel); }
    void DrawLine(Extended x1, Extended y1, Extended x2, Extended y2) override { image_.DrawLine(x1, y1, x2, y2); }
    void Repaint() override { image_.Repaint(); }

private:
    wcl::TMathImage& image_;
};

constexpr wcl::TColor kChartPenColor = wcl::RGB(128, 0, 0);
constexpr wcl::TColor kArithMeanColor = wcl::RGB(0, 128, 0);
constexpr wcl::TColor kGeoMeanColor = wcl::RGB(0, 0, 255);
constexpr wcl::TColor kStdDevColor = wcl::RGB(0, 128, 128);

struct TChartInput {
    std::span<const std::uint8_t> data;  // the bytes analysed
    std::int32_t type = 0;
    std::int64_t start = 0;  // the document offset of data
    bool usedRange = false;  // the value axis spans the values found, not the type's range
    const TStatResults* results = nullptr;
};

// The value range of the chart. A range of one value is widened around it,
// by 1 or a hundredth of the value, whichever is larger, so that large
// values still make a range. Raises ENoValueRange when the used values are
// asked for and no element is a number.
void ChartValueRange(const TChartInput& input, Extended& low, Extended& high);

// Clears the chart and, when there are elements, draws one bar a pixel
// column from the axis to the element there, then the valid statistics. The
// x axis is the byte offset: element i lies at start + i x element size.
// Raises the target's error when the world cannot be set.
void DrawStatsChart(TStatsChartTarget& chart, const TChartInput& input);

}  // namespace mainaddon
