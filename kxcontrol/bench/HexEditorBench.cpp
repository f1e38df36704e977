// The hex editor's layout and cell mapping cost the same for a small and a
// 6 GiB document: each benchmark runs at both sizes in the same run, and the
// two figures should match. The data store only reserves the large range.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include <wcl/FontMetrics.h>

#include "KXHexEditor.h"

namespace {

using kxcontrol::TKXHexEditor;

wcl::TComponentPtr<TKXHexEditor> EditorWith(std::int64_t size) {
    wcl::SetFontMetrics(std::make_shared<wcl::TFixedFontMetrics>());
    auto editor = wcl::MakeComponent<TKXHexEditor>();
    editor->NewData("bench");
    editor->DataStorage().SetSize(size);
    editor->UpdateRowCount();
    return editor;
}

void BM_LayOut(benchmark::State& state) {
    auto editor = EditorWith(state.range(0));
    for (auto _ : state) {
        editor->UpdateRowCount();
        benchmark::DoNotOptimize(editor->RowCount());
    }
}

void BM_MapCells(benchmark::State& state) {
    auto editor = EditorWith(state.range(0));
    const std::int64_t size = state.range(0);
    std::int64_t position = 0;
    for (auto _ : state) {
        const kxcontrol::TCellCoord cell = editor->CellAtPosition(position, (position & 1) != 0);
        benchmark::DoNotOptimize(editor->PositionAtCell(cell.X, cell.Y));
        position = (position + 0x9E3779B1) % size;
    }
}

void BM_RowLength(benchmark::State& state) {
    auto editor = EditorWith(state.range(0));
    std::int32_t bytesPerRow = 16;
    for (auto _ : state) {
        bytesPerRow = bytesPerRow == 16 ? 7 : 16;
        editor->SetBytesPerRow(bytesPerRow);
    }
}

constexpr std::int64_t kSmall = 6 << 10;
constexpr std::int64_t kLarge = std::int64_t{6} << 30;

BENCHMARK(BM_LayOut)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_MapCells)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_RowLength)->Arg(kSmall)->Arg(kLarge);

}  // namespace

BENCHMARK_MAIN();
