// The settings file: defaults, values and unusable values.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "Exception.h"
#include "FreshwellSettings.h"
#include "PublicKeyBlob.h"
#include "TestSupport.h"

namespace freshwell {
namespace {

using Bytes = std::vector<uint8_t>;

std::string HexOf(const Bytes& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (const uint8_t b : bytes) (text += kHex[b >> 4]) += kHex[b & 15];
  return text;
}

Bytes BlobOf(const TFreshwellSettings& settings) {
  return {settings.PublicKeyBlob().begin(), settings.PublicKeyBlob().end()};
}

const Bytes kDefaultBlob(PublicKeyBlob.begin(), PublicKeyBlob.end());

TEST(SettingsTest, DefaultsWithoutAFile) {
  testing::TScratchDir dir;
  TFreshwellSettings settings;
  settings.Load(dir / "missing.ini");
  EXPECT_EQ(settings.UpdateServer(), "https://www.korvat.com/softwareupdates/");
  EXPECT_EQ(BlobOf(settings), kDefaultBlob);
}

// A file that the environment names has to be there: a typo in its name
// would otherwise leave the built-in update server in charge.
TEST(SettingsTest, ANamedFileThatIsMissingIsRefused) {
  testing::TScratchDir dir;
  TFreshwellSettings settings;
  try {
    settings.Load(dir / "missing.ini", true);
    ADD_FAILURE() << "a missing file was taken";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot read the settings file " + dir / "missing.ini" + " (No such file or directory).");
  }
  EXPECT_EQ(settings.UpdateServer(), TFreshwellSettings().UpdateServer());
}

// A FIFO would block the read and a device flood it: refused, and said so.
TEST(SettingsTest, ASettingsFileThatIsNoRegularFileIsRefused) {
  testing::TScratchDir dir;
  const std::string fifo = dir / "fifo.ini";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/null")}) {
    TFreshwellSettings settings;
    try {
      settings.Load(path);
      ADD_FAILURE() << path;
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot read the settings file " + path + " (Not a regular file).");
    }
  }
}

TEST(SettingsTest, ValuesReplaceTheDefaults) {
  const Bytes testBlob = testing::ReadBytes(ZQ_FIXTURES_DIR "/test_key.blob");
  testing::TScratchDir dir;
  const std::string hex = HexOf(testBlob);
  const std::string key = hex.substr(0, 64) + " " + hex.substr(64);
  std::string text = "; freshwell settings\r\n[Other]\r\nUpdateServer=http://wrong/\r\n";
  text += "[ freshwell ]\r\n  updateserver = http://127.0.0.1:8080/updates/  \r\nPublicKey=";
  text += key;
  text += "\r\n";
  testing::WriteFile(dir / "freshwell.ini", text);
  TFreshwellSettings settings;
  settings.Load(dir / "freshwell.ini");
  EXPECT_EQ(settings.UpdateServer(), "http://127.0.0.1:8080/updates/");
  EXPECT_EQ(BlobOf(settings), testBlob);
}

// A file as editors save it: with a UTF-8 byte order mark before its first
// section (which would otherwise hide that section, and leave the built-in
// update server in charge without a word), and with the line ends of any system.
TEST(SettingsTest, AByteOrderMarkAndAnyLineEndsAreRead) {
  testing::TScratchDir dir;
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    std::string name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"mark, LF", bom + "[Freshwell]\nUpdateServer=http://127.0.0.1:1/a/\nWebAddress=here\n"},
      {"mark, CR LF", bom + "[Freshwell]\r\nUpdateServer=http://127.0.0.1:1/a/\r\nWebAddress=here\r\n"},
      {"mark, CR", bom + "[Freshwell]\rUpdateServer=http://127.0.0.1:1/a/\rWebAddress=here"},
      {"no mark, LF CR", "[Freshwell]\n\rUpdateServer=http://127.0.0.1:1/a/\n\rWebAddress=here\n\r"},
  };
  for (const Case& c : cases) {
    testing::WriteFile(dir / "freshwell.ini", c.text);
    TFreshwellSettings settings;
    settings.Load(dir / "freshwell.ini");
    EXPECT_EQ(settings.UpdateServer(), "http://127.0.0.1:1/a/") << c.name;
    EXPECT_EQ(settings.WebAddress(), "here") << c.name;
  }
  // The mark is taken off the text, whichever way it comes: an unusable value
  // after it is refused like any other.
  TFreshwellSettings settings;
  EXPECT_THROW(settings.LoadFromText(bom + "[Freshwell]\nUpdateServer=ftp://x/\n", "marked.ini"), Exception);
  // Only at the very start is it a mark; elsewhere it is part of a name.
  settings.LoadFromText("\n" + bom + "[Freshwell]\nUpdateServer=ftp://x/\n", "late mark.ini");
  EXPECT_EQ(settings.UpdateServer(), TFreshwellSettings().UpdateServer());
}

TEST(SettingsTest, UnusableValuesAreRefusedAndChangeNothing) {
  Bytes evenExponent = testing::ReadBytes(ZQ_FIXTURES_DIR "/test_key.blob");
  evenExponent[137] = 0x00;
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"[Freshwell]\nUpdateServer=ftp://example.com/\n", "UpdateServer: not an http or https address"},
      {"[Freshwell]\nUpdateServer=example.com/\n", "UpdateServer: not an http or https address"},
      {"[Freshwell]\nUpdateServer=http://ok/\nPublicKey=30818\n", "PublicKey: not a sequence"},
      {"[Freshwell]\nPublicKey=30zz\n", "PublicKey: not a sequence"},
      {"[Freshwell]\nPublicKey=3081\n", "PublicKey: Invalid Asymmetric Key"},
      {"[Freshwell]\nPublicKey=" + HexOf(evenExponent) + "\n", "PublicKey: Invalid RSA Key"},
      {"[Freshwell]\nDownloadPage=ftp://example.com/\n", "DownloadPage: not an http or https address"},
      {"[Freshwell]\nWebAddress=\n", "WebAddress: empty"},
      {"[Freshwell]\nUpdateInfoTimeout=0\n", "UpdateInfoTimeout: not a whole number of seconds from 1 to 3600"},
      {"[Freshwell]\nUpdateInfoTimeout=3601\n", "UpdateInfoTimeout: not a whole number"},
      {"[Freshwell]\nUpdateInfoTimeout=5s\n", "UpdateInfoTimeout: not a whole number"},
      {"[Freshwell]\nWebAddress=zq.example\nUpdateInfoTimeout=-1\n", "UpdateInfoTimeout: not a whole number"},
      // A control byte in a value is shown escaped, not sent to the terminal.
      {"[Freshwell]\nUpdateServer=ftp://a\x1b[2Jb\n",
       "UpdateServer: not an http or https address: \"ftp://a\\x1B[2Jb\"."},
      {"[Freshwell]\nDownloadPage=\x01\x7f\n", "DownloadPage: not an http or https address: \"\\x7F\"."},
      {"[Freshwell]\nUpdateInfoTimeout=1\t2\n",
       "UpdateInfoTimeout: not a whole number of seconds from 1 to 3600: \"1\\t2\"."},
  };
  for (const Case& c : cases) {
    TFreshwellSettings settings;
    try {
      settings.LoadFromText(c.text, "test.ini");
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const Exception& error) {
      EXPECT_NE(std::string(error.what()).find("test.ini, [Freshwell] " + c.error), std::string::npos)
          << error.what();
    }
    EXPECT_EQ(settings.UpdateServer(), "https://www.korvat.com/softwareupdates/");
    EXPECT_EQ(BlobOf(settings), kDefaultBlob);
    EXPECT_EQ(settings.WebAddress(), "www.korvat.com");
  }
}

TEST(SettingsTest, TheWindowsAddressesAndTimeOut) {
  TFreshwellSettings settings;
  EXPECT_EQ(settings.WebAddress(), "www.korvat.com");
  EXPECT_EQ(settings.DownloadPage(), "https://www.korvat.com/download/");
  EXPECT_EQ(settings.UpdateInfoTimeout(), 60);
  settings.LoadFromText("[Freshwell]\nWebAddress=zq.example\nDownloadPage=http://zq.example/get/\n"
                        "UpdateInfoTimeout=5\n",
                        "test.ini");
  EXPECT_EQ(settings.WebAddress(), "zq.example");
  EXPECT_EQ(settings.DownloadPage(), "http://zq.example/get/");
  EXPECT_EQ(settings.UpdateInfoTimeout(), 5);
}

TEST(SettingsTest, UnreadableFileAndItsPath) {
  testing::TScratchDir dir;
  TFreshwellSettings settings;
  EXPECT_THROW(settings.Load(dir.Path()), Exception);
  testing::WriteFile(dir / "big.ini", std::string(70 * 1024, ';'));
  EXPECT_THROW(settings.Load(dir / "big.ini"), Exception);
  // A name with a NUL would open the file before it; one with a control byte
  // is no settings file of ours: both are refused, and nothing is read.
  const std::string other = "[Freshwell]\nUpdateServer=http://elsewhere.example/\n";
  testing::WriteFile(dir / "freshwell.ini", other);
  testing::WriteFile(dir / "fresh\x01well.ini", other);
  for (const std::string& path : {dir / std::string("freshwell.ini\0.bak", 18), dir / "fresh\x01well.ini"}) {
    EXPECT_THROW(settings.Load(path), Exception) << ::testing::PrintToString(path);
  }
  EXPECT_EQ(settings.UpdateServer(), TFreshwellSettings().UpdateServer());
  {
    testing::TScopedEnv path("FRESHWELL_SETTINGS", dir / "elsewhere.ini");
    EXPECT_EQ(TFreshwellSettings::DefaultPath(), dir / "elsewhere.ini");
  }
  testing::TScopedEnv unset("FRESHWELL_SETTINGS", "");
  EXPECT_EQ(TFreshwellSettings::DefaultPath(), std::string(ZQ_BIN_DIR) + "/freshwell.ini");
}

}  // namespace
}  // namespace freshwell
