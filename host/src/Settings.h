#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zqhost {

// The host's settings: one INI file, sections and names compared without
// regard to case. Each plug-in has an area (a section named after its
// library); its relative sections lie below it ("mainaddon\Tools"), and a
// section that begins with a backslash is absolute ("\fmZamtQuorl1Main").
//
// The file is a person's as much as the host's: every line that the store
// does not change (comments, lines it does not understand, values as they
// were typed, line ends) is written back exactly as it was read. A value
// stands as written after its "=", backslashes included; only a value that
// begins with a double quote and ends with one is read as quoted text, in
// which \\ \" \r \n \t and \xHH are escapes. The store quotes a value itself
// when it must (control bytes, blanks at either end, a leading quote), so any
// byte string comes back as it was stored.
//
// A section that is deleted and written again before the next commit (as a
// plug-in rewrites a list: the whole section deleted, then every entry
// written) keeps its place in the file and its comments and other lines;
// an entry written again takes the place its name had, and an entry whose
// value did not change stays as it was typed. A section still deleted at
// the commit goes with everything in it.
//
// Changes stay in memory until Commit, which writes the whole file at once
// and atomically (temporary file, fsync, rename): the host commits at the end
// of each plug-in call, so the writes of one call cost one save and a crash
// loses nothing that was committed.
class Settings {
public:
    // Reads the file if it exists; a missing file is an empty store. Raises
    // when the file cannot be read (a FIFO or a device included).
    explicit Settings(std::string path);
    // Commits what is pending, quietly.
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    static std::string SectionPath(std::string_view area, std::string_view section);

    std::optional<std::string> Read(std::string_view section, std::string_view name) const;
    // Raises wcl::Exception for a name or section that the file cannot hold
    // (see Refusal); nothing is changed then.
    void Write(std::string_view section, std::string_view name, std::string_view value);
    // An empty name deletes the whole section (and the sections below it).
    void Delete(std::string_view section, std::string_view name);

    // Writes the file when anything changed since the last commit and the
    // file does not hold those bytes already; raises wcl::EInOutError when it
    // cannot (the changes then stay pending).
    void Commit();
    bool Pending() const { return pending_; }

    // The section and name of every entry, in file order (some may be
    // hidden behind an earlier entry of the same name).
    std::vector<std::pair<std::string, std::string>> Keys() const;

    const std::string& Path() const { return path_; }
    // The file as Commit would write it.
    std::string Text() const;

    // Why a name or a section cannot be stored, empty when it can: a name
    // with "=" or one that begins with ";" or "[" would read back as another
    // line, and a control byte would split the line.
    static std::string Refusal(std::string_view section, std::string_view name);

    // A value as it stands after "=" in the file, and back.
    static std::string EncodeValue(std::string_view raw, bool quote = false);
    static std::string DecodeValue(std::string_view stored);

private:
    // A line of the file: a name and its value, or a line kept as it stands.
    struct Line {
        bool isEntry = false;
        bool deleted = false;  // an entry of a deleted section, revived when its name is written again
        std::string name;
        std::string value;  // decoded
        std::string text;   // the line as read, without its end; empty once the entry changed
        std::string end;    // "\n", "\r\n", or "" for a last line without one
    };
    struct Section {
        std::string name;
        bool deleted = false;  // kept with its lines until the commit, in case it is written again
        bool hasHeader = false;
        Line header;
        std::vector<Line> lines;
    };
    // The section as the file holds it now (deleted ones are not).
    Section* Find(std::string_view section);
    const Section* Find(std::string_view section) const;
    // The file holds exactly text.
    bool Holds(std::string_view text) const;
    // Drops what was deleted, once the file no longer holds it.
    void Prune();

    std::string path_;
    // sections_[0] holds the lines before the first section header.
    std::vector<Section> sections_;
    bool pending_ = false;
    std::string lineEnd_ = "\n";  // the file's own, from its first line that has an end
};

}  // namespace zqhost
