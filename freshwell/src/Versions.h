#pragma once
// Versions: the program's own file version and packed a.b.c.d numbers, one byte
// a part, a in the highest byte.

#include <cstdint>
#include <string>
#include <string_view>

namespace freshwell {

// The fixed file version record of the program, in the layout of its 52-byte
// on-disk form.
struct TVSFixedFileInfo {
  uint32_t dwSignature;
  uint32_t dwStrucVersion;
  uint32_t dwFileVersionMS;
  uint32_t dwFileVersionLS;
  uint32_t dwProductVersionMS;
  uint32_t dwProductVersionLS;
  uint32_t dwFileFlagsMask;
  uint32_t dwFileFlags;
  uint32_t dwFileOS;
  uint32_t dwFileType;
  uint32_t dwFileSubtype;
  uint32_t dwFileDateMS;
  uint32_t dwFileDateLS;
};
static_assert(sizeof(TVSFixedFileInfo) == 52);

// The version compiled into the program (file version 1.0.2.0, product version 1.0).
TVSFixedFileInfo ReadOwnVersionInfo();

// The program's own file version, packed.
uint32_t OwnPackedVersion();

// "a.b.c.d" (parts may be missing or empty and then count 0; each part wraps at
// 256) packed; 0 for a text with a fifth part or any character other than
// digits and dots.
uint32_t ParsePackedVersion(std::string_view text);

// "a.b.c.d" of the four bytes, the highest first.
std::string FormatPackedVersion(uint32_t version);

}  // namespace freshwell
