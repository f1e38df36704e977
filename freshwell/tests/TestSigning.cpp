/*
 * Signs test data with the fixture key through libcrypto. SignatureHexOf takes the MD5 digest,
 * reverses it, applies PKCS #1 v1.5 type 1 padding and the private key, then reverses the result
 * and writes it in hexadecimal. SignedInfo and TestKeyHex use it and the key blob file to build
 * inputs for the check.
 */
#include "TestSigning.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "TestSupport.h"

namespace freshwell::testing {
namespace {

// Upper-case digits, with the high half of each byte first: 0x3C gives "3C".
std::string HexOf(const std::vector<unsigned char>& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const unsigned char b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

}  // namespace

std::string SignatureHexOf(std::string_view data) {
  std::vector<unsigned char> digest(EVP_MAX_MD_SIZE);
  unsigned int digestLength = 0;
  EXPECT_EQ(EVP_Digest(data.data(), data.size(), digest.data(), &digestLength, EVP_md5(), nullptr), 1);
  digest.resize(digestLength);
  // The block carries the digest's bytes from its lowest byte up: reversed as
  // the signer, who writes most significant first, sees them.
  std::reverse(digest.begin(), digest.end());

  std::unique_ptr<BIO, decltype(&BIO_free)> file(BIO_new_file(ZQ_FIXTURES_DIR "/test_key.pem", "r"), &BIO_free);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PrivateKey(file.get(), nullptr, nullptr, nullptr),
                                                         &EVP_PKEY_free);
  EXPECT_TRUE(key);
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new(key.get(), nullptr),
                                                                     &EVP_PKEY_CTX_free);
  EXPECT_EQ(EVP_PKEY_sign_init(context.get()), 1);
  // No digest algorithm is set on the context, so the 16 digest bytes are padded and signed as
  // they stand, with no algorithm identifier in the block.
  EXPECT_EQ(EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING), 1);
  std::size_t length = 0;
  // The first call has no output buffer and only reports the signature size.
  EXPECT_EQ(EVP_PKEY_sign(context.get(), nullptr, &length, digest.data(), digest.size()), 1);
  std::vector<unsigned char> signature(length);
  EXPECT_EQ(EVP_PKEY_sign(context.get(), signature.data(), &length, digest.data(), digest.size()), 1);
  signature.resize(length);
  // Written lowest byte first, padded to the 128 bytes of the key.
  std::reverse(signature.begin(), signature.end());
  // After the reversal the added zeros are high-order bytes, so the value stays the same.
  signature.resize(128, 0);
  return HexOf(signature);
}

std::string SignedInfo(std::string_view text) {
  return std::string(text) + "\r\n============== MD5 RSA Signature ==============\r\n" + SignatureHexOf(text);
}

std::string TestKeyHex() {
  const std::vector<uint8_t> blob = ReadBytes(ZQ_FIXTURES_DIR "/test_key.blob");
  return HexOf({blob.begin(), blob.end()});
}

}  // namespace freshwell::testing
