#pragma once
// The two primitives the signature check needs, over OpenSSL libcrypto.
// Numbers are byte sequences with the least significant byte first.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace freshwell {

using TMD5Digest = std::array<uint8_t, 16>;

// RFC 1321 digest of the bytes of Data.
TMD5Digest Md5Digest(std::string_view data);

// Base^Exponent mod Modulus. The result carries no zero bytes above its
// highest nonzero byte (an empty vector for 0). Raises Exception for a zero modulus.
std::vector<uint8_t> ModularPower(std::span<const uint8_t> base, std::span<const uint8_t> exponent,
                                  std::span<const uint8_t> modulus);

// Count of bytes up to and including the highest nonzero byte.
std::size_t NumberSize(std::span<const uint8_t> number);

// Orders two numbers: negative, zero or positive as A is below, equal to or above B.
int CompareNumbers(std::span<const uint8_t> a, std::span<const uint8_t> b);

}  // namespace freshwell
