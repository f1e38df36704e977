/*
 * Fills message templates by plain "%s" substitution and turns the bars of update texts into CR LF
 * line breaks.
 */
#include "MessageText.h"

namespace freshwell {

std::string FormatMessageText(std::string_view templateText, std::span<const std::string> args) {
  std::string text;
  text.reserve(templateText.size());
  std::size_t next = 0;
  std::size_t at = 0;
  while (at < templateText.size()) {
    const std::size_t mark = templateText.find("%s", at);
    // At the first "%s" with no argument left, the rest of the template is copied as it stands:
    // "%s-%s" with the one argument "a" gives "a-%s".
    if (mark == std::string_view::npos || next == args.size()) break;
    text.append(templateText.substr(at, mark - at));
    text.append(args[next++]);
    at = mark + 2;
  }
  text.append(templateText.substr(at));
  return text;
}

std::string BarsToLineBreaks(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    if (c == '|') {
      result += "\r\n";
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace freshwell
