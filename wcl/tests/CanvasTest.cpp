/*
 * Tests two canvas implementations against each other: a recording canvas that turns each call
 * into a text line carrying the pen, brush and font it used, and a bitmap's raster canvas that
 * sets pixels. DrawScene is drawn onto both, and replaying the recording must give the same pixels
 * as drawing directly. The remaining tests pin down raster rules: right and bottom edges excluded,
 * focus rectangles inverting alternate pixels, clipped and opaque text, right-to-left mirroring of
 * x, and the handling of origin, clip and extreme coordinates. All text uses fixed font metrics so
 * glyph positions can be computed by hand.
 */
#include <gtest/gtest.h>

#include <wcl/Bitmap.h>
#include <wcl/RasterCanvas.h>
#include <wcl/RecordingCanvas.h>

using namespace wcl;

namespace {

// Fixed metrics make text layout depend only on the font height; at height -11 the tests below
// rely on 6-pixel characters in 13-pixel cells.
std::shared_ptr<TFontMetrics> Fixed() { return std::make_shared<TFixedFontMetrics>(); }

// One scene drawn by every test that compares the two canvases.
void DrawScene(TCanvas& c) {
    c.Brush().Color = clRed;
    c.FillRect({2, 3, 12, 8});
    c.Pen().Color = clBlue;
    c.MoveTo(1, 20);
    c.LineTo(9, 20);
    c.LineTo(9, 25);
    c.Brush().Color = clYellow;
    c.Pen().Color = clGreen;
    // Rectangle takes its outline from the pen and its interior from the brush.
    c.Rectangle(20, 2, 30, 10);
    c.Brush().Style = bsClear;
    // With a clear brush this rectangle gets its outline only.
    c.Rectangle(32, 2, 40, 10);
    c.Brush().Style = bsSolid;
    c.Brush().Color = clWhite;
    // The white brush is set before the focus rectangle, but its pixels come from inverting the
    // background, as the checks below show.
    c.DrawFocusRect({20, 14, 30, 20});
}

}  // namespace

TEST(RecordingCanvas, KeepsEveryCallWithTheStateItDependsOn) {
    TRecordingCanvas canvas(Fixed());
    DrawScene(canvas);
    canvas.Font().Name = "Courier New";
    canvas.Font().Height = -11;
    canvas.Brush().Color = clWindow;
    TRect box{0, 0, 8, 13};
    canvas.ExtTextOut(2, 3, ETO_OPAQUE | ETO_CLIPPED, &box, u"A");
    canvas.Brush().Style = bsClear;
    canvas.TextOut(5, 6, std::string_view("Hi"));
    // MoveTo records no line of its own; it only sets where the next LineTo starts, so the second
    // LineTo begins at (9,20), the end of the first. A clear brush is shown as "clear" instead of
    // a colour, and the font colour defaults to clWindowText.
    EXPECT_EQ(canvas.Lines(), (std::vector<std::string>{
                                  "FillRect (2,3,12,8) brush=clRed",
                                  "LineTo (1,20)-(9,20) pen=clBlue/1/solid",
                                  "LineTo (9,20)-(9,25) pen=clBlue/1/solid",
                                  "Rectangle (20,2,30,10) pen=clGreen/1/solid brush=clYellow",
                                  "Rectangle (32,2,40,10) pen=clGreen/1/solid brush=clear",
                                  "DrawFocusRect (20,14,30,20)",
                                  "ExtTextOut (2,3) opaque,clipped (0,0,8,13) \"A\" font=Courier New/-11/clWindowText "
                                  "brush=clWindow",
                                  "TextOut (5,6) \"Hi\" font=Courier New/-11/clWindowText brush=clear",
                              }));
    // TextOut moves the pen past the text, as the class library's canvas does.
    EXPECT_EQ(canvas.PenPos(), Point(5 + 2 * 6, 6));
}

TEST(RasterCanvas, FollowsTheRecordedOperationsPixelForPixel) {
    TRecordingCanvas recording(Fixed());
    DrawScene(recording);
    // Both bitmaps start white, which the per-shape checks below treat as the untouched colour.
    TBitmap direct(48, 32), replayed(48, 32);
    direct.Canvas().SetFontMetrics(Fixed());
    replayed.Canvas().SetFontMetrics(Fixed());
    DrawScene(direct.Canvas());
    // Replay must reproduce direct drawing, so each recorded operation has to carry all the state
    // it was drawn with.
    recording.Replay(replayed.Canvas());
    EXPECT_EQ(std::vector<std::uint32_t>(direct.Pixels().begin(), direct.Pixels().end()),
              std::vector<std::uint32_t>(replayed.Pixels().begin(), replayed.Pixels().end()));

    // Each recorded shape against its pixels: right and bottom edges excluded.
    for (const TCanvasOp& op : recording.Ops()) {
        SCOPED_TRACE(op.ToString());
        switch (op.kind) {
            case TCanvasOp::FillRect:
                // DrawScene has a single FillRect, red, at (2,3)-(12,8): (11,7) is red while
                // (12,3) and (2,8) stay white.
                EXPECT_EQ(direct.Pixel(op.rect.Left, op.rect.Top), clRed);
                EXPECT_EQ(direct.Pixel(op.rect.Right - 1, op.rect.Bottom - 1), clRed);
                EXPECT_EQ(direct.Pixel(op.rect.Right, op.rect.Top), clWhite);
                EXPECT_EQ(direct.Pixel(op.rect.Left, op.rect.Bottom), clWhite);
                break;
            case TCanvasOp::LineTo:
                EXPECT_EQ(direct.Pixel(op.from.X, op.from.Y), clBlue);
                break;
            case TCanvasOp::Rectangle:
                // Outline corners take the pen colour, and (Right, Bottom-1) lies just past the
                // right edge. The inner pixel shows the brush, or the white background when the
                // brush is clear.
                EXPECT_EQ(direct.Pixel(op.rect.Left, op.rect.Top), clGreen);
                EXPECT_EQ(direct.Pixel(op.rect.Right - 1, op.rect.Bottom - 1), clGreen);
                EXPECT_EQ(direct.Pixel(op.rect.Right, op.rect.Bottom - 1), clWhite);
                EXPECT_EQ(direct.Pixel(op.rect.Left + 1, op.rect.Top + 1),
                          op.brush.Style == bsClear ? clWhite : clYellow);
                break;
            default: break;
        }
    }
    // LineTo leaves out its end point: (9,25) is not drawn, (9,24) is.
    EXPECT_EQ(direct.Pixel(9, 24), clBlue);
    // The segment (9,20)-(9,25) colours rows 20 to 24 only.
    EXPECT_EQ(direct.Pixel(9, 25), clWhite);
    // The focus rectangle inverts every other outline pixel and nothing inside.
    EXPECT_EQ(direct.Pixel(20, 14), clBlack);
    EXPECT_EQ(direct.Pixel(21, 14), clWhite);
    EXPECT_EQ(direct.Pixel(29, 19), clBlack);
    EXPECT_EQ(direct.Pixel(25, 17), clWhite);
}

TEST(RasterCanvas, FocusRectTwiceRestoresThePicture) {
    TBitmap bitmap(20, 20);
    bitmap.Canvas().Brush().Color = clTeal;
    bitmap.Canvas().FillRect({0, 0, 20, 20});
    TBitmap before = bitmap;
    bitmap.Canvas().DrawFocusRect({3, 4, 15, 11});
    std::size_t changed = 0;
    // Of the 34 outline pixels of {3,4,15,11}, those with even x + y number 6 on the top row, 6 on
    // the bottom row, 3 on the left column and 2 on the right, so 17 pixels change.
    for (std::size_t i = 0; i < before.Pixels().size(); ++i) changed += before.Pixels()[i] != bitmap.Pixels()[i];
    // Outline of 12 x 7: 2 * 12 + 2 * 5 = 34 pixels, half of them inverted.
    EXPECT_EQ(changed, 17u);
    // The dots follow the device grid: (x + y) even.
    EXPECT_EQ(bitmap.Pixel(4, 4), clTeal ^ 0xFFFFFF);
    EXPECT_EQ(bitmap.Pixel(3, 4), clTeal);
    bitmap.Canvas().DrawFocusRect({3, 4, 15, 11});
    // A second draw inverts the same pixels again, which restores each one.
    EXPECT_TRUE(std::equal(before.Pixels().begin(), before.Pixels().end(), bitmap.Pixels().begin()));
}

TEST(RasterCanvas, OpaqueClippedTextFillsTheRectangleAndStaysInside) {
    TBitmap bitmap(40, 20);
    TCanvas& c = bitmap.Canvas();
    c.SetFontMetrics(Fixed());
    c.Font().Height = -11;  // cell 13 high, characters 6 wide, glyph blocks 4 wide
    c.Font().Color = clBlack;
    c.Brush().Color = clLime;
    // The box is exactly one character cell: 6 wide from x 10 and 13 high from y 2.
    TRect box{10, 2, 16, 15};
    // A's cell is columns 10..15 and B's 16..21, so B falls wholly outside the box.
    c.ExtTextOut(10, 2, ETO_OPAQUE | ETO_CLIPPED, &box, u"AB");
    EXPECT_EQ(bitmap.Pixel(10, 2), clLime);      // opaque box
    // The glyph block starts one column into its cell.
    EXPECT_EQ(bitmap.Pixel(11, 2 + 2), clBlack);  // glyph of A (internal leading 2)
    EXPECT_EQ(bitmap.Pixel(17, 4), clWhite);      // B lies outside the clip rectangle
    // The opaque fill stops at the box, not at the width of the text.
    EXPECT_EQ(bitmap.Pixel(16, 2), clWhite);
    // Without a rectangle a transparent brush leaves the background alone.
    c.Brush().Style = bsClear;
    // The leading space fills columns 22..27; A's cell starts at 28 and its block at 29.
    c.TextOut(22, 2, std::string_view(" A"));
    EXPECT_EQ(bitmap.Pixel(22, 4), clWhite);
    EXPECT_EQ(bitmap.Pixel(29, 4), clBlack);
}

TEST(RasterCanvas, RightToLeftMirrorsShapesAndTextBoxes) {
    TBitmap bitmap(30, 10);
    TCanvas& c = bitmap.Canvas();
    c.SetFontMetrics(Fixed());
    c.SetRightToLeft(true, 30);
    c.Brush().Color = clRed;
    // With width 30, a logical span [L, R) maps to device [30 - R, 30 - L), so [0, 5) becomes
    // 25..29.
    c.FillRect({0, 0, 5, 2});  // device columns 25 .. 29
    EXPECT_EQ(bitmap.Pixel(29, 0), clRed);
    EXPECT_EQ(bitmap.Pixel(25, 1), clRed);
    EXPECT_EQ(bitmap.Pixel(24, 0), clWhite);
    c.Pen().Color = clBlue;
    c.MoveTo(0, 4);
    c.LineTo(3, 4);  // logical pixels 0, 1, 2 = device 29, 28, 27
    EXPECT_EQ(bitmap.Pixel(29, 4), clBlue);
    EXPECT_EQ(bitmap.Pixel(27, 4), clBlue);
    EXPECT_EQ(bitmap.Pixel(26, 4), clWhite);
    // A text box [0, 12) runs left to right from device column 18.
    c.Font().Height = -11;
    c.Font().Color = clBlack;
    c.Brush().Style = bsClear;
    c.TextOut(0, 0, std::string_view("AB"));
    // Mirrored, A's cell is 18..23 and B's 24..29, so the characters keep their order; row 5 lies
    // inside the blocks, which start two rows below y 0.
    EXPECT_EQ(bitmap.Pixel(19, 5), clBlack);  // A's block: columns 19 .. 22
    EXPECT_EQ(bitmap.Pixel(25, 5), clBlack);  // B's block: columns 25 .. 28
    EXPECT_EQ(bitmap.Pixel(18, 5), clWhite);
    // Back to plain mapping; the brush is still red from before.
    c.SetRightToLeft(false, 0);
    c.Brush().Style = bsSolid;
    c.FillRect({0, 6, 1, 7});
    EXPECT_EQ(bitmap.Pixel(0, 6), clRed);
}

TEST(RasterCanvas, OriginAndClipLimitDrawing) {
    TBitmap bitmap(20, 20);
    TCanvas& c = bitmap.Canvas();
    c.SetOrigin({5, 5});
    c.SetClipRect({0, 0, 8, 8});
    c.Brush().Color = clNavy;
    // The clip rectangle is not shifted by the origin: device columns 0..7 meet the shifted fill
    // 5..14 only at 5..7. Were the clip shifted as well, (8,8) would be navy.
    c.FillRect({0, 0, 10, 10});  // device 5..14, clipped to 5..7
    EXPECT_EQ(bitmap.Pixel(5, 5), clNavy);
    EXPECT_EQ(bitmap.Pixel(7, 7), clNavy);
    EXPECT_EQ(bitmap.Pixel(8, 8), clWhite);
    EXPECT_EQ(bitmap.Pixel(4, 5), clWhite);
}

TEST(RasterCanvas, StretchAndTransparentDraw) {
    TBitmap glyph(2, 2);
    glyph.SetPixel(0, 0, clRed);
    glyph.SetPixel(1, 0, clGreen);
    glyph.SetPixel(0, 1, clFuchsia);  // lower-left: the transparent colour
    glyph.SetPixel(1, 1, clBlue);
    glyph.Transparent = true;
    // The transparent colour is read from the lower-left pixel.
    EXPECT_EQ(glyph.TransparentColor(), clFuchsia);
    TBitmap target(10, 10);
    target.Canvas().Draw(1, 1, glyph);
    EXPECT_EQ(target.Pixel(1, 1), clRed);
    // (1,2) receives the glyph's fuchsia pixel, which a transparent draw skips.
    EXPECT_EQ(target.Pixel(1, 2), clWhite);
    EXPECT_EQ(target.Pixel(2, 2), clBlue);
    // The 2 x 2 glyph is scaled into a 4 x 4 box, so each source pixel covers a 2 x 2 block: (5,5)
    // comes from source (0,0) and (6,5) from source (1,0).
    target.Canvas().StretchDraw({4, 4, 8, 8}, glyph);
    EXPECT_EQ(target.Pixel(5, 5), clRed);
    EXPECT_EQ(target.Pixel(6, 5), clGreen);
    EXPECT_EQ(target.Pixel(4, 7), clFuchsia);  // stretching copies every pixel
    EXPECT_EQ(target.Pixel(8, 8), clWhite);
}

TEST(RasterCanvas, FarOffCoordinatesDrawOnlyWhatIsVisible) {
    TBitmap bitmap(10, 10);
    TCanvas& c = bitmap.Canvas();
    c.Pen().Color = clRed;
    c.MoveTo(-1000000000, -1000000000);
    c.LineTo(1000000000, 1000000000);
    // The diagonal from (-1e9,-1e9) to (1e9,1e9) passes through (5,5) but not (5,6).
    EXPECT_EQ(bitmap.Pixel(5, 5), clRed);
    EXPECT_EQ(bitmap.Pixel(5, 6), clWhite);
    c.MoveTo(INT32_MIN, 3);
    // The distance from INT32_MIN to INT32_MAX does not fit in a 32-bit int, yet the visible part
    // of the line is expected to come out right.
    c.LineTo(INT32_MAX, 3);
    EXPECT_EQ(bitmap.Pixel(0, 3), clRed);
    c.Brush().Color = clBlue;
    c.FillRect({INT32_MIN, INT32_MIN, INT32_MAX, 1});
    // Nothing is checked after this call; it is only expected to complete.
    c.DrawFocusRect({INT32_MIN, 4, INT32_MAX, INT32_MAX});
    c.SetRightToLeft(true, 10);
    // Mirroring with width 10 maps this full-width span onto all of row 9.
    c.FillRect({INT32_MIN, 9, INT32_MAX, 10});
    EXPECT_EQ(bitmap.Pixel(9, 0), clBlue);
    EXPECT_EQ(bitmap.Pixel(0, 9), clBlue);
}
