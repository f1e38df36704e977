#pragma once

#include <cstdint>
#include <memory>

#include <wcl/Component.h>
#include <wcl/ImageList.h>

namespace wcl {

// An image list as a component, published as "TImageList": what a tool
// bar's Images names and what a layout can hold. The images live in the
// plain TImageList it owns.
class WCL_API TImageListComponent : public TComponent {
    WCL_CLASS
  public:
    explicit TImageListComponent(TComponent* owner);
    ~TImageListComponent() override;

    TImageList& List() { return *list_; }
    const TImageList& List() const { return *list_; }

    std::int32_t Width() const { return list_->Width(); }
    std::int32_t Height() const { return list_->Height(); }
    // A new image size starts an empty list of that size.
    void SetWidth(std::int32_t width);
    void SetHeight(std::int32_t height);
    TColor BkColor() const { return list_->BkColor(); }
    void SetBkColor(TColor color) { list_->SetBkColor(color); }
    std::int32_t Count() const { return list_->Count(); }

  private:
    void Resize(std::int32_t width, std::int32_t height);
    std::unique_ptr<TImageList> list_;
};

}  // namespace wcl
