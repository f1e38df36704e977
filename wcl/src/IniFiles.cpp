/*
 * Parses INI text into section, key and value triples and keeps them in memory for lookup that
 * ignores case. ForEachIniEntry walks the text line by line, trims each line, tracks the current
 * section header and passes each key=value line to a callback. TMemIniFile::SetText collects those
 * triples in file order, and ReadString searches them.
 */
#include <wcl/IniFiles.h>

#include <strings.h>

#include <wcl/LineBreaks.h>

namespace wcl {

std::string_view TrimmedIniText(std::string_view text) {
    // Every byte up to and including space counts as blank, so tabs and other control bytes are
    // trimmed too.
    const auto blankOrControl = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blankOrControl(text.front())) text.remove_prefix(1);
    while (!text.empty() && blankOrControl(text.back())) text.remove_suffix(1);
    return text;
}

bool SameIniName(std::string_view a, std::string_view b) {
    // Sizes are compared first, so a name that is only a prefix of the other, such as Key and
    // Keys, does not match.
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

void ForEachIniEntry(std::string_view text,
                     const std::function<void(std::string_view section, std::string_view key,
                                              std::string_view value)>& entry) {
    bool inSection = false;
    std::string_view section;
    // An editor may put a byte order mark before the first section; taken as
    // text it would hide that section's header and lose its entries.
    std::size_t start = Utf8BomLength(text);
    while (start < text.size()) {
        // CR and LF each end a line on their own; a CR LF pair yields an empty line between them,
        // which the empty check then skips.
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = TrimmedIniText(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            section = TrimmedIniText(line.substr(1, line.size() - 2));
            inSection = true;
            continue;
        }
        const std::size_t equals = line.find('=');
        // Lines before the first header and lines without '=' are dropped; the key is cut at the
        // first '=', so a=b=c gives key a and value b=c.
        if (!inSection || equals == std::string_view::npos) continue;
        entry(section, TrimmedIniText(line.substr(0, equals)), TrimmedIniText(line.substr(equals + 1)));
    }
}

void TMemIniFile::SetText(std::string_view text) {
    FEntries.clear();
    ForEachIniEntry(text.substr(0, text.find('\0')),
                    [this](std::string_view section, std::string_view key, std::string_view value) {
                        FEntries.push_back({std::string(section), std::string(key), std::string(value)});
                    });
}

std::string TMemIniFile::ReadString(std::string_view section, std::string_view key) const {
    // Linear scan in file order, so with a duplicate key the earlier entry wins; a missing key
    // gives an empty string.
    for (const TEntry& entry : FEntries) {
        if (SameIniName(entry.Section, section) && SameIniName(entry.Key, key)) return entry.Value;
    }
    return {};
}

}  // namespace wcl
