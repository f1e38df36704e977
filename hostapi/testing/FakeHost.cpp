/*
 * Stands in for the plug-in host in tests. Each service entry point records its call on the active
 * FakeHost, then forwards to the test's scripted function for that service, or returns a fixed
 * default when none is set. The entry points are free functions, so they reach the fixture through
 * one file-level pointer that the constructor sets and the destructor clears. Any service called
 * while no fixture is alive throws. The memory manager that getmemmgr hands out counts blocks in
 * process-wide atomics, and those counts outlast each fixture.
 */
#include "FakeHost.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <hostapi/HostMemory.h>

namespace hostapi::testing {

namespace {

// Process-wide counts of blocks handed out and released by the counted heap. Nothing in this file
// resets them, so a test reads them as a difference, such as BlocksOutstanding taken before and
// after.
constinit std::atomic<long> allocated{0};
constinit std::atomic<long> freed{0};
// The single live fixture. Every entry point reaches it through Host().
constinit FakeHost* active = nullptr;

// A size of zero or less still gets a one-byte block, so a successful call never returns null.
// Only successful allocations are counted.
void* CountedGetMem(std::int32_t size) {
    void* p = std::malloc(size > 0 ? static_cast<std::size_t>(size) : 1);
    if (p) ++allocated;
    return p;
}
// Null is not counted, since free does nothing with it. The call always reports 0.
std::int32_t CountedFreeMem(void* p) {
    if (p) ++freed;
    std::free(p);
    return 0;
}
// A null block is treated as a fresh allocation and counted through CountedGetMem. Resizing an
// existing block leaves both counts as they are, because it is still one block.
void* CountedReallocMem(void* p, std::int32_t size) {
    if (!p) return CountedGetMem(size);
    return std::realloc(p, size > 0 ? static_cast<std::size_t>(size) : 1);
}

// Throws std::logic_error when no FakeHost exists, so a service called before or after a fixture's
// lifetime fails instead of reaching a destroyed object.
FakeHost& Host() {
    if (!active) throw std::logic_error("a host service was called with no FakeHost active");
    return *active;
}

// Null strings are recorded as "<null>", so a test can tell them apart from an empty text.
std::string Text(const char* text) { return text ? std::string(text) : std::string("<null>"); }
// Null prints as "null". Any other pointer prints as "ptr:" followed by the platform's %p form.
std::string Pointer(const void* p) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "ptr:%p", p);
    return p ? buffer : "null";
}

// Appends to the public calls vector in call order. Host() throws before anything is recorded if
// no fixture is active.
void Record(std::int32_t plugin, const char* service, std::vector<std::string> args) {
    Host().calls.push_back({service, std::move(args), plugin});
}

// ---- the 45 entry points ----------------------------------------------------

void FreeBuffer(std::int32_t plugin, void** p) {
    // The pointer is recorded before the block is released, because afterwards the block is gone.
    Record(plugin, "FreeBuffer", {Pointer(p ? *p : nullptr)});
    // A null slot is ignored. With freeBufferLeavesPointer set, both the block and the caller's
    // pointer stay untouched.
    if (!p || Host().freeBufferLeavesPointer) return;
    HostFree(*p);
    *p = nullptr;
}

std::int32_t ConvertText(std::int32_t plugin, const void* text, std::int32_t byteLen, std::int32_t isWide,
                         std::int32_t mode, void** buf) {
    Record(plugin, "ConvertText", {std::to_string(byteLen), std::to_string(isWide), std::to_string(mode)});
    // An unscripted service answers 0, as most here do. The exceptions are noted where they occur.
    return Host().convertText ? Host().convertText(text, byteLen, isWide, mode, buf) : 0;
}

std::int32_t OpenStream(std::int32_t plugin, const char* name, const char* mode) {
    Record(plugin, "OpenStream", {Text(name), Text(mode)});
    return Host().openStream ? Host().openStream(name, mode) : 0;
}

ZqBool CloseStream(std::int32_t plugin, std::int32_t stream) {
    Record(plugin, "CloseStream", {std::to_string(stream)});
    return Host().closeStream ? Host().closeStream(stream) : 0;
}

std::int64_t SeekStream(std::int32_t plugin, std::int32_t stream, std::int64_t offset, std::int32_t origin) {
    Record(plugin, "SeekStream", {std::to_string(stream), std::to_string(offset), std::to_string(origin)});
    return Host().seekStream ? Host().seekStream(stream, offset, origin) : 0;
}

// Only the stream and count are recorded, since the buffer is output for the script to fill.
std::int32_t ReadStream(std::int32_t plugin, std::int32_t stream, void* buffer, std::int32_t count) {
    Record(plugin, "ReadStream", {std::to_string(stream), std::to_string(count)});
    return Host().readStream ? Host().readStream(stream, buffer, count) : 0;
}

std::int32_t WriteStream(std::int32_t plugin, std::int32_t stream, const void* buffer, std::int32_t count) {
    // The written bytes themselves are recorded, exactly count of them, so a test can assert on
    // the output. A count of zero or less records an empty text.
    Record(plugin, "WriteStream",
           {std::to_string(stream), std::string(static_cast<const char*>(buffer), count > 0 ? count : 0)});
    return Host().writeStream ? Host().writeStream(stream, buffer, count) : 0;
}

ZqBool SetStreamIntProperty(std::int32_t plugin, std::int32_t stream, const char* name, std::int64_t value) {
    Record(plugin, "SetStreamIntProperty", {std::to_string(stream), Text(name), std::to_string(value)});
    return Host().setStreamIntProperty ? Host().setStreamIntProperty(stream, name, value) : 0;
}

std::int32_t GetStreamProperty(std::int32_t plugin, std::int32_t stream, const char* name, void** buf) {
    Record(plugin, "GetStreamProperty", {std::to_string(stream), Text(name)});
    return Host().getStreamProperty ? Host().getStreamProperty(stream, name, buf) : 0;
}

ZqBool GetStreamIntProperty(std::int32_t plugin, std::int32_t stream, const char* name, std::int64_t* value) {
    Record(plugin, "GetStreamIntProperty", {std::to_string(stream), Text(name)});
    return Host().getStreamIntProperty ? Host().getStreamIntProperty(stream, name, value) : 0;
}

ZqBool GetViewRowTexts(std::int32_t plugin, std::int32_t stream, std::int64_t position, void** a, void** b,
                       void** c, std::int32_t* la, std::int32_t* lb, std::int32_t* lc) {
    // Only the stream and position are recorded. The remaining parameters are outputs for the
    // script to fill.
    Record(plugin, "GetViewRowTexts", {std::to_string(stream), std::to_string(position)});
    return Host().getViewRowTexts ? Host().getViewRowTexts(stream, position, a, b, c, la, lb, lc) : 0;
}

ZqBool GetViewCellColors(std::int32_t plugin, std::int32_t stream, std::int64_t position, std::int64_t rangeStart,
                         ZqBool isChar, std::int32_t* fg, std::int32_t* bg) {
    Record(plugin, "GetViewCellColors",
           {std::to_string(stream), std::to_string(position), std::to_string(rangeStart), std::to_string(isChar)});
    return Host().getViewCellColors ? Host().getViewCellColors(stream, position, rangeStart, isChar, fg, bg) : 0;
}

// Appends each described script argument after the leading fields. For example, the name "Sum"
// with arguments 1 and "x" records {"Sum", "1", "x"}.
std::vector<std::string> WithArgs(std::vector<std::string> head, const TScriptArgs* args) {
    for (auto& value : DescribeArgs(args)) head.push_back(std::move(value));
    return head;
}

std::int32_t CallFunction(std::int32_t plugin, const char* name, void** buf, TScriptArgs* args) {
    Record(plugin, "CallFunction", WithArgs({Text(name)}, args));
    return Host().callFunction ? Host().callFunction(name, buf, args) : 0;
}

ZqBool CallIntFunction(std::int32_t plugin, const char* name, std::int64_t* value, TScriptArgs* args) {
    Record(plugin, "CallIntFunction", WithArgs({Text(name)}, args));
    return Host().callIntFunction ? Host().callIntFunction(name, value, args) : 0;
}

ZqBool ExecuteCommand(std::int32_t plugin, const char* name, TScriptArgs* args) {
    Record(plugin, "ExecuteCommand", WithArgs({Text(name)}, args));
    return Host().executeCommand ? Host().executeCommand(name, args) : 0;
}

std::int32_t RunProgram(std::int32_t plugin, const char* file, const char* params, const char* dir,
                        std::int32_t showCmd, ZqBool wait) {
    Record(plugin, "RunProgram",
           {Text(file), Text(params), Text(dir), std::to_string(showCmd), std::to_string(wait)});
    // Unscripted, this service answers -1 rather than 0.
    return Host().runProgram ? Host().runProgram(file, params, dir, showCmd, wait) : -1;
}

ZqBool AddMenuItem(std::int32_t plugin, std::int32_t id, const char* anchor, std::uint8_t position,
                   const char* caption, const char* hint, const char* name, const char* bitmap, TMenuCallback onUpdate,
                   TMenuCallback onClick, ZqBool menuFlag, TModuleHandle module) {
    // Callbacks are recorded only as "update", "click" or "null", so records don't depend on
    // function addresses.
    Record(plugin, "AddMenuItem",
           {std::to_string(id), Text(anchor), std::to_string(position), Text(caption), Text(hint), Text(name),
            Text(bitmap), onUpdate ? "update" : "null", onClick ? "click" : "null", std::to_string(menuFlag),
            Pointer(module)});
    return Host().addMenuItem ? Host().addMenuItem(id, anchor, position, caption, hint, name, bitmap, onUpdate,
                                                   onClick, menuFlag, module)
                              : 0;
}

ZqBool RemoveMenuItem(std::int32_t plugin, std::int32_t id, const char* anchor, std::uint8_t position,
                      TModuleHandle module) {
    Record(plugin, "RemoveMenuItem", {std::to_string(id), Text(anchor), std::to_string(position), Pointer(module)});
    return Host().removeMenuItem ? Host().removeMenuItem(id, anchor, position, module) : 0;
}

ZqBool Progress(std::int32_t plugin, std::int32_t percent) {
    Record(plugin, "Progress", {std::to_string(percent)});
    // Unscripted, progress answers ZQ_TRUE instead of the usual 0.
    return Host().progress ? Host().progress(percent) : ZQ_TRUE;
}

std::int32_t EnableUpdates(std::int32_t plugin, ZqBool enable) {
    Record(plugin, "EnableUpdates", {std::to_string(enable)});
    return Host().enableUpdates ? Host().enableUpdates(enable) : 0;
}

std::int32_t RestoreWindow(std::int32_t plugin, TWindowHandle wnd, const char* name) {
    Record(plugin, "RestoreWindow", {Pointer(wnd), Text(name)});
    return Host().restoreWindow ? Host().restoreWindow(wnd, name) : 0;
}

std::int32_t SaveWindow(std::int32_t plugin, TWindowHandle wnd, const char* name, std::int32_t state,
                        ZqBool visible) {
    Record(plugin, "SaveWindow", {Pointer(wnd), Text(name), std::to_string(state), std::to_string(visible)});
    return Host().saveWindow ? Host().saveWindow(wnd, name, state, visible) : 0;
}

ZqBool GetVariableType(std::int32_t plugin, std::int32_t varId, std::uint8_t* kind) {
    Record(plugin, "GetVariableType", {std::to_string(varId)});
    return Host().getVariableType ? Host().getVariableType(varId, kind) : 0;
}

std::int32_t GetVariableText(std::int32_t plugin, std::int32_t varId, void** buf) {
    Record(plugin, "GetVariableText", {std::to_string(varId)});
    // Unscripted, this service answers -1.
    return Host().getVariableText ? Host().getVariableText(varId, buf) : -1;
}

ZqBool GetVariableInt(std::int32_t plugin, std::int32_t varId, std::int64_t* value) {
    Record(plugin, "GetVariableInt", {std::to_string(varId)});
    return Host().getVariableInt ? Host().getVariableInt(varId, value) : 0;
}

ZqBool SetVariableText(std::int32_t plugin, std::int32_t varId, const char* text, std::int32_t len) {
    // Copies exactly len bytes, so embedded zero bytes survive and the text need not be
    // terminated. Null text or a len of zero or less gives an empty string. The scripted function
    // receives this copy, not the raw pointer.
    std::string value(text ? text : "", text && len > 0 ? static_cast<std::size_t>(len) : 0);
    Record(plugin, "SetVariableText", {std::to_string(varId), value, std::to_string(len)});
    return Host().setVariableText ? Host().setVariableText(varId, value) : 0;
}

ZqBool SetVariableInt(std::int32_t plugin, std::int32_t varId, std::int64_t value) {
    Record(plugin, "SetVariableInt", {std::to_string(varId), std::to_string(value)});
    return Host().setVariableInt ? Host().setVariableInt(varId, value) : 0;
}

std::int32_t ShowHelp(std::int32_t plugin, const char* helpFile, const char* keyword) {
    Record(plugin, "ShowHelp", {Text(helpFile), Text(keyword)});
    return Host().showHelp ? Host().showHelp(helpFile, keyword) : 0;
}

ZqBool GetCommonImage(std::int32_t plugin, std::int32_t imageId, TImageListHandle* list, std::int32_t* i1,
                      std::int32_t* i2) {
    Record(plugin, "GetCommonImage", {std::to_string(imageId)});
    return Host().getCommonImage ? Host().getCommonImage(imageId, list, i1, i2) : 0;
}

std::intptr_t HostQuery(std::int32_t code, std::intptr_t p1, std::intptr_t p2) {
    // This service takes no plug-in handle, so its record carries plugin 0.
    Record(0, "HostQuery", {std::to_string(code), std::to_string(p1), std::to_string(p2)});
    return Host().hostQuery ? Host().hostQuery(code, p1, p2) : 0;
}

std::int32_t WriteSetting(std::int32_t plugin, std::uint8_t kind, const char* section, const char* name,
                          const void* data, std::int32_t len) {
    // Data is recorded as len raw bytes, or as "<null>" when there is no data.
    Record(plugin, "WriteSetting",
           {std::to_string(kind), Text(section), Text(name),
            data ? std::string(static_cast<const char*>(data), len > 0 ? len : 0) : "<null>", std::to_string(len)});
    return Host().writeSetting ? Host().writeSetting(kind, section, name, data, len) : 0;
}

std::int32_t ReadSetting(std::int32_t plugin, std::uint8_t kind, const char* section, const char* name,
                         void** buf) {
    Record(plugin, "ReadSetting", {std::to_string(kind), Text(section), Text(name)});
    // Unscripted, this service answers -1.
    return Host().readSetting ? Host().readSetting(kind, section, name, buf) : -1;
}

std::int32_t GetParameter(std::int32_t plugin, std::int32_t index, void** buf) {
    Record(plugin, "GetParameter", {std::to_string(index)});
    return Host().getParameter ? Host().getParameter(index, buf) : 0;
}

std::int32_t ScriptAttach(std::int32_t plugin, std::int32_t value) {
    Record(plugin, "ScriptAttach", {std::to_string(value)});
    return Host().scriptAttach ? Host().scriptAttach(value) : 0;
}

std::int32_t SetScriptError(std::int32_t plugin, const char* text, std::int32_t len) {
    // Follows the same copying rule as SetVariableText.
    std::string value(text ? text : "", text && len > 0 ? static_cast<std::size_t>(len) : 0);
    Record(plugin, "SetScriptError", {value, std::to_string(len)});
    return Host().setScriptError ? Host().setScriptError(value) : 0;
}

std::int32_t IsSameScript(std::int32_t plugin, void* ref, void* context) {
    Record(plugin, "IsSameScript", {Pointer(ref), Pointer(context)});
    return Host().isSameScript ? Host().isSameScript(ref, context) : 0;
}

void* GetScriptRef(std::int32_t plugin, void* context) {
    Record(plugin, "GetScriptRef", {Pointer(context)});
    // Unscripted, this service answers null.
    return Host().getScriptRef ? Host().getScriptRef(context) : nullptr;
}

std::int32_t CallScriptProc(std::int32_t plugin, void* ref, const char* proc) {
    Record(plugin, "CallScriptProc", {Pointer(ref), Text(proc)});
    return Host().callScriptProc ? Host().callScriptProc(ref, proc) : 0;
}

// A scripted allocBuffer replaces allocation entirely. Otherwise the slot gets a zeroed host
// block, with a negative size taken as 0. A null slot is left alone.
void AllocBufferService(std::int32_t plugin, void** p, std::int32_t size) {
    Record(plugin, "AllocBuffer", {std::to_string(size)});
    if (Host().allocBuffer) {
        Host().allocBuffer(p, size);
    } else if (p) {
        *p = HostAllocZeroed(size > 0 ? static_cast<std::size_t>(size) : 0);
    }
}

}  // namespace

// Turns each script value into text by its kind. Text uses its TextLen bytes, so it need not end
// in zero. Integers become decimal, pointers go through Pointer, and any other kind becomes "<kind
// N>". Null args gives an empty list.
std::vector<std::string> DescribeArgs(const TScriptArgs* args) {
    std::vector<std::string> out;
    if (!args) return out;
    const TScriptValue* values = ScriptArgValues(args);
    for (std::int32_t i = 0; i < args->Count; ++i) {
        const TScriptValue& v = values[i];
        switch (v.Kind) {
            case vkText: out.emplace_back(v.Text ? std::string(v.Text, v.TextLen) : "<null>"); break;
            case vkInteger: out.push_back(std::to_string(v.Value)); break;
            case vkPointer: out.push_back(Pointer(v.Pointer)); break;
            default: out.push_back("<kind " + std::to_string(v.Kind) + ">"); break;
        }
    }
    return out;
}

// Refuses a second live fixture because all entry points share the one active pointer. A test can
// later clear entries of the filled table through MutableServices.
FakeHost::FakeHost() {
    if (active) throw std::logic_error("only one FakeHost may be active");
    active = this;
    services_.FreeBuffer = &FreeBuffer;
    services_.ConvertText = &ConvertText;
    services_.OpenStream = &OpenStream;
    services_.CloseStream = &CloseStream;
    services_.SeekStream = &SeekStream;
    services_.ReadStream = &ReadStream;
    services_.WriteStream = &WriteStream;
    services_.SetStreamIntProperty = &SetStreamIntProperty;
    services_.GetStreamProperty = &GetStreamProperty;
    services_.GetStreamIntProperty = &GetStreamIntProperty;
    services_.GetViewRowTexts = &GetViewRowTexts;
    services_.GetViewCellColors = &GetViewCellColors;
    services_.CallFunction = &CallFunction;
    services_.CallIntFunction = &CallIntFunction;
    services_.ExecuteCommand = &ExecuteCommand;
    services_.RunProgram = &RunProgram;
    services_.AddMenuItem = &AddMenuItem;
    services_.RemoveMenuItem = &RemoveMenuItem;
    services_.Progress = &Progress;
    services_.EnableUpdates = &EnableUpdates;
    services_.RestoreWindow = &RestoreWindow;
    services_.SaveWindow = &SaveWindow;
    services_.GetVariableType = &GetVariableType;
    services_.GetVariableText = &GetVariableText;
    services_.GetVariableInt = &GetVariableInt;
    services_.SetVariableText = &SetVariableText;
    services_.SetVariableInt = &SetVariableInt;
    services_.ShowHelp = &ShowHelp;
    services_.GetCommonImage = &GetCommonImage;
    services_.HostQuery = &HostQuery;
    services_.WriteSetting = &WriteSetting;
    services_.ReadSetting = &ReadSetting;
    services_.GetParameter = &GetParameter;
    services_.ScriptAttach = &ScriptAttach;
    services_.SetScriptError = &SetScriptError;
    services_.IsSameScript = &IsSameScript;
    services_.GetScriptRef = &GetScriptRef;
    services_.CallScriptProc = &CallScriptProc;
    services_.AllocBuffer = &AllocBufferService;
}

// Clears the active pointer, so later service calls throw instead of reaching a destroyed fixture.
FakeHost::~FakeHost() { active = nullptr; }

FakeHost* FakeHost::Active() { return active; }

// Service names in call order, with duplicates kept.
std::vector<std::string> FakeHost::CallNames() const {
    std::vector<std::string> names;
    for (const auto& call : calls) names.push_back(call.service);
    return names;
}

// Copies of the matching records, in call order. Matching is an exact string comparison.
std::vector<RecordedCall> FakeHost::CallsTo(std::string_view service) const {
    std::vector<RecordedCall> out;
    for (const auto& call : calls)
        if (call.service == service) out.push_back(call);
    return out;
}

// An empty input still gets a one-byte block, so the allocation size is never zero. Copying zero
// bytes then writes nothing.
void* FakeHost::NewBlock(std::string_view bytes) {
    void* block = HostAlloc(bytes.empty() ? 1 : bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

// Reads the process-wide atomics, so the counts include blocks from earlier fixtures in the same
// run.
long FakeHost::BlocksAllocated() { return allocated; }
long FakeHost::BlocksFreed() { return freed; }

void FakeHost::SetParameters(std::vector<std::string> parameters) {
    // Index 0 answers the count. An index i from 1 to the count hands the i-th text out in a new
    // block and answers its length. Any other index answers 0 and leaves buf untouched. For
    // example, with {"a", "bc"}, index 2 gives a block holding "bc" and returns 2.
    getParameter = [parameters = std::move(parameters)](std::int32_t index, void** buf) -> std::int32_t {
        if (index == 0) return static_cast<std::int32_t>(parameters.size());
        if (index < 0 || static_cast<std::size_t>(index) > parameters.size()) return 0;
        const std::string& text = parameters[static_cast<std::size_t>(index) - 1];
        *buf = NewBlock(text);
        return static_cast<std::int32_t>(text.size());
    };
}

void FakeHost::SetInterfaceVersion(std::intptr_t version) {
    // Any other code answers 0. The version is captured by value at the time of the call.
    hostQuery = [version](std::int32_t code, std::intptr_t, std::intptr_t) -> std::intptr_t {
        return code == hqInterfaceVersion ? version : 0;
    };
}

}  // namespace hostapi::testing

// The test program is the host: plug-in code linked into it shares this heap,
// which counts every block.
extern "C" __attribute__((visibility("default"))) std::int32_t getmemmgr(THostMemoryManager* mgr) {
    // A null manager answers 0. Otherwise all three slots are pointed at the counting functions
    // and 1 is returned.
    if (!mgr) return 0;
    mgr->GetMem = &hostapi::testing::CountedGetMem;
    mgr->FreeMem = &hostapi::testing::CountedFreeMem;
    mgr->ReallocMem = &hostapi::testing::CountedReallocMem;
    return 1;
}
