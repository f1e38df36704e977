// The grid's layout, hit test, largest top-left and a page of scrolling on a
// grid of 1,000 rows (the reference) and on grids of a million and of six
// billion rows (a 6 GiB document at one byte per row): with every row at the
// default height, each costs the same whatever the row count.
//
//   grid_bench [--benchmark_filter=...]

#include <cstdint>

#include <benchmark/benchmark.h>

#include "kxCustomGrid.h"

namespace {

class BenchGrid : public kxcontrol::TkxCustomGrid {
public:
    using TkxCustomGrid::TkxCustomGrid;
    using TkxCustomGrid::MoveTopLeft;
};

wcl::TComponentPtr<BenchGrid> MakeGrid(std::int64_t rows) {
    auto grid = wcl::MakeComponent<BenchGrid>();
    grid->SetBorderStyle(wcl::bsNone);
    grid->SetScrollBars(wcl::ssNone);
    grid->SetBounds(0, 0, 1024, 768);
    grid->SetColCount(51);
    grid->SetDefaultRowHeight(16);
    grid->SetDefaultColWidth(9);
    grid->SetRowCount(rows);
    grid->SetFixedRows(2);
    grid->SetFixedCols(2);
    return grid;
}

void Layout(benchmark::State& state) {
    auto grid = MakeGrid(state.range(0));
    grid->MoveTopLeft(2, state.range(0) / 2);
    for (auto _ : state) benchmark::DoNotOptimize(grid->ComputeLayout());
}

void HitTest(benchmark::State& state) {
    auto grid = MakeGrid(state.range(0));
    kxcontrol::TGridLayout layout = grid->ComputeLayout();
    int y = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(grid->CellAtPoint(300, y, layout));
        y = (y + 997) % 2000000000;  // inside, below the last row, far below
    }
}

void LastPage(benchmark::State& state) {
    auto grid = MakeGrid(state.range(0));
    kxcontrol::TGridLayout layout = grid->ComputeLayout();
    for (auto _ : state) benchmark::DoNotOptimize(grid->MaxTopLeft({50, state.range(0) - 1}, layout));
}

void PageScroll(benchmark::State& state) {
    auto grid = MakeGrid(state.range(0));
    std::int64_t top = 2;
    for (auto _ : state) {
        top = top == 2 ? state.range(0) - 40 : 2;  // from one end to the other
        grid->MoveTopLeft(2, top);
    }
}

constexpr std::int64_t kSixGiB = std::int64_t{6} << 30;

BENCHMARK(Layout)->Arg(1000)->Arg(1000000)->Arg(kSixGiB);
BENCHMARK(HitTest)->Arg(1000)->Arg(1000000)->Arg(kSixGiB);
BENCHMARK(LastPage)->Arg(1000)->Arg(1000000)->Arg(kSixGiB);
BENCHMARK(PageScroll)->Arg(1000)->Arg(1000000)->Arg(kSixGiB);

}  // namespace

BENCHMARK_MAIN();
