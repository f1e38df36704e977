/*
 * Builds the program's version record from the compiled-in FRESHWELL_FILE_VERSION. It also
 * converts versions between that record, packed 32-bit numbers and dotted text. Because the first
 * part sits in the highest byte, packed values order versions by plain unsigned comparison.
 */
#include "Versions.h"

#include <array>

namespace freshwell {
namespace {

#ifndef FRESHWELL_FILE_VERSION
#error "FRESHWELL_FILE_VERSION must name the file version as four numbers"
#endif
constexpr std::array<uint32_t, 4> kFileVersion = {FRESHWELL_FILE_VERSION};

}  // namespace

TVSFixedFileInfo ReadOwnVersionInfo() {
  TVSFixedFileInfo info{};
  info.dwSignature = 0xFEEF04BD;
  info.dwStrucVersion = 0x00010000;
  info.dwFileVersionMS = kFileVersion[0] << 16 | kFileVersion[1];
  info.dwFileVersionLS = kFileVersion[2] << 16 | kFileVersion[3];
  info.dwProductVersionMS = 0x00010000;  // product version 1.0
  info.dwFileFlagsMask = 0x3F;
  info.dwFileType = 1;  // an application
  return info;
}

uint32_t OwnPackedVersion() {
  const TVSFixedFileInfo info = ReadOwnVersionInfo();
  const uint32_t major = info.dwFileVersionMS >> 16;
  const uint32_t minor = info.dwFileVersionMS & 0xFFFF;
  const uint32_t release = info.dwFileVersionLS >> 16;
  const uint32_t build = info.dwFileVersionLS & 0xFFFF;
  return (major & 0xFF) << 24 | (minor & 0xFF) << 16 | (release & 0xFF) << 8 | (build & 0xFF);
}

uint32_t ParsePackedVersion(std::string_view text) {
  std::array<uint8_t, 4> parts{};
  std::size_t current = 0;
  for (const char c : text) {
    if (c == '.') {
      // A fourth dot would start a fifth part, and that rejects the whole text.
      if (++current == parts.size()) return 0;
    } else if (c >= '0' && c <= '9') {
      // The uint8_t cast wraps the part at 256 as digits accumulate: "257" gives 1.
      parts[current] = static_cast<uint8_t>(parts[current] * 10 + (c - '0'));
    } else {
      return 0;
    }
  }
  // Parts never written stay 0, so "1.2" packs as 0x01020000.
  return uint32_t{parts[0]} << 24 | uint32_t{parts[1]} << 16 | uint32_t{parts[2]} << 8 | parts[3];
}

std::string FormatPackedVersion(uint32_t version) {
  // The shift by 24 needs no mask, since only the top byte remains.
  return std::to_string(version >> 24) + "." + std::to_string(version >> 16 & 0xFF) + "." +
         std::to_string(version >> 8 & 0xFF) + "." + std::to_string(version & 0xFF);
}

}  // namespace freshwell
