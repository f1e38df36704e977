// The signature check against fixtures signed with the openssl command-line
// tool (fixtures/make_fixtures.sh) and against forged signatures.

#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CryptoPack.h"
#include "Exception.h"
#include "LbRSASSA.h"
#include "SignedText.h"
#include "TestSupport.h"

namespace freshwell {
namespace {

using testing::ReadBytes;
using testing::ReadFile;
using Bytes = std::vector<uint8_t>;

struct BignumFree {
  void operator()(BIGNUM* n) const { BN_free(n); }
};
using Bignum = std::unique_ptr<BIGNUM, BignumFree>;
struct ContextFree {
  void operator()(BN_CTX* c) const { BN_CTX_free(c); }
};

Bignum FromLittleEndian(const Bytes& bytes) { return Bignum(BN_lebin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr)); }
Bignum FromBigEndian(const Bytes& bytes) { return Bignum(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr)); }

Bytes ToLittleEndian(const BIGNUM* n, std::size_t size) {
  Bytes bytes(size);
  EXPECT_EQ(BN_bn2lebinpad(n, bytes.data(), static_cast<int>(size)), static_cast<int>(size)) << "number too large";
  return bytes;
}

std::string HexOf(const Bytes& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (const uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// The test key pair: signs raw blocks (s = m^d mod n) so that the tests can make
// blocks of any layout, valid or forged.
class TTestSigner {
 public:
  TTestSigner() {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_file(ZQ_FIXTURES_DIR "/test_key.pem", "r"), &BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr),
                                                           &EVP_PKEY_free);
    EXPECT_TRUE(key);
    BIGNUM* value = nullptr;
    EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_N, &value);
    n.reset(value);
    value = nullptr;
    EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_D, &value);
    d.reset(value);
  }

  // The signature block text of a block given most significant byte first.
  std::string SignBlock(const Bytes& blockBigEndian) const { return HexOf(SignatureNumber(blockBigEndian)); }

  Bytes SignatureNumber(const Bytes& blockBigEndian) const {
    const Bignum m = FromBigEndian(blockBigEndian);
    Bignum s(BN_new());
    std::unique_ptr<BN_CTX, ContextFree> context(BN_CTX_new());
    BN_mod_exp(s.get(), m.get(), d.get(), n.get(), context.get());
    return ToLittleEndian(s.get(), 128);
  }

  Bytes Modulus() const { return ToLittleEndian(n.get(), 128); }

  Bignum n;
  Bignum d;
};

// The blob of a key with the test modulus and the given exponent (three bytes,
// least significant first), in the fixed 140-byte layout.
Bytes KeyBlob(const Bytes& modulus, const Bytes& exponent) {
  Bytes blob = {0x30, 0x81, 0x89, 0x02, 0x81, 0x81, 0x00};
  blob.insert(blob.end(), modulus.begin(), modulus.end());
  blob.push_back(0x02);
  blob.push_back(static_cast<uint8_t>(exponent.size()));
  blob.insert(blob.end(), exponent.begin(), exponent.end());
  return blob;
}

// Written most significant byte first: 00, Type, Filler, 00, Message, then the
// digest D[15] .. D[0], the layout that carries the digest least significant byte first.
Bytes Block(uint8_t type, const Bytes& filler, const Bytes& message, const TMD5Digest& digest) {
  Bytes block;
  block.reserve(128);
  block.push_back(0x00);
  block.push_back(type);
  block.insert(block.end(), filler.begin(), filler.end());
  block.push_back(0x00);
  block.insert(block.end(), message.begin(), message.end());
  block.insert(block.end(), digest.rbegin(), digest.rend());
  EXPECT_EQ(block.size(), 128u);
  return block;
}

Bytes Type1Block(const TMD5Digest& digest) { return Block(0x01, Bytes(109, 0xFF), {}, digest); }

// The acceptance rules of the old check: type 1 or 2, any nonzero filler, the
// message below the first zero byte, only its lowest 16 bytes compared, and any
// signature number reduced by the modulus. Here to show that each forgery below
// would have passed them.
bool LaxCheckAccepts(const std::string& signatureHex, const Bytes& modulus, const Bytes& exponent,
                     std::string_view text) {
  TRSASignatureBlock sig{};
  ParseSignatureHex(signatureHex, sig);
  const Bytes m = ModularPower(sig, exponent, modulus);
  const std::size_t k = m.size();
  if (k <= 10 || k > 128 || (m[k - 1] != 1 && m[k - 1] != 2)) return false;
  std::size_t zero = k - 1;
  while (zero > 0 && m[zero - 1] != 0) --zero;
  if (zero == 0) return false;
  TMD5Digest recovered{};
  std::copy_n(m.begin(), std::min<std::size_t>(zero - 1, 16), recovered.begin());
  return recovered == Md5Digest(text);
}

class SignatureCheckTest : public ::testing::Test {
 protected:
  SignatureCheckTest() {
    verifier.OnGetSignature = [this](wcl::TObject*, TRSASignatureBlock& sig) { ParseSignatureHex(signatureHex, sig); };
  }

  void LoadKey(const Bytes& blob) { verifier.PublicKey().LoadKeyBlob(blob); }

  bool Verify(std::string_view data, const std::string& hex) {
    signatureHex = hex;
    return verifier.VerifyTextSignature(data);
  }

  // The whole path of the update information: split, then check.
  bool VerifySignedText(std::string_view data) {
    std::string signedText;
    std::string signature;
    return SplitSignedText(data, signedText, signature) && Verify(signedText, signature);
  }

  TLbRSASSA verifier;
  std::string signatureHex;
  TTestSigner signer;
  const Bytes testBlob = ReadBytes(ZQ_FIXTURES_DIR "/test_key.blob");
  const Bytes exponent65537 = {0x01, 0x00, 0x01};
};

std::string HashOfInstaller(const std::string& signedText) {
  const std::size_t at = signedText.find("\r\nhash=");
  const std::size_t end = signedText.find("\r\n", at + 2);
  return signedText.substr(at + 7, end - at - 7);
}

TEST_F(SignatureCheckTest, GoldenUpdateInformationAndInstallerPass) {
  LoadKey(testBlob);
  const std::string update = ReadFile(ZQ_FIXTURES_DIR "/update.dat");
  ASSERT_EQ(update.find('\n'), update.find("\r\n") + 1) << "line ends of the fixture must stay CR LF";
  EXPECT_TRUE(VerifySignedText(update));

  std::string signedText;
  std::string signature;
  ASSERT_TRUE(SplitSignedText(update, signedText, signature));
  EXPECT_TRUE(Verify(ReadFile(ZQ_FIXTURES_DIR "/setup.bin"), HashOfInstaller(signedText)));
}

TEST_F(SignatureCheckTest, EverySingleByteChangeIsRejected) {
  LoadKey(testBlob);
  const std::string update = ReadFile(ZQ_FIXTURES_DIR "/update.dat");
  const std::string installer = ReadFile(ZQ_FIXTURES_DIR "/setup.bin");
  std::string signedText;
  std::string signature;
  ASSERT_TRUE(SplitSignedText(update, signedText, signature));
  const std::string installerHash = HashOfInstaller(signedText);
  // No mask flips only the case bit (0x20), which leaves a hex digit's value alone.
  for (const uint8_t mask : {0x01, 0x10, 0x80, 0xFF}) {
    for (std::size_t i = 0; i < update.size(); ++i) {
      std::string changed = update;
      changed[i] = static_cast<char>(changed[i] ^ mask);
      ASSERT_FALSE(VerifySignedText(changed)) << "update byte " << i << " mask " << int(mask);
    }
    for (std::size_t i = 0; i < installer.size(); ++i) {
      std::string changed = installer;
      changed[i] = static_cast<char>(changed[i] ^ mask);
      ASSERT_FALSE(Verify(changed, installerHash)) << "installer byte " << i << " mask " << int(mask);
    }
  }
  EXPECT_FALSE(Verify(installer + '\0', installerHash));
  EXPECT_FALSE(Verify(installer.substr(1), installerHash));
}

TEST_F(SignatureCheckTest, SignatureOfTheExactType1BlockPasses) {
  LoadKey(testBlob);
  const std::string text = "any data";
  EXPECT_TRUE(Verify(text, signer.SignBlock(Type1Block(Md5Digest(text)))));
  EXPECT_FALSE(Verify("other data", signer.SignBlock(Type1Block(Md5Digest(text)))));
}

TEST_F(SignatureCheckTest, BlocksTheOldRulesAcceptedAreRejected) {
  LoadKey(testBlob);
  const std::string text = "update information";
  const TMD5Digest digest = Md5Digest(text);
  Bytes randomFiller(109);
  for (std::size_t i = 0; i < randomFiller.size(); ++i) randomFiller[i] = static_cast<uint8_t>(1 + (i * 37) % 255);
  Bytes shortFiller = Bytes(8, 0xFF);
  struct Case {
    const char* name;
    Bytes block;
  };
  const std::vector<Case> cases = {
      {"type 2 with random filler", Block(0x02, randomFiller, {}, digest)},
      {"extra bytes before the digest", Block(0x01, shortFiller, Bytes(101, 0xAB), digest)},
      {"no filler at all", Block(0x01, {}, Bytes(109, 0x5A), digest)},
      {"filler of other bytes than FF", Block(0x01, Bytes(109, 0xFE), {}, digest)},
  };
  for (const Case& c : cases) {
    const std::string hex = signer.SignBlock(c.block);
    EXPECT_TRUE(LaxCheckAccepts(hex, signer.Modulus(), exponent65537, text)) << c.name;
    EXPECT_FALSE(Verify(text, hex)) << c.name;
  }
}

TEST_F(SignatureCheckTest, SignaturePlusModulusIsRejected) {
  LoadKey(testBlob);
  // s + n must still fit in 128 bytes: look for a text whose signature is small enough.
  std::unique_ptr<BN_CTX, ContextFree> context(BN_CTX_new());
  for (int i = 0; i < 200; ++i) {
    const std::string text = "text " + std::to_string(i);
    const Bytes s = signer.SignatureNumber(Type1Block(Md5Digest(text)));
    Bignum sum(BN_new());
    BN_add(sum.get(), FromLittleEndian(s).get(), signer.n.get());
    if (BN_num_bytes(sum.get()) > 128) continue;
    const std::string forged = HexOf(ToLittleEndian(sum.get(), 128));
    ASSERT_TRUE(Verify(text, HexOf(s)));
    EXPECT_TRUE(LaxCheckAccepts(forged, signer.Modulus(), exponent65537, text));
    EXPECT_FALSE(Verify(text, forged));
    return;
  }
  FAIL() << "no signature below 2^1024 - n found";
}

// The forgery that needs no private key: with exponent 3, a number whose cube
// lies below the modulus is never reduced, so the forger picks the cube's bytes.
// Its lowest 128 bits are the digest (a cube root modulo 2^128, which exists for
// every odd digest), and its top bytes read 01 00, which the old rules took for
// a block of type 1 with no filler.
Bytes ForgeCubeRoot(const TMD5Digest& digest) {
  std::unique_ptr<BN_CTX, ContextFree> context(BN_CTX_new());
  const Bignum target = FromLittleEndian(Bytes(digest.begin(), digest.end()));
  // Bit by bit: adding 2^i to r changes r^3 at bit i and above only, since 3r^2 is odd.
  Bignum r(BN_new());
  BN_one(r.get());
  Bignum cube(BN_new());
  Bignum difference(BN_new());
  for (int i = 1; i < 128; ++i) {
    BN_sqr(cube.get(), r.get(), context.get());
    BN_mul(cube.get(), cube.get(), r.get(), context.get());
    BN_sub(difference.get(), cube.get(), target.get());
    BN_mask_bits(difference.get(), 128);
    if (BN_is_bit_set(difference.get(), i)) BN_set_bit(r.get(), i);
  }
  // High part: the smallest multiple of 2^128 whose cube is above 2^1000 (top
  // byte 01 of a 126-byte number, the next byte 00 since the excess is far smaller).
  Bignum low(BN_new());
  BN_lshift(low.get(), BN_value_one(), 1000);
  Bignum root(BN_new());
  BN_lshift(root.get(), BN_value_one(), 334);
  // Integer cube root of 2^1000 by bisection between 2^333 and 2^334.
  Bignum lowRoot(BN_new());
  BN_lshift(lowRoot.get(), BN_value_one(), 333);
  Bignum mid(BN_new());
  while (BN_cmp(lowRoot.get(), root.get()) < 0) {
    BN_add(mid.get(), lowRoot.get(), root.get());
    BN_rshift1(mid.get(), mid.get());
    BN_sqr(cube.get(), mid.get(), context.get());
    BN_mul(cube.get(), cube.get(), mid.get(), context.get());
    if (BN_cmp(cube.get(), low.get()) < 0) {
      BN_add(lowRoot.get(), mid.get(), BN_value_one());
    } else {
      BN_copy(root.get(), mid.get());
    }
  }
  BN_rshift(root.get(), root.get(), 128);
  BN_add_word(root.get(), 1);
  BN_lshift(root.get(), root.get(), 128);
  BN_add(root.get(), root.get(), r.get());
  return ToLittleEndian(root.get(), 128);
}

TEST_F(SignatureCheckTest, CubeRootForgeryWithExponent3IsRejected) {
  const Bytes exponent3 = {0x03};
  LoadKey(KeyBlob(signer.Modulus(), {0x03, 0x00, 0x00}));
  // A digest with an odd lowest byte has a cube root modulo 2^128.
  std::string text;
  for (int i = 0; text.empty() || (Md5Digest(text)[0] & 1) == 0; ++i) text = "forged " + std::to_string(i);
  const std::string forged = HexOf(ForgeCubeRoot(Md5Digest(text)));
  EXPECT_TRUE(LaxCheckAccepts(forged, signer.Modulus(), exponent3, text));
  EXPECT_FALSE(Verify(text, forged));
}

TEST_F(SignatureCheckTest, BadSignatureTextsFail) {
  LoadKey(testBlob);
  const std::string text = "data";
  const std::string good = signer.SignBlock(Type1Block(Md5Digest(text)));
  ASSERT_TRUE(Verify(text, good));
  EXPECT_FALSE(Verify(text, ""));
  EXPECT_FALSE(Verify(text, "no digits here"));
  EXPECT_FALSE(Verify(text, good.substr(0, 254)));
  EXPECT_FALSE(Verify(text, std::string(256, '0')));
  EXPECT_FALSE(Verify(text, std::string(256, 'F')));
  // Broken into lines, with blanks and in lower case it is the same signature.
  std::string spaced;
  for (std::size_t i = 0; i < good.size(); ++i) {
    spaced += static_cast<char>(std::tolower(static_cast<unsigned char>(good[i])));
    if (i % 64 == 63) spaced += "\r\n";
    if (i % 7 == 3) spaced += ' ';
  }
  EXPECT_TRUE(Verify(text, spaced));
}

TEST_F(SignatureCheckTest, CheckWithoutKeyRaisesAndOtherHashFails) {
  EXPECT_THROW(
      {
        try {
          Verify("data", "00");
        } catch (const Exception& error) {
          EXPECT_STREQ(error.what(), "Invalid RSA public key");
          throw;
        }
      },
      Exception);
  LoadKey(testBlob);
  const std::string good = signer.SignBlock(Type1Block(Md5Digest("data")));
  verifier.SetHashMethod(TRSAHashMethod::hmSHA1);
  EXPECT_FALSE(Verify("data", good));
}

TEST_F(SignatureCheckTest, WithoutHandlerTheSignatureNumberStays) {
  LoadKey(testBlob);
  const std::string good = signer.SignBlock(Type1Block(Md5Digest("data")));
  ASSERT_TRUE(Verify("data", good));
  verifier.OnGetSignature = nullptr;
  EXPECT_TRUE(verifier.VerifyTextSignature("data"));
  // Setting the key size makes a new, empty signature number and empties the keys.
  verifier.SetKeySize(TLbAsymKeySize::aks1024);
  EXPECT_THROW(verifier.VerifyTextSignature("data"), Exception);
}

TEST(UnpadBlockTest, OnlyTheExactLayoutPasses) {
  // Least significant byte first: message, 00, filler, 01 (the top zero byte is not stored).
  Bytes block(127, 0xFF);
  for (std::size_t i = 0; i < 16; ++i) block[i] = static_cast<uint8_t>(i + 1);
  block[16] = 0x00;
  block[126] = 0x01;
  EXPECT_EQ(UnpadBlock(block, 128, 16), Bytes(block.begin(), block.begin() + 16));
  struct Case {
    const char* name;
    std::size_t index;
    uint8_t value;
  };
  for (const Case& c : {Case{"type 2", 126, 0x02}, Case{"filler byte", 60, 0x00}, Case{"filler byte", 17, 0xFE},
                        Case{"separator", 16, 0xFF}}) {
    Bytes changed = block;
    changed[c.index] = c.value;
    EXPECT_THROW(UnpadBlock(changed, 128, 16), Exception) << c.name;
  }
  Bytes longer = block;
  longer.push_back(0x00);
  longer.push_back(0x01);
  EXPECT_THROW(UnpadBlock(longer, 128, 16), Exception);
  EXPECT_THROW(UnpadBlock(Bytes(block.begin() + 1, block.end()), 128, 16), Exception);
  EXPECT_THROW(UnpadBlock(block, 128, 17), Exception);
  EXPECT_THROW(UnpadBlock({}, 128, 16), Exception);
}

}  // namespace
}  // namespace freshwell
