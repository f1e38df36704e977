#include <wcl/TextEscapes.h>

#include <algorithm>

namespace wcl {

bool IsControlByte(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F;
}

bool HasControlByte(std::string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return IsControlByte(static_cast<unsigned char>(c)); });
}

std::string EscapedText(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (IsControlByte(byte)) {
                    out += "\\x";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 15];
                } else {
                    out += c;
                }
        }
    }
    return out;
}

std::string ShownName(std::string_view name) {
    // A backslash that stood as it is would read as the start of an escape:
    // "no\nsuch" could be a line break or a backslash and an n.
    const bool escaped = HasControlByte(name) || name.find('\\') != std::string_view::npos;
    return escaped ? EscapedText(name) : std::string(name);
}

}  // namespace wcl
