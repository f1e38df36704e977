#pragma once

#include <cstdint>

#include <wcl/Bitmap.h>
#include <wcl/Color.h>
#include <wcl/Export.h>

namespace wcl {

class TCanvas;

// An image list of the process: images of one size, each with its mask.
// The handle is pointer-sized; a handle that names no list (never made, or
// destroyed) is refused by every function, never dereferenced.
using HIMAGELIST = void*;

WCL_API HIMAGELIST ImageList_Create(std::int32_t width, std::int32_t height);
WCL_API bool ImageList_Destroy(HIMAGELIST list);
WCL_API bool ImageList_IsValid(HIMAGELIST list);

// An image list object over a handle. It makes its own list, or wraps one
// that another module owns: with ShareImages set, destroying the object
// leaves the list alive.
class WCL_API TImageList {
public:
    explicit TImageList(std::int32_t width = 16, std::int32_t height = 16);
    ~TImageList();
    TImageList(const TImageList&) = delete;
    TImageList& operator=(const TImageList&) = delete;

    HIMAGELIST Handle() const { return handle_; }
    // Takes another list (its size comes with it); the list held before is
    // destroyed unless shared. An invalid handle raises EInvalidOperation.
    void SetHandle(HIMAGELIST handle);
    bool ShareImages = false;

    std::int32_t Width() const;
    std::int32_t Height() const;
    std::int32_t Count() const;

    // The colour that masked pixels are drawn in; clNone draws them
    // transparent. The setting belongs to the list, so every wrapper sees it.
    TColor BkColor() const;
    void SetBkColor(TColor color);

    // Adds one image per Width() columns of image (a strip adds several);
    // pixels of maskColor become transparent. Answers the first new index, or
    // -1 when the image is narrower than one image.
    std::int32_t AddMasked(const TBitmap& image, TColor maskColor);
    // As AddMasked, without transparent pixels.
    std::int32_t Add(const TBitmap& image);
    void Delete(std::int32_t index);
    void Clear();

    // Draws image index with its top-left corner at (x, y). An index outside
    // the list draws nothing.
    void Draw(TCanvas& canvas, std::int32_t x, std::int32_t y, std::int32_t index) const;
    // The image's pixels, masked ones in the background colour (white for
    // clNone); false for an index outside the list.
    bool GetBitmap(std::int32_t index, TBitmap& bitmap) const;

private:
    HIMAGELIST handle_ = nullptr;
};

}  // namespace wcl
