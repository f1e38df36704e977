// Feeds any text to the INI reader that reads the update information and the
// settings file, and checks what it promises: names and values come trimmed and
// on one line, each entry read can be written back and reads the same, the
// in-memory file answers the first value of a key, and the settings either load
// whole and usable or are refused with the updater's exception.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "Exception.h"
#include "FreshwellSettings.h"
#include "MemIniFile.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

struct TEntry {
  std::string Section;
  std::string Key;
  std::string Value;
  bool operator==(const TEntry&) const = default;
};

std::vector<TEntry> Entries(std::string_view text) {
  std::vector<TEntry> entries;
  freshwell::ForEachIniEntry(text, [&](std::string_view section, std::string_view key, std::string_view value) {
    entries.push_back({std::string(section), std::string(key), std::string(value)});
  });
  return entries;
}

bool OneTrimmedLine(std::string_view text) {
  return freshwell::TrimmedIniText(text) == text && text.find_first_of("\r\n") == std::string_view::npos;
}

bool IsWebAddress(std::string_view text) {
  return (text.size() > 7 && freshwell::SameIniName(text.substr(0, 7), "http://")) ||
         (text.size() > 8 && freshwell::SameIniName(text.substr(0, 8), "https://"));
}

void FuzzEntries(std::string_view text) {
  const std::vector<TEntry> entries = Entries(text);
  std::string written;
  for (const TEntry& entry : entries) {
    Require(OneTrimmedLine(entry.Section) && OneTrimmedLine(entry.Key) && OneTrimmedLine(entry.Value));
    Require(entry.Key.find('=') == std::string::npos);
    written += "[" + entry.Section + "]\r\n" + entry.Key + "=" + entry.Value + "\r\n";
  }
  Require(Entries(written) == entries);

  // The in-memory file reads up to a NUL and answers the first value of a key.
  freshwell::TMemIniFile file;
  file.SetText(text);
  const std::vector<TEntry> held = Entries(text.substr(0, text.find('\0')));
  for (std::size_t i = 0; i < held.size(); ++i) {
    std::size_t first = 0;
    while (!freshwell::SameIniName(held[first].Section, held[i].Section) ||
           !freshwell::SameIniName(held[first].Key, held[i].Key)) {
      ++first;
    }
    Require(file.ReadString(held[i].Section, held[i].Key) == held[first].Value);
  }
}

void FuzzSettings(std::string_view text) {
  freshwell::TFreshwellSettings settings;
  const freshwell::TFreshwellSettings defaults;
  try {
    settings.LoadFromText(text, "fuzz.ini");
  } catch (const freshwell::Exception&) {
    // Refused whole: nothing of the text was taken.
    Require(settings.UpdateServer() == defaults.UpdateServer());
    Require(settings.WebAddress() == defaults.WebAddress());
    Require(settings.DownloadPage() == defaults.DownloadPage());
    Require(settings.UpdateInfoTimeout() == defaults.UpdateInfoTimeout());
    return;
  }
  Require(IsWebAddress(settings.UpdateServer()) && IsWebAddress(settings.DownloadPage()));
  Require(!settings.WebAddress().empty());
  Require(settings.UpdateInfoTimeout() >= 1 && settings.UpdateInfoTimeout() <= 3600);
  Require(!settings.PublicKeyBlob().empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  FuzzEntries(text);
  FuzzSettings(text);
  return 0;
}
