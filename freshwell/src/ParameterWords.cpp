/*
 * Splits installer parameter text into words in one pass, with a quote flag that decides whether
 * blanks separate.
 */
#include "ParameterWords.h"

namespace freshwell {

std::vector<std::string> SplitParameterWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') {
      quoted = !quoted;
      // Marking a word here is what makes "" an empty word; an unclosed quote runs to the end.
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

}  // namespace freshwell
