/*
 * Checks TKXHBitArray against a std::vector<bool> reference. It covers Erase over ranges inside
 * words, on 64-bit word boundaries and past the end, then resize with and without a fill value,
 * equality and clear.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <vector>

#include "KXHBitArray.h"

using kxcontrol::TKXHBitArray;

namespace {

// Reads every bit through size() and operator[] into a vector, so that gtest can compare and print
// the whole contents at once.
std::vector<bool> Bits(const TKXHBitArray& a) {
    std::vector<bool> out;
    for (std::size_t i = 0; i < a.size(); ++i) out.push_back(a[i]);
    return out;
}

// Ranges that start and end inside words, on word boundaries, and run to the end.
TEST(BitArray, EraseMovesTheLaterBitsDownAcrossWords) {
    const struct {
        std::size_t size, from, to;
    } cases[] = {
        {10, 3, 4},    {64, 0, 1},     {64, 63, 64},  {200, 5, 70},  {200, 64, 128}, {200, 1, 199},
        {300, 0, 300}, {300, 150, 400}, {129, 128, 129}, {500, 7, 7},  {500, 10, 5},
    };
    std::mt19937 random(11);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.from << " " << c.to);
        TKXHBitArray bits;
        bits.resize(c.size);
        std::vector<bool> expected(c.size);
        for (std::size_t i = 0; i < c.size; ++i) {
            expected[i] = random() % 3 == 0;
            bits.Set(i, expected[i]);
        }
        bits.Erase(c.from, c.to);
        // The reference clamps the end to the size, so {300, 150, 400} drops bits 150 to 299. The
        // empty range {500, 7, 7} and the reversed range {500, 10, 5} leave the expected bits
        // untouched.
        const std::size_t to = std::min(c.to, c.size);
        if (c.from < to) expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(c.from),
                                        expected.begin() + static_cast<std::ptrdiff_t>(to));
        EXPECT_EQ(Bits(bits), expected);
        // What was cut off never comes back when the array grows again.
        bits.resize(c.size + 70);
        for (std::size_t i = expected.size(); i < bits.size(); ++i) ASSERT_FALSE(bits[i]) << i;
    }
}

TEST(BitArray, ResizeFillsAndCompares) {
    TKXHBitArray a, b;
    a.resize(70, true);
    EXPECT_TRUE(a[0] && a[63] && a[64] && a[69]);
    // Shrinking to 3 and growing back to 100 without a fill value leaves bits 3 to 99 false,
    // although they were set before.
    a.resize(3);
    a.resize(100);
    EXPECT_TRUE(a[0] && a[1] && a[2]);
    EXPECT_FALSE(a[3]);
    EXPECT_FALSE(a[99]);
    b.resize(100);
    for (int i = 0; i < 3; ++i) b.Set(i, true);
    EXPECT_TRUE(a == b);
    b.clear();
    EXPECT_TRUE(b.empty());
}

}  // namespace
