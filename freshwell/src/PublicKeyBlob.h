#pragma once
// The defaults of the updater's settings.

#include <array>
#include <cstdint>
#include <string_view>

namespace freshwell {

// The public key of the maker's signing key pair, as a key blob.
extern const std::array<uint8_t, 140> PublicKeyBlob;

// The update server's base address.
inline constexpr std::string_view kDefaultUpdateServer = "https://www.korvat.com/softwareupdates/";

// The maker's web address that the window names, and the page where the
// product can be downloaded by hand.
inline constexpr std::string_view kDefaultWebAddress = "www.korvat.com";
inline constexpr std::string_view kDefaultDownloadPage = "https://www.korvat.com/download/";

// How long the update information may take to arrive, in seconds.
inline constexpr int32_t kDefaultUpdateInfoTimeout = 60;

}  // namespace freshwell
