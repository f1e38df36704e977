#pragma once

// An editor on data that counts up from 0, and what the editing tests
// look at after an edit.

#include <cstdint>
#include <vector>

#include "HexEditorTesting.h"

namespace kxtest {

class EditingTest : public HexEditorTest {
protected:
    // size bytes counting up from 0, with no undo records.
    void Fill(std::int64_t size) {
        SetData(size);
        for (std::int64_t i = 0; i < size; ++i) editor->SetByte(i, static_cast<std::uint8_t>(i));
        editor->ClearUndo();
    }
    std::vector<std::uint8_t> Data() const {
        return {editor->DataStorage().Memory(), editor->DataStorage().Memory() + editor->GetDataSize()};
    }
    // The marked positions.
    std::vector<std::int64_t> Marks() const {
        std::vector<std::int64_t> out;
        const auto& m = editor->ChangeMarks();
        for (std::size_t i = 0; i < m.size(); ++i)
            if (m[i]) out.push_back(static_cast<std::int64_t>(i));
        return out;
    }
    // Anchor end, begin and end.
    std::vector<std::int64_t> Selection() const {
        return {editor->SelStart(), editor->SelBeginPosition(), editor->SelEndPosition()};
    }
    std::int64_t CaretPosition() { return editor->PositionAtCell(editor->Col(), editor->Row()); }
};

}  // namespace kxtest
