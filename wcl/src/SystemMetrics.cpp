/*
 * Answers system-metric queries with fixed values, a 1024 by 768 screen, one size for all
 * scroll-bar metrics and small border, edge and frame sizes, so every layout computed from them
 * comes out the same on any machine; an index not listed yields 0.
 */
#include <wcl/SystemMetrics.h>

namespace wcl {

std::int32_t GetSystemMetrics(std::int32_t index) {
    switch (index) {
        case SM_CXSCREEN:
            return 1024;
        case SM_CYSCREEN:
            return 768;
        // All six scroll-bar width, height and thumb metrics share one size.
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVTHUMB:
        case SM_CXHTHUMB:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL:
            return 17;
        // The caption bar and the line below it.
        case SM_CYCAPTION:
            return 19;
        case SM_CYSMCAPTION:
            return 15;
        case SM_CXBORDER:
        case SM_CYBORDER:
            return 1;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return 2;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return 3;
        case SM_CXFRAME:
        case SM_CYFRAME:
            return 4;
        // Unknown indexes read as 0 rather than failing.
        default:
            return 0;
    }
}

}  // namespace wcl
