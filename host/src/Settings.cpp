#include "Settings.h"

#include <sys/stat.h>

#include <filesystem>

#include <wcl/SysUtils.h>

#include "FileUtil.h"

namespace zqhost {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string Normalise(std::string_view section) {
    std::string out;
    for (char c : section) {
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

}  // namespace

Settings::Settings(std::string path) : path_(std::move(path)) {
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) return;
    std::string text = ReadWholeFile(path_);
    Section* current = nullptr;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            sections_.push_back({std::string(line.substr(1, line.size() - 2)), {}});
            current = &sections_.back();
            continue;
        }
        std::size_t eq = line.find('=');
        if (!current || eq == std::string_view::npos) continue;
        current->values.emplace_back(std::string(line.substr(0, eq)), std::string(line.substr(eq + 1)));
    }
}

std::string Settings::SectionPath(std::string_view area, std::string_view section) {
    if (!section.empty() && section.front() == '\\') return Normalise(section);
    if (section.empty()) return Normalise(area);
    return Normalise(std::string(area) + "\\" + std::string(section));
}

Settings::Section* Settings::Find(std::string_view section) {
    for (auto& s : sections_)
        if (wcl::SameText(s.name, section)) return &s;
    return nullptr;
}

const Settings::Section* Settings::Find(std::string_view section) const {
    return const_cast<Settings*>(this)->Find(section);
}

std::optional<std::string> Settings::Read(std::string_view section, std::string_view name) const {
    const Section* s = Find(Normalise(section));
    if (!s) return std::nullopt;
    for (const auto& [key, value] : s->values)
        if (wcl::SameText(key, name)) return Unescape(value);
    return std::nullopt;
}

void Settings::Write(std::string_view section, std::string_view name, std::string_view value) {
    std::string key = Normalise(section);
    Section* s = Find(key);
    if (!s) {
        sections_.push_back({key, {}});
        s = &sections_.back();
    }
    std::string stored = Escape(value);
    bool found = false;
    for (auto& [k, v] : s->values)
        if (wcl::SameText(k, name)) {
            v = stored;
            found = true;
        }
    if (!found) s->values.emplace_back(std::string(name), stored);
    Save();
}

void Settings::Delete(std::string_view section, std::string_view name) {
    std::string key = Normalise(section);
    if (name.empty()) {
        std::string prefix = wcl::UpperCase(key) + "\\";
        std::erase_if(sections_, [&](const Section& s) {
            return wcl::SameText(s.name, key) || wcl::UpperCase(s.name).rfind(prefix, 0) == 0;
        });
    } else if (Section* s = Find(key)) {
        std::erase_if(s->values, [&](const auto& entry) { return wcl::SameText(entry.first, name); });
    }
    Save();
}

std::string Settings::Text() const {
    std::string text;
    for (const auto& s : sections_) {
        text += "[" + s.name + "]\n";
        for (const auto& [key, value] : s.values) text += key + "=" + value + "\n";
        text += "\n";
    }
    return text;
}

void Settings::Save() const {
    std::error_code ec;
    auto folder = std::filesystem::path(path_).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    WriteFileAtomically(path_, Text());
}

std::string Settings::Escape(std::string_view raw) {
    std::string out;
    for (unsigned char c : raw) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    // Blanks at the ends would be lost to editors and readers alike.
    if (!out.empty() && out.front() == ' ') out.replace(0, 1, "\\x20");
    if (!out.empty() && out.back() == ' ') out.replace(out.size() - 1, 1, "\\x20");
    return out;
}

std::string Settings::Unescape(std::string_view stored) {
    std::string out;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] != '\\' || i + 1 >= stored.size()) {
            out += stored[i];
            continue;
        }
        char next = stored[++i];
        if (next == 'n') {
            out += '\n';
        } else if (next == 'r') {
            out += '\r';
        } else if (next == '\\') {
            out += '\\';
        } else if (next == 'x' && i + 2 < stored.size() && HexValue(stored[i + 1]) >= 0 &&
                   HexValue(stored[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(stored[i + 1]) * 16 + HexValue(stored[i + 2]));
            i += 2;
        } else {
            out += '\\';
            out += next;
        }
    }
    return out;
}

}  // namespace zqhost
