#pragma once

// The header of a host script as the main plug-in reads it itself, for a host
// that does not answer a script's header fields: the first lines of the
// file, each trimmed of blanks and control characters, without its first
// character (the comment mark), trimmed again.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mainaddon {

// The first count lines of text, cleaned; a line the text lacks is empty.
// Lines end at CR LF, LF or CR.
std::vector<std::string> ParseScriptHeaderLines(std::string_view text, std::size_t count);

// The same, read from the file at path; only as much of the file is read as
// the lines need. Raises wcl::EFOpenError when the file cannot be opened or
// is no regular file (a FIFO would block the dialog that lists scripts).
std::vector<std::string> ReadScriptHeaderLines(const std::string& path, std::size_t count);

}  // namespace mainaddon
