#pragma once

// Host blocks, argument blocks, host functions and commands, the parameters
// of the running command or script call, and the script services.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include <hostapi/PluginApi.h>

namespace hostapi {

// ---- host blocks ----------------------------------------------------------

// Gives a host block back: FreeBuffer, and when the host left the pointer
// set, the block is released through the shared heap. p ends null; an error
// while releasing is swallowed.
void FreeHostBuffer(void*& p) noexcept;
// A copy of len bytes at p (empty when len <= 0 or p is null); the block is
// given back in every case.
std::string TakeHostString(void*& p, std::int32_t len);
// len / 2 UTF-16 code units at p; the block is given back in every case.
std::u16string TakeHostWideString(void*& p, std::int32_t byteLen);

// ---- argument blocks ------------------------------------------------------

// A value of an argument list, typed as the caller wrote it.
class ScriptArg {
public:
    struct Unsupported {
        const char* typeName;
    };
    ScriptArg(std::int32_t value) : value_(static_cast<std::int64_t>(value)) {}
    ScriptArg(std::int64_t value) : value_(value) {}
    ScriptArg(bool value) : value_(static_cast<std::int64_t>(value ? 1 : 0)) {}
    ScriptArg(const void* pointer) : value_(pointer) {}
    ScriptArg(std::nullptr_t) : value_(static_cast<const void*>(nullptr)) {}
    ScriptArg(char c) : value_(std::string(1, c)) {}
    ScriptArg(const char* text) : value_(std::string(text ? text : "")) {}
    ScriptArg(std::string_view text) : value_(std::string(text)) {}
    ScriptArg(const std::string& text) : value_(text) {}
    ScriptArg(char16_t c) : value_(std::u16string(1, c)) {}
    ScriptArg(const char16_t* text) : value_(std::u16string(text ? text : u"")) {}
    ScriptArg(std::u16string_view text) : value_(std::u16string(text)) {}
    // Kinds that have no script value: building a block with one raises.
    ScriptArg(double) : value_(Unsupported{"floating-point"}) {}
    ScriptArg(float) : value_(Unsupported{"floating-point"}) {}

    using Value = std::variant<std::int64_t, const void*, std::string, std::u16string, Unsupported>;
    const Value& Get() const { return value_; }

private:
    Value value_;
};

// A new block of 24 + 16 * n zero bytes from the shared heap, filled with the
// values; texts are copied, zero-terminated, into blocks of their own. Never
// null. A value without a script kind releases everything and raises
// wcl::EVariantError "Invalid variant type conversion".
TScriptArgs* BuildScriptArgs(std::span<const ScriptArg> args);
inline TScriptArgs* BuildScriptArgs(std::initializer_list<ScriptArg> args) {
    return BuildScriptArgs(std::span<const ScriptArg>(args.begin(), args.size()));
}
// Releases the text copies and the block; args ends null; null is fine.
void FreeScriptArgs(TScriptArgs*& args) noexcept;

// Owns a block built by BuildScriptArgs.
class ScriptArgsBlock {
public:
    ScriptArgsBlock(std::initializer_list<ScriptArg> args) : args_(BuildScriptArgs(args)) {}
    ~ScriptArgsBlock() { FreeScriptArgs(args_); }
    ScriptArgsBlock(const ScriptArgsBlock&) = delete;
    ScriptArgsBlock& operator=(const ScriptArgsBlock&) = delete;
    TScriptArgs* get() const { return args_; }

private:
    TScriptArgs* args_;
};

// ---- host functions and commands --------------------------------------------

// The text result of a host function. Exceptions of the host pass through.
std::string CallHostFunction(std::string_view name, std::initializer_list<ScriptArg> args);
// The integer result of a host function; 0 when the host answers 0.
std::int64_t CallHostIntFunction(std::string_view name, std::initializer_list<ScriptArg> args);
// Whether the host carried out the command. Exceptions of the host pass through.
bool ExecuteHostCommand(std::string_view name, std::initializer_list<ScriptArg> args);

// ---- parameters of the running command or script call ------------------

std::int32_t GetParameterCount();
// Parameter index, numbered from 1; empty when the host gives none.
std::string GetParameter(std::int32_t index);
// Decimal with leading blanks and a sign, or hexadecimal after "$" or "0x";
// anything else raises "'%s' is not a valid integer value".
std::int64_t GetParameterInt(std::int32_t index);
// The low 8 bits of GetParameterInt are not all zero ("256" is False).
bool GetParameterBool(std::int32_t index);

// ---- script services (used by the script dialog plug-in) ----------------
// Each but CallScriptProc does nothing and answers false or null when the
// host's interface version is 160 or less, and swallows the host's exceptions.

bool ScriptAttach();
bool SetScriptError(std::string_view text);
bool IsSameScript(void* scriptRef, void* context);
void* GetScriptRef(void* context);
// Runs the named procedure; an exception of the host is raised again as a
// plain wcl::Exception with the same message.
void CallScriptProc(void* scriptRef, std::string_view procName);
// A host block of size bytes, or null.
void* AllocBuffer(std::int32_t size);

}  // namespace hostapi
