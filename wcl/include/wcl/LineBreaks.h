#pragma once

// Where lines end in text that people and programs on any system write: at
// CR LF, at LF, or at a CR of its own. Lua ends its lines at each of these,
// and so do the text controls. Every reader of such text ends its lines here, so that two
// modules cannot read one file's lines differently (a script with CR line
// ends once ran nothing in the host while the main plug-in listed it).

#include <cstddef>
#include <string_view>

#include <wcl/Export.h>

namespace wcl {

// The length of the line break that begins at pos: 2 for CR LF, 1 for an LF
// or a CR of its own, 0 where no line ends (or pos lies past the text).
WCL_API std::size_t LineBreakLength(std::string_view text, std::size_t pos);

// Cuts a text given whole, or in pieces of any size as a file is read, into
// lines. A CR that ends one piece and an LF that begins the next are one line
// break, so the lines do not depend on where the pieces part.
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
    bool afterCr_ = false;  // the last piece ended with a CR: an LF that begins this one belongs to it
};

}  // namespace wcl
