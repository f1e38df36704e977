// Feeds any bytes as an answers file to the reader of the window's answers: its
// lines are those of the rule of scripts (a line ends at CR LF, LF CR, LF or a
// CR alone), none holds a line break, a line longer than any answer is refused
// rather than cut, and a later process that skips the lines an earlier one took
// reads on with the same lines.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AnswerQueue.h"
#include "Exception.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

std::vector<std::string> ExpectedLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    if (start < text.size() && (text[start] == '\r' || text[start] == '\n') && text[start] != text[end]) ++start;
  }
  return lines;
}

// The lines that a queue over Path gives after Skip lines; nothing when it
// refuses one (then that line is longer than any answer).
std::optional<std::vector<std::string>> ReadAll(const std::string& path, std::size_t skip) {
  freshwell::TAnswerQueue answers(path, skip);
  std::vector<std::string> lines;
  try {
    while (auto line = answers.Next(nullptr)) lines.push_back(std::move(*line));
  } catch (const freshwell::Exception&) {
    return std::nullopt;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const int fd = memfd_create("answers", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    close(fd);
    return 0;
  }
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  const std::vector<std::string> expected = ExpectedLines(text);
  bool overlong = false;
  for (const std::string& line : expected) overlong = overlong || line.size() > freshwell::TAnswerQueue::kMaxAnswer;
  const auto lines = ReadAll(path, 0);
  Require(lines.has_value() == !overlong);
  if (lines) {
    Require(*lines == expected);
    for (std::size_t skip = 1; skip <= lines->size(); ++skip) {
      const auto later = ReadAll(path, skip);
      Require(later && *later == std::vector<std::string>(lines->begin() + static_cast<std::ptrdiff_t>(skip), lines->end()));
    }
  }
  close(fd);
  return 0;
}
