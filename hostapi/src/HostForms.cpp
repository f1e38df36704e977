/*
 * Connects the library's forms and buttons to the host. Window placement is saved and restored
 * under each form's name. SetButtonGlyph fetches a pair of images from the host's common image
 * list and joins them into one bitmap holding two glyphs. The host's list is wrapped only while
 * the two images are copied, and the joined glyph goes to bit buttons or speed buttons; any other
 * control is left as it was.
 */
#include <hostapi/HostForms.h>

#include <memory>

#include <hostapi/HostUi.h>
#include <hostapi/Plugin.h>
#include <wcl/Bitmap.h>
#include <wcl/Buttons.h>
#include <wcl/Forms.h>
#include <wcl/ImageList.h>

namespace hostapi {

void RestoreFormPlacement(wcl::TCustomForm& form) { RestoreWindow(form.Handle(), form.Name()); }

void SaveFormPlacement(wcl::TCustomForm& form) {
    SaveWindow(form.Handle(), form.Name(), static_cast<std::int32_t>(form.WindowState()), form.Visible());
}

namespace {

// The host's list with a magenta background while its images are copied,
// and without one again afterwards, however the copying ends.
class BorrowedImageList {
public:
    explicit BorrowedImageList(TImageListHandle handle) {
        list_.ShareImages = true;
        list_.SetHandle(handle);
        list_.SetBkColor(wcl::clFuchsia);
    }
    // Runs on every exit from the copying block, including the early return when a copy fails.
    ~BorrowedImageList() { list_.SetBkColor(wcl::clNone); }
    BorrowedImageList(const BorrowedImageList&) = delete;
    BorrowedImageList& operator=(const BorrowedImageList&) = delete;
    bool Copy(std::int32_t index, wcl::TBitmap& bitmap) const { return list_.GetBitmap(index, bitmap); }

private:
    wcl::TImageList list_;
};

// Copies pixel by pixel with the left edge shifted by left; rows are clipped to the shorter of the
// two heights.
void Paste(const wcl::TBitmap& from, wcl::TBitmap& to, std::int32_t left) {
    for (std::int32_t y = 0; y < from.Height() && y < to.Height(); ++y)
        for (std::int32_t x = 0; x < from.Width(); ++x) to.SetPixel(left + x, y, from.Pixel(x, y));
}

}  // namespace

void SetButtonGlyph(wcl::TControl& button, std::int32_t imageId) {
    if (!HostServices.GetCommonImage) return;
    TImageListHandle handle = nullptr;
    std::int32_t index1 = -1, index2 = -1;
    if (!HostServices.GetCommonImage(PluginHandle, imageId, &handle, &index1, &index2)) return;
    if (!wcl::ImageList_IsValid(handle)) return;  // nothing usable: the button keeps its glyph

    wcl::TBitmap normal, disabled;
    {
        BorrowedImageList list(handle);
        // If either image is missing, no glyph is built at all.
        if (!list.Copy(index1, normal) || !list.Copy(index2, disabled)) return;
    }
    // The two images sit side by side: two 16-pixel-wide images give a 32-wide glyph with the
    // disabled one starting at x 16, and the height is the disabled image's.
    auto glyph = std::make_shared<wcl::TBitmap>(normal.Width() + disabled.Width(), disabled.Height());
    // Fuchsia fills any part that the pasted images do not cover.
    glyph->Fill(wcl::clFuchsia);
    Paste(normal, *glyph, 0);
    Paste(disabled, *glyph, normal.Width());

    if (auto* bitBtn = dynamic_cast<wcl::TBitBtn*>(&button)) {
        bitBtn->SetGlyph(glyph);
        // Two glyphs tell the button that the bitmap holds a normal image and a disabled one.
        bitBtn->SetNumGlyphs(2);
    } else if (auto* speedButton = dynamic_cast<wcl::TSpeedButton*>(&button)) {
        speedButton->SetGlyph(glyph);
        speedButton->SetNumGlyphs(2);
    }
}

}  // namespace hostapi
