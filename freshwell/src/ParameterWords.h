#pragma once
// The parameter text of an installer as the words it receives.

#include <string>
#include <string_view>
#include <vector>

namespace freshwell {

// Splits Text into words: blanks, tabs and line breaks separate, double quotes
// group (and are dropped; "" is an empty word), nothing else is interpreted, so
// no shell ever sees the text. The rules of the host's RunProgram.
std::vector<std::string> SplitParameterWords(std::string_view text);

}  // namespace freshwell
