#include "uCustomTableFile.h"

#include <array>

#include <wcl/CodePages.h>
#include <wcl/IniFiles.h>
#include <wcl/RegularFile.h>
#include <wcl/SysUtils.h>
#include <wcl/TextEscapes.h>

namespace mainaddon {

namespace {

constexpr std::string_view kFromSection = "From_ANSI";
constexpr std::string_view kToSection = "To_ANSI";
constexpr std::string_view kLineEnd = "\r\n";

std::string Hex2(unsigned value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    return {'0', 'x', digits[(value >> 4) & 0xF], digits[value & 0xF]};
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The index that a key names: "0x" and exactly two hexadecimal digits, in any
// letter case as INI names are compared.
std::optional<std::size_t> KeyIndex(std::string_view key) {
    if (key.size() != 4 || key[0] != '0' || (key[1] != 'x' && key[1] != 'X')) return std::nullopt;
    const int high = HexDigit(key[2]), low = HexDigit(key[3]);
    if (high < 0 || low < 0) return std::nullopt;
    return static_cast<std::size_t>(high * 16 + low);
}

void AppendSection(std::string& text, std::string_view name, const TCharTable& table, std::size_t offset) {
    text.append("[").append(name).append("]").append(kLineEnd);
    for (unsigned i = 0; i < 256; ++i) text.append(Hex2(i)).append("=").append(Hex2(table[offset + i])).append(kLineEnd);
}

}  // namespace

std::string CharTableText(const TCharTable& table) {
    std::string text;
    text.reserve(2 * (13 + 256 * 11));
    AppendSection(text, kFromSection, table, 0);
    text.append(kLineEnd);
    AppendSection(text, kToSection, table, 256);
    return text;
}

std::optional<std::int64_t> TableEntryValue(std::string_view text) {
    // The class library's reader also takes "x" for "0x"; the window
    // library's number reader knows "$", so the one spelling becomes the other.
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string_view::npos) return std::nullopt;
    std::size_t digits = i + (text[i] == '+' || text[i] == '-' ? 1 : 0);
    if (digits < text.size() && (text[digits] == 'x' || text[digits] == 'X')) {
        std::string spelled(text);
        spelled[digits] = '$';
        return wcl::TryStrToInt64(spelled);
    }
    return wcl::TryStrToInt64(text);
}

TCharTable ReadCharTableText(std::string_view text) { return ParseCharTableText(text).table; }

TCharTableText ParseCharTableText(std::string_view text) {
    TCharTableText read;
    TCharTable& table = read.table;
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i % 256);
    // Of a key given twice the first value counts, as the INI reader answers it.
    std::array<bool, 512> taken{};
    wcl::ForEachIniEntry(text.substr(0, text.find('\0')),
                         [&](std::string_view section, std::string_view key, std::string_view value) {
                             std::size_t offset;
                             if (wcl::SameIniName(section, kFromSection))
                                 offset = 0;
                             else if (wcl::SameIniName(section, kToSection))
                                 offset = 256;
                             else
                                 return;
                             const auto index = KeyIndex(key);
                             if (!index || taken[offset + *index]) return;
                             taken[offset + *index] = true;
                             ++read.entries;
                             if (auto number = TableEntryValue(value))
                                 table[offset + *index] = static_cast<std::uint8_t>(*number & 0xFF);
                         });
    return read;
}

TCharTable LoadCharTableFile(const std::string& path) {
    TCharTableText read = ParseCharTableText(wcl::ReadRegularFile(path));
    // Any file reads as a table, missing entries as the identity: one that
    // has no entry at all is no table file, and taking it would throw the
    // user's table away.
    if (read.entries == 0)
        throw wcl::EInOutError("The file \"" + wcl::ShownName(path) +
                               "\" holds no character table: it has no entry in the sections From_ANSI and To_ANSI");
    return read.table;
}

void SaveCharTableFile(const std::string& path, const TCharTable& table) {
    wcl::WriteFileReplacing(path, CharTableText(table));
}

TCharTable OemCharTable() {
    TCharTable table{};
    for (unsigned i = 0; i < 256; ++i) {
        table[i] = wcl::AnsiToOemChar(static_cast<std::uint8_t>(i));
        table[256 + i] = wcl::OemToAnsiChar(static_cast<std::uint8_t>(i));
    }
    return table;
}

}  // namespace mainaddon
