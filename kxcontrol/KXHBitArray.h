#pragma once

// A growable array of bits kept in 64-bit words, so that removing a range
// from the middle moves whole words rather than single bits: the change
// marks of a large document follow a deletion at the cost of one pass over
// the marks after it.
//
// The words live in memory that is committed only where a word was written:
// one mark at the end of a 1 GiB document costs a page, not 128 MiB of
// zeroed words.

#include <cstddef>
#include <cstdint>

#include "KXHMemoryStream.h"

namespace kxcontrol {

class TKXHBitArray {
public:
    TKXHBitArray() = default;
    TKXHBitArray(const TKXHBitArray& other) { *this = other; }
    TKXHBitArray& operator=(const TKXHBitArray& other);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    void clear() {
        words_.SetSize(0);
        size_ = 0;
    }
    bool operator[](std::size_t i) const { return (Words()[i / 64] >> (i % 64)) & 1u; }
    void Set(std::size_t i, bool value) {
        const std::uint64_t bit = std::uint64_t{1} << (i % 64);
        std::uint64_t& word = Words()[i / 64];
        // Clearing a bit that is clear writes nothing, so that untouched words stay uncommitted.
        if (value)
            word |= bit;
        else if (word & bit)
            word &= ~bit;
    }
    // New bits take value; bits cut off are gone for good.
    void resize(std::size_t n, bool value = false);
    // Removes the bits from..to-1; the later ones move down.
    void Erase(std::size_t from, std::size_t to);

    friend bool operator==(const TKXHBitArray& a, const TKXHBitArray& b);

private:
    std::size_t WordCount() const { return (size_ + 63) / 64; }
    std::uint64_t* Words() { return reinterpret_cast<std::uint64_t*>(words_.Memory()); }
    const std::uint64_t* Words() const { return reinterpret_cast<const std::uint64_t*>(words_.Memory()); }
    // Stores a word only when it changes.
    void Store(std::size_t w, std::uint64_t value) {
        if (Words()[w] != value) Words()[w] = value;
    }
    // The 64 bits from bit position p on; bits past the end read as 0.
    std::uint64_t Read64(std::size_t p) const;

    // Bits past size_ in the last word, and words past the last, are always 0.
    TKXHMemoryStream words_;
    std::size_t size_ = 0;
};

}  // namespace kxcontrol
