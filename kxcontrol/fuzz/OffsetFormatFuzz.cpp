// The offset format parser on any text: it either refuses the text with the
// control's exception or gives a format under which every offset has a text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "KXHexEditor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kxcontrol;
    if (size == 0) return 0;
    // The first byte picks the sizes that a unit may follow.
    TKXHUnitSizes units;
    units.BytesPerRow = 1 << (data[0] & 7);
    units.BytesPerColumn = 1 << ((data[0] >> 3) & 3);
    units.RulerUnit = 1 << ((data[0] >> 5) & 3);
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    TKXHOffsetFormat format;
    try {
        format = ParseOffsetFormatText(text, TKXHOffsetFormat{}, units);
    } catch (const EKXHexEditor&) {
        return 0;
    }
    if (format.FormatText != text) std::abort();
    if (format.Radix < 2 || format.Radix > 16 || format.MinDigits > kMaxOffsetDigits) std::abort();
    for (std::uint64_t position : {std::uint64_t{0}, std::uint64_t{255}, ~std::uint64_t{0}}) {
        std::string offset = FormatOffsetText(format, position, (data[0] & 0x80) != 0);
        if (offset.size() < format.Prefix.size() + format.Suffix.size()) std::abort();
    }
    return 0;
}
