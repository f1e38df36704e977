/*
 * Serves plug-ins through a table of plain entry points, each of which reaches the running host
 * through CurrentHost and passes the call on to the host's streams, views, menus, settings store,
 * variables or script runs. Text goes back to the plug-in in a block made by Host::NewBlock, and
 * the service returns its length in bytes. The plug-in releases such blocks through FreeBuffer and
 * can ask for raw ones through AllocBuffer. The first int32 parameter names the calling plug-in;
 * the menu, window and settings services use it to choose the plug-in's own menu entries and
 * settings area. ConvertText and GetViewRowTexts build their text in static buffers that are
 * reused from call to call.
 */
#include "Services.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <wcl/CodePages.h>
#include <wcl/Exception.h>
#include <wcl/SysUtils.h>

#include "FileUtil.h"
#include "Host.h"
#include "HostHeap.h"
#include "Log.h"
#include "ScriptEngine.h"
#include "Views.h"

// Each entry point finds the host of the process and the calling plug-in.
// Failures answer as the boundary says (0, -1, null); a stream handle that is
// not open, 0 included, fails harmlessly in every stream service.

namespace zqhost {

namespace {

// When no host is current this throws a wcl::Exception, so every service that calls it fails by
// exception instead of running against a null host.
Host& TheHost() {
    Host* host = CurrentHost();
    if (!host) throw wcl::Exception("No host is running");
    return *host;
}

// A null C string becomes the empty string, so a missing name, mode or section is handled exactly
// like "".
std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

// Stores a new block holding the text through buf and returns its byte length. With a null buf
// nothing is made and the result is 0, the same as for empty text.
std::int32_t Hand(void** buf, std::string_view text) {
    if (!buf) return 0;
    *buf = Host::NewBlock(text);
    return static_cast<std::int32_t>(text.size());
}

// The size argument is ignored. The caller's pointer is set to null afterwards so that it no
// longer names the released block.
void FreeBuffer(std::int32_t, void** p) {
    if (!p) return;
    HeapFree(*p);
    *p = nullptr;
}

// Mode 0 makes text that can stand inside an HTML page whatever charset it
// declares: markup characters and everything beyond ASCII become character
// references. 8-bit input is Windows-1252, wide input UTF-16LE. A character
// that HTML allows no reference to (a control other than TAB and LF, DEL,
// the C1 controls, a lone surrogate, a noncharacter) is written as U+FFFD,
// the replacement character: parsers drop such references or report them,
// and the cell would read empty.
std::int32_t ConvertText(std::int32_t, const void* text, std::int32_t byteLen, std::int32_t isWide,
                         std::int32_t mode, void** buf) {
    // Null text, a length of 0 or less, or any mode other than 0 returns 0 and leaves buf
    // untouched.
    if (!text || byteLen <= 0 || mode != 0) return 0;
    // Asked for the label of every row of an HTML export: one pass into a
    // buffer kept from call to call. 8-bit input is Windows-1252, wide input
    // UTF-16LE.
    const auto* bytes = static_cast<const unsigned char*>(text);
    // Wide input counts two bytes per unit, so a byteLen of 7 gives 3 units and the odd byte is
    // never read.
    const std::size_t count = isWide ? static_cast<std::size_t>(byteLen) / 2 : static_cast<std::size_t>(byteLen);
    auto unit = [&](std::size_t i) -> char32_t {
        // A wide unit is read low byte first: bytes 0x41 0x00 give U+0041. An 8-bit byte is mapped
        // through the Windows-1252 table instead.
        return isWide ? static_cast<char32_t>(bytes[2 * i] | bytes[2 * i + 1] << 8) : wcl::Cp1252Char(bytes[i]);
    };
    // Cleared on every call so that no earlier output carries over; being static, its capacity is
    // kept for the next row.
    static std::string out;
    out.clear();
    for (std::size_t i = 0; i < count; ++i) {
        char32_t c = unit(i);
        // A high surrogate followed by a low one becomes one code point. D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600. A high surrogate without a low partner stays as it is
        // and is judged alone below.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < count) {
            const char32_t low = unit(i + 1);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                // Printable ASCII other than the four markup characters is copied as it is.
                if (c >= 0x20 && c < 0x7F) {
                    out += static_cast<char>(c);
                } else if (!wcl::HtmlMayReference(c)) {
                    out += "&#65533;";
                } else {
                    // References are decimal, so U+00E9 becomes "&#233;". The longest,
                    // "&#1114111;", is 10 characters and fits in 16 bytes.
                    char reference[16];
                    const int n = std::snprintf(reference, sizeof reference, "&#%u;", static_cast<unsigned>(c));
                    out.append(reference, static_cast<std::size_t>(n));
                }
        }
    }
    // The length returned is that of the escaped output, not of the input.
    return Hand(buf, out);
}

std::int32_t OpenStream(std::int32_t, const char* name, const char* mode) {
    // The stream number and every result come from the host unchanged; stream ReadStream,
    // WriteStream and SeekStream work the same way.
    return TheHost().OpenStream(Text(name), Text(mode));
}

ZqBool CloseStream(std::int32_t, std::int32_t stream) { return TheHost().CloseStream(stream) ? ZQ_TRUE : 0; }

std::int64_t SeekStream(std::int32_t, std::int32_t stream, std::int64_t offset, std::int32_t origin) {
    return TheHost().SeekStream(stream, offset, origin);
}

std::int32_t ReadStream(std::int32_t, std::int32_t stream, void* buffer, std::int32_t count) {
    return TheHost().ReadStream(stream, buffer, count);
}

std::int32_t WriteStream(std::int32_t, std::int32_t stream, const void* buffer, std::int32_t count) {
    return TheHost().WriteStream(stream, buffer, count);
}

ZqBool SetStreamIntProperty(std::int32_t, std::int32_t stream, const char* name, std::int64_t value) {
    Stream* s = TheHost().FindStream(stream);
    // Answers 0 both for a handle that is not open and for a property the stream refuses.
    return s && s->SetIntProperty(Text(name), value) ? ZQ_TRUE : 0;
}

std::int32_t GetStreamProperty(std::int32_t, std::int32_t stream, const char* name, void** buf) {
    Stream* s = TheHost().FindStream(stream);
    if (!s) return 0;
    auto value = s->TextProperty(Text(name));
    // An unknown property and a property with empty text both answer 0.
    return value ? Hand(buf, *value) : 0;
}

ZqBool GetStreamIntProperty(std::int32_t, std::int32_t stream, const char* name, std::int64_t* value) {
    Stream* s = TheHost().FindStream(stream);
    // On every failure *value is left as the caller set it.
    if (!s || !value) return 0;
    auto answer = s->IntProperty(Text(name));
    if (!answer) return 0;
    *value = *answer;
    return ZQ_TRUE;
}

// The document behind a stream, for its view; null for files, the clipboard
// and handles that are not open.
Document* ViewOf(std::int32_t stream) {
    Stream* s = TheHost().FindStream(stream);
    return s ? s->ViewDocument() : nullptr;
}

// Asked once a row of every export: the texts are built in buffers kept from
// call to call, so a row costs the three blocks handed out and nothing more.
ZqBool GetViewRowTexts(std::int32_t, std::int32_t stream, std::int64_t position, void** a, void** b, void** c,
                       std::int32_t* la, std::int32_t* lb, std::int32_t* lc) {
    Document* document = ViewOf(stream);
    // The three blocks are only made once every output pointer is present, so a failure never
    // leaves a plug-in holding some of the blocks.
    if (!document || !a || !b || !c || !la || !lb || !lc) return 0;
    static std::string offset, hex;
    static std::u16string chars;
    // Position -1 asks for the ruler texts instead of a row. The character column then has no
    // ruler, so block C stays empty.
    if (position == -1) {
        ViewRulerTexts(document->View(), offset, hex);
        chars.clear();
    } else if (!ViewRowTexts(document->View(), position, offset, hex, chars)) {
        return 0;
    }
    *la = Hand(a, offset);
    *lb = Hand(b, hex);
    // Block C is UTF-16LE, which the host's own units are.
    *lc = Hand(c, std::string_view(reinterpret_cast<const char*>(chars.data()), chars.size() * 2));
    return ZQ_TRUE;
}

ZqBool GetViewCellColors(std::int32_t, std::int32_t stream, std::int64_t position, std::int64_t, ZqBool isChar,
                         std::int32_t* foreground, std::int32_t* background) {
    Document* document = ViewOf(stream);
    if (!document || !foreground || !background) return 0;
    // The fourth parameter is not used. A nonzero isChar is passed on as true and picks the
    // character-column cell instead of the hex cell.
    return ViewCellColors(document->View(), position, isChar != 0, *foreground, *background) ? ZQ_TRUE : 0;
}

std::int32_t CallFunction(std::int32_t, const char* name, void** buf, TScriptArgs* args) {
    // The script value is rendered as text by ValueText, whatever its type.
    return Hand(buf, ValueText(TheHost().CallFunction(Text(name), DecodeArgs(args))));
}

ZqBool CallIntFunction(std::int32_t, const char* name, std::int64_t* value, TScriptArgs* args) {
    // The function runs before value is checked, so its effects take place even when the answer
    // cannot be delivered.
    ScriptValue answer = TheHost().CallFunction(Text(name), DecodeArgs(args));
    if (!value) return 0;
    // An integer answer is taken as it is. Otherwise the text is parsed, so "42" gives 42 while
    // "4x" answers 0.
    if (auto* n = std::get_if<std::int64_t>(&answer)) {
        *value = *n;
    } else if (auto parsed = wcl::TryStrToInt64(std::get<std::string>(answer))) {
        *value = *parsed;
    } else {
        return 0;
    }
    return ZQ_TRUE;
}

ZqBool ExecuteCommand(std::int32_t, const char* name, TScriptArgs* args) {
    return TheHost().ExecuteCommand(Text(name), DecodeArgs(args)) ? ZQ_TRUE : 0;
}

std::int32_t RunProgram(std::int32_t, const char* file, const char* parameters, const char* directory,
                        std::int32_t, ZqBool wait) {
    // The fifth parameter is ignored; wait is passed as a bool.
    return TheHost().RunProgram(Text(file), Text(parameters), Text(directory), wait != 0);
}

ZqBool AddMenuItem(std::int32_t plugin, std::int32_t id, const char* anchor, std::uint8_t position,
                   const char* caption, const char* hint, const char* name, const char* bitmap,
                   TMenuCallback onUpdate, TMenuCallback onClick, ZqBool menuFlag, TModuleHandle module) {
    Host& host = TheHost();
    auto item = std::make_unique<MenuItem>();
    item->id = id;
    item->caption = Text(caption);
    item->hint = Text(hint);
    item->name = Text(name);
    item->bitmap = Text(bitmap);
    item->onUpdate = onUpdate;
    item->onClick = onClick;
    item->menuFlag = menuFlag != 0;
    item->module = module;
    item->plugin = plugin;
    // Worked out before the item is moved into the menus. A caption that is already on one line is
    // shown quoted, one that had to be joined is shown bare, and a separator is shown as
    // "separator".
    std::string label = MenuTextOnOneLine(item->caption);
    if (label == item->caption) label = "\"" + label + "\"";
    if (item->IsSeparator()) label = "separator";
    // The && means that without a module handle Add is never called and the item is dropped, yet
    // the line is still logged as refused.
    bool added = module && host.Menus().Add(std::move(item), Text(anchor), position);
    static const char* const kPositions[] = {"before", "after", "first in", "last in"};
    // Position indexes kPositions up to miLastChild, so 1 logs "after"; any larger value logs "at
    // ?".
    LogInfo("menu: " + label + " (id " + std::to_string(id) + ") " +
            (position <= miLastChild ? kPositions[position] : "at ?") + " " + ShownName(Text(anchor)) +
            (added ? "" : ": refused"));
    return added ? ZQ_TRUE : 0;
}

ZqBool RemoveMenuItem(std::int32_t, std::int32_t id, const char* anchor, std::uint8_t, TModuleHandle module) {
    // Entries are found by module and id; the anchor is only used for the log and the position is
    // ignored.
    bool removed = TheHost().Menus().Remove(module, id);
    LogInfo("menu: id " + std::to_string(id) + " at " + ShownName(Text(anchor)) +
            (removed ? " removed" : " not found"));
    return removed ? ZQ_TRUE : 0;
}

ZqBool Progress(std::int32_t, std::int32_t percent) { return TheHost().Progress(percent) ? ZQ_TRUE : 0; }

std::int32_t EnableUpdates(std::int32_t, ZqBool enable) {
    // Only logs the request and always answers 0.
    LogInfo(enable ? "screen updates on" : "screen updates off");
    return 0;
}

std::int32_t RestoreWindow(std::int32_t plugin, TWindowHandle, const char* name) {
    Host& host = TheHost();
    if (!host.HasSettings()) return 0;
    // The key is the plug-in's settings area joined to the window name by ".", under
    // "\zqhost\Placement". The answer says only whether something is stored; the window itself is
    // not touched.
    auto placement = host.SettingsStore().Read("\\zqhost\\Placement", host.SettingsArea(plugin) + "." + Text(name));
    LogInfo("restore window " + Text(name) + (placement ? " (" + *placement + ")" : " (nothing stored)"));
    return placement ? 1 : 0;
}

std::int32_t SaveWindow(std::int32_t plugin, TWindowHandle, const char* name, std::int32_t state, ZqBool visible) {
    Host& host = TheHost();
    if (!host.HasSettings()) return 0;
    // State 2 on a visible window stores "state=2,visible=1".
    std::string value = "state=" + std::to_string(state) + ",visible=" + (visible ? "1" : "0");
    try {
        // The settings store throws for a section or name holding control bytes, or for a name
        // that holds "=" or begins with ";" or "[".
        host.SettingsStore().Write("\\zqhost\\Placement", host.SettingsArea(plugin) + "." + Text(name), value);
    } catch (const wcl::Exception& e) {
        LogError("window placement not stored: " + e.Message());
        return 0;
    }
    return 1;
}

ZqBool GetVariableType(std::int32_t, std::int32_t id, std::uint8_t* kind) {
    ScriptVariable* variable = TheHost().FindVariable(id);
    // From the checks below, kind 1 is text and kind 2 is integer.
    if (!variable || !kind) return 0;
    *kind = variable->kind;
    return ZQ_TRUE;
}

std::int32_t GetVariableText(std::int32_t, std::int32_t id, void** buf) {
    ScriptVariable* variable = TheHost().FindVariable(id);
    // -1 sets a missing or non-text variable apart from empty text, which answers 0.
    if (!variable || variable->kind != 1) return -1;
    return Hand(buf, variable->text);
}

ZqBool GetVariableInt(std::int32_t, std::int32_t id, std::int64_t* value) {
    ScriptVariable* variable = TheHost().FindVariable(id);
    if (!variable || variable->kind != 2 || !value) return 0;
    *value = variable->integer;
    return ZQ_TRUE;
}

ZqBool SetVariableText(std::int32_t, std::int32_t id, const char* text, std::int32_t len) {
    ScriptVariable* variable = TheHost().FindVariable(id);
    if (!variable || variable->kind != 1 || len < 0 || (!text && len > 0)) return 0;
    // Exactly len bytes are taken, embedded NULs included. A null text is accepted only with len
    // 0, and it empties the variable.
    variable->text.assign(text ? text : "", static_cast<std::size_t>(len));
    return ZQ_TRUE;
}

ZqBool SetVariableInt(std::int32_t, std::int32_t id, std::int64_t value) {
    ScriptVariable* variable = TheHost().FindVariable(id);
    if (!variable || variable->kind != 2) return 0;
    variable->integer = value;
    return ZQ_TRUE;
}

std::int32_t ShowHelp(std::int32_t, const char* helpFile, const char* keyword) {
    LogInfo("help: keyword \"" + ShownName(Text(keyword)) + "\"" +
            (Text(helpFile).empty() ? "" : " in " + ShownName(Text(helpFile))));
    // Only logs the keyword and answers 1.
    return 1;
}

ZqBool GetCommonImage(std::int32_t, std::int32_t imageId, TImageListHandle* list, std::int32_t* index1,
                      std::int32_t* index2) {
    if (!list || !index1 || !index2) return 0;
    wcl::HIMAGELIST handle = nullptr;
    // list is written only after Find succeeds.
    if (!TheHost().Images().Find(imageId, handle, *index1, *index2)) return 0;
    *list = handle;
    return ZQ_TRUE;
}

std::intptr_t HostQuery(std::int32_t code, std::intptr_t p1, std::intptr_t p2) {
    return TheHost().Query(code, p1, p2);
}

std::int32_t WriteSetting(std::int32_t plugin, std::uint8_t kind, const char* section, const char* name,
                          const void* data, std::int32_t len) {
    Host& host = TheHost();
    if (!host.HasSettings()) return 0;
    // A section that begins with "\" is absolute; otherwise it lies under the plug-in's area. Area
    // "A" and section "B" give "A\B", and an empty section gives "A". Doubled and trailing
    // backslashes are dropped.
    std::string path = Settings::SectionPath(host.SettingsArea(plugin), Text(section));
    if (kind == skDelete) {
        // With an empty name the store deletes the section and every section below it. The answer
        // is 1 even when nothing was there.
        host.SettingsStore().Delete(path, Text(name));
        return 1;
    }
    // The bytes are stored as given, whatever kind was asked for; kinds above skDelete are
    // refused.
    if (kind > skDelete || len < 0 || (!data && len > 0)) return 0;
    try {
        host.SettingsStore().Write(
            path, Text(name), std::string_view(static_cast<const char*>(data ? data : ""), static_cast<std::size_t>(len)));
    } catch (const wcl::Exception& e) {
        // A name the file cannot hold: refused rather than lost at the next start.
        LogError("setting not stored: " + e.Message());
        return 0;
    }
    return 1;
}

std::int32_t ReadSetting(std::int32_t plugin, std::uint8_t kind, const char* section, const char* name, void** buf) {
    Host& host = TheHost();
    // -1 marks a missing value, while an empty stored value answers 0.
    if (kind > skText || !host.HasSettings()) return -1;
    auto value = host.SettingsStore().Read(Settings::SectionPath(host.SettingsArea(plugin), Text(section)), Text(name));
    if (!value) return -1;
    return Hand(buf, *value);
}

std::int32_t GetParameter(std::int32_t, std::int32_t index, void** buf) {
    const std::vector<std::string>* parameters = TheHost().CurrentParameters();
    if (!parameters) return 0;  // no command or script call is running
    // Index 0 gives the count and 1..n the parameters. With two parameters, index 2 hands out the
    // second and index 3 answers 0.
    if (index == 0) return static_cast<std::int32_t>(parameters->size());
    if (index < 0 || static_cast<std::size_t>(index) > parameters->size()) return 0;
    return Hand(buf, (*parameters)[static_cast<std::size_t>(index) - 1]);
}

// Accepts every request.
std::int32_t ScriptAttach(std::int32_t, std::int32_t) { return 1; }

std::int32_t SetScriptError(std::int32_t, const char* text, std::int32_t len) {
    // A null text or a len of 0 or less sets an empty error text.
    TheHost().SetScriptError(text && len > 0 ? std::string(text, static_cast<std::size_t>(len)) : std::string());
    return 1;
}

// A script reference is a host block holding the number of the script run.
std::int32_t IsSameScript(std::int32_t, void* ref, void* context) {
    if (!ref) return 0;
    std::int64_t run = 0;
    // The eight bytes are copied with memcpy, so the block needs no particular alignment. The
    // number is compared with the context pointer read as an integer.
    std::memcpy(&run, ref, sizeof run);
    return run == static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(context)) ? 1 : 0;
}

void* GetScriptRef(std::int32_t, void* context) {
    auto run = static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(context));
    // A context whose run has ended gets no reference.
    if (!TheHost().Scripts().IsRunning(run)) return nullptr;
    return Host::NewBlock(std::string_view(reinterpret_cast<const char*>(&run), sizeof run));
}

std::int32_t CallScriptProc(std::int32_t, void* ref, const char* procName) {
    // A null reference throws instead of answering 0. A reference names its run by number, as
    // GetScriptRef stored it.
    if (!ref) throw wcl::Exception("No script to call " + ShownName(Text(procName)) + " in");
    std::int64_t run = 0;
    std::memcpy(&run, ref, sizeof run);
    TheHost().Scripts().CallProcedure(run, Text(procName));
    return 1;
}

void AllocBuffer(std::int32_t, void** p, std::int32_t size) {
    if (!p) return;
    *p = size >= 0 ? HeapAlloc(static_cast<std::size_t>(size)) : nullptr;
}

}  // namespace

THostServices MakeServiceTable() {
    // Value-initialised, so any entry not assigned below is null.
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
