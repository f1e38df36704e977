#pragma once

// How the character field turns data bytes into shown characters and typed
// characters into data bytes. Every table is 512 bytes: a typing half (typed
// Windows-1252 character to data byte), then a display half (data byte to the
// Windows-1252 character shown). In the constant tables the typing half is
// the inverse permutation of the display half.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

namespace kxcontrol {

enum TKXHTranslationKind : std::uint8_t { tkAsIs, tkDos8, tkASCII, tkMac, tkBCD, tkCustom };

inline constexpr std::size_t kCustomCharTableSize = 512;
using TCharTable = std::array<std::uint8_t, kCustomCharTableSize>;
// A set of 256 characters (FMaskedChars): bit i is the character i.
using TCharSet = std::bitset<256>;

// The user's own table, shared by every editor of the module and exchanged
// whole with the host; identity in both halves at start.
extern TCharTable CustomCharTable;
// Sets both halves to the identity (entry i = i).
void InitCustomCharTable();

extern const TCharTable MacCharTable;
extern const TCharTable EbcdicCharTable;

// The data byte for a character typed under kind; 0 when it cannot be typed
// (no byte under the translation, or the byte is masked).
std::uint8_t TranslateTypedChar(TKXHTranslationKind kind, std::uint8_t ch, const TCharSet& masked);
// The Windows-1252 character shown for a data byte under kind; maskChar for a
// masked result unless maskChar is 0, which switches display masking off.
std::uint8_t DisplayChar(TKXHTranslationKind kind, std::uint8_t b, std::uint8_t maskChar, const TCharSet& masked);
// The UTF-16 unit shown for a unicode cell: up to two bytes, little endian
// unless bigEndian. A unit below 256 that is masked shows maskChar, even 0.
char16_t DisplayUnicodeChar(const std::uint8_t* bytes, std::int64_t available, bool bigEndian,
                            std::uint8_t maskChar, const TCharSet& masked);

}  // namespace kxcontrol
