/*
 * Keeps the paint state of each drawn window by handle: client size, waiting (invalid) rectangles
 * with erase flags, paint handler, background color and a retained surface bitmap. Invalidating,
 * validating, resizing, scrolling and showing edit the waiting list and then call NoteWaiting,
 * which keeps the first-come paint order in step. PaintWindowNow takes a window's waiting areas,
 * runs its handler into a shared buffer clipped to their bounds, and copies only those areas to
 * the surface.
 */
#include <wcl/Painting.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>

#include <wcl/Caret.h>
#include <wcl/RasterCanvas.h>

#include "WindowGraphics.h"

namespace wcl {

namespace detail {

namespace {

struct Registry {
    std::unordered_map<void*, WindowGraphics> windows;
    // Shown windows with a waiting area, first come first, by the number of
    // their arrival: a window joins and leaves in a step that does not grow
    // with the number of windows.
    std::map<std::uint64_t, void*> paintOrder;
    // The first arrival gets 1, so a waitingSince of 0 means not listed.
    std::uint64_t arrivals = 0;
    // The double buffer of every paint, kept between paints: a paint makes no
    // buffer of its own.
    TBitmap buffer;
    bool bufferBusy = false;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

// Creates a default entry on first use; FindWindowState only looks, so the query functions
// register no window.
WindowGraphics& WindowState(void* window) { return TheRegistry().windows[window]; }

WindowGraphics* FindWindowState(void* window) {
    auto& windows = TheRegistry().windows;
    auto it = windows.find(window);
    return it == windows.end() ? nullptr : &it->second;
}

}  // namespace detail

namespace {

using detail::WindowGraphics;

// A waiting area of more rectangles than this is kept as its bounding box.
constexpr std::size_t kMaxInvalidRects = 64;

TRect ClientRect(const WindowGraphics& w) { return {0, 0, w.client.cx, w.client.cy}; }

// Lists the window exactly while it is shown and has waiting areas. A window that stays listed
// keeps its place; one that leaves and returns gets a later number and goes to the back.
void NoteWaiting(void* window, WindowGraphics& w) {
    auto& registry = detail::TheRegistry();
    const bool listed = w.waitingSince != 0;
    const bool waits = w.shown && !w.invalid.empty();
    if (waits && !listed) {
        w.waitingSince = ++registry.arrivals;
        registry.paintOrder.emplace(w.waitingSince, window);
    } else if (!waits && listed) {
        registry.paintOrder.erase(w.waitingSince);
        w.waitingSince = 0;
    }
}

// Clips rect to the client area and drops what is empty. A rectangle inside an existing area only
// adds its erase flag there; otherwise it is appended, and a 65th area collapses the list into one
// area covering their union that erases if any did.
void AddInvalid(WindowGraphics& w, const TRect& rect, bool erase) {
    TRect r = IntersectRect(rect, ClientRect(w));
    if (r.IsEmpty()) return;
    for (auto& area : w.invalid) {
        if (IntersectRect(area.Rect, r) == r) {
            area.Erase = area.Erase || erase;
            return;
        }
    }
    w.invalid.push_back({r, erase});
    if (w.invalid.size() > kMaxInvalidRects) {
        TInvalidArea merged;
        for (const auto& area : w.invalid) {
            merged.Rect = UnionRect(merged.Rect, area.Rect);
            merged.Erase = merged.Erase || area.Erase;
        }
        w.invalid.assign(1, merged);
    }
}

TRect Bounding(const std::vector<TInvalidArea>& areas) {
    TRect r;
    for (const auto& area : areas) r = UnionRect(r, area.Rect);
    return r;
}

}  // namespace

// Returns full-width bands above and below the overlap, then the pieces left and right of it: a
// {0,0,10,10} less b {2,3,5,7} gives {0,0,10,3}, {0,7,10,10}, {0,3,2,7} and {5,3,10,7}. Without
// overlap, a comes back whole.
std::vector<TRect> SubtractRect(const TRect& a, const TRect& b) {
    if (a.IsEmpty()) return {};
    TRect i = IntersectRect(a, b);
    if (i.IsEmpty()) return {a};
    std::vector<TRect> parts;
    auto add = [&](const TRect& r) {
        if (!r.IsEmpty()) parts.push_back(r);
    };
    add({a.Left, a.Top, a.Right, i.Top});
    add({a.Left, i.Bottom, a.Right, a.Bottom});
    add({a.Left, i.Top, i.Left, i.Bottom});
    add({i.Right, i.Top, a.Right, i.Bottom});
    return parts;
}

void SetWindowPainter(void* window, TColorSource color, TPaintHandler paint) {
    auto& w = detail::WindowState(window);
    w.color = std::move(color);
    w.paint = std::move(paint);
}

void SetWindowClientSize(void* window, std::int32_t width, std::int32_t height) {
    auto& w = detail::WindowState(window);
    width = std::max(0, width);
    height = std::max(0, height);
    TSize old = w.client;
    // The first call always passes, so even a 0 by 0 size marks the window sized.
    if (old == TSize{width, height} && w.sized) return;
    w.client = {width, height};
    w.sized = true;
    if (w.surface) w.surface->SetSize(width, height);
    // Waiting rectangles are cut to the new size; a grown part waits too.
    std::vector<TInvalidArea> kept;
    for (auto area : w.invalid) {
        area.Rect = IntersectRect(area.Rect, ClientRect(w));
        if (!area.Rect.IsEmpty()) kept.push_back(area);
    }
    w.invalid = std::move(kept);
    // From 100x50 to 120x60 this adds {0,50,120,60} and {100,0,120,50}; on the first sizing the
    // old rectangle is empty, so all of the client area waits.
    for (const TRect& grown : SubtractRect(ClientRect(w), TRect{0, 0, old.cx, old.cy})) AddInvalid(w, grown, true);
    NoteWaiting(window, w);
}

TSize GetWindowClientSize(void* window) {
    auto* w = detail::FindWindowState(window);
    return w ? w->client : TSize{};
}

void InvalidateWindowArea(void* window, const TRect* rect, bool erase) {
    auto& w = detail::WindowState(window);
    AddInvalid(w, rect ? *rect : ClientRect(w), erase);
    NoteWaiting(window, w);
}

void ValidateWindowArea(void* window, const TRect* rect) {
    auto* w = detail::FindWindowState(window);
    if (!w) return;
    // A null rect clears everything; otherwise each area keeps its parts outside rect, each with
    // its own erase flag.
    if (!rect) {
        w->invalid.clear();
    } else {
        std::vector<TInvalidArea> kept;
        for (const auto& area : w->invalid)
            for (const TRect& part : SubtractRect(area.Rect, *rect)) kept.push_back({part, area.Erase});
        w->invalid = std::move(kept);
    }
    NoteWaiting(window, *w);
}

std::vector<TInvalidArea> GetUpdateRegion(void* window) {
    auto* w = detail::FindWindowState(window);
    return w ? w->invalid : std::vector<TInvalidArea>{};
}

bool GetUpdateBounds(void* window, TRect& rect) {
    auto* w = detail::FindWindowState(window);
    rect = w ? Bounding(w->invalid) : TRect{};
    return !rect.IsEmpty();
}

// Returns false when nothing was painted. The areas are taken and the window unlisted before the
// handler runs, so whatever the handler invalidates waits for a later paint; without a handler the
// taken areas are dropped.
bool PaintWindowNow(void* window) {
    auto* w = detail::FindWindowState(window);
    if (!w || w->invalid.empty() || !w->sized || !w->shown) return false;
    std::vector<TInvalidArea> areas = std::move(w->invalid);
    w->invalid.clear();
    NoteWaiting(window, *w);
    if (!w->paint) return false;
    // A paint inside a paint (a handler that updates another window) has a
    // buffer of its own.
    auto& registry = detail::TheRegistry();
    TBitmap own;
    TBitmap& buffer = registry.bufferBusy ? own : registry.buffer;
    // Restores the earlier flag on every exit, a throwing handler included, so only the paint that
    // took the shared buffer frees it.
    struct Busy {
        bool& flag;
        bool was = flag;
        ~Busy() { flag = was; }
    } busy{registry.bufferBusy};
    registry.bufferBusy = true;
    buffer.SetSize(w->client.cx, w->client.cy);
    buffer.Fill(w->color ? w->color() : clBtnFace);
    // A canvas of its own each time: pen, brush, font and origin start afresh.
    TRasterCanvas canvas(buffer);
    // The handler may draw anywhere in the bounding box, but only the waiting areas are copied
    // below.
    canvas.SetClipRect(Bounding(areas));
    TPaintHandler paint = w->paint;  // the handler may replace itself while it runs
    paint(canvas);
    // The handler may have released, hidden or resized the window meanwhile.
    w = detail::FindWindowState(window);
    if (!w || !w->sized || !w->shown) return true;
    if (!w->surface) w->surface = std::make_unique<TBitmap>(w->client.cx, w->client.cy);
    TBitmap& surface = *w->surface;
    for (const auto& area : areas) {
        // Cut to the smaller bitmap, because a resize during the handler leaves surface and buffer
        // at different sizes; each row uses its own bitmap's width as stride.
        TRect r = IntersectRect(area.Rect, TRect{0, 0, std::min(surface.Width(), buffer.Width()),
                                                 std::min(surface.Height(), buffer.Height())});
        for (std::int32_t y = r.Top; y < r.Bottom; ++y)
            std::copy_n(buffer.Pixels().data() + static_cast<std::size_t>(y) * buffer.Width() + r.Left,
                        r.Right - r.Left, surface.Pixels().data() + static_cast<std::size_t>(y) * surface.Width() + r.Left);
    }
    return true;
}

std::vector<void*> WindowsNeedingPaint() {
    std::vector<void*> windows;
    for (const auto& [arrival, window] : detail::TheRegistry().paintOrder) windows.push_back(window);
    return windows;
}

const TBitmap* GetWindowSurface(void* window) {
    auto* w = detail::FindWindowState(window);
    return w ? w->surface.get() : nullptr;
}

// Draws the whole client area straight onto another canvas, leaving the buffer, surface and
// waiting list alone.
void PaintWindowTo(void* window, TCanvas& canvas) {
    auto* w = detail::FindWindowState(window);
    if (!w) return;
    TColorSource color = w->color;
    TPaintHandler paint = w->paint;
    canvas.Brush().Color = color ? color() : clBtnFace;
    canvas.Brush().Style = bsSolid;
    canvas.FillRect(ClientRect(*w));
    if (paint) paint(canvas);
}

// The area is the scroll rectangle or the client area, cut by clip and by the client area.
// Scrolling {0,0,100,100} up by 10 uncovers {0,90,100,100}, one rectangle, so SIMPLEREGION; a
// diagonal shift uncovers a band and a strip, so COMPLEXREGION. The count ignores SW_INVALIDATE.
std::int32_t ScrollWindowEx(void* window, std::int32_t dx, std::int32_t dy, const TRect* scroll, const TRect* clip,
                            std::uint32_t flags) {
    auto& w = detail::WindowState(window);
    TRect area = IntersectRect(scroll ? *scroll : ClientRect(w), clip ? *clip : ClientRect(w));
    area = IntersectRect(area, ClientRect(w));
    if (area.IsEmpty()) return NULLREGION;
    if (w.surface) w.surface->RasterCanvas().MovePixels(area, dx, dy);
    // What waited inside the area moves with the pixels.
    std::vector<TInvalidArea> moved;
    for (const auto& pending : w.invalid) {
        for (const TRect& outside : SubtractRect(pending.Rect, area)) moved.push_back({outside, pending.Erase});
        // A waiting part inside the area moves with the pixels and is cut back to the area.
        TRect inside = IntersectRect(OffsetRect(IntersectRect(pending.Rect, area), dx, dy), area);
        if (!inside.IsEmpty()) moved.push_back({inside, pending.Erase});
    }
    w.invalid = std::move(moved);
    std::vector<TRect> uncovered = SubtractRect(area, OffsetRect(area, dx, dy));
    if (flags & SW_INVALIDATE)
        for (const TRect& r : uncovered) AddInvalid(w, r, (flags & SW_ERASE) != 0);
    NoteWaiting(window, w);
    if (uncovered.empty()) return NULLREGION;
    return uncovered.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Hiding unlists the window, and the whole client area then waits with erase; showing lists the
// window if anything waits.
void SetWindowShown(void* window, bool shown) {
    auto& w = detail::WindowState(window);
    if (w.shown == shown) return;
    w.shown = shown;
    if (!shown && w.surface) {
        // What nobody sees is not kept: all of it is painted when it shows again.
        w.surface.reset();
        AddInvalid(w, ClientRect(w), true);
    }
    NoteWaiting(window, w);
}

bool IsWindowShown(void* window) {
    auto* w = detail::FindWindowState(window);
    return !w || w->shown;
}

// Destroys the caret if this window owns it, and takes the window out of the paint order before
// erasing its state.
void ReleaseWindowGraphics(void* window) {
    if (GetCaretInfo().Owner == window) DestroyCaret();
    auto& registry = detail::TheRegistry();
    auto it = registry.windows.find(window);
    if (it == registry.windows.end()) return;
    if (it->second.waitingSince) registry.paintOrder.erase(it->second.waitingSince);
    registry.windows.erase(it);
}

}  // namespace wcl
