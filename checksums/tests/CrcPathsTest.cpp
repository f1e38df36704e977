// Each way the CRC engines compute, held against a plain bit-at-a-time
// reference and against each other on random data of many lengths, at every
// alignment and from several register values.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <checksums/Crc16.h>
#include <checksums/Crc32.h>

#include "Crc32Paths.h"
#include "EngineTestSupport.h"

namespace checksums {
namespace {

using testing::AsBytes;
using testing::RandomBytes;

// The definition itself: the register shifted right one message bit at a
// time, the reflected polynomial XORed in when a one falls out.
template <typename Register>
Register BitwiseStep(Register crc, std::uint8_t byte, Register polynomial) {
    crc = static_cast<Register>(crc ^ byte);
    for (int bit = 0; bit < 8; ++bit)
        crc = static_cast<Register>((crc & 1u) ? (crc >> 1) ^ polynomial : crc >> 1);
    return crc;
}

template <typename Register>
struct CrcPath {
    std::string name;
    std::function<Register(Register, std::span<const std::uint8_t>)> update;
};

std::vector<CrcPath<std::uint32_t>> Crc32Paths() {
    std::vector<CrcPath<std::uint32_t>> paths = {{"Crc32Update", Crc32Update}, {"Crc32Table", Crc32Table}};
    if (Crc32FoldAvailable()) paths.push_back({"Crc32Fold", Crc32Fold});
    return paths;
}

std::vector<CrcPath<std::uint16_t>> Crc16Paths() { return {{"Crc16Update", Crc16Update}}; }

// For every alignment within a 16-byte load and every length up to a few
// folding steps, then for longer lengths around block borders: each path
// against the reference, which is carried along byte by byte.
template <typename Register>
void CheckPathsAgainstReference(const std::vector<CrcPath<Register>>& paths, Register polynomial) {
    const auto data = RandomBytes(70000, 42);
    const std::span<const std::uint8_t> all(data);
    const Register starts[] = {static_cast<Register>(~Register{0}), 0, static_cast<Register>(0x5A3C96E1u)};

    for (Register start : starts) {
        for (std::size_t alignment = 0; alignment < 16; ++alignment) {
            Register reference = start;
            for (std::size_t length = 0; length <= 300; ++length) {
                for (const auto& path : paths) {
                    ASSERT_EQ(path.update(start, all.subspan(alignment, length)), reference)
                        << path.name << ", start " << start << ", alignment " << alignment << ", length "
                        << length;
                }
                reference = BitwiseStep(reference, data[alignment + length], polynomial);
            }
        }
    }

    const std::size_t longLengths[] = {511, 512, 513, 1023, 1024, 1025, 4096 + 13, 65536, 65536 + 15 + 48};
    for (std::size_t alignment : {0, 1, 8, 15}) {
        Register reference = starts[0];
        std::size_t done = 0;
        for (std::size_t length : longLengths) {
            for (; done < length; ++done)
                reference = BitwiseStep(reference, data[alignment + done], polynomial);
            for (const auto& path : paths)
                ASSERT_EQ(path.update(starts[0], all.subspan(alignment, length)), reference)
                    << path.name << ", alignment " << alignment << ", length " << length;
        }
    }
}

TEST(CrcPaths, Crc32PathsMatchBitwiseReference) {
    CheckPathsAgainstReference(Crc32Paths(), std::uint32_t{0xEDB88320u});
}

TEST(CrcPaths, Crc16MatchesBitwiseReference) {
    CheckPathsAgainstReference(Crc16Paths(), std::uint16_t{0xA001u});
}

// The folding path only starts at 64 bytes, so its known answer needs a long message.
// 1,000,000 times "a": DC25BFBC, computed with Python's zlib.crc32.
TEST(CrcPaths, Crc32PathsGiveKnownAnswerOfLongMessage) {
    const std::string message(1000000, 'a');
    for (const auto& path : Crc32Paths())
        EXPECT_EQ(Crc32Final(path.update(Crc32Init(), AsBytes(message))), 0xDC25BFBCu) << path.name;
}

// A CRC carried from one path into the other, in both orders, as Crc32Update
// does when short and long pieces alternate.
TEST(CrcPaths, Crc32PathsHandOverTheRegister) {
    if (!Crc32FoldAvailable()) GTEST_SKIP() << "no carry-less multiplication here";
    const auto data = RandomBytes(5000, 9);
    const std::span<const std::uint8_t> all(data);
    const std::uint32_t whole = Crc32Table(Crc32Init(), all);
    for (std::size_t cut : {1, 15, 63, 64, 100, 2048, 4999}) {
        EXPECT_EQ(Crc32Fold(Crc32Table(Crc32Init(), all.first(cut)), all.subspan(cut)), whole) << cut;
        EXPECT_EQ(Crc32Table(Crc32Fold(Crc32Init(), all.first(cut)), all.subspan(cut)), whole) << cut;
    }
}

}  // namespace
}  // namespace checksums
