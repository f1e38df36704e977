#pragma once
// The updater's settings: an INI file, by default "freshwell.ini" beside the
// program, or the file that $FRESHWELL_SETTINGS names. Section [Freshwell]:
//   UpdateServer=  base address of the update information (http or https)
//   PublicKey=     the key blob of the maker's public key as hexadecimal digits
//   WebAddress=    the maker's web address, as the window names it
//   DownloadPage=  the page for a manual download (http or https)
//   UpdateInfoTimeout=  seconds that the update information may take (1 to 3600)
// A missing key leaves the built-in default; so does a missing file beside the
// program, while a missing file that $FRESHWELL_SETTINGS names is an error.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace freshwell {

// The environment variable that names the settings file in place of the one
// beside the program. The file it names must exist.
inline constexpr const char* kSettingsVariable = "FRESHWELL_SETTINGS";

class TFreshwellSettings {
 public:
  TFreshwellSettings();

  // The settings file that the program reads.
  static std::string DefaultPath();

  // The settings file was named by the environment, not found beside the program.
  static bool NamedByEnvironment();

  // Reads Path over the defaults. A missing file changes nothing unless it is
  // Required; a file that cannot be read, or a value that is unusable, raises
  // Exception naming the file and the key, and changes nothing.
  void Load(const std::string& path, bool required = false);
  // Reads the same from the text of a settings file; Origin names it in errors.
  void LoadFromText(std::string_view text, std::string_view origin);

  const std::string& UpdateServer() const { return FUpdateServer; }
  std::span<const uint8_t> PublicKeyBlob() const { return FPublicKeyBlob; }
  const std::string& WebAddress() const { return FWebAddress; }
  const std::string& DownloadPage() const { return FDownloadPage; }
  int32_t UpdateInfoTimeout() const { return FUpdateInfoTimeout; }

 private:
  std::string FUpdateServer;
  std::vector<uint8_t> FPublicKeyBlob;
  std::string FWebAddress;
  std::string FDownloadPage;
  int32_t FUpdateInfoTimeout;
};

// The program's settings, read from DefaultPath on first use.
const TFreshwellSettings& Settings();

}  // namespace freshwell
