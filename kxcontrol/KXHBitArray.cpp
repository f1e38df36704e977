/*
 * Copies, compares, resizes and erases the word-packed bit array while keeping the rule that bits
 * past size_ are zero, and writes a word only when its value changes so that untouched memory
 * stays uncommitted.
 */
#include "KXHBitArray.h"

#include <cstring>

namespace kxcontrol {

TKXHBitArray& TKXHBitArray::operator=(const TKXHBitArray& other) {
    if (this == &other) return *this;
    // Resizing to 0 first gives all-zero words, so copying only the nonzero words yields an exact
    // copy.
    words_.SetSize(0);
    words_.SetSize(static_cast<std::int64_t>(other.WordCount() * sizeof(std::uint64_t)));
    size_ = other.size_;
    // Only the words that hold a mark: the copy of a sparse array stays sparse.
    for (std::size_t w = 0; w < WordCount(); ++w)
        if (other.Words()[w] != 0) Words()[w] = other.Words()[w];
    return *this;
}

bool operator==(const TKXHBitArray& a, const TKXHBitArray& b) {
    // memcmp over whole words is exact because bits past size_ are zero in both arrays; an empty
    // array is not read at all.
    return a.size_ == b.size_ &&
           (a.size_ == 0 || std::memcmp(a.Words(), b.Words(), a.WordCount() * sizeof(std::uint64_t)) == 0);
}

void TKXHBitArray::resize(std::size_t n, bool value) {
    const std::size_t old = size_;
    // Shrinking inside a word clears the bits at n and above in the word that is kept; for n = 70,
    // only bits 0 to 5 of word 1 survive.
    if (n < old && n % 64 != 0) Store(n / 64, Words()[n / 64] & ((std::uint64_t{1} << (n % 64)) - 1));
    // Words cut off read as zero if the array grows again; new ones start as zero.
    words_.SetSize(static_cast<std::int64_t>((n + 63) / 64 * sizeof(std::uint64_t)));
    size_ = n;
    if (n > old && value) {
        std::size_t i = old;
        // Fills bit by bit up to a word boundary, then whole words, then the tail; with old = 10
        // and n = 200, that is bits 10 to 63, words 1 and 2, then bits 192 to 199.
        for (; i < n && i % 64 != 0; ++i) Set(i, true);
        for (; i + 64 <= n; i += 64) Words()[i / 64] = ~std::uint64_t{0};
        for (; i < n; ++i) Set(i, true);
    }
}

std::uint64_t TKXHBitArray::Read64(std::size_t p) const {
    const std::size_t w = p / 64, o = p % 64, count = WordCount();
    if (w >= count) return 0;
    std::uint64_t bits = Words()[w] >> o;
    // The check on o avoids a shift by 64, which C++ leaves undefined.
    if (o != 0 && w + 1 < count) bits |= Words()[w + 1] << (64 - o);
    return bits;
}

void TKXHBitArray::Erase(std::size_t from, std::size_t to) {
    if (to > size_) to = size_;
    if (from >= to) return;
    const std::size_t count = to - from, newSize = size_ - count;
    std::size_t d = from;
    // Uses the same three steps as resize, with Read64 bringing each group of 64 bits down by
    // count places.
    for (; d < newSize && d % 64 != 0; ++d) Set(d, (*this)[d + count]);
    for (; d + 64 <= newSize; d += 64) Store(d / 64, Read64(d + count));
    for (; d < newSize; ++d) Set(d, (*this)[d + count]);
    resize(newSize);
}

}  // namespace kxcontrol
