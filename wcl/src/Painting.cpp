#include <wcl/Painting.h>

#include <algorithm>
#include <map>

#include <wcl/Caret.h>
#include <wcl/RasterCanvas.h>

#include "WindowGraphics.h"

namespace wcl {

namespace detail {

namespace {

struct Registry {
    std::map<void*, WindowGraphics> windows;
    std::vector<void*> paintOrder;  // windows with a waiting area, first come first
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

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

void NoteWaiting(void* window, const WindowGraphics& w) {
    auto& order = detail::TheRegistry().paintOrder;
    bool listed = std::find(order.begin(), order.end(), window) != order.end();
    if (!w.invalid.empty() && !listed) order.push_back(window);
    if (w.invalid.empty() && listed) order.erase(std::find(order.begin(), order.end(), window));
}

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
    if (old == TSize{width, height} && w.surface) return;
    w.client = {width, height};
    if (!w.surface) w.surface = std::make_unique<TBitmap>();
    w.surface->SetSize(width, height);
    // Waiting rectangles are cut to the new size; a grown part waits too.
    std::vector<TInvalidArea> kept;
    for (auto area : w.invalid) {
        area.Rect = IntersectRect(area.Rect, ClientRect(w));
        if (!area.Rect.IsEmpty()) kept.push_back(area);
    }
    w.invalid = std::move(kept);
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

bool PaintWindowNow(void* window) {
    auto* w = detail::FindWindowState(window);
    if (!w || w->invalid.empty() || !w->surface) return false;
    std::vector<TInvalidArea> areas = std::move(w->invalid);
    w->invalid.clear();
    NoteWaiting(window, *w);
    if (!w->paint) return false;
    TBitmap buffer(w->client.cx, w->client.cy);
    buffer.Fill(w->color ? w->color() : clBtnFace);
    TRasterCanvas& canvas = buffer.RasterCanvas();
    canvas.SetClipRect(Bounding(areas));
    TPaintHandler paint = w->paint;  // the handler may replace itself while it runs
    paint(canvas);
    // The handler may have released or resized the window meanwhile.
    w = detail::FindWindowState(window);
    if (!w || !w->surface) return true;
    for (const auto& area : areas) {
        TRect r = IntersectRect(area.Rect, TRect{0, 0, std::min(w->client.cx, buffer.Width()),
                                                 std::min(w->client.cy, buffer.Height())});
        for (std::int32_t y = r.Top; y < r.Bottom; ++y)
            for (std::int32_t x = r.Left; x < r.Right; ++x)
                w->surface->Pixels()[static_cast<std::size_t>(y) * w->client.cx + x] =
                    buffer.Pixels()[static_cast<std::size_t>(y) * buffer.Width() + x];
    }
    return true;
}

std::vector<void*> WindowsNeedingPaint() { return detail::TheRegistry().paintOrder; }

const TBitmap* GetWindowSurface(void* window) {
    auto* w = detail::FindWindowState(window);
    return w ? w->surface.get() : nullptr;
}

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

void ReleaseWindowGraphics(void* window) {
    if (GetCaretInfo().Owner == window) DestroyCaret();
    auto& registry = detail::TheRegistry();
    registry.windows.erase(window);
    auto& order = registry.paintOrder;
    order.erase(std::remove(order.begin(), order.end(), window), order.end());
}

}  // namespace wcl
