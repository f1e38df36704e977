/*
 * Composes a whole dialog on one bitmap from the control-drawing helpers and a separately drawn
 * chart, saves it as PNG, reads the file back and checks sample pixels. DrawWindowFrame returns
 * the client rectangle, and every later position goes through the at helper relative to it, so the
 * contents stay inside the frame. The chart is drawn into its own TMathImage bitmap and copied
 * onto the form canvas before saving. The checks read the reloaded file rather than the in-memory
 * bitmap, so they also cover the PNG round trip.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <wcl/ControlPainting.h>
#include <wcl/MathImage.h>
#include <wcl/Png.h>
#include <wcl/RasterCanvas.h>

#include "PictureChecks.h"

using namespace wcl;
using wcl::pictures::DarkPixels;

// A statistics-like form drawn with the real fonts, written where a person
// can look at it: <build>/snapshots/sample_form.png.
TEST(SampleForm, RendersLegiblyToPng) {
    TBitmap form(480, 330);
    TCanvas& c = form.Canvas();
    TRect client = DrawWindowFrame(c, {0, 0, 480, 330}, "Statistics for /tmp/sample.bin");
    // Turns a position given relative to the client area into form coordinates; at(8, 8, 120, 14)
    // lands 8 pixels inside the frame's client corner.
    auto at = [&](std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
        return Bounds(client.Left + x, client.Top + y, w, h);
    };
    TFontData font;  // MS Sans Serif 8: DejaVu Sans at 11 pixels
    // A separate fixed-pitch font keeps the list's columns of byte values and counts lined up.
    TFontData mono;
    mono.Name = "Courier New";
    mono.SetSize(8);

    DrawLabelText(c, at(8, 8, 120, 14), "  Byte Usage:", font, taLeftJustify);
    std::vector<std::string> rows = {"0x00 (0)      12", "0x41 (65)      3", "0x42 (66)      1",
                                     "0x43 (67)      7", "0xFF (255)     2", "0x10 (16)      5",
                                     "0x20 (32)      9", "0x30 (48)      4", "0x31 (49)      8"};
    // The list's rectangle is kept because the highlight check below measures from its top.
    TRect list = at(8, 24, 170, 110);
    DrawListBox(c, list, rows, 1, 0, mono, true);
    TRect closeButton = at(190, 24, 75, 25);
    DrawButtonFace(c, closeButton, {"&Close", font, true, true, false, false, nullptr, 1});
    DrawButtonFace(c, at(190, 54, 75, 25), {"E&xport...", font, true, false, false, true, nullptr, 1});
    DrawButtonFace(c, at(190, 84, 75, 25), {"&Help", font, false, false, false, false, nullptr, 1});
    DrawLabelText(c, at(280, 8, 160, 14), "Arithmetic Mean", {font.Name, font.Height, {}, fpDefault, DEFAULT_CHARSET, clGreen},
                  taLeftJustify);
    // Kept for the check that the edit's inside is white.
    TRect edit = at(280, 24, 160, 21);
    DrawEditFrame(c, edit, "127.5", font);
    DrawLabelText(c, at(280, 52, 160, 14), "Data &type:", font, taLeftJustify);
    DrawEditFrame(c, at(280, 68, 160, 21), "Byte (8 Bit, unsigned)", font, false, clBtnFace);
    DrawCheckBox(c, at(280, 96, 190, 17), "Scale to range of used values", cbChecked, font);
    DrawLabelText(c, at(280, 118, 160, 14), "Operation Cancelled",
                  {font.Name, font.Height, {fsBold}, fpDefault, DEFAULT_CHARSET, clRed}, taLeftJustify);

    TMathImage chart(440, 150);
    chart.PenColor = RGB(128, 0, 0);
    chart.BrushColor = clWhite;
    chart.Clear();
    // The world spans 0 to 256 across and 0 to 255 up, so every bar value of the loop below fits.
    chart.SetWorld(0, 0, 256, 255);
    chart.FontColor = clBlack;
    chart.DrawAxis("Pos", "Val");
    // One vertical bar per byte value with a height of (x * 37) % 256, always 0 to 255; x = 1
    // gives 37 and x = 7 gives 259 % 256 = 3.
    for (int x = 0; x < 256; ++x) chart.DrawLine(x, 0, x, (x * 37) % 256);
    chart.PenColor = RGB(0, 128, 0);
    // A horizontal line at 127.5, the same value the mean edit shows.
    chart.DrawLine(0, 127.5L, 256, 127.5L);
    TRect chartRect = at(8, 142, 440, 150);
    // The chart bitmap is copied onto the form at the client-relative position computed just
    // above.
    c.Draw(chartRect.Left, chartRect.Top, chart.Bitmap());

    std::filesystem::path dir = std::filesystem::path(ZQ_BIN_DIR).parent_path() / "snapshots";
    // The folder may not exist in a fresh build tree; create_directories leaves an existing one as
    // it is.
    std::filesystem::create_directories(dir);
    std::string file = (dir / "sample_form.png").string();
    form.SaveToPngFile(file);
    // The checks below use the reloaded picture, so they fail if the PNG written is not read back
    // the same size.
    TBitmap back;
    back.LoadFromFile(file);
    ASSERT_EQ(back.Width(), 480);
    ASSERT_EQ(back.Height(), 330);

    // Where the layout puts things: a button face, an edit's white inside,
    // ink in the labels, the list's highlighted row, the chart's bars.
    EXPECT_EQ(back.Pixel(closeButton.Left + 4, closeButton.Top + 4), ColorToRGB(clBtnFace));
    EXPECT_EQ(back.Pixel(closeButton.Left, closeButton.Top), ColorToRGB(cl3DDkShadow));  // default frame
    EXPECT_EQ(back.Pixel(edit.Right - 4, edit.Top + 4), clWhite);
    // The dark-pixel counts are lower bounds: they show that ink landed in each area without
    // pinning exact glyph shapes.
    EXPECT_GT(DarkPixels(back, at(8, 8, 120, 14)), 20);
    EXPECT_GT(DarkPixels(back, closeButton), 15);
    EXPECT_GT(DarkPixels(back, edit), 15);
    // The y offset steps past the list's top edge, then one row by the font height with its sign
    // flipped, then 6 pixels down into that second row, which the layout draws highlighted.
    EXPECT_EQ(back.Pixel(list.Left + 4, list.Top + 2 + mono.Height * -1 + 6), ColorToRGB(clHighlight));
    // The bars and axis text alone must leave many dark pixels in the chart's area.
    EXPECT_GT(DarkPixels(back, chartRect), 500);
}
