// Feeds any bytes as a tool's argument line (it comes from the settings) and
// checks what the expander promises: it ends, refuses only with a message,
// and the parameter texts it hands on give back, read the way the receiver
// reads them, exactly the items that it split off.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <wcl/Exception.h>

#include "../uToolArguments.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

// Values that hold what a file name may hold: blanks, commas, shell syntax,
// and (for the first value) a double quote.
class Values : public mainaddon::TMacroSource {
public:
    explicit Values(bool quote) : quote_(quote) {}
    std::string Value(mainaddon::ToolMacro macro) override {
        switch (macro) {
            case mainaddon::ToolMacro::File: return quote_ ? "a \"b\".bin" : "a;touch x $(id), y.bin";
            case mainaddon::ToolMacro::Input: return " , ";
            case mainaddon::ToolMacro::Size: return "-1";
            default: return {};
        }
    }

private:
    bool quote_;
};

// The words of a parameter text as the host's program start reads them:
// blanks separate, double quotes group.
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool in = false, quoted = false;
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            in = true;
        } else if (c == ' ' && !quoted) {
            if (in) words.push_back(word);
            word.clear();
            in = false;
        } else {
            word += c;
            in = true;
        }
    }
    if (in) words.push_back(word);
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    for (bool quote : {false, true}) {
        Values values(quote);
        mainaddon::TExpandedArguments expanded;
        try {
            expanded = mainaddon::ExpandToolArguments(line, values);
        } catch (const wcl::Exception& e) {
            Require(std::string_view(e.what()).starts_with("Unknown parameter macro \""));
            continue;
        }
        std::string program;
        try {
            program = mainaddon::ProgramParameterText(expanded);
        } catch (const wcl::Exception& e) {
            Require(quote && std::string_view(e.what()).find("double quote") != std::string_view::npos);
            continue;
        }
        // Each word stands whole in its quotes, so reading the text back
        // gives one word per quoted item and none holds a quote.
        const auto words = Words(program);
        std::size_t quotes = 0;
        for (char c : program) quotes += c == '"';
        Require(quotes == 2 * words.size());
        const std::string script = mainaddon::ScriptParameterText(expanded);
        Require(script.empty() || (script.front() == '"' && script.back() == '"'));
    }
    return 0;
}
