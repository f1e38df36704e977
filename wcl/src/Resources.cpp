/*
 * Loads and looks up text resources: strings keyed by id and form layouts keyed by class name,
 * parsed from a text with [Strings] and [Form name] sections. Each Module wraps a table of
 * embedded ResourceFile entries and parses its own strings.txt when present. A LanguageModule read
 * from disk can be attached to a Module, and its texts are then searched before the embedded ones.
 * ModuleRegistration builds a Module and lists it in a process-wide registry guarded by a mutex,
 * and removes it again on destruction. FindModule and Modules read that registry under the same
 * lock.
 */
#include <wcl/Resources.h>

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <sstream>

#include <wcl/Exception.h>
#include <wcl/LineBreaks.h>
#include <wcl/RegularFile.h>
#include <wcl/SysUtils.h>

namespace wcl {

namespace {

std::string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case '\\': out += '\\'; break;
            default: out += '\\'; out += text[i]; break;
        }
    }
    return out;
}

// The vector holds pointers it does not own; each ModuleRegistration owns its Module and adds or
// removes the pointer under the mutex.
struct Registry {
    std::mutex mutex;
    std::vector<Module*> modules;
};

// A function-local static is built on first use, so registrations made during static
// initialization find it already constructed.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

// Lines are read in order, and each header line switches the current section. With
// stringsWithoutHeader set, lines before any header are read as strings, which lets strings.txt be
// a plain list of id=value lines; otherwise such lines are dropped.
ResourceTexts ResourceTexts::Parse(std::string_view text, bool stringsWithoutHeader) {
    ResourceTexts result;
    enum class Section { None, Strings, Form } section = stringsWithoutHeader ? Section::Strings : Section::None;
    std::string* layout = nullptr;
    // A translator's editor may begin the file with a byte order mark and end
    // its lines at a CR alone: the lines are those every other text reader sees.
    std::size_t pos = Utf8BomLength(text);
    TLineSplitter lines;
    int lineNumber = 0;
    while (pos < text.size()) {
        const std::string_view line = lines.Next(text, pos).text;
        ++lineNumber;
        // Only [Strings] and [Form name] switch sections. Any other bracketed line, or "[Form ]"
        // with no name, falls through as ordinary content of the current section.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            std::string_view header = line.substr(1, line.size() - 2);
            if (SameText(header, "Strings")) {
                section = Section::Strings;
                continue;
            }
            if (header.size() > 5 && SameText(header.substr(0, 5), "Form ")) {
                section = Section::Form;
                LayoutText& form = result.layouts_[UpperCase(Trim(header.substr(5)))];
                form.text.clear();
                form.firstLine = lineNumber + 1;
                layout = &form.text;
                continue;
            }
        }
        if (section == Section::Strings) {
            // Blank lines, lines starting with ';' and lines without '=' are skipped. The key is
            // trimmed but the value is only unescaped, so surrounding spaces stay in it. A later
            // duplicate id overwrites the earlier value.
            if (line.empty() || line.front() == ';') continue;
            std::size_t eq = line.find('=');
            if (eq == std::string_view::npos) continue;
            result.strings_[Trim(line.substr(0, eq))] = Unescape(line.substr(eq + 1));
        } else if (section == Section::Form && layout) {
            // Every kept line is ended with '\n', whatever line ending the source used.
            layout->append(line);
            layout->push_back('\n');
        }
    }
    return result;
}

// Returns a copy of the stored value, or nothing for an unknown id.
std::optional<std::string> ResourceTexts::FindString(std::string_view id) const {
    auto it = strings_.find(id);
    if (it == strings_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::string> ResourceTexts::FindLayout(std::string_view className) const {
    if (auto layout = FindLayoutText(className)) return std::move(layout->text);
    return std::nullopt;
}

// The class name is upper-cased to match the keys stored by Parse, so the lookup ignores case.
std::optional<LayoutText> ResourceTexts::FindLayoutText(std::string_view className) const {
    auto it = layouts_.find(UpperCase(className));
    if (it == layouts_.end()) return std::nullopt;
    return it->second;
}

// A file that stat reports as absent returns null without touching *error, so callers can tell a
// missing translation from a broken one. Any other failure raised as Exception while reading fills
// *error, when given, and also returns null.
std::unique_ptr<LanguageModule> LanguageModule::Load(const std::string& path, std::string* error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT) return nullptr;
    try {
        return std::make_unique<LanguageModule>(path, ReadRegularFile(path));
    } catch (const Exception& e) {
        if (error) *error = e.Message();
        return nullptr;
    }
}

// Language files must use section headers, unlike a module's own strings.txt.
LanguageModule::LanguageModule(std::string path, std::string_view text)
    : path_(std::move(path)), texts_(ResourceTexts::Parse(text, false)) {}

// The span is stored, not copied, so the ResourceFile array must outlive the Module. dladdr fills
// fileName_ with the path of the shared object containing addressInside; if that fails, fileName_
// keeps its default.
Module::Module(std::string name, std::span<const ResourceFile> files, const void* addressInside)
    : name_(std::move(name)), files_(files) {
    Dl_info info{};
    if (addressInside && dladdr(addressInside, &info) && info.dli_fname) fileName_ = info.dli_fname;
    if (auto strings = FindFile("strings.txt"))
        own_ = ResourceTexts::Parse(
            std::string_view(reinterpret_cast<const char*>(strings->data()), strings->size()), true);
}

Module::~Module() = default;

// The language module wins, and any id it lacks still resolves from the embedded strings.
std::optional<std::string> Module::FindString(std::string_view id) const {
    if (language_)
        if (auto text = language_->Texts().FindString(id)) return text;
    return own_.FindString(id);
}

// Throws EResNotFound when neither the language module nor the embedded strings have the id.
std::string Module::LoadString(std::string_view id) const {
    if (auto text = FindString(id)) return *text;
    throw EResNotFound(Format("Resource %s not found", {id}));
}

std::optional<std::string> Module::FindLayout(std::string_view className) const {
    if (auto layout = FindLayoutText(className)) return std::move(layout->text);
    return std::nullopt;
}

std::optional<LayoutText> Module::FindLayoutText(std::string_view className) const {
    if (language_)
        if (auto layout = language_->Texts().FindLayoutText(className)) {
            layout->fileName = language_->FileName();
            return layout;
        }
    for (const auto& file : files_) {
        std::string_view path(file.name);
        std::string base = ExtractFileName(path);
        if (SameText(ExtractFileExt(base), ".form") && SameText(ChangeFileExt(base, ""), className))
            return LayoutText{std::string(reinterpret_cast<const char*>(file.data), file.size), {}, 1};
    }
    return std::nullopt;
}

// Needs an exact match on the stored name, directory included; the first entry in table order
// wins.
std::optional<std::span<const unsigned char>> Module::FindFile(std::string_view name) const {
    for (const auto& file : files_)
        if (name == file.name) return std::span<const unsigned char>(file.data, file.size);
    return std::nullopt;
}

// Ignores directories and accepts .bmp or .png, ignoring case. If both X.bmp and X.png exist,
// whichever is listed first is returned.
std::optional<std::span<const unsigned char>> Module::FindBitmap(std::string_view name) const {
    for (const auto& file : files_) {
        std::string base = ExtractFileName(file.name);
        std::string ext = ExtractFileExt(base);
        if ((SameText(ext, ".bmp") || SameText(ext, ".png")) && SameText(ChangeFileExt(base, ""), name))
            return std::span<const unsigned char>(file.data, file.size);
    }
    return std::nullopt;
}

// Drops any previous language module; passing null falls back to the embedded texts alone.
void Module::SetResourceModule(std::unique_ptr<LanguageModule> language) { language_ = std::move(language); }

ModuleRegistration::ModuleRegistration(const char* name, std::span<const ResourceFile> files,
                                       const void* addressInside)
    : module_(std::make_unique<Module>(name, files, addressInside)) {
    // The pointer is published only after the Module is fully constructed.
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.modules.push_back(module_.get());
}

// The inner block releases the lock before the destructor ends; module_ itself is freed
// afterwards, once its pointer is already out of the registry.
ModuleRegistration::~ModuleRegistration() {
    {
        auto& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        std::erase(registry.modules, module_.get());
    }
}

// Returns the handle as a module only if it is currently registered; any other pointer yields
// nullptr.
HModule FindModule(const void* handle) {
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto it = std::find(registry.modules.begin(), registry.modules.end(), handle);
    return it == registry.modules.end() ? nullptr : *it;
}

// Returns a copy taken under the lock, so later registrations do not change it.
std::vector<HModule> Modules() {
    auto& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.modules;
}

}  // namespace wcl
