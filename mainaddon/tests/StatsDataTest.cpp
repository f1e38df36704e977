// The statistics apart from the dialog: reading elements of the eleven
// types, byte usage, the sort, the means and deviation with their validity,
// progress and cancel, and the chart drawn on a recording target.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "StatsChart.h"
#include "StatsData.h"

namespace mainaddon {
namespace {

// Each int keeps only its low eight bits, so the test data can be written as hex literals such as
// 0xFE; a value such as 256 would wrap to 0.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

template <class T>
std::vector<std::uint8_t> Elements(std::initializer_list<T> values) {
    // The buffer is sized up front and each value is memcpy'd at offset sizeof(T) * i. {1, 2} as
    // uint16_t gives four bytes in the machine's own byte order, with no padding between elements.
    std::vector<std::uint8_t> out(values.size() * sizeof(T));
    std::size_t i = 0;
    for (T v : values) std::memcpy(out.data() + sizeof(T) * i++, &v, sizeof(T));
    return out;
}

// Only the first ten bytes of each long double's object are kept, the width of an Extended
// element. The bytes after them in a wider long double are dropped.
std::vector<std::uint8_t> ExtendedElements(std::initializer_list<long double> values) {
    std::vector<std::uint8_t> out;
    for (long double v : values) {
        std::uint8_t raw[sizeof(long double)] = {};
        std::memcpy(raw, &v, sizeof v);
        // Ten bytes per value, so the data holds whole Extended elements back to back: four values
        // give 40 bytes.
        out.insert(out.end(), raw, raw + 10);
    }
    return out;
}

// Types of one width share their bytes, so each pair checks unsigned against signed reading. 0xFE
// is 254 as Byte and 254 - 256 = -2 as ShortInt; 0xF234 = 62004 as Word and 62004 - 65536 = -3532
// as SmallInt.
TEST(DataTypes, ElementDecodingForAllElevenTypes) {
    struct Case {
        std::int32_t type;
        std::vector<std::uint8_t> bytes;  // little-endian
        long double value;
    } cases[] = {
        {dtByte, Bytes({0xFE}), 254},
        {dtShortInt, Bytes({0xFE}), -2},
        {dtWord, Bytes({0x34, 0xF2}), 0xF234},
        {dtSmallInt, Bytes({0x34, 0xF2}), -3532},
        {dtDWord, Bytes({0x01, 0x00, 0x00, 0x80}), 2147483649.0L},
        {dtLongInt, Bytes({0x01, 0x00, 0x00, 0x80}), -2147483647.0L},
        {dtSingle, Bytes({0x00, 0x00, 0xC0, 0x3F}), 1.5L},
        {dtInt64, Bytes({0, 0, 0, 0, 0, 0, 0, 0x80}), -9223372036854775808.0L},
        {dtDouble, Bytes({0, 0, 0, 0, 0, 0, 0x04, 0xC0}), -2.5L},
        {dtComp, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), 9223372036854775807.0L},
        // 1.0: mantissa with its explicit integer bit, then exponent 0x3FFF.
        {dtExtended, Bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}), 1.0L},
    };
    // The table must cover each type once, so a new data type without a case fails here instead of
    // going untested.
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(DataTypeCount));
    for (const auto& c : cases) {
        // The byte count of each case must equal the type's Size, so the cases also check the size
        // table.
        EXPECT_EQ(static_cast<std::size_t>(DataTypes()[c.type].Size), c.bytes.size()) << c.type;
        // Exact equality is meant: every expected value is exactly representable as a long double.
        EXPECT_EQ(ElementValue(c.bytes.data(), c.type), c.value) << DataTypes()[c.type].Text;
    }
}

TEST(DataTypes, RangesOfTheTypes) {
    EXPECT_EQ(DataTypes()[dtInt64].Min, -std::ldexp(1.0L, 63));
    // Int64 reaches -2^63, while Comp must stop one above it at -(2^63 - 1).
    EXPECT_EQ(DataTypes()[dtComp].Min, -(std::ldexp(1.0L, 63) - 1)) << "one short of Int64";
    EXPECT_EQ(DataTypes()[dtExtended].Max, 4.0E4931L);
    // Only whole elements count. 7 bytes hold three 2-byte SmallInts with one byte left, and 9
    // bytes cannot hold one 10-byte Extended, so the count is 0.
    EXPECT_EQ(ElementCount(7, dtSmallInt), 3);
    EXPECT_EQ(ElementCount(9, dtExtended), 0);
}

TEST(ByteUsage, CountsEveryValueAcrossTheTablesAndTheTail) {
    // The length 1003 is not a multiple of any power of two larger than one, so a count done in
    // blocks must still handle the bytes left at the end.
    std::vector<std::uint8_t> data(1000 + 3);
    // 7 is odd, so i * 7 mod 256 runs through all 256 values before repeating. Across 1003 bytes
    // every counter gets three or four hits.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    TByteCounts counts = CountBytes(data);
    // A plain one-byte-at-a-time count serves as the reference the fast count must match exactly.
    TByteCounts naive{};
    for (std::uint8_t b : data) ++naive[b];
    EXPECT_EQ(counts, naive);
    // An empty span must give all 256 counts as zero.
    EXPECT_EQ(CountBytes({}), TByteCounts{});
}

TEST(ByteUsage, PercentagesRoundHalfToEvenAtThreeDecimals) {
    struct Case {
        std::uint64_t count, total;
        const char* text;
    } cases[] = {
        {1, 256, "0.391%"},  // 0.390625
        {1, 64, "1.562%"},   // 1.5625: the tie goes to the even digit
        {3, 64, "4.688%"},   // 4.6875: up to the even digit
        {1, 3, "33.333%"},   {2, 3, "66.667%"}, {5, 5, "100%"}, {0, 5, "0%"},
        {1, 1000000, "0%"},  // 0.0001 rounds away
        {5, 1000000, "0%"},  // 0.0005: a tie, down to 0
        {15, 1000000, "0.002%"},
    };
    // The percentage is 100 * count / total, rounded half to even at three decimals, with trailing
    // zeros dropped. 15 / 1000000 is 0.0015, a tie between 0.001 and 0.002 that goes to the even
    // 0.002. 5 / 1000000 is 0.0005, a tie that goes to 0.
    for (const auto& c : cases) EXPECT_EQ(ByteUsagePercentText(c.count, c.total), c.text) << c.count << "/" << c.total;
    // The caption gives two upper-case hex digits, then the decimal value in parentheses.
    EXPECT_EQ(ByteValueCaption(65), "0x41 (65)");
    EXPECT_EQ(ByteValueCaption(0), "0x00 (0)");
    EXPECT_EQ(ByteValueCaption(255), "0xFF (255)");
}

// The tag is the column index plus one, and its sign is the direction, negative for descending.
// Clicking the tag's own column flips the sign; any other column starts at -(column + 1).
TEST(ByteUsage, SortSequenceOfColumnClicks) {
    int tag = 0;
    tag = NextSortTag(tag, 1);
    EXPECT_EQ(tag, -2) << "first click on Occurrence: descending";
    tag = NextSortTag(tag, 1);
    EXPECT_EQ(tag, 2) << "again: ascending";
    tag = NextSortTag(tag, 1);
    EXPECT_EQ(tag, -2);
    tag = NextSortTag(tag, 0);
    EXPECT_EQ(tag, -1) << "another column starts descending";
    tag = NextSortTag(tag, 2);
    EXPECT_EQ(tag, -3);
}

TEST(ByteUsage, RowsCompareCountsAs64BitNumbers) {
    // a - b here exceeds 2^63 and would come out negative in signed 64-bit arithmetic. The
    // comparison must therefore go by order, not by the sign of a difference.
    const std::uint64_t huge = std::uint64_t{1} << 63;  // a difference that wraps in any signed width
    TByteRow a{1, huge + 5}, b{2, 3};
    // The tag's magnitude picks the column and its sign the direction: 2 and 3 compare counts, 1
    // compares byte values (1 < 2), and a negative tag reverses the result.
    EXPECT_GT(CompareByteRows(a, b, 2), 0);
    EXPECT_LT(CompareByteRows(a, b, -2), 0);
    EXPECT_GT(CompareByteRows(a, b, 3), 0) << "percentage sorts by count";
    EXPECT_LT(CompareByteRows(a, b, 1), 0) << "value column";
    EXPECT_GT(CompareByteRows(a, b, -1), 0);
    EXPECT_EQ(CompareByteRows(a, a, -2), 0);
    // 2^32 truncated to 32 bits is 0, which would make the two rows compare equal.
    EXPECT_LT(CompareByteRows({7, 0}, {9, std::uint64_t{0xFFFFFFFF} + 1}, 2), 0) << "no cut to 32 bits";
}

// ---- means and deviation ----------------------------------------------------

struct Computed {
    // The three results, each a value with its own validity flag.
    TStatResults results;
    // Every percentage handed to the progress callback, in call order.
    std::vector<std::int32_t> progress;
};

// The callback records each percentage and answers false only when it equals cancelAt. With the
// default -1 no run is cancelled, because the percentages seen here run from 0 to 100.
Computed Compute(const std::vector<std::uint8_t>& data, std::int32_t type, int cancelAt = -1) {
    Computed c;
    TProgressFunc progress = [&](std::int32_t p) {
        c.progress.push_back(p);
        return p != cancelAt;
    };
    // c is captured by reference, so the progress log fills the very object that is returned.
    ComputeStatistics(data, type, progress, c.results);
    return c;
}

// For 1, 2, 3, 4 the mean is 10 / 4 = 2.5 and the geometric mean 24^(1/4). The deviation divides
// by N - 1: sqrt((2.25 + 0.25 + 0.25 + 2.25) / 3) = sqrt(5 / 3) ≈ 1.29099.
TEST(Statistics, OneTwoThreeFourInEveryType) {
    // The list follows the types' index order, and Comp is filled with int64 values of its width.
    const std::vector<std::uint8_t> data[DataTypeCount] = {
        Bytes({1, 2, 3, 4}),
        Bytes({1, 2, 3, 4}),
        Elements<std::uint16_t>({1, 2, 3, 4}),
        Elements<std::int16_t>({1, 2, 3, 4}),
        Elements<std::uint32_t>({1, 2, 3, 4}),
        Elements<std::int32_t>({1, 2, 3, 4}),
        Elements<float>({1, 2, 3, 4}),
        Elements<std::int64_t>({1, 2, 3, 4}),
        Elements<double>({1, 2, 3, 4}),
        Elements<std::int64_t>({1, 2, 3, 4}),
        ExtendedElements({1, 2, 3, 4}),
    };
    for (std::int32_t type = 0; type < DataTypeCount; ++type) {
        std::vector<std::uint8_t> bytes = data[type];
        // One extra byte leaves a partial element. Byte types are skipped, since for them one byte
        // would be a whole element.
        if (DataTypes()[type].Size > 1) bytes.push_back(0x7F);  // a partial element at the end is left out
        Computed c = Compute(bytes, type);
        EXPECT_EQ(StatValueText(c.results.ArithMean), "2.5") << DataTypes()[type].Text;
        EXPECT_EQ(StatValueText(c.results.GeoMean), "2.21336383940064") << DataTypes()[type].Text;
        EXPECT_EQ(StatValueText(c.results.StdDev), "1.29099444873581") << DataTypes()[type].Text;
    }
}

// An empty expected text means the value must be invalid. A single element gives no deviation,
// because its divisor N - 1 is 0. A zero or negative element gives no geometric mean. ShortInt
// 0xFF and 3 are -1 and 3: mean 1, deviation sqrt((4 + 4) / 1) ≈ 2.828. Sums or squares beyond the
// Extended range invalidate only the values that need them.
TEST(Statistics, ValidityOfEachValue) {
    const long double inf = std::numeric_limits<long double>::infinity();
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<std::uint8_t> data;
        std::int32_t type;
        const char *am, *gm, *sd;
    } cases[] = {
        // No second pass: sqrt(0 / (0 - 1)), zero, though the mean (0 / 0) is none.
        {"no element (1 byte as Word)", Bytes({7}), dtWord, "", "", "0"},
        {"one element", Bytes({9}), dtByte, "9", "9", ""},
        {"a zero byte", Bytes({0, 2, 4}), dtByte, "2", "", "2"},
        {"a negative value", Bytes({0xFF, 3}), dtShortInt, "1", "", "2.82842712474619"},
        {"all equal", Bytes({5, 5, 5}), dtByte, "5", "5", "0"},
        {"large values", ExtendedElements({1e2000L, 3e2000L}), dtExtended, "2E2000", "1.73205080756888E2000",
         "1.4142135623731E2000"},
        {"a sum that overflows", ExtendedElements({1e4932L, 1e4932L}), dtExtended, "", "1E4932", ""},
        {"squares that overflow", ExtendedElements({-1e4000L, 1e4000L}), dtExtended, "0", "", ""},
        {"an infinite element", ExtendedElements({1, inf}), dtExtended, "", "", ""},
        {"an element that is not a number", ExtendedElements({1, nan, 2}), dtExtended, "", "", ""},
        {"Single 1.0E20", Elements<float>({1e20f, 1e20f}), dtSingle, "1.00000002004088E20", "1.00000002004088E20",
         "0"},
    };
    for (const auto& c : cases) {
        Computed r = Compute(c.data, c.type);
        EXPECT_EQ(StatValueText(r.results.ArithMean), c.am) << c.name;
        EXPECT_EQ(StatValueText(r.results.GeoMean), c.gm) << c.name;
        EXPECT_EQ(StatValueText(r.results.StdDev), c.sd) << c.name;
        // The Valid flag must agree with the text: valid exactly when some text is expected.
        EXPECT_EQ(r.results.StdDev.Valid, *c.sd != 0) << c.name;
    }
}

TEST(Statistics, ProgressRunsThroughBothHalvesOnceAPercent) {
    // With N = 1000 both passes together cover 2000 steps, and each step maps to i * 50 / N
    // rounded. The last, 1999 * 50 / 1000 = 99.95, rounds to 100, and a percentage must be
    // reported once only, never skipped.
    std::vector<std::uint8_t> data(1000, 3);
    Computed c = Compute(data, dtByte);
    ASSERT_FALSE(c.progress.empty());
    EXPECT_EQ(c.progress.front(), 0);
    EXPECT_EQ(c.progress.back(), 100) << "the last element of the second pass rounds to 100";
    for (std::size_t i = 1; i < c.progress.size(); ++i) EXPECT_EQ(c.progress[i], c.progress[i - 1] + 1);

    Computed few = Compute(Bytes({1, 2, 3}), dtByte);
    // With N = 3 the six steps give 0, 16.7, 33.3, 50, 66.7 and 83.3 rounded. The last report is
    // 83, so 100 is only reached for larger N.
    EXPECT_EQ(few.progress, (std::vector<std::int32_t>{0, 17, 33, 50, 67, 83})) << "i x 50 / N, rounded";
}

// For 200 elements the first pass spans 0 to 50, so a refusal at 30 cancels before the means
// exist.
TEST(Statistics, CancelInTheFirstHalfLeavesEverythingInvalid) {
    std::vector<std::uint8_t> data(200, 4);
    TStatResults results;
    // The stale valid mean proves that a cancelled run clears values left by an earlier one.
    results.ArithMean = {99, true};  // what an earlier computation left
    std::vector<std::int32_t> seen;
    try {
        ComputeStatistics(data, dtByte, [&](std::int32_t p) { seen.push_back(p); return p < 30; }, results);
        FAIL() << "no cancel";
    } catch (const ECancelled& e) {
        EXPECT_STREQ(e.what(), "Operation Cancelled");
    }
    // No progress is reported after the callback refuses.
    EXPECT_EQ(seen.back(), 30);
    EXPECT_FALSE(results.ArithMean.Valid);
    EXPECT_FALSE(results.GeoMean.Valid);
    EXPECT_FALSE(results.StdDev.Valid);
}

// 75 lies in the second pass (50 to 100): the means are done, but the deviation is cut off.
TEST(Statistics, CancelInTheSecondHalfLeavesTheMeans) {
    std::vector<std::uint8_t> data(200, 4);
    Computed c = Compute(data, dtByte, 75);
    EXPECT_EQ(c.progress.back(), 75);
    EXPECT_EQ(StatValueText(c.results.ArithMean), "4");
    EXPECT_EQ(StatValueText(c.results.GeoMean), "4");
    EXPECT_FALSE(c.results.StdDev.Valid);
}

TEST(Statistics, NumberFormatIsTheGeneralOneWith15Digits) {
    struct Case {
        long double value;
        const char* text;
    } cases[] = {{127.5L, "127.5"}, {0.0001L, "0.0001"}, {0.00001L, "1E-5"}, {1e15L, "1E15"},
                 {123456789012345.0L, "123456789012345"}, {-2.5L, "-2.5"}, {1.0L / 3, "0.333333333333333"}};
    // The values need up to 15 significant digits. 1e15 needs a sixteenth digit, so it switches to
    // an exponent, while the 15-digit 123456789012345 stays plain. 0.0001 stays plain, and 0.00001
    // takes an exponent.
    for (const auto& c : cases) EXPECT_EQ(StatValueText({c.value, true}), c.text);
    // An invalid value shows as empty text, whatever number it holds.
    EXPECT_EQ(StatValueText({1, false}), "");
}

// ---- the chart --------------------------------------------------------------

class RecordingChart : public TStatsChartTarget {
public:
    // A chart target that records the calls it receives; width is the number of columns, and the
    // drawing makes one vertical line per column.
    explicit RecordingChart(std::int32_t width) : width_(width) {}
    std::vector<std::string> ops;
    // Lines are kept apart from ops, so ops shows only the order of state changes and steps.
    std::vector<std::array<long double, 4>> lines;
    // When set, SetWorld fails as an unmappable world would.
    bool failWorld = false;
    std::int32_t Width() const override { return width_; }
    void SetPenColor(wcl::TColor c) override { ops.push_back("pen " + std::to_string(c)); }
    void SetBrushColor(wcl::TColor c) override { ops.push_back("brush " + std::to_string(c)); }
    void SetFontColor(wcl::TColor c) override { ops.push_back("font " + std::to_string(c)); }
    void Clear() override { ops.push_back("clear"); }
    void SetWorld(Extended x1, Extended y1, Extended x2, Extended y2) override {
        // Like a real target, a rectangle with no width or no height is refused. This lets the
        // tests reach the drawing's error path with a degenerate value range.
        if (failWorld || !(x1 < x2 && y1 < y2)) throw wcl::EMathImageError("Invalid world");
        world = {x1, y1, x2, y2};
        ops.push_back("world");
    }
    void DrawAxis(std::string_view x, std::string_view y) override {
        ops.push_back("axis " + std::string(x) + " " + std::string(y));
    }
    void DrawLine(Extended x1, Extended y1, Extended x2, Extended y2) override { lines.push_back({x1, y1, x2, y2}); }
    void Repaint() override { ops.push_back("repaint"); }
    // The last world rectangle accepted; it stays all zero if none was.
    std::array<long double, 4> world{};

private:
    std::int32_t width_;
};

// Four Words at byte offset 100 over 8 columns, scaled to the used values. The world runs x from
// 100 to 108 and y from the smallest value 10 to the largest 40.
TEST(Chart, RecordedDrawingOfWordsAtByteOffsets) {
    std::vector<std::uint8_t> data = Elements<std::uint16_t>({10, 20, 30, 40});
    TStatResults results;
    results.ArithMean = {25, true};
    results.StdDev = {12.9L, true};  // the geometric mean is invalid: no line
    RecordingChart chart(8);
    DrawStatsChart(chart, {data, dtWord, 100, true, &results});
    // After the axis come two pen changes, one for each of the two horizontal lines drawn; the
    // invalid geometric mean adds none.
    EXPECT_EQ(chart.ops, (std::vector<std::string>{"pen 128", "brush 16777215", "clear", "world", "font 0",
                                                   "axis Pos Val", "pen 32768", "pen 8421376", "repaint"}));
    EXPECT_EQ(chart.world, (std::array<long double, 4>{100, 10, 108, 40})) << "offsets 100 to 100 + 4 x 2 bytes";
    // The 8 column bars come first, then the mean and deviation lines across the full width.
    ASSERT_EQ(chart.lines.size(), 8u + 2u);
    // Column c shows element round(4c / 8) at its byte offset.
    EXPECT_EQ(chart.lines[0], (std::array<long double, 4>{100, 0, 100, 10}));
    // Column 1 maps to 4 × 1 / 8 = 0.5, which rounds half to even to element 0.
    EXPECT_EQ(chart.lines[1], (std::array<long double, 4>{101, 0, 101, 10})) << "0.5 rounds to the even 0";
    EXPECT_EQ(chart.lines[3], (std::array<long double, 4>{103, 0, 103, 30})) << "1.5 rounds to 2";
    EXPECT_EQ(chart.lines[8], (std::array<long double, 4>{100, 25, 108, 25}));
    EXPECT_EQ(chart.lines[9], (std::array<long double, 4>{100, 12.9L, 108, 12.9L}));
}

// Three bytes over 10 columns: column 9 maps to round(27 / 10) = 3, one past the last index. The
// bar must still show element 2, value 3.
TEST(Chart, WideChartNeverReadsPastTheLastElement) {
    std::vector<std::uint8_t> data = Bytes({1, 2, 3});
    RecordingChart chart(10);
    DrawStatsChart(chart, {data, dtByte, 0, false, nullptr});
    ASSERT_EQ(chart.lines.size(), 10u);
    EXPECT_EQ(chart.lines.back()[3], 3) << "the last columns show the last element";
    // Without the used range the y axis spans the type's own range, 0 to 255 for Byte.
    EXPECT_EQ(chart.world, (std::array<long double, 4>{0, 0, 3, 255})) << "the type's range";
}

// An empty span sets the colours and clears, but sets no world, draws no axis and does not
// repaint.
TEST(Chart, EmptyDataClearsOnly) {
    RecordingChart chart(10);
    DrawStatsChart(chart, {std::span<const std::uint8_t>(), dtByte, 0, true, nullptr});
    EXPECT_EQ(chart.ops, (std::vector<std::string>{"pen 128", "brush 16777215", "clear"}));
}

// A range of one value is widened so that low < high and SetWorld accepts it. 0 becomes -1 to 1
// and 5 becomes 4 to 6, while ±1e20 is widened by one percent of its magnitude.
TEST(Chart, RangeOfOneValueIsWidened) {
    struct Case {
        std::vector<std::uint8_t> data;
        std::int32_t type;
        long double low, high;
    } cases[] = {
        {Bytes({0, 0, 0}), dtByte, -1, 1},
        {Bytes({5, 5}), dtByte, 4, 6},
        {Elements<double>({1e20, 1e20}), dtDouble, 0.99e20L, 1.01e20L},
        {Elements<double>({-1e20, -1e20}), dtDouble, -1.01e20L, -0.99e20L},
    };
    for (const auto& c : cases) {
        long double low, high;
        ChartValueRange({c.data, c.type, 0, true, nullptr}, low, high);
        // The tolerance is relative to the magnitude, plus a small absolute part for the cases
        // near zero.
        EXPECT_NEAR(low, c.low, std::fabs(c.low) * 1e-15L + 1e-15L);
        EXPECT_NEAR(high, c.high, std::fabs(c.high) * 1e-15L + 1e-15L);
        EXPECT_LT(low, high);
        RecordingChart chart(4);
        // Each widened range must also draw without SetWorld refusing it.
        EXPECT_NO_THROW(DrawStatsChart(chart, {c.data, c.type, 0, true, nullptr}));
    }
}

// The target's error must come out of DrawStatsChart, and no line may be drawn after it.
TEST(Chart, WorldErrorEndsTheDrawing) {
    std::vector<std::uint8_t> data = Bytes({1, 2});
    RecordingChart chart(4);
    chart.failWorld = true;
    EXPECT_THROW(DrawStatsChart(chart, {data, dtByte, 0, true, nullptr}), wcl::EMathImageError);
    EXPECT_TRUE(chart.lines.empty());
}

// Every element is a NaN, including the sign-flipped one, so the used values have no range. That
// is its own error, ENoValueRange, not a range built from the type's bounds.
TEST(Chart, UsedRangeWithoutANumberIsAnErrorOfItsOwn) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::uint8_t> data = Elements<double>({nan, -nan, nan});
    long double low = 0, high = 0;
    try {
        ChartValueRange({data, dtDouble, 0, true, nullptr}, low, high);
        FAIL() << "a range of " << low << " to " << high;
    } catch (const ENoValueRange& e) {
        // "1.7" would be the leading digits of double's largest value, a sign that the type's
        // bounds had been reported as values.
        EXPECT_EQ(e.Message().find("1.7"), std::string::npos) << "the type's bounds are no values: " << e.Message();
    }
    RecordingChart chart(4);
    // DrawStatsChart reports the same case as EMathImageError, thrown after the clear and before
    // any world is set.
    EXPECT_THROW(DrawStatsChart(chart, {data, dtDouble, 0, true, nullptr}), wcl::EMathImageError);
    EXPECT_EQ(chart.ops, (std::vector<std::string>{"pen 128", "brush 16777215", "clear"})) << "no world was set";
    // Scaled to the type's range instead, the NaNs no longer matter.
    EXPECT_NO_THROW(ChartValueRange({data, dtDouble, 0, false, nullptr}, low, high)) << "the type's range stands";
}

// A real image target must turn bars of 0 and 255 into pixels. A pixel counts as drawn when its
// low 24 bits are not white.
TEST(Chart, MathImageTargetDrawsBars) {
    wcl::TMathImage image(60, 40);
    std::vector<std::uint8_t> data = Bytes({0, 255, 0, 255});
    TMathImageTarget target(image);
    DrawStatsChart(target, {data, dtByte, 0, false, nullptr});
    int dark = 0;
    for (std::uint32_t px : image.Bitmap().Pixels()) dark += (px & 0xFFFFFF) != 0xFFFFFF;
    EXPECT_GT(dark, 0);
}

}  // namespace
}  // namespace mainaddon
