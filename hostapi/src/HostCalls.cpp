/*
 * Moves calls, arguments and texts across the host boundary. Every block given to or taken from
 * the host goes through HostAlloc and HostFree, so both sides use the same heap. BuildScriptArgs
 * packs the arguments into one host-allocated block, and FreeScriptArgs releases it together with
 * the text copies it owns. The Take functions copy a host-written answer and give the host's block
 * back on every path out. The script functions act only on hosts whose reported version is above
 * DefaultHostVersion.
 */
#include <hostapi/HostCalls.h>

#include <cstring>
#include <vector>

#include <hostapi/HostMemory.h>

#include "HostBuffer.h"
#include <hostapi/Plugin.h>
#include <wcl/CodePages.h>
#include <wcl/Exception.h>
#include <wcl/SysUtils.h>

namespace hostapi {

namespace {

// Copies the text into a host-allocated block and adds a terminating zero, so the host can read it
// as a C string and it can later be freed with HostFree; "ab" takes 3 bytes.
const char* CopyText(std::string_view text) {
    auto* copy = static_cast<char*>(HostAlloc(text.size() + 1));
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

// init sets DefaultHostVersion when the host does not answer its version query, so such a host
// never gets the script functions below.
bool ScriptServicesAvailable() { return HostVersion > DefaultHostVersion; }

}  // namespace

void FreeHostBuffer(void*& p) noexcept {
    if (!p) return;
    try {
        // The host's own release gets the first try; if it clears p, the HostFree below is
        // skipped, otherwise the block goes back through the shared manager.
        if (HostServices.FreeBuffer) HostServices.FreeBuffer(PluginHandle, &p);
        if (p) HostFree(p);
    } catch (...) {
        // Giving a block back must never end the caller's work; at worst the block leaks.
    }
    // Cleared even after a failure, so a second call with the same pointer does nothing.
    p = nullptr;
}

std::string TakeHostString(void*& p, std::int32_t len) {
    // The destructor runs whether the function returns or the string constructor throws, so every
    // path out frees what the host handed over.
    struct GiveBack {
        void*& p;
        ~GiveBack() { FreeHostBuffer(p); }
    } giveBack{p};
    // A zero or negative length, or no block, gives empty text; the block is still freed by
    // giveBack.
    if (len <= 0 || !p) return {};
    return std::string(static_cast<const char*>(p), static_cast<std::size_t>(len));
}

std::u16string TakeHostWideString(void*& p, std::int32_t byteLen) {
    struct GiveBack {
        void*& p;
        ~GiveBack() { FreeHostBuffer(p); }
    } giveBack{p};
    if (byteLen <= 0 || !p) return {};
    // The byte length is halved to UTF-16 units and an odd last byte is dropped: 7 bytes give 3
    // units, and 6 bytes are copied.
    std::u16string text(static_cast<std::size_t>(byteLen / 2), u'\0');
    std::memcpy(text.data(), p, text.size() * sizeof(char16_t));
    return text;
}

TScriptArgs* BuildScriptArgs(std::span<const ScriptArg> args) {
    const std::size_t n = args.size();
    // Zeroed, so the entries not yet filled have a null Text, which lets the cleanup below free a
    // partly built block.
    auto* block = static_cast<TScriptArgs*>(HostAllocZeroed(24 + 16 * n));
    block->Count = static_cast<std::int32_t>(n);
    try {
        TScriptValue* value = ScriptArgValues(block);
        for (const auto& arg : args) {
            const auto& v = arg.Get();
            if (auto* integer = std::get_if<std::int64_t>(&v)) {
                value->Kind = vkInteger;
                value->Value = *integer;
            } else if (auto* pointer = std::get_if<const void*>(&v)) {
                value->Kind = vkPointer;
                value->Pointer = const_cast<void*>(*pointer);
                value->TextLen = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(*pointer));
            } else if (std::holds_alternative<ScriptArg::Unsupported>(v)) {
                throw wcl::EVariantError("Invalid variant type conversion");
            } else {
                auto* narrow = std::get_if<std::string>(&v);
                // Texts of the plug-ins are 8-bit; on this platform that is UTF-8.
                std::string converted = narrow ? std::string() : wcl::Utf16ToUtf8(std::get<std::u16string>(v));
                const std::string& text = narrow ? *narrow : converted;
                // Lengths cross the boundary as int32, so longer text is refused as a conversion
                // error.
                if (text.size() > static_cast<std::size_t>(INT32_MAX))
                    throw wcl::EVariantError("Invalid variant type conversion");
                value->Text = CopyText(text);
                // Kind is set only after the copy succeeded, so a throw in CopyText leaves the
                // entry unmarked and FreeScriptArgs does not try to free it.
                value->Kind = vkText;
                value->TextLen = static_cast<std::int32_t>(text.size());
            }
            ++value;
        }
    } catch (...) {
        // Frees the texts copied so far and the block itself, then rethrows the same exception.
        FreeScriptArgs(block);
        throw;
    }
    return block;
}

void FreeScriptArgs(TScriptArgs*& args) noexcept {
    if (!args) return;
    TScriptValue* values = ScriptArgValues(args);
    // Only text entries own a separate block; integers and pointers are stored in the entry
    // itself.
    for (std::int32_t i = 0; i < args->Count; ++i)
        if (values[i].Kind == vkText) HostFree(const_cast<char*>(values[i].Text));
    HostFree(args);
    args = nullptr;
}

std::string CallHostFunction(std::string_view name, std::initializer_list<ScriptArg> args) {
    // The arguments are built before the service is checked, so an unsupported argument raises
    // even on a host without the function.
    ScriptArgsBlock block(args);
    if (!HostServices.CallFunction) return {};
    HostBuffer buf;
    std::int32_t len = HostServices.CallFunction(PluginHandle, std::string(name).c_str(), buf.Address(), block.get());
    return buf.Take(len);
}

std::int64_t CallHostIntFunction(std::string_view name, std::initializer_list<ScriptArg> args) {
    ScriptArgsBlock block(args);
    if (!HostServices.CallIntFunction) return 0;
    std::int64_t value = 0;
    // On a zero status the result is 0, the same as a genuine answer of 0.
    if (HostServices.CallIntFunction(PluginHandle, std::string(name).c_str(), &value, block.get()) == 0) return 0;
    return value;
}

bool ExecuteHostCommand(std::string_view name, std::initializer_list<ScriptArg> args) {
    ScriptArgsBlock block(args);
    if (!HostServices.ExecuteCommand) return false;
    return HostServices.ExecuteCommand(PluginHandle, std::string(name).c_str(), block.get()) != 0;
}

std::int32_t GetParameterCount() {
    if (!HostServices.GetParameter) return 0;
    HostBuffer buf;
    // Index 0 asks for the count, which is the return value itself; any text written into buf is
    // not read.
    return HostServices.GetParameter(PluginHandle, 0, buf.Address());
}

std::string GetParameter(std::int32_t index) {
    if (!HostServices.GetParameter) return {};
    HostBuffer buf;
    std::int32_t len = HostServices.GetParameter(PluginHandle, index, buf.Address());
    return buf.Take(len);
}

std::int64_t GetParameterInt(std::int32_t index) { return wcl::StrToInt64(GetParameter(index)); }

// Only the low byte counts: a parameter of 256 reads as false, 257 as true.
bool GetParameterBool(std::int32_t index) { return (GetParameterInt(index) & 0xFF) != 0; }

bool ScriptAttach() {
    if (!ScriptServicesAvailable() || !HostServices.ScriptAttach) return false;
    try {
        HostServices.ScriptAttach(PluginHandle, -1);
        return true;
    } catch (...) {
        return false;  // a host that cannot attach simply does not offer the script functions
    }
}

bool SetScriptError(std::string_view text) {
    if (!ScriptServicesAvailable() || !HostServices.SetScriptError) return false;
    try {
        std::string copy(text);
        HostServices.SetScriptError(PluginHandle, copy.c_str(), static_cast<std::int32_t>(copy.size()));
        return true;
    } catch (...) {
        return false;  // the failure itself is still reported through the function's status
    }
}

bool IsSameScript(void* scriptRef, void* context) {
    if (!ScriptServicesAvailable() || !HostServices.IsSameScript) return false;
    try {
        return (HostServices.IsSameScript(PluginHandle, scriptRef, context) & 0xFF) != 0;
    } catch (...) {
        return false;
    }
}

void* GetScriptRef(void* context) {
    if (!ScriptServicesAvailable() || !HostServices.GetScriptRef) return nullptr;
    try {
        return HostServices.GetScriptRef(PluginHandle, context);
    } catch (...) {
        return nullptr;
    }
}

void CallScriptProc(void* scriptRef, std::string_view procName) {
    // Unlike the other script calls, a missing service raises here. A std::exception from the host
    // is rethrown as wcl::Exception with the same message, and any other exception passes through
    // unchanged.
    if (!HostServices.CallScriptProc) throw wcl::Exception("The host cannot run script procedures");
    std::string name(procName);
    try {
        HostServices.CallScriptProc(PluginHandle, scriptRef, name.c_str());
    } catch (const std::exception& e) {
        throw wcl::Exception(e.what());
    }
}

void* AllocBuffer(std::int32_t size) {
    void* p = nullptr;
    // Gives null when script services are absent, the service is missing or the host raises;
    // otherwise it returns whatever the host stored in p.
    if (!ScriptServicesAvailable() || !HostServices.AllocBuffer) return nullptr;
    try {
        HostServices.AllocBuffer(PluginHandle, &p, size);
    } catch (...) {
        return nullptr;
    }
    return p;
}

}  // namespace hostapi
