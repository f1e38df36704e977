#include "StatsChart.h"

#include <algorithm>
#include <cmath>

namespace mainaddon {

TStatsChartTarget::~TStatsChartTarget() = default;

ENoValueRange::ENoValueRange()
    : wcl::EMathImageError("No element of this type is a number, so the used values have no range.") {}
ENoValueRange::~ENoValueRange() = default;

void ChartValueRange(const TChartInput& input, Extended& low, Extended& high) {
    if (input.usedRange) {
        ElementRange(input.data, input.type, low, high);
        // The search found no number: what it holds are the bounds it started
        // from, which no element has, so they are not offered as a range.
        if (!(low <= high)) throw ENoValueRange();
    } else {
        const TDataType& info = DataTypes()[static_cast<std::size_t>(input.type)];
        low = info.Min;
        high = info.Max;
    }
    if (low == high) {
        // A fixed step of 1 vanishes in the rounding of large values.
        Extended delta = std::max(1.0L, std::fabs(low) / 100);
        low -= delta;
        high += delta;
    }
}

void DrawStatsChart(TStatsChartTarget& chart, const TChartInput& input) {
    chart.SetPenColor(kChartPenColor);
    chart.SetBrushColor(wcl::clWhite);
    chart.Clear();
    const std::int32_t size = DataTypes()[static_cast<std::size_t>(input.type)].Size;
    const std::int64_t n = static_cast<std::int64_t>(input.data.size()) / size;
    if (n == 0) return;

    Extended low, high;
    ChartValueRange(input, low, high);
    const Extended x0 = static_cast<Extended>(input.start);
    const Extended span = static_cast<Extended>(n) * size;
    chart.SetWorld(x0, low, x0 + span, high);
    chart.SetFontColor(wcl::clBlack);
    chart.DrawAxis("Pos", "Val");

    const std::int32_t width = chart.Width();
    for (std::int32_t c = 0; c < width; ++c) {
        Extended g = static_cast<Extended>(n) * c / width;
        auto k = std::min<std::int64_t>(static_cast<std::int64_t>(std::nearbyint(g)), n - 1);
        Extended x = x0 + g * size;
        chart.DrawLine(x, 0, x, ElementValue(input.data.data() + k * size, input.type));
    }

    if (input.results) {
        const std::pair<const TStatValue*, wcl::TColor> lines[] = {
            {&input.results->ArithMean, kArithMeanColor},
            {&input.results->GeoMean, kGeoMeanColor},
            {&input.results->StdDev, kStdDevColor},
        };
        for (const auto& [value, color] : lines) {
            if (!value->Valid) continue;
            chart.SetPenColor(color);
            try {
                chart.DrawLine(x0, value->Value, x0 + span, value->Value);
            } catch (const wcl::Exception&) {
                // A level the world cannot show is left out; the chart stands without it.
            }
        }
    }
    chart.Repaint();
}

}  // namespace mainaddon
