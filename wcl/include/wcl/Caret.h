#pragma once

#include <cstdint>
#include <memory>

#include <wcl/Bitmap.h>
#include <wcl/Export.h>
#include <wcl/Geometry.h>

namespace wcl {

// The caret: one for the process, owned by a window. It starts hidden;
// every HideCaret needs a ShowCaret before it shows again.
struct TCaretInfo {
    bool Exists = false;
    void* Owner = nullptr;
    TPoint Pos;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    bool Visible = false;
    // The shape when made from a bitmap (white pixels invert the screen).
    std::shared_ptr<const TBitmap> Shape;
};

// Makes the caret for owner, destroying any earlier one. With a shape the
// size is the bitmap's and width and height are not used; without one the
// caret is a solid width x height block (a width of 0 means 1 pixel).
WCL_API bool CreateCaret(void* owner, const TBitmap* shape, std::int32_t width, std::int32_t height);
WCL_API bool DestroyCaret();
// Both refuse (false) a window that does not own the caret.
WCL_API bool ShowCaret(void* owner);
WCL_API bool HideCaret(void* owner);
WCL_API bool SetCaretPos(std::int32_t x, std::int32_t y);
WCL_API bool GetCaretPos(TPoint& pos);
WCL_API TCaretInfo GetCaretInfo();

}  // namespace wcl
