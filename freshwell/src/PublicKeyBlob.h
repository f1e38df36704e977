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

}  // namespace freshwell
