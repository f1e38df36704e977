#pragma once

#include <string>
#include <vector>

namespace zqhost {

// Starts program with its words as arguments, in directory when it is not
// empty; waits for its end when wait is set. 0 on success; otherwise the
// error number of the start, or the program's exit status.
int StartProgram(const std::string& program, const std::vector<std::string>& args, const std::string& directory,
                 bool wait, std::string& error);

}  // namespace zqhost
