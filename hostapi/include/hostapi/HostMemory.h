#pragma once

// Blocks that cross the boundary come from the host's heap, which the host
// offers through its export getmemmgr, so that either side may release them.
// Ordinary objects of the plug-in use the normal heap.

#include <cstddef>
#include <memory>

#include <hostapi/PluginApi.h>

namespace hostapi {

// Looks up getmemmgr in the main program once and installs the host's
// manager; without it the library keeps its own heap. Runs while the library
// loads, before the library's own start-up code.
void ShareHostMemoryManager();
// Back to the library's own manager; runs last while the library unloads.
void RestoreMemoryManager();
bool MemoryManagerShared();
bool HostHeapInstalled();

// A block of the shared heap. Sizes beyond what the boundary's 32-bit
// manager can give raise wcl::EOutOfResources.
void* HostAlloc(std::size_t size);
void* HostAllocZeroed(std::size_t size);
void HostFree(void* block) noexcept;

struct HostFreeDeleter {
    void operator()(void* block) const noexcept { HostFree(block); }
};
template <class T>
using HostBlock = std::unique_ptr<T, HostFreeDeleter>;

}  // namespace hostapi
