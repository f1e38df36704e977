#include "Services.h"

#include <set>
#include <string>

#include "Host.h"
#include "HostHeap.h"
#include "Log.h"

namespace zqhost {

namespace {

constexpr std::int32_t kHostInterfaceVersion = 162;

// A service that this host does not offer yet: it answers failure and says so once.
template <class R>
R NotAvailable(const char* service, R failure) {
    static std::set<std::string> told;
    if (told.insert(service).second) LogWarning(std::string("service ") + service + " is not available");
    return failure;
}

void FreeBuffer(std::int32_t, void** p) {
    if (!p) return;
    HeapFree(*p);
    *p = nullptr;
}

std::int32_t ConvertText(std::int32_t, const void*, std::int32_t, std::int32_t, std::int32_t, void**) {
    return NotAvailable("ConvertText", 0);
}
std::int32_t OpenStream(std::int32_t, const char*, const char*) { return NotAvailable("OpenStream", 0); }
ZqBool CloseStream(std::int32_t, std::int32_t) { return NotAvailable("CloseStream", 0); }
std::int64_t SeekStream(std::int32_t, std::int32_t, std::int64_t, std::int32_t) {
    return NotAvailable<std::int64_t>("SeekStream", -1);
}
std::int32_t ReadStream(std::int32_t, std::int32_t, void*, std::int32_t) { return NotAvailable("ReadStream", 0); }
std::int32_t WriteStream(std::int32_t, std::int32_t, const void*, std::int32_t) {
    return NotAvailable("WriteStream", 0);
}
ZqBool SetStreamIntProperty(std::int32_t, std::int32_t, const char*, std::int64_t) {
    return NotAvailable("SetStreamIntProperty", 0);
}
std::int32_t GetStreamProperty(std::int32_t, std::int32_t, const char*, void**) {
    return NotAvailable("GetStreamProperty", 0);
}
ZqBool GetStreamIntProperty(std::int32_t, std::int32_t, const char*, std::int64_t*) {
    return NotAvailable("GetStreamIntProperty", 0);
}
ZqBool GetViewRowTexts(std::int32_t, std::int32_t, std::int64_t, void**, void**, void**, std::int32_t*,
                       std::int32_t*, std::int32_t*) {
    return NotAvailable("GetViewRowTexts", 0);
}
ZqBool GetViewCellColors(std::int32_t, std::int32_t, std::int64_t, std::int64_t, ZqBool, std::int32_t*,
                         std::int32_t*) {
    return NotAvailable("GetViewCellColors", 0);
}
std::int32_t CallFunction(std::int32_t, const char*, void**, TScriptArgs*) { return NotAvailable("CallFunction", 0); }
ZqBool CallIntFunction(std::int32_t, const char*, std::int64_t*, TScriptArgs*) {
    return NotAvailable("CallIntFunction", 0);
}
ZqBool ExecuteCommand(std::int32_t, const char*, TScriptArgs*) { return NotAvailable("ExecuteCommand", 0); }
std::int32_t RunProgram(std::int32_t, const char*, const char*, const char*, std::int32_t, ZqBool) {
    return NotAvailable("RunProgram", -1);
}
ZqBool AddMenuItem(std::int32_t, std::int32_t, const char*, std::uint8_t, const char*, const char*, const char*,
                   const char*, TMenuCallback, TMenuCallback, ZqBool, TModuleHandle) {
    return NotAvailable("AddMenuItem", 0);
}
ZqBool RemoveMenuItem(std::int32_t, std::int32_t, const char*, std::uint8_t, TModuleHandle) {
    return NotAvailable("RemoveMenuItem", 0);
}
ZqBool Progress(std::int32_t, std::int32_t) { return NotAvailable("Progress", ZQ_TRUE); }
std::int32_t EnableUpdates(std::int32_t, ZqBool) { return NotAvailable("EnableUpdates", 0); }
std::int32_t RestoreWindow(std::int32_t, TWindowHandle, const char*) { return NotAvailable("RestoreWindow", 0); }
std::int32_t SaveWindow(std::int32_t, TWindowHandle, const char*, std::int32_t, ZqBool) {
    return NotAvailable("SaveWindow", 0);
}
ZqBool GetVariableType(std::int32_t, std::int32_t, std::uint8_t*) { return NotAvailable("GetVariableType", 0); }
std::int32_t GetVariableText(std::int32_t, std::int32_t, void**) { return NotAvailable("GetVariableText", -1); }
ZqBool GetVariableInt(std::int32_t, std::int32_t, std::int64_t*) { return NotAvailable("GetVariableInt", 0); }
ZqBool SetVariableText(std::int32_t, std::int32_t, const char*, std::int32_t) {
    return NotAvailable("SetVariableText", 0);
}
ZqBool SetVariableInt(std::int32_t, std::int32_t, std::int64_t) { return NotAvailable("SetVariableInt", 0); }
std::int32_t ShowHelp(std::int32_t, const char*, const char*) { return NotAvailable("ShowHelp", 0); }
ZqBool GetCommonImage(std::int32_t, std::int32_t, TImageListHandle*, std::int32_t*, std::int32_t*) {
    return NotAvailable("GetCommonImage", 0);
}

std::intptr_t HostQuery(std::int32_t code, std::intptr_t, std::intptr_t) {
    if (code == hqInterfaceVersion) return kHostInterfaceVersion;
    return NotAvailable<std::intptr_t>("HostQuery", 0);
}

std::int32_t WriteSetting(std::int32_t, std::uint8_t, const char*, const char*, const void*, std::int32_t) {
    return NotAvailable("WriteSetting", 0);
}
std::int32_t ReadSetting(std::int32_t, std::uint8_t, const char*, const char*, void**) {
    return NotAvailable("ReadSetting", -1);
}

std::int32_t GetParameter(std::int32_t, std::int32_t, void**) {
    return 0;  // no command or script call is running
}

std::int32_t ScriptAttach(std::int32_t, std::int32_t) { return 0; }
std::int32_t SetScriptError(std::int32_t, const char*, std::int32_t) { return NotAvailable("SetScriptError", 0); }
std::int32_t IsSameScript(std::int32_t, void*, void*) { return NotAvailable("IsSameScript", 0); }
void* GetScriptRef(std::int32_t, void*) { return NotAvailable<void*>("GetScriptRef", nullptr); }
std::int32_t CallScriptProc(std::int32_t, void*, const char*) { return NotAvailable("CallScriptProc", 0); }

void AllocBuffer(std::int32_t, void** p, std::int32_t size) {
    if (!p) return;
    *p = size >= 0 ? HeapAlloc(static_cast<std::size_t>(size)) : nullptr;
}

}  // namespace

THostServices MakeServiceTable() {
    THostServices s{};
    s.FreeBuffer = &FreeBuffer;
    s.ConvertText = &ConvertText;
    s.OpenStream = &OpenStream;
    s.CloseStream = &CloseStream;
    s.SeekStream = &SeekStream;
    s.ReadStream = &ReadStream;
    s.WriteStream = &WriteStream;
    s.SetStreamIntProperty = &SetStreamIntProperty;
    s.GetStreamProperty = &GetStreamProperty;
    s.GetStreamIntProperty = &GetStreamIntProperty;
    s.GetViewRowTexts = &GetViewRowTexts;
    s.GetViewCellColors = &GetViewCellColors;
    s.CallFunction = &CallFunction;
    s.CallIntFunction = &CallIntFunction;
    s.ExecuteCommand = &ExecuteCommand;
    s.RunProgram = &RunProgram;
    s.AddMenuItem = &AddMenuItem;
    s.RemoveMenuItem = &RemoveMenuItem;
    s.Progress = &Progress;
    s.EnableUpdates = &EnableUpdates;
    s.RestoreWindow = &RestoreWindow;
    s.SaveWindow = &SaveWindow;
    s.GetVariableType = &GetVariableType;
    s.GetVariableText = &GetVariableText;
    s.GetVariableInt = &GetVariableInt;
    s.SetVariableText = &SetVariableText;
    s.SetVariableInt = &SetVariableInt;
    s.ShowHelp = &ShowHelp;
    s.GetCommonImage = &GetCommonImage;
    s.HostQuery = &HostQuery;
    s.WriteSetting = &WriteSetting;
    s.ReadSetting = &ReadSetting;
    s.GetParameter = &GetParameter;
    s.ScriptAttach = &ScriptAttach;
    s.SetScriptError = &SetScriptError;
    s.IsSameScript = &IsSameScript;
    s.GetScriptRef = &GetScriptRef;
    s.CallScriptProc = &CallScriptProc;
    s.AllocBuffer = &AllocBuffer;
    return s;
}

}  // namespace zqhost
