/*
 * Holds an in-process clipboard as a mutex-guarded list of format and byte-buffer pairs, plus a
 * table of registered format names. Data goes in through SetClipboardData or SetClipboardText and
 * comes out through GetClipboardData or GetClipboardText. On read, the three text formats are made
 * from each other: whichever text format was stored is decoded, UTF-16 first, and re-encoded to
 * the one requested. Registered formats get ids counting up from the first registered value, in
 * registration order, with names matched through SameText.
 */
#include <wcl/Clipboard.h>

#include <algorithm>
#include <map>
#include <mutex>

#include <wcl/CodePages.h>
#include <wcl/SysUtils.h>

namespace wcl {

namespace {

// Registered ids run from 0xC000 to 0xFFFF, so at most 0x4000 names fit, and a name's index in the
// table is its id minus the first value.
constexpr std::uint32_t kFirstRegisteredFormat = 0xC000;
constexpr std::uint32_t kLastRegisteredFormat = 0xFFFF;

struct ClipboardState {
    std::mutex mutex;
    std::vector<std::string> names;  // index + kFirstRegisteredFormat is the id
    // Entries stay in the order their formats were first set; replacing a format's data keeps its
    // place, and EnumClipboardFormats reports this order.
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> data;
};

ClipboardState& State() {
    static ClipboardState state;
    return state;
}

bool IsTextFormat(std::uint32_t format) {
    return format == CF_TEXT || format == CF_OEMTEXT || format == CF_UNICODETEXT;
}

const std::vector<std::uint8_t>* Find(const ClipboardState& state, std::uint32_t format) {
    for (const auto& [f, bytes] : state.data)
        if (f == format) return &bytes;
    return nullptr;
}

// The text of a text format's data, up to its first zero character.
std::u16string DecodeText(std::uint32_t format, const std::vector<std::uint8_t>& bytes) {
    if (format == CF_UNICODETEXT) {
        std::u16string text;
        // Bytes are read as little-endian pairs and an odd trailing byte is ignored, e.g. bytes 41
        // 00 42 00 00 00 give "AB".
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
            char16_t c = static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
            if (c == 0) break;
            text += c;
        }
        return text;
    }
    std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // With no zero byte, find returns npos and substr keeps the whole buffer.
    raw = raw.substr(0, raw.find('\0'));
    // Callers pass only text formats here, so anything other than CF_TEXT is CF_OEMTEXT and is
    // decoded as code page 437.
    return format == CF_TEXT ? Cp1252ToUtf16(raw) : Cp437ToUtf16(raw);
}

std::vector<std::uint8_t> EncodeText(std::uint32_t format, std::u16string_view text) {
    std::vector<std::uint8_t> out;
    if (format == CF_UNICODETEXT) {
        for (char16_t c : text) {
            out.push_back(static_cast<std::uint8_t>(c & 0xFF));
            out.push_back(static_cast<std::uint8_t>(c >> 8));
        }
        // Each encoding ends with a zero terminator, two bytes for UTF-16 and one otherwise, which
        // is exactly where DecodeText stops.
        out.push_back(0);
        out.push_back(0);
        return out;
    }
    std::string bytes = format == CF_TEXT ? Utf16ToCp1252(text) : Utf16ToCp437(text);
    out.assign(bytes.begin(), bytes.end());
    out.push_back(0);
    return out;
}

// The text format that was set, preferring the one that loses nothing.
std::optional<std::uint32_t> SetTextFormat(const ClipboardState& state) {
    for (std::uint32_t f : {CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT})
        if (Find(state, f)) return f;
    return std::nullopt;
}

}  // namespace

std::uint32_t RegisterClipboardFormat(std::string_view name) {
    if (name.empty()) return 0;
    auto& state = State();
    std::lock_guard lock(state.mutex);
    for (std::size_t i = 0; i < state.names.size(); ++i)
        if (SameText(state.names[i], name)) return static_cast<std::uint32_t>(kFirstRegisteredFormat + i);
    // The check runs before appending: with 0x4000 names already held, the next id would be
    // 0x10000, so 0 is returned instead.
    if (kFirstRegisteredFormat + state.names.size() > kLastRegisteredFormat) return 0;
    state.names.emplace_back(name);
    return static_cast<std::uint32_t>(kFirstRegisteredFormat + state.names.size() - 1);
}

std::optional<std::string> GetClipboardFormatName(std::uint32_t format) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // The unsigned subtraction runs only after the lower-bound test, so ids below 0xC000 cannot
    // wrap around into a valid index.
    if (format < kFirstRegisteredFormat || format - kFirstRegisteredFormat >= state.names.size()) return std::nullopt;
    return state.names[format - kFirstRegisteredFormat];
}

std::string ClipboardFormatDisplayName(std::uint32_t format) {
    switch (format) {
        case CF_TEXT: return "CF_TEXT";
        case CF_BITMAP: return "CF_BITMAP";
        case CF_OEMTEXT: return "CF_OEMTEXT";
        case CF_UNICODETEXT: return "CF_UNICODETEXT";
        default: break;
    }
    // Registered formats show their name; any other number shows as '#' and its decimal value,
    // e.g. an unregistered 49153 gives "#49153".
    if (auto name = GetClipboardFormatName(format)) return *name;
    // Appended rather than concatenated: GCC 12 misreads "#" + string at -O3 (-Wrestrict).
    std::string name = "#";
    name += std::to_string(format);
    return name;
}

void EmptyClipboard() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.data.clear();
}

bool SetClipboardData(std::uint32_t format, std::vector<std::uint8_t> data) {
    // Format 0 is rejected, the same value that RegisterClipboardFormat returns on failure.
    if (format == 0) return false;
    auto& state = State();
    std::lock_guard lock(state.mutex);
    for (auto& [f, bytes] : state.data) {
        if (f == format) {
            bytes = std::move(data);
            return true;
        }
    }
    state.data.emplace_back(format, std::move(data));
    return true;
}

std::optional<std::vector<std::uint8_t>> GetClipboardData(std::uint32_t format) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // An exact match wins. Only a missing text format is made from another, and
    // EnumClipboardFormats never lists such made-up formats.
    if (const auto* bytes = Find(state, format)) return *bytes;
    if (!IsTextFormat(format)) return std::nullopt;
    auto source = SetTextFormat(state);
    if (!source) return std::nullopt;
    // The conversion goes through UTF-16, e.g. stored CF_UNICODETEXT read as CF_TEXT passes
    // through the Windows-1252 encoder.
    return EncodeText(format, DecodeText(*source, *Find(state, *source)));
}

bool IsClipboardFormatAvailable(std::uint32_t format) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (Find(state, format)) return true;
    return IsTextFormat(format) && SetTextFormat(state).has_value();
}

std::vector<std::uint32_t> EnumClipboardFormats() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    std::vector<std::uint32_t> formats;
    for (const auto& entry : state.data) formats.push_back(entry.first);
    return formats;
}

void SetClipboardText(std::string_view utf8) {
    // Emptying first leaves CF_UNICODETEXT as the only format; the 8-bit text formats are then
    // produced from it on each read.
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, EncodeText(CF_UNICODETEXT, Utf8ToUtf16(utf8)));
}

std::optional<std::string> GetClipboardText() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // The UTF-16 copy is preferred over the 8-bit ones, so a clipboard holding several text
    // formats reads back the lossless one.
    auto source = SetTextFormat(state);
    if (!source) return std::nullopt;
    return Utf16ToUtf8(DecodeText(*source, *Find(state, *source)));
}

}  // namespace wcl
