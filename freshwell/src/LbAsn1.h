#pragma once
// Readers of the elements of a key blob: DER-like identifiers and lengths,
// with INTEGER contents stored least significant byte first.

#include <cstdint>
#include <span>
#include <vector>

namespace freshwell {

// The unread rest of a blob. Every reader advances it; none reads past its end.
struct TAsn1Cursor {
  std::span<const uint8_t> Left;
};

inline constexpr uint8_t kAsn1TagInteger = 2;
inline constexpr uint8_t kAsn1TagSequence = 16;

// Tag number of the next identifier (its low five bits).
// Raises "Invalid Asymmetric Key" at the end of the blob and for the
// high-tag-number form, which no key blob uses.
uint8_t ReadAsn1Tag(TAsn1Cursor& cursor);

// The next length, short or long form. Raises "Invalid Asymmetric Key" at the end
// of the blob and for lengths of more than four bytes or of the indefinite form.
uint32_t ReadAsn1Length(TAsn1Cursor& cursor);

// The next INTEGER as its content bytes, less the zero byte that precedes a first
// content byte above 0x80. Raises "Invalid Asymmetric Key" when the element is no
// INTEGER or is longer than the bytes left.
std::vector<uint8_t> ReadAsn1Integer(TAsn1Cursor& cursor);

}  // namespace freshwell
