#pragma once

// The handler table: which script procedure each event binding runs. An
// entry's index is the identity of a binding and is stored in every event
// that uses it, so entries are never removed, moved or reused until the
// library shuts down; a released entry keeps its place and runs nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <wcl/TypInfo.h>

namespace formaddon {

class TScriptForm;

struct THandler {
    void* ScriptRef = nullptr;  // the host's block naming the script that made the binding
    std::string ProcName;
    TScriptForm* Form = nullptr;  // null once released
};
using THandlers = std::vector<THandler>;

extern THandlers GuiHandlers;

// How deep bound procedures may nest (a procedure that fires its own event
// again, or events that fire each other); the next one fails.
inline constexpr int MaxHandlerNesting = 32;

// The binding of procName of the calling script (context) for an element of
// form: the first entry of the same script, procedure (letters compared
// without regard to case) and form, else a new one.
wcl::TMethod RegisterHandler(TScriptForm& form, void* context, std::string_view procName);
// The procedure that an event's binding runs; empty for none, for a binding
// made by anything else, or for an index outside the table.
std::string BoundProcName(const wcl::TMethod& method);
// The method that every binding calls.
const wcl::TMethodCode& HandlerCode();

// Gives the script reference back and clears the entry, whatever the host does.
void ReleaseHandler(THandler& entry) noexcept;
void ReleaseHandlersOf(const TScriptForm& form) noexcept;
// Releases every entry, the last first, and empties the table.
void ReleaseAllHandlers() noexcept;

// Runs the procedure of entry index, then the window messages waiting; an
// entry outside the table or released runs nothing. Failures of the script
// come back as exceptions, and so does nesting beyond MaxHandlerNesting.
void RunHandler(std::uintptr_t index, wcl::TObject* sender);

}  // namespace formaddon
