// A language module is a text file beside a plug-in that anyone may edit or
// replace. Loads any bytes as one and checks that the module answers what
// its text says: every string named in a [Strings] section and every form
// layout named by a [Form ...] header can be looked up, layouts as whole
// lines, each beginning after its header (a later section of the same name
// replaces an earlier one).

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <wcl/Resources.h>
#include <wcl/SysUtils.h>

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

std::string ScratchFile() {
    std::filesystem::path folder =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    return (folder / ("zq-language-fuzz-" + std::to_string(::getpid()) + ".deu")).string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    static const std::string path = ScratchFile();
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    std::string error;
    auto module = wcl::LanguageModule::Load(path, &error);
    Require(module != nullptr && error.empty());
    const wcl::ResourceTexts& texts = module->Texts();

    // Walk the lines as a person reads the file.
    bool inStrings = false;
    std::size_t pos = 0;
    int lineNumber = 0;
    while (pos < text.size()) {
        ++lineNumber;
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            std::string_view header = line.substr(1, line.size() - 2);
            if (wcl::SameText(header, "Strings")) {
                inStrings = true;
                continue;
            }
            if (header.size() > 5 && wcl::SameText(header.substr(0, 5), "Form ")) {
                inStrings = false;
                auto layout = texts.FindLayoutText(wcl::Trim(header.substr(5)));
                Require(layout.has_value());
                Require(layout->text.empty() || layout->text.back() == '\n');
                Require(layout->firstLine > lineNumber);
                continue;
            }
        }
        if (inStrings && !line.empty() && line.front() != ';' && line.find('=') != std::string_view::npos)
            Require(texts.FindString(wcl::Trim(line.substr(0, line.find('=')))).has_value());
    }
    return 0;
}
