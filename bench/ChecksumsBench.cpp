// Throughput of the checksum engines beside a reference, on the same random
// buffers (1 MiB, which stays in cache, and 256 MiB, which does not) in one
// run. After the usual report a summary gives each engine's ratio to its
// reference and the goal it is held to.
//
//   checksums_bench [--benchmark_filter=...] [--benchmark_repetitions=N]

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <checksums/Crc16.h>
#include <checksums/Crc32.h>
#include <checksums/TMd5.h>

#include "Crc32Paths.h"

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

// The figure through the host (zqhost running FILE4MD5, FILE4CRC32 and
// FILE4CRC16 on a 512 MiB file) is measured on its own once the plug-in exists;
// it belongs beside these as a fourth row of the summary.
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
    }

private:
    static std::size_t SizeOf(const std::string& name) {
        for (std::size_t size : kSizes)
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

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}
