#pragma once

// Per-window state shared by painting and scroll bars (not a public header).

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <wcl/Bitmap.h>
#include <wcl/Painting.h>

namespace wcl::detail {

struct ScrollBarState {
    // A standard bar starts with the range 0 .. 100, as the window system's.
    std::int32_t Min = 0;
    std::int32_t Max = 100;
    std::uint32_t Page = 0;
    std::int32_t Pos = 0;
    std::int32_t TrackPos = 0;
    bool Visible = false;
};

struct WindowGraphics {
    TSize client;
    bool sized = false;
    // Seen on the screen: the window and every window it lies in are
    // visible. A window that nobody can see keeps no pixels and is painted
    // by nobody; what waits for it waits until it shows.
    bool shown = true;
    // The pixels last painted: made by the first paint, dropped when the
    // window is hidden. Never painted, it reads as white.
    std::unique_ptr<TBitmap> surface;
    TColorSource color;
    TPaintHandler paint;
    std::vector<TInvalidArea> invalid;
    std::array<ScrollBarState, 2> bars;
    // When it stands in the paint order: its place there (first come first).
    std::uint64_t waitingSince = 0;
};

// The state of a window, made on first use.
WindowGraphics& WindowState(void* window);
// The state of a window, or null when nothing is kept for it.
WindowGraphics* FindWindowState(void* window);

}  // namespace wcl::detail
