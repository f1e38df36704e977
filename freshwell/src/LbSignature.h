#pragma once
// Base of the signature components: a key size.

#include "LbAsymmetricKey.h"

namespace freshwell {

class TLbSignature {
 public:
  explicit TLbSignature(TLbAsymKeySize size);
  virtual ~TLbSignature() = default;
  TLbSignature(const TLbSignature&) = delete;
  TLbSignature& operator=(const TLbSignature&) = delete;

  TLbAsymKeySize KeySize() const { return FKeySize; }
  virtual void SetKeySize(TLbAsymKeySize size);

 private:
  TLbAsymKeySize FKeySize;
};

}  // namespace freshwell
