// One edit in a 256 MiB document, recorded for undo, at its start, middle
// and end: an insert or a delete costs one move of the bytes after it (so
// the start is the dearest and the end the cheapest), an overwrite costs the
// same everywhere. The change marks span the whole document, so that
// keeping them in step is measured too.

#include <benchmark/benchmark.h>

#include <cstdint>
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

}  // namespace

BENCHMARK(BM_InsertByte)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteByte)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverwriteByte)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
