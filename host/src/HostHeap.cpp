#include "HostHeap.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <hostapi/PluginApi.h>

namespace zqhost {

namespace {

constinit std::atomic<long> outstanding{0};

void* GetMem(std::int32_t size) {
    if (size < 0) return nullptr;
    void* block = std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1);
    if (block) ++outstanding;
    return block;
}

std::int32_t FreeMem(void* block) {
    if (!block) return 0;
    --outstanding;
    std::free(block);
    return 0;
}

void* ReallocMem(void* block, std::int32_t size) {
    if (size < 0) return nullptr;
    if (!block) return GetMem(size);
    return std::realloc(block, size > 0 ? static_cast<std::size_t>(size) : 1);
}

}  // namespace

void* HeapAlloc(std::size_t size) {
    if (size > static_cast<std::size_t>(INT32_MAX)) throw std::bad_alloc();
    void* block = GetMem(static_cast<std::int32_t>(size));
    if (!block) throw std::bad_alloc();
    return block;
}

void HeapFree(void* block) noexcept { FreeMem(block); }

long HeapBlocksOutstanding() { return outstanding; }

}  // namespace zqhost

// Looked up by every plug-in in the main program while it loads.
extern "C" __attribute__((visibility("default"))) std::int32_t getmemmgr(THostMemoryManager* mgr) {
    if (!mgr) return 0;
    mgr->GetMem = &zqhost::GetMem;
    mgr->FreeMem = &zqhost::FreeMem;
    mgr->ReallocMem = &zqhost::ReallocMem;
    return 1;
}
