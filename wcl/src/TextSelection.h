#pragma once

// The selection of an edit's text (edits, memos and the edit of a combo
// box): a start and a length in bytes.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace wcl::text {

// A caret at value (kept within the text) and nothing selected.
inline void SetSelectionStart(int& start, int& length, int value, std::size_t size) {
    start = std::clamp(value, 0, static_cast<int>(size));
    length = 0;
}

// The selection from start over value bytes; a negative value selects
// backwards, as the window system takes an end before the start.
inline void SetSelectionLength(int& start, int& length, int value, std::size_t size) {
    auto total = static_cast<long long>(size);
    long long from = std::clamp<long long>(start, 0, total);
    long long to = std::clamp<long long>(from + value, 0, total);
    start = static_cast<int>(std::min(from, to));
    length = static_cast<int>(std::max(from, to) - start);
}

inline std::string SelectedText(std::string_view text, int start, int length) {
    auto from = std::min<std::size_t>(static_cast<std::size_t>(std::max(start, 0)), text.size());
    return std::string(text.substr(from, static_cast<std::size_t>(std::max(length, 0))));
}

// The text with the selection replaced by inserted, cut to the room that
// maxLength leaves (0: no limit); the caret follows what was inserted.
inline std::string ReplaceSelection(std::string_view text, int& start, int& length, std::string_view inserted,
                                    int maxLength) {
    auto from = std::min<std::size_t>(static_cast<std::size_t>(std::max(start, 0)), text.size());
    auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)), text.size() - from);
    std::string_view piece = inserted;
    if (maxLength > 0) {
        long long room = std::max<long long>(0, maxLength - static_cast<long long>(text.size() - count));
        if (static_cast<long long>(piece.size()) > room) piece = piece.substr(0, static_cast<std::size_t>(room));
    }
    std::string result(text);
    result.replace(from, count, piece);
    start = static_cast<int>(from + piece.size());
    length = 0;
    return result;
}

}  // namespace wcl::text
