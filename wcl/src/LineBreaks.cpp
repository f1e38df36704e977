#include <wcl/LineBreaks.h>

namespace wcl {

std::size_t LineBreakLength(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return 0;
    if (text[pos] == '\r') return pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
    return text[pos] == '\n' ? 1 : 0;
}

TLineSplitter::TPart TLineSplitter::Next(std::string_view piece, std::size_t& pos) {
    if (pos >= piece.size()) return {};
    if (afterCr_) {
        afterCr_ = false;
        if (piece[pos] == '\n') ++pos;
    }
    const std::size_t start = pos;
    // A plain loop: a search for one of a set of characters costs a search of
    // the set for every byte, and header lines can be megabytes long.
    std::size_t end = start;
    while (end < piece.size() && piece[end] != '\n' && piece[end] != '\r') ++end;
    TPart part{piece.substr(start, end - start), end < piece.size()};
    if (!part.lineEnds) {
        pos = end;
    } else if (piece[end] == '\r' && end + 1 == piece.size()) {
        afterCr_ = true;  // its LF, if any, comes with the next piece
        pos = end + 1;
    } else {
        pos = end + LineBreakLength(piece, end);
    }
    return part;
}

}  // namespace wcl
