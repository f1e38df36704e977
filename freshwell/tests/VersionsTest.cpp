// Version numbers, address helpers, environment expansion and error texts.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "LastError.h"
#include "TempFolder.h"
#include "TestSupport.h"
#include "UpdateAddress.h"
#include "Versions.h"

namespace freshwell {
namespace {

// Packs four parts into one number, most significant first: Packed(1, 0, 2, 0) is 1 << 24 | 2 <<
// 8, that is 0x01000200.
uint32_t Packed(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return uint32_t{a} << 24 | uint32_t{b} << 16 | uint32_t{c} << 8 | d;
}

TEST(VersionsTest, ParsePackedVersion) {
  struct Case {
    std::string text;
    uint32_t version;
  };
  // A missing or empty part reads as zero, so "1.2" and "1..3.4" still parse. A fifth part, a dot
  // after a fourth part, a letter, a blank at either end or a sign makes the whole text 0, as does
  // the empty text.
  const std::vector<Case> cases = {
      {"1.0.2.0", Packed(1, 0, 2, 0)},
      {"1.2", Packed(1, 2, 0, 0)},
      {"300.0.0.0", Packed(44, 0, 0, 0)},  // each part wraps at 256
      {"255.255.255.255", 0xFFFFFFFF},
      {"1..3.4", Packed(1, 0, 3, 4)},
      {"1.2.3.", Packed(1, 2, 3, 0)},
      {".", 0},
      {"", 0},
      {"1.2.3.4.5", 0},
      {"1.2.3.4.", 0},
      {"1.2a", 0},
      {" 1.2", 0},
      {"1.2 ", 0},
      {"-1", 0},
  };
  // The streamed text names the failing case, quoted so that leading and trailing blanks show.
  for (const Case& c : cases) EXPECT_EQ(ParsePackedVersion(c.text), c.version) << '"' << c.text << '"';
}

TEST(VersionsTest, FormatAndOwnVersion) {
  EXPECT_EQ(FormatPackedVersion(Packed(1, 0, 2, 0)), "1.0.2.0");
  EXPECT_EQ(FormatPackedVersion(0xFFFFFFFF), "255.255.255.255");
  EXPECT_EQ(FormatPackedVersion(0), "0.0.0.0");
  // The program's own version is expected to agree with its fixed file info below: the high word
  // pairs 1 and 0, the low word 2 and 0, packing to 1.0.2.0.
  EXPECT_EQ(OwnPackedVersion(), Packed(1, 0, 2, 0));
  const TVSFixedFileInfo info = ReadOwnVersionInfo();
  EXPECT_EQ(info.dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(info.dwFileVersionMS, 0x00010000u);
  EXPECT_EQ(info.dwFileVersionLS, 0x00020000u);
}

TEST(UrlFileNameTest, Table) {
  // Whichever separator comes last, slash or backslash, ends the path part; a trailing separator
  // leaves an empty name.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://example.com/files/setup.bin", "setup.bin"},
      {"http://example.com/files/", ""},
      {"files\\sub\\setup.exe", "setup.exe"},
      {"a/b\\c", "c"},
      {"a\\b/c", "c"},
      {"setup.bin", "setup.bin"},
      {"", ""},
  };
  for (const auto& [url, name] : cases) EXPECT_EQ(UrlFileName(url), name) << url;
}

TEST(UpdateInfoUrlTest, HomeFileBesideTheProgramChoosesTheHomeList) {
  testing::TScratchDir dir;
  // The program file need not exist; only a ".home" file beside it is looked for.
  const std::string program = dir / "freshwell";
  EXPECT_EQ(UpdateInfoUrl("https://example.com/softwareupdates/", program),
            "https://example.com/softwareupdates/Freshwell.dat");
  // An empty file is enough: its presence alone switches to the list with the "home_" prefix.
  testing::WriteFile(dir / "freshwell.home", "");
  EXPECT_EQ(UpdateInfoUrl("https://example.com/softwareupdates/", program),
            "https://example.com/softwareupdates/home_Freshwell.dat");
  // With no program path there is no home file to find, so the plain list is chosen.
  EXPECT_EQ(UpdateInfoUrl("http://h/", ""), "http://h/Freshwell.dat");
}

TEST(ExpandEnvPathTest, Table) {
  testing::TScopedEnv alpha("FW_TEST_ALPHA", "alpha");
  testing::TScopedEnv empty("FW_TEST_EMPTY", "");
  // Unset here so that the unset case does not depend on the environment the test runs in.
  unsetenv("FW_TEST_UNSET");
  // Unknown names and lone or doubled percent signs stay as written, while a variable set to the
  // empty text expands to nothing.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"%FW_TEST_ALPHA%/x", "alpha/x"},
      {"a%FW_TEST_ALPHA%b%FW_TEST_ALPHA%", "aalphabalpha"},
      {"[%FW_TEST_EMPTY%]", "[]"},
      {"%FW_TEST_UNSET%/x", "%FW_TEST_UNSET%/x"},
      {"100%", "100%"},
      {"%%", "%%"},
      {"%fw_test_alpha%", "%fw_test_alpha%"},  // names compare as the system does: with case
      {"plain", "plain"},
      {"", ""},
  };
  for (const auto& [text, expanded] : cases) EXPECT_EQ(ExpandEnvPath(text), expanded) << text;
}

TEST(LastErrorTextTest, SystemInternetAndOwnCodes) {
  EXPECT_EQ(LastErrorText(ENOENT), "No such file or directory");
  const std::string connect = LastErrorText(kInternetErrorBase + CURLE_COULDNT_CONNECT);
  EXPECT_FALSE(connect.empty());
  // The text for an internet error carries no closing period.
  EXPECT_NE(connect.back(), '.');
  EXPECT_EQ(LastErrorText(kHttpStatusErrorBase + 404), "The server answered with HTTP status 404");
  EXPECT_EQ(LastErrorText(kErrorEmptyDownload), "The server sent no data");
  // Zero, a negative code and an internet code past the library's known codes all give the empty
  // text.
  EXPECT_EQ(LastErrorText(0), "");
  EXPECT_EQ(LastErrorText(-5), "");
  EXPECT_EQ(LastErrorText(kInternetErrorBase + 800), "");
  // A code set is read back unchanged.
  SetLastErrorCode(42);
  EXPECT_EQ(GetLastErrorCode(), 42);
}

}  // namespace
}  // namespace freshwell
