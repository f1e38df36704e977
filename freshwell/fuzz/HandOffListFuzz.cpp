// Feeds any bytes to the hand-off list reader of the self-update stages: a list
// it takes has lines without line breaks and paths without control bytes, and
// reads back the same when written as the window writes it.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "HandOffList.h"
#include "ProgramFile.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const auto lines = freshwell::ParseHandOffList(text);
  if (!lines) {
    // Refused only for a control byte: some line holds one.
    Require(freshwell::HasControlByte(text));
    return 0;
  }
  std::string written;
  for (std::size_t i = 0; i < lines->size(); ++i) {
    const std::string& line = (*lines)[i];
    Require(line.find_first_of("\r\n") == std::string::npos);
    if (i < 3 || i == 6) Require(!freshwell::HasControlByte(line));
    written += line + "\r\n";
  }
  // Every byte of the text is in a line or was a line break.
  std::size_t kept = 0;
  for (const std::string& line : *lines) kept += line.size();
  std::size_t breaks = 0;
  for (const char c : text) breaks += c == '\r' || c == '\n';
  Require(kept + breaks == text.size());
  Require(freshwell::ParseHandOffList(written) == lines);
  return 0;
}
