/*
 * Computes MD5 digests and modular powers with OpenSSL, and converts between the library's big
 * numbers and little-endian byte spans. ModularPower rejects a zero modulus before it allocates
 * anything, then loads the three numbers, raises the base to the exponent and writes the result
 * back without padding. Every BIGNUM and context is held by a unique_ptr, so each throw releases
 * what was already made.
 */
#include "CryptoPack.h"

#include <openssl/bn.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>

#include "Exception.h"

namespace freshwell {
namespace {

struct BignumFree {
  void operator()(BIGNUM* number) const { BN_free(number); }
};
struct BignumContextFree {
  void operator()(BN_CTX* context) const { BN_CTX_free(context); }
};
using Bignum = std::unique_ptr<BIGNUM, BignumFree>;

Bignum LoadNumber(std::span<const uint8_t> bytes) {
  // A null result means the allocation failed. An empty span loads as zero.
  Bignum number(BN_lebin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
  if (!number) throw Exception("Out of memory in the big-number arithmetic");
  return number;
}

}  // namespace

TMD5Digest Md5Digest(std::string_view data) {
  TMD5Digest digest{};
  unsigned int length = 0;
  // The length written back must be the 16 bytes of the array, or the digest is refused.
  if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_md5(), nullptr) != 1 ||
      length != digest.size()) {
    throw Exception("MD5 is not available");
  }
  return digest;
}

std::vector<uint8_t> ModularPower(std::span<const uint8_t> base, std::span<const uint8_t> exponent,
                                  std::span<const uint8_t> modulus) {
  // NumberSize ignores high zero bytes, so an empty modulus or one of all zero bytes counts as
  // zero here.
  if (NumberSize(modulus) == 0) throw Exception("Modular power with a zero modulus");
  const Bignum b = LoadNumber(base);
  const Bignum e = LoadNumber(exponent);
  const Bignum n = LoadNumber(modulus);
  const Bignum result(BN_new());
  const std::unique_ptr<BN_CTX, BignumContextFree> context(BN_CTX_new());
  if (!result || !context || BN_mod_exp(result.get(), b.get(), e.get(), n.get(), context.get()) != 1) {
    throw Exception("Modular power failed");
  }
  // BN_num_bytes is 0 for a zero result, which gives an empty vector; 0x0102 gives 2 bytes, {0x02,
  // 0x01}.
  std::vector<uint8_t> bytes(static_cast<std::size_t>(BN_num_bytes(result.get())));
  BN_bn2lebinpad(result.get(), bytes.data(), static_cast<int>(bytes.size()));
  return bytes;
}

std::size_t NumberSize(std::span<const uint8_t> number) {
  // Trailing bytes are the high ones: {5, 0, 0} has size 1.
  std::size_t size = number.size();
  while (size > 0 && number[size - 1] == 0) --size;
  return size;
}

int CompareNumbers(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  const std::size_t sizeA = NumberSize(a);
  const std::size_t sizeB = NumberSize(b);
  // Both sizes are trimmed, so the longer number is the larger: {0, 1} is above {7}.
  if (sizeA != sizeB) return sizeA < sizeB ? -1 : 1;
  // Walks from the most significant byte down; the first byte that differs decides.
  for (std::size_t i = sizeA; i-- > 0;) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

}  // namespace freshwell
