/*
 * Keeps image lists in a process-wide registry keyed by handle, where each handle is the address
 * of the ListData the registry owns. The free functions create, destroy and validate handles under
 * the registry mutex. TImageList wraps one handle and looks up its data through Find in every
 * method, doing nothing or returning a neutral value when the handle is no longer registered.
 * Images are stored as fixed-size tiles with a parallel transparency mask. Drawing either applies
 * that mask or first paints the masked pixels with the list's background colour.
 */
#include <wcl/ImageList.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <wcl/Exception.h>
#include <wcl/Graphics.h>

namespace wcl {

namespace {

struct Image {
    TBitmap pixels;
    std::vector<std::uint8_t> mask;  // nonzero: transparent
};

struct ListData {
    std::int32_t width;
    std::int32_t height;
    // With clNone, drawing uses the mask; with any other colour, that colour is painted into the
    // masked pixels.
    TColor bkColor = clNone;
    std::vector<Image> images;
};

struct Lists {
    std::mutex mutex;
    // Owns every ListData; each key equals the pointer carried by the handle.
    std::map<void*, std::unique_ptr<ListData>> byHandle;
};

// Function-local static, created on first use.
Lists& TheLists() {
    static Lists lists;
    return lists;
}

// Returns null for handles that were never created or have already been destroyed.
ListData* Find(HIMAGELIST handle) {
    auto& lists = TheLists();
    std::lock_guard lock(lists.mutex);
    auto it = lists.byHandle.find(handle);
    return it == lists.byHandle.end() ? nullptr : it->second.get();
}

}  // namespace

HIMAGELIST ImageList_Create(std::int32_t width, std::int32_t height) {
    // Each side must be in 1..TBitmap::MaxSide; otherwise no list is made and null is returned.
    if (width <= 0 || height <= 0 || width > TBitmap::MaxSide || height > TBitmap::MaxSide) return nullptr;
    auto data = std::make_unique<ListData>();
    data->width = width;
    data->height = height;
    HIMAGELIST handle = data.get();
    auto& lists = TheLists();
    std::lock_guard lock(lists.mutex);
    lists.byHandle.emplace(handle, std::move(data));
    return handle;
}

bool ImageList_Destroy(HIMAGELIST list) {
    auto& lists = TheLists();
    std::lock_guard lock(lists.mutex);
    // True only when the handle was registered, so destroying the same handle a second time
    // returns false.
    return lists.byHandle.erase(list) == 1;
}

bool ImageList_IsValid(HIMAGELIST list) { return Find(list) != nullptr; }

TImageList::TImageList(std::int32_t width, std::int32_t height) : handle_(ImageList_Create(width, height)) {
    if (!handle_) throw EInvalidOperation("Invalid image size");
}

// A list marked ShareImages is left registered for its other users.
TImageList::~TImageList() {
    if (!ShareImages) ImageList_Destroy(handle_);
}

void TImageList::SetHandle(HIMAGELIST handle) {
    if (!ImageList_IsValid(handle)) throw EInvalidOperation("Invalid image list");
    // Setting the current handle again must not destroy the list that is being kept.
    if (handle == handle_) return;
    if (!ShareImages) ImageList_Destroy(handle_);
    handle_ = handle;
}

std::int32_t TImageList::Width() const {
    ListData* data = Find(handle_);
    return data ? data->width : 0;
}

std::int32_t TImageList::Height() const {
    ListData* data = Find(handle_);
    return data ? data->height : 0;
}

std::int32_t TImageList::Count() const {
    ListData* data = Find(handle_);
    return data ? static_cast<std::int32_t>(data->images.size()) : 0;
}

TColor TImageList::BkColor() const {
    ListData* data = Find(handle_);
    return data ? data->bkColor : clNone;
}

void TImageList::SetBkColor(TColor color) {
    if (ListData* data = Find(handle_)) data->bkColor = color;
}

// Cuts the source into side-by-side tiles of the list's width, from left to right, and appends
// each tile. Returns the index of the first appended tile, or -1 if the source is narrower than
// one tile. A 50-pixel source with width 16 yields tiles at 0, 16 and 32, and the last 2 columns
// are dropped.
std::int32_t TImageList::AddMasked(const TBitmap& image, TColor maskColor) {
    ListData* data = Find(handle_);
    if (!data || image.Width() < data->width) return -1;
    auto first = static_cast<std::int32_t>(data->images.size());
    // With clNone the key is all ones, so only a pixel of exactly that value is masked.
    std::uint32_t key = maskColor == clNone ? 0xFFFFFFFFu : static_cast<std::uint32_t>(ColorToRGB(maskColor));
    for (std::int32_t left = 0; left + data->width <= image.Width(); left += data->width) {
        Image entry{TBitmap(data->width, data->height), {}};
        entry.mask.assign(static_cast<std::size_t>(data->width) * data->height, 0);
        // Rows beyond the source height are not copied and keep mask value 0.
        for (std::int32_t y = 0; y < data->height && y < image.Height(); ++y) {
            for (std::int32_t x = 0; x < data->width; ++x) {
                auto pixel = static_cast<std::uint32_t>(image.Pixel(left + x, y));
                entry.pixels.Pixels()[static_cast<std::size_t>(y) * data->width + x] = pixel;
                if (pixel == key) entry.mask[static_cast<std::size_t>(y) * data->width + x] = 1;
            }
        }
        data->images.push_back(std::move(entry));
    }
    return first;
}

std::int32_t TImageList::Add(const TBitmap& image) { return AddMasked(image, clNone); }

void TImageList::Delete(std::int32_t index) {
    ListData* data = Find(handle_);
    if (!data || index < 0 || index >= static_cast<std::int32_t>(data->images.size())) return;
    // Later images move down by one index.
    data->images.erase(data->images.begin() + index);
}

void TImageList::Clear() {
    if (ListData* data = Find(handle_)) data->images.clear();
}

void TImageList::Draw(TCanvas& canvas, std::int32_t x, std::int32_t y, std::int32_t index) const {
    ListData* data = Find(handle_);
    if (!data || index < 0 || index >= static_cast<std::int32_t>(data->images.size())) return;
    const Image& image = data->images[static_cast<std::size_t>(index)];
    TRect whole{0, 0, data->width, data->height};
    TRect dest = Bounds(x, y, data->width, data->height);
    // Without a background colour the stored mask is passed to the canvas. With one, the masked
    // pixels are filled first and the tile is drawn opaque.
    if (data->bkColor == clNone) {
        canvas.DrawBitmap(dest, image.pixels, whole, image.mask);
        return;
    }
    TBitmap composed;
    GetBitmap(index, composed);
    canvas.DrawBitmap(dest, composed, whole, {});
}

bool TImageList::GetBitmap(std::int32_t index, TBitmap& bitmap) const {
    ListData* data = Find(handle_);
    if (!data || index < 0 || index >= static_cast<std::int32_t>(data->images.size())) return false;
    const Image& image = data->images[static_cast<std::size_t>(index)];
    TBitmap result = image.pixels;
    // Masked pixels become the background colour, or white if none is set.
    auto background = static_cast<std::uint32_t>(ColorToRGB(data->bkColor == clNone ? clWhite : data->bkColor));
    for (std::size_t i = 0; i < image.mask.size(); ++i)
        if (image.mask[i]) result.Pixels()[i] = background;
    bitmap = result;
    return true;
}

}  // namespace wcl
