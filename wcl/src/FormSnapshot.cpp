/*
 * Draws a control and all its visible windowed descendants into a bitmap without relying on the
 * screen. RenderControl sizes a bitmap to the control, fills it with the button-face colour and
 * hands it to RenderWindow at origin zero. RenderWindow draws one window's frame, its scroll bars
 * and its client area, then calls itself for each child, each time narrowing the clip to the
 * parent's client area. The canvas origin and clip are shared state that every level overwrites,
 * so RenderControl resets both at the end. RenderForm and SaveFormSnapshot only forward to it, the
 * latter writing the result as PNG.
 */
#include <wcl/FormSnapshot.h>

#include <wcl/ControlPainting.h>
#include <wcl/Forms.h>
#include <wcl/Graphics.h>
#include <wcl/Painting.h>
#include <wcl/ScrollBars.h>

namespace wcl {

namespace {

// Draws window with its top-left corner at origin (device coordinates of
// canvas), limited to clip.
void RenderWindow(TWinControl& window, TCanvas& canvas, TPoint origin, const TRect& clip) {
    TRect bounds = Bounds(origin.X, origin.Y, window.Width(), window.Height());
    TRect visible = IntersectRect(bounds, clip);
    // A window wholly outside the clip is skipped, and so are all its children.
    if (visible.IsEmpty()) return;
    // The client area's place in the window: where ClientOrigin puts it.
    TPoint64 screen{window.Left(), window.Top()};
    if (window.Parent()) {
        TPoint64 parentOrigin = window.Parent()->ClientOrigin64();
        screen = {parentOrigin.X + window.Left(), parentOrigin.Y + window.Top()};
    }
    TPoint64 clientOrigin = window.ClientOrigin64();
    // The client rect is shifted by the gap between the client origin and the window's own screen
    // corner. For example, a window at (100,50) whose client starts at (108,80) gets its client
    // rect moved by (8,30).
    TRect client = OffsetRect(window.ClientRect(), SaturateCoordinate(clientOrigin.X - screen.X),
                              SaturateCoordinate(clientOrigin.Y - screen.Y));
    HWND handle = window.HandleAllocated() ? window.Handle() : nullptr;
    // A window without a handle gets no scroll bar space, so both bar rects below come out empty
    // and no scroll info is read.
    TScrollBarSpace bars = handle ? ScrollBarSpace(handle) : TScrollBarSpace{};

    // Frame and scroll bars are drawn in window coordinates, so (0,0) is the window's top-left
    // corner.
    canvas.SetOrigin(origin);
    canvas.SetClipRect(visible);
    TRect whole{0, 0, window.Width(), window.Height()};
    if (auto* form = dynamic_cast<TCustomForm*>(&window)) {
        DrawWindowFrame(canvas, whole, form->Caption(), true, form->BorderStyle(), form->BorderIcons());
    } else {
        // The border is what the frame leaves besides the scroll bars.
        DrawBorderFrame(canvas, whole, client.Left);
    }
    // The bars sit against the right and bottom edges of the client rect. With client {2,2,100,80}
    // and bars.cx 17, the vertical bar is {100,2,117,80}.
    TRect vertical{client.Right, client.Top, client.Right + bars.cx, client.Bottom};
    TRect horizontal{client.Left, client.Bottom, client.Right, client.Bottom + bars.cy};
    for (bool isHorizontal : {false, true}) {
        const TRect& r = isHorizontal ? horizontal : vertical;
        if (r.IsEmpty()) continue;
        TScrollInfo info;
        info.Mask = SIF_ALL;
        GetScrollInfo(handle, isHorizontal ? SB_HORZ : SB_VERT, info);
        DrawScrollBar(canvas, r, isHorizontal, info);
    }
    // When both bars are present, the square where they meet is filled separately.
    if (bars.cx > 0 && bars.cy > 0) {
        canvas.Brush().Style = bsSolid;
        canvas.Brush().Color = clBtnFace;
        canvas.FillRect({vertical.Left, horizontal.Top, vertical.Right, horizontal.Bottom});
    }

    // From here on, drawing uses client coordinates, clipped to the part of the client that is
    // still visible.
    TPoint clientAt{origin.X + client.Left, origin.Y + client.Top};
    TRect clientClip = IntersectRect(OffsetRect(client, origin.X, origin.Y), visible);
    if (clientClip.IsEmpty()) return;
    canvas.SetOrigin(clientAt);
    canvas.SetClipRect(clientClip);
    if (handle) {
        PaintWindowTo(handle, canvas);
    } else {
        canvas.Brush().Style = bsSolid;
        canvas.Brush().Color = window.Color();
        canvas.FillRect({0, 0, client.Width(), client.Height()});
        window.PaintHandler(canvas);
    }
    for (int i = 0; i < window.ControlCount(); ++i) {
        auto* child = dynamic_cast<TWinControl*>(window.Controls(i));
        // Non-windowed controls and hidden children are not drawn.
        if (!child || !child->Visible()) continue;
        RenderWindow(*child, canvas, {clientAt.X + child->Left(), clientAt.Y + child->Top()}, clientClip);
    }
}

}  // namespace

TBitmap RenderControl(TWinControl& control) {
    // Negative sizes clamp to zero; an empty bitmap is returned filled and without any drawing.
    TBitmap picture(std::max(0, control.Width()), std::max(0, control.Height()));
    picture.Fill(clBtnFace);
    if (picture.Empty()) return picture;
    TCanvas& canvas = picture.Canvas();
    RenderWindow(control, canvas, {0, 0}, {0, 0, picture.Width(), picture.Height()});
    // The canvas is left with no offset or clip, so later drawing on the returned bitmap is not
    // shifted or cut.
    canvas.SetOrigin({0, 0});
    canvas.ClearClipRect();
    return picture;
}

TBitmap RenderForm(TCustomForm& form) {
    return RenderControl(form);
}

void SaveFormSnapshot(TCustomForm& form, const std::string& fileName) {
    RenderForm(form).SaveToPngFile(fileName);
}

}  // namespace wcl
