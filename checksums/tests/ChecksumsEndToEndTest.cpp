// FILE4MD5, FILE4CRC32 and FILE4CRC16 from Lua scripts that zqhost runs with
// the plug-ins of this build, on documents and on files.
//
// Known answers: CRC check values of "123456789" from the CRC catalogue
// (CRC-32/ISO-HDLC, CRC-16/MODBUS); MD5 digests from RFC 1321, appendix A.5.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ZqHostRun.h"

using namespace zqhost::testing;

namespace {

// Lua helpers that every test script starts with: sum() runs one call with
// fresh variables and prints what it answered and what the result holds.
const std::string Prelude = R"(
function sum(fn, stream, start, count, result)
  local ok, answer = pcall(fn, Var(stream), Var(start), Var(count), result)
  print(tostring(ok) .. " " .. tostring(answer) .. " " .. tostring(result.value))
end
)";

// Wraps a path in Lua long brackets, so backslashes in it are taken as they stand rather than as
// escapes; a path holding "]]" would close the text early.
std::string LuaText(const std::filesystem::path& path) { return "[[" + path.string() + "]]"; }

// The lines the script printed; zqhost's own log lines left out.
ProcessResult RunScript(const TempDir& dir, const std::string& body, std::vector<std::string> args) {
    // The prelude goes ahead of the body so that sum() is defined before the first call uses it.
    const auto script = dir.Write("sums.kxs", "; checksum calls\n" + Prelude + body);
    // args arrives as a copy, so appending the run option leaves the caller's vector untouched;
    // options the caller passed, such as --open, come before it.
    args.push_back("--run");
    args.push_back(script.string());
    return RunZqHost(dir, std::move(args));
}

// The start of every error that a refused checksum call raises, as the expected lines below spell
// out.
const std::string NotHandled = "No plug-in handles ";

}  // namespace

// Start -1 with count -1 covers the whole stream. On "--abc--123456789", start 2 count 3 is "abc",
// start 3 count 0 is empty, start 7 count -1 is "123456789", and start 100 lies past the end, so
// nothing is fed and CRC-32 gives 0xFFFFFFFF ^ 0xFFFFFFFF = 00000000.
TEST(ChecksumsThroughZqHost, TheThreeFunctionsOnDocumentsAndFilesWithStartAndCount) {
    TempDir dir;
    const auto data = dir.Write("data.bin", "123456789");
    const auto other = dir.Write("other.bin", "--abc--123456789");
    // '::CURRENT' names the document opened through --open, and '::' followed by a path names a
    // document by its file.
    auto run = RunScript(dir,
                         "sum(FILE4CRC32, '::CURRENT', -1, -1, Var(''))\n"
                         "sum(FILE4CRC32, '::CURRENT', -1, -1, Var(0))\n"
                         "sum(FILE4CRC16, '::' .. " + LuaText(data) + ", -1, -1, Var(''))\n"
                         "sum(FILE4CRC16, '::' .. " + LuaText(data) + ", 0, 9, Var(0))\n"
                         "sum(FILE4MD5, " + LuaText(other) + ", 2, 3, Var(''))\n"
                         "sum(FILE4MD5, " + LuaText(other) + ", 3, 0, Var(''))\n"
                         "sum(FILE4CRC32, " + LuaText(other) + ", 100, -1, Var(''))\n"
                         "sum(FILE4CRC16, " + LuaText(other) + ", 7, -1, Var(''))\n",
                         {"--open", data.string()});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // Each line is pcall's success, the call's answer and the result variable afterwards. A text
    // result gets upper-case hexadecimal and an integer result the decimal value: 0xCBF43926 is
    // 3421780262 and 0x4B37 is 19255.
    EXPECT_EQ(ScriptLines(run.out), (std::vector<std::string>{
                                        "true true CBF43926",
                                        "true true 3421780262",
                                        "true true 4B37",
                                        "true true 19255",
                                        "true true 900150983CD24FB0D6963F7D28E17F72",
                                        "true true D41D8CD98F00B204E9800998ECF8427E",
                                        "true true 00000000",
                                        "true true 4B37",
                                    }));
}

// Every failing call gets a result already holding 'kept' (or 7), and the third field of each
// expected line shows that value unchanged.
TEST(ChecksumsThroughZqHost, FailuresStoreNothingAndSayWhy) {
    TempDir dir;
    const auto data = dir.Write("data.bin", "123456789");
    // The path is never written, so opening it fails and the operating system's reason is carried
    // into the message.
    const auto missing = dir / "missing.bin";
    // Start -2 is refused before any stream is read, which gives the shorter "with these
    // parameters" message, while math.maxinteger is accepted as a start and fails only as a range
    // outside the stream. The last two lines print pcall directly, so Lua's print separates the
    // fields with a tab, and with three parameters there is no result to print.
    auto run = RunScript(dir,
                         "sum(FILE4CRC32, '::CURRENT', 0, 10, Var('kept'))\n"           // runs short
                         "sum(FILE4MD5, '::CURRENT', 2, 2000000, Var('kept'))\n"       // far beyond the end
                         "sum(FILE4CRC32, " + LuaText(missing) + ", -1, -1, Var('kept'))\n"  // cannot be opened
                         "sum(FILE4CRC16, '::CURRENT', -2, 3, Var('kept'))\n"           // no such position
                         "sum(FILE4CRC16, '::CURRENT', math.maxinteger, 1, Var('kept'))\n"  // at the 64-bit limit
                         "sum(FILE4MD5, '::CURRENT', -1, -1, Var(7))\n"                 // MD5 into an integer
                         "sum(FILE4MD5, '::no such document', -1, -1, Var('kept'))\n"
                         "print(pcall(FILE4CRC32, Var('::CURRENT'), Var(0), Var(1)))\n"  // four parameters
                         "print(pcall(FILE4CRC32, Var(0), Var(0), Var(1), Var('')))\n",  // the name not a text
                         {"--open", data.string()});
    // The script itself ends normally because pcall catches each raised error, so the exit code is
    // still 0.
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // The message names the call with its parameters and says what the host refused.
    EXPECT_EQ(ScriptLines(run.out),
              (std::vector<std::string>{
                  "false " + NotHandled + "FILE4CRC32(\"::CURRENT\", 0, 10, \"kept\"): The range read from "
                      "\"::CURRENT\" from 0 on lies outside it: the stream has 9 bytes kept",
                  // Read in pieces of the plug-in's own size: none of them is named.
                  "false " + NotHandled + "FILE4MD5(\"::CURRENT\", 2, 2000000, \"kept\"): The range read from "
                      "\"::CURRENT\" from 2 on lies outside it: the stream has 9 bytes kept",
                  "false " + NotHandled + "FILE4CRC32(\"" + missing.string() + "\", -1, -1, \"kept\"): The stream \"" +
                      missing.string() + "\" could not be opened: Cannot open file \"" + missing.string() +
                      "\". No such file or directory kept",
                  "false " + NotHandled + "FILE4CRC16(\"::CURRENT\", -2, 3, \"kept\") with these parameters kept",
                  "false " + NotHandled + "FILE4CRC16(\"::CURRENT\", 9223372036854775807, 1, \"kept\"): The range "
                      "read from \"::CURRENT\" from 9223372036854775807 on lies outside it: the stream has 9 bytes kept",
                  "false Invalid variant type conversion 7",
                  "false " + NotHandled + "FILE4MD5(\"::no such document\", -1, -1, \"kept\"): The stream "
                      "\"::no such document\" could not be opened: no such document is open kept",
                  "false\t" + NotHandled + "FILE4CRC32(\"::CURRENT\", 0, 1) with these parameters",
                  "false\tInvalid variant type conversion",
              }));
}

// Nine bytes fit one block, so ReadStreamRange makes a single report, of 100, before it reads
// anything, and that report is the one cancelled.
TEST(ChecksumsThroughZqHost, ACancelAbortsTheCallAndStoresNothing) {
    TempDir dir;
    const auto data = dir.Write("data.bin", "123456789");
    // The first progress report of the run answers cancel; the second call is not cancelled.
    auto run = RunScript(dir,
                         "sum(FILE4CRC32, '::CURRENT', -1, -1, Var('kept'))\n"
                         "sum(FILE4CRC32, '::CURRENT', -1, -1, Var('kept'))\n",
                         {"--open", data.string(), "--cancel-at", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // The second call then runs to the end and stores the CRC-32 check value.
    EXPECT_EQ(ScriptLines(run.out), (std::vector<std::string>{"false Operation Cancelled kept", "true true CBF43926"}));
}

// Places three known pieces past 2 GiB, past 4 GiB and at the very end, where a position held in
// 32 bits would wrap; seeking past the end leaves gaps that the file system fills with zero bytes.
TEST(ChecksumsThroughZqHost, OffsetsBeyondTwoAndFourGiBInASparseFile) {
    TempDir dir;
    const auto big = dir / "big.bin";
    const std::int64_t twoGiB = std::int64_t{1} << 31, fourGiB = std::int64_t{1} << 32;
    const std::int64_t size = fourGiB + twoGiB + 9;
    {
        std::ofstream out(big, std::ios::binary);
        out.seekp(twoGiB + 5);
        out << "123456789";
        out.seekp(fourGiB + 17);
        out << "abc";
        out.seekp(size - 9);
        out << "123456789";
        ASSERT_TRUE(out.good());
    }
    // size is 4 GiB + 2 GiB + 9 = 4294967296 + 2147483648 + 9 = 6442450953 bytes, and the last
    // write ends exactly there.
    ASSERT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(big)), size);
    const std::string path = LuaText(big);
    // The last call asks for 10 bytes where 9 remain, so it runs short, and its message must carry
    // the 64-bit size without truncation.
    auto run = RunScript(dir,
                         "sum(FILE4CRC32, " + path + ", " + std::to_string(twoGiB + 5) + ", 9, Var(''))\n"
                         "sum(FILE4MD5, " + path + ", " + std::to_string(fourGiB + 17) + ", 3, Var(''))\n"
                         "sum(FILE4CRC16, " + path + ", " + std::to_string(size - 9) + ", -1, Var(0))\n"
                         "sum(FILE4CRC32, " + path + ", " + std::to_string(size - 9) + ", 10, Var('kept'))\n",
                         {});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // The CRC-16 result goes into an integer, hence 19255 rather than 4B37.
    EXPECT_EQ(ScriptLines(run.out), (std::vector<std::string>{
                                        "true true CBF43926",
                                        "true true 900150983CD24FB0D6963F7D28E17F72",
                                        "true true 19255",
                                        "false " + NotHandled + "FILE4CRC32(\"" + big.string() + "\", " +
                                            std::to_string(size - 9) + ", 10, \"kept\"): The range read from \"" +
                                            big.string() + "\" from " + std::to_string(size - 9) +
                                            " on lies outside it: the stream has " + std::to_string(size) +
                                            " bytes kept",
                                    }));
}

// Only one line of the sample's output is checked, the CRC-32 of "123456789"; the rest of its
// output is not compared.
TEST(ChecksumsThroughZqHost, TheSampleScriptRuns) {
    TempDir dir;
    auto run = RunZqHost(dir, {"--run", std::string(ZQ_SOURCE_DIR) + "/examples/checksums.kxs"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    // find searches the whole output, so log lines around the checked text do not matter.
    EXPECT_NE(run.out.find("CRC-32 of \"123456789\": CBF43926"), std::string::npos) << run.out;
}
