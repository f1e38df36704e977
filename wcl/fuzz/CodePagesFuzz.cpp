// Feeds any bytes to the code-page conversions and checks their round trips:
// every byte of the single-byte code pages comes back as it went in, valid
// Unicode text survives UTF-8 and UTF-16 unchanged, and the lossy flag tells
// exactly when a character could not be held.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <wcl/CodePages.h>

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

constexpr char16_t kReplacement = 0xFFFD;

void FuzzUtf8(std::string_view bytes) {
    const std::u16string wide = wcl::Utf8ToUtf16(bytes);
    const std::string back = wcl::Utf16ToUtf8(wide);
    // What comes back is valid UTF-8: a second trip changes nothing.
    Require(wcl::Utf8ToUtf16(back) == wide);
    Require(wcl::Utf16ToUtf8(wcl::Utf8ToUtf16(back)) == back);
    // Without a replacement character, the input was valid and returns unchanged.
    if (wide.find(kReplacement) == std::u16string::npos) Require(back == bytes);
}

void FuzzUtf16(std::string_view bytes) {
    std::u16string wide(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < wide.size(); ++i)
        wide[i] = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                        (static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8));
    const std::string narrow = wcl::Utf16ToUtf8(wide);
    const std::u16string back = wcl::Utf8ToUtf16(narrow);
    Require(wcl::Utf16ToUtf8(back) == narrow);
    // An unpaired surrogate is the only thing that changes, one unit for one.
    Require(back.size() == wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const bool surrogate = wide[i] >= 0xD800 && wide[i] <= 0xDFFF;
        Require(back[i] == wide[i] || (surrogate && back[i] == kReplacement));
    }
}

// A single-byte code page: every byte string survives the trip through UTF-16
// and UTF-8, and text that the code page cannot hold is reported as lossy.
template <typename ToWide, typename FromWide>
void FuzzCodePage(std::string_view bytes, ToWide toWide, FromWide fromWide) {
    const std::u16string wide = toWide(bytes);
    Require(wide.size() == bytes.size());
    bool lossy = true;
    Require(fromWide(wide, '?', &lossy) == bytes);
    Require(!lossy);

    // The bytes read as UTF-16 instead: each code point becomes one byte, and
    // when none was lost the text comes back exactly.
    std::u16string other(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < other.size(); ++i)
        other[i] = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[2 * i]) << 8 |
                                         static_cast<std::uint8_t>(bytes[2 * i + 1]));
    const std::string encoded = fromWide(other, '\x7F', &lossy);
    Require(encoded.size() <= other.size());
    if (!lossy) Require(toWide(encoded) == other);
    if (encoded.find('\x7F') == std::string::npos) Require(!lossy);
}

void FuzzCp1252(std::string_view bytes) {
    FuzzCodePage(bytes, wcl::Cp1252ToUtf16, wcl::Utf16ToCp1252);
    bool lossy = true;
    Require(wcl::Utf8ToCp1252(wcl::Cp1252ToUtf8(bytes), '?', &lossy) == bytes);
    Require(!lossy);
}

void FuzzOemAnsi(std::string_view bytes) {
    const std::string ansi = wcl::OemToAnsi(bytes);
    const std::string oem = wcl::AnsiToOem(bytes);
    Require(ansi.size() == bytes.size() && oem.size() == bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(bytes[i]);
        Require(static_cast<std::uint8_t>(ansi[i]) == wcl::OemToAnsiChar(byte));
        Require(static_cast<std::uint8_t>(oem[i]) == wcl::AnsiToOemChar(byte));
        // A character that both code pages hold goes there and back.
        if (ansi[i] != '?' || byte == '?') Require(wcl::AnsiToOemChar(wcl::OemToAnsiChar(byte)) == byte);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    FuzzUtf8(bytes);
    FuzzUtf16(bytes);
    FuzzCp1252(bytes);
    FuzzCodePage(bytes, wcl::Cp437ToUtf16, wcl::Utf16ToCp437);
    FuzzOemAnsi(bytes);
    return 0;
}
