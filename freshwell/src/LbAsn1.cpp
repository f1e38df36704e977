/*
 * Reads the tag, length and integer fields of an ASN.1 key encoding from a cursor that shrinks as
 * bytes are taken. Short or malformed input throws.
 */
#include "LbAsn1.h"

#include "Exception.h"

namespace freshwell {
namespace {

[[noreturn]] void InvalidKey() { throw Exception("Invalid Asymmetric Key"); }

uint8_t ReadByte(TAsn1Cursor& cursor) {
  if (cursor.Left.empty()) InvalidKey();
  const uint8_t value = cursor.Left.front();
  cursor.Left = cursor.Left.subspan(1);
  return value;
}

}  // namespace

uint8_t ReadAsn1Tag(TAsn1Cursor& cursor) {
  // Keeps only the tag number; 0x1F would announce a multi-byte tag, which is refused.
  const uint8_t tag = ReadByte(cursor) & 0x1F;
  if (tag == 0x1F) InvalidKey();
  return tag;
}

uint32_t ReadAsn1Length(TAsn1Cursor& cursor) {
  const uint8_t first = ReadByte(cursor);
  if (first < 0x80) return first;
  const unsigned count = first & 0x7F;
  // In the long form, 0x82 0x01 0x00 gives length 256. The indefinite form 0x80 and more than four
  // length bytes are refused.
  if (count == 0 || count > 4) InvalidKey();
  uint32_t length = 0;
  for (unsigned i = 0; i < count; ++i) length = (length << 8) | ReadByte(cursor);
  return length;
}

std::vector<uint8_t> ReadAsn1Integer(TAsn1Cursor& cursor) {
  const uint8_t tag = ReadAsn1Tag(cursor);
  std::size_t length = ReadAsn1Length(cursor);
  if (length > cursor.Left.size() || tag != kAsn1TagInteger) InvalidKey();
  std::span<const uint8_t> content = cursor.Left.first(length);
  cursor.Left = cursor.Left.subspan(length);
  if (content.size() >= 2 && content[0] == 0x00 && content[1] > 0x80) content = content.subspan(1);
  return {content.begin(), content.end()};
}

}  // namespace freshwell
