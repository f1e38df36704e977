/*
 * Checks a signature block against data in memory or against the whole content of a file. The
 * public key is loaded into a verifier, and any exception raised during the check counts as not
 * signed.
 */
#include "SignedFile.h"

#include <exception>

#include "LbRSASSA.h"
#include "ProgramFile.h"
#include "SignedText.h"

namespace freshwell {

bool IsSignedData(std::string_view data, std::string_view signatureHex, std::span<const uint8_t> keyBlob) {
  if (signatureHex.empty()) return false;
  try {
    TLbRSASSA verifier;
    verifier.PublicKey().LoadKeyBlob(keyBlob);
    // The verifier asks for the signature through this callback during VerifyTextSignature, and
    // the hex text is parsed straight into its block.
    verifier.OnGetSignature = [signatureHex](wcl::TObject*, TRSASignatureBlock& sig) {
      ParseSignatureHex(signatureHex, sig);
    };
    return verifier.VerifyTextSignature(data);
  } catch (const std::exception&) {
    return false;
  }
}

bool IsSignedFile(const std::string& path, std::string_view signatureHex, std::span<const uint8_t> keyBlob) {
  int error = 0;
  // When the read fails, bytes is empty and no check is made.
  const auto bytes = ReadWholeFile(path, kMaxSignedFile, error);
  return bytes && IsSignedData(*bytes, signatureHex, keyBlob);
}

}  // namespace freshwell
