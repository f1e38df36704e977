// The byte histogram of the statistics beside a naive counting loop, on the
// same 256 MiB buffers (random bytes, and long runs of one value, where a
// single counter table waits on itself); and File/Statistics... run by zqhost
// on a 256 MiB file beside the histogram alone on the same bytes. After the
// usual report a summary gives each ratio and the goal it is held to.
//
//   stats_bench [--benchmark_filter=...] [--benchmark_repetitions=N]
//
// The zqhost figure needs zqhost beside this program (build/bin) and the
// plug-ins in build/plugins, as a full build leaves them. The temporary file
// goes to $TMPDIR (else /tmp).

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "../mainaddon/StatsData.h"

extern char** environ;

namespace {

constexpr std::size_t kSize = std::size_t{256} << 20;

const std::vector<std::uint8_t>& RandomBytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(kSize);
        std::uint64_t state = 0x243F6A8885A308D3u;
        for (std::size_t i = 0; i < b.size(); i += 8) {  // splitmix64
            std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
            z ^= z >> 31;
            for (int k = 0; k < 8; ++k) b[i + k] = static_cast<std::uint8_t>(z >> (8 * k));
        }
        return b;
    }();
    return bytes;
}

// Runs of 4 KiB of one value, as zero-filled or padded files have them.
const std::vector<std::uint8_t>& RepeatedBytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(kSize);
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>((i >> 12) * 7);
        return b;
    }();
    return bytes;
}

mainaddon::TByteCounts NaiveCount(std::span<const std::uint8_t> data) {
    mainaddon::TByteCounts counts{};
    for (std::uint8_t b : data) ++counts[b];
    return counts;
}

void Histogram(benchmark::State& state, const std::vector<std::uint8_t>& (*bytes)()) {
    const auto& data = bytes();
    for (auto _ : state) benchmark::DoNotOptimize(mainaddon::CountBytes(data));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

void Naive(benchmark::State& state, const std::vector<std::uint8_t>& (*bytes)()) {
    const auto& data = bytes();
    for (auto _ : state) benchmark::DoNotOptimize(NaiveCount(data));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

BENCHMARK_CAPTURE(Histogram, random, &RandomBytes)->Name("histogram/random/256MiB")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Naive, random, &RandomBytes)->Name("naive/random/256MiB")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Histogram, repeated, &RepeatedBytes)->Name("histogram/repeated/256MiB")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Naive, repeated, &RepeatedBytes)->Name("naive/repeated/256MiB")->Unit(benchmark::kMillisecond);

// The means and deviation alone (both passes), as the command runs them on bytes.
void Statistics(benchmark::State& state) {
    const auto& data = RandomBytes();
    for (auto _ : state) {
        mainaddon::TStatResults results;
        mainaddon::ComputeStatistics(data, mainaddon::dtByte, {}, results);
        benchmark::DoNotOptimize(results);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(Statistics)->Name("means and deviation/bytes/256MiB")->Unit(benchmark::kMillisecond);

// ---- the command through zqhost ----------------------------------------------

namespace fs = std::filesystem;

struct HostFolder {
    fs::path path;
    HostFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/stats-bench-XXXXXX";
        if (!mkdtemp(templ.data())) std::abort();
        path = templ;
        std::ofstream(path / "data.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(RandomBytes().data()), static_cast<std::streamsize>(kSize));
        const std::string open = "CMD.FILEOPEN([==[" + (path / "data.bin").string() + "]==])\n";
        std::ofstream(path / "idle.kxs") << open;
        std::ofstream(path / "stats.kxs") << open << "assert(MENU(\"FileStatistics\", [==["
                                          << (path / "report.rtf").string() << "]==], 1))\n";
    }
    ~HostFolder() { fs::remove_all(path); }
};

// One zqhost run of script, from start to exit; negative when it failed.
double RunZqHost(const HostFolder& folder, const std::string& script) {
    const fs::path host = fs::read_symlink("/proc/self/exe").parent_path() / "zqhost";
    std::vector<std::string> argv = {host.string(), "--settings", (folder.path / "zqhost.ini").string(), "--run",
                                     (folder.path / script).string()};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

// What the statistics command costs inside zqhost: a run that opens the file
// and runs it, less a run that only opens the file.
void CommandThroughHost(benchmark::State& state) {
    static const HostFolder folder;
    for (auto _ : state) {
        const double idle = RunZqHost(folder, "idle.kxs");
        const double work = RunZqHost(folder, "stats.kxs");
        if (idle < 0 || work < 0) {
            state.SkipWithError("zqhost failed");
            break;
        }
        state.SetIterationTime(std::max(work - idle, 1e-6));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(CommandThroughHost)->Name("statistics command through zqhost/256MiB")->UseManualTime()->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// ---- summary ------------------------------------------------------------------

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.real_accumulated_time > 0)
                rate_[run.benchmark_name()] = static_cast<double>(run.iterations) * kSize / run.real_accumulated_time;
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintSummary() const {
        struct Row {
            const char *ours, *reference;
            double goal;
        } rows[] = {
            {"histogram/random/256MiB", "naive/random/256MiB", 1.0},
            {"histogram/repeated/256MiB", "naive/repeated/256MiB", 1.0},
            {"statistics command through zqhost/256MiB", "histogram/random/256MiB", 0},
            {"means and deviation/bytes/256MiB", "histogram/random/256MiB", 0},
        };
        std::printf("\n%-44s %-26s %8s %8s %8s %s\n", "ours", "reference", "GB/s", "GB/s", "ratio", "goal");
        for (const Row& row : rows) {
            auto find = [&](const char* name) {
                auto it = rate_.lower_bound(name);
                return it != rate_.end() && it->first.starts_with(name) ? it : rate_.end();
            };
            auto a = find(row.ours), b = find(row.reference);
            if (a == rate_.end() || b == rate_.end()) continue;
            const double ratio = a->second / b->second;
            std::printf("%-44s %-26s %8.2f %8.2f %8.3f %s\n", row.ours, row.reference, a->second / 1e9,
                        b->second / 1e9, ratio,
                        row.goal > 0 ? (ratio >= row.goal ? ">= 1.0 met" : ">= 1.0 MISSED") : "(information)");
        }
    }

private:
    std::map<std::string, double> rate_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
