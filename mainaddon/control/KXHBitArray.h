#pragma once

// A growable array of bits kept in 64-bit words, so that removing a range
// from the middle moves whole words rather than single bits: the change
// marks of a large document follow a deletion at the cost of one pass over
// the marks after it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kxcontrol {

class TKXHBitArray {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() {
        words_.clear();
        size_ = 0;
    }
    bool operator[](std::size_t i) const { return (words_[i / 64] >> (i % 64)) & 1u; }
    void Set(std::size_t i, bool value) {
        const std::uint64_t bit = std::uint64_t{1} << (i % 64);
        if (value)
            words_[i / 64] |= bit;
        else
            words_[i / 64] &= ~bit;
    }
    // New bits take value; bits cut off are gone for good.
    void resize(std::size_t n, bool value = false);
    // Removes the bits from..to-1; the later ones move down.
    void Erase(std::size_t from, std::size_t to);

    friend bool operator==(const TKXHBitArray& a, const TKXHBitArray& b) {
        return a.size_ == b.size_ && a.words_ == b.words_;
    }

private:
    // The 64 bits from bit position p on; bits past the end read as 0.
    std::uint64_t Read64(std::size_t p) const;

    // Bits past size_ in the last word are always 0.
    std::vector<std::uint64_t> words_;
    std::size_t size_ = 0;
};

}  // namespace kxcontrol
