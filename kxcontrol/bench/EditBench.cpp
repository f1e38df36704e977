// One edit in a 256 MiB document, recorded for undo, at its start, middle
// and end: an insert or a delete costs one move of the bytes after it (so
// the start is the dearest and the end the cheapest), an overwrite costs the
// same everywhere. The change marks span the whole document, so that
// keeping them in step is measured too.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include <wcl/FontMetrics.h>

#include "KXHexEditor.h"

namespace {

using kxcontrol::TKXHexEditor;

constexpr std::int64_t kSize = std::int64_t{256} << 20;

wcl::TComponentPtr<TKXHexEditor> Document() {
    wcl::SetFontMetrics(std::make_shared<wcl::TFixedFontMetrics>());
    auto editor = wcl::MakeComponent<TKXHexEditor>();
    editor->NewData("bench");
    editor->DataStorage().SetSize(kSize);
    // Written, so that every page is real memory and a move really moves.
    std::memset(editor->DataPointer(), 0x5A, static_cast<std::size_t>(kSize));
    editor->UpdateRowCount();
    editor->SetChanged(kSize - 1, true);
    return editor;
}

// 0: start, 1: middle, 2: end (the last byte).
std::int64_t At(const TKXHexEditor& editor, std::int64_t where) {
    const std::int64_t size = editor.GetDataSize();
    return where == 0 ? 0 : where == 1 ? size / 2 : size - 1;
}

void BM_InsertByte(benchmark::State& state) {
    auto editor = Document();
    const std::uint8_t byte = 1;
    for (auto _ : state) editor->InsertBuffer(&byte, 1, At(*editor, state.range(0)), "", false);
}

void BM_DeleteByte(benchmark::State& state) {
    auto editor = Document();
    for (auto _ : state) {
        state.PauseTiming();
        editor->ResetSelection(false);
        editor->SeekPosition(At(*editor, state.range(0)), 0);
        state.ResumeTiming();
        editor->DeleteAtCaret(false);
    }
}

void BM_OverwriteByte(benchmark::State& state) {
    auto editor = Document();
    const std::int64_t position = At(*editor, state.range(0));
    std::uint8_t value = 0;
    for (auto _ : state) {
        editor->ChangeByte(editor->GetByte(position), ++value, position, 0, 2);
    }
}

// Resident memory of the process in MiB.
double ResidentMiB() {
    long pages = 0, resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// A mark on the last byte of a 1 GiB document that was never written (so
// the data costs nothing): the marks span the document, and what they add
// to resident memory is the counter marks_MiB (one page, a huge one where
// the system has them; not 1/8 of the size).
void BM_MarkLastByteOf1GiB(benchmark::State& state) {
    wcl::SetFontMetrics(std::make_shared<wcl::TFixedFontMetrics>());
    constexpr std::int64_t kLarge = std::int64_t{1} << 30;
    double added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto editor = wcl::MakeComponent<TKXHexEditor>();
        editor->NewData("bench");
        editor->DataStorage().SetSize(kLarge);
        editor->UpdateRowCount();
        const double before = ResidentMiB();
        state.ResumeTiming();
        editor->SetChanged(kLarge - 1, true);
        benchmark::DoNotOptimize(editor->IsChanged(kLarge - 1));
        state.PauseTiming();
        added = ResidentMiB() - before;
        editor.reset();
        state.ResumeTiming();
    }
    state.counters["marks_MiB"] = added;
}

}  // namespace

BENCHMARK(BM_MarkLastByteOf1GiB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertByte)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteByte)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverwriteByte)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
