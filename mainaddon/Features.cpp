#include "Features.h"

namespace mainaddon {

namespace {

// Features that have no code of their own yet take part with answers that
// let the library start and stop like a complete one.
bool Accept(std::uint8_t*) { return true; }
bool Succeed() { return true; }

}  // namespace

const std::array<Feature, 6>& Features() {
    static const std::array<Feature, 6> features{{
        {"user tools", &Accept, &Succeed, &Succeed, &Succeed},
        {"file statistics", &Accept, &Succeed, &Succeed, &Succeed},
        {"export and import", &Accept, &Succeed, &Succeed, &Succeed},
        {"file history", &Accept, &Succeed, &Succeed, &Succeed},
        {"custom character table", &Accept, &Succeed, &Succeed, &Succeed},
        {"Tools/Scripts menu", &Accept, &Succeed, &Succeed, &Succeed},
    }};
    return features;
}

}  // namespace mainaddon
