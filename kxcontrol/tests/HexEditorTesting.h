#pragma once

// What the hex editor's tests share: fixed font metrics, so that widths are
// exact numbers, and an editor laid out on data of a chosen size.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include <wcl/FontMetrics.h>

#include "KXHexEditor.h"

namespace kxtest {

class HexEditorTest : public ::testing::Test {
protected:
    // Courier New 11 at 96 pixels per inch is 15 pixels high under the fixed
    // metrics: characters 8 wide, cells 18 high, data rows 20.
    static constexpr std::int32_t kCharWidth = 8;
    static constexpr std::int32_t kRowHeight = 20;

    void SetUp() override {
        previous_ = wcl::SetFontMetrics(std::make_shared<wcl::TFixedFontMetrics>());
        editor = wcl::MakeComponent<kxcontrol::TKXHexEditor>();
        editor->NewData("");
    }
    void TearDown() override {
        editor.reset();
        wcl::SetFontMetrics(previous_);
    }

    // Data of size bytes (zero unless written), laid out anew.
    void SetData(std::int64_t size) {
        editor->DataStorage().SetSize(size);
        editor->UpdateRowCount();
    }

    wcl::TComponentPtr<kxcontrol::TKXHexEditor> editor;

private:
    std::shared_ptr<wcl::TFontMetrics> previous_;
};

inline std::int32_t ColWidth(const kxcontrol::TCustomKXHexEditor& editor, std::int32_t col) {
    return editor.CellExtent(kxcontrol::TGridAxis::Horz, col);
}

inline std::int32_t RowHeight(const kxcontrol::TCustomKXHexEditor& editor, std::int64_t row) {
    return editor.CellExtent(kxcontrol::TGridAxis::Vert, row);
}

// Moves the current cell as a user's click would.
inline void MoveTo(kxcontrol::TCustomKXHexEditor& editor, const kxcontrol::TCellCoord& cell) {
    editor.SetRow(cell.Y);
    editor.SetCol(cell.X);
}

// The message of the EKXHexEditor that fn raises; empty when it raises none.
template <class F>
std::string MessageOf(F&& fn) {
    try {
        fn();
    } catch (const kxcontrol::EKXHexEditor& e) {
        return e.Message();
    }
    return {};
}

}  // namespace kxtest
