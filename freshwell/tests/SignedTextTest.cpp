// The split of signed update information and the signature block text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SignedText.h"

namespace freshwell {
namespace {

using Bytes = std::vector<uint8_t>;
// Converted once so that the cases below can build their inputs with std::string concatenation.
const std::string kSep(kSignatureSeparator);

TEST(SplitSignedTextTest, Table) {
  struct Case {
    std::string data;
    bool answer;
    std::string signedText;
    std::string signature;
  };
  // Near misses of the separator (line feeds alone, one "=" fewer) must not be found, and a NUL
  // byte inside the text must survive the split.
  const std::vector<Case> cases = {
      {"abc" + kSep + "0A0B", true, "abc", "0A0B"},
      {"abc\r\n" + kSep + "0A0B", true, "abc\r\n", "0A0B"},
      {"abc" + kSep + "01" + kSep + "02", true, "abc", "01" + kSep + "02"},  // the first separator counts
      {"no separator", false, "", ""},
      {kSep + "0A0B", false, "", "0A0B"},
      {"abc" + kSep, false, "abc", ""},
      {"abc\n============== MD5 RSA Signature ==============\n0A", false, "", ""},
      {"abc\r\n============= MD5 RSA Signature ==============\r\n0A", false, "", ""},
      {std::string("a\0b", 3) + kSep + "0A", true, std::string("a\0b", 3), "0A"},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    // Seeded with "old" to show that both outputs are overwritten on every call, even on failure:
    // without a separator both come back empty, while an empty part still fills the other one and
    // answers false.
    std::string signedText = "old";
    std::string signature = "old";
    EXPECT_EQ(SplitSignedText(c.data, signedText, signature), c.answer) << c.data;
    EXPECT_EQ(signedText, c.signedText) << c.data;
    EXPECT_EQ(signature, c.signature) << c.data;
  }
}

// Two upper-case digits per byte, high digit first; for i = 40, 40 * 7 + 3 = 283 gives "1B", the
// digits of 283 cut to a byte (27).
std::string Digits256() {
  std::string text;
  for (int i = 0; i < 128; ++i) {
    static const char kHex[] = "0123456789ABCDEF";
    text += kHex[(i * 7 + 3) >> 4 & 15];
    text += kHex[(i * 7 + 3) & 15];
  }
  return text;
}

Bytes Expected256() {
  Bytes bytes(128);
  for (int i = 0; i < 128; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

TEST(ParseSignatureHexTest, Table) {
  const std::string digits = Digits256();
  std::string broken;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    broken += static_cast<char>(std::tolower(static_cast<unsigned char>(digits[i])));
    if (i % 5 == 4) broken += "\r\n";
    if (i % 11 == 0) broken += " \t";
  }
  // 128 digits fill only bytes 0 to 63, so the rest of lowHalf stays 0.
  Bytes lowHalf(128, 0);
  std::copy_n(Expected256().begin(), 64, lowHalf.begin());
  struct Case {
    const char* name;
    std::string text;
    std::size_t size;
    bool answer;
    Bytes bytes;
  };
  // In "123" the pair "12" gives 0x12 and the lone "3" gives 0x03, read as the low digit of the
  // last byte.
  const std::vector<Case> cases = {
      {"256 digits", digits, 128, true, Expected256()},
      {"lines, blanks, lower case", broken, 128, true, Expected256()},
      {"more than 256 digits", digits + "FFFF", 128, true, Expected256()},
      {"first pair is the lowest byte", "0102" + std::string(252, 'x'), 128, false,
       [] { Bytes b(128, 0); b[0] = 1; b[1] = 2; return b; }()},
      {"fewer digits: high bytes 0", digits.substr(0, 128) + std::string(128, ' '), 128, false, lowHalf},
      {"odd count: the last digit alone",
       digits.substr(0, 255), 128, true, [] { Bytes b = Expected256(); b[127] = b[127] >> 4; return b; }()},
      {"short text fills as many bytes as it has characters", "0A0B0C", 128, false,
       [] { Bytes b(128, 0); b[0] = 0x0A; b[1] = 0x0B; b[2] = 0x0C; return b; }()},
      {"a lone digit at the end", "123", 3, false, {0x12, 0x03, 0x00}},
      {"no digits", "xyz", 3, false, {0, 0, 0}},
      {"empty text", "", 3, true, {0, 0, 0}},
      {"small buffer", "0A0B0C0D0E", 4, true, {0x0A, 0x0B, 0x0C, 0x0D}},
  };
  for (const Case& c : cases) {
    // Prefilled with 0xEE, so each expected zero shows that the parser also clears the bytes the
    // text does not reach.
    Bytes buffer(c.size, 0xEE);
    EXPECT_EQ(ParseSignatureHex(c.text, buffer), c.answer) << c.name;
    EXPECT_EQ(buffer, c.bytes) << c.name;
  }
}

// A count past either length, or a negative one, answers false, while a count of 0 answers true.
TEST(BytesEqualTest, ComparesOnlyTheFirstCountBytes) {
  const Bytes a = {1, 2, 3, 4};
  const Bytes b = {1, 2, 3, 5};
  EXPECT_TRUE(BytesEqual(a, b, 3));
  EXPECT_FALSE(BytesEqual(a, b, 4));
  EXPECT_TRUE(BytesEqual(a, b, 0));
  EXPECT_FALSE(BytesEqual(a, b, 5));
  EXPECT_FALSE(BytesEqual(a, b, -1));
}

}  // namespace
}  // namespace freshwell
