#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <wcl/Export.h>

namespace wcl {

// Texts between the encodings the system meets: UTF-8 (file names, the
// class library's texts), UTF-16 (wide texts), Windows-1252 (the "ANSI" code
// page) and code page 437 (the "OEM" code page).
//
// Conversions to a code page never guess a look-alike: a character that the
// code page cannot hold becomes the fallback character (one per code point),
// and *lossy, when given, tells whether that happened.

// Malformed UTF-8 gives U+FFFD for each byte that starts no valid sequence.
WCL_API std::u16string Utf8ToUtf16(std::string_view text);
// An unpaired surrogate gives U+FFFD.
WCL_API std::string Utf16ToUtf8(std::u16string_view text);

// Every byte maps: the five bytes that Windows-1252 leaves undefined
// (81, 8D, 8F, 90, 9D) stand for the control characters of the same number.
WCL_API std::u16string Cp1252ToUtf16(std::string_view text);
WCL_API std::string Utf16ToCp1252(std::u16string_view text, char fallback = '?', bool* lossy = nullptr);
WCL_API std::string Cp1252ToUtf8(std::string_view text);
WCL_API std::string Utf8ToCp1252(std::string_view text, char fallback = '?', bool* lossy = nullptr);
// Single characters, for those who convert by tables of their own: the
// UTF-16 unit of a byte, and the byte of a code point or -1 when
// Windows-1252 has none.
WCL_API char16_t Cp1252Char(std::uint8_t b);
WCL_API int Cp1252Byte(char32_t c);

// Whether HTML takes a numeric character reference to c. It takes none to a
// control other than TAB and LF (the two that HTML 4.01 and today's HTML
// both take), to DEL or a C1 control, a surrogate, a noncharacter, or a value
// past U+10FFFF: parsers drop those or report them.
WCL_API bool HtmlMayReference(char32_t c);

// Bytes below 0x80 are ASCII, control characters included.
WCL_API std::u16string Cp437ToUtf16(std::string_view text);
WCL_API std::string Utf16ToCp437(std::u16string_view text, char fallback = '?', bool* lossy = nullptr);

// The ANSI/OEM conversions of single characters and byte strings: OEM text
// to ANSI and back through UTF-16, "?" for what the target cannot hold.
WCL_API std::uint8_t OemToAnsiChar(std::uint8_t ch);
WCL_API std::uint8_t AnsiToOemChar(std::uint8_t ch);
WCL_API std::string OemToAnsi(std::string_view text);
WCL_API std::string AnsiToOem(std::string_view text);

}  // namespace wcl
