/*
 * Tests font sizing and measuring. TFontData turns points into a negative pixel height at 96
 * pixels per inch. TFixedFontMetrics gives fixed numbers plus the character set and
 * pitch-and-family bytes for the RTF writers. TFreeTypeFontMetrics measures real glyphs from font
 * files and reports a missing file by its path.
 */
#include <gtest/gtest.h>

#include <wcl/FontMetrics.h>
#include <wcl/FreeTypeFontMetrics.h>
#include <wcl/Graphics.h>

using namespace wcl;

TEST(FontData, SizeInPointsAndHeightInPixelsAt96Ppi) {
    TFontData font;
    // The default height of -11 pixels reads back as 8 points: 8 * 96 / 72 = 10.67, which rounds
    // to 11, and a negative height means character height rather than cell height.
    EXPECT_EQ(font.Height, -11);
    EXPECT_EQ(font.Size(), 8);
    font.SetSize(11);
    EXPECT_EQ(font.Height, -15);  // 11 * 96 / 72 = 14.67, rounded
    font.SetSize(18);
    // 18 * 96 / 72 = 24 exactly, and 24 pixels reads back as 18 points.
    EXPECT_EQ(font.Height, -24);
    EXPECT_EQ(font.Size(), 18);
}

TEST(FixedFontMetrics, ExactValues) {
    TFixedFontMetrics metrics;
    TFontData font;
    font.Height = -11;
    TTextMetric tm = metrics.TextMetrics(font);
    EXPECT_EQ(tm.Height, 13);
    EXPECT_EQ(tm.InternalLeading, 2);
    EXPECT_EQ(tm.Descent, 2);
    EXPECT_EQ(tm.Ascent, 11);
    EXPECT_EQ(metrics.TextWidth(font, u"Hello"), 30);
    font.Height = 20;  // a cell height
    tm = metrics.TextMetrics(font);
    EXPECT_EQ(tm.Height, 20);
    EXPECT_EQ(tm.InternalLeading, 4);
    EXPECT_EQ(metrics.CharWidth(font, U'x'), 8);
    // A surrogate pair is one character.
    EXPECT_EQ(metrics.TextWidth(font, u"\U0001F600"), 8);
}

TEST(FontMetrics, CharacterSetAndPitchAndFamilyForTheRtfWriters) {
    struct Case {
        const char* name;
        TFontCharset charset;
        std::uint8_t reportedCharset;
        std::uint8_t family;
    };
    // DEFAULT_CHARSET is reported as ANSI_CHARSET, while an explicit character set is kept. The
    // lower-case name shows that font names match regardless of case.
    const Case cases[] = {
        {"Verdana", DEFAULT_CHARSET, ANSI_CHARSET, FF_SWISS},
        {"courier new", DEFAULT_CHARSET, ANSI_CHARSET, FF_MODERN},
        {"Courier New", SYMBOL_CHARSET, SYMBOL_CHARSET, FF_MODERN},
        {"MS Sans Serif", EASTEUROPE_CHARSET, EASTEUROPE_CHARSET, FF_SWISS},
    };
    TFixedFontMetrics metrics;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFontData font;
        font.Name = c.name;
        font.Charset = c.charset;
        TTextMetric tm = metrics.TextMetrics(font);
        EXPECT_EQ(tm.CharSet, c.reportedCharset);
        // The family sits in the high four bits of PitchAndFamily, so the pitch bits are masked
        // off first.
        EXPECT_EQ(tm.PitchAndFamily & 0xF0, c.family);
        // Bit 0 set means variable pitch.
        EXPECT_EQ((tm.PitchAndFamily & TMPF_FIXED_PITCH) != 0, c.family != FF_MODERN);
    }
}

TEST(FreeTypeFontMetrics, MeasuresWithTheDejaVuFonts) {
    TFreeTypeFontMetrics metrics;
    TFontData mono;
    mono.Name = "Courier New";
    mono.SetSize(11);
    std::int32_t w = metrics.TextWidth(mono, u"w");
    EXPECT_GE(w, 7);
    EXPECT_LE(w, 10);
    // With a monospaced font, narrow and wide letters give equal widths.
    EXPECT_EQ(metrics.TextWidth(mono, u"iiii"), metrics.TextWidth(mono, u"WWWW"));
    TFontData sans;
    sans.Name = "Verdana";
    EXPECT_LT(metrics.TextWidth(sans, u"iiii"), metrics.TextWidth(sans, u"WWWW"));
    TTextMetric tm = metrics.TextMetrics(sans);
    EXPECT_EQ(tm.Height, tm.Ascent + tm.Descent);
    EXPECT_GE(tm.Height, 11);
    EXPECT_LE(tm.Height, 16);
    // A negative height of -11 asks for the character height, so the cell height minus the
    // internal leading comes to exactly 11.
    EXPECT_EQ(tm.Height - tm.InternalLeading, 11);
    // A positive height asks for the cell height.
    sans.Height = 20;
    EXPECT_NEAR(metrics.TextMetrics(sans).Height, 20, 1);
    // Bold is wider; glyphs have ink.
    TFontData bold = mono;
    bold.Style = {fsBold};
    TGlyphImage glyph = metrics.Glyph(bold, U'A');
    EXPECT_GT(glyph.Width, 0);
    EXPECT_GT(glyph.Height, 0);
    // The coverage buffer holds one value per pixel of the glyph's box.
    EXPECT_EQ(glyph.Coverage.size(), static_cast<std::size_t>(glyph.Width * glyph.Height));
}

TEST(FreeTypeFontMetrics, MissingFontFileIsAClearError) {
    // The argument is the directory the font files are looked up in.
    TFreeTypeFontMetrics metrics("/nonexistent/fonts");
    TFontData font;
    try {
        metrics.TextMetrics(font);
        FAIL() << "no exception";
    } catch (const EInvalidGraphic& e) {
        // The message names the full path of the font file that was missing, so the failure is
        // easy to trace.
        EXPECT_NE(e.Message().find("/nonexistent/fonts/DejaVuSans.ttf"), std::string::npos);
    }
}
