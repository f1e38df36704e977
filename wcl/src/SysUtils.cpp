/*
 * Implements string helpers: a printf-like Format over typed FormatArg values, integer parsing
 * that accepts decimal and '$' or 0x hexadecimal, ASCII-only case mapping and case-insensitive
 * comparison, trimming of control bytes and blanks, '/'-separated path splitting, and splitting of
 * a parameter line into quoted words. Format and StrToInt64 report bad input by throwing
 * EConvertError, while TryStrToInt64 and StrToInt64Def return nullopt or a fallback instead.
 * StrToInt64 and StrToInt64Def both go through TryStrToInt64, the trimming helpers share one
 * private predicate, and the file-extension helpers share one private scanner.
 */
#include <wcl/SysUtils.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>

#include <wcl/Exception.h>
#include <wcl/TextEscapes.h>

namespace wcl {

namespace {

// Every parse error or argument-type mismatch in Format ends here, quoting the whole pattern
// rather than the faulty specifier.
[[noreturn]] void BadFormat(std::string_view pattern) {
    throw EConvertError("Format '" + std::string(pattern) + "' invalid or incompatible with argument");
}

// Pads with blanks on the right when left is set and on the left otherwise; a field already as
// wide as width or wider is appended whole, never cut, and width 0 means no padding.
void Pad(std::string& out, const std::string& field, bool left, std::size_t width) {
    if (field.size() >= width) {
        out += field;
    } else if (left) {
        out += field;
        out.append(width - field.size(), ' ');
    } else {
        out.append(width - field.size(), ' ');
        out += field;
    }
}

}  // namespace

// Scans pattern once, copying plain characters and replacing each specifier of the form
// %[-][width][.precision]kind with the next argument, taken in order. kind is matched
// case-insensitively and must be s, d, u, x, f, n or g. Arguments left over when the pattern ends
// are not checked.
std::string Format(std::string_view pattern, std::initializer_list<FormatArg> args) {
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        if (c != '%') {
            out += c;
            continue;
        }
        // A lone '%' at the very end of the pattern is an error.
        if (++i >= pattern.size()) BadFormat(pattern);
        // '%%' writes one '%' and uses no argument.
        if (pattern[i] == '%') {
            out += '%';
            continue;
        }
        bool left = false;
        if (pattern[i] == '-') {
            left = true;
            ++i;
        }
        // Width and precision are plain decimal digits; there is no '*' form.
        std::size_t width = 0;
        while (i < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[i])))
            width = width * 10 + static_cast<std::size_t>(pattern[i++] - '0');
        // -1 means no precision was given; a '.' with no digits after it gives 0.
        int precision = -1;
        if (i < pattern.size() && pattern[i] == '.') {
            precision = 0;
            ++i;
            while (i < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[i])))
                precision = precision * 10 + (pattern[i++] - '0');
        }
        // Running out of pattern after the flags, or running out of arguments, is an error.
        if (i >= pattern.size() || next == args.end()) BadFormat(pattern);
        const auto& value = (next++)->Value();
        char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[i])));
        std::string field;
        char buffer[64];
        if (kind == 's') {
            auto* text = std::get_if<std::string_view>(&value);
            if (!text) BadFormat(pattern);
            // For %s, precision cuts the text to at most that many characters, e.g. %.3s of
            // "abcdef" gives "abc".
            field = precision >= 0 ? std::string(text->substr(0, static_cast<std::size_t>(precision)))
                                   : std::string(*text);
        } else if (kind == 'd' || kind == 'u' || kind == 'x') {
            std::uint64_t magnitude;
            bool negative = false;
            // Only %d shows a sign; for %u and %x a negative value prints as its 64-bit pattern,
            // e.g. -1 with %u gives 18446744073709551615.
            if (auto* s = std::get_if<std::int64_t>(&value)) {
                negative = *s < 0 && kind == 'd';
                // Negating in unsigned arithmetic gives the magnitude even for the most negative
                // value, which has no positive int64.
                magnitude = negative ? 0 - static_cast<std::uint64_t>(*s) : static_cast<std::uint64_t>(*s);
            } else if (auto* u = std::get_if<std::uint64_t>(&value)) {
                magnitude = *u;
            } else {
                BadFormat(pattern);
            }
            auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, magnitude, kind == 'x' ? 16 : 10);
            std::string digits(buffer, end);
            // Upper-case digits for "%x" as well as "%X", as the class library's Format writes them.
            if (kind == 'x') std::transform(digits.begin(), digits.end(), digits.begin(), ::toupper);
            // Precision is a minimum digit count, filled with zeros before the sign is attached:
            // %5.3d of -7 gives digits 007, then -007, then one blank of padding, " -007".
            if (precision > 0 && digits.size() < static_cast<std::size_t>(precision))
                digits.insert(0, static_cast<std::size_t>(precision) - digits.size(), '0');
            field = (negative ? "-" : "") + digits;
        } else if (kind == 'f' || kind == 'n' || kind == 'g') {
            double d;
            if (auto* f = std::get_if<double>(&value)) d = *f;
            else if (auto* s = std::get_if<std::int64_t>(&value)) d = static_cast<double>(*s);
            else if (auto* u = std::get_if<std::uint64_t>(&value)) d = static_cast<double>(*u);
            else BadFormat(pattern);
            // %n is formatted the same as %f. Without a precision both use 2 decimals and %g uses
            // 2 significant digits, e.g. %g of 1234.5 gives 1.2e+03.
            std::snprintf(buffer, sizeof buffer, kind == 'g' ? "%.*g" : "%.*f", precision < 0 ? 2 : precision, d);
            field = buffer;
        } else {
            BadFormat(pattern);
        }
        // Width applies to every kind, after the sign and precision have been applied.
        Pad(out, field, left, width);
    }
    return out;
}

// Accepts optional leading blanks or tabs, one sign, then '$' or 0x/0X for hexadecimal, then
// digits up to the end of the text; trailing blanks or any other character make it fail. Empty
// digits fail too, e.g. "-", "$" or "0x".
std::optional<std::int64_t> TryStrToInt64(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    std::string_view digits = text.substr(i);
    if (digits.empty()) return std::nullopt;
    std::uint64_t magnitude = 0;
    // from_chars into an unsigned value takes no sign, so a second sign fails, and more digits
    // than 64 bits hold give an error code and fail.
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude, base);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (base == 16) {
        // Hexadecimal spells the 64 bits themselves: $FFFFFFFFFFFFFFFF is -1.
        auto value = static_cast<std::int64_t>(magnitude);
        // A sign in front of hex negates the bit pattern, e.g. -$10 gives -16.
        return negative ? static_cast<std::int64_t>(0 - magnitude) : value;
    }
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        // Decimal allows one more on the negative side: -9223372036854775808 gives the minimum
        // int64, while 9223372036854775808 fails.
        if (magnitude > kMax + 1) return std::nullopt;
        return static_cast<std::int64_t>(0 - magnitude);
    }
    if (magnitude > kMax) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

// Parses like TryStrToInt64; a failure throws EConvertError quoting the text through ShownName.
std::int64_t StrToInt64(std::string_view text) {
    if (auto value = TryStrToInt64(text)) return *value;
    throw EConvertError(Format("'%s' is not a valid integer value", {ShownName(text)}));
}

// Any text TryStrToInt64 rejects yields fallback; nothing throws.
std::int64_t StrToInt64Def(std::string_view text, std::int64_t fallback) {
    return TryStrToInt64(text).value_or(fallback);
}

std::string IntToStr(std::int64_t value) { return std::to_string(value); }

namespace {

// The class library trims every control character and the blank.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

// Removes every byte up to and including the blank from both ends, keeping bytes from 0x80 up. The
// returned view points into text, so it stays valid only as long as text's storage does.
std::string_view TrimView(std::string_view text) {
    while (!text.empty() && IsTrimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsTrimmed(text.back())) text.remove_suffix(1);
    return text;
}

// Returns the first character that trimming would keep, or 0 when text is empty or holds only
// blanks and control bytes.
char FirstVisible(std::string_view text) {
    for (char c : text)
        if (!IsTrimmed(c)) return c;
    return 0;
}

// Only ASCII a to z change; every other byte is copied as is.
std::string UpperCase(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Only ASCII A to Z change; every other byte is copied as is.
std::string LowerCase(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Folds ASCII letters to upper case and compares bytes as unsigned, so '_' sorts after every
// letter: CompareText("a_", "aB") is 1. When one string is a prefix of the other the shorter sorts
// first; the result is always -1, 0 or 1.
int CompareText(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The size test skips the scan for strings of different lengths, which cannot be equal.
bool SameText(std::string_view a, std::string_view b) { return a.size() == b.size() && CompareText(a, b) == 0; }

namespace {
// Returns the index of the last '.' after the last '/', or path.size() when there is none, so the
// extension includes its dot: "dir/a.tar.gz" gives ".gz", "dir.d/file" gives none, and ".profile"
// is all extension. Only '/' counts as a separator.
std::size_t ExtensionStart(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return path.size();
    return dot;
}
}  // namespace

// ext replaces everything from the dot on and must carry its own dot, e.g. ("a/b.txt", ".md")
// gives "a/b.md"; a path without an extension just gets ext appended.
std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    return std::string(path.substr(0, ExtensionStart(path))) + std::string(ext);
}

// The text after the last '/', or the whole path when there is none.
std::string ExtractFileName(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Keeps the trailing '/', so ExtractFilePath followed by ExtractFileName rebuilds the path;
// without any '/' the result is empty.
std::string ExtractFilePath(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExtractFileExt(std::string_view path) { return std::string(path.substr(ExtensionStart(path))); }

// Splits at blanks, tabs and line breaks outside double quotes. Quotes toggle quoting, are
// dropped, and may sit mid-word: a "b c"d "" gives a, b cd and an empty word. An unclosed quote
// runs to the end of the text.
std::vector<std::string> SplitParameterWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            // Setting inWord on a quote is what lets "" produce an empty word.
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
            if (inWord) words.push_back(std::move(word));
            // Clears the moved-from string, whose contents are otherwise unspecified, before the
            // next word starts.
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

}  // namespace wcl
