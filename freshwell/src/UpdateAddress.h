#pragma once
// Addresses of the update server.

#include <string>
#include <string_view>

namespace freshwell {

// The characters after the last "/" or "\"; the whole text when it has neither.
std::string UrlFileName(std::string_view url);

// The address of the update information file: the update server's base address
// (setting "UpdateServer") followed by "home_Freshwell.dat" when a file with the
// program's own path and the extension ".home" exists, else by "Freshwell.dat".
std::string UpdateInfoUrl();
std::string UpdateInfoUrl(std::string_view baseAddress, std::string_view ownFilePath);

}  // namespace freshwell
