/*
 * Keeps bits in 64-bit words whose bits past the size stay zero; Erase shifts the later bits down,
 * single bits up to a word boundary, then whole words read across two source words, then single
 * bits, and resize trims the end.
 */
#include "KXHBitArray.h"

namespace kxcontrol {

void TKXHBitArray::resize(std::size_t n, bool value) {
    const std::size_t old = size_;
    if (n < old && n % 64 != 0) words_[n / 64] &= (std::uint64_t{1} << (n % 64)) - 1;
    words_.resize((n + 63) / 64, value ? ~std::uint64_t{0} : 0);
    size_ = n;
    if (n > old && value) {
        // The old last word's bits from old on were zero, so the fill value reaches them only
        // here.
        for (std::size_t i = old; i < n && i % 64 != 0; ++i) Set(i, true);
    }
    if (n % 64 != 0 && !words_.empty()) words_.back() &= (std::uint64_t{1} << (n % 64)) - 1;
}

std::uint64_t TKXHBitArray::Read64(std::size_t p) const {
    const std::size_t w = p / 64, o = p % 64;
    if (w >= words_.size()) return 0;
    std::uint64_t bits = words_[w] >> o;
    if (o != 0 && w + 1 < words_.size()) bits |= words_[w + 1] << (64 - o);
    return bits;
}

void TKXHBitArray::Erase(std::size_t from, std::size_t to) {
    if (to > size_) to = size_;
    if (from >= to) return;
    const std::size_t count = to - from, newSize = size_ - count;
    std::size_t d = from;
    for (; d < newSize && d % 64 != 0; ++d) Set(d, (*this)[d + count]);
    for (; d + 64 <= newSize; d += 64) words_[d / 64] = Read64(d + count);
    for (; d < newSize; ++d) Set(d, (*this)[d + count]);
    resize(newSize);
}

}  // namespace kxcontrol
