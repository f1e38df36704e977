#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include <wcl/Color.h>
#include <wcl/Export.h>

namespace wcl {

// The screen's resolution; fonts are sized in points against it.
constexpr std::int32_t ScreenPixelsPerInch = 96;

enum TFontStyle : std::uint8_t { fsBold = 0, fsItalic = 1, fsUnderline = 2, fsStrikeOut = 3 };

// A set of font styles; bit i stands for the style of ordinal i.
class TFontStyles {
public:
    constexpr TFontStyles() = default;
    constexpr TFontStyles(std::initializer_list<TFontStyle> styles) {
        for (TFontStyle s : styles) bits_ |= Bit(s);
    }
    static constexpr TFontStyles FromBits(std::uint8_t bits) {
        TFontStyles s;
        s.bits_ = bits & 0x0F;
        return s;
    }
    constexpr std::uint8_t Bits() const { return bits_; }
    constexpr bool Contains(TFontStyle s) const { return (bits_ & Bit(s)) != 0; }
    constexpr void Include(TFontStyle s) { bits_ |= Bit(s); }
    constexpr void Exclude(TFontStyle s) { bits_ &= static_cast<std::uint8_t>(~Bit(s)); }
    constexpr bool Empty() const { return bits_ == 0; }
    friend constexpr bool operator==(const TFontStyles&, const TFontStyles&) = default;

private:
    static constexpr std::uint8_t Bit(TFontStyle s) { return static_cast<std::uint8_t>(1u << s); }
    std::uint8_t bits_ = 0;
};

enum TFontPitch : std::uint8_t { fpDefault = 0, fpVariable = 1, fpFixed = 2 };

using TFontCharset = std::uint8_t;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;
constexpr TFontCharset SHIFTJIS_CHARSET = 128;
constexpr TFontCharset EASTEUROPE_CHARSET = 238;
constexpr TFontCharset OEM_CHARSET = 255;

// A font's properties as the class library keeps them. Height in pixels:
// negative for the character height (the em size), positive for the cell
// height (character height plus internal leading), 0 for the default size.
struct WCL_API TFontData {
    std::string Name = "MS Sans Serif";
    std::int32_t Height = -11;
    TFontStyles Style;
    TFontPitch Pitch = fpDefault;
    TFontCharset Charset = DEFAULT_CHARSET;
    TColor Color = clWindowText;

    // The size in points at the screen's resolution, and back.
    std::int32_t Size() const;
    void SetSize(std::int32_t points);

    friend bool operator==(const TFontData&, const TFontData&) = default;
};

}  // namespace wcl
