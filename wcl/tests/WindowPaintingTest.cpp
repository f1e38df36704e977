/*
 * Checks that controls on a form reach the window-level painting, scroll-bar and caret
 * bookkeeping, and that each control's look is drawn from its state. The WindowPainting fixture
 * owns a form, swaps in fixed font metrics so text sizes are predictable, and in TearDown hides
 * the form, empties the message queue and puts the old metrics back. Painting happens when
 * Application->ProcessMessages finds the queue idle, or at once through Update; TRecordingCanvas
 * captures the drawing operations as text lines or op records for comparison. Free-standing tests
 * cover the colour-name table, image lists and tool buttons loaded from layouts, and the chart
 * control.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <wcl/Caret.h>
#include <wcl/ClassBuilder.h>
#include <wcl/ComCtrls.h>
#include <wcl/ControlPainting.h>
#include <wcl/Exception.h>
#include <wcl/Forms.h>
#include <wcl/Graphics.h>
#include <wcl/ImageListComponent.h>
#include <wcl/MathImageControl.h>
#include <wcl/Painting.h>
#include <wcl/RecordingCanvas.h>
#include <wcl/ScrollBars.h>
#include <wcl/StdCtrls.h>

using namespace wcl;

namespace {

// A control that notes each paint and what its canvas was.
class TPaintProbe : public TCustomControl {
  public:
    using TCustomControl::TCustomControl;
    // Counts calls of Paint; the tests compare it to see whether a paint happened at all.
    int paints = 0;
    // The canvas clip box of the latest paint, showing how much of the window was repainted.
    TRect clip;

  protected:
    // Fills only the top-left 10 by 10 pixels red, so the rest of the window shows whatever
    // background the paint started from.
    void Paint() override {
        ++paints;
        clip = Canvas()->ClipRect();
        Canvas()->Brush().Color = clRed;
        Canvas()->FillRect({0, 0, 10, 10});
    }
};

class WindowPainting : public ::testing::Test {
  protected:
    TComponentPtr<TForm> form = MakeComponent<TForm>();
    // SetFontMetrics returns the metrics it replaces, kept here for TearDown to restore.
    std::shared_ptr<TFontMetrics> previousMetrics = SetFontMetrics(std::make_shared<TFixedFontMetrics>());

    void TearDown() override {
        // The form is hidden before the queue is cleared, so anything its hiding posts is
        // discarded too.
        if (form->Visible()) form->Hide();
        ClearMessageQueue();
        // Restoring the metrics keeps the fixed metrics from leaking into other tests.
        SetFontMetrics(previousMetrics);
    }

    template <class T>
    T* Add(TWinControl* parent = nullptr) {
        // The form owns each control, so the form's end frees it; the parent defaults to the form
        // itself.
        T* control = Create<T>(*form);
        control->SetParent(parent ? parent : form.get());
        return control;
    }

    // True while the window is in the list waiting to be painted.
    static bool NeedsPaint(HWND window) {
        auto waiting = WindowsNeedingPaint();
        return std::find(waiting.begin(), waiting.end(), window) != waiting.end();
    }
};

}  // namespace

TEST_F(WindowPainting, InvalidationReachesPaintThroughTheDoubleBuffer) {
    auto* probe = Add<TPaintProbe>();
    probe->SetBounds(10, 10, 40, 30);
    probe->SetColor(clYellow);
    form->Show();
    HWND window = probe->Handle();
    // Showing the form queues the new window for a full paint, but nothing is painted until the
    // queue is processed.
    EXPECT_TRUE(NeedsPaint(window)) << "a new window waits to be painted whole";
    EXPECT_EQ(probe->paints, 0);
    Application->ProcessMessages();
    EXPECT_EQ(probe->paints, 1) << "painted once the queue is idle";
    EXPECT_FALSE(NeedsPaint(window));
    const TBitmap* surface = GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->Pixel(5, 5), clRed);
    // Outside the probe's red corner the buffer shows the control's yellow background fill.
    EXPECT_EQ(surface->Pixel(20, 20), clYellow) << "the buffer comes filled with the control's colour";

    // The window system's names work on the painting's bookkeeping.
    TRect area{12, 12, 20, 20};
    // InvalidateRect and GetUpdateRect work on the same update region as the lower-level calls.
    InvalidateRect(window, &area, false);
    TRect bounds;
    ASSERT_TRUE(GetUpdateRect(window, bounds));
    EXPECT_EQ(bounds, area);
    EXPECT_EQ(GetUpdateRegion(window).size(), 1u);
    Application->ProcessMessages();
    EXPECT_EQ(probe->paints, 2);
    // Only the invalidated 8 by 8 area is repainted.
    EXPECT_EQ(probe->clip, area) << "the canvas is limited to what waited";
    EXPECT_FALSE(GetUpdateRect(window, bounds));
    // ValidateRect takes an area back; UpdateWindow paints at once.
    InvalidateRect(window, nullptr, true);
    // Validating everything removes the pending area, so the following ProcessMessages paints
    // nothing.
    ValidateRect(window, nullptr);
    Application->ProcessMessages();
    EXPECT_EQ(probe->paints, 2);
    probe->Invalidate();
    // Update paints at once, without processing the queue.
    probe->Update();
    EXPECT_EQ(probe->paints, 3);

    // The whole paint on a recording canvas: the background, then Paint.
    TRecordingCanvas recording;
    PaintWindowTo(window, recording);
    // The background fill spans the whole 40 by 30 client area, before Paint draws its red corner.
    EXPECT_EQ(recording.Lines(), (std::vector<std::string>{"FillRect (0,0,40,30) brush=clYellow",
                                                           "FillRect (0,0,10,10) brush=clRed"}));
}

TEST_F(WindowPainting, HiddenWindowsWaitAndWindowlessChildrenPaintOnTheirParent) {
    auto* probe = Add<TPaintProbe>();
    probe->SetBounds(0, 0, 60, 40);
    // Hidden before the form is shown, so the probe is never painted by the show.
    probe->SetVisible(false);
    auto* label = Add<TLabel>(probe);
    // Zero width and height; the label sizes itself to its caption as checked further down.
    label->SetBounds(5, 6, 0, 0);
    label->SetCaption("Hi");
    form->Show();
    HWND window = probe->Handle();
    Application->ProcessMessages();
    EXPECT_EQ(probe->paints, 0) << "a hidden window is not painted";
    EXPECT_FALSE(NeedsPaint(window)) << "nor is it in the paint order";
    // The pending area is kept while hidden, so showing the window paints it.
    EXPECT_FALSE(GetUpdateRegion(window).empty()) << "what waits for it waits until it shows";
    probe->Update();
    EXPECT_EQ(probe->paints, 0) << "not even when asked to update";
    // A window that was never painted has no stored pixels.
    EXPECT_EQ(GetWindowSurface(window), nullptr);
    probe->SetVisible(true);
    // Becoming visible puts the window back into the paint order at once.
    EXPECT_TRUE(NeedsPaint(window));
    Application->ProcessMessages();
    EXPECT_EQ(probe->paints, 1);

    TRecordingCanvas recording;
    PaintWindowTo(window, recording);
    // The label sizes itself to its text (fixed metrics: 6 x 13 a character)
    // and paints in its own place on the parent's canvas.
    EXPECT_EQ(label->Width(), 12);
    EXPECT_EQ(label->Height(), 13);
    auto lines = recording.Lines();
    auto origin = std::find(lines.begin(), lines.end(), "SetOrigin (5,6)");
    ASSERT_NE(origin, lines.end());
    // Worked through: the clip is the label's 12 by 13 box at (5,6), from 5 to 5 + 12 = 17 across
    // and 6 to 6 + 13 = 19 down.
    EXPECT_EQ(origin[1], "SetClipRect (5,6,17,19)");
    // After the origin moves, the label draws in its own coordinates from (0,0).
    EXPECT_EQ(origin[2], "FillRect (0,0,12,13) brush=clBtnFace");
    EXPECT_EQ(origin[3], "TextOut (0,0) \"Hi\" font=MS Sans Serif/-11/clWindowText brush=clear");
    EXPECT_EQ(lines.back(), "ClearClipRect") << "the canvas is given back as it was";
}

TEST_F(WindowPainting, OnlyWhatShowsKeepsPixels) {
    auto* panel = Add<TPaintProbe>();
    panel->SetBounds(0, 0, 60, 40);
    auto* inner = Add<TPaintProbe>(panel);
    inner->SetBounds(5, 5, 20, 10);
    // Handles exist before the form is shown, but the windows are not yet visible and are not
    // painted.
    HWND outer = panel->Handle(), window = inner->Handle();
    EXPECT_FALSE(IsWindowVisible(window)) << "the form is not shown yet";
    Application->ProcessMessages();
    EXPECT_EQ(GetWindowSurface(window), nullptr);
    form->Show();
    Application->ProcessMessages();
    EXPECT_EQ(inner->paints, 1);
    ASSERT_NE(GetWindowSurface(window), nullptr);
    EXPECT_EQ(GetWindowSurface(window)->Pixel(2, 2), clRed);
    // Hidden with the window it lies in: its pixels go, and all of it is
    // painted again when it shows.
    panel->SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(window));
    // Hiding the panel drops the stored pixels of the panel and of the child inside it.
    EXPECT_EQ(GetWindowSurface(outer), nullptr);
    EXPECT_EQ(GetWindowSurface(window), nullptr);
    EXPECT_FALSE(NeedsPaint(window));
    panel->SetVisible(true);
    EXPECT_TRUE(NeedsPaint(outer));
    EXPECT_TRUE(NeedsPaint(window));
    Application->ProcessMessages();
    EXPECT_EQ(inner->paints, 2);
    // With its pixels gone, the child is repainted whole, not just a part of it.
    EXPECT_EQ(inner->clip, (TRect{0, 0, 20, 10}));
    EXPECT_EQ(GetWindowSurface(window)->Pixel(2, 2), clRed);
    // A child that hides itself stays hidden when its parent shows again.
    inner->SetVisible(false);
    form->Hide();
    form->Show();
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_TRUE(IsWindowVisible(outer));
    EXPECT_FALSE(NeedsPaint(window));
}

TEST_F(WindowPainting, ScrollBarsChangeTheClientSizeAndSendWmSize) {
    auto* memo = Add<TMemo>();
    memo->SetBounds(0, 0, 120, 80);
    int resizes = 0;
    memo->OnResize = [&](TObject*) { ++resizes; };
    form->Show();
    HWND window = memo->Handle();
    // A sunken edge of 2 pixels a side: 120 - 4 = 116 and 80 - 4 = 76.
    EXPECT_EQ(memo->ClientRect(), (TRect{0, 0, 116, 76})) << "inside the sunken edge";
    memo->SetScrollBars(ssVertical);
    // Each change of the bars shrinks or restores the client area and fires OnResize, three times
    // over the three calls.
    EXPECT_EQ(memo->ClientWidth(), 116 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(resizes, 1);
    // The stored client size follows the control's client width.
    EXPECT_EQ(GetWindowClientSize(window), (TSize{memo->ClientWidth(), 76})) << "the pixels follow";
    memo->SetScrollBars(ssBoth);
    EXPECT_EQ(memo->ClientHeight(), 76 - GetSystemMetrics(SM_CYHSCROLL));
    memo->SetScrollBars(ssNone);
    EXPECT_EQ(memo->ClientRect(), (TRect{0, 0, 116, 76}));
    EXPECT_EQ(resizes, 3);

    // A window that no control owns: the bars alone make its frame.
    std::vector<LPARAM> sizes;
    // AllocateHWnd gives a window whose messages go to the lambda; each WM_SIZE records its LParam
    // client size.
    HWND plain = AllocateHWnd([&](TMessage& m) {
        if (m.Msg == WM_SIZE) sizes.push_back(m.LParam);
    });
    SetWindowSize(plain, {100, 50});
    ShowScrollBar(plain, SB_HORZ, true);
    // The list holds just one entry: the size as reduced by the horizontal bar.
    EXPECT_EQ(sizes, std::vector<LPARAM>{MakeLParam(100, 50 - GetSystemMetrics(SM_CYHSCROLL))});
    EXPECT_EQ(GetClientRect(plain).Bottom, 50 - GetSystemMetrics(SM_CYHSCROLL));
    // The window is deallocated here so the lambda, holding a reference to sizes, is not called
    // later.
    DeallocateHWnd(plain);
}

TEST_F(WindowPainting, ListBoxShowsItsScrollBarWhenItemsOverflow) {
    auto* list = Add<TListBox>();
    // The 2-pixel edge on each side plus three 13-pixel rows of the fixed metrics, so exactly
    // three items fit.
    list->SetBounds(0, 0, 100, 4 + 3 * 13);  // three rows inside the edge
    form->Show();
    HWND window = list->Handle();
    for (const char* item : {"one", "two", "three"}) list->Items()->Add(item);
    EXPECT_FALSE(IsScrollBarVisible(window, SB_VERT));
    list->Items()->Add("four");
    // The fourth item overflows, so the vertical bar appears and the client width shrinks by its
    // width.
    ASSERT_TRUE(IsScrollBarVisible(window, SB_VERT));
    EXPECT_EQ(list->ClientWidth(), 96 - GetSystemMetrics(SM_CXVSCROLL));
    TScrollInfo info;
    info.Mask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(window, SB_VERT, info));
    // Max is the last item's index, 3, and the page is the three rows that fit.
    EXPECT_EQ(info.Max, 3);
    EXPECT_EQ(info.Page, 3u);
    // Picking the last item brings it into view; the bar scrolls the list.
    list->Perform(CM_PICKITEM, 3);
    // Worked through: showing item 3 at the bottom of three rows puts the top at 3 - 3 + 1 = 1.
    EXPECT_EQ(list->TopIndex(), 1);
    SendMessage(window, WM_VSCROLL, SB_TOP);
    EXPECT_EQ(list->TopIndex(), 0);
    SendMessage(window, WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(list->TopIndex(), 1);
    EXPECT_EQ(GetScrollPos(window, SB_VERT), 1);
    // Back to three items, all fit, so the bar goes and the width returns to 96.
    list->Items()->Delete(0);
    EXPECT_FALSE(IsScrollBarVisible(window, SB_VERT));
    EXPECT_EQ(list->ClientWidth(), 96);
}

TEST_F(WindowPainting, CaretAndGraphicsGoWithTheWindow) {
    auto* edit = Add<TEdit>();
    form->Show();
    HWND window = edit->Handle();
    ASSERT_TRUE(CreateCaret(window, nullptr, 1, 13));
    ShowCaret(window);
    SetCaretPos(3, 2);
    TCaretInfo caret = GetCaretInfo();
    EXPECT_TRUE(caret.Visible);
    EXPECT_EQ(caret.Owner, window);
    EXPECT_EQ(caret.Pos, Point(3, 2));
    InvalidateRect(window, nullptr, true);
    EXPECT_TRUE(NeedsPaint(window));
    // Invalidation alone creates no pixels; the surface appears with the first paint.
    EXPECT_EQ(GetWindowSurface(window), nullptr) << "no pixels before the first paint";
    Application->ProcessMessages();
    ASSERT_NE(GetWindowSurface(window), nullptr);

    // A new window for the same control has fresh graphics; the caret stays
    // with the window that owned it, and goes when that window goes.
    edit->RecreateWnd();
    HWND again = edit->Handle();
    EXPECT_NE(again, window);
    EXPECT_FALSE(GetCaretInfo().Exists);
    EXPECT_EQ(GetWindowSurface(window), nullptr);
    EXPECT_FALSE(NeedsPaint(window));
    Application->ProcessMessages();
    EXPECT_NE(GetWindowSurface(again), nullptr);
    CreateCaret(again, nullptr, 1, 13);
    // Freeing the control destroys its window, which takes the new caret and surface with it.
    edit->Free();
    EXPECT_FALSE(GetCaretInfo().Exists);
    EXPECT_EQ(GetWindowSurface(again), nullptr);
    EXPECT_FALSE(NeedsPaint(again));
}

TEST_F(WindowPainting, FramesLieBetweenBoundsAndClientWithOrWithoutAWindow) {
    auto* edit = Add<TEdit>();
    edit->SetBounds(0, 0, 100, 21);
    // Even before a window exists, the client is 2 pixels inside each edge: 100 by 21 becomes 96
    // by 17.
    EXPECT_EQ(edit->ClientRect(), (TRect{0, 0, 96, 17}));
    form->Show();
    EXPECT_EQ(edit->ClientRect(), (TRect{0, 0, 96, 17}));
    edit->SetCtl3D(false);
    // Without the 3D look the edge is 1 pixel a side: 98 by 19.
    EXPECT_EQ(edit->ClientRect(), (TRect{0, 0, 98, 19})) << "a one-pixel line";
    edit->SetBorderStyle(bsNone);
    EXPECT_EQ(edit->ClientRect(), (TRect{0, 0, 100, 21}));

    // A form's client size in a layout is its client size whatever the frame.
    form->Hide();
    // The form is hidden while its border style and client size change.
    form->SetBorderStyle(bsDialog);
    form->SetClientWidth(300);
    form->SetClientHeight(200);
    TRect frame = FormFrameInsets(bsDialog);
    // The outer size is the client size plus the frame insets of the border style.
    EXPECT_EQ(form->Width(), 300 + frame.Left + frame.Right);
    EXPECT_EQ(form->Height(), 200 + frame.Top + frame.Bottom);
    // A dialog frame's top inset is the caption height plus the dialog frame.
    EXPECT_EQ(frame.Top, GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME));
    form->Show();
    EXPECT_EQ(form->ClientWidth(), 300);
}

TEST_F(WindowPainting, LooksDrawWhatTheModelsHold) {
    // Collects each text drawing operation, with " on" and the brush colour added when the text is
    // drawn opaque.
    auto texts = [](const TRecordingCanvas& canvas) {
        std::vector<std::string> out;
        for (const TCanvasOp& op : canvas.Ops())
            if (op.kind == TCanvasOp::ExtTextOut || op.kind == TCanvasOp::TextOut)
                out.push_back(std::string(op.text.begin(), op.text.end()) +
                              ((op.options & ETO_OPAQUE) ? " on " + ColorToString(op.brush.Color) : ""));
        return out;
    };
    // The button that Enter clicks has the dark outer frame.
    auto* ok = Add<TButton>();
    ok->SetDefault(true);
    TRecordingCanvas button;
    ok->PaintHandler(button);
    // A default button's first drawing is a full-size frame in the dark shadow colour.
    EXPECT_EQ(button.Lines().front(), "FrameRect (0,0,75,25) brush=cl3DDkShadow");

    // An edit shows its selection when it keeps it shown.
    auto* edit = Add<TEdit>();
    edit->SetText("abcd");
    edit->SetSelStart(1);
    edit->SetSelLength(2);
    TRecordingCanvas hidden, shown;
    edit->PaintHandler(hidden);
    // As created, the edit hides its selection, so the text is one plain run.
    EXPECT_EQ(texts(hidden), (std::vector<std::string>{"abcd"}));
    edit->SetHideSelection(false);
    edit->PaintHandler(shown);
    // With the selection shown, the text is split at the selection, 1 to 3, and the middle run is
    // drawn on the highlight colour.
    EXPECT_EQ(texts(shown), (std::vector<std::string>{"a", "bc on clHighlight", "d"}));
    edit->SetPasswordChar('*');
    TRecordingCanvas password;
    edit->PaintHandler(password);
    // A password character replaces each character while keeping the same runs.
    EXPECT_EQ(texts(password), (std::vector<std::string>{"*", "** on clHighlight", "*"}));

    // A multiple-selection list box highlights every selected item.
    auto* list = Add<TListBox>();
    list->SetMultiSelect(true);
    for (const char* item : {"a", "b", "c"}) list->Items()->Add(item);
    list->SetSelected(0, true);
    list->SetSelected(2, true);
    TRecordingCanvas items;
    list->PaintHandler(items);
    // Items 0 and 2 are drawn highlighted, item 1 plain.
    EXPECT_EQ(texts(items), (std::vector<std::string>{"a on clHighlight", "b", "c on clHighlight"}));

    // A check box with taLeftJustify has its box on the right.
    auto* check = Add<TCheckBox>();
    check->SetBounds(0, 0, 100, 17);
    check->SetAlignment(taLeftJustify);
    TRecordingCanvas box;
    check->PaintHandler(box);
    ASSERT_FALSE(box.Ops().empty());
    // Worked through: the box's line starts at 100 - 13 = 87 across and 2 + 12 = 14 down, at the
    // right end of the control.
    EXPECT_EQ(box.Ops().front().from, Point(100 - 13, 2 + 12)) << "the box's left edge, from its bottom";
}

TEST(ColorNames, OneTableForLayoutsPropertiesAndText) {
    const TTypeInfo& type = ColorTypeInfo();
    for (const TColorIdent& ident : ColorIdents()) {
        // Every name in the table reads back to its colour through the type info and through
        // StringToColor alike.
        EXPECT_EQ(type.IdentToInt(ident.Name), ident.Color) << ident.Name;
        EXPECT_EQ(StringToColor(ident.Name), ident.Color) << ident.Name;
        // Values with two names are written by the first.
        EXPECT_EQ(type.IntToIdent(ident.Color), ColorToString(ident.Color));
    }
    EXPECT_EQ(type.IdentToInt("clMoneyGreen"), RGB(192, 220, 192));
    // clLtGray shares its value with clSilver, and the value is written by its first name.
    EXPECT_EQ(ColorToString(clLtGray), "clSilver");
}

TEST(ImageListComponent, ToolBarImagesComeFromALayout) {
    auto form = MakeComponent<TForm>();
    form->ReadLayout(R"(object dlgTools: TForm
  object ImageList1: TImageList
    BkColor = clWhite
    Height = 20
    Width = 24
  end
  object ToolBar1: TToolBar
    Images = ImageList1
    object ToolButton1: TToolButton
      ImageIndex = 0
    end
  end
end
)");
    auto* images = FindComponentAs<TImageListComponent>(*form, "ImageList1");
    auto* bar = FindComponentAs<TToolBar>(*form, "ToolBar1");
    ASSERT_TRUE(images && bar);
    // The Images reference in the layout is resolved to the image list component by name.
    EXPECT_EQ(bar->Images(), images);
    EXPECT_EQ(images->List().Width(), 24);
    EXPECT_EQ(images->List().Height(), 20);
    EXPECT_EQ(images->BkColor(), clWhite);
    TBitmap strip(48, 20);
    strip.Fill(clGreen);
    // A 48-pixel-wide strip is cut into two images of the list's 24-pixel width: Add returns the
    // first index, 0, and the count becomes 2.
    EXPECT_EQ(images->List().Add(strip), 0);
    EXPECT_EQ(images->Count(), 2);

    // The tool button draws its image from the list.
    TRecordingCanvas recording(std::make_shared<TFixedFontMetrics>());
    FindComponentAs<TToolButton>(*form, "ToolButton1")->PaintTo(recording);
    auto ops = recording.Ops();
    auto image = std::find_if(ops.begin(), ops.end(),
                              [](const TCanvasOp& op) { return op.kind == TCanvasOp::DrawBitmap; });
    ASSERT_NE(image, ops.end());
    // The image is drawn at the list's 24 by 20 size.
    EXPECT_EQ(image->imageSize, (TSize{24, 20}));

    // A new size starts an empty list; a refused size keeps the old one.
    images->SetWidth(16);
    // A new width empties the list while the background colour is kept.
    EXPECT_EQ(images->Count(), 0);
    EXPECT_EQ(images->BkColor(), clWhite);
    EXPECT_THROW(images->SetHeight(-1), EInvalidOperation);
    // A negative height throws EInvalidOperation and leaves the height as it was.
    EXPECT_EQ(images->Height(), 20);
    // The bar's reference to the list is cleared before the list is freed.
    bar->SetImages(nullptr);
    images->Free();
}

TEST(ImageListComponent, ListStyleToolButtonsPutTheCaptionRightOfTheImage) {
    auto form = MakeComponent<TForm>();
    form->ReadLayout(R"(object dlgTools: TForm
  object ImageList1: TImageList
  end
  object ToolBar1: TToolBar
    ButtonWidth = 74
    Images = ImageList1
    List = True
    ShowCaptions = True
    object btnLoad: TToolButton
      Caption = 'Load'
      ImageIndex = 0
    end
    object btnReset: TToolButton
      Caption = 'Reset'
    end
  end
end
)");
    TBitmap image(16, 16);
    image.Fill(clGreen);
    FindComponentAs<TImageListComponent>(*form, "ImageList1")->List().Add(image);
    // Records one button's paint and keeps only bitmap draws and texts that are not empty.
    auto texts = [&](const char* name) {
        TRecordingCanvas recording(std::make_shared<TFixedFontMetrics>());
        FindComponentAs<TToolButton>(*form, name)->PaintTo(recording);
        std::vector<TCanvasOp> found;
        for (const TCanvasOp& op : recording.Ops())
            if (op.kind == TCanvasOp::DrawBitmap || ((op.kind == TCanvasOp::TextOut || op.kind == TCanvasOp::ExtTextOut) &&
                                                     !op.text.empty()))
                found.push_back(op);
        return found;
    };
    auto load = texts("btnLoad");
    ASSERT_EQ(load.size(), 2u);
    EXPECT_EQ(load[0].kind, TCanvasOp::DrawBitmap);
    EXPECT_EQ(load[1].text, u"Load");
    // In list style the caption starts at or after the right edge of the image.
    EXPECT_GE(load[1].to.X, load[0].rect.Right) << "the caption follows the image";
    auto reset = texts("btnReset");
    ASSERT_EQ(reset.size(), 1u) << "a button without an image still shows its caption";
    EXPECT_EQ(reset[0].text, u"Reset");
}

TEST(MathImageControl, TheChartFollowsTheControlsSizeBeforeOnResize) {
    auto form = MakeComponent<TForm>();
    auto* chart = Create<TMathImageControl>(*form);
    chart->SetParent(form.get());
    TSize seen;
    // OnResize reads the chart's size, which must already match the control's new bounds.
    chart->OnResize = [&](TObject*) { seen = {chart->Chart().Width(), chart->Chart().Height()}; };
    chart->SetBounds(0, 0, 300, 120);
    EXPECT_EQ(seen, (TSize{300, 120}));
    chart->Chart().BrushColor = clAqua;
    chart->Chart().Clear();
    TRecordingCanvas recording;
    chart->PaintTo(recording);
    // The whole paint is the chart bitmap copied at the control's size.
    ASSERT_EQ(recording.Ops().size(), 1u);
    EXPECT_EQ(recording.Ops()[0].imageSize, (TSize{300, 120}));
    EXPECT_EQ(recording.Ops()[0].image->Pixel(10, 10), clAqua);
    // GetClass by the name TMathImage yields this control's class info.
    EXPECT_EQ(GetClass("TMathImage"), &TMathImageControl::StaticClassInfo());
}

TEST_F(WindowPainting, TabsAreAsWideAsTheirCaptionsAndTheSelectedOneStandsInFront) {
    auto* tabs = Add<TTabControl>();
    tabs->SetBounds(0, 0, 900, 60);
    // Quoted captions contain blanks; the ampersand of &Wide marks an accelerator that is not
    // drawn.
    tabs->Tabs()->SetCommaText("\"From Windows Codepage\",\"To Windows Codepage\",&Wide");
    // Both a normal and a doubled font height, and each of the first two tabs selected.
    for (int height : {-11, -22}) {
        for (int selected : {0, 1}) {
            SCOPED_TRACE("font height " + std::to_string(height) + ", tab " + std::to_string(selected));
            tabs->Font()->SetHeight(height);
            tabs->SetTabIndex(selected);
            TRecordingCanvas canvas;
            tabs->PaintHandler(canvas);
            std::vector<const TCanvasOp*> texts;
            for (const TCanvasOp& op : canvas.Ops())
                if (op.kind == TCanvasOp::TextOut || op.kind == TCanvasOp::ExtTextOut) texts.push_back(&op);
            ASSERT_EQ(texts.size(), 3u);
            // Each caption lies whole inside its own tab, clear of the lines
            // at its edges and of the two pixels a selected neighbour covers.
            for (int i = 0; i < 3; ++i) {
                // The drawn text lacks the ampersand, so the caption is compared without it.
                const std::string caption = StripAccelerator(tabs->Tabs()->Strings(i));
                auto op = std::find_if(texts.begin(), texts.end(), [&](const TCanvasOp* t) {
                    return std::string(t->text.begin(), t->text.end()) == caption;
                });
                ASSERT_NE(op, texts.end()) << caption;
                const std::int32_t left = (*op)->to.X;
                // The caption's drawn width comes from the same text measurement the control uses
                // for the font.
                const std::int32_t right = left + LabelTextExtent(caption, tabs->Font()->Data(), 0).cx;
                const TRect tab = tabs->TabRect(i);
                // Three pixels of margin on each side keep the caption clear of the tab's edge
                // lines and of a selected neighbour's overlap.
                EXPECT_GE(left, tab.Left + 3) << caption;
                EXPECT_LE(right, tab.Right - 3) << caption;
            }
            // The selected tab is drawn last, over its neighbours' edges.
            EXPECT_EQ(std::string(texts.back()->text.begin(), texts.back()->text.end()),
                      StripAccelerator(tabs->Tabs()->Strings(selected)));
        }
    }
}
