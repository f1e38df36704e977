#pragma once

#include <cstdint>
#include <functional>

#include <wcl/Export.h>
#include <wcl/SystemMetrics.h>

namespace wcl {

// The standard scroll bars of a window, kept per window handle (any
// pointer-sized key). A bar keeps its range, page and position while hidden;
// a hidden bar reports no range, since it takes no room.
constexpr std::int32_t SB_HORZ = 0;
constexpr std::int32_t SB_VERT = 1;
constexpr std::int32_t SB_BOTH = 3;

// Scroll codes of WM_HSCROLL and WM_VSCROLL.
constexpr std::int32_t SB_LINEUP = 0;
constexpr std::int32_t SB_LINEDOWN = 1;
constexpr std::int32_t SB_PAGEUP = 2;
constexpr std::int32_t SB_PAGEDOWN = 3;
constexpr std::int32_t SB_THUMBPOSITION = 4;
constexpr std::int32_t SB_THUMBTRACK = 5;
constexpr std::int32_t SB_TOP = 6;
constexpr std::int32_t SB_BOTTOM = 7;
constexpr std::int32_t SB_ENDSCROLL = 8;

constexpr std::uint32_t SIF_RANGE = 0x01;
constexpr std::uint32_t SIF_PAGE = 0x02;
constexpr std::uint32_t SIF_POS = 0x04;
constexpr std::uint32_t SIF_DISABLENOSCROLL = 0x08;
constexpr std::uint32_t SIF_TRACKPOS = 0x10;
constexpr std::uint32_t SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

struct TScrollInfo {
    std::uint32_t Mask = 0;
    std::int32_t Min = 0;
    std::int32_t Max = 0;
    std::uint32_t Page = 0;
    std::int32_t Pos = 0;
    std::int32_t TrackPos = 0;
};

// Reads the fields named by info.Mask; false (fields untouched) when the bar is hidden.
WCL_API bool GetScrollInfo(void* window, std::int32_t bar, TScrollInfo& info);
// Sets the fields named by info.Mask; the page is limited to the range's
// size and the position to Min .. Max - Page + 1. Answers the new position.
// Never shows or hides the bar: that is ShowScrollBar's.
WCL_API std::int32_t SetScrollInfo(void* window, std::int32_t bar, const TScrollInfo& info, bool redraw);
// (0, 0) for a hidden bar.
WCL_API void GetScrollRange(void* window, std::int32_t bar, std::int32_t& min, std::int32_t& max);
WCL_API std::int32_t GetScrollPos(void* window, std::int32_t bar);
// Answers the previous position.
WCL_API std::int32_t SetScrollPos(void* window, std::int32_t bar, std::int32_t pos, bool redraw);
// Shows or hides SB_HORZ, SB_VERT or both. When a bar's visibility changes,
// the scroll-bar handler runs at once, so that the window's client size and
// WM_SIZE follow before this returns.
WCL_API bool ShowScrollBar(void* window, std::int32_t bar, bool show);
WCL_API bool IsScrollBarVisible(void* window, std::int32_t bar);
// The position the thumb shows while it is dragged (what SIF_TRACKPOS reads);
// the test driver sets it before sending SB_THUMBTRACK.
WCL_API void SetScrollTrackPos(void* window, std::int32_t bar, std::int32_t pos);

// The room the visible bars take from the window: cx for the vertical bar,
// cy for the horizontal one.
struct TScrollBarSpace {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
};
WCL_API TScrollBarSpace ScrollBarSpace(void* window);

// Called when a bar of a window appears or vanishes; the class library
// installs it to recompute the client size and send WM_SIZE.
using TScrollBarsChanged = std::function<void(void* window)>;
WCL_API TScrollBarsChanged SetScrollBarsChangedHandler(TScrollBarsChanged handler);

}  // namespace wcl
