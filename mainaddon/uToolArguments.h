#pragma once

// The argument line of a user tool: its "$(" NAME ")" macros, and the
// parameter texts that a program or a script receives from it.

#include <string>
#include <string_view>
#include <vector>

namespace mainaddon {

enum class ToolMacro { Input, Save, Script, File, Position, SelStart, SelCount, Wait, Size };

// Where the values of the macros come from; each call is the macro's side effect too.
class TMacroSource {
public:
    virtual ~TMacroSource() = default;
    virtual std::string Value(ToolMacro macro) = 0;
    // The message for a name that is no macro.
    virtual std::string UnknownMacroMessage(std::string_view name);
};

// One piece of an expanded argument line: text of the line itself, or the
// value of a macro, which is data and never syntax of the line.
struct TArgumentPart {
    std::string Text;
    std::string Macro;  // the macro's name as written; empty for text of the line
};

struct TExpandedArguments {
    std::vector<TArgumentPart> Parts;
    bool IsScript = false;
    bool Wait = false;

    // The line with every macro replaced by its value.
    std::string Text() const;
};

// Expands "$(" NAME ")" macros (names ignore case; an unclosed one runs to
// the end of the line); raises "Unknown parameter macro "%s"" for any other name.
TExpandedArguments ExpandToolArguments(std::string_view arguments, TMacroSource& source);

// The parameter texts handed on. Each word (blanks separate, double quotes
// group) or script parameter (commas or blanks separate) goes on in double
// quotes, so that a macro's value stays inside the word it stands in,
// whatever it holds. A value with a double quote cannot be passed that way
// and raises.
std::string ProgramParameterText(const TExpandedArguments& expanded);
std::string ScriptParameterText(const TExpandedArguments& expanded);

}  // namespace mainaddon
