/*
 * Parses INI text into a flat list of section, key and value entries, and looks values up by
 * case-insensitive name. SetText replaces the whole list; ReadString scans it in order, so the
 * first of duplicate keys wins.
 */
#include "MemIniFile.h"

#include <strings.h>

namespace freshwell {
namespace {

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

void TMemIniFile::SetText(std::string_view text) {
  FEntries.clear();
  // Everything after the first NUL is ignored.
  text = text.substr(0, text.find('\0'));
  bool inSection = false;
  std::string section;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trimmed(text.substr(start, end - start));
    // Skips one break byte only; the empty line between CR and LF is dropped by the empty check
    // below.
    start = end + 1;
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      section = Trimmed(line.substr(1, line.size() - 2));
      inSection = true;
      continue;
    }
    const std::size_t equals = line.find('=');
    // Lines before the first section header or without "=" are dropped; "a=b=c" gives key "a" and
    // value "b=c".
    if (!inSection || equals == std::string_view::npos) continue;
    FEntries.push_back({section, std::string(Trimmed(line.substr(0, equals))),
                        std::string(Trimmed(line.substr(equals + 1)))});
  }
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view key) const {
  for (const TEntry& entry : FEntries) {
    if (SameName(entry.Section, section) && SameName(entry.Key, key)) return entry.Value;
  }
  return {};
}

}  // namespace freshwell
