// The contract every engine keeps, written once and run against all three:
// known answers, the same result however the input is cut into pieces, and a
// clean start after a reset.

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <checksums/Crc16.h>
#include <checksums/Crc32.h>
#include <checksums/TMd5.h>

#include "EngineTestSupport.h"

namespace checksums {
namespace {

using testing::AsBytes;
using testing::RandomBytes;

struct KnownAnswer {
    std::string message;
    std::string result;  // upper-case hexadecimal, as the script functions store it
};

std::string Repeat(char c, std::size_t count) { return std::string(count, c); }

std::string Hex(std::uint32_t value, std::size_t digits) {
    char text[9];
    std::snprintf(text, sizeof text, "%0*X", static_cast<int>(digits), value);
    return text;
}

// A CRC engine in the shape of TMd5: a register between reset and result.
template <typename Register, auto Init, auto Update, auto Final>
class CrcEngine {
public:
    void Reset() { crc_ = Init(); }
    void Add(std::span<const std::uint8_t> bytes) { crc_ = Update(crc_, bytes); }
    std::string Result() const { return Hex(Final(crc_), 2 * sizeof(Register)); }

private:
    Register crc_ = Init();
};

class Crc32Engine : public CrcEngine<std::uint32_t, Crc32Init, Crc32Update, Crc32Final> {
public:
    // "123456789": the check value of CRC-32/ISO-HDLC in the Catalogue of
    // parametrised CRC algorithms (reveng.sourceforge.io). The others were
    // computed with Python's zlib.crc32.
    static std::vector<KnownAnswer> KnownAnswers() {
        return {{"", "00000000"},
                {"123456789", "CBF43926"},
                {"a", "E8B7BE43"},
                {"abc", "352441C2"},
                {"The quick brown fox jumps over the lazy dog", "414FA339"},
                {Repeat('a', 1000000), "DC25BFBC"}};
    }
};

class Crc16Engine : public CrcEngine<std::uint16_t, Crc16Init, Crc16Update, Crc16Final> {
public:
    // "123456789": the check value of CRC-16/MODBUS in the Catalogue of
    // parametrised CRC algorithms (reveng.sourceforge.io); no bytes leave the
    // start value. Longer inputs are held against the bitwise reference in
    // CrcPathsTest.
    static std::vector<KnownAnswer> KnownAnswers() { return {{"", "FFFF"}, {"123456789", "4B37"}}; }
};

class Md5Engine {
public:
    // The test suite of RFC 1321 (appendix A.5), then messages whose padding
    // ends just inside one block or spills into a second (55 to 65 bytes) and
    // a long one, computed with GNU coreutils md5sum 9.1.
    static std::vector<KnownAnswer> KnownAnswers() {
        return {{"", "D41D8CD98F00B204E9800998ECF8427E"},
                {"a", "0CC175B9C0F1B6A831C399E269772661"},
                {"abc", "900150983CD24FB0D6963F7D28E17F72"},
                {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
                {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
                {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
                 "D174AB98D277D9F5A5611C2C9F419D9F"},
                {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
                 "57EDF4A22BE3C955AC49DA2E2107B67A"},
                {Repeat('a', 55), "EF1772B6DFF9A122358552954AD0DF65"},
                {Repeat('a', 56), "3B0C8AC703F828B04C6C197006D17218"},
                {Repeat('a', 57), "652B906D60AF96844EBD21B674F35E93"},
                {Repeat('a', 63), "B06521F39153D618550606BE297466D5"},
                {Repeat('a', 64), "014842D480B571495A4A0363793F7367"},
                {Repeat('a', 65), "C743A45E0D2E6A95CB859ADAE0248435"},
                {Repeat('a', 1000000), "7707D6AE4E027C70EEA2A935C2296F21"}};
    }
    void Reset() { md5_.Reset(); }
    void Add(std::span<const std::uint8_t> bytes) { md5_.AddBuffer(bytes); }
    std::string Result() { return md5_.DigestHex(); }

private:
    TMd5 md5_;
};

template <typename Engine>
std::string ResultOfPieces(Engine& engine, const std::vector<std::span<const std::uint8_t>>& pieces) {
    engine.Reset();
    for (auto piece : pieces) engine.Add(piece);
    return engine.Result();
}

template <typename Engine>
class EngineContract : public ::testing::Test {};

using Engines = ::testing::Types<Crc32Engine, Crc16Engine, Md5Engine>;
TYPED_TEST_SUITE(EngineContract, Engines);

TYPED_TEST(EngineContract, KnownAnswersFedWhole) {
    TypeParam engine;
    for (const auto& known : TypeParam::KnownAnswers()) {
        SCOPED_TRACE(known.message.substr(0, 80) + " (" + std::to_string(known.message.size()) + " bytes)");
        EXPECT_EQ(ResultOfPieces(engine, {AsBytes(known.message)}), known.result);
    }
}

// Two pieces, cut at every point of the short messages and at a spread of
// points of the long ones, including the ends and block borders.
TYPED_TEST(EngineContract, KnownAnswersSplitInTwo) {
    TypeParam engine;
    for (const auto& known : TypeParam::KnownAnswers()) {
        const auto bytes = AsBytes(known.message);
        std::vector<std::size_t> cuts;
        if (bytes.size() <= 300) {
            for (std::size_t cut = 0; cut <= bytes.size(); ++cut) cuts.push_back(cut);
        } else {
            for (std::size_t cut = 0; cut <= bytes.size(); cut += bytes.size() / 37 + 1) cuts.push_back(cut);
            for (std::size_t cut : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65},
                                    bytes.size() - 1, bytes.size()})
                cuts.push_back(cut);
        }
        for (std::size_t cut : cuts) {
            SCOPED_TRACE("message of " + std::to_string(bytes.size()) + " bytes cut at " +
                         std::to_string(cut));
            EXPECT_EQ(ResultOfPieces(engine, {bytes.first(cut), bytes.subspan(cut)}), known.result);
        }
    }
}

// Random data in pieces of random sizes, from single bytes to several blocks,
// against the same data fed whole.
TYPED_TEST(EngineContract, RandomPiecesMatchWhole) {
    TypeParam engine;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        const auto data = RandomBytes(3000 + seed * 97, seed);
        const std::span<const std::uint8_t> all(data);
        const std::string whole = ResultOfPieces(engine, {all});

        const auto sizes = RandomBytes(data.size(), ~seed);
        std::vector<std::span<const std::uint8_t>> pieces;
        for (std::size_t offset = 0, i = 0; offset < data.size(); ++i) {
            // Mostly short pieces, every fourth one up to three blocks long.
            std::size_t size = i % 4 == 3 ? sizes[i] % 200 : sizes[i] % 9;
            size = std::min(size, data.size() - offset);
            pieces.push_back(all.subspan(offset, size));
            offset += size;
        }
        SCOPED_TRACE("seed " + std::to_string(seed));
        EXPECT_EQ(ResultOfPieces(engine, pieces), whole);
    }
}

TYPED_TEST(EngineContract, ResetForgetsEarlierInput) {
    TypeParam engine;
    const auto junk = RandomBytes(130, 7);
    for (const auto& known : TypeParam::KnownAnswers()) {
        SCOPED_TRACE(known.message.substr(0, 80));
        engine.Reset();
        engine.Add(junk);
        engine.Reset();
        engine.Add(AsBytes(known.message));
        EXPECT_EQ(engine.Result(), known.result);
    }
}

}  // namespace
}  // namespace checksums
