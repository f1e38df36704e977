/*
 * Converts text between UTF-8, UTF-16, Windows-1252 and code page 437, and directly between the
 * two 8-bit code pages. Each Unicode conversion walks its input as code points, through
 * ForEachCodePoint for UTF-16 or ForEachUtf8CodePoint for UTF-8, and appends to an output string.
 * Single-byte decoding maps each byte on its own, with tables covering only the high byte values.
 * Encoding searches the same tables and puts a fallback character in place of anything the code
 * page lacks, reporting the loss through an optional flag. Malformed Unicode input becomes U+FFFD
 * rather than failing.
 */
#include <wcl/CodePages.h>

#include <array>

namespace wcl {

namespace {

// Windows-1252, bytes 0x80 to 0x9F; 0xA0 to 0xFF equal Latin-1.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Code page 437, bytes 0x80 to 0xFF.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

char16_t Cp1252Char(std::uint8_t b) {
    // Only 0x80 to 0x9F differ from Latin-1, so every other byte value already equals its code
    // point.
    if (b >= 0x80 && b < 0xA0) return kCp1252High[b - 0x80];
    return b;
}

int Cp1252Byte(char32_t c) {
    // Code points from 0x80 to 0x9F and above 0xFF are found by linear search of the table; a code
    // point found nowhere gives -1.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    for (std::size_t i = 0; i < kCp1252High.size(); ++i)
        if (kCp1252High[i] == c) return static_cast<int>(0x80 + i);
    return -1;
}

bool HtmlMayReference(char32_t c) {
    // Of the C0 controls only tab and line feed pass. C1 controls, surrogates, U+FDD0 to U+FDEF,
    // the last two code points of each plane and values past U+10FFFF are all refused.
    if (c < 0x20) return c == 0x09 || c == 0x0A;
    if (c >= 0x7F && c <= 0x9F) return false;
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    if (c >= 0xFDD0 && c <= 0xFDEF) return false;
    // E.g. U+1FFFE masks to 0xFFFE and is refused, while U+FFFC masks to 0xFFFC and passes.
    if ((c & 0xFFFE) == 0xFFFE) return false;  // U+FFFE and U+FFFF of every plane
    return c <= 0x10FFFF;
}

namespace {

// Bytes below 0x80 are taken as ASCII; only the high half comes from the table.
char16_t Cp437Char(unsigned char b) { return b < 0x80 ? b : kCp437High[b - 0x80]; }

// The byte for a code point, or -1 when the code page has none.
int Cp437Byte(char32_t c) {
    if (c < 0x80) return static_cast<int>(c);
    for (std::size_t i = 0; i < kCp437High.size(); ++i)
        if (kCp437High[i] == c) return static_cast<int>(0x80 + i);
    return -1;
}

// Walks a UTF-16 text code point by code point.
template <typename F>
void ForEachCodePoint(std::u16string_view text, F&& f) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate followed by a low one combines into one code point, e.g. D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the loop then skips the low unit.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // An unpaired surrogate of either kind becomes U+FFFD, one per code unit.
            c = 0xFFFD;
        }
        f(c);
    }
}

// Walks a UTF-8 text code point by code point; malformed input gives U+FFFD.
template <typename F>
void ForEachUtf8CodePoint(std::string_view text, F&& f) {
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        // The lead byte sets the length: 0xxxxxxx gives 1, 110xxxxx 2, 1110xxxx 3 and 11110xxx 4.
        // Continuation bytes and 11111xxx give 0, which marks the byte invalid.
        std::size_t length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        // Keeps the payload bits of the lead byte; when the length is 0 the value is never used.
        char32_t c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        // A sequence cut off by the end of the text fails here, before any byte past the end is
        // read.
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
        // E.g. C0 80 decodes to 0, but a two-byte form needs at least 0x80, so it is rejected.
        if (valid && (c < kMinimum[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) valid = false;
        if (!valid) {
            f(U'\uFFFD');
            // Only one byte is consumed on failure, so each bad byte yields its own U+FFFD. E.g.
            // E2 82 41 gives U+FFFD, U+FFFD, then 'A'.
            ++i;
            continue;
        }
        f(c);
        i += length;
    }
}

// Code points from 0x10000 up are split into a surrogate pair, e.g. 0x1F600 gives D83D DE00.
void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

// Emits one to four bytes depending on the range, e.g. U+20AC falls in 0x800 to 0xFFFF and gives
// E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

template <typename ToByte>
std::string Encode(std::u16string_view text, ToByte toByte, char fallback, bool* lossy) {
    std::string out;
    // One byte per UTF-16 unit is an upper bound, since a surrogate pair yields a single byte.
    out.reserve(text.size());
    bool lost = false;
    ForEachCodePoint(text, [&](char32_t c) {
        int b = toByte(c);
        if (b < 0) {
            lost = true;
            out += fallback;
        } else {
            out += static_cast<char>(b);
        }
    });
    // The flag is written only when the caller passes one, and it is set to false when nothing was
    // lost.
    if (lossy) *lossy = lost;
    return out;
}

template <typename ToChar>
std::u16string Decode(std::string_view text, ToChar toChar) {
    std::u16string out;
    out.reserve(text.size());
    for (char b : text) out += toChar(static_cast<unsigned char>(b));
    return out;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    // Each UTF-8 byte yields at most one UTF-16 unit, so this reserve is an upper bound.
    out.reserve(text.size());
    ForEachUtf8CodePoint(text, [&](char32_t c) { AppendUtf16(out, c); });
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    // A UTF-16 unit can need up to three UTF-8 bytes, so this reserve is only a lower bound and
    // the string grows as needed.
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t c) { AppendUtf8(out, c); });
    return out;
}

std::u16string Cp1252ToUtf16(std::string_view text) { return Decode(text, Cp1252Char); }

std::string Utf16ToCp1252(std::u16string_view text, char fallback, bool* lossy) {
    return Encode(text, Cp1252Byte, fallback, lossy);
}

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Converts byte by byte with no UTF-16 string in between; every Windows-1252 byte has a code
    // point, so nothing is lost.
    for (char b : text) AppendUtf8(out, Cp1252Char(static_cast<unsigned char>(b)));
    return out;
}

std::string Utf8ToCp1252(std::string_view text, char fallback, bool* lossy) {
    std::string out;
    out.reserve(text.size());
    bool lost = false;
    ForEachUtf8CodePoint(text, [&](char32_t c) {
        int b = Cp1252Byte(c);
        if (b < 0) lost = true;
        // Works like Encode, but takes its code points from UTF-8, so malformed input arrives as
        // U+FFFD and then usually becomes the fallback.
        out += b < 0 ? fallback : static_cast<char>(b);
    });
    if (lossy) *lossy = lost;
    return out;
}

std::u16string Cp437ToUtf16(std::string_view text) { return Decode(text, Cp437Char); }

std::string Utf16ToCp437(std::u16string_view text, char fallback, bool* lossy) {
    return Encode(text, Cp437Byte, fallback, lossy);
}

std::uint8_t OemToAnsiChar(std::uint8_t ch) {
    // Maps through Unicode: the code page 437 byte becomes a code point, then that code point
    // becomes a Windows-1252 byte, and a character that code page lacks becomes '?'.
    int b = Cp1252Byte(Cp437Char(ch));
    return static_cast<std::uint8_t>(b < 0 ? '?' : b);
}

std::uint8_t AnsiToOemChar(std::uint8_t ch) {
    int b = Cp437Byte(Cp1252Char(ch));
    return static_cast<std::uint8_t>(b < 0 ? '?' : b);
}

std::string OemToAnsi(std::string_view text) {
    // Each byte is converted in place on a copy, so the output is always exactly as long as the
    // input.
    std::string out(text);
    for (char& c : out) c = static_cast<char>(OemToAnsiChar(static_cast<std::uint8_t>(c)));
    return out;
}

std::string AnsiToOem(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(AnsiToOemChar(static_cast<std::uint8_t>(c)));
    return out;
}

}  // namespace wcl
