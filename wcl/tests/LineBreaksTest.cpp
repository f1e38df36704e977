/*
 * Checks that the line splitter gives the same lines whether the text arrives whole or in pieces
 * of 1, 2 or 3 bytes, so a break split across two pieces counts once. It also checks the length of
 * the break at each position and the detection of a UTF-8 byte order mark.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wcl/LineBreaks.h>

using namespace wcl;

namespace {

// The lines of text cut into pieces of size bytes (0: whole); a last line
// without a break is listed with a "+" after it, as unfinished.
std::vector<std::string> Lines(std::string_view text, std::size_t size) {
    std::vector<std::string> lines;
    std::string line;
    TLineSplitter splitter;
    // One splitter serves every piece, so it must carry a pending CR from one piece into the next.
    for (std::size_t at = 0; at < text.size();) {
        const std::string_view piece = text.substr(at, size == 0 ? text.size() : size);
        at += piece.size();
        // Next must move pos forward, or this loop never ends.
        for (std::size_t pos = 0; pos < piece.size();) {
            const auto part = splitter.Next(piece, pos);
            line += part.text;
            if (part.lineEnds) lines.push_back(std::move(line)), line.clear();
        }
    }
    // The "+" tells "a" with no final break from "a" followed by one.
    if (!line.empty()) lines.push_back(line + "+");
    return lines;
}

}  // namespace

TEST(LineBreaks, LinesEndAtCrLfAtLfCrAtLfAndAtALoneCrWhereverThePiecesPart) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a+"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\rb", {"a", "b+"}},
        {"a\r\rb", {"a", "", "b+"}},
        {"a\n\rb", {"a", "b+"}},  // LF CR is one break, as Lua reads a script
        {"a\n\r", {"a"}},
        {"a\n\r\nb", {"a", "", "b+"}},
        {"a\r\n\rb", {"a", "", "b+"}},
        {"a\n\n\r\rb", {"a", "", "", "b+"}},
        {"a\r\n\nb", {"a", "", "b+"}},
        {"\r\n", {""}},
        {"\r", {""}},
        {"\n\n", {"", ""}},
        {"x \t\x01y\r\n", {"x \t\x01y"}},
    };
    for (const auto& c : cases)
        for (std::size_t size : {0u, 1u, 2u, 3u})
            EXPECT_EQ(Lines(c.text, size), c.lines) << c.text << " in pieces of " << size;
}

TEST(LineBreaks, TheLengthOfTheBreakAtAPosition) {
    const std::string_view text = "a\r\nb\rc\n\r\n\n";
    // Each length is measured from pos alone, without looking back. Index 2 is the LF of the CR LF
    // at 1, yet it gives 1. Index 6 starts LF CR (2), and index 7 starts CR LF (2).
    const std::size_t expected[] = {0, 2, 1, 0, 1, 0, 2, 2, 1, 1};
    for (std::size_t pos = 0; pos < text.size(); ++pos)
        EXPECT_EQ(LineBreakLength(text, pos), expected[pos]) << pos;
    // The end of the text and npos both give 0, not an out-of-range read.
    EXPECT_EQ(LineBreakLength(text, text.size()), 0u);
    EXPECT_EQ(LineBreakLength(text, std::string_view::npos), 0u);
}

TEST(LineBreaks, AByteOrderMarkIsOnlyTheThreeBytesAtTheStart) {
    struct Case {
        std::string_view text;
        std::size_t length;
    } cases[] = {
        {"\xEF\xBB\xBF", 3}, {"\xEF\xBB\xBF; A", 3}, {"\xEF\xBB", 0}, {"", 0}, {" \xEF\xBB\xBF", 0}, {"\xEF\xBB\xBE", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8BomLength(c.text), c.length) << c.text;
}
