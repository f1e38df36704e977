#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <wcl/Export.h>

namespace wcl {

// The clipboard of the process: data by format, standard formats by their
// fixed numbers, other formats registered by name. One registry serves every
// module, so the same name gives the same id wherever it is asked.
constexpr std::uint32_t CF_TEXT = 1;
constexpr std::uint32_t CF_BITMAP = 2;
constexpr std::uint32_t CF_OEMTEXT = 7;
constexpr std::uint32_t CF_UNICODETEXT = 13;

// The id of a named format: 0xC000 or above, the same for names that differ
// only in letter case (as the window system compares them). An empty name
// gives 0, which names no format.
WCL_API std::uint32_t RegisterClipboardFormat(std::string_view name);
// The name a format was registered under; none for standard formats and
// unknown ids.
WCL_API std::optional<std::string> GetClipboardFormatName(std::uint32_t format);
// A name for people: the registered name, "CF_TEXT" and the like for the
// standard formats, else "#" and the number.
WCL_API std::string ClipboardFormatDisplayName(std::uint32_t format);

WCL_API void EmptyClipboard();
// Replaces the data of one format; other formats stay. Format 0 is refused (false).
WCL_API bool SetClipboardData(std::uint32_t format, std::vector<std::uint8_t> data);
// The data of a format. The text formats stand in for each other as the
// window system does: CF_TEXT (Windows-1252), CF_OEMTEXT (437) and
// CF_UNICODETEXT (UTF-16LE), each ending in a zero character, are converted
// from whichever of them was set.
WCL_API std::optional<std::vector<std::uint8_t>> GetClipboardData(std::uint32_t format);
WCL_API bool IsClipboardFormatAvailable(std::uint32_t format);
// The formats set, in the order they were first set.
WCL_API std::vector<std::uint32_t> EnumClipboardFormats();

// Text convenience: empties the clipboard and puts UTF-8 text on it as
// CF_UNICODETEXT; reads whichever text format is there as UTF-8, up to its
// zero character.
WCL_API void SetClipboardText(std::string_view utf8);
WCL_API std::optional<std::string> GetClipboardText();

}  // namespace wcl
