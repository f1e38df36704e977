/*
 * Builds update server addresses: the last path segment of an address, and the address of the
 * update information file, picked by whether a ".home" file sits beside the program.
 */
#include "UpdateAddress.h"

#include "FreshwellSettings.h"
#include "ProgramFile.h"

namespace freshwell {

std::string UrlFileName(std::string_view url) {
  const std::size_t slash = url.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? url : url.substr(slash + 1));
}

std::string UpdateInfoUrl(std::string_view baseAddress, std::string_view ownFilePath) {
  // With an empty own path no file is checked, so the plain name "Freshwell.dat" follows the base
  // address.
  const bool home = !ownFilePath.empty() && FileExists(ChangeFileExt(ownFilePath, ".home"));
  return std::string(baseAddress) + (home ? "home_Freshwell.dat" : "Freshwell.dat");
}

std::string UpdateInfoUrl() { return UpdateInfoUrl(Settings().UpdateServer(), OwnFilePath()); }

}  // namespace freshwell
