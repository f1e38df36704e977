// Reading a stream range in blocks: the percentages told and what a host's
// odd read answers do.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "ChecksumsHostTest.h"
#include "StreamRange.h"

using namespace checksums;
using namespace checksums::testing;

namespace {

// The fixture's ReadAll drains count bytes of TheStream through ReadStreamRange and appends each
// block handed to the callback to collected, which is cleared first so every call starts empty.
class StreamRangeRead : public ChecksumsHostTest {
protected:
    RangeRead ReadAll(std::int64_t count) {
        collected.clear();
        return ReadStreamRange(TheStream, count, [this](std::span<const std::uint8_t> bytes) {
            collected.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        });
    }
    std::string collected;
};

}  // namespace

TEST(ProgressPercent, IsExactForEveryCountAndStaysWithinZeroToAHundred) {
    constexpr std::int64_t Max = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::int64_t done, total;
        std::int32_t percent;
    };
    // Each case pairs done and total with the expected percent; the last three rows show that a
    // zero total gives 100, a negative done gives 0, and a done past its total gives 100.
    const Case cases[] = {
        {0, 100, 0},
        {1, 30'000'000, 0},
        {299'999, 30'000'000, 0},
        {300'000, 30'000'000, 1},
        {29'999'999, 30'000'000, 99},
        {30'000'000, 30'000'000, 100},
        {4'294'967'294, 4'294'967'295, 99},  // 32 bits: done * 100 overflows there
        {4'294'967'295, 4'294'967'295, 100},
        {std::int64_t{1} << 39, std::int64_t{1} << 40, 50},
        {std::int64_t{1} << 62, Max, 50},  // so large that done * 100 overflows 64 bits
        {Max - 1, Max, 99},
        {Max, Max, 100},
        {5, 0, 100},
        {-3, 10, 0},
        {11, 10, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressPercent(c.done, c.total), c.percent) << c.done << " of " << c.total;
}

TEST_F(StreamRangeRead, AHostThatReadsInPiecesIsReadToTheEnd) {
    SetContent("0123456789abcdefghij");
    mostPerRead = 3;
    EXPECT_EQ(ReadAll(20), RangeRead::Complete);
    EXPECT_EQ(collected, "0123456789abcdefghij");

    // Rewinding lets the second read start from the first byte again; asking for one byte more
    // than the content holds gives RanShort, with all twenty bytes still collected.
    position = 0;
    EXPECT_EQ(ReadAll(21), RangeRead::RanShort) << "only a read that yields nothing ends the stream";
    EXPECT_EQ(collected, "0123456789abcdefghij");
}

TEST_F(StreamRangeRead, ReadAnswersOutsideWhatWasAskedEndTheRange) {
    SetContent("0123456789");
    // Answers below zero or beyond what was asked end the range at once, with nothing collected.
    for (std::int32_t answer : {-1, std::numeric_limits<std::int32_t>::min(), 11, 1 << 30}) {
        SCOPED_TRACE(answer);
        host.readStream = [answer](std::int32_t, void*, std::int32_t) { return answer; };
        EXPECT_EQ(ReadAll(10), RangeRead::RanShort);
        EXPECT_EQ(collected, "");
    }
}

TEST_F(StreamRangeRead, NoCountReadsAndTellsNothing) {
    SetContent("0123456789");
    // A zero or negative count returns Complete without any host call, down to the most negative
    // count.
    for (std::int64_t count : {std::int64_t{0}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::min()}) {
        host.calls.clear();
        EXPECT_EQ(ReadAll(count), RangeRead::Complete);
        EXPECT_TRUE(host.calls.empty());
    }
}
