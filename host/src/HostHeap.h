#pragma once

#include <cstddef>

namespace zqhost {

// The heap that the host shares with its plug-ins through getmemmgr. Every
// block that crosses the boundary comes from it, so the host can tell at the
// end whether any was lost.
void* HeapAlloc(std::size_t size);
void HeapFree(void* block) noexcept;
long HeapBlocksOutstanding();

}  // namespace zqhost
