#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <wcl/Export.h>

namespace wcl {

// One argument of Format: a text, a signed or unsigned integer, or a float.
class WCL_API FormatArg {
public:
    FormatArg(std::string_view text) : value_(text) {}
    FormatArg(const std::string& text) : value_(std::string_view(text)) {}
    FormatArg(const char* text) : value_(std::string_view(text ? text : "")) {}
    FormatArg(int value) : value_(static_cast<std::int64_t>(value)) {}
    FormatArg(long value) : value_(static_cast<std::int64_t>(value)) {}
    FormatArg(long long value) : value_(static_cast<std::int64_t>(value)) {}
    FormatArg(unsigned value) : value_(static_cast<std::uint64_t>(value)) {}
    FormatArg(unsigned long value) : value_(static_cast<std::uint64_t>(value)) {}
    FormatArg(unsigned long long value) : value_(static_cast<std::uint64_t>(value)) {}
    FormatArg(double value) : value_(value) {}

    const std::variant<std::string_view, std::int64_t, std::uint64_t, double>& Value() const { return value_; }

private:
    std::variant<std::string_view, std::int64_t, std::uint64_t, double> value_;
};

// Formats a message pattern: "%s", "%d", "%u", "%x", "%X", "%f" with an
// optional "-", width and ".precision", and "%%"; "%x" and "%X" both write
// upper-case hexadecimal digits. A directive without an
// argument, or of the wrong kind for its argument, raises EConvertError
// ("Format '%s' invalid or incompatible with argument"), as the class
// library does; resource texts are patterns written by us, never input.
WCL_API std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args);

// A number as the class library reads one: leading blanks, an optional sign,
// decimal digits, or hexadecimal digits after "$" or "0x". Nothing may follow.
WCL_API std::optional<std::int64_t> TryStrToInt64(std::string_view text);
// As TryStrToInt64; raises EConvertError "'%s' is not a valid integer value".
WCL_API std::int64_t StrToInt64(std::string_view text);
WCL_API std::int64_t StrToInt64Def(std::string_view text, std::int64_t fallback);
WCL_API std::string IntToStr(std::int64_t value);

// Without the blanks and control characters at either end, as the class
// library trims.
WCL_API std::string Trim(std::string_view text);
// As Trim, without a copy: a view into text.
WCL_API std::string_view TrimView(std::string_view text);
// The first byte of text that Trim keeps, or 0 when it keeps none: enough to
// tell what a line is from the first piece of it read.
WCL_API char FirstVisible(std::string_view text);
WCL_API std::string UpperCase(std::string_view text);
WCL_API std::string LowerCase(std::string_view text);
// ASCII letters compared without regard to case, as the class library's text compare.
WCL_API int CompareText(std::string_view a, std::string_view b);
WCL_API bool SameText(std::string_view a, std::string_view b);

// The file name with its extension (from the last "." of the last path
// component, dot included) replaced by ext; a name without one gets ext appended.
WCL_API std::string ChangeFileExt(std::string_view path, std::string_view ext);
WCL_API std::string ExtractFileName(std::string_view path);
WCL_API std::string ExtractFilePath(std::string_view path);
WCL_API std::string ExtractFileExt(std::string_view path);

// A parameter text as the words a started program receives: blanks, tabs and
// line breaks separate, double quotes group (and are dropped; "" is an empty
// word, an unclosed quote runs to the end), nothing else is interpreted, so
// no shell ever sees the text.
WCL_API std::vector<std::string> SplitParameterWords(std::string_view text);

}  // namespace wcl
