// What TMd5 adds to the engine contract (EngineContractTest): byte-wise
// feeding, the digest bytes behind the text, and reuse after Finish.

#include <string>

#include <gtest/gtest.h>

#include <checksums/TMd5.h>

#include "EngineTestSupport.h"

namespace checksums {
namespace {

using testing::AsBytes;
using testing::RandomBytes;

// AddByte is how the script functions feed the engine; it must meet AddBuffer
// at every block border and padding length.
TEST(TMd5, AddByteMatchesAddBuffer) {
    const auto data = RandomBytes(300, 3);
    TMd5 byByte;
    TMd5 whole;
    for (std::size_t length = 0; length <= data.size(); ++length) {
        for (std::size_t i = 0; i < length; ++i) byByte.AddByte(data[i]);
        whole.AddBuffer(std::span(data).first(length));
        ASSERT_EQ(byByte.DigestHex(), whole.DigestHex()) << length;
    }
}

// "abc" from the test suite of RFC 1321; the digest is A, B, C, D as little-endian bytes.
TEST(TMd5, FinishGivesDigestBytesAndStartsAfresh) {
    TMd5 md5;
    md5.AddBuffer(AsBytes("abc"));
    const TMd5::Digest expected = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                   0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
    EXPECT_EQ(md5.Finish(), expected);
    // Nothing of "abc" is left over: the next digest is of the empty message...
    EXPECT_EQ(md5.DigestHex(), "D41D8CD98F00B204E9800998ECF8427E");
    // ...and the object serves again for a message that spans several blocks.
    md5.AddBuffer(AsBytes("1234567890123456789012345678901234567890"
                          "1234567890123456789012345678901234567890"));
    EXPECT_EQ(md5.DigestHex(), "57EDF4A22BE3C955AC49DA2E2107B67A");
}

TEST(TMd5, EmptyBufferAddsNothing) {
    TMd5 md5;
    md5.AddBuffer({});
    md5.AddBuffer(AsBytes("a"));
    md5.AddBuffer({});
    EXPECT_EQ(md5.DigestHex(), "0CC175B9C0F1B6A831C399E269772661");  // RFC 1321, A.5
}

}  // namespace
}  // namespace checksums
