/*
 * Tests the helpers that paint parts of controls in the classic look: a two-pixel sunken border,
 * caption text with & accelerators, a button face drawn from a glyph bitmap, and a window caption
 * bar. Raster output is checked on bitmaps, and layout through a recording canvas with fixed font
 * metrics. Expected positions follow from those metrics: 6-pixel characters, 13-pixel lines,
 * ascent 11.
 */
#include <gtest/gtest.h>

#include <wcl/ControlPainting.h>
#include <wcl/RasterCanvas.h>
#include <wcl/RecordingCanvas.h>

using namespace wcl;

TEST(ControlPainting, SunkenBorderColoursOfTheClassicLook) {
    TBitmap bitmap(10, 8);
    // The border takes two pixels on each side, leaving {2,2,8,6} of the 10 x 8 rectangle.
    TRect inner = DrawSunkenBorder(bitmap.Canvas(), {0, 0, 10, 8});
    EXPECT_EQ(inner, (TRect{2, 2, 8, 6}));
    EXPECT_EQ(bitmap.Pixel(0, 0), ColorToRGB(clBtnShadow));
    EXPECT_EQ(bitmap.Pixel(8, 0), ColorToRGB(clBtnShadow));
    EXPECT_EQ(bitmap.Pixel(9, 0), ColorToRGB(clBtnHighlight));  // the top-right corner is the light side's
    EXPECT_EQ(bitmap.Pixel(0, 7), ColorToRGB(clBtnHighlight));
    EXPECT_EQ(bitmap.Pixel(9, 7), ColorToRGB(clBtnHighlight));
    // The inner ring has the dark shadow at its top-left and 3D light at its bottom-right corner,
    // (8,6).
    EXPECT_EQ(bitmap.Pixel(1, 1), ColorToRGB(cl3DDkShadow));
    EXPECT_EQ(bitmap.Pixel(8, 6), ColorToRGB(cl3DLight));
    EXPECT_EQ(bitmap.Pixel(2, 2), clWhite);  // the inside is left alone
}

TEST(ControlPainting, AcceleratorsInCaptions) {
    EXPECT_EQ(StripAccelerator("E&xport..."), "Export...");
    // '&&' yields one literal '&', and an '&' with nothing after it stays.
    EXPECT_EQ(StripAccelerator("Save && &Close"), "Save & Close");
    EXPECT_EQ(StripAccelerator("Trailing&"), "Trailing&");
    TRecordingCanvas canvas(std::make_shared<TFixedFontMetrics>());
    TFontData font;  // characters 6 wide, ascent 11
    // 'b' is the second character, so its cell is x 16..21; the underline LineTo ends at 22
    // because the end point is not drawn, on row 32, one below the 11-pixel ascent from y 20.
    DrawLabelText(canvas, {10, 20, 100, 40}, "a&bc", font, taLeftJustify);
    EXPECT_EQ(canvas.Lines(), (std::vector<std::string>{
                                  "TextOut (10,20) \"abc\" font=MS Sans Serif/-11/clWindowText brush=clear",
                                  "LineTo (16,32)-(22,32) pen=clWindowText/1/solid",
                              }));
    canvas.Clear();
    // In the 40-pixel box "one two" would need 7 * 6 = 42 pixels, so each word gets its own line;
    // right-justified, "one" starts at 40 - 18 and "three" at 40 - 30, on the third line at y 26.
    DrawLabelText(canvas, {0, 0, 40, 40}, "one two three", font, taRightJustify, true, true);
    ASSERT_EQ(canvas.Ops().size(), 3u);
    EXPECT_EQ(canvas.Ops()[0].text, u"one");
    EXPECT_EQ(canvas.Ops()[0].to, Point(40 - 18, 0));
    EXPECT_EQ(canvas.Ops()[2].text, u"three");
    EXPECT_EQ(canvas.Ops()[2].to, Point(40 - 30, 26));
}

TEST(ControlPainting, ButtonGlyphHasTwoLooksAndATransparentColour) {
    TBitmap glyph(4, 2);  // two 2 x 2 looks; fuchsia at the lower left is transparent
    // Filled with the transparent colour, then one marked pixel per look: red in the first at
    // column 0, olive in the second at column 2.
    glyph.Fill(clFuchsia);
    glyph.SetPixel(0, 0, clRed);
    glyph.SetPixel(2, 0, clOlive);
    TButtonLook look;
    look.Glyph = &glyph;
    look.NumGlyphs = 2;
    TBitmap face(20, 10);
    DrawButtonFace(face.Canvas(), {0, 0, 20, 10}, look);
    auto count = [&](TColor color) {
        return std::count(face.Pixels().begin(), face.Pixels().end(), static_cast<std::uint32_t>(ColorToRGB(color)));
    };
    // The enabled face uses the first look, and the fuchsia pixels do not reach the face.
    EXPECT_EQ(count(clRed), 1);
    EXPECT_EQ(count(clFuchsia), 0);
    look.Enabled = false;
    // Drawn again without clearing: the disabled face uses the second look and covers the red
    // pixel.
    DrawButtonFace(face.Canvas(), {0, 0, 20, 10}, look);
    EXPECT_EQ(count(clRed), 0);
    EXPECT_EQ(count(clOlive), 1);
}

// The caption bar shows the buttons the form has: the minimise button only
// with biMinimize, the maximise button only with biMaximize, neither on a
// dialog frame or without the system menu.
TEST(ControlPainting, CaptionBarShowsTheFormsOwnButtons) {
    struct Case {
        TBorderIcons icons;
        TFormBorderStyle style;
        bool maximize, minimize;
    } cases[] = {
        {{biSystemMenu, biMaximize}, bsSizeable, true, false},
        {{biSystemMenu, biMinimize}, bsSingle, false, true},
        {{biSystemMenu, biMinimize, biMaximize}, bsSizeable, true, true},
        {{biSystemMenu}, bsSizeable, false, false},
        {{biSystemMenu, biMinimize, biMaximize}, bsDialog, false, false},
        {{biMinimize, biMaximize}, bsSizeable, false, false},
    };
    for (const auto& c : cases) {
        TRecordingCanvas canvas(std::make_shared<TFixedFontMetrics>());
        DrawWindowFrame(canvas, {0, 0, 300, 120}, "Statistics", true, c.style, c.icons);
        // The maximise glyph is a frame, the minimise glyph a bar, both in the button text colour.
        bool maximize = false, minimize = false;
        for (const TCanvasOp& op : canvas.Ops()) {
            // Operations with any other brush colour are not counted as glyphs.
            if (op.brush.Color != clBtnText) continue;
            maximize = maximize || op.kind == TCanvasOp::FrameRect;
            minimize = minimize || op.kind == TCanvasOp::FillRect;
        }
        EXPECT_EQ(maximize, c.maximize) << c.icons.Contains(biMinimize) << c.icons.Contains(biMaximize) << int(c.style);
        EXPECT_EQ(minimize, c.minimize) << c.icons.Contains(biMinimize) << c.icons.Contains(biMaximize) << int(c.style);
    }
}
