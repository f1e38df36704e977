#pragma once
// An RSA key: modulus and exponent, read from the key blob.

#include <cstdint>
#include <span>
#include <vector>

#include "LbAsymmetricKey.h"

namespace freshwell {

class TLbRSAKey : public TLbAsymmetricKey {
 public:
  explicit TLbRSAKey(TLbAsymKeySize size = TLbAsymKeySize::aks1024);

  // Both numbers least significant byte first; empty while no key is loaded.
  const std::vector<uint8_t>& Modulus() const { return FModulus; }
  const std::vector<uint8_t>& Exponent() const { return FExponent; }
  bool IsLoaded() const;

  void SetKeySize(TLbAsymKeySize size) override;

  // The SEQUENCE of modulus and exponent. Raises "Invalid RSA Key" when the outer
  // element is no SEQUENCE or the numbers make no sound key of the key size (a
  // modulus of other than the key size's bit count or even, an exponent that is
  // even or below 3), "Invalid Asymmetric Key" for malformed elements. The key
  // changes only when the blob is accepted. Answers whether the data is used up.
  bool ParseRsaKeyBlob(std::span<const uint8_t> data);

 protected:
  bool ParseKeyBlob(std::span<const uint8_t> data) override;

 private:
  std::vector<uint8_t> FModulus;
  std::vector<uint8_t> FExponent;
};

}  // namespace freshwell
