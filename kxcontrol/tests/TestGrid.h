#pragma once

// A grid for tests: sizes per column and row, a CanSelectCell that can
// refuse or fail, and records of what the grid asked and reported. The
// descendant's operations are public here.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "kxCustomGrid.h"

namespace kxtest {

class TestGrid : public kxcontrol::TkxCustomGrid {
public:
    using TkxCustomGrid::TkxCustomGrid;

    using TkxCustomGrid::ChangeCounts;
    using TkxCustomGrid::FocusCell;
    using TkxCustomGrid::MoveCurrent;
    using TkxCustomGrid::MoveTopLeft;
    using TkxCustomGrid::ScrollByBar;
    using TkxCustomGrid::ScrollCellIntoView;
    using TkxCustomGrid::SetPaintOrientation;
    using TkxCustomGrid::TimedScroll;
    using TkxCustomGrid::UpdateScrollPos;
    using TkxCustomGrid::UpdateScrollRange;

    // Sizes of single columns and rows; the others have the default size.
    std::map<std::int32_t, std::int32_t> widths;
    std::map<std::int64_t, std::int32_t> heights;
    // UniformRowsFrom: the base answer unless set; RowCount (every row asked)
    // while heights has entries.
    std::optional<std::int64_t> uniformFrom;
    std::function<bool(std::int32_t, std::int64_t)> canSelect;
    std::function<void()> onCountsChanged;

    mutable std::vector<std::int32_t> askedCols;
    mutable std::vector<std::int64_t> askedRows;
    std::vector<kxcontrol::TCellCoord> selectAsked;
    std::vector<std::pair<std::int32_t, std::int64_t>> countsChanged;
    std::vector<kxcontrol::TGridScrollDirections> timedScrolls;
    int topLeftChanges = 0;

protected:
    std::int32_t GetColWidth(std::int32_t index) const override {
        askedCols.push_back(index);
        auto it = widths.find(index);
        return it != widths.end() ? it->second : DefaultColWidth();
    }
    std::int32_t GetRowHeight(std::int64_t index) const override {
        askedRows.push_back(index);
        auto it = heights.find(index);
        return it != heights.end() ? it->second : DefaultRowHeight();
    }
    std::int64_t UniformRowsFrom() const override {
        if (uniformFrom) return *uniformFrom;
        return heights.empty() ? TkxCustomGrid::UniformRowsFrom() : RowCount();
    }
    bool CanSelectCell(std::int32_t col, std::int64_t row) override {
        selectAsked.push_back({col, row});
        return canSelect ? canSelect(col, row) : true;
    }
    void CountsChanged(std::int32_t oldColCount, std::int64_t oldRowCount) override {
        countsChanged.emplace_back(oldColCount, oldRowCount);
        if (onCountsChanged) onCountsChanged();
    }
    void TopLeftChanged() override { ++topLeftChanges; }
    void TimedScroll(kxcontrol::TGridScrollDirections directions) override {
        timedScrolls.push_back(directions);
        TkxCustomGrid::TimedScroll(directions);
    }
};

}  // namespace kxtest
