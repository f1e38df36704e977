#pragma once

// Where lines end in text that people and programs on any system write: at
// CR LF, at LF CR, at an LF or at a CR of its own, as Lua ends its lines (a
// CR and an LF next to each other, in either order, are one break; two of
// the same are two), and as the text controls do. Every reader of such text
// ends its lines here, so that two modules cannot read one file's lines
// differently (a script with CR line ends once ran nothing in the host while
// the main plug-in listed it), and the line numbers of a script's messages
// are the lines its header readers counted.

#include <cstddef>
#include <string_view>

#include <wcl/Export.h>

namespace wcl {

// The length of the line break that begins at pos: 2 for CR LF and LF CR, 1
// for an LF or a CR of its own, 0 where no line ends (or pos lies past the text).
WCL_API std::size_t LineBreakLength(std::string_view text, std::size_t pos);

// The UTF-8 byte order mark that editors may write at the start of a text.
// Lua's file loader skips it, and so does every reader of scripts.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// 3 when text begins with the mark, else 0.
WCL_API std::size_t Utf8BomLength(std::string_view text);
// Whether text, the first bytes read of a file, is the mark cut short: a
// reader waits for more before it can tell the mark from text.
inline bool IsUtf8BomCutShort(std::string_view text) {
    return text.size() < kUtf8Bom.size() && kUtf8Bom.substr(0, text.size()) == text;
}

// Cuts a text given whole, or in pieces of any size as a file is read, into
// lines. A CR or LF that ends one piece and the other of the two that begins
// the next are one line break, so the lines do not depend on where the pieces part.
class WCL_API TLineSplitter {
public:
    struct TPart {
        std::string_view text;  // the next bytes of the current line, without its break
        bool lineEnds = false;  // a line break follows text: the line is complete
    };
    // The part of piece from pos up to its next line break or to its end;
    // pos moves past the part and the break.
    TPart Next(std::string_view piece, std::size_t& pos);

private:
    // The last piece ended with a CR (LF): an LF (CR) that begins this one
    // belongs to its break. 0 when it did not end with a break.
    char pending_ = 0;
};

}  // namespace wcl
