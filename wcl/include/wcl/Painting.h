#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <wcl/Bitmap.h>
#include <wcl/Color.h>
#include <wcl/Export.h>
#include <wcl/Geometry.h>

namespace wcl {

class TCanvas;

// Painting of windows, kept per window handle: the client size, the area
// waiting to be painted, the pixels last painted, and the window's paint
// handler. Everything runs on the user-interface thread.
//
// Only a window that is shown is painted and keeps pixels: a window holds
// no pixels before its first paint, and drops them when it is hidden (all
// of it then waits to be painted when it shows again). A window that the
// message layer never hid counts as shown.
//
// The names differ from the window system's (InvalidateRect, UpdateWindow)
// on purpose: those belong to the message layer, which keeps them as thin
// calls of these (UpdateWindow sends WM_PAINT, whose handler paints with
// PaintWindowNow), so that ScrollWindowEx can move what waits with the pixels.

// Paints the window's client area on canvas. The canvas may be limited to
// the area being painted (ClipRect), and it is already filled with the
// window's colour: painting goes to a double buffer.
using TPaintHandler = std::function<void(TCanvas& canvas)>;
using TColorSource = std::function<TColor()>;

WCL_API void SetWindowPainter(void* window, TColorSource color, TPaintHandler paint);
// The client size; the pixels that still fit stay, a grown part is invalidated.
WCL_API void SetWindowClientSize(void* window, std::int32_t width, std::int32_t height);
WCL_API TSize GetWindowClientSize(void* window);

// Marks rect (null: the whole client area) to be painted; the part outside
// the client area is dropped. erase is kept for those who ask.
WCL_API void InvalidateWindowArea(void* window, const TRect* rect, bool erase);
WCL_API void ValidateWindowArea(void* window, const TRect* rect);
struct TInvalidArea {
    TRect Rect;
    bool Erase = false;
};
// The area waiting to be painted, as rectangles in the order invalidated.
WCL_API std::vector<TInvalidArea> GetUpdateRegion(void* window);
// The bounding rectangle of that area; false when nothing waits.
WCL_API bool GetUpdateBounds(void* window, TRect& rect);
// Paints what waits, now: a buffer of the client size filled with the
// window's colour, the handler with the canvas clipped to the waiting area,
// then the waiting rectangles copied to the window's pixels. The area counts
// as painted before the handler runs, so an exception from it propagates
// once. Answers whether anything was painted; a hidden window is not, and
// what waits for it keeps waiting. All windows share the one buffer.
WCL_API bool PaintWindowNow(void* window);
// Shown windows that have something waiting, in the order they first got it
// (or showed with it).
WCL_API std::vector<void*> WindowsNeedingPaint();
// The pixels last painted (client size); null for a window not painted since
// it was sized or last shown.
WCL_API const TBitmap* GetWindowSurface(void* window);
// Whether the window can be seen (the message layer says so whenever the
// window or one it lies in is shown or hidden). Hiding drops the pixels.
WCL_API void SetWindowShown(void* window, bool shown);
WCL_API bool IsWindowShown(void* window);
// Paints the whole client area on any canvas (a recording canvas in tests,
// a form's picture for a snapshot): the window's colour, then its handler.
// The waiting area is left as it is.
WCL_API void PaintWindowTo(void* window, TCanvas& canvas);

// Moves the pixels of scroll (null: the client area) by (dx, dy), limited
// to clip (null: the same); the waiting area inside moves along. With
// SW_INVALIDATE what the move uncovers is invalidated (SW_ERASE: erased).
// Answers NULLREGION when nothing was uncovered, SIMPLEREGION for one
// rectangle, COMPLEXREGION for more.
constexpr std::uint32_t SW_SCROLLCHILDREN = 0x01;
constexpr std::uint32_t SW_INVALIDATE = 0x02;
constexpr std::uint32_t SW_ERASE = 0x04;
constexpr std::int32_t NULLREGION = 1;
constexpr std::int32_t SIMPLEREGION = 2;
constexpr std::int32_t COMPLEXREGION = 3;
WCL_API std::int32_t ScrollWindowEx(void* window, std::int32_t dx, std::int32_t dy, const TRect* scroll,
                                    const TRect* clip, std::uint32_t flags);

// Forgets everything kept for a window (painting, scroll bars) and destroys
// the caret when the window owns it; the class library calls it when a
// window handle is destroyed.
WCL_API void ReleaseWindowGraphics(void* window);

// The parts of a that are not in b: up to four rectangles.
WCL_API std::vector<TRect> SubtractRect(const TRect& a, const TRect& b);

}  // namespace wcl
