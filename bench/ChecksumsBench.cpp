// Throughput of the checksum engines beside a reference, on the same random
// buffers (1 MiB, which stays in cache, and 256 MiB, which does not) in one
// run; and FILE4CRC32 run by zqhost on a 512 MiB file beside the engine alone
// on the same bytes. After the usual report a summary gives each ratio and the
// goal it is held to.
//
//   checksums_bench [--benchmark_filter=...] [--benchmark_repetitions=N]
//
// The zqhost figure needs zqhost beside this program (build/bin) and the
// plug-ins in build/plugins, as a full build leaves them; without zqhost that
// row is left out. The temporary file goes to $TMPDIR (else /tmp).

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <checksums/Crc16.h>
#include <checksums/Crc32.h>
#include <checksums/TMd5.h>

#include "Crc32Paths.h"
#include "../checksums/StreamRange.h"

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kSizes[] = {1 * kMiB, 256 * kMiB};

const std::vector<std::uint8_t>& RandomBuffer() {
    static const std::vector<std::uint8_t> buffer = [] {
        std::vector<std::uint8_t> bytes(kSizes[1]);
        std::uint64_t state = 0x243F6A8885A308D3u;
        for (std::size_t i = 0; i < bytes.size(); i += 8) {  // splitmix64
            std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
            z ^= z >> 31;
            for (int k = 0; k < 8; ++k) bytes[i + k] = static_cast<std::uint8_t>(z >> (8 * k));
        }
        return bytes;
    }();
    return buffer;
}

// ---- the contenders; each answers its checksum as a 64-bit number or the digest's first 8 bytes

std::uint64_t OursCrc32(Bytes bytes) {
    return checksums::Crc32Final(checksums::Crc32Update(checksums::Crc32Init(), bytes));
}

std::uint64_t OursCrc32TablePath(Bytes bytes) {
    return checksums::Crc32Final(checksums::Crc32Table(checksums::Crc32Init(), bytes));
}

std::uint64_t ZlibCrc32(Bytes bytes) { return crc32_z(0, bytes.data(), bytes.size()); }

std::uint64_t OursCrc16(Bytes bytes) {
    return checksums::Crc16Final(checksums::Crc16Update(checksums::Crc16Init(), bytes));
}

// CRC-16/MODBUS the plain way: one table look-up a byte.
std::uint64_t OneByteTableCrc16(Bytes bytes) {
    static constexpr auto kTable = [] {
        std::array<std::uint16_t, 256> table{};
        for (unsigned byte = 0; byte < 256; ++byte) {
            unsigned crc = byte;
            for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? (crc >> 1) ^ 0xA001u : crc >> 1;
            table[byte] = static_cast<std::uint16_t>(crc);
        }
        return table;
    }();
    std::uint16_t crc = 0xFFFF;
    for (std::uint8_t byte : bytes)
        crc = static_cast<std::uint16_t>(kTable[(crc ^ byte) & 0xFF] ^ (crc >> 8));
    return crc;
}

std::uint64_t FirstEightBytes(const std::uint8_t* digest) {
    std::uint64_t value = 0;
    for (int k = 0; k < 8; ++k) value = value << 8 | digest[k];
    return value;
}

std::uint64_t OursMd5(Bytes bytes) {
    checksums::TMd5 md5;
    md5.AddBuffer(bytes);
    return FirstEightBytes(md5.Finish().data());
}

std::uint64_t OpenSslMd5(Bytes bytes) {
    struct ContextDeleter {
        void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
    };
    struct MdDeleter {
        void operator()(EVP_MD* md) const { EVP_MD_free(md); }
    };
    // Fetched once, so each round measures hashing rather than the provider look-up.
    static const std::unique_ptr<EVP_MD, MdDeleter> md5(EVP_MD_fetch(nullptr, "MD5", nullptr));
    static const std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    std::uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (!md5 || !context || !EVP_DigestInit_ex2(context.get(), md5.get(), nullptr) ||
        !EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) ||
        !EVP_DigestFinal_ex(context.get(), digest, &length) || length != 16) {
        std::fprintf(stderr, "OpenSSL's MD5 failed\n");
        std::exit(1);
    }
    return FirstEightBytes(digest);
}

using Contender = std::uint64_t (*)(Bytes);

struct Comparison {
    std::string engine;
    std::string ours;
    Contender oursRun;
    std::string reference;
    Contender referenceRun;
    double goal;  // the least ratio ours / reference aimed at; 0 for a figure given for information
};

const std::vector<Comparison>& Comparisons() {
    static const std::vector<Comparison> comparisons = {
        {"CRC-32", "ours", OursCrc32, "zlib crc32", ZlibCrc32, 1.0},
        {"CRC-32", "ours, table path", OursCrc32TablePath, "zlib crc32", ZlibCrc32, 0.0},
        {"MD5", "ours", OursMd5, "OpenSSL EVP", OpenSslMd5, 0.95},
        {"CRC-16", "ours", OursCrc16, "one-byte table", OneByteTableCrc16, 4.0},
    };
    return comparisons;
}

std::string SizeName(std::size_t size) { return std::to_string(size / kMiB) + "MiB"; }

std::string BenchmarkName(const std::string& engine, const std::string& who, std::size_t size) {
    // Appended piece by piece: g++ 12 at -O3 sees a false overlap in a chain of operator+.
    std::string name = engine;
    name += '/';
    name += who;
    name += '/';
    name += SizeName(size);
    return name;
}

// ---- the figure through the host: FILE4CRC32 run by zqhost on a 512 MiB file

constexpr std::size_t kHostFileSize = 512 * kMiB;
const std::string kThroughHost = "CRC-32/FILE4CRC32 through zqhost/512MiB";
const std::string kEngineAlone = "CRC-32/engine alone/512MiB";
const std::string kEngineReadingFile = "CRC-32/engine reading the file/512MiB";
constexpr double kThroughHostGoal = 0.8;

extern "C" char** environ;

// The file's bytes: the random buffer twice.
std::uint32_t EngineCrc32OfHostFile() {
    const Bytes half(RandomBuffer());
    std::uint32_t crc = checksums::Crc32Init();
    for (int i = 0; i < 2; ++i) crc = checksums::Crc32Update(crc, half);
    return checksums::Crc32Final(crc);
}

// The file read by this program itself, in blocks of the size that the
// plug-in asks zqhost for, straight into the engine: the page-cache copy that
// every reader of a file pays, without the host between.
std::uint32_t EngineCrc32ReadingFile(const std::filesystem::path& path) {
    static std::vector<std::uint8_t> buffer(checksums::StreamBlockSize);
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    std::uint32_t crc = checksums::Crc32Init();
    for (off_t at = 0;;) {
        const ssize_t n = pread(fd, buffer.data(), buffer.size(), at);
        if (n <= 0) break;
        crc = checksums::Crc32Update(crc, Bytes(buffer.data(), static_cast<std::size_t>(n)));
        at += n;
    }
    close(fd);
    return checksums::Crc32Final(crc);
}

// A temporary folder holding the 512 MiB file, the scripts, zqhost's settings
// and its output; removed with everything in it.
class HostRunFolder {
public:
    HostRunFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/checksums-bench-XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        path_ = pattern;
        try {
            Fill();
        } catch (...) {
            Remove();
            throw;
        }
    }
    ~HostRunFolder() { Remove(); }
    HostRunFolder(const HostRunFolder&) = delete;
    HostRunFolder& operator=(const HostRunFolder&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    void Fill() const {
        std::ofstream file(path_ / "data.bin", std::ios::binary);
        const auto& half = RandomBuffer();
        for (int i = 0; i < 2; ++i)
            file.write(reinterpret_cast<const char*>(half.data()), static_cast<std::streamsize>(half.size()));
        if (!file.flush()) throw std::runtime_error("cannot write the 512 MiB file into " + path_.string());
        // Both scripts make the same variables; only the first computes.
        const std::string data = "[[" + (path_ / "data.bin").string() + "]]";
        const std::string setup = "local name, start, count, crc = Var(" + data + "), Var(0), Var(-1), Var(0)\n";
        WriteText("crc.kxs", setup + "FILE4CRC32(name, start, count, crc)\nprint('crc=' .. crc.value)\n");
        WriteText("idle.kxs", setup + "print('crc=' .. crc.value)\n");
    }
    void WriteText(const std::string& name, const std::string& text) const {
        if (!(std::ofstream(path_ / name) << text)) throw std::runtime_error("cannot write " + name);
    }
    void Remove() const {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::filesystem::path path_;
};

// zqhost of this build: beside this program, with the plug-ins that the build
// puts into ../plugins (zqhost's own default).
std::optional<std::filesystem::path> ZqHostBesideUs() {
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::nullopt;
    auto host = self.parent_path() / "zqhost";
    if (access(host.c_str(), X_OK) != 0) return std::nullopt;
    return host;
}

struct HostRun {
    double seconds = 0;
    std::string output;  // stdout and stderr together
    bool ok = false;
};

// One zqhost process running script, timed from start to exit (wall clock).
HostRun RunZqHost(const std::filesystem::path& host, const HostRunFolder& folder, const std::string& script) {
    const std::string outputPath = (folder / "output.txt").string();
    std::vector<std::string> argv = {host.string(), "--settings", (folder / "zqhost.ini").string(), "--run",
                                     (folder / script).string()};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    HostRun run;
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        run.output = "cannot start " + host.string();
        return run;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::ifstream output(outputPath);
    run.output.assign(std::istreambuf_iterator<char>(output), std::istreambuf_iterator<char>());
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// What a FILE4CRC32 call costs inside zqhost: the file stream opened by its
// path, read block by block from the page cache into the plug-in, progress
// told, the CRC taken and stored. Process start, plug-in loading and Lua are
// timed by a run of the same script without the call and taken off.
void RegisterThroughHost(const std::filesystem::path& host, const HostRunFolder& folder) {
    benchmark::RegisterBenchmark(kThroughHost.c_str(), [&host, &folder](benchmark::State& state) {
        for (auto _ : state) {
            const HostRun idle = RunZqHost(host, folder, "idle.kxs");
            const HostRun work = RunZqHost(host, folder, "crc.kxs");
            if (!idle.ok || !work.ok) {
                state.SkipWithError("zqhost failed");
                break;
            }
            state.SetIterationTime(std::max(work.seconds - idle.seconds, 1e-6));
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kHostFileSize));
    })->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(kEngineReadingFile.c_str(), [&folder](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(EngineCrc32ReadingFile(folder / "data.bin"));
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kHostFileSize));
    })->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(kEngineAlone.c_str(), [](benchmark::State& state) {
        for (auto _ : state) benchmark::DoNotOptimize(EngineCrc32OfHostFile());
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kHostFileSize));
    })->UseRealTime()->Unit(benchmark::kMillisecond);
}

// zqhost's answer and the file read here must be the engine's before their
// times mean anything. This also brings the file into the page cache.
bool HostAgrees(const std::filesystem::path& host, const HostRunFolder& folder) {
    const std::uint32_t crc = EngineCrc32OfHostFile();
    if (EngineCrc32ReadingFile(folder / "data.bin") != crc) {
        std::fprintf(stderr, "the 512 MiB file does not hold the bytes it was written with\n");
        return false;
    }
    const HostRun run = RunZqHost(host, folder, "crc.kxs");
    const std::string expected = "crc=" + std::to_string(crc) + "\n";
    if (run.ok && run.output.find(expected) != std::string::npos) return true;
    std::fprintf(stderr, "zqhost's FILE4CRC32 does not give %s; its output:\n%s\n", expected.c_str(),
                 run.output.c_str());
    return false;
}

// Ours and the reference must agree before their speeds mean anything.
bool ResultsAgree() {
    const Bytes all(RandomBuffer());
    bool agree = true;
    for (const auto& comparison : Comparisons())
        for (std::size_t size : kSizes)
            if (comparison.oursRun(all.first(size)) != comparison.referenceRun(all.first(size))) {
                std::fprintf(stderr, "%s (%s) differs from %s on %s\n", comparison.engine.c_str(),
                             comparison.ours.c_str(), comparison.reference.c_str(), SizeName(size).c_str());
                agree = false;
            }
    return agree;
}

void Register(const std::string& name, Contender run, std::size_t size) {
    benchmark::RegisterBenchmark(name.c_str(), [run, size](benchmark::State& state) {
        const Bytes bytes = Bytes(RandomBuffer()).first(size);
        for (auto _ : state) benchmark::DoNotOptimize(run(bytes));
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    })->UseRealTime()->Unit(benchmark::kMillisecond);
}

// Keeps each benchmark's throughput (bytes a second, over its repetitions) for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.real_accumulated_time <= 0)
                continue;
            const std::size_t size = SizeOf(run.run_name.function_name);
            auto& [bytes, seconds] = totals_[run.run_name.function_name];
            bytes += static_cast<double>(run.iterations) * static_cast<double>(size);
            seconds += run.real_accumulated_time;
        }
    }

    void PrintSummary() const {
        std::printf("\n%-8s %-7s %-18s %12s   %-16s %12s %9s %8s\n", "engine", "size", "ours", "GB/s",
                    "reference", "GB/s", "ratio", "goal");
        for (const auto& comparison : Comparisons())
            for (std::size_t size : kSizes) {
                const double ours = Rate(BenchmarkName(comparison.engine, comparison.ours, size));
                const double reference = Rate(BenchmarkName(comparison.engine, comparison.reference, size));
                if (ours <= 0 || reference <= 0) continue;  // filtered out of this run
                const double ratio = ours / reference;
                std::string goal = "-";
                if (comparison.goal > 0) {
                    char text[32];
                    std::snprintf(text, sizeof text, ">= %.2f %s", comparison.goal,
                                  ratio >= comparison.goal ? "met" : "MISSED");
                    goal = text;
                }
                std::printf("%-8s %-7s %-18s %12.2f   %-16s %12.2f %9.2f   %s\n", comparison.engine.c_str(),
                            SizeName(size).c_str(), comparison.ours.c_str(), ours / 1e9,
                            comparison.reference.c_str(), reference / 1e9, ratio, goal.c_str());
            }
        const double throughHost = Rate(kThroughHost);
        for (const auto& [reference, label] :
             {std::pair{kEngineAlone, "engine alone"}, std::pair{kEngineReadingFile, "engine+pread"}}) {
            const double rate = Rate(reference);
            if (throughHost <= 0 || rate <= 0) continue;
            const double ratio = throughHost / rate;
            std::printf("%-8s %-7s %-18s %12.2f   %-16s %12.2f %9.2f   >= %.2f %s\n", "CRC-32",
                        SizeName(kHostFileSize).c_str(), "zqhost FILE4CRC32", throughHost / 1e9, label, rate / 1e9,
                        ratio, kThroughHostGoal, ratio >= kThroughHostGoal ? "met" : "MISSED");
        }
    }

private:
    static std::size_t SizeOf(const std::string& name) {
        for (std::size_t size : {kSizes[0], kSizes[1], kHostFileSize})
            if (name.ends_with(SizeName(size))) return size;
        return 0;
    }

    double Rate(const std::string& name) const {
        const auto found = totals_.find(name);
        if (found == totals_.end() || found->second.second <= 0) return 0;
        return found->second.first / found->second.second;
    }

    std::map<std::string, std::pair<double, double>> totals_;  // bytes, seconds
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!ResultsAgree()) return 1;
    std::printf("CRC-32 path for long input: %s\n",
                checksums::Crc32FoldAvailable() ? "carry-less multiplication folding" : "sliced table");

    // Ours and its reference next to each other, size by size, so both meet the same machine state.
    std::map<std::string, bool> registered;
    for (std::size_t size : kSizes)
        for (const auto& comparison : Comparisons())
            for (const auto& [who, run] : {std::pair{comparison.ours, comparison.oursRun},
                                           std::pair{comparison.reference, comparison.referenceRun}}) {
                const std::string name = BenchmarkName(comparison.engine, who, size);
                if (!registered[name]) Register(name, run, size);
                registered[name] = true;
            }

    // The figure through the host comes last: it needs the 512 MiB file, which
    // stays while the benchmarks run.
    const auto host = ZqHostBesideUs();
    std::unique_ptr<HostRunFolder> folder;
    if (host) {
        try {
            folder = std::make_unique<HostRunFolder>();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        if (!HostAgrees(*host, *folder)) return 1;
        RegisterThroughHost(*host, *folder);
    } else {
        std::fprintf(stderr, "no zqhost beside this program: the figure through the host is left out\n");
    }

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
