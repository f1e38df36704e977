/*
 * Keeps the table of script-procedure bindings for element events and runs them. RegisterHandler
 * finds or appends an entry and returns a method whose data pointer is the entry's index.
 * BoundProcName reads that index back, and RunHandler, given the index, calls the procedure
 * through the host. The release functions clear entries in place instead of erasing them, so
 * stored indexes stay valid until ReleaseAllHandlers empties the table. A counter in this file
 * limits how deeply running procedures may nest.
 */
#include "GuiHandlers.h"

#include <hostapi/HostCalls.h>
#include <hostapi/Plugin.h>
#include <wcl/Exception.h>
#include <wcl/Forms.h>
#include <wcl/SysUtils.h>

#include "GuiTree.h"
#include "ScriptForm.h"

namespace formaddon {

THandlers GuiHandlers;

namespace {
// Count of RunHandler calls now running. The Nesting guard raises and lowers it, so an exception
// thrown by the procedure still leaves it correct.
int handlerNesting = 0;
}  // namespace

const wcl::TMethodCode& HandlerCode() {
    // Looked up once on the first call and then cached. BoundProcName compares an event's code
    // address with it to tell these bindings from any others.
    static const wcl::TMethodCode* code = TScriptForm::StaticClassInfo().MethodAddress("Handler");
    return *code;
}

wcl::TMethod RegisterHandler(TScriptForm& form, void* context, std::string_view procName) {
    // Linear search. A matching entry is reused, so binding the same procedure on the same form
    // again adds no entry.
    std::size_t index = 0;
    for (; index < GuiHandlers.size(); ++index) {
        const THandler& entry = GuiHandlers[index];
        // A released entry matches nothing: its script reference is gone.
        if (!entry.Form) continue;
        if (hostapi::IsSameScript(entry.ScriptRef, context) && wcl::SameText(entry.ProcName, procName) &&
            entry.Form == &form)
            break;
    }
    if (index == GuiHandlers.size())
        GuiHandlers.push_back({hostapi::GetScriptRef(context), std::string(procName), &form});
    // The entry's index travels as the method's data pointer: for example, the third entry binds
    // with Data equal to 2.
    return {form.ClassInfo().MethodAddress("Handler"), reinterpret_cast<void*>(index)};
}

std::string BoundProcName(const wcl::TMethod& method) {
    if (method.Code != &HandlerCode()) return {};
    auto index = reinterpret_cast<std::uintptr_t>(method.Data);
    if (index >= GuiHandlers.size()) return {};
    return GuiHandlers[index].ProcName;
}

void ReleaseHandler(THandler& entry) noexcept {
    entry.ProcName.clear();
    hostapi::FreeHostBuffer(entry.ScriptRef);
    entry.ScriptRef = nullptr;
    entry.Form = nullptr;
}

void ReleaseHandlersOf(const TScriptForm& form) noexcept {
    for (THandler& entry : GuiHandlers)
        if (entry.Form == &form) ReleaseHandler(entry);
}

void ReleaseAllHandlers() noexcept {
    // Every script reference is freed before clear() runs, so no entry is dropped with its host
    // buffer still held.
    for (auto it = GuiHandlers.rbegin(); it != GuiHandlers.rend(); ++it) ReleaseHandler(*it);
    GuiHandlers.clear();
}

void RunHandler(std::uintptr_t index, wcl::TObject*) {
    if (index >= GuiHandlers.size()) return;
    if (!GuiHandlers[index].Form) return;
    // Checked before the guard raises the count. With a limit of 32, the 33rd nested call throws
    // and runs nothing.
    if (handlerNesting >= MaxHandlerNesting)
        throw wcl::Exception(wcl::Format(hostapi::ResourceString("sHandlersTooDeep"), {MaxHandlerNesting}));
    struct Nesting {
        Nesting() { ++handlerNesting; }
        ~Nesting() { --handlerNesting; }
    } nesting;
    // Elements destroyed by the procedure stay until the event's own code is done with them.
    GuiCall call(GuiCall::Inner);
    // Copies: the table may grow while the procedure runs.
    void* scriptRef = GuiHandlers[index].ScriptRef;
    std::string procName = GuiHandlers[index].ProcName;
    hostapi::CallScriptProc(scriptRef, procName);
    // Window messages queued by the procedure are handled before control goes back to the event's
    // code.
    wcl::Application->ProcessMessages();
}

}  // namespace formaddon
