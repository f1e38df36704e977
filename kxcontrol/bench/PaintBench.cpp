// Painting one screen of the hex editor costs the same for a 1 KiB and a
// 1 GiB document: each size paints the same visible rows (the large one in
// its middle) on a recording canvas, in the same run.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include <wcl/FontMetrics.h>
#include <wcl/RecordingCanvas.h>

#include "KXHexEditor.h"

namespace {

using kxcontrol::TKXHexEditor;

void BM_PaintScreen(benchmark::State& state) {
    auto metrics = std::make_shared<wcl::TFixedFontMetrics>();
    wcl::SetFontMetrics(metrics);
    auto editor = wcl::MakeComponent<TKXHexEditor>();
    editor->NewData("bench");
    editor->SetBounds(0, 0, 700, 400);
    editor->SetShowRuler(true);
    const std::int64_t size = state.range(0);
    editor->DataStorage().SetSize(size);
    editor->UpdateRowCount();
    // A screen in the middle, with a selection and change marks across it.
    const std::int64_t middle = size / 2;
    editor->SetTopRow(editor->RowAtPosition(middle) - 8);
    editor->SetSelection(middle - 40, middle + 40);
    editor->SetChanged(middle, true);
    wcl::TRecordingCanvas canvas(metrics);
    for (auto _ : state) {
        canvas.Clear();
        editor->PaintTo(canvas);
        benchmark::DoNotOptimize(canvas.Ops().size());
    }
    state.counters["ops"] = static_cast<double>(canvas.Ops().size());
}

BENCHMARK(BM_PaintScreen)->Arg(std::int64_t{1} << 10)->Arg(std::int64_t{1} << 30);
// A fixed number of paints, for counting instructions under callgrind:
//   valgrind --tool=callgrind --toggle-collect='kxcontrol::TCustomKXHexEditor::PaintView()'
//     paint_bench --benchmark_filter=iterations
BENCHMARK(BM_PaintScreen)->Arg(std::int64_t{1} << 10)->Arg(std::int64_t{1} << 30)->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
