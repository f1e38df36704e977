/*
 * Wraps an image list as a component whose BkColor, Height and Width are published through its
 * class info. Both size setters go through Resize, which replaces the owned list with a new one of
 * the requested size and carries over only the background colour, so images in the old list are
 * dropped.
 */
#include <wcl/ImageListComponent.h>

#include <wcl/ClassBuilder.h>
#include <wcl/Controls.h>

namespace wcl {

const TClassInfo& TImageListComponent::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TImageListComponent>("TImageList", TComponent::StaticClassInfo())
            .Property("BkColor", &TImageListComponent::BkColor, &TImageListComponent::SetBkColor,
                      &ColorTypeInfo())
            .Property("Height", &TImageListComponent::Height, &TImageListComponent::SetHeight)
            .Property("Width", &TImageListComponent::Width, &TImageListComponent::SetWidth)
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TImageListComponent)

TImageListComponent::TImageListComponent(TComponent* owner)
    : TComponent(owner), list_(std::make_unique<TImageList>()) {}

TImageListComponent::~TImageListComponent() = default;

void TImageListComponent::SetWidth(std::int32_t width) {
    Resize(width, Height());
}

void TImageListComponent::SetHeight(std::int32_t height) {
    Resize(Width(), height);
}

void TImageListComponent::Resize(std::int32_t width, std::int32_t height) {
    // Setting a side to its current value is a no-op, so it keeps the list and its images.
    if (width == Width() && height == Height()) return;
    // Made first, so that a refused size leaves the list as it was.
    auto list = std::make_unique<TImageList>(width, height);
    list->SetBkColor(list_->BkColor());
    list_ = std::move(list);
}

}  // namespace wcl
