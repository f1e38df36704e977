// Loading a large document into the hex editor's data beside two references
// on the same warm file in the same run: reading it through a small buffer
// (what `cat FILE > /dev/null` costs: the copy out of the page cache, no new
// memory) and the load as it was before, into ordinary 4 KiB pages grown per
// 16 MiB read. The load has to copy the file and fault its memory in, so the
// small-buffer read is the floor it is measured against.
//
// The files go to $TMPDIR (else /tmp) and are removed at the end. Run with
// --benchmark_min_time=... as usual; each iteration frees what it loaded.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "KXHexEditor.h"

namespace {

// One warm file of each size, made on first use and removed at exit.
class BenchFiles {
public:
    ~BenchFiles() {
        for (auto& [size, file] : files_) {
            ::close(file.fd);
            ::unlink(file.path.c_str());
        }
    }
    int Get(std::int64_t size) {
        auto found = files_.find(size);
        if (found != files_.end()) return found->second.fd;
        const char* dir = std::getenv("TMPDIR");
        std::string path = std::string(dir && *dir ? dir : "/tmp") + "/kxloadbenchXXXXXX";
        const int fd = ::mkstemp(path.data());
        if (fd < 0) throw std::runtime_error("cannot create " + path);
        std::vector<char> block(std::size_t{1} << 20);
        std::uint32_t x = 1;
        for (std::int64_t done = 0; done < size; done += static_cast<std::int64_t>(block.size())) {
            for (char& c : block) c = static_cast<char>((x = x * 1664525u + 1013904223u) >> 24);
            if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
                throw std::runtime_error("cannot write " + path);
        }
        files_[size] = {path, fd};
        return fd;
    }

private:
    struct File {
        std::string path;
        int fd = -1;
    };
    std::map<std::int64_t, File> files_;
};

BenchFiles& Files() {
    static BenchFiles files;
    return files;
}

std::int64_t SizeOf(const benchmark::State& state) { return state.range(0) << 20; }

void BM_ReadThroughSmallBuffer(benchmark::State& state) {
    const int fd = Files().Get(SizeOf(state));
    std::vector<char> buffer(std::size_t{128} << 10);
    for (auto _ : state) {
        std::int64_t at = 0;
        for (ssize_t n; (n = ::pread(fd, buffer.data(), buffer.size(), at)) > 0;) at += n;
        benchmark::DoNotOptimize(at);
    }
    state.SetBytesProcessed(state.iterations() * SizeOf(state));
}

// The load before huge pages: a reservation of 4 KiB pages grown with mremap
// per 16 MiB chunk, each chunk read into place.
void BM_LoadInto4KiBPages(benchmark::State& state) {
    const int fd = Files().Get(SizeOf(state));
    constexpr std::size_t kChunk = std::size_t{16} << 20;
    for (auto _ : state) {
        void* memory = nullptr;
        std::size_t capacity = 0, at = 0;
        for (;;) {
            const std::size_t grown = capacity + kChunk;
            memory = memory ? ::mremap(memory, capacity, grown, MREMAP_MAYMOVE)
                            : ::mmap(nullptr, grown, PROT_READ | PROT_WRITE,
                                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (memory == MAP_FAILED) throw std::bad_alloc();
            capacity = grown;
            const ssize_t n = ::pread(fd, static_cast<char*>(memory) + at, kChunk, static_cast<off_t>(at));
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        benchmark::DoNotOptimize(at);
        ::munmap(memory, capacity);
    }
    state.SetBytesProcessed(state.iterations() * SizeOf(state));
}

void BM_LoadFromFile(benchmark::State& state) {
    const int fd = Files().Get(SizeOf(state));
    for (auto _ : state) {
        kxcontrol::TKXHMemoryStream data;
        data.LoadFromFile(fd, "bench");
        benchmark::DoNotOptimize(data.Memory());
    }
    state.SetBytesProcessed(state.iterations() * SizeOf(state));
}

// Sizes in MiB.
BENCHMARK(BM_ReadThroughSmallBuffer)->Arg(64)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadInto4KiBPages)->Arg(64)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadFromFile)->Arg(64)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
