#pragma once
// The RSA signature check of downloaded data: an RSA signature over the MD5
// digest, in a PKCS #1 v1.5 block of type 1.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <wcl/Events.h>

#include "LbRSAKey.h"
#include "LbSignature.h"

namespace freshwell {

// A raw signature, least significant byte first.
using TRSASignatureBlock = std::array<uint8_t, 128>;

enum class TRSAHashMethod : uint8_t { hmMD5, hmSHA1 };

// (Sender, var Sig): fills Sig with the signature to check; Sig arrives set to zeros.
using TLbRSAGetSignatureEvent = wcl::TEvent<wcl::TObject*, TRSASignatureBlock&>;

// The RSA signature component. A window's layout sets HashMethod and KeySize
// and binds OnGetSignature by name; code may create one without an owner.
class TLbRSASSA : public TLbSignature {
  WCL_CLASS
 public:
  explicit TLbRSASSA(wcl::TComponent* owner = nullptr);

  TRSAHashMethod HashMethod() const { return FHashMethod; }
  void SetHashMethod(TRSAHashMethod method) { FHashMethod = method; }
  // Sets the size of both keys (which empties them) and makes a new, empty signature number.
  void SetKeySize(TLbAsymKeySize size) override;

  TLbRSAGetSignatureEvent OnGetSignature;

  TLbRSAKey& PublicKey() { return FPublicKey; }
  TLbRSAKey& PrivateKey() { return FPrivateKey; }

  // The whole check of Text's bytes against the signature that OnGetSignature
  // delivers. Raises "Invalid RSA public key" when no public key is loaded; every
  // other failure answers false. Only MD5 signatures are checked; hmSHA1 answers false.
  virtual bool VerifyTextSignature(std::string_view text);

  // Asks OnGetSignature for the signature and makes it the signature number;
  // without a handler the number stays as it was.
  void FetchSignature();

  // The lowest Buffer.size() bytes of the message that the signature carries.
  // Raises "Invalid RSA public key" without a public key; answers false when the
  // signature is out of range or its block is not the exact one expected for a
  // message of Buffer.size() bytes.
  bool RecoverDigest(std::span<uint8_t> buffer);

 private:
  TRSAHashMethod FHashMethod = TRSAHashMethod::hmMD5;
  TLbRSAKey FPublicKey;
  TLbRSAKey FPrivateKey;
  std::vector<uint8_t> FSignature;
};

// Signature^e mod n with the key's numbers. Raises Exception when the signature
// number is not below the modulus: such a number is some valid signature plus a
// multiple of n, a second spelling that no signer makes.
std::vector<uint8_t> RsaBlockOperation(std::span<const uint8_t> number, const TLbRSAKey& key);

// The message of the block that the public-key operation gives, for a key of
// BlockLength bytes. Only the exact PKCS #1 v1.5 type 1 layout of a message of
// MessageLength bytes passes: written from the most significant byte,
// 00 01 FF..FF 00 and the message, with the filler filling the block. Raises
// Exception ("RSA decoding error: ...") for anything else.
std::vector<uint8_t> UnpadBlock(std::span<const uint8_t> block, std::size_t blockLength,
                                std::size_t messageLength);

}  // namespace freshwell

template <>
const wcl::TTypeInfo& wcl::TypeInfo<freshwell::TRSAHashMethod>();
template <>
const wcl::TTypeInfo& wcl::TypeInfo<freshwell::TLbRSAGetSignatureEvent>();
