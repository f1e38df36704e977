#include "LbRSASSA.h"

#include <algorithm>
#include <exception>

#include <wcl/ClassBuilder.h>

#include "CryptoPack.h"
#include "Exception.h"
#include "SignedText.h"

template <>
const wcl::TTypeInfo& wcl::TypeInfo<freshwell::TRSAHashMethod>() {
  static const TTypeInfo type = TTypeInfo::Enumeration("TRSAHashMethod", {"hmMD5", "hmSHA1"});
  return type;
}

template <>
const wcl::TTypeInfo& wcl::TypeInfo<freshwell::TLbRSAGetSignatureEvent>() {
  static const TTypeInfo type = TTypeInfo::Method("TLbRSAGetSignatureEvent");
  return type;
}

namespace freshwell {

// The block rules of the old check (type 1 or 2, any nonzero filler of any length,
// a message of any length of which only the lowest bytes were compared, and
// signatures at or above the modulus) let signatures be made without the private
// key, by cube roots with a small exponent or by padding out a known block. The
// rules below accept the one block that a signer makes and nothing else.
std::vector<uint8_t> UnpadBlock(std::span<const uint8_t> block, std::size_t blockLength,
                                std::size_t messageLength) {
  // 00 01, at least eight filler bytes, 00, then the message: the PKCS #1 minimum.
  constexpr std::size_t kMinimumOverhead = 11;
  const std::size_t size = NumberSize(block);
  if (size <= 10 || blockLength < messageLength + kMinimumOverhead) {
    throw Exception("RSA decoding error: Block too small");
  }
  // The leading zero byte of the block makes its number one byte shorter than the modulus.
  if (size > blockLength - 1) throw Exception("RSA decoding error: Block too large");
  if (size < blockLength - 1) throw Exception("RSA decoding error: Block too small");
  if (block[size - 1] != 0x01) throw Exception("RSA decoding error: Invalid block type");
  const std::size_t separator = messageLength;
  if (block[separator] != 0x00) throw Exception("RSA decoding error: Invalid block format");
  for (std::size_t i = separator + 1; i < size - 1; ++i) {
    if (block[i] != 0xFF) throw Exception("RSA decoding error: Invalid block format");
  }
  return {block.begin(), block.begin() + static_cast<std::ptrdiff_t>(messageLength)};
}

std::vector<uint8_t> RsaBlockOperation(std::span<const uint8_t> number, const TLbRSAKey& key) {
  if (CompareNumbers(number, key.Modulus()) >= 0) throw Exception("RSA decoding error: Signature out of range");
  return ModularPower(number, key.Exponent(), key.Modulus());
}

const wcl::TClassInfo& TLbRSASSA::StaticClassInfo() {
  static const wcl::TClassInfo info(wcl::TClassDef<TLbRSASSA>("TLbRSASSA", TLbSignature::StaticClassInfo())
                                        .Property("HashMethod", &TLbRSASSA::HashMethod, &TLbRSASSA::SetHashMethod)
                                        .Publish({"KeySize"})
                                        .Event("OnGetSignature", &TLbRSASSA::OnGetSignature)
                                        .Creatable());
  return info;
}
WCL_CLASS_INFO_OF(TLbRSASSA)

TLbRSASSA::TLbRSASSA(wcl::TComponent* owner) : TLbSignature(owner, TLbAsymKeySize::aks1024) {
  SetKeySize(TLbAsymKeySize::aks1024);
}

void TLbRSASSA::SetKeySize(TLbAsymKeySize size) {
  TLbSignature::SetKeySize(size);
  FPublicKey.SetKeySize(size);
  FPrivateKey.SetKeySize(size);
  FSignature.assign(KeySizeBytes(size), 0);
}

void TLbRSASSA::FetchSignature() {
  if (!OnGetSignature) return;
  TRSASignatureBlock sig{};
  OnGetSignature(this, sig);
  FSignature.assign(sig.begin(), sig.begin() + static_cast<std::ptrdiff_t>(NumberSize(sig)));
}

bool TLbRSASSA::RecoverDigest(std::span<uint8_t> buffer) {
  if (!FPublicKey.IsLoaded()) throw Exception("Invalid RSA public key");
  std::fill(buffer.begin(), buffer.end(), uint8_t{0});
  try {
    FetchSignature();
    const std::vector<uint8_t> block = RsaBlockOperation(FSignature, FPublicKey);
    const std::vector<uint8_t> message = UnpadBlock(block, KeySizeBytes(KeySize()), buffer.size());
    std::copy(message.begin(), message.end(), buffer.begin());
    return true;
  } catch (const std::exception&) {
    // Whatever went wrong, the data counts as not signed; the reason is of no use to the user.
    return false;
  }
}

bool TLbRSASSA::VerifyTextSignature(std::string_view text) {
  if (FHashMethod != TRSAHashMethod::hmMD5) return false;
  TMD5Digest recovered{};
  if (!RecoverDigest(recovered)) return false;
  const TMD5Digest digest = Md5Digest(text);
  return BytesEqual(recovered, digest, static_cast<int32_t>(digest.size()));
}

}  // namespace freshwell
