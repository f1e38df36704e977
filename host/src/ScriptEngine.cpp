/*
 * Runs Lua scripts for the host. Each RunFile makes a fresh Lua state, records it as a run whose
 * id goes into the registry, installs the host's functions as globals and runs the file. Each host
 * function is an Impl wrapped by Guard, which turns C++ exceptions into Lua errors. Every closure
 * carries the Host as light userdata in upvalue 1, and the ones chosen by name carry that name in
 * upvalue 2. A global the script never defined resolves through GlobalIndex to a plug-in's script
 * function or to a call offered to the script plug-ins. CallProcedure reenters a run that is still
 * going to call a procedure the script defined.
 */
#include "ScriptEngine.h"

#include <lua.hpp>

#include <KXHexEditor.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include <wcl/Exception.h>
#include <wcl/SysUtils.h>

#include "FileUtil.h"
#include "Host.h"
#include "HostHeap.h"
#include "Log.h"
#include "ScriptHeader.h"
#include "Views.h"

namespace zqhost {

namespace {

// Lua reports errors with longjmp, which must never cross a C++ frame that
// owns something. Every function that Lua calls therefore does its work in
// Impl, which raises C++ exceptions only; the wrapper turns them into a Lua
// error after every C++ object of the call is gone.
using Impl = int (*)(lua_State*, Host&);

// Upvalue 1 is the Host pointer that Register and every lua_pushcclosure here put first.
Host& HostOf(lua_State* L) { return *static_cast<Host*>(lua_touserdata(L, lua_upvalueindex(1))); }

// The inner braces end error's life before lua_error, which does not return.
template <Impl F>
int Guard(lua_State* L) {
    {
        std::string error;
        try {
            return F(L, HostOf(L));
        } catch (const wcl::EAbort& e) {
            // An abort without a message still becomes an error the script can see.
            error = e.Message().empty() ? "Operation aborted" : e.Message();
        } catch (const std::exception& e) {
            error = e.what();
        } catch (...) {
            error = "unknown error";
        }
        lua_pushlstring(L, error.data(), error.size());
    }
    return lua_error(L);
}

// none and nil give "", booleans "1" or "0", integers their decimal text, strings their bytes with
// any NUL kept. A table gives its id field; anything else is an error.
std::string TextArg(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNONE:
        case LUA_TNIL: return {};
        case LUA_TBOOLEAN: return lua_toboolean(L, index) ? "1" : "0";
        case LUA_TNUMBER: {
            if (lua_isinteger(L, index)) return std::to_string(lua_tointeger(L, index));
            // A whole number reads as one (a count of 1000.0 is "1000"); any
            // other number as Lua's tostring writes it, with all its digits
            // that Lua shows ("1234567.5", not a rounded "1.2e+06").
            const double d = lua_tonumber(L, index);
            // The bound keeps the cast inside the int64 range: 1000.0 gives "1000", while 1e19
            // goes on to Lua's own conversion.
            if (std::floor(d) == d && std::fabs(d) < 9.2e18) return std::to_string(static_cast<std::int64_t>(d));
            // The value is copied to the top first, because lua_tolstring turns a number it
            // converts into a string in place, and that would change the caller's argument.
            lua_pushvalue(L, index);
            std::size_t len = 0;
            const char* text = lua_tolstring(L, -1, &len);
            std::string shown(text, len);
            lua_pop(L, 1);
            return shown;
        }
        case LUA_TSTRING: {
            std::size_t len = 0;
            const char* text = lua_tolstring(L, index, &len);
            return std::string(text, len);
        }
        case LUA_TTABLE:
            // A script variable passes as its number.
            lua_getfield(L, index, "id");
            if (lua_isinteger(L, -1)) {
                auto id = lua_tointeger(L, -1);
                lua_pop(L, 1);
                return std::to_string(id);
            }
            lua_pop(L, 1);
            [[fallthrough]];
        default: throw wcl::EVariantError("Invalid variant type conversion");
    }
}

// Integers and whole floats become int64, and booleans become 1 or 0; anything else becomes text.
// So 2.0 passes as 2, and 2.5 passes as the text "2.5".
ScriptValue ValueArg(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TNUMBER) {
        if (lua_isinteger(L, index)) return static_cast<std::int64_t>(lua_tointeger(L, index));
        double d = lua_tonumber(L, index);
        if (std::floor(d) == d && std::fabs(d) < 9.2e18) return static_cast<std::int64_t>(d);
    }
    if (lua_type(L, index) == LUA_TBOOLEAN) return static_cast<std::int64_t>(lua_toboolean(L, index) ? 1 : 0);
    return TextArg(L, index);
}

// Every argument from first up to the top of the stack.
std::vector<ScriptValue> ValueArgs(lua_State* L, int first) {
    std::vector<ScriptValue> values;
    for (int i = first; i <= lua_gettop(L); ++i) values.push_back(ValueArg(L, i));
    return values;
}

std::vector<std::string> TextArgs(lua_State* L, int first) {
    std::vector<std::string> texts;
    for (int i = first; i <= lua_gettop(L); ++i) texts.push_back(TextArg(L, i));
    return texts;
}

// A text is pushed with its length, so NUL bytes survive; anything else is the int64 alternative.
void PushValue(lua_State* L, const ScriptValue& value) {
    if (auto* text = std::get_if<std::string>(&value))
        lua_pushlstring(L, text->data(), text->size());
    else
        lua_pushinteger(L, std::get<std::int64_t>(value));
}

// The string "12" gives 12. 1.5 becomes the text "1.5", which does not parse, so the message ends
// "not 1.5"; a string argument such as "x" is shown in quotes.
std::int64_t IntegerArg(lua_State* L, int index, const char* what) {
    auto value = ValueArg(L, index);
    if (auto* n = std::get_if<std::int64_t>(&value)) return *n;
    if (auto parsed = wcl::TryStrToInt64(std::get<std::string>(value))) return *parsed;
    // 1.5 is a number too: what is refused is that it is no whole one.
    throw wcl::EConvertError(std::string(what) + " must be a whole number, not " +
                             (lua_type(L, index) == LUA_TSTRING ? "\"" + ShownName(std::get<std::string>(value)) + "\""
                                                                : std::get<std::string>(value)));
}

// nil means the current document. Otherwise the name is tried as given and then as an absolute
// path, so a relative "a.bin" also finds a document opened by its full path.
Document& DocumentArg(lua_State* L, Host& host, int index) {
    if (lua_isnoneornil(L, index)) {
        if (!host.CurrentDocument()) throw wcl::Exception("No document is open");
        return *host.CurrentDocument();
    }
    std::string name = TextArg(L, index);
    Document* document = host.FindDocument(name);
    if (!document) document = host.FindDocument(AbsolutePath(name));
    if (!document) throw wcl::Exception("No document named \"" + ShownName(name) + "\" is open");
    return *document;
}

// ---- host functions, commands, menus ------------------------------------------------

int HostFunction(lua_State* L, Host& host) {
    // The host function's name, from upvalue 2 as InstallGlobals put it there.
    std::string name = lua_tostring(L, lua_upvalueindex(2));
    PushValue(L, host.CallFunction(name, ValueArgs(L, 1)));
    return 1;
}

int HostCommand(lua_State* L, Host& host) {
    std::string name = lua_tostring(L, lua_upvalueindex(2));
    lua_pushboolean(L, host.ExecuteCommand(name, ValueArgs(L, 1)));
    return 1;
}

// __index gets the table at 1 and the key at 2. A closure is built on each access with the host in
// upvalue 1 and "CMD.<key>" in upvalue 2, so CMD.FileOpen(x) calls ExecuteCommand("CMD.FileOpen",
// {x}).
int CommandTableIndex(lua_State* L, Host&) {
    // CMD.FILEOPEN, CMD.FileOpen: host commands by name, in any letter case.
    std::string name = "CMD." + TextArg(L, 2);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushlstring(L, name.data(), name.size());
    lua_pushcclosure(L, &Guard<HostCommand>, 2);
    return 1;
}

int RunMenu(lua_State* L, Host& host) {
    std::string name = TextArg(L, 1);
    lua_pushboolean(L, host.RunMenuItem(name, TextArgs(L, 2)));
    return 1;
}

// ---- documents and streams ------------------------------------------------------------

int NewDocument(lua_State* L, Host& host) {
    std::string name = host.NewDocument(TextArg(L, 1)).Name();
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

int CloseDocument(lua_State* L, Host& host) {
    host.CloseDocument(DocumentArg(L, host, 1));
    return 0;
}

int SelectDocument(lua_State* L, Host& host) {
    host.MakeCurrent(DocumentArg(L, host, 1));
    return 0;
}

int SelectRange(lua_State* L, Host& host) {
    // Arguments are the start, the count and an optional document third.
    Document& document = DocumentArg(L, host, 3);
    document.Select(IntegerArg(L, 1, "the start"), IntegerArg(L, 2, "the count"));
    return 0;
}

int SetCursor(lua_State* L, Host& host) {
    DocumentArg(L, host, 2).SetCursorPos(IntegerArg(L, 1, "the position"));
    return 0;
}

// VIEW(name [, value [, document]]): reads a property of a document's view,
// or sets it; numbers and Booleans set integer properties, texts set text
// properties or name a value ("tkMac", "clRed").
int ViewProperty(lua_State* L, Host& host) {
    // With no value the property is read; otherwise it is set.
    kxcontrol::TKXHexEditor& view = DocumentArg(L, host, 3).View();
    const std::string name = TextArg(L, 1);
    if (lua_isnoneornil(L, 2)) {
        if (auto number = ViewIntProperty(view, name))
            lua_pushinteger(L, *number);
        else if (auto text = ViewTextProperty(view, name))
            lua_pushlstring(L, text->data(), text->size());
        else
            throw wcl::Exception(ViewPropertyUnreadable(view, name));
        return 1;
    }
    std::string error;
    const int kind = lua_type(L, 2);
    bool set = false;
    // A float goes to the number setter, while integers and booleans go to the integer setter, so
    // VIEW("x", true) sets 1. Anything else is set as text.
    if (kind == LUA_TNUMBER && !lua_isinteger(L, 2))
        set = SetViewNumberProperty(view, name, lua_tonumber(L, 2), &error);
    else if (kind == LUA_TNUMBER || kind == LUA_TBOOLEAN)
        set = SetViewIntProperty(view, name, IntegerArg(L, 2, "the value"), &error);
    else
        set = SetViewTextProperty(view, name, TextArg(L, 2), &error);
    if (!set) throw wcl::Exception(error);
    return 0;
}

int ViewKeys(lua_State* L, Host& host) {
    SendViewKeys(DocumentArg(L, host, 2).View(), TextArg(L, 1));
    return 0;
}

int Snapshot(lua_State* L, Host& host) {
    host.SnapshotView(TextArg(L, 1));
    return 0;
}

int StreamOpen(lua_State* L, Host& host) {
    // The mode is "r" when it is omitted.
    lua_pushinteger(L, host.OpenStream(TextArg(L, 1), lua_isnoneornil(L, 2) ? "r" : TextArg(L, 2)));
    return 1;
}

// A handle is a 32-bit number: a larger one names no stream (it fails as the
// handle 0 does), not the stream its low bits happen to name.
std::int32_t StreamArg(lua_State* L, int index) {
    const std::int64_t handle = IntegerArg(L, index, "the stream");
    // 4294967297 gives 0, not the 1 its low bits hold.
    return handle < INT32_MIN || handle > INT32_MAX ? 0 : static_cast<std::int32_t>(handle);
}

// false and why, when the stream was not saved.
int StreamClose(lua_State* L, Host& host) {
    std::string why;
    // Success pushes only true; a failure pushes false and, when one was given, the reason as a
    // second result.
    if (host.CloseStream(StreamArg(L, 1), &why)) {
        lua_pushboolean(L, 1);
        return 1;
    }
    lua_pushboolean(L, 0);
    if (why.empty()) return 1;
    lua_pushlstring(L, why.data(), why.size());
    return 2;
}

int StreamRead(lua_State* L, Host& host) {
    auto handle = StreamArg(L, 1);
    std::int64_t count = IntegerArg(L, 2, "the count");
    // The 1 << 30 cap bounds the buffer allocated here. The buffer is then cut down to the count
    // ReadStream answered.
    if (count < 0 || count > (1 << 30)) throw wcl::Exception("STREAM_READ: count out of range");
    std::string buffer(static_cast<std::size_t>(count), '\0');
    buffer.resize(static_cast<std::size_t>(
        host.ReadStream(handle, buffer.data(), static_cast<std::int32_t>(buffer.size()))));
    lua_pushlstring(L, buffer.data(), buffer.size());
    return 1;
}

int StreamWrite(lua_State* L, Host& host) {
    auto handle = StreamArg(L, 1);
    std::string bytes = TextArg(L, 2);
    // The length has to fit the int32 that WriteStream takes.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) throw wcl::Exception("STREAM_WRITE: too much at once");
    lua_pushinteger(L, host.WriteStream(handle, bytes.data(), static_cast<std::int32_t>(bytes.size())));
    return 1;
}

int StreamSeek(lua_State* L, Host& host) {
    auto handle = StreamArg(L, 1);
    // An origin beyond 32 bits is none of the three, not the one its low bits name.
    const std::int64_t origin = lua_isnoneornil(L, 3) ? 0 : IntegerArg(L, 3, "the origin");
    if (origin < INT32_MIN || origin > INT32_MAX) {
        lua_pushinteger(L, -1);
        return 1;
    }
    lua_pushinteger(L, host.SeekStream(handle, IntegerArg(L, 2, "the offset"), static_cast<std::int32_t>(origin)));
    return 1;
}

// A missing stream or an unknown name gives nil; an integer property is tried before a text one.
void PushProperty(lua_State* L, Stream* stream, const std::string& name) {
    if (!stream) {
        lua_pushnil(L);
    } else if (auto value = stream->IntProperty(name)) {
        lua_pushinteger(L, *value);
    } else if (auto text = stream->TextProperty(name)) {
        lua_pushlstring(L, text->data(), text->size());
    } else {
        lua_pushnil(L);
    }
}

int StreamProperty(lua_State* L, Host& host) {
    PushProperty(L, host.FindStream(StreamArg(L, 1)), TextArg(L, 2));
    return 1;
}

int StreamSetProperty(lua_State* L, Host& host) {
    Stream* stream = host.FindStream(StreamArg(L, 1));
    // && skips IntegerArg when no stream is found, so a bad value for a missing stream answers
    // false rather than raising an error.
    lua_pushboolean(L, stream && stream->SetIntProperty(TextArg(L, 2), IntegerArg(L, 3, "the value")));
    return 1;
}

int Property(lua_State* L, Host& host) {
    // A property of a stream opened by name for the moment of the question.
    std::int32_t handle = host.OpenStream(TextArg(L, 1), "r");
    std::string name = TextArg(L, 2);
    PushProperty(L, host.FindStream(handle), name);
    // A question changes nothing: "::new" leaves no document behind, "c" no
    // emptied file or document.
    host.DiscardStream(handle);
    return 1;
}

// A clipboard format is a 16-bit number (1 is text, registered formats from
// 0xC000): a larger one would be cut to another format, 0 names none.
std::uint32_t FormatArg(lua_State* L, int index) {
    // An omitted format means 1, the text format.
    if (lua_isnoneornil(L, index)) return 1;
    const std::int64_t format = IntegerArg(L, index, "the clipboard format");
    if (format < 1 || format > 0xFFFF)
        throw wcl::Exception("The clipboard format must be from 1 to 65535, not " + std::to_string(format));
    return static_cast<std::uint32_t>(format);
}

int ClipboardText(lua_State* L, Host& host) {
    auto format = FormatArg(L, 1);
    auto data = host.Clipboard(format);
    if (data)
        lua_pushlstring(L, data->data(), data->size());
    else
        lua_pushnil(L);
    return 1;
}

int SetClipboardText(lua_State* L, Host& host) {
    auto format = FormatArg(L, 2);
    host.SetClipboard(format, TextArg(L, 1));
    return 0;
}

int ClipboardFormat(lua_State* L, Host& host) {
    lua_pushinteger(L, host.RegisterClipboardFormat(TextArg(L, 1)));
    return 1;
}

int Activate(lua_State*, Host& host) {
    host.SendEvent(evHostNotify, "", 3);
    return 0;
}

// ---- script variables ------------------------------------------------------------------

int VariableIndex(lua_State* L, Host& host) {
    // The id of the self table; lua_tointeger gives 0 when the field is missing.
    lua_getfield(L, 1, "id");
    auto id = static_cast<std::int32_t>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    std::string key = TextArg(L, 2);
    ScriptVariable* variable = host.FindVariable(id);
    // Only "value" reads anything; every other key, and a variable the host no longer has, gives
    // nil.
    if (!variable || key != "value") {
        lua_pushnil(L);
    } else if (variable->kind == 2) {
        lua_pushinteger(L, variable->integer);
    } else {
        lua_pushlstring(L, variable->text.data(), variable->text.size());
    }
    return 1;
}

int VariableNewIndex(lua_State* L, Host& host) {
    lua_getfield(L, 1, "id");
    auto id = static_cast<std::int32_t>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    // Writing any other key is an error, so a variable table cannot take fields of its own.
    if (TextArg(L, 2) != "value") throw wcl::Exception("a script variable has only a value");
    ScriptVariable* variable = host.FindVariable(id);
    if (!variable) throw wcl::Exception("no such script variable");
    // An integer variable stays an integer, so writing "abc" fails in IntegerArg. A text variable
    // takes any value's text: 5 is stored as "5".
    if (variable->kind == 2)
        variable->integer = IntegerArg(L, 3, "the value of an integer variable");
    else
        variable->text = TextArg(L, 3);
    return 0;
}

int NewVariable(lua_State* L, Host& host) {
    // Var("text") is a text variable, Var(12) an integer variable; the plug-ins
    // see its number, the script reads and writes v.value.
    ScriptVariable variable;
    if (lua_type(L, 1) == LUA_TNUMBER) {
        variable.kind = 2;
        variable.integer = IntegerArg(L, 1, "the value");
    } else {
        variable.text = TextArg(L, 1);
    }
    std::int32_t id = host.NewVariable(std::move(variable));
    // The Lua table holds only {id = n} and the metatable; every read and write goes to the host
    // by that id.
    lua_createtable(L, 0, 1);
    lua_pushinteger(L, id);
    lua_setfield(L, -2, "id");
    luaL_getmetatable(L, "zqhost.variable");
    lua_setmetatable(L, -2);
    return 1;
}

// ---- plug-ins' script calls ---------------------------------------------------------

// The texts of a call's arguments, a variable's by its value.
std::vector<std::string> ArgTexts(lua_State* L, Host& host, int first) {
    std::vector<std::string> texts;
    for (int i = first; i <= lua_gettop(L); ++i) {
        // For a variable, TextArg gives its id as text, which stoll turns back into the id.
        std::string text = TextArg(L, i);
        if (lua_type(L, i) == LUA_TTABLE)
            if (ScriptVariable* variable = host.FindVariable(static_cast<std::int32_t>(std::stoll(text))))
                if (variable->kind != 2) text = variable->text;
        texts.push_back(std::move(text));
    }
    return texts;
}

// The arguments of a call as the script gave them, for a message: a
// variable by its value, texts in quotes.
std::string DescribeArgs(lua_State* L, Host& host, int first) {
    std::string out;
    for (int i = first; i <= lua_gettop(L); ++i) {
        if (!out.empty()) out += ", ";
        std::string text = TextArg(L, i);
        ScriptVariable* variable = nullptr;
        if (lua_type(L, i) == LUA_TTABLE) variable = host.FindVariable(static_cast<std::int32_t>(std::stoll(text)));
        if (variable && variable->kind == 2)
            out += std::to_string(variable->integer);
        else if (variable)
            out += "\"" + ShownName(variable->text) + "\"";
        else if (lua_type(L, i) == LUA_TSTRING)
            out += "\"" + ShownName(text) + "\"";
        else
            out += text;
    }
    return out;
}

int ScriptPluginCall(lua_State* L, Host& host) {
    // The parameters are the name followed by each argument's text, and a variable passes as its
    // id number.
    std::string name = lua_tostring(L, lua_upvalueindex(2));
    std::vector<std::string> parameters{name};
    for (auto& text : TextArgs(L, 1)) parameters.push_back(std::move(text));
    std::vector<std::string> refusals;
    // Only srDone gives true, and srNotHandled raises an error; any other answer returns false.
    std::uint8_t answer = host.CallScriptPlugins(parameters, &refusals);
    if (answer == srNotHandled) {
        // A plug-in refuses a name with a NUL byte itself, before the host
        // would hear of it: the reason is the name.
        if (refusals.empty())
            for (const std::string& text : ArgTexts(L, host, 1))
                if (text.find('\0') != std::string::npos)
                    refusals.push_back("the name \"" + ShownName(text) + "\" holds a NUL byte");
        // For FOO(1, "a") with no reasons given this reads No plug-in handles FOO(1, "a") with
        // these parameters.
        std::string message = "No plug-in handles " + name + "(" + DescribeArgs(L, host, 1) + ")";
        if (refusals.empty()) message += " with these parameters";
        for (std::size_t i = 0; i < refusals.size(); ++i) message += (i == 0 ? ": " : "; ") + refusals[i];
        throw wcl::Exception(message);
    }
    lua_pushboolean(L, answer == srDone);
    return 1;
}

// Builds the host's argument block for a script function of a plug-in.
class ArgsBlock {
public:
    explicit ArgsBlock(const std::vector<ScriptValue>& values) {
        // A 24-byte header followed by 16 bytes for each value, zeroed so that fields a kind does
        // not use read 0.
        block_ = static_cast<TScriptArgs*>(HeapAlloc(24 + 16 * values.size()));
        std::memset(block_, 0, 24 + 16 * values.size());
        block_->Count = static_cast<std::int32_t>(values.size());
        TScriptValue* v = ScriptArgValues(block_);
        for (const auto& value : values) {
            if (auto* text = std::get_if<std::string>(&value)) {
                v->Kind = vkText;
                v->TextLen = static_cast<std::int32_t>(text->size());
                // size + 1 copies the terminating NUL as well; TextLen does not count it.
                v->Text = static_cast<const char*>(Host::NewBlock(std::string_view(text->c_str(), text->size() + 1)));
            } else {
                v->Kind = vkInteger;
                v->Value = std::get<std::int64_t>(value);
            }
            ++v;
        }
    }
    // Only values of kind vkText own a block to free, and the block itself goes last.
    ~ArgsBlock() {
        TScriptValue* v = ScriptArgValues(block_);
        for (std::int32_t i = 0; i < block_->Count; ++i)
            if (v[i].Kind == vkText) HeapFree(const_cast<char*>(v[i].Text));
        HeapFree(block_);
    }
    ArgsBlock(const ArgsBlock&) = delete;
    ArgsBlock& operator=(const ArgsBlock&) = delete;
    TScriptArgs* get() const { return block_; }

private:
    TScriptArgs* block_;
};

int ScriptFunctionCall(lua_State* L, Host& host) {
    std::string name = lua_tostring(L, lua_upvalueindex(2));
    // Looked up again on every call, because the function may have gone since GlobalIndex made the
    // closure.
    const ScriptFunction* function = host.FindScriptFunction(name);
    if (!function) throw wcl::Exception("The script function " + name + " is gone");
    std::vector<ScriptValue> values = ValueArgs(L, 1);
    auto count = static_cast<std::int32_t>(values.size());
    // A negative maxArgs sets no upper limit.
    if (count < function->minArgs || (function->maxArgs >= 0 && count > function->maxArgs))
        throw wcl::Exception(name + ": wrong number of arguments (" + std::to_string(count) + ")");
    ArgsBlock args(values);
    TScriptValue* result = nullptr;
    // Clears any earlier error, so what is taken after the call belongs to this call.
    host.TakeScriptError();
    // The calling script, as the plug-in will name it back to the host.
    lua_getfield(L, LUA_REGISTRYINDEX, "zqhost.run");
    auto run = static_cast<std::intptr_t>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    void* context = reinterpret_cast<void*>(run);
    std::int32_t status = 0;
    {
        // Both scopes end as soon as the plug-in returns; HandOver is called only when the status
        // is sfOk.
        Host::PluginCall call(host);
        Host::StreamScope streams(host, "the call of " + name);
        status = function->proc(nullptr, context, args.get(), &result);
        if (status == sfOk) streams.HandOver();
    }
    // The result and its text are the host's to free, whatever the status.
    std::string text;
    std::int64_t integer = 0;
    bool isText = false;
    // The text is copied and the result freed before the status is examined, so an error thrown
    // below still frees the result.
    if (result) {
        if (result->Kind == vkText) {
            isText = true;
            if (result->Text && result->TextLen > 0) text.assign(result->Text, static_cast<std::size_t>(result->TextLen));
            HeapFree(const_cast<char*>(result->Text));
        } else {
            integer = result->Value;
        }
        HeapFree(result);
    }
    switch (status) {
        case sfOk: break;
        case sfArgCount: throw wcl::Exception(name + ": wrong number of arguments");
        case sfArgKind: throw wcl::Exception(name + ": an argument of the wrong kind");
        default: {
            std::string error = host.TakeScriptError();
            throw wcl::Exception(error.empty() ? name + " failed" : error);
        }
    }
    // sfOk with no result is an error of its own.
    if (!result) throw wcl::Exception(name + " answered no result");
    if (isText)
        lua_pushlstring(L, text.data(), text.size());
    else
        lua_pushinteger(L, integer);
    return 1;
}

int GlobalIndex(lua_State* L, Host& host) {
    // Names that the script does not define: a plug-in's script function, or
    // (in upper case) a command that the script plug-ins may answer.
    if (lua_type(L, 2) != LUA_TSTRING) return 0;
    std::string name = lua_tostring(L, 2);
    // Upper case means A to Z, digits and underscores only: "HEX2BIN" qualifies, and "foo" gives
    // nil.
    bool upper = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (!host.FindScriptFunction(name) && !upper) return 0;
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushlstring(L, name.data(), name.size());
    // A script function of that name wins over the script-plug-in call, and a new closure is made
    // on each access.
    lua_pushcclosure(L, host.FindScriptFunction(name) ? &Guard<ScriptFunctionCall> : &Guard<ScriptPluginCall>, 2);
    return 1;
}

// Only the host goes into the upvalue; these functions need no name.
void Register(lua_State* L, Host& host, const char* name, lua_CFunction function) {
    lua_pushlightuserdata(L, &host);
    lua_pushcclosure(L, function, 1);
    lua_setglobal(L, name);
}

}  // namespace

ScriptEngine::ScriptEngine(Host& host) : host_(host) {}

ScriptEngine::~ScriptEngine() = default;

bool ScriptEngine::IsRunning(std::int64_t run) const {
    // runs_ holds every run still going, nested ones included, since RunFile can be entered again
    // from a script.
    return std::any_of(runs_.begin(), runs_.end(), [&](const Run& r) { return r.id == run; });
}

void ScriptEngine::InstallGlobals(lua_State* L, const std::vector<std::string>& parameters) {
    // The standard libraries come first, so the os table exists to be patched.
    luaL_openlibs(L);
    // Lua's os.exit ends the process on the spot: streams half-written (their
    // temporary files left behind), settings unsaved and plug-ins never
    // ended, with whatever status the script chose. A script ends by
    // returning, or fails by an error; os.exit stops it with an error.
    lua_getglobal(L, "os");
    if (lua_istable(L, -1)) {
        lua_pushcfunction(L, [](lua_State* state) -> int {
            return luaL_error(state, "os.exit cannot end zqhost from a script: a script ends by returning and "
                                     "fails by error()");
        });
        lua_setfield(L, -2, "exit");
    }
    lua_pop(L, 1);
    Host& host = host_;
    // Each of these names reaches HostFunction, which passes the name from upvalue 2 to
    // CallFunction.
    for (const char* name : {"ASKOPENFILENAME", "ASKSAVEFILENAME", "INPUT", "CURRENTFILE", "FILE_COUNT", "FILES",
                             "SelectEditorFile"}) {
        lua_pushlightuserdata(L, &host);
        lua_pushstring(L, name);
        lua_pushcclosure(L, &Guard<HostFunction>, 2);
        lua_setglobal(L, name);
    }
    // CMD has no entries of its own, so every lookup reaches its __index.
    lua_newtable(L);  // CMD
    lua_newtable(L);
    lua_pushlightuserdata(L, &host);
    lua_pushcclosure(L, &Guard<CommandTableIndex>, 1);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "CMD");

    Register(L, host, "MENU", &Guard<RunMenu>);
    Register(L, host, "NEWDOC", &Guard<NewDocument>);
    Register(L, host, "CLOSEDOC", &Guard<CloseDocument>);
    Register(L, host, "DOCUMENT", &Guard<SelectDocument>);
    Register(L, host, "SELECT", &Guard<SelectRange>);
    Register(L, host, "SETCURSOR", &Guard<SetCursor>);
    Register(L, host, "PROPERTY", &Guard<Property>);
    Register(L, host, "VIEW", &Guard<ViewProperty>);
    Register(L, host, "VIEW_KEYS", &Guard<ViewKeys>);
    Register(L, host, "SNAPSHOT", &Guard<Snapshot>);
    Register(L, host, "STREAM_OPEN", &Guard<StreamOpen>);
    Register(L, host, "STREAM_CLOSE", &Guard<StreamClose>);
    Register(L, host, "STREAM_READ", &Guard<StreamRead>);
    Register(L, host, "STREAM_WRITE", &Guard<StreamWrite>);
    Register(L, host, "STREAM_SEEK", &Guard<StreamSeek>);
    Register(L, host, "STREAM_PROPERTY", &Guard<StreamProperty>);
    Register(L, host, "STREAM_SETPROPERTY", &Guard<StreamSetProperty>);
    Register(L, host, "CLIPBOARD", &Guard<ClipboardText>);
    Register(L, host, "SETCLIPBOARD", &Guard<SetClipboardText>);
    Register(L, host, "CLIPBOARD_FORMAT", &Guard<ClipboardFormat>);
    Register(L, host, "ACTIVATE", &Guard<Activate>);
    Register(L, host, "Var", &Guard<NewVariable>);

    // Registered under the name that NewVariable looks up.
    luaL_newmetatable(L, "zqhost.variable");
    lua_pushlightuserdata(L, &host);
    lua_pushcclosure(L, &Guard<VariableIndex>, 1);
    lua_setfield(L, -2, "__index");
    lua_pushlightuserdata(L, &host);
    lua_pushcclosure(L, &Guard<VariableNewIndex>, 1);
    lua_setfield(L, -2, "__newindex");
    lua_pop(L, 1);

    // arg[1] to arg[n] hold the parameters; there is no arg[0].
    lua_createtable(L, static_cast<int>(parameters.size()), 0);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        lua_pushlstring(L, parameters[i].data(), parameters[i].size());
        lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    lua_setglobal(L, "arg");

    // Only lookups of names the script never defined reach GlobalIndex; defined globals are read
    // directly.
    lua_pushglobaltable(L);
    lua_newtable(L);
    lua_pushlightuserdata(L, &host);
    lua_pushcclosure(L, &Guard<GlobalIndex>, 1);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
}

void ScriptEngine::RunFile(const std::string& path, std::vector<std::string> parameters) {
    std::string text = BlankScriptHeader(ReadWholeFile(path));
    // The run is pushed before Close exists, and Close is built right after, so every exit below,
    // thrown or not, pops this run and closes its state.
    lua_State* L = luaL_newstate();
    // luaL_newstate answers null when it cannot allocate.
    if (!L) throw wcl::EOutOfResources("Out of memory");
    struct Close {
        ScriptEngine& engine;
        lua_State* L;
        ~Close() {
            engine.runs_.pop_back();
            lua_close(L);
        }
    };
    runs_.push_back({nextRun_++, L, path});
    Close close{*this, L};
    // Stored before any script code runs, so every ScriptFunctionCall of this state can read it.
    lua_pushinteger(L, runs_.back().id);
    lua_setfield(L, LUA_REGISTRYINDEX, "zqhost.run");
    InstallGlobals(L, parameters);
    // The "@" prefix makes Lua name the chunk as a file in messages, such as "a.lua:3: ...".
    std::string chunk = "@" + path;
    std::string error;
    // When loading fails, the call is skipped and the load error message is on the stack.
    if (luaL_loadbuffer(L, text.data(), text.size(), chunk.c_str()) != LUA_OK ||
        lua_pcall(L, 0, 0, 0) != LUA_OK) {
        std::size_t len = 0;
        const char* message = lua_tolstring(L, -1, &len);
        error = message ? std::string(message, len) : "error object is not a string";
    }
    // The message was copied out of the state before Close destroys it.
    if (!error.empty()) throw wcl::Exception(error);
}

void ScriptEngine::CallProcedure(std::int64_t run, const std::string& procName) {
    // nextRun_ only grows, so an ended run's id never names a later run.
    auto it = std::find_if(runs_.begin(), runs_.end(), [&](const Run& r) { return r.id == run; });
    if (it == runs_.end())
        throw wcl::Exception("The script of procedure " + ShownName(procName) + " has ended");
    lua_State* L = it->state;
    // Only what the script defined: never a plug-in command made up for the name.
    lua_pushglobaltable(L);
    lua_pushlstring(L, procName.data(), procName.size());
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (lua_type(L, -1) != LUA_TFUNCTION) {
        lua_pop(L, 1);
        throw wcl::Exception("The script has no procedure " + ShownName(procName));
    }
    std::string error;
    // The procedure gets no arguments and returns nothing; on error the message is popped, so the
    // stack is left as it was.
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
        std::size_t len = 0;
        const char* message = lua_tolstring(L, -1, &len);
        error = message ? std::string(message, len) : "error object is not a string";
        lua_pop(L, 1);
    }
    if (!error.empty()) throw wcl::Exception(error);
}

}  // namespace zqhost
