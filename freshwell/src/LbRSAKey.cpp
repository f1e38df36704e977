#include "LbRSAKey.h"

#include "CryptoPack.h"
#include "Exception.h"
#include "LbAsn1.h"

namespace freshwell {
namespace {

// A public exponent of 1 leaves every signature as it is, and an even one has
// no matching private exponent: either would let anyone make valid signatures.
bool IsSoundExponent(std::span<const uint8_t> exponent) {
  const std::size_t size = NumberSize(exponent);
  if (size == 0 || (exponent[0] & 1) == 0) return false;
  return size > 1 || exponent[0] >= 3;
}

// The modulus must have exactly the key size's bits: the block checked against a
// signature is as long as the modulus, and a shorter one would shorten its filler.
bool IsSoundModulus(std::span<const uint8_t> modulus, std::size_t keyBytes) {
  const std::size_t size = NumberSize(modulus);
  return size == keyBytes && (modulus[size - 1] & 0x80) != 0 && (modulus[0] & 1) != 0;
}

}  // namespace

TLbRSAKey::TLbRSAKey(TLbAsymKeySize size) : TLbAsymmetricKey(size) {}

bool TLbRSAKey::IsLoaded() const { return NumberSize(FModulus) != 0; }

void TLbRSAKey::SetKeySize(TLbAsymKeySize size) {
  TLbAsymmetricKey::SetKeySize(size);
  FModulus.clear();
  FExponent.clear();
}

bool TLbRSAKey::ParseKeyBlob(std::span<const uint8_t> data) {
  // A blob with bytes left over is refused by the loader; the key must not change then.
  TLbRSAKey parsed(KeySize());
  if (!parsed.ParseRsaKeyBlob(data)) return false;
  *this = std::move(parsed);
  return true;
}

bool TLbRSAKey::ParseRsaKeyBlob(std::span<const uint8_t> data) {
  TAsn1Cursor cursor{data};
  if (ReadAsn1Tag(cursor) != kAsn1TagSequence) throw Exception("Invalid RSA Key");
  ReadAsn1Length(cursor);
  std::vector<uint8_t> modulus = ReadAsn1Integer(cursor);
  std::vector<uint8_t> exponent = ReadAsn1Integer(cursor);
  if (!IsSoundModulus(modulus, KeySizeBytes(KeySize())) || !IsSoundExponent(exponent)) {
    throw Exception("Invalid RSA Key");
  }
  FModulus = std::move(modulus);
  FExponent = std::move(exponent);
  return cursor.Left.empty();
}

}  // namespace freshwell
