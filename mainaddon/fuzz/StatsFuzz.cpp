// The statistics over any document bytes: the first byte picks the data type
// and the chart's scaling, the rest is the document. Every element type is
// read, counted, summed, charted, and the bytes written into a report
// paragraph, whose groups must stay balanced.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>

#include <wcl/FontData.h>
#include <wcl/FontMetrics.h>
#include <wcl/MathImage.h>

#include "../CtrlToRTF.h"
#include "../StatsChart.h"
#include "../StatsData.h"
#include "../tests/RtfGroups.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // No font files: fixed metrics.
    wcl::SetFontMetrics(std::make_shared<wcl::TFixedFontMetrics>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace mainaddon;
    if (size < 1) return 0;
    const std::int32_t type = bytes[0] % DataTypeCount;
    const bool usedRange = (bytes[0] & 0x80) != 0;
    std::span<const std::uint8_t> data(bytes + 1, size - 1);

    TByteCounts counts = CountBytes(data);
    std::uint64_t total = 0;
    for (std::uint64_t c : counts) total += c;
    if (total != data.size()) std::abort();
    for (std::uint64_t c : counts)
        if (!data.empty() && ByteUsagePercentText(c, data.size()).empty()) std::abort();

    TStatResults results;
    std::int32_t last = -1;
    ComputeStatistics(data, type, [&](std::int32_t p) {
        if (p <= last || p > 100) std::abort();  // each whole percent once, rising
        last = p;
        return true;
    }, results);
    for (const TStatValue* v : {&results.ArithMean, &results.GeoMean, &results.StdDev})
        if (v->Valid && (!std::isfinite(v->Value) || StatValueText(*v).empty())) std::abort();

    wcl::TMathImage image(64, 48);
    TMathImageTarget chart(image);
    try {
        DrawStatsChart(chart, {data, type, 0, usedRange, &results});
    } catch (const wcl::EMathImageError&) {
        // A range the chart cannot map (values that are not finite) is reported, not drawn.
    }

    TCtrlToRTF rtf;
    wcl::TFontData font;
    font.Name = "Verdana";
    rtf.AddParagraph(std::string(reinterpret_cast<const char*>(data.data()), data.size()), font, raLeft);
    // A paragraph opens no group: a brace that counts came from the document.
    if (!mainaddon::RtfGroupsBalanced(rtf.Body())) std::abort();
    return 0;
}
