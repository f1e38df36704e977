#pragma once

// What every reader of a script's header must read from these texts: zqhost's
// (it answers the plug-ins' header queries and blanks the header before Lua
// compiles the script) and the main plug-in's own (File/Export and
// File/Import read a header the host does not answer). One table, run
// against each reader, so that no two of them can part on a file.

#include <string>
#include <vector>

namespace scriptheader::testing {

struct HeaderCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;  // every header line, cleaned; none of the cases has more than three
};

inline const std::vector<HeaderCase>& HeaderCases() {
    static const std::vector<HeaderCase> cases = {
        {"LF", "; Export\n;Text|*.txt\n;txt\nprint(1)\n", {"Export", "Text|*.txt", "txt"}},
        {"CR LF", "; Export\r\n;Text|*.txt\r\n;txt\r\nprint(1)\r\n", {"Export", "Text|*.txt", "txt"}},
        {"CR", "; Export\r;Text|*.txt\r;txt\rprint(1)\r", {"Export", "Text|*.txt", "txt"}},
        {"all three mixed", " ; Export \r;F\n  ;  e\r\nprint(1)", {"Export", "F", "e"}},
        {"CR, code after the description", "; Lua\rlocal f = 1\r;F\r", {"Lua"}},
        {"CR, code first", "local x = 1\r;F\r;e\r", {}},
        {"CR, an empty line ends the header", "; A\r\r;F\r;e\r", {"A"}},
        {"CR LF, an empty line ends the header", "; A\r\n\r\n;F\r\n", {"A"}},
        {"LF CR is one line end, as Lua reads it", "; A\n\r;F\n\r;e\n\rprint(1)", {"A", "F", "e"}},
        {"LF LF and CR CR are two: an empty line", "; A\n\n;F\r\r;e", {"A"}},
        {"LF CR LF: one line end, then an empty line", "; A\n\r\n;F", {"A"}},
        {"a byte order mark before the first line", "\xEF\xBB\xBF; Export\r\n;F\r\n;e\r\n", {"Export", "F", "e"}},
        {"a byte order mark before code", "\xEF\xBB\xBFprint(1)\n;F\n", {}},
        {"a byte order mark alone", "\xEF\xBB\xBF", {}},
        {"two byte order marks: the second is text", "\xEF\xBB\xBF\xEF\xBB\xBF; A\n", {}},
        {"a byte order mark cut short is text", "\xEF\xBB; A\n", {}},
        {"a byte order mark past the start is text", " \xEF\xBB\xBF; A\n", {}},
        {"CR, a comment mark after code", "; A\r-- ; not\r;e", {"A"}},
        {"CR, no line end after the last line", ";\r;F", {"", "F"}},
        {"CR, blanks and control bytes around", " \t; A \x01\r\x02;\tB\t\r", {"A", "B"}},
        {"one character alone", ";\n", {""}},
        {"empty", "", {}},
    };
    return cases;
}

}  // namespace scriptheader::testing
