#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace mainaddon {

// The four hooks of one feature of the library. The file history alone
// receives the event mask in its init; the others ignore it.
struct Feature {
    std::string_view name;
    bool (*init)(std::uint8_t* eventMask);
    bool (*done)();
    bool (*loadConfig)();
    bool (*saveConfig)();
};

// The features in the order in which the library main calls them.
const std::array<Feature, 6>& Features();

}  // namespace mainaddon
