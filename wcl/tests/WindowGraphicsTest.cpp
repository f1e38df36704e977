/*
 * Drives the per-window graphics bookkeeping without any real window: scroll bars, the update
 * region and its painting through a back buffer, scrolling and resizing of the stored pixels, and
 * the single process-wide caret. Handles are just addresses of FakeWindow objects, and each one's
 * destructor releases what was kept for that address, so state does not carry over between tests.
 * Painting goes through SetWindowPainter, whose first callback supplies the background colour and
 * whose second draws on the canvas.
 */
#include <gtest/gtest.h>

#include <wcl/Caret.h>
#include <wcl/Graphics.h>
#include <wcl/Painting.h>
#include <wcl/RecordingCanvas.h>
#include <wcl/ScrollBars.h>

using namespace wcl;

namespace {
// Any pointer-sized value serves as a window handle.
struct FakeWindow {
    char tag = 0;
    void* handle() { return this; }
    // Releasing on destruction means nothing kept under this address outlives the object.
    ~FakeWindow() { ReleaseWindowGraphics(this); }
};
}  // namespace

TEST(ScrollBars, RangePagePositionAndVisibility) {
    FakeWindow w;
    std::vector<void*> resized;
    // The handler is process-wide; the previous one is kept so the end of the test can put it
    // back.
    auto previous = SetScrollBarsChangedHandler([&](void* window) { resized.push_back(window); });
    ShowScrollBar(w.handle(), SB_VERT, true);
    EXPECT_EQ(resized, std::vector<void*>{w.handle()});
    ShowScrollBar(w.handle(), SB_VERT, true);  // no change: no call
    EXPECT_EQ(resized.size(), 1u);
    // A vertical bar takes its width from the client area and nothing from its height.
    EXPECT_EQ(ScrollBarSpace(w.handle()).cx, GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(ScrollBarSpace(w.handle()).cy, 0);

    TScrollInfo info;
    info.Mask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.Min = 2;
    info.Max = 101;
    info.Page = 10;
    // Worked through: 101 - 10 + 1 = 92, the largest position that still shows a full page.
    info.Pos = 500;  // beyond the last page: limited to Max - Page + 1
    EXPECT_EQ(SetScrollInfo(w.handle(), SB_VERT, info, true), 92);
    TScrollInfo read;
    read.Mask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(w.handle(), SB_VERT, read));
    EXPECT_EQ(read.Min, 2);
    EXPECT_EQ(read.Max, 101);
    EXPECT_EQ(read.Page, 10u);
    EXPECT_EQ(read.Pos, 92);
    // The track position is kept apart from Pos, which stays at 92.
    SetScrollTrackPos(w.handle(), SB_VERT, 40);
    ASSERT_TRUE(GetScrollInfo(w.handle(), SB_VERT, read));
    EXPECT_EQ(read.TrackPos, 40);
    // SetScrollPos returns the previous position, 92, and the requested 1 is raised to Min, 2.
    EXPECT_EQ(SetScrollPos(w.handle(), SB_VERT, 1, true), 92);
    EXPECT_EQ(GetScrollPos(w.handle(), SB_VERT), 2);

    // A hidden bar reports no range (it takes no room) but keeps its values.
    ShowScrollBar(w.handle(), SB_VERT, false);
    // Hiding the bar changes the client area, so the handler is called a second time.
    EXPECT_EQ(resized.size(), 2u);
    std::int32_t min = -1, max = -1;
    GetScrollRange(w.handle(), SB_VERT, min, max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 0);
    // GetScrollInfo fails for a hidden bar even though its values are kept for later.
    EXPECT_FALSE(GetScrollInfo(w.handle(), SB_VERT, read));
    ShowScrollBar(w.handle(), SB_BOTH, true);
    GetScrollRange(w.handle(), SB_VERT, min, max);
    EXPECT_EQ(max, 101);
    GetScrollRange(w.handle(), SB_HORZ, min, max);
    EXPECT_EQ(max, 100);  // a new bar's range, as the window system starts it
    // Showing both bars at once is reported with a single call.
    EXPECT_EQ(resized.size(), 3u);
    SetScrollBarsChangedHandler(previous);
}

TEST(Painting, InvalidateUpdateAndDoubleBuffer) {
    FakeWindow w;
    SetWindowClientSize(w.handle(), 20, 10);
    // Validating the whole window first leaves only the areas the test invalidates.
    ValidateWindowArea(w.handle(), nullptr);
    int paints = 0;
    TRect clipSeen;
    SetWindowPainter(w.handle(), [] { return clYellow; }, [&](TCanvas& canvas) {
        ++paints;
        clipSeen = canvas.ClipRect();
        canvas.Brush().Color = clRed;
        canvas.FillRect({0, 0, 20, 10});
    });
    TRect a{2, 2, 4, 4}, b{10, 5, 30, 30};
    InvalidateWindowArea(w.handle(), &a, false);
    InvalidateWindowArea(w.handle(), &b, true);
    TRect inside{2, 2, 3, 3};
    // A rectangle already covered adds no entry of its own, but its erase request is taken over by
    // the entry that covers it, which is why region[0] erases although a was invalidated without
    // erasing.
    InvalidateWindowArea(w.handle(), &inside, true);  // already covered
    auto region = GetUpdateRegion(w.handle());
    ASSERT_EQ(region.size(), 2u);
    EXPECT_EQ(region[0].Rect, a);
    EXPECT_TRUE(region[0].Erase);
    EXPECT_EQ(region[1].Rect, (TRect{10, 5, 20, 10}));  // cut to the client area
    TRect bounds;
    ASSERT_TRUE(GetUpdateBounds(w.handle(), bounds));
    // The bounds are the union of both entries after clipping: left and top from a, right and
    // bottom from b cut to 20 by 10.
    EXPECT_EQ(bounds, (TRect{2, 2, 20, 10}));
    EXPECT_EQ(WindowsNeedingPaint(), std::vector<void*>{w.handle()});

    // Returns true only when something was waiting; the paint's canvas is clipped to the update
    // bounds.
    EXPECT_TRUE(PaintWindowNow(w.handle()));
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(clipSeen, bounds);
    // Nothing is left waiting, so a second call paints nothing and returns false.
    EXPECT_FALSE(PaintWindowNow(w.handle()));
    EXPECT_TRUE(WindowsNeedingPaint().empty());
    const TBitmap* surface = GetWindowSurface(w.handle());
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->Pixel(2, 2), clRed);   // painted
    EXPECT_EQ(surface->Pixel(5, 2), clWhite);  // inside the clip box but never invalid: untouched

    // A recording canvas sees the whole paint, the background first.
    TRecordingCanvas recording;
    // PaintWindowTo ignores the update region and records the whole paint, the background fill
    // coming before the painter's own fill.
    PaintWindowTo(w.handle(), recording);
    EXPECT_EQ(recording.Lines(), (std::vector<std::string>{"FillRect (0,0,20,10) brush=clYellow",
                                                           "FillRect (0,0,20,10) brush=clRed"}));
}

TEST(Painting, ScrollWindowExMovesPixelsAndInvalidatesWhatIsUncovered) {
    FakeWindow w;
    SetWindowClientSize(w.handle(), 10, 10);
    ValidateWindowArea(w.handle(), nullptr);
    // Put a marker pixel into the window's picture through a paint.
    SetWindowPainter(w.handle(), [] { return clWhite; }, [](TCanvas& c) {
        c.Brush().Color = clBlue;
        c.FillRect({5, 5, 6, 6});
    });
    // The whole window is painted once so the blue marker at (5,5) is in the stored pixels before
    // scrolling.
    InvalidateWindowArea(w.handle(), nullptr, false);
    PaintWindowNow(w.handle());
    TRect pending{0, 8, 10, 9};
    InvalidateWindowArea(w.handle(), &pending, false);

    TRect area{0, 2, 10, 10};  // the first two rows stay (fixed rows)
    // Worked through: moving rows 2 to 10 up by 3 brings the marker from row 5 to row 2, and the
    // bottom three rows, 7 to 10, are left uncovered and invalidated with erasing.
    EXPECT_EQ(ScrollWindowEx(w.handle(), 0, -3, &area, &area, SW_INVALIDATE | SW_ERASE), SIMPLEREGION);
    EXPECT_EQ(GetWindowSurface(w.handle())->Pixel(5, 2), clBlue);
    auto region = GetUpdateRegion(w.handle());
    ASSERT_EQ(region.size(), 2u);
    EXPECT_EQ(region[0].Rect, (TRect{0, 5, 10, 6}));   // the waiting row moved up with the pixels
    EXPECT_EQ(region[1].Rect, (TRect{0, 7, 10, 10}));  // uncovered at the bottom
    EXPECT_TRUE(region[1].Erase);
    // A move by more than the area uncovers all of it.
    ValidateWindowArea(w.handle(), nullptr);
    // A move of 20 across a 10-pixel-wide area leaves none of the old pixels in it, so the whole
    // area becomes invalid.
    EXPECT_EQ(ScrollWindowEx(w.handle(), 20, 0, &area, &area, SW_INVALIDATE), SIMPLEREGION);
    EXPECT_EQ(GetUpdateRegion(w.handle())[0].Rect, area);
}

TEST(Painting, ResizeKeepsPixelsAndInvalidatesTheNewPart) {
    FakeWindow w;
    SetWindowClientSize(w.handle(), 4, 4);
    ValidateWindowArea(w.handle(), nullptr);
    // Widening from 4 to 6 invalidates only the new columns 4 and 5; the old pixels stay valid.
    SetWindowClientSize(w.handle(), 6, 4);
    auto region = GetUpdateRegion(w.handle());
    ASSERT_EQ(region.size(), 1u);
    EXPECT_EQ(region[0].Rect, (TRect{4, 0, 6, 4}));
    EXPECT_EQ(GetWindowClientSize(w.handle()), (TSize{6, 4}));
}

TEST(Caret, OneForTheProcessStartingHidden) {
    FakeWindow editor, other;
    TBitmap shape(7, 12);
    shape.Fill(clWhite);
    // A created caret starts hidden and takes its size from the shape bitmap.
    ASSERT_TRUE(CreateCaret(editor.handle(), &shape, 0, 0));
    TCaretInfo info = GetCaretInfo();
    EXPECT_TRUE(info.Exists);
    EXPECT_FALSE(info.Visible);
    EXPECT_EQ(info.Width, 7);
    EXPECT_EQ(info.Height, 12);
    ASSERT_TRUE(info.Shape);
    EXPECT_EQ(info.Shape->Pixel(0, 0), clWhite);
    // Only the window that owns the caret can show it.
    EXPECT_FALSE(ShowCaret(other.handle()));
    EXPECT_TRUE(ShowCaret(editor.handle()));
    EXPECT_TRUE(GetCaretInfo().Visible);
    HideCaret(editor.handle());
    HideCaret(editor.handle());
    ShowCaret(editor.handle());
    // Two hides need two shows: after the first show the caret is still hidden.
    EXPECT_FALSE(GetCaretInfo().Visible);  // hides count
    ShowCaret(editor.handle());
    EXPECT_TRUE(GetCaretInfo().Visible);
    // Negative positions are kept as given.
    SetCaretPos(-50, -50);
    TPoint pos;
    ASSERT_TRUE(GetCaretPos(pos));
    EXPECT_EQ(pos, Point(-50, -50));
    // A new caret replaces the old one; releasing its window destroys it.
    CreateCaret(other.handle(), nullptr, 0, 14);
    EXPECT_EQ(GetCaretInfo().Owner, other.handle());
    EXPECT_EQ(GetCaretInfo().Width, 1);
    ReleaseWindowGraphics(other.handle());
    EXPECT_FALSE(GetCaretInfo().Exists);
    // The caret went with its window, so there is nothing left for DestroyCaret to destroy.
    EXPECT_FALSE(DestroyCaret());
}
