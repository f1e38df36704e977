#pragma once

// INI text read as the class library's in-memory INI file reads it. The
// updater's information file and settings and the main plug-in's character
// table files are read through it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <wcl/Export.h>

namespace wcl {

// Text without its leading and trailing blanks and control characters, as INI
// lines, names and values are read.
WCL_API std::string_view TrimmedIniText(std::string_view text);

// True when two section or key names are equal without regard to case.
WCL_API bool SameIniName(std::string_view a, std::string_view b);

// Calls Entry with the section, key and value of every "key=value" line of
// INI text, read by the rules that TMemIniFile::SetText gives (without its end
// at a NUL byte).
WCL_API void ForEachIniEntry(std::string_view text,
                             const std::function<void(std::string_view section, std::string_view key,
                                                      std::string_view value)>& entry);

class WCL_API TMemIniFile {
public:
    // Replaces all content by Text: a UTF-8 byte order mark at its start is
    // skipped, lines end at CR, LF or CR LF, a NUL byte ends the text; lines lose their leading and trailing blanks and control
    // characters; empty lines and lines beginning with ";" are skipped; "[name]"
    // opens a section; "key=value" lines (split at the first "=", both sides
    // trimmed) belong to the section above them, and lines before the first
    // section are ignored.
    void SetText(std::string_view text);

    // The value of Key in Section, names compared without regard to case; empty
    // when missing. A section that occurs twice is read as one, and of a key that
    // occurs twice the first value counts.
    std::string ReadString(std::string_view section, std::string_view key) const;

private:
    struct TEntry {
        std::string Section;
        std::string Key;
        std::string Value;
    };
    std::vector<TEntry> FEntries;
};

}  // namespace wcl
