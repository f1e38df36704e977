/*
 * Reads the updater's settings from the [Freshwell] section of an INI text. The file is the one
 * named by an environment variable, or otherwise freshwell.ini under the program's file path.
 * LoadFromText checks every key that is present into local copies and assigns the members only at
 * the end, so a refused text leaves the earlier values whole. Settings() loads once into a
 * function-local static; a missing file is accepted unless the environment named it.
 */
#include "FreshwellSettings.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <optional>

#include <wcl/LineBreaks.h>
#include <wcl/TextEscapes.h>

#include "Exception.h"
#include "LastError.h"
#include "LbRSAKey.h"
#include "MemIniFile.h"
#include "ProgramFile.h"
#include "PublicKeyBlob.h"

namespace freshwell {
namespace {

constexpr std::string_view kSection = "Freshwell";
// Far more than any settings file of ours; a larger file is not read into memory.
constexpr std::size_t kMaxSettingsFile = 64 * 1024;
constexpr int32_t kMaxUpdateInfoTimeout = 3600;

// The value of Key in the section, the last one when it occurs twice.
std::optional<std::string> ReadValue(std::string_view text, std::string_view key) {
  std::optional<std::string> value;
  // Entries are visited in order and each match overwrites the last, so with UpdateServer given
  // twice the second one counts.
  ForEachIniEntry(text, [&](std::string_view section, std::string_view name, std::string_view found) {
    if (SameIniName(section, kSection) && SameIniName(name, key)) value = std::string(found);
  });
  return value;
}

std::optional<std::vector<uint8_t>> HexBytes(std::string_view text) {
  std::vector<uint8_t> bytes;
  // High holds the first digit of a pair, or -1 between pairs.
  int high = -1;
  for (const char c : text) {
    // Spaces are skipped anywhere, even inside a pair: "0 a FF" gives {0x0A, 0xFF}.
    if (c == ' ') continue;
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    if (value < 0) return std::nullopt;
    if (high < 0) {
      high = value;
    } else {
      bytes.push_back(static_cast<uint8_t>(high << 4 | value));
      high = -1;
    }
  }
  // An odd count of digits is refused. Empty text gives an empty vector, not nothing.
  if (high >= 0) return std::nullopt;
  return bytes;
}

std::optional<int32_t> WholeNumber(std::string_view text, int32_t low, int32_t high) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars takes a leading '-' but no '+' or spaces. The end check refuses trailing text such
  // as "30s", and a value out of the int32 range comes back as an error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

bool IsWebAddress(std::string_view text) {
  return (text.size() > 7 && SameIniName(text.substr(0, 7), "http://")) ||
         (text.size() > 8 && SameIniName(text.substr(0, 8), "https://"));
}

}  // namespace

TFreshwellSettings::TFreshwellSettings()
    : FUpdateServer(kDefaultUpdateServer),
      FPublicKeyBlob(freshwell::PublicKeyBlob.begin(), freshwell::PublicKeyBlob.end()),
      FWebAddress(kDefaultWebAddress),
      FDownloadPage(kDefaultDownloadPage),
      FUpdateInfoTimeout(kDefaultUpdateInfoTimeout) {}

bool TFreshwellSettings::NamedByEnvironment() {
  const char* path = std::getenv(kSettingsVariable);
  // A variable that is set but empty counts as not set.
  return path != nullptr && *path != '\0';
}

std::string TFreshwellSettings::DefaultPath() {
  if (NamedByEnvironment()) return std::getenv(kSettingsVariable);
  return ExtractFilePath(OwnFilePath()) + "freshwell.ini";
}

void TFreshwellSettings::Load(const std::string& path, bool required) {
  // A path holding a control character is refused before any read, and is shown through
  // PrintablePath.
  if (HasControlByte(path)) {
    throw Exception("Cannot read the settings file " + PrintablePath(path) + " (its name holds a control character).");
  }
  int error = 0;
  // A file larger than kMaxSettingsFile is not read.
  const auto text = ReadWholeFile(path, kMaxSettingsFile, error);
  if (!text) {
    // Only a missing file is tolerated, and only when the file is not required. Any other failure
    // throws.
    if (error == ENOENT && !required) return;
    throw Exception("Cannot read the settings file " + path + " (" + LastErrorText(error) + ").");
  }
  LoadFromText(*text, path);
}

void TFreshwellSettings::LoadFromText(std::string_view text, std::string_view origin) {
  // Editors put a UTF-8 byte order mark before the first line; left there, it
  // would hide the first section and every value in it.
  text.remove_prefix(wcl::Utf8BomLength(text));
  // For example "fuzz.ini, [Freshwell] ", which begins every message below.
  const std::string where = std::string(origin) + ", [" + std::string(kSection) + "] ";
  // The locals start from the current values, so an absent key keeps its value and a throw part
  // way leaves the members untouched.
  std::string updateServer = FUpdateServer;
  std::vector<uint8_t> publicKey = FPublicKeyBlob;
  std::string webAddress = FWebAddress;
  std::string downloadPage = FDownloadPage;
  int32_t updateInfoTimeout = FUpdateInfoTimeout;
  if (auto value = ReadValue(text, "UpdateServer")) {
    if (!IsWebAddress(*value)) {
      throw Exception(where + "UpdateServer: not an http or https address: \"" + wcl::ShownName(*value) +
                      "\".");
    }
    updateServer = std::move(*value);
  }
  if (const auto value = ReadValue(text, "PublicKey")) {
    auto bytes = HexBytes(*value);
    if (!bytes) throw Exception(where + "PublicKey: not a sequence of hexadecimal byte values.");
    // Refused here rather than at the first check, so that the error names the setting.
    try {
      TLbRSAKey key;
      // The key is loaded only as a test and then dropped; a blob it refuses is refused here.
      key.LoadKeyBlob(*bytes);
    } catch (const Exception& error) {
      throw Exception(where + "PublicKey: " + error.what() + ".");
    }
    publicKey = std::move(*bytes);
  }
  if (auto value = ReadValue(text, "WebAddress")) {
    // A WebAddress that is present but empty is refused; an absent one keeps the default.
    if (value->empty()) throw Exception(where + "WebAddress: empty.");
    webAddress = std::move(*value);
  }
  if (auto value = ReadValue(text, "DownloadPage")) {
    if (!IsWebAddress(*value)) {
      throw Exception(where + "DownloadPage: not an http or https address: \"" + wcl::ShownName(*value) +
                      "\".");
    }
    downloadPage = std::move(*value);
  }
  if (const auto value = ReadValue(text, "UpdateInfoTimeout")) {
    const auto seconds = WholeNumber(*value, 1, kMaxUpdateInfoTimeout);
    if (!seconds) {
      throw Exception(where + "UpdateInfoTimeout: not a whole number of seconds from 1 to " +
                      std::to_string(kMaxUpdateInfoTimeout) + ": \"" + wcl::ShownName(*value) + "\".");
    }
    updateInfoTimeout = *seconds;
  }
  // Reached only when every present key passed its check.
  FUpdateServer = std::move(updateServer);
  FPublicKeyBlob = std::move(publicKey);
  FWebAddress = std::move(webAddress);
  FDownloadPage = std::move(downloadPage);
  FUpdateInfoTimeout = updateInfoTimeout;
}

const TFreshwellSettings& Settings() {
  // If Load throws, the static stays uninitialised and the next call tries again.
  static const TFreshwellSettings settings = [] {
    TFreshwellSettings loaded;
    // The file is required only when the environment named it.
    loaded.Load(TFreshwellSettings::DefaultPath(), TFreshwellSettings::NamedByEnvironment());
    return loaded;
  }();
  return settings;
}

}  // namespace freshwell
