// The main plug-in's reading of a script header beside reading the same file
// whole, in the same run: a header line of 32 MiB (the reader must read all
// of it, once) and a script of one 32 MiB line of code (the reader stops
// after its first piece). The first should cost about what the whole read
// costs, the second next to nothing.
//
//   script_header_bench [--benchmark_filter=...]
//
// The temporary files go to $TMPDIR (else /tmp).

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <benchmark/benchmark.h>
#include <wcl/RegularFile.h>

#include "../mainaddon/uScriptHeader.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLine = std::size_t{32} << 20;

const std::string& File(const char* name, const std::string& start) {
    static std::string paths[2];
    std::string& path = paths[start.empty() ? 0 : 1];
    if (path.empty()) {
        path = (fs::temp_directory_path() / (std::string("zq-header-bench-") + std::to_string(::getpid()) + name))
                   .string();
        std::ofstream(path, std::ios::binary) << start << std::string(kLine, 'x') << "\nprint(1)\n";
    }
    return path;
}

const std::string& LongHeaderLine() { return File("-header.kxs", "; "); }
const std::string& LongCodeLine() { return File("-code.kxs", ""); }

void BM_ReadWholeFile(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(wcl::ReadRegularFile(LongHeaderLine()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLine));
}

void BM_HeaderOfALongHeaderLine(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(mainaddon::ReadScriptHeaderLines(LongHeaderLine(), 3));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLine));
}

void BM_HeaderOfALongCodeLine(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(mainaddon::ReadScriptHeaderLines(LongCodeLine(), 3));
}

BENCHMARK(BM_ReadWholeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaderOfALongHeaderLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeaderOfALongCodeLine)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove(LongHeaderLine(), ec);
    fs::remove(LongCodeLine(), ec);
    return 0;
}
