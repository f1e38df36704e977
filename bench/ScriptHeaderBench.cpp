// The main plug-in's reading of a script header beside reading the same file
// whole, in the same run: a header line of 32 MiB (the reader must read all
// of it, once) and a script of one 32 MiB line of code (the reader stops
// after its first piece). The first grows with the line as the whole read
// grows with the file (a few times its cost: the line is gathered as it comes,
// its size unknown), the second costs next to nothing whatever the length.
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

std::string Path(const char* name) {
    return (fs::temp_directory_path() / ("zq-header-bench-" + std::to_string(::getpid()) + name)).string();
}

const std::string& LongHeaderLine() {
    static const std::string path = Path("-header.kxs");
    return path;
}
const std::string& LongCodeLine() {
    static const std::string path = Path("-code.kxs");
    return path;
}

void WriteFiles() {
    std::ofstream(LongHeaderLine(), std::ios::binary) << "; " << std::string(kLine, 'x') << "\nprint(1)\n";
    std::ofstream(LongCodeLine(), std::ios::binary) << "local t = {" << std::string(kLine, '1') << "}\n";
}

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
    WriteFiles();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove(LongHeaderLine(), ec);
    fs::remove(LongCodeLine(), ec);
    return 0;
}
