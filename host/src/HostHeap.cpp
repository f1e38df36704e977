#include "HostHeap.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include <hostapi/PluginApi.h>

namespace zqhost {

namespace {

// The blocks outstanding, counted by every thread for itself: a count shared
// by all would be a locked instruction at every block, and an export hands
// out and takes back several blocks a row, millions of rows. A thread's
// count is written by that thread alone (a plain store, read by others as it
// stands); a block taken in one thread and given back in another counts in
// both, which sums right. What a finished thread leaves goes to retired.
struct ThreadCounts {
    std::mutex mutex;
    std::vector<const std::atomic<long>*> live;
    long retired = 0;
};
ThreadCounts& Counts() {
    static auto* counts = new ThreadCounts;  // kept past every thread's end
    return *counts;
}

// Each thread's count: constant-initialised and trivially destroyed, so that
// the blocks' path checks no construction, and valid as long as its thread.
thread_local constinit std::atomic<long> threadCount{0};
thread_local constinit bool threadCounted = false;

// Hands a thread's count over to retired when the thread ends; blocks a
// thread still takes or gives back after that are not counted.
struct Retirer {
    ~Retirer() {
        ThreadCounts& counts = Counts();
        std::lock_guard lock(counts.mutex);
        counts.retired += threadCount.exchange(0, std::memory_order_relaxed);
        std::erase(counts.live, &threadCount);
    }
};

void CountThread() {
    thread_local Retirer retirer;
    (void)retirer;
    threadCounted = true;
    ThreadCounts& counts = Counts();
    std::lock_guard lock(counts.mutex);
    counts.live.push_back(&threadCount);
}

void Count(long delta) {
    if (!threadCounted) [[unlikely]]
        CountThread();
    threadCount.store(threadCount.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}

void* GetMem(std::int32_t size) {
    if (size < 0) return nullptr;
    void* block = std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1);
    if (block) Count(1);
    return block;
}

std::int32_t FreeMem(void* block) {
    if (!block) return 0;
    Count(-1);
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

long HeapBlocksOutstanding() {
    ThreadCounts& counts = Counts();
    std::lock_guard lock(counts.mutex);
    long sum = counts.retired;
    for (const std::atomic<long>* n : counts.live) sum += n->load(std::memory_order_relaxed);
    return sum;
}

}  // namespace zqhost

// Looked up by every plug-in in the main program while it loads.
extern "C" __attribute__((visibility("default"))) std::int32_t getmemmgr(THostMemoryManager* mgr) {
    if (!mgr) return 0;
    mgr->GetMem = &zqhost::GetMem;
    mgr->FreeMem = &zqhost::FreeMem;
    mgr->ReallocMem = &zqhost::ReallocMem;
    return 1;
}
