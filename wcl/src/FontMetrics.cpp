/*
 * Supplies text measurement through a replaceable TFontMetrics provider. FontMetrics returns the
 * one installed by SetFontMetrics, or else a FreeType-based one created on first use, and both
 * calls hold one mutex. The base class sums per-character widths over the code points of UTF-16
 * text. TFixedFontMetrics derives every size from the font height alone, gives all characters one
 * width and draws each as a solid block. The reported charset and pitch depend only on the face
 * name and the Charset field.
 */
#include <wcl/FontMetrics.h>

#include <algorithm>
#include <mutex>

#include <wcl/FreeTypeFontMetrics.h>
#include <wcl/SysUtils.h>

namespace wcl {

namespace {

// The installed provider is kept apart from the FreeType one, so installing null falls back to the
// same FreeType instance that was made before.
struct ProviderSlot {
    std::mutex mutex;
    std::shared_ptr<TFontMetrics> installed;
    std::shared_ptr<TFontMetrics> freeType;
};

ProviderSlot& Slot() {
    static ProviderSlot slot;
    return slot;
}

// Walks a UTF-16 text by code points; an unpaired surrogate stands for itself.
template <typename F>
void ForEachChar(std::u16string_view text, F&& f) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x1F600 in
        // a single call. A lone surrogate is passed through as it is.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        f(c);
    }
}

struct FixedSizes {
    std::int32_t em;
    std::int32_t internalLeading;
    std::int32_t cell;
    std::int32_t descent;
    std::int32_t charWidth;
};

// Heights beyond this are taken as this, as the window system caps them.
constexpr std::int32_t kMaxHeight = 2000;

FixedSizes FixedSizesOf(const TFontData& font) {
    FixedSizes s{};
    if (font.Height < 0) {
        // A negative height is the em size, capped at kMaxHeight. A positive height is the whole
        // cell, of which one fifth is internal leading, and zero gives an em of 13. For example,
        // -16 gives em 16, leading 4, cell 20, descent 4 and width 8; 20 gives leading 4 and em
        // 16, so the same cell.
        s.em = font.Height < -kMaxHeight ? kMaxHeight : -font.Height;
        s.internalLeading = s.em / 4;
    } else if (font.Height > 0) {
        std::int32_t height = std::min(font.Height, kMaxHeight);
        s.internalLeading = height / 5;
        s.em = height - s.internalLeading;
    } else {
        s.em = 13;
        s.internalLeading = s.em / 4;
    }
    s.cell = s.em + s.internalLeading;
    s.descent = s.cell / 5;
    s.charWidth = std::max(1, (s.em + 1) / 2);
    return s;
}

}  // namespace

TFontMetrics::~TFontMetrics() = default;

std::int32_t TFontMetrics::TextWidth(const TFontData& font, std::u16string_view text) {
    std::int32_t width = 0;
    ForEachChar(text, [&](char32_t c) { width += CharWidth(font, c); });
    return width;
}

TSize TFontMetrics::TextExtent(const TFontData& font, std::u16string_view text) {
    return {TextWidth(font, text), TextMetrics(font).Height};
}

TTextMetric TFixedFontMetrics::TextMetrics(const TFontData& font) {
    FixedSizes s = FixedSizesOf(font);
    TTextMetric tm;
    tm.Height = s.cell;
    tm.Descent = s.descent;
    tm.Ascent = s.cell - s.descent;
    tm.InternalLeading = s.internalLeading;
    tm.AveCharWidth = s.charWidth;
    tm.MaxCharWidth = s.charWidth;
    tm.Weight = font.Style.Contains(fsBold) ? 700 : 400;
    tm.Italic = font.Style.Contains(fsItalic);
    tm.Underlined = font.Style.Contains(fsUnderline);
    tm.StruckOut = font.Style.Contains(fsStrikeOut);
    tm.PitchAndFamily = ReportedPitchAndFamily(font);
    tm.CharSet = ReportedCharSet(font);
    return tm;
}

std::int32_t TFixedFontMetrics::CharWidth(const TFontData& font, char32_t) { return FixedSizesOf(font).charWidth; }

TGlyphImage TFixedFontMetrics::Glyph(const TFontData& font, char32_t ch) {
    FixedSizes s = FixedSizesOf(font);
    TGlyphImage g;
    g.Advance = s.charWidth;
    // Spaces and fonts whose characters are under 3 pixels wide only advance; every other
    // character gets a fully covered block.
    if (ch == U' ' || s.charWidth < 3) return g;
    // A block from the top of the em box to the baseline, one pixel in from each side.
    g.Left = 1;
    g.Top = s.internalLeading;
    g.Width = s.charWidth - 2;
    g.Height = std::max(0, s.cell - s.descent - s.internalLeading);
    g.Coverage.assign(static_cast<std::size_t>(g.Width) * static_cast<std::size_t>(g.Height), 255);
    return g;
}

bool IsMonospacedFace(const TFontData& font) { return SameText(Trim(font.Name), "Courier New"); }

std::uint8_t ReportedCharSet(const TFontData& font) {
    // DEFAULT_CHARSET is reported as ANSI_CHARSET; any other charset is reported as given.
    return font.Charset == DEFAULT_CHARSET ? ANSI_CHARSET : font.Charset;
}

std::uint8_t ReportedPitchAndFamily(const TFontData& font) {
    // In text metrics a set TMPF_FIXED_PITCH bit means variable pitch, so only a Courier New face,
    // matched without case and trimmed, is reported as fixed-pitch.
    if (IsMonospacedFace(font)) return FF_MODERN | TMPF_TRUETYPE | TMPF_VECTOR;
    return FF_SWISS | TMPF_TRUETYPE | TMPF_VECTOR | TMPF_FIXED_PITCH;
}

TFontMetrics& FontMetrics() {
    auto& slot = Slot();
    std::lock_guard lock(slot.mutex);
    // An installed provider comes first; otherwise the FreeType provider is created once and kept.
    if (slot.installed) return *slot.installed;
    if (!slot.freeType) slot.freeType = std::make_shared<TFreeTypeFontMetrics>();
    return *slot.freeType;
}

std::shared_ptr<TFontMetrics> SetFontMetrics(std::shared_ptr<TFontMetrics> metrics) {
    auto& slot = Slot();
    std::lock_guard lock(slot.mutex);
    // Returns the provider that was installed before, which may be null; installing null restores
    // the FreeType fallback.
    std::swap(slot.installed, metrics);
    return metrics;
}

}  // namespace wcl
