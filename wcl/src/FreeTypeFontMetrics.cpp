/*
 * Supplies text metrics, character widths and rendered glyph coverage from FreeType, using four
 * font files (sans and mono, each regular and bold) opened lazily from one directory. Every public
 * call takes the mutex and then works through Impl. Select chooses a face from IsMonospacedFace
 * and the bold style, sets its pixel size and italic shear, and derives a TTextMetric. Glyph calls
 * Select and then renders one character, caching the result. Size and transform are stored on the
 * shared face, so Select must run right before any glyph is loaded from that face.
 */
#include <wcl/FreeTypeFontMetrics.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include <wcl/Graphics.h>

namespace wcl {

namespace {

// The order matters: kFaceFiles and the faces array are both indexed by these values, and
// kFaceCount sizes both.
enum FaceIndex : std::size_t { kSans, kSansBold, kMono, kMonoBold, kFaceCount };

constexpr std::array<const char*, kFaceCount> kFaceFiles = {
    "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf"};

// Pixel cap applied both to the requested height and to the derived em size.
constexpr std::int32_t kMaxHeight = 2000;
// The glyph cache is dropped when its images pass this many bytes.
constexpr std::size_t kMaxCacheBytes = 32u << 20;

// Slant of the synthesised italic: x += y * 0.2 (16.16 fixed point).
constexpr FT_Fixed kItalicShear = 0x3333;

// Converts FreeType 26.6 values to whole pixels. Ceil26 rounds up, so 832 (13.0) gives 13 and 833
// gives 14; Round26 rounds half up, so 800 (12.5) gives 13.
std::int32_t Ceil26(FT_Pos v) { return static_cast<std::int32_t>((v + 63) >> 6); }
std::int32_t Round26(FT_Pos v) { return static_cast<std::int32_t>((v + 32) >> 6); }

}  // namespace

struct TFreeTypeFontMetrics::Impl {
    // Guards everything below; Impl itself never locks, so every caller must hold it.
    std::mutex mutex;
    std::string directory;
    // Stays null until Face first needs it.
    FT_Library library = nullptr;
    // Indexed by FaceIndex; each entry is opened on first use and kept until destruction.
    std::array<FT_Face, kFaceCount> faces{};

    // A face set to a font's pixel size, and what the size gives.
    struct Sized {
        FT_Face face;
        std::int32_t em;
        TTextMetric metrics;
        bool italic;
    };

    using GlyphKey = std::tuple<std::size_t, std::int32_t, bool, char32_t>;
    // Keyed by face index, em size, italic flag and code point; underline and strike-out are not
    // in the key because they do not change the glyph image.
    std::map<GlyphKey, TGlyphImage> glyphs;
    // Running byte estimate for the cache, reset together with glyphs.
    std::size_t cacheBytes = 0;

    // Faces are released before the library, because FT_Done_FreeType would otherwise dispose of
    // them first.
    ~Impl() {
        for (FT_Face face : faces)
            if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }

    // Lazily starts FreeType and opens the requested face. On failure the handle is reset to null
    // before EInvalidGraphic is thrown, so a later call retries instead of using a half-made
    // handle.
    FT_Face Face(std::size_t index) {
        if (!library && FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            throw EInvalidGraphic("Cannot start the font engine");
        }
        if (!faces[index]) {
            std::string path = directory + "/" + kFaceFiles[index];
            if (FT_New_Face(library, path.c_str(), 0, &faces[index]) != 0) {
                faces[index] = nullptr;
                throw EInvalidGraphic("Cannot read the font file \"" + path + "\"");
            }
        }
        return faces[index];
    }

    // Reads the returned metrics back from face->size after setting the pixel size, so they
    // reflect the em actually chosen.
    Sized Select(const TFontData& font) {
        bool mono = IsMonospacedFace(font);
        bool bold = font.Style.Contains(fsBold);
        std::size_t index = mono ? (bold ? kMonoBold : kMono) : (bold ? kSansBold : kSans);
        FT_Face face = Face(index);
        // Heights are capped as the window system caps them; the cap also
        // keeps the negation of the most negative height defined.
        std::int32_t height = std::clamp(font.Height, -kMaxHeight, kMaxHeight);
        // em is the pixel size handed to FreeType: a negative height is used as the em size
        // directly, and a positive one is taken as the full cell.
        std::int32_t em;
        if (height < 0) {
            em = -height;
        } else if (height > 0) {
            // A positive height is the cell height: ascender plus descender.
            double cellUnits = static_cast<double>(face->ascender - face->descender);
            em = static_cast<std::int32_t>(std::lround(height * face->units_per_EM / cellUnits));
        } else {
            em = 13;
        }
        // Rounding a tiny positive height can give 0, and converting a cell to an em can exceed
        // the cap; this clamp keeps em within 1..kMaxHeight.
        em = std::clamp(em, 1, kMaxHeight);
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(em));
        bool italic = font.Style.Contains(fsItalic);
        // Only the xy term changes for italic. Non-italic fonts set it back to 0, so an earlier
        // italic selection does not carry over on the shared face.
        FT_Matrix shear{0x10000, italic ? kItalicShear : 0, 0, 0x10000};
        FT_Set_Transform(face, &shear, nullptr);

        TTextMetric tm;
        tm.Ascent = Ceil26(face->size->metrics.ascender);
        tm.Descent = Ceil26(-face->size->metrics.descender);
        tm.Height = tm.Ascent + tm.Descent;
        // Extra cell height above the em size, never negative.
        tm.InternalLeading = std::max(0, tm.Height - em);
        tm.MaxCharWidth = Ceil26(FT_MulFix(face->max_advance_width, face->size->metrics.x_scale));
        // AveCharWidth is set only when the font has an OS/2 table; otherwise it keeps
        // TTextMetric's default.
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)))
            tm.AveCharWidth = Round26(FT_MulFix(os2->xAvgCharWidth, face->size->metrics.x_scale));
        tm.Weight = bold ? 700 : 400;
        tm.Italic = italic;
        tm.Underlined = font.Style.Contains(fsUnderline);
        tm.StruckOut = font.Style.Contains(fsStrikeOut);
        tm.PitchAndFamily = ReportedPitchAndFamily(font);
        tm.CharSet = ReportedCharSet(font);
        return {face, em, tm, italic};
    }

    // Returns a reference into the cache. The caller must use it before the next Glyph call, since
    // a later insertion can clear the map.
    const TGlyphImage& Glyph(const TFontData& font, char32_t ch) {
        // Select runs even on a cache hit, because it computes the em and italic parts of the key.
        Sized s = Select(font);
        // Recovers the FaceIndex of the chosen face from its position in faces.
        std::size_t faceIndex = static_cast<std::size_t>(std::find(faces.begin(), faces.end(), s.face) - faces.begin());
        GlyphKey key{faceIndex, s.em, s.italic, ch};
        if (auto it = glyphs.find(key); it != glyphs.end()) return it->second;
        TGlyphImage image;
        // A code point with no mapping gives glyph index 0, the font's missing-glyph shape.
        FT_UInt glyphIndex = FT_Get_Char_Index(s.face, static_cast<FT_ULong>(ch));
        // If loading or rendering fails, an image holding only default fields is still cached, so
        // the failure is not retried.
        if (FT_Load_Glyph(s.face, glyphIndex, FT_LOAD_DEFAULT) == 0) {
            image.Advance = Round26(s.face->glyph->advance.x);
            if (FT_Render_Glyph(s.face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
                const FT_Bitmap& bm = s.face->glyph->bitmap;
                image.Left = s.face->glyph->bitmap_left;
                // Converts the baseline-relative bitmap_top to an offset from the cell top: with
                // Ascent 15 and bitmap_top 11, Top is 4.
                image.Top = s.metrics.Ascent - s.face->glyph->bitmap_top;
                image.Width = static_cast<std::int32_t>(bm.width);
                image.Height = static_cast<std::int32_t>(bm.rows);
                image.Coverage.resize(static_cast<std::size_t>(bm.width) * bm.rows);
                // Copied row by row because the FreeType pitch can differ from the bitmap width;
                // Coverage is packed with exactly Width bytes per row.
                for (unsigned row = 0; row < bm.rows; ++row) {
                    const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(row) * bm.pitch;
                    std::copy(src, src + bm.width, image.Coverage.begin() + static_cast<std::ptrdiff_t>(row * bm.width));
                }
            }
        }
        // Keeps the cache bounded for long runs with many sizes.
        if (cacheBytes + image.Coverage.size() > kMaxCacheBytes) {
            // The whole cache is dropped at once instead of evicting single entries, which
            // invalidates every reference returned earlier.
            glyphs.clear();
            cacheBytes = 0;
        }
        cacheBytes += image.Coverage.size() + sizeof(TGlyphImage);
        return glyphs.emplace(key, std::move(image)).first->second;
    }
};

TFreeTypeFontMetrics::TFreeTypeFontMetrics(std::string fontDirectory) : impl_(std::make_unique<Impl>()) {
    impl_->directory = std::move(fontDirectory);
}

TFreeTypeFontMetrics::~TFreeTypeFontMetrics() = default;

TTextMetric TFreeTypeFontMetrics::TextMetrics(const TFontData& font) {
    std::lock_guard lock(impl_->mutex);
    return impl_->Select(font).metrics;
}

// The width is the glyph's rounded advance, so measuring also fills the glyph cache.
std::int32_t TFreeTypeFontMetrics::CharWidth(const TFontData& font, char32_t ch) {
    std::lock_guard lock(impl_->mutex);
    return impl_->Glyph(font, ch).Advance;
}

// Returns a copy, so the result outlives later cache clears.
TGlyphImage TFreeTypeFontMetrics::Glyph(const TFontData& font, char32_t ch) {
    std::lock_guard lock(impl_->mutex);
    return impl_->Glyph(font, ch);
}

}  // namespace wcl
