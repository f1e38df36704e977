/*
 * Splits a hand-off list into lines and rejects the whole list when any line that names a path
 * holds a control byte.
 */
#include "HandOffList.h"

#include <array>

#include "ProgramFile.h"

namespace freshwell {
namespace {

// The lines that name paths, counted from 0.
constexpr std::array<std::size_t, 4> kPathLines = {0, 1, 2, 6};

}  // namespace

std::optional<std::vector<std::string>> ParseHandOffList(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    // CR LF counts as one break, so "a\r\nb" yields "a" and "b" rather than an empty line between
    // them.
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++start;
  }
  for (const std::size_t line : kPathLines) {
    // Path lines past the end of a short list are not checked.
    if (line < lines.size() && HasControlByte(lines[line])) return std::nullopt;
  }
  return lines;
}

}  // namespace freshwell
