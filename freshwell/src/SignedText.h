#pragma once
// Signed update information: the signed text, the separator, then the signature
// as hexadecimal text, least significant byte first.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace freshwell {

inline constexpr std::string_view kSignatureSeparator =
    "\r\n============== MD5 RSA Signature ==============\r\n";
static_assert(kSignatureSeparator.size() == 51);

// Splits Data at the first separator: Signed is all before it, Signature all after
// it; both are empty without a separator. True when both are non-empty.
bool SplitSignedText(std::string_view data, std::string& signedText, std::string& signature);

// Fills Buffer from the hexadecimal digits of Text (other characters are skipped),
// the first pair giving Buffer[0]. Bytes without digits stay 0; a lone last digit
// is a byte of its own value. False when the digits run out before
// min(Buffer.size(), Text.size()) bytes are filled.
bool ParseSignatureHex(std::string_view text, std::span<uint8_t> buffer);

// True when the first Count bytes of A and B are equal (false when either is shorter).
bool BytesEqual(std::span<const uint8_t> a, std::span<const uint8_t> b, int32_t count);

}  // namespace freshwell
