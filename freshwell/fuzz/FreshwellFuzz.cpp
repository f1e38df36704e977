// Feeds any bytes to the parsers of downloaded data and settings, and checks
// what each promises about its result.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "Exception.h"
#include "LbAsn1.h"
#include "LbRSAKey.h"
#include "LbRSASSA.h"
#include "PublicKeyBlob.h"
#include "SignedText.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void FuzzSplit(std::string_view data) {
  std::string signedText;
  std::string signature;
  const bool both = freshwell::SplitSignedText(data, signedText, signature);
  const std::size_t at = data.find(freshwell::kSignatureSeparator);
  if (at == std::string_view::npos) {
    Require(!both && signedText.empty() && signature.empty());
    return;
  }
  Require(signedText + std::string(freshwell::kSignatureSeparator) + signature == data);
  Require(signedText.find(freshwell::kSignatureSeparator) == std::string::npos);
  Require(both == (!signedText.empty() && !signature.empty()));
  if (!both) return;
  // The whole check on the split, against the built-in key: it must answer, never fail.
  freshwell::TLbRSASSA verifier;
  verifier.PublicKey().LoadKeyBlob(freshwell::PublicKeyBlob);
  verifier.OnGetSignature = [&](wcl::TObject*, freshwell::TRSASignatureBlock& sig) {
    freshwell::ParseSignatureHex(signature, sig);
  };
  verifier.VerifyTextSignature(signedText);
}

void FuzzHex(std::string_view data) {
  // The first byte chooses the buffer size, up to the 128 bytes of a signature.
  const std::size_t size = data.empty() ? 0 : static_cast<uint8_t>(data[0]) % 129;
  uint8_t buffer[129];
  buffer[size] = 0xA5;
  freshwell::ParseSignatureHex(data, std::span(buffer, size));
  Require(buffer[size] == 0xA5);
}

void FuzzKeyBlob(std::span<const uint8_t> data) {
  freshwell::TLbRSAKey key;
  try {
    key.LoadKeyBlob(data);
    Require(key.Modulus().size() >= 128 && (key.Modulus()[0] & 1) == 1);
    Require(!key.Exponent().empty() && (key.Exponent()[0] & 1) == 1);
  } catch (const freshwell::Exception&) {
    Require(!key.IsLoaded());
  }
  freshwell::TAsn1Cursor cursor{data};
  try {
    while (!cursor.Left.empty()) {
      const std::size_t before = cursor.Left.size();
      freshwell::ReadAsn1Integer(cursor);
      Require(cursor.Left.size() < before);
    }
  } catch (const freshwell::Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view data(reinterpret_cast<const char*>(bytes), size);
  FuzzSplit(data);
  FuzzHex(data);
  FuzzKeyBlob(std::span(bytes, size));
  return 0;
}
