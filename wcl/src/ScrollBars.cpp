/*
 * Keeps per-window scroll bar state (range, page, position, track position and visibility) for the
 * horizontal and vertical bars, behind functions named after the Win32 scroll API. The state lives
 * in detail::WindowState for each window and is reached through Bar. SetScrollInfo is where page
 * and positions get clamped; SetScrollPos goes through it, and SetScrollTrackPos clamps with the
 * same MaxPos rule. ShowScrollBar changes visibility and calls one global handler, swappable
 * through SetScrollBarsChangedHandler, whenever something changed.
 */
#include <wcl/ScrollBars.h>

#include <algorithm>

#include "WindowGraphics.h"

namespace wcl {

namespace {


// One handler serves every window, and it starts out empty.
TScrollBarsChanged& ChangedHandler() {
    static TScrollBarsChanged handler;
    return handler;
}

// Only SB_HORZ and SB_VERT are used as indexes into bars; any other value, SB_BOTH included, gives
// null.
detail::ScrollBarState* Bar(void* window, std::int32_t bar) {
    if (bar != SB_HORZ && bar != SB_VERT) return nullptr;
    return &detail::WindowState(window).bars[static_cast<std::size_t>(bar)];
}

// The largest position: the last page starts there.
std::int32_t MaxPos(const detail::ScrollBarState& s) {
    // Uses 64-bit arithmetic so the extreme int32 bounds cannot overflow. For Min 0, Max 99 and
    // Page 10, the result is 99 - 9 = 90. Page 0 counts like 1, giving Max, and a result below Min
    // is raised to Min.
    std::int64_t last = static_cast<std::int64_t>(s.Max) - std::max<std::int64_t>(static_cast<std::int64_t>(s.Page) - 1, 0);
    return static_cast<std::int32_t>(std::max<std::int64_t>(last, s.Min));
}

}  // namespace

// A hidden or unknown bar returns false and leaves info untouched; otherwise only the fields
// selected by Mask are filled.
bool GetScrollInfo(void* window, std::int32_t bar, TScrollInfo& info) {
    auto* s = Bar(window, bar);
    if (!s || !s->Visible) return false;
    if (info.Mask & SIF_RANGE) {
        info.Min = s->Min;
        info.Max = s->Max;
    }
    if (info.Mask & SIF_PAGE) info.Page = s->Page;
    if (info.Mask & SIF_POS) info.Pos = s->Pos;
    if (info.Mask & SIF_TRACKPOS) info.TrackPos = s->TrackPos;
    return true;
}

// The redraw flag is ignored. Max is raised to Min when given below it, and Page is capped at the
// span Max - Min + 1; for example, Min -5 and Max 5 give 11. Pos and TrackPos are clamped again on
// every call, even when not in Mask, so shrinking the range pulls an old position back. With Min
// 0, Max 99, Page 10 and Pos 95, the stored and returned Pos is 90. Hidden bars are updated too.
std::int32_t SetScrollInfo(void* window, std::int32_t bar, const TScrollInfo& info, bool) {
    auto* s = Bar(window, bar);
    if (!s) return 0;
    if (info.Mask & SIF_RANGE) {
        s->Min = info.Min;
        s->Max = std::max(info.Min, info.Max);
    }
    if (info.Mask & SIF_PAGE) s->Page = info.Page;
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(s->Max) - s->Min) + 1;
    s->Page = static_cast<std::uint32_t>(std::min<std::uint64_t>(s->Page, span));
    if (info.Mask & SIF_POS) s->Pos = info.Pos;
    s->Pos = std::clamp(s->Pos, s->Min, MaxPos(*s));
    s->TrackPos = std::clamp(s->TrackPos, s->Min, MaxPos(*s));
    return s->Pos;
}

// A hidden or unknown bar reports 0..0.
void GetScrollRange(void* window, std::int32_t bar, std::int32_t& min, std::int32_t& max) {
    auto* s = Bar(window, bar);
    bool shown = s && s->Visible;
    min = shown ? s->Min : 0;
    max = shown ? s->Max : 0;
}

std::int32_t GetScrollPos(void* window, std::int32_t bar) {
    auto* s = Bar(window, bar);
    return s && s->Visible ? s->Pos : 0;
}

// Returns the position before the change, not the clamped new one.
std::int32_t SetScrollPos(void* window, std::int32_t bar, std::int32_t pos, bool redraw) {
    auto* s = Bar(window, bar);
    if (!s) return 0;
    std::int32_t previous = s->Pos;
    TScrollInfo info;
    info.Mask = SIF_POS;
    info.Pos = pos;
    SetScrollInfo(window, bar, info, redraw);
    return previous;
}

// SB_BOTH visits both bars, yet the handler runs at most once. The result is true even when
// nothing changed.
bool ShowScrollBar(void* window, std::int32_t bar, bool show) {
    if (bar != SB_HORZ && bar != SB_VERT && bar != SB_BOTH) return false;
    bool changed = false;
    for (std::int32_t b : {SB_HORZ, SB_VERT}) {
        if (bar != SB_BOTH && bar != b) continue;
        auto* s = Bar(window, b);
        if (s->Visible != show) {
            s->Visible = show;
            changed = true;
        }
    }
    // A copy, so that a handler replacing itself stays alive while it runs.
    if (TScrollBarsChanged handler = ChangedHandler(); changed && handler) handler(window);
    return true;
}

bool IsScrollBarVisible(void* window, std::int32_t bar) {
    // A window with no state reports its bars as hidden.
    auto* state = detail::FindWindowState(window);
    if (!state || (bar != SB_HORZ && bar != SB_VERT)) return false;
    return state->bars[static_cast<std::size_t>(bar)].Visible;
}

void SetScrollTrackPos(void* window, std::int32_t bar, std::int32_t pos) {
    if (auto* s = Bar(window, bar)) s->TrackPos = std::clamp(pos, s->Min, MaxPos(*s));
}

// Gives the vertical bar's width and the horizontal bar's height from the system metrics, or 0 for
// a hidden bar.
TScrollBarSpace ScrollBarSpace(void* window) {
    return {IsScrollBarVisible(window, SB_VERT) ? GetSystemMetrics(SM_CXVSCROLL) : 0,
            IsScrollBarVisible(window, SB_HORZ) ? GetSystemMetrics(SM_CYHSCROLL) : 0};
}

// Returns the previous handler, so a caller can restore it.
TScrollBarsChanged SetScrollBarsChangedHandler(TScrollBarsChanged handler) {
    std::swap(ChangedHandler(), handler);
    return handler;
}

}  // namespace wcl
