#pragma once

// Line clipping shared by the raster canvas and the chart (not a public header).

#include <algorithm>

namespace wcl::detail {

// Liang-Barsky: the part [t0, t1] of the segment (x, y) + t (dx, dy), t in
// [0, 1], that lies within left..right, top..bottom; false when none does.
template <typename Real>
bool ClipSegment(Real x, Real y, Real dx, Real dy, Real left, Real top, Real right, Real bottom, Real& t0, Real& t1) {
    t0 = 0;
    t1 = 1;
    auto clip = [&](Real p, Real q) {
        if (p == 0) return q >= 0;
        Real r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    return clip(-dx, x - left) && clip(dx, right - x) && clip(-dy, y - top) && clip(dy, bottom - y);
}

}  // namespace wcl::detail
