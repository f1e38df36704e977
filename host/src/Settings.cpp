#include "Settings.h"

#include <algorithm>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <wcl/Exception.h>
#include <wcl/RegularFile.h>
#include <wcl/SysUtils.h>
#include <wcl/TextEscapes.h>

#include "FileUtil.h"

namespace zqhost {

namespace {

// The first line of every file this store writes. Files without it come from
// an earlier zqhost, which escaped every value (see LegacyValue).
constexpr std::string_view kMarker =
    "; zqhost settings: a value stands as written; one in double quotes holds escapes (\\\\ \\\" \\r \\n \\t \\xHH)";
constexpr std::string_view kMarkerStart = "; zqhost settings";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

std::string Normalise(std::string_view section) {
    std::string out;
    for (char c : section) {
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

// Earlier versions wrote every value with "\\", "\n", "\r" and "\xHH" for
// backslashes and control bytes. A value of such a file is read that way
// only when all of its backslashes form those escapes; any other backslash
// shows a value typed by a person, which stands as written.
std::optional<std::string> LegacyValue(std::string_view stored) {
    std::string out;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        char c = stored[i];
        if (IsControl(static_cast<unsigned char>(c))) return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 1 >= stored.size()) return std::nullopt;
        char next = stored[++i];
        if (next == '\\') {
            out += '\\';
        } else if (next == 'n') {
            out += '\n';
        } else if (next == 'r') {
            out += '\r';
        } else if (next == 'x' && i + 2 < stored.size() && HexValue(stored[i + 1]) >= 0 &&
                   HexValue(stored[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(stored[i + 1]) * 16 + HexValue(stored[i + 2]));
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

// The inside of a quoted value, when every escape in it is one of ours and
// no quote stands unescaped.
std::optional<std::string> QuotedValue(std::string_view inside) {
    std::string out;
    for (std::size_t i = 0; i < inside.size(); ++i) {
        char c = inside[i];
        if (c == '"') return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (i + 1 >= inside.size()) return std::nullopt;
        char next = inside[++i];
        switch (next) {
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case 'r': out += '\r'; break;
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'x':
                if (i + 2 >= inside.size() || HexValue(inside[i + 1]) < 0 || HexValue(inside[i + 2]) < 0)
                    return std::nullopt;
                out += static_cast<char>(HexValue(inside[i + 1]) * 16 + HexValue(inside[i + 2]));
                i += 2;
                break;
            default: return std::nullopt;
        }
    }
    return out;
}

// A line of the file and its end. A CR just before the LF belongs to the
// end; any other CR belongs to the line, so "key=value\r\r\n" keeps one.
struct RawLine {
    std::string_view text;
    std::string_view end;
};

std::vector<RawLine> SplitLines(std::string_view file) {
    std::vector<RawLine> lines;
    std::size_t pos = 0;
    while (pos < file.size()) {
        std::size_t lf = file.find('\n', pos);
        if (lf == std::string_view::npos) {
            lines.push_back({file.substr(pos), {}});
            break;
        }
        std::size_t end = lf > pos && file[lf - 1] == '\r' ? lf - 1 : lf;
        lines.push_back({file.substr(pos, end - pos), file.substr(end, lf + 1 - end)});
        pos = lf + 1;
    }
    return lines;
}

bool IsHeader(std::string_view text) { return text.size() >= 2 && text.front() == '[' && text.back() == ']'; }

}  // namespace

Settings::Settings(std::string path) : path_(std::move(path)) {
    sections_.emplace_back();
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) return;
    const std::string file = ReadWholeFile(path_);
    std::vector<RawLine> lines = SplitLines(file);
    const bool ours = !lines.empty() && lines.front().text.substr(0, kMarkerStart.size()) == kMarkerStart;
    // Lines this store adds end as the file's own do, so that a file kept
    // with CR LF stays one.
    for (const RawLine& line : lines)
        if (!line.end.empty()) {
            lineEnd_ = std::string(line.end);
            break;
        }
    for (std::size_t i = ours ? 1 : 0; i < lines.size(); ++i) {
        Line line;
        line.text = std::string(lines[i].text);
        line.end = std::string(lines[i].end);
        std::string_view text = lines[i].text;
        if (IsHeader(text)) {
            Section section;
            section.name = std::string(text.substr(1, text.size() - 2));
            section.hasHeader = true;
            section.header = std::move(line);
            sections_.push_back(std::move(section));
            continue;
        }
        std::size_t eq = text.find('=');
        bool entry = sections_.size() > 1 && !text.empty() && text.front() != ';' && eq != std::string_view::npos;
        if (entry) {
            line.isEntry = true;
            line.name = std::string(text.substr(0, eq));
            std::string_view stored = text.substr(eq + 1);
            if (ours) {
                line.value = DecodeValue(stored);
            } else {
                // Written again in today's form at the next commit.
                line.value = LegacyValue(stored).value_or(std::string(stored));
                line.text.clear();
            }
        }
        sections_.back().lines.push_back(std::move(line));
    }
}

Settings::~Settings() {
    try {
        Commit();
    } catch (const std::exception&) {
        // The host committed after every call and said so when that failed.
    }
}

std::string Settings::SectionPath(std::string_view area, std::string_view section) {
    if (!section.empty() && section.front() == '\\') return Normalise(section);
    if (section.empty()) return Normalise(area);
    return Normalise(std::string(area) + "\\" + std::string(section));
}

Settings::Section* Settings::Find(std::string_view section) {
    for (std::size_t i = 1; i < sections_.size(); ++i)
        if (!sections_[i].deleted && wcl::SameText(sections_[i].name, section)) return &sections_[i];
    return nullptr;
}

void Settings::Prune() {
    std::erase_if(sections_, [](const Section& s) { return s.deleted; });
    for (auto& section : sections_) std::erase_if(section.lines, [](const Line& l) { return l.deleted; });
}

const Settings::Section* Settings::Find(std::string_view section) const {
    return const_cast<Settings*>(this)->Find(section);
}

std::optional<std::string> Settings::Read(std::string_view section, std::string_view name) const {
    const Section* s = Find(Normalise(section));
    if (!s) return std::nullopt;
    for (const auto& line : s->lines)
        if (line.isEntry && !line.deleted && wcl::SameText(line.name, name)) return line.value;
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> Settings::Keys() const {
    std::vector<std::pair<std::string, std::string>> keys;
    for (std::size_t i = 1; i < sections_.size(); ++i)
        if (!sections_[i].deleted)
            for (const auto& line : sections_[i].lines)
                if (line.isEntry && !line.deleted) keys.emplace_back(sections_[i].name, line.name);
    return keys;
}

std::string Settings::Refusal(std::string_view section, std::string_view name) {
    if (wcl::HasControlByte(section))
        return "The setting section \"" + wcl::ShownName(section) + "\" holds a control character";
    if (wcl::HasControlByte(name))
        return "The setting name \"" + wcl::ShownName(name) + "\" holds a control character";
    if (name.find('=') != std::string_view::npos)
        return "The setting name \"" + std::string(name) + "\" holds \"=\"";
    if (!name.empty() && (name.front() == ';' || name.front() == '['))
        return "The setting name \"" + std::string(name) + "\" begins with \"" + name.front() + "\"";
    return {};
}

void Settings::Write(std::string_view section, std::string_view name, std::string_view value) {
    std::string key = Normalise(section);
    if (std::string refused = Refusal(key, name); !refused.empty()) throw wcl::Exception(refused);
    Section* s = Find(key);
    if (!s) {
        // A section deleted earlier in this commit comes back where it was.
        for (std::size_t i = 1; i < sections_.size() && !s; ++i)
            if (sections_[i].deleted && wcl::SameText(sections_[i].name, key)) s = &sections_[i];
        if (s) {
            s->deleted = false;
            pending_ = true;
        }
    }
    if (!s) {
        Section added;
        added.name = key;
        added.hasHeader = true;
        added.header.text = "[" + key + "]";
        added.header.end = lineEnd_;
        // A blank line parts the new section from the one before, as the
        // store always wrote them.
        Line blank;
        blank.end = lineEnd_;
        added.lines.push_back(blank);
        sections_.push_back(std::move(added));
        s = &sections_.back();
    }
    bool found = false;
    for (auto& line : s->lines)
        if (line.isEntry && !line.deleted && wcl::SameText(line.name, name)) {
            if (line.value != value) {
                line.value = std::string(value);
                line.text.clear();
                pending_ = true;
            }
            found = true;
        }
    if (found) return;
    for (auto& line : s->lines)
        if (line.isEntry && line.deleted && wcl::SameText(line.name, name)) {
            line.deleted = false;
            if (line.value != value) {
                line.value = std::string(value);
                line.text.clear();
            }
            pending_ = true;
            return;
        }
    Line line;
    line.isEntry = true;
    line.name = std::string(name);
    line.value = std::string(value);
    line.end = lineEnd_;
    // After the section's last entry; in a section without one, before the
    // blank line that closes it.
    std::size_t at = s->lines.size();
    bool hasEntry = false;
    for (std::size_t i = 0; i < s->lines.size(); ++i)
        if (s->lines[i].isEntry) {
            at = i + 1;
            hasEntry = true;
        }
    if (!hasEntry)
        for (std::size_t i = 0; i < s->lines.size(); ++i)
            if (wcl::Trim(s->lines[i].text).empty()) {
                at = i;
                break;
            }
    s->lines.insert(s->lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
    pending_ = true;
}

void Settings::Delete(std::string_view section, std::string_view name) {
    std::string key = Normalise(section);
    if (name.empty()) {
        std::string prefix = wcl::UpperCase(key) + "\\";
        for (std::size_t i = 1; i < sections_.size(); ++i) {
            Section& s = sections_[i];
            if (s.deleted || !(wcl::SameText(s.name, key) || wcl::UpperCase(s.name).rfind(prefix, 0) == 0)) continue;
            s.deleted = true;
            for (auto& line : s.lines)
                if (line.isEntry) line.deleted = true;
            pending_ = true;
        }
    } else if (Section* s = Find(key)) {
        auto count = std::erase_if(
            s->lines, [&](const Line& l) { return l.isEntry && !l.deleted && wcl::SameText(l.name, name); });
        if (count > 0) pending_ = true;
    }
}

std::string Settings::Text() const {
    std::string text(kMarker);
    text += lineEnd_;
    auto put = [&](const Line& line) {
        std::string content = line.text;
        if (line.isEntry && line.text.empty()) {
            content = line.name + "=" + EncodeValue(line.value);
            // A name read from the file may begin with "[": quoted, its value
            // cannot end the line with "]" and make it a section header.
            if (IsHeader(content)) content = line.name + "=" + EncodeValue(line.value, true);
        }
        // A line that was last in the file without an end gets one when
        // something follows it now; CR LF keeps a CR at its end in the line.
        std::string end = line.end;
        if (end.empty()) end = !content.empty() && content.back() == '\r' ? "\r\n" : lineEnd_;
        text += content;
        text += end;
    };
    for (const auto& section : sections_) {
        if (section.deleted) continue;
        if (section.hasHeader) put(section.header);
        for (const auto& line : section.lines)
            if (!line.deleted) put(line);
    }
    return text;
}

void Settings::Commit() {
    if (!pending_) return;
    std::error_code ec;
    auto folder = std::filesystem::path(path_).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    const std::string text = Text();
    // A plug-in that deletes and writes its sections again at every save
    // (mainaddon's file history and tools) changes nothing most of the time.
    // A file that already holds these bytes is left alone: not written, not
    // touched, and no failure where the user may read it but not write it.
    if (Holds(text)) {
        pending_ = false;
        Prune();
        return;
    }
    wcl::TReplacementFile file(path_);
    file.WriteAt(0, text.data(), static_cast<std::int64_t>(text.size()));
    // Lets a test stop the host with the new file written but not yet in place.
    if (const char* pause = std::getenv("ZQHOST_TEST_SAVE_PAUSE_MS")) {
        // A trace of the host's: standard output is the user's.
        std::fputs("zqhost: saving settings\n", stderr);
        std::fflush(stderr);
        ::usleep(static_cast<useconds_t>(std::atoi(pause)) * 1000);
    }
    file.Commit();
    pending_ = false;
    Prune();
}

bool Settings::Holds(std::string_view text) const {
    // Read as any settings file is (a FIFO or a device is no regular file
    // and holds nothing); what cannot be read is written, and says why.
    try {
        return wcl::ReadRegularFile(path_) == text;
    } catch (const std::exception&) {
        return false;
    }
}

std::string Settings::EncodeValue(std::string_view raw, bool quote) {
    quote = quote || (!raw.empty() && (raw.front() == '"' || raw.front() == ' ' || raw.back() == ' '));
    for (unsigned char c : raw) quote = quote || IsControl(c);
    if (!quote) return std::string(raw);
    return "\"" + wcl::EscapedText(raw) + "\"";
}

std::string Settings::DecodeValue(std::string_view stored) {
    if (stored.size() >= 2 && stored.front() == '"' && stored.back() == '"')
        if (auto inside = QuotedValue(stored.substr(1, stored.size() - 2))) return *inside;
    return std::string(stored);
}

}  // namespace zqhost
