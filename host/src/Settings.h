#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zqhost {

// The host's settings: one INI file, sections and names compared without
// regard to case. Each plug-in has an area (a section named after its
// library); its relative sections lie below it ("mainaddon\Tools"), and a
// section that begins with a backslash is absolute ("\fmZamtQuorl1Main").
// Every change is written at once and atomically, so a crash loses nothing
// that was stored before it.
class Settings {
public:
    // Reads the file if it exists; a missing file is an empty store.
    explicit Settings(std::string path);

    static std::string SectionPath(std::string_view area, std::string_view section);

    std::optional<std::string> Read(std::string_view section, std::string_view name) const;
    void Write(std::string_view section, std::string_view name, std::string_view value);
    // An empty name deletes the whole section (and the sections below it).
    void Delete(std::string_view section, std::string_view name);

    const std::string& Path() const { return path_; }
    std::string Text() const;

    // The value encoding in the file: texts with backslash escapes for line
    // breaks, backslashes and control bytes; raw data is stored the same way,
    // so any byte string round-trips.
    static std::string Escape(std::string_view raw);
    static std::string Unescape(std::string_view stored);

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> values;
    };
    Section* Find(std::string_view section);
    const Section* Find(std::string_view section) const;
    void Save() const;

    std::string path_;
    std::vector<Section> sections_;
};

}  // namespace zqhost
