#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zqhost {

// The header of a .kxs script: its leading lines that begin with ";".
// Line 1 is the description; for an export script line 2 is the file dialog
// filter and line 3 the default extension; for an import script line 2 is
// the list of source extensions. Each value is the line trimmed, without its
// first character, trimmed again (the same reading the main plug-in falls
// back on when it reads a script itself). A UTF-8 byte order mark at the
// start is skipped, and lines end at CR LF, LF CR, LF or CR, as Lua reads a
// script, in every reader of script headers (wcl::TLineSplitter).
struct ScriptHeader {
    std::vector<std::string> lines;  // cleaned values of the header lines, in order
    std::string Line(std::size_t number) const { return number >= 1 && number <= lines.size() ? lines[number - 1] : ""; }
};

ScriptHeader ParseScriptHeader(std::string_view text);
// The header of the script file at path, reading no further than the first
// line that is no header line shows itself to be one: a script whose first
// line is code costs one read, however long that line. bytesRead, when given,
// tells how much of the file was read. Raises wcl::EFOpenError (FIFOs and
// devices included) or wcl::EInOutError.
ScriptHeader ReadScriptHeader(const std::string& path, std::uint64_t* bytesRead = nullptr);
// The script text as Lua compiles it: header lines and a byte order mark
// blanked, line numbers kept.
std::string BlankScriptHeader(std::string_view text);

}  // namespace zqhost
