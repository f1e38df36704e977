#include "ControlLooks.h"

#include <map>

#include <wcl/Controls.h>
#include <wcl/Graphics.h>

namespace wcl::detail {

namespace {

using Look = void (*)(TControl& control, TCanvas& canvas);

const std::map<const TClassInfo*, Look>& Looks() {
    static const std::map<const TClassInfo*, Look> looks = {};
    return looks;
}

}  // namespace

bool PaintControlLook(TControl& control, TCanvas& canvas) {
    const auto& looks = Looks();
    for (const TClassInfo* c = &control.ClassInfo(); c; c = c->Parent()) {
        auto it = looks.find(c);
        if (it == looks.end()) continue;
        it->second(control, canvas);
        return true;
    }
    return false;
}

}  // namespace wcl::detail
