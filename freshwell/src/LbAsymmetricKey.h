#pragma once
// Base of the keys of the signature check: a key size and the loading of a key blob.

#include <cstddef>
#include <cstdint>
#include <span>

namespace freshwell {

enum class TLbAsymKeySize : uint8_t { aks128, aks256, aks512, aks768, aks1024 };

// Byte count of the numbers of a key size: 16, 32, 64, 96 or 128.
std::size_t KeySizeBytes(TLbAsymKeySize size);

class TLbAsymmetricKey {
 public:
  // The largest key blob that is read at all.
  static constexpr std::size_t kMaxKeyBlob = 4097;

  explicit TLbAsymmetricKey(TLbAsymKeySize size);
  virtual ~TLbAsymmetricKey() = default;
  TLbAsymmetricKey(const TLbAsymmetricKey&) = default;
  TLbAsymmetricKey& operator=(const TLbAsymmetricKey&) = default;

  TLbAsymKeySize KeySize() const { return FKeySize; }
  virtual void SetKeySize(TLbAsymKeySize size);

  // Reads a whole key blob (the contents of a stream from position 0). Raises
  // "Invalid Asymmetric Key" for a blob that is too long, malformed or has bytes
  // left over, and the parser's own errors; the key is then left as it was.
  void LoadKeyBlob(std::span<const uint8_t> stream);

 protected:
  // Answers whether the blob is used up exactly.
  virtual bool ParseKeyBlob(std::span<const uint8_t> data) = 0;

 private:
  TLbAsymKeySize FKeySize;
};

}  // namespace freshwell
