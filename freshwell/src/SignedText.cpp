/*
 * Parses signed update text: it splits the text at the signature separator, turns hexadecimal
 * signature text into bytes, and compares runs of bytes only after checking their lengths.
 */
#include "SignedText.h"

#include <algorithm>
#include <optional>

namespace freshwell {
namespace {

std::optional<uint8_t> HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

}  // namespace

bool SplitSignedText(std::string_view data, std::string& signedText, std::string& signature) {
  const std::size_t at = data.find(kSignatureSeparator);
  if (at == std::string_view::npos) {
    signedText.clear();
    signature.clear();
    return false;
  }
  signedText.assign(data.substr(0, at));
  signature.assign(data.substr(at + kSignatureSeparator.size()));
  // A separator at the very start or end leaves one side empty, so the split counts as failed even
  // though both outputs are filled.
  return !signedText.empty() && !signature.empty();
}

bool ParseSignatureHex(std::string_view text, std::span<uint8_t> buffer) {
  std::fill(buffer.begin(), buffer.end(), uint8_t{0});
  std::size_t next = 0;
  auto nextDigit = [&]() -> std::optional<uint8_t> {
    while (next < text.size()) {
      if (const auto value = HexDigitValue(text[next++])) return value;
    }
    return std::nullopt;
  };
  // The byte count is capped at the text's length, not at half of it. For example, text "a1b" with
  // a 4-byte buffer gives a count of 3: byte 0 is 0xa1, byte 1 is the lone digit 0x0b, and the
  // third byte finds no digit, so the result is false.
  const std::size_t count = std::min(buffer.size(), text.size());
  for (std::size_t j = 0; j < count; ++j) {
    const auto high = nextDigit();
    if (!high) return false;
    const auto low = nextDigit();
    buffer[j] = low ? static_cast<uint8_t>(*high << 4 | *low) : *high;
  }
  return true;
}

bool BytesEqual(std::span<const uint8_t> a, std::span<const uint8_t> b, int32_t count) {
  if (count < 0) return false;
  const auto n = static_cast<std::size_t>(count);
  if (a.size() < n || b.size() < n) return false;
  return std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin());
}

}  // namespace freshwell
