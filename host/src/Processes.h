#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zqhost {

// Splits a parameter text into words as the host's programs receive them:
// blanks separate, double quotes group (and are dropped), nothing else is
// interpreted: no shell ever sees the text.
std::vector<std::string> SplitWords(std::string_view text);

// Starts program with its words as arguments, in directory when it is not
// empty; waits for its end when wait is set. 0 on success; otherwise the
// error number of the start, or the program's exit status.
int StartProgram(const std::string& program, const std::vector<std::string>& args, const std::string& directory,
                 bool wait, std::string& error);

}  // namespace zqhost
