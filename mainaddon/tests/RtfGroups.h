#pragma once

#include <cstddef>
#include <string>

namespace mainaddon {

// Every "{" has its "}" and no "}" comes first; escaped braces do not count.
inline bool RtfGroupsBalanced(const std::string& rtf) {
    int depth = 0;
    for (std::size_t i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        if (rtf[i] == '{') ++depth;
        if (rtf[i] == '}' && --depth < 0) return false;
    }
    return depth == 0;
}

}  // namespace mainaddon
