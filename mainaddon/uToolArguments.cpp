/*
 * Turns a user tool's argument line into the parameter text that a program or a script receives.
 * ExpandToolArguments walks the line once and asks the TMacroSource for each macro's value in the
 * order the macros appear. It keeps literal text and macro values as separate parts.
 * ProgramParameterText and ScriptParameterText split those parts into items with SplitItems, where
 * only literal text can quote or separate, and JoinQuoted rejoins every item in double quotes.
 */
#include "uToolArguments.h"

#include <algorithm>
#include <array>
#include <utility>

#include <wcl/Exception.h>
#include <wcl/SysUtils.h>
#include <wcl/TextEscapes.h>

namespace mainaddon {

namespace {

struct MacroName {
    std::string_view name;
    ToolMacro macro;
};
// The names a "$(" ... ")" may hold; lookup ignores case, so "$(file)" finds File.
constexpr std::array<MacroName, 9> kMacros{{{"INPUT", ToolMacro::Input},
                                            {"SAVE", ToolMacro::Save},
                                            {"SCRIPT", ToolMacro::Script},
                                            {"FILE", ToolMacro::File},
                                            {"POSITION", ToolMacro::Position},
                                            {"SELSTART", ToolMacro::SelStart},
                                            {"SELCOUNT", ToolMacro::SelCount},
                                            {"WAIT", ToolMacro::Wait},
                                            {"SIZE", ToolMacro::Size}}};

// Splits the expanded line into items as the receiver will read the text
// handed on: double quotes of the line group, separators of the line part
// items; a macro's value is always data of the item it stands in. Commas,
// where they separate, are firm: one after a blank belongs to it, and two in
// a row enclose an empty item, as the host's script parameters read them.
std::vector<std::string> SplitItems(const TExpandedArguments& expanded, bool commas, std::string_view receiver) {
    std::vector<std::string> items;
    std::string item;
    // quoted carries across parts, so a quote opened before a macro and closed after it keeps the
    // value and the text around it in one item. afterBlank records that the last item ended at a
    // blank, so that a comma right after it adds no empty item.
    bool inItem = false, quoted = false, afterBlank = false;
    auto end = [&] {
        items.push_back(std::move(item));
        item.clear();
        inItem = false;
    };
    for (const auto& part : expanded.Parts) {
        if (!part.Macro.empty()) {
            if (part.Text.find('"') != std::string::npos)
                throw wcl::Exception(wcl::Format(
                    "The value \"%s\" of $(%s) contains a double quote, which cannot be passed to the %s",
                    {wcl::ShownName(part.Text), part.Macro, receiver}));
            // An empty value adds nothing and starts no item: "a $(SAVE) b" gives two items, not
            // three.
            if (!part.Text.empty()) {
                item += part.Text;
                inItem = true;
                afterBlank = false;
            }
            continue;
        }
        for (char c : part.Text) {
            const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
            if (c == '"') {
                quoted = !quoted;
                // A quote starts an item even with nothing inside, so "" alone yields one empty
                // item.
                inItem = true;
                afterBlank = false;
            } else if (!quoted && blank) {
                if (inItem) {
                    end();
                    afterBlank = true;
                }
            } else if (!quoted && commas && c == ',') {
                // With commas, "a , b" ends "a" at the blank, and the comma then finds afterBlank
                // set and ends nothing, giving [a, b]; "a,,b" gives [a, "", b]; a leading comma
                // gives an empty first item, a trailing one adds none.
                if (inItem || !afterBlank) end();
                afterBlank = false;
            } else {
                item += c;
                inItem = true;
                afterBlank = false;
            }
        }
    }
    if (inItem) end();
    return items;
}

std::string JoinQuoted(const std::vector<std::string>& items, std::string_view separator) {
    std::string text;
    for (const auto& item : items) {
        if (!text.empty()) text += separator;
        text += "\"" + item + "\"";
    }
    return text;
}

}  // namespace

std::string TMacroSource::UnknownMacroMessage(std::string_view name) {
    return wcl::Format("Unknown parameter macro \"%s\"", {wcl::ShownName(name)});
}

std::string TExpandedArguments::Text() const {
    std::string text;
    for (const auto& part : Parts) text += part.Text;
    return text;
}

TExpandedArguments ExpandToolArguments(std::string_view arguments, TMacroSource& source) {
    TExpandedArguments expanded;
    std::string literal;
    std::size_t i = 0;
    while (i < arguments.size()) {
        // A "$" not followed by "(" stays literal text.
        if (arguments[i] != '$' || i + 1 >= arguments.size() || arguments[i + 1] != '(') {
            literal += arguments[i++];
            continue;
        }
        const std::size_t start = i + 2;
        std::size_t close = arguments.find(')', start);
        // With no ")" the name runs to the end; i then passes the end and the loop stops.
        if (close == std::string_view::npos) close = arguments.size();
        const std::string_view name = arguments.substr(start, close - start);
        i = close + 1;
        auto known = std::find_if(kMacros.begin(), kMacros.end(),
                                  [&](const MacroName& m) { return wcl::SameText(m.name, name); });
        if (known == kMacros.end())
            throw wcl::Exception(source.UnknownMacroMessage(name));
        if (known->macro == ToolMacro::Script) expanded.IsScript = true;
        if (known->macro == ToolMacro::Wait) expanded.Wait = true;
        // Values are asked here, left to right, so an input box or a save happens in line order
        // and before anything runs; an unknown name raises before any later macro is asked.
        std::string value = source.Value(known->macro);
        // The pending literal goes first so that parts keep line order: "-n $(FILE)" gives {"-n ",
        // no macro}, then {the file name, "FILE"}.
        if (!literal.empty()) expanded.Parts.push_back({std::exchange(literal, {}), {}});
        expanded.Parts.push_back({std::move(value), std::string(name)});
    }
    if (!literal.empty()) expanded.Parts.push_back({std::move(literal), {}});
    return expanded;
}

std::string ProgramParameterText(const TExpandedArguments& expanded) {
    // With $(FILE) giving "my doc.txt", "-o $(FILE)" becomes "-o" "my doc.txt": a blank inside a
    // value never splits it.
    return JoinQuoted(SplitItems(expanded, false, "program"), " ");
}

std::string ScriptParameterText(const TExpandedArguments& expanded) {
    // "$(SELSTART), $(SELCOUNT)" with values 5 and 3 becomes "5","3".
    return JoinQuoted(SplitItems(expanded, true, "script"), ",");
}

}  // namespace mainaddon
