#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <wcl/Export.h>
#include <wcl/FontData.h>
#include <wcl/Geometry.h>

namespace wcl {

// A font's measurements in pixels, as the window system reports them for a
// font selected into a device context.
struct TTextMetric {
    std::int32_t Height = 0;  // Ascent + Descent: the cell height
    std::int32_t Ascent = 0;
    std::int32_t Descent = 0;
    std::int32_t InternalLeading = 0;  // Height minus the em size
    std::int32_t ExternalLeading = 0;
    std::int32_t AveCharWidth = 0;
    std::int32_t MaxCharWidth = 0;
    std::int32_t Weight = 400;
    bool Italic = false;
    bool Underlined = false;
    bool StruckOut = false;
    // Pitch flags in the low four bits (1 = variable pitch, 2 = vector,
    // 4 = TrueType), the family in the high four (0x20 swiss, 0x30 modern).
    std::uint8_t PitchAndFamily = 0;
    std::uint8_t CharSet = ANSI_CHARSET;
};

constexpr std::uint8_t FF_DONTCARE = 0x00;
constexpr std::uint8_t FF_ROMAN = 0x10;
constexpr std::uint8_t FF_SWISS = 0x20;
constexpr std::uint8_t FF_MODERN = 0x30;
constexpr std::uint8_t TMPF_FIXED_PITCH = 0x01;  // set for variable pitch, as the window system has it
constexpr std::uint8_t TMPF_VECTOR = 0x02;
constexpr std::uint8_t TMPF_TRUETYPE = 0x04;

// The coverage of one character's glyph: Width x Height values 0..255, row by
// row, placed at (Left, Top) from the top-left corner of the character's cell.
struct TGlyphImage {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t Advance = 0;  // the pen moves this far to the next character
    std::vector<std::uint8_t> Coverage;
};

// Measures and shapes text; never needs a window. One provider serves the
// process (FontMetrics()); tests install fixed metrics so that their expected
// values do not hang on font files.
class WCL_API TFontMetrics {
public:
    virtual ~TFontMetrics();
    virtual TTextMetric TextMetrics(const TFontData& font) = 0;
    // The advance of one character.
    virtual std::int32_t CharWidth(const TFontData& font, char32_t ch) = 0;
    virtual TGlyphImage Glyph(const TFontData& font, char32_t ch) = 0;

    // The sum of the advances of the text's characters.
    std::int32_t TextWidth(const TFontData& font, std::u16string_view text);
    TSize TextExtent(const TFontData& font, std::u16string_view text);
};

// Exact, file-free metrics for tests. With E the em size (-Height for a
// negative Height, Height - Height / 5 for a positive one, 13 for 0):
// InternalLeading E / 4 (Height / 5 for a positive Height), cell height
// E + InternalLeading, Descent cell / 5, every character (E + 1) / 2 wide.
// A glyph is a solid block inside its cell, blank for a space.
class WCL_API TFixedFontMetrics : public TFontMetrics {
public:
    TTextMetric TextMetrics(const TFontData& font) override;
    std::int32_t CharWidth(const TFontData& font, char32_t ch) override;
    TGlyphImage Glyph(const TFontData& font, char32_t ch) override;
};

// Character set and pitch-and-family as reported for a font: the default
// character set reads as ANSI; "Courier New" is modern and fixed pitch,
// every other font swiss and variable pitch (the fonts that stand in for them
// are DejaVu Sans Mono and DejaVu Sans).
WCL_API std::uint8_t ReportedCharSet(const TFontData& font);
WCL_API std::uint8_t ReportedPitchAndFamily(const TFontData& font);
WCL_API bool IsMonospacedFace(const TFontData& font);

// The provider of the process; FreeType with the DejaVu fonts unless set.
WCL_API TFontMetrics& FontMetrics();
// Installs a provider (null: back to the FreeType one) and returns the previous one.
WCL_API std::shared_ptr<TFontMetrics> SetFontMetrics(std::shared_ptr<TFontMetrics> metrics);

}  // namespace wcl
