// FILE4MD5, FILE4CRC32 and FILE4CRC16 as a host calls them, through the fake host.

#include <cstdint>
#include <string>
#include <vector>

#include <checksums/Crc16.h>
#include <checksums/Crc32.h>
#include <checksums/TMd5.h>
#include <wcl/Exception.h>

#include "ChecksumsHostTest.h"
#include "EngineTestSupport.h"
#include "StreamRange.h"

using namespace checksums;
using namespace checksums::testing;

namespace {

// Shares the fixture's SetUp, which initialises the plug-in and wires the fake host's streams,
// variables and progress, and its TearDown, which checks after every test that each opened stream
// was closed and each boundary block released.
class ChecksumsScriptCall : public ChecksumsHostTest {};

using Bytes = std::span<const std::uint8_t>;

// Computes the expected text straight from the engines, bypassing the script path, so that a
// script result can be compared with the checksum of exactly the bytes chosen. For example, CRC-32
// of "123456789" gives "CBF43926".
std::string EngineHex(const std::string& function, Bytes bytes) {
    char text[16];
    // CRC-32 is written as eight upper-case hex digits; the 16-character buffer holds them and the
    // terminating null.
    if (function == "FILE4CRC32") {
        std::snprintf(text, sizeof text, "%08X", Crc32Final(Crc32Update(Crc32Init(), bytes)));
        return text;
    }
    if (function == "FILE4CRC16") {
        // %04X expects an unsigned int, so the CRC-16 value is widened to one first.
        std::snprintf(text, sizeof text, "%04X", unsigned{Crc16Final(Crc16Update(Crc16Init(), bytes))});
        return text;
    }
    // Any name other than the two CRC names, FILE4MD5 included, falls through to MD5.
    TMd5 md5;
    md5.AddBuffer(bytes);
    return md5.DigestHex();
}

const std::vector<std::string> AllFunctions = {"FILE4MD5", "FILE4CRC32", "FILE4CRC16"};

// Kind 3 is neither TextKind nor IntegerKind, so the fake host refuses to read or write such a
// variable as text or as an integer.
Variable OtherKind() { return Variable{3, {}, 0}; }

}  // namespace

// Each case checks the whole result variable, meaning its kind, text and integer, so a store into
// the wrong field would show. Integer results hold the same checksum as a number: 3421780262 is
// 0xCBF43926 and 19255 is 0x4B37. Function names match in any case ("file4md5", "File4Crc32").
// Start 2 with count 3 on "--abc--" selects "abc". The old values "old" and -7 are overwritten.
TEST_F(ChecksumsScriptCall, KnownAnswersIntoTextAndIntegerVariables) {
    struct Case {
        std::string function;
        std::string content;
        std::int64_t start, count;
        Variable result;
        Variable expected;
    };
    // CRC check values of "123456789" from the CRC catalogue (CRC-32/ISO-HDLC,
    // CRC-16/MODBUS); MD5 digests from the test suite of RFC 1321, appendix A.5.
    const Case cases[] = {
        {"FILE4CRC32", "123456789", -1, -1, Variable::Text(), Variable::Text("CBF43926")},
        {"FILE4CRC32", "123456789", -1, -1, Variable::Integer(-7), Variable::Integer(3421780262)},
        {"FILE4CRC16", "123456789", -1, -1, Variable::Text("old"), Variable::Text("4B37")},
        {"FILE4CRC16", "123456789", -1, -1, Variable::Integer(), Variable::Integer(19255)},
        {"FILE4MD5", "--abc--", 2, 3, Variable::Text(), Variable::Text("900150983CD24FB0D6963F7D28E17F72")},
        {"file4md5", "abc", 0, -1, Variable::Text(), Variable::Text("900150983CD24FB0D6963F7D28E17F72")},
        {"File4Crc32", "..123456789..", 2, 9, Variable::Text(), Variable::Text("CBF43926")},
        // Count 0, another negative count, and a start beyond the end with
        // count -1 (a negative count): the checksum of no bytes.
        {"FILE4MD5", "abc", 1, 0, Variable::Text(), Variable::Text("D41D8CD98F00B204E9800998ECF8427E")},
        {"FILE4CRC32", "abc", 0, 0, Variable::Text(), Variable::Text("00000000")},
        {"FILE4CRC32", "abc", 0, -5, Variable::Integer(9), Variable::Integer(0)},
        {"FILE4CRC16", "abc", 0, 0, Variable::Text(), Variable::Text("FFFF")},
        {"FILE4CRC16", "abc", 10, -1, Variable::Integer(), Variable::Integer(0xFFFF)},
        {"FILE4MD5", "", -1, -1, Variable::Text(), Variable::Text("D41D8CD98F00B204E9800998ECF8427E")},
    };
    // The fixture is reused from case to case; SetContent replaces both the stream size and the
    // fill for each one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function + " on \"" + c.content + "\" from " + std::to_string(c.start) + " count " +
                     std::to_string(c.count));
        SetContent(c.content);
        EXPECT_EQ(Call(c.function, c.result, c.start, c.count), srDone);
        EXPECT_EQ(Result().kind, c.expected.kind);
        EXPECT_EQ(Result().text, c.expected.text);
        EXPECT_EQ(Result().integer, c.expected.integer);
        // host.calls is not cleared inside the loop, so back() is the open made by this case. It
        // must name the stream and use mode "r".
        EXPECT_EQ(host.CallsTo("OpenStream").back().args, (std::vector<std::string>{streamName, "r"}));
    }
}

// The content is two blocks plus 1000 bytes. The ranges are: the whole stream, a range starting at
// 77 that spans more than two blocks, two bytes straddling the first block border, and only the
// last byte, reached by count -1 from size - 1.
TEST_F(ChecksumsScriptCall, RangesAcrossManyBlocksAgreeWithTheEnginesOnTheSameBytes) {
    const auto random = RandomBytes(2 * StreamBlockSize + 1000, 42);
    SetContent(std::string(random.begin(), random.end()));
    const Bytes all(random);
    const auto size = static_cast<std::int64_t>(random.size());
    struct Range {
        std::int64_t start, count;
        std::size_t first, length;
    };
    const Range ranges[] = {
        {-1, -1, 0, random.size()},
        {77, 2 * StreamBlockSize + 5, 77, 2 * StreamBlockSize + 5},
        {StreamBlockSize - 1, 2, StreamBlockSize - 1, 2},
        {size - 1, -1, random.size() - 1, 1},
    };
    // A limit of 0 stands for no limit. A limit of 1000 makes the host hand out at most 1000 bytes
    // per read, so the result must not depend on how the reads are cut.
    for (int piecesOf : {0, 1000}) {
        mostPerRead = piecesOf > 0 ? piecesOf : std::numeric_limits<std::int32_t>::max();
        for (const auto& range : ranges)
            for (const auto& function : AllFunctions) {
                SCOPED_TRACE(function + " from " + std::to_string(range.start) + " count " +
                             std::to_string(range.count) + " in reads of at most " + std::to_string(mostPerRead));
                ASSERT_EQ(Call(function, Variable::Text(), range.start, range.count), srDone);
                EXPECT_EQ(Result().text, EngineHex(function, all.subspan(range.first, range.length)));
            }
    }
}

// The parameter lists are: none, a name alone, a name with a trailing space, two unknown names,
// and four or six parameters. Each must be turned down while only the parameters are fetched, with
// no variable or stream service called.
TEST_F(ChecksumsScriptCall, NotOursOrTheWrongParameterCountAnswersOneBeforeTouchingAnything) {
    const std::vector<std::vector<std::string>> calls = {
        {},
        {"FILE4MD5"},
        {"FILE4MD5 ", "11", "12", "13", "14"},
        {"FILE4SHA1", "11", "12", "13", "14"},
        {"EXPORT", "11", "12", "13", "14"},
        {"FILE4CRC32", "11", "12", "13"},
        {"FILE4CRC16", "11", "12", "13", "14", "15"},
    };
    SetContent("123456789");
    for (const auto& parameters : calls) {
        SCOPED_TRACE(::testing::PrintToString(parameters));
        // Cleared for each list, so that the check below covers only this call.
        host.calls.clear();
        host.SetParameters(parameters);
        EXPECT_EQ(script(), srNotHandled);
        for (const auto& service : ServicesCalled())
            EXPECT_TRUE(service == "GetParameter" || service == "FreeBuffer") << service;
    }
}

// MD5 refuses an integer result, while the CRCs accept one, as the first test shows. A kind that
// is neither text nor integer is refused by all three functions. The content is one block plus 10
// bytes, so more than one read happens before the failure.
TEST_F(ChecksumsScriptCall, AResultVariableOfTheWrongKindRaisesOnceTheWholeRangeWasRead) {
    struct Case {
        std::string function;
        Variable result;
    };
    const Case cases[] = {
        {"FILE4MD5", Variable::Integer()},
        {"FILE4MD5", OtherKind()},
        {"FILE4CRC32", OtherKind()},
        {"FILE4CRC16", OtherKind()},
    };
    SetContent(std::string(StreamBlockSize + 10, 'z'));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function + " into kind " + std::to_string(c.result.kind));
        host.calls.clear();
        // Reset for each case, so that the comparison with streamSize counts this call alone.
        bytesRead = 0;
        try {
            Call(c.function, c.result);
            ADD_FAILURE() << "no exception";
        } catch (const wcl::EVariantError& e) {
            EXPECT_EQ(e.Message(), "Invalid variant type conversion");
        }
        // The whole stream is read before the error, so the result variable is examined only after
        // reading.
        EXPECT_EQ(bytesRead, streamSize);
        EXPECT_FALSE(Stored());
        EXPECT_EQ(closed, opened);
    }
}

// On a 100-byte stream, each case asks for more bytes than remain from its start (50 + 51 = 101,
// for example). The call answers not-handled and leaves "kept" in place.
TEST_F(ChecksumsScriptCall, AStreamThatRunsShortAnswersOneAndStoresNothing) {
    struct Case {
        std::string function;
        std::int64_t start, count;
    };
    const Case cases[] = {
        {"FILE4MD5", 0, 101},
        {"FILE4CRC32", 50, 51},
        {"FILE4CRC16", -1, 1000},
        // Cut to 32 bits this count would be 5, and the call would pass.
        {"FILE4CRC32", 0, (std::int64_t{1} << 32) + 5},
    };
    SetContent(std::string(100, 'a'));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function + " from " + std::to_string(c.start) + " count " + std::to_string(c.count));
        host.calls.clear();
        EXPECT_EQ(Call(c.function, Variable::Text("kept"), c.start, c.count), srNotHandled);
        EXPECT_EQ(Result().text, "kept");
        EXPECT_FALSE(Stored());
        EXPECT_TRUE(host.CallsTo("GetVariableType").empty()) << "the result variable is not even looked at";
    }
}

// Reports come before reads. Cancelling at the first report therefore reads nothing, and
// cancelling at the third reads exactly two blocks.
TEST_F(ChecksumsScriptCall, CancelThroughTheProgressDisplayAbortsAndStoresNothing) {
    SetContent(std::string(3 * StreamBlockSize, 'c'));
    struct Case {
        std::size_t cancelAt;
        std::int64_t readBefore;
    };
    for (const Case c : {Case{1, 0}, Case{3, 2 * StreamBlockSize}}) {
        SCOPED_TRACE("cancel at report " + std::to_string(c.cancelAt));
        for (const auto& function : AllFunctions) {
            SCOPED_TRACE(function);
            host.calls.clear();
            // The progress answer compares the number of reports with cancelAtReport. Without
            // clearing, the count would carry over from the previous call and the cancel would
            // come at the wrong report or not at all.
            percents.clear();
            bytesRead = 0;
            cancelAtReport = c.cancelAt;
            try {
                Call(function, Variable::Text("kept"));
                ADD_FAILURE() << "no abort";
            } catch (const wcl::EAbort& e) {
                EXPECT_EQ(e.Message(), "Operation Cancelled");
            }
            EXPECT_EQ(bytesRead, c.readBefore);
            EXPECT_EQ(Result().text, "kept");
            EXPECT_FALSE(Stored());
            EXPECT_EQ(closed, opened);
        }
    }
}

TEST_F(ChecksumsScriptCall, ProgressRisesToAHundredAndIsToldOnlyWhenItChanges) {
    // 30,000,000 bytes: a count whose percentages a 32-bit product would get wrong.
    streamSize = 30'000'000;
    // The fill is set directly instead of through SetContent, so no 30 MB string is kept; the
    // bytes are produced as they are read.
    fill = [](std::int64_t, std::span<std::uint8_t> out) { std::memset(out.data(), 0x5A, out.size()); };
    ASSERT_EQ(Call("FILE4CRC32", Variable::Integer(), -1, -1), srDone);
    EXPECT_EQ(bytesRead, streamSize);
    ASSERT_FALSE(percents.empty());
    // Each report tells where the range will be once the coming block is read.
    EXPECT_EQ(percents.front(), std::int64_t{StreamBlockSize} * 100 / streamSize);
    EXPECT_EQ(percents.back(), 100);
    // Strictly greater, so the same percentage told twice would fail.
    for (std::size_t i = 1; i < percents.size(); ++i) EXPECT_GT(percents[i], percents[i - 1]) << "report " << i;
    // Every report came before a read, and never more reports than reads.
    EXPECT_LE(percents.size(), host.CallsTo("ReadStream").size());

    percents.clear();
    // SetContent replaces the 30,000,000-byte size and fill with nine real bytes.
    SetContent("123456789");
    ASSERT_EQ(Call("FILE4CRC16", Variable::Text()), srDone);
    // Nine bytes fit in one block, so the first and only report is already 100.
    EXPECT_EQ(percents, (std::vector<std::int32_t>{100}));
}

// Each case breaks one step before reading. The open is refused, the seek fails, or the seek lands
// short: at offset - 1, or at 0 when 3 was asked, even with count 0. The other cases are a start
// of -2, where only -1 means the whole stream in the calls above, and count -1 on a stream whose
// size is unknown.
TEST_F(ChecksumsScriptCall, AStreamThatCannotBeOpenedOrPositionedAnswersOneAndStoresNothing) {
    SetContent("123456789");
    struct Case {
        std::string what;
        std::function<void()> arrange;
        std::int64_t start, count;
    };
    const Case cases[] = {
        {"refused open", [&] { refuseOpen = true; }, 0, 3},
        {"failing seek", [&] { seek = [](std::int64_t) { return std::int64_t{-1}; }; }, 3, 2},
        {"seek that stops short", [&] { seek = [](std::int64_t offset) { return offset - 1; }; }, 3, 2},
        {"seek that stops short at 0", [&] { seek = [](std::int64_t) { return std::int64_t{0}; }; }, 3, 0},
        {"negative start", [] {}, -2, 3},
        {"size unknown for count -1", [&] { sizeUnknown = true; }, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.calls.clear();
        // The previous case's arrange may have set these flags or replaced seek, so every case
        // starts again from the fixture's defaults.
        refuseOpen = sizeUnknown = false;
        seek = [this](std::int64_t offset) { return offset < 0 ? -1 : (position = offset); };
        c.arrange();
        for (const auto& function : AllFunctions) {
            EXPECT_EQ(Call(function, Variable::Text("kept"), c.start, c.count), srNotHandled) << function;
            EXPECT_EQ(Result().text, "kept");
        }
        EXPECT_FALSE(Stored());
        EXPECT_TRUE(host.CallsTo("ReadStream").empty());
        // refuseOpen is still set only in the case that arranged it.
        if (refuseOpen) {
            EXPECT_TRUE(host.CallsTo("SeekStream").empty()) << "nothing is asked of a refused stream";
        }
        EXPECT_EQ(closed, opened);
    }
}

// Unlike count -1 in the case above, an explicit count does not need the size property.
TEST_F(ChecksumsScriptCall, AStreamWithoutASizeServesAGivenCount) {
    SetContent("123456789");
    sizeUnknown = true;
    EXPECT_EQ(Call("FILE4CRC32", Variable::Text(), 0, 9), srDone);
    EXPECT_EQ(Result().text, "CBF43926");
}

// A name variable that does not exist fails before any open. A start variable holding text, or a
// count or result variable that does not exist, fails only after the stream was opened, and closed
// == opened shows that the stream was closed again.
TEST_F(ChecksumsScriptCall, VariablesTheHostRefusesRaiseAndTheStreamIsClosed) {
    SetContent("123456789");
    struct Case {
        std::string what;
        std::vector<std::string> parameters;
        int opens;
    };
    const Case cases[] = {
        {"no stream name variable", {"FILE4CRC32", "99", "12", "13", "14"}, 0},
        {"the start variable holds text", {"FILE4CRC32", "11", "11", "13", "14"}, 1},
        {"no count variable", {"FILE4CRC32", "11", "12", "99", "14"}, 1},
        {"no result variable", {"FILE4CRC32", "11", "12", "13", "99"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Besides filling the variables, this is one full successful call, so the opens are
        // counted from after it.
        Call("FILE4CRC32", Variable::Text());  // fills the variables 11 to 14
        const int opensBefore = opened;
        host.SetParameters(c.parameters);
        try {
            script();
            ADD_FAILURE() << "no exception";
        } catch (const wcl::EVariantError& e) {
            EXPECT_EQ(e.Message(), "Invalid variant type conversion");
        }
        EXPECT_EQ(opened - opensBefore, c.opens);
        EXPECT_EQ(closed, opened);
    }

    // A parameter that is no number at all, after the stream was opened.
    host.SetParameters({"FILE4CRC32", "11", "x", "13", "14"});
    // A different exception from the variable errors, but the stream opened before it must still
    // be closed.
    EXPECT_THROW(script(), wcl::EConvertError);
    EXPECT_EQ(closed, opened);
}

// The 5 GiB stream is never held in memory; byteAt produces each byte from its position on demand.
TEST_F(ChecksumsScriptCall, PositionsAndSizesBeyondTwoAndFourGiBAreWhole) {
    // A 5 GiB stream whose bytes depend on the whole position, so that a
    // position cut to 32 bits reads other bytes.
    auto byteAt = [](std::int64_t at) {
        // The byte mixes the position's bits above 32 with its lower bits, so reading at a
        // truncated position gives other bytes.
        return static_cast<std::uint8_t>((at >> 32) * 97 + (at >> 8) * 31 + at * 7);
    };
    // 5 × 2^30 + 3 = 5368709123 bytes, so both the size and the positions need more than 32 bits.
    streamSize = (std::int64_t{5} << 30) + 3;
    fill = [&](std::int64_t at, std::span<std::uint8_t> out) {
        for (std::size_t i = 0; i < out.size(); ++i) out[i] = byteAt(at + static_cast<std::int64_t>(i));
    };
    struct Case {
        std::int64_t start, count, first, length;
    };
    const Case cases[] = {
        {(std::int64_t{1} << 31) + 5, 1000, (std::int64_t{1} << 31) + 5, 1000},
        {(std::int64_t{1} << 32) + 17, 4096, (std::int64_t{1} << 32) + 17, 4096},
        {streamSize - 700, -1, streamSize - 700, 700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.start) + " count " + std::to_string(c.count));
        std::vector<std::uint8_t> expected(static_cast<std::size_t>(c.length));
        // The expected bytes are built from byteAt on their own, not through fill or the stream.
        for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = byteAt(c.first + static_cast<std::int64_t>(i));
        for (const auto& function : AllFunctions) {
            host.calls.clear();
            ASSERT_EQ(Call(function, Variable::Text(), c.start, c.count), srDone) << function;
            EXPECT_EQ(Result().text, EngineHex(function, expected)) << function;
            // The first seek must carry the whole start, for example 4294967313 for the second
            // case, together with the stream number and origin "0".
            EXPECT_EQ(host.CallsTo("SeekStream").at(0).args,
                      (std::vector<std::string>{std::to_string(TheStream), std::to_string(c.first), "0"}));
        }
    }
}
