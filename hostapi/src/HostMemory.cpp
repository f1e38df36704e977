/*
 * Sends every block that crosses the host boundary through one memory manager. That manager is the
 * library's malloc-based one, or the host program's own when it exports getmemmgr and fills in all
 * three functions. A static object with the earliest init priority turns sharing on before the
 * other statics and restores the saved manager when it is destroyed. HostAlloc, HostAllocZeroed
 * and HostFree always use the installed manager, so a block is allocated and freed by the same
 * heap.
 */
#include <hostapi/HostMemory.h>

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include <wcl/Exception.h>

namespace hostapi {

namespace {

// A request of zero or less still gets a one-byte block.
void* OwnGetMem(std::int32_t size) { return std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1); }
std::int32_t OwnFreeMem(void* p) {
    std::free(p);
    return 0;
}
void* OwnReallocMem(void* p, std::int32_t size) {
    return std::realloc(p, size > 0 ? static_cast<std::size_t>(size) : 1);
}

constinit THostMemoryManager installed{&OwnGetMem, &OwnFreeMem, &OwnReallocMem};
constinit THostMemoryManager savedManager{};
constinit bool shared = false;
constinit bool hostHeap = false;

// The sharing must be in place before anything of the library allocates a
// block that may cross the boundary, and must end after the last is freed.
struct MemoryManagerLifetime {
    MemoryManagerLifetime() { ShareHostMemoryManager(); }
    ~MemoryManagerLifetime() { RestoreMemoryManager(); }
};
__attribute__((init_priority(101))) MemoryManagerLifetime lifetime;

}  // namespace

void ShareHostMemoryManager() {
    // Repeated calls do nothing until RestoreMemoryManager runs.
    if (shared) return;
    savedManager = installed;
    shared = true;
    // A null name opens the running program itself, where the host's exported function is looked
    // up.
    void* program = dlopen(nullptr, RTLD_NOW);
    if (!program) return;
    auto getmemmgr = reinterpret_cast<TGetMemMgr>(dlsym(program, "getmemmgr"));
    dlclose(program);
    if (!getmemmgr) return;
    THostMemoryManager host{};
    // A zero answer, or a table missing any of the three functions, keeps the library's own
    // manager.
    if (getmemmgr(&host) == 0) return;
    if (!host.GetMem || !host.FreeMem || !host.ReallocMem) return;
    installed = host;
    hostHeap = true;
}

void RestoreMemoryManager() {
    if (!shared) return;
    shared = false;
    installed = savedManager;
    hostHeap = false;
}

bool MemoryManagerShared() { return shared; }
bool HostHeapInstalled() { return hostHeap; }

void* HostAlloc(std::size_t size) {
    // The manager takes an int32 size, so larger requests raise instead of being truncated.
    if (size > static_cast<std::size_t>(INT32_MAX))
        throw wcl::EOutOfResources("A block of " + std::to_string(size) + " bytes cannot cross the host boundary");
    void* block = installed.GetMem(static_cast<std::int32_t>(size));
    if (!block) throw wcl::EOutOfResources("Out of memory");
    return block;
}

void* HostAllocZeroed(std::size_t size) {
    void* block = HostAlloc(size);
    std::memset(block, 0, size);
    return block;
}

void HostFree(void* block) noexcept {
    if (block) installed.FreeMem(block);
}

}  // namespace hostapi
