#pragma once

#include <wcl/Bitmap.h>
#include <wcl/Color.h>
#include <wcl/ImageList.h>

#include "FakeHost.h"

namespace mainaddon {

// The host's images for the standard buttons, as the dialog tests serve them:
// a green square on the transparent ground, the same picture for every button
// and both states. images must outlive the host's use of it.
inline void ServeHostButtonImages(hostapi::testing::FakeHost& host, wcl::TImageList& images) {
    wcl::TBitmap image(16, 16);
    image.Fill(wcl::clFuchsia);
    for (int y = 3; y < 13; ++y)
        for (int x = 3; x < 13; ++x) image.SetPixel(x, y, wcl::clGreen);
    images.Add(image);
    host.getCommonImage = [&images](std::int32_t, TImageListHandle* list, std::int32_t* i1, std::int32_t* i2) {
        *list = images.Handle();
        *i1 = *i2 = 0;
        return ZQ_TRUE;
    };
}

}  // namespace mainaddon
