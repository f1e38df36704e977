#pragma once

#include <memory>
#include <string>

#include <wcl/FontMetrics.h>

namespace wcl {

// Metrics and glyphs from the DejaVu fonts through FreeType: "Courier New"
// is drawn with DejaVu Sans Mono, every other font with DejaVu Sans; bold
// takes the bold files, italic is slanted. A missing font file raises
// EInvalidGraphic when the font is first used.
class WCL_API TFreeTypeFontMetrics : public TFontMetrics {
public:
    static constexpr const char* DefaultFontDirectory = "/usr/share/fonts/truetype/dejavu";

    explicit TFreeTypeFontMetrics(std::string fontDirectory = DefaultFontDirectory);
    ~TFreeTypeFontMetrics() override;
    TFreeTypeFontMetrics(const TFreeTypeFontMetrics&) = delete;
    TFreeTypeFontMetrics& operator=(const TFreeTypeFontMetrics&) = delete;

    TTextMetric TextMetrics(const TFontData& font) override;
    std::int32_t CharWidth(const TFontData& font, char32_t ch) override;
    TGlyphImage Glyph(const TFontData& font, char32_t ch) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace wcl
