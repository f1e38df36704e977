#pragma once

#include <cstdint>
#include <memory>

#include <wcl/ImageList.h>

namespace zqhost {

// The host's common button images, each in two looks (normal, disabled) in
// one image list of 16 x 16 images, for the plug-ins' dialog buttons.
class CommonImages {
public:
    CommonImages();
    // False for an id the host has no image for.
    bool Find(std::int32_t imageId, wcl::HIMAGELIST& list, std::int32_t& normal, std::int32_t& disabled) const;

private:
    wcl::TImageList list_{16, 16};
    std::int32_t first_[16] = {};
};

}  // namespace zqhost
