#pragma once

// The header of a host script as the main plug-in reads it itself, for a host
// that does not answer a script's header fields: the script's leading lines
// that begin with ";" (after blanks and control characters), each trimmed,
// without its first character (the comment mark), trimmed again. The header
// ends at the first line that does not begin so: that line and every line
// after it are no header lines, so the script's own code never becomes a
// description, a filter or an extension.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <wcl/LineBreaks.h>

namespace mainaddon {

// Collects the first count header lines of a script from its text given in
// pieces as it is read, looking at each byte once.
class TScriptHeaderScanner {
public:
    explicit TScriptHeaderScanner(std::size_t count) : count_(count) {}
    // Takes the next piece of the text; false once no further text can change
    // the lines (count lines are complete, or the header has ended).
    bool Feed(std::string_view piece);
    // The lines found, as many as count; a line the header lacks is empty.
    // The text given so far is taken as the whole.
    std::vector<std::string> Lines() const;

private:
    void Scan(std::string_view piece);
    void Append(std::string_view part);
    void EndLine();

    std::size_t count_;
    std::vector<std::string> lines_;
    std::string line_;      // the current line up to what was given
    char lineMark_ = 0;     // its first byte that is no blank or control character, 0 while none came
    wcl::TLineSplitter lineBreaks_;
    bool done_ = false;
    bool started_ = false;  // the byte order mark, or the first bytes that are none, have been passed
    std::string held_;      // the first bytes while they may still be the mark
};

// The first count header lines of text. A UTF-8 byte order mark at its
// start is skipped, and lines end at CR LF, LF CR, LF or CR, as Lua reads a
// script and as in every reader of script headers (wcl::TLineSplitter).
std::vector<std::string> ParseScriptHeaderLines(std::string_view text, std::size_t count);

// The same, read from the file at path; only as much of the file is read as
// the lines need (a script whose first line is code is read no further than
// that line's first piece). Raises wcl::EFOpenError when the file cannot be
// opened or is no regular file (a FIFO would block the dialog that lists
// scripts). bytesRead tells how much of the file was read.
std::vector<std::string> ReadScriptHeaderLines(const std::string& path, std::size_t count);
std::vector<std::string> ReadScriptHeaderLines(const std::string& path, std::size_t count, std::uint64_t& bytesRead);

}  // namespace mainaddon
