#pragma once

#include <cstdint>

#include <wcl/Export.h>

namespace wcl {

// System metrics at 96 pixels an inch, of the classic look that the
// library draws: the one place where the sizes of frames, captions and
// scroll bars are kept, so that client areas and pictures agree.
constexpr std::int32_t SM_CXSCREEN = 0;
constexpr std::int32_t SM_CYSCREEN = 1;
constexpr std::int32_t SM_CXVSCROLL = 2;
constexpr std::int32_t SM_CYHSCROLL = 3;
constexpr std::int32_t SM_CYCAPTION = 4;
constexpr std::int32_t SM_CXBORDER = 5;
constexpr std::int32_t SM_CYBORDER = 6;
constexpr std::int32_t SM_CXDLGFRAME = 7;
constexpr std::int32_t SM_CYDLGFRAME = 8;
constexpr std::int32_t SM_CYVTHUMB = 9;
constexpr std::int32_t SM_CXHTHUMB = 10;
constexpr std::int32_t SM_CYVSCROLL = 20;
constexpr std::int32_t SM_CXHSCROLL = 21;
constexpr std::int32_t SM_CXFRAME = 32;
constexpr std::int32_t SM_CYFRAME = 33;
constexpr std::int32_t SM_CXEDGE = 45;
constexpr std::int32_t SM_CYEDGE = 46;
constexpr std::int32_t SM_CYSMCAPTION = 51;

// The metric of index; 0 for an index the library does not keep.
WCL_API std::int32_t GetSystemMetrics(std::int32_t index);

}  // namespace wcl
