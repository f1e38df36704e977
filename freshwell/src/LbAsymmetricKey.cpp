#include "LbAsymmetricKey.h"

#include <vector>

#include "Exception.h"

namespace freshwell {

std::size_t KeySizeBytes(TLbAsymKeySize size) {
  switch (size) {
    case TLbAsymKeySize::aks128: return 16;
    case TLbAsymKeySize::aks256: return 32;
    case TLbAsymKeySize::aks512: return 64;
    case TLbAsymKeySize::aks768: return 96;
    case TLbAsymKeySize::aks1024: return 128;
  }
  return 128;
}

TLbAsymmetricKey::TLbAsymmetricKey(TLbAsymKeySize size) : FKeySize(size) {}

void TLbAsymmetricKey::SetKeySize(TLbAsymKeySize size) { FKeySize = size; }

void TLbAsymmetricKey::LoadKeyBlob(std::span<const uint8_t> stream) {
  if (stream.size() > kMaxKeyBlob) throw Exception("Invalid Asymmetric Key");
  // A blob with bytes after the key is no key blob of ours; refusing it keeps a
  // damaged setting from passing for a good one.
  if (!ParseKeyBlob(stream)) throw Exception("Invalid Asymmetric Key");
}

}  // namespace freshwell
