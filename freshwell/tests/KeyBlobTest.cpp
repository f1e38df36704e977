// Key blobs: the element readers and the checks of a loaded key.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Exception.h"
#include "FreshwellSettings.h"
#include "LbAsn1.h"
#include "LbRSAKey.h"
#include "PublicKeyBlob.h"
#include "TestSupport.h"

namespace freshwell {
namespace {

using Bytes = std::vector<uint8_t>;

// Read once on first use and kept for the process; every test copies it before changing any byte.
const Bytes& TestBlob() {
  static const Bytes blob = testing::ReadBytes(ZQ_FIXTURES_DIR "/test_key.blob");
  return blob;
}

// What loading a blob gives: "" for success, else the error text.
std::string LoadResult(const Bytes& blob) {
  // A fresh key for each call, so nothing from one case's load can carry into the next.
  TLbRSAKey key;
  try {
    key.LoadKeyBlob(blob);
    return "";
  } catch (const Exception& error) {
    return error.what();
  }
}

TEST(KeyBlobTest, FixedLayoutLoadsModulusAndExponent) {
  // The 140 bytes are a SEQUENCE header (0x30 0x81 0x89) and the modulus INTEGER header (0x02 0x81
  // 0x81). A zero byte sits at 6, the 128 modulus bytes at 7 to 134, then the exponent header 0x02
  // 0x03 and its three bytes at 137 to 139.
  ASSERT_EQ(TestBlob().size(), 140u);
  TLbRSAKey key;
  key.LoadKeyBlob(TestBlob());
  EXPECT_EQ(key.Modulus(), Bytes(TestBlob().begin() + 7, TestBlob().begin() + 135));
  EXPECT_EQ(key.Exponent(), (Bytes{0x01, 0x00, 0x01}));
  // The built-in default is a sound key of the same layout.
  EXPECT_EQ(LoadResult(Bytes(PublicKeyBlob.begin(), PublicKeyBlob.end())), "");
}

TEST(KeyBlobTest, ChangedBlobsAreRefused) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
    const char* error;
  };
  // Tag 0x31 still reads as an element and is refused as an RSA key, while 0x3F's high-tag form
  // cannot be read at all. The exponent cases read bytes 137 to 139 lowest first: 03 00 00 is 3
  // and is accepted, 00 00 01 is 65536 and is refused as even. Byte 134 is the modulus's top byte
  // (0x7F leaves 1023 bits), and byte 7 its lowest (0x84 makes it even).
  const std::vector<Case> cases = {
      {"unchanged", [](Bytes&) {}, ""},
      {"outer element no SEQUENCE", [](Bytes& b) { b[0] = 0x31; }, "Invalid RSA Key"},
      {"high-tag-number identifier", [](Bytes& b) { b[0] = 0x3F; }, "Invalid Asymmetric Key"},
      {"modulus no INTEGER", [](Bytes& b) { b[3] = 0x03; }, "Invalid Asymmetric Key"},
      {"exponent no INTEGER", [](Bytes& b) { b[135] = 0x04; }, "Invalid Asymmetric Key"},
      {"modulus longer than the blob", [](Bytes& b) { b[5] = 0xFF; }, "Invalid Asymmetric Key"},
      {"exponent longer than the blob", [](Bytes& b) { b[136] = 0x04; }, "Invalid Asymmetric Key"},
      {"indefinite length", [](Bytes& b) { b[4] = 0x80; }, "Invalid Asymmetric Key"},
      {"length of five bytes", [](Bytes& b) { b[4] = 0x85; }, "Invalid Asymmetric Key"},
      {"a byte after the key", [](Bytes& b) { b.push_back(0x00); }, "Invalid Asymmetric Key"},
      {"longer than 4097 bytes", [](Bytes& b) { b.resize(4098); }, "Invalid Asymmetric Key"},
      {"exponent 1", [](Bytes& b) { b[137] = 1, b[138] = 0, b[139] = 0; }, "Invalid RSA Key"},
      {"exponent 2", [](Bytes& b) { b[137] = 2, b[138] = 0, b[139] = 0; }, "Invalid RSA Key"},
      {"exponent 0", [](Bytes& b) { b[137] = 0, b[138] = 0, b[139] = 0; }, "Invalid RSA Key"},
      {"even exponent", [](Bytes& b) { b[137] = 0x00; }, "Invalid RSA Key"},
      {"exponent 3", [](Bytes& b) { b[137] = 3, b[138] = 0, b[139] = 0; }, ""},
      {"modulus of 1023 bits", [](Bytes& b) { b[134] = 0x7F; }, "Invalid RSA Key"},
      {"even modulus", [](Bytes& b) { b[7] = 0x84; }, "Invalid RSA Key"},
      {"modulus of 127 bytes", [](Bytes& b) { b.erase(b.begin() + 134), b[2] = 0x88, b[5] = 0x80; },
       "Invalid RSA Key"},
      // Without the zero byte (a lowest modulus byte of 0x80 or less) the blob is one byte shorter.
      {"no zero byte before a low first byte",
       [](Bytes& b) { b.erase(b.begin() + 6), b[2] = 0x88, b[5] = 0x80, b[6] = 0x7F; }, ""},
  };
  // Each case starts from an unchanged copy, so edits never pile up between cases.
  for (const Case& c : cases) {
    Bytes blob = TestBlob();
    c.change(blob);
    EXPECT_EQ(LoadResult(blob), c.error) << c.name;
  }
  // Every proper prefix, from the empty blob to 139 bytes, must fail as unreadable rather than as
  // an unfit RSA key.
  for (std::size_t length = 0; length < TestBlob().size(); ++length) {
    EXPECT_EQ(LoadResult(Bytes(TestBlob().begin(), TestBlob().begin() + static_cast<std::ptrdiff_t>(length))),
              "Invalid Asymmetric Key")
        << "cut to " << length << " bytes";
  }
}

// A refused load, whether its numbers or its layout are wrong, must keep the modulus and exponent
// of the last good load.
TEST(KeyBlobTest, RefusedBlobLeavesTheKeyAsItWas) {
  TLbRSAKey key;
  key.LoadKeyBlob(TestBlob());
  Bytes even = TestBlob();
  even[137] = 0x00;
  EXPECT_THROW(key.LoadKeyBlob(even), Exception);
  Bytes trailing = TestBlob();
  trailing.push_back(0x00);
  EXPECT_THROW(key.LoadKeyBlob(trailing), Exception);
  EXPECT_EQ(key.Exponent(), (Bytes{0x01, 0x00, 0x01}));
  EXPECT_EQ(key.Modulus().size(), 128u);
}

TEST(Asn1ReaderTest, IntegersAndLengths) {
  struct Case {
    Bytes input;
    Bytes content;
    std::size_t left;
  };
  const std::vector<Case> cases = {
      {{0x02, 0x01, 0x05}, {0x05}, 0},
      {{0x02, 0x02, 0x00, 0x81, 0xEE}, {0x81}, 1},          // the zero byte before a byte above 0x80 goes
      {{0x02, 0x02, 0x00, 0x80}, {0x00, 0x80}, 0},          // ... but stays before 0x80
      {{0x02, 0x01, 0x00}, {0x00}, 0},
      {{0x02, 0x00}, {}, 0},
      {{0x02, 0x81, 0x02, 0x05, 0x06}, {0x05, 0x06}, 0},    // long form, one length byte
      {{0x02, 0x82, 0x00, 0x01, 0x07}, {0x07}, 0},          // long form, two length bytes
      {{0x22, 0x01, 0x09}, {0x09}, 0},                      // only the low five bits name the tag
  };
  for (const Case& c : cases) {
    TAsn1Cursor cursor{c.input};
    EXPECT_EQ(ReadAsn1Integer(cursor), c.content);
    // Left holds the bytes after the element: one byte (0xEE) in the second case, none in the
    // others.
    EXPECT_EQ(cursor.Left.size(), c.left);
  }
  // Refused here: no bytes, a tag with no length, a length of 2 with one content byte, tag 0x03, a
  // length of 0xFFFFFFFF far past the end, and the high-tag form 0x1F.
  for (const Bytes& bad : {Bytes{}, Bytes{0x02}, Bytes{0x02, 0x02, 0x01}, Bytes{0x03, 0x01, 0x01},
                           Bytes{0x02, 0x84, 0xFF, 0xFF, 0xFF, 0xFF}, Bytes{0x1F, 0x01, 0x01}}) {
    TAsn1Cursor cursor{bad};
    EXPECT_THROW(ReadAsn1Integer(cursor), Exception) << ::testing::PrintToString(bad);
  }
}

}  // namespace
}  // namespace freshwell
