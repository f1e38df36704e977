#include <wcl/LineBreaks.h>

namespace wcl {

namespace {

// The other byte of a two-byte break: CR LF and LF CR are one break each.
char PairOf(char c) { return c == '\r' ? '\n' : '\r'; }

}  // namespace

std::size_t LineBreakLength(std::string_view text, std::size_t pos) {
    if (pos >= text.size() || (text[pos] != '\r' && text[pos] != '\n')) return 0;
    return pos + 1 < text.size() && text[pos + 1] == PairOf(text[pos]) ? 2 : 1;
}

std::size_t Utf8BomLength(std::string_view text) { return text.substr(0, kUtf8Bom.size()) == kUtf8Bom ? kUtf8Bom.size() : 0; }

TLineSplitter::TPart TLineSplitter::Next(std::string_view piece, std::size_t& pos) {
    if (pos >= piece.size()) return {};
    if (pending_ != 0) {
        if (piece[pos] == pending_) ++pos;
        pending_ = 0;
    }
    const std::size_t start = pos;
    // A plain loop: a search for one of a set of characters costs a search of
    // the set for every byte, and header lines can be megabytes long.
    std::size_t end = start;
    while (end < piece.size() && piece[end] != '\n' && piece[end] != '\r') ++end;
    TPart part{piece.substr(start, end - start), end < piece.size()};
    if (!part.lineEnds) {
        pos = end;
    } else if (end + 1 == piece.size()) {
        pending_ = PairOf(piece[end]);  // the break's second byte, if any, comes with the next piece
        pos = end + 1;
    } else {
        pos = end + LineBreakLength(piece, end);
    }
    return part;
}

}  // namespace wcl
