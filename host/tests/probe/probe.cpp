// A script plug-in built only for the tests: each of its commands exercises
// a group of host services through the plug-in side of the interface and
// stores what it saw in a text variable of the calling script (parameter 2),
// so that a test script can print it.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <hostapi/HostCalls.h>
#include <hostapi/HostMenus.h>
#include <hostapi/HostSettings.h>
#include <hostapi/HostStreams.h>
#include <hostapi/HostUi.h>
#include <hostapi/Plugin.h>
#include <hostapi/ScriptVariables.h>
#include <hostapi/StreamHandle.h>
#include <wcl/Dialogs.h>
#include <wcl/Exception.h>
#include <wcl/Forms.h>
#include <wcl/ImageList.h>
#include <wcl/StdCtrls.h>
#include <wcl/StringList.h>
#include <wcl/SysUtils.h>

using namespace hostapi;

namespace {

// The text that PROBE_CLICK hands back. ProbeClick and RebuildClick overwrite it, so a script that
// asks before any menu click gets "none".
std::string lastClick = "none";
// Grows by one "code:data:param;" entry for each event ProbeEvent receives and is never cleared;
// PROBE_EVENTS returns the whole record.
std::string events;

// Parameter 1 is the command name and parameter 2 the number of the script variable that gets the
// result. The command's own arguments start at 3.
std::string Param(int i) { return GetParameter(i); }

// Copies the stream named by parameter 3 (opened "r") into a stream created from parameter 4
// (opened "c") in chunks of up to 4096 bytes. A 10000-byte source goes as 4096 + 4096 + 1808 and
// answers "10000".
std::string Copy() {
    StreamHandle source(Param(3), "r");
    StreamHandle target(Param(4), "c");
    std::vector<char> buffer(4096);
    std::int64_t total = 0;
    for (;;) {
        std::int32_t n = ReadStream(source.Handle(), buffer.data(), static_cast<std::int32_t>(buffer.size()));
        // Zero or a negative count both end the copy, so a failed read looks like the end of the
        // source.
        if (n <= 0) break;
        // Stops at the first write that takes fewer bytes than it was given; the bytes already
        // written stay in the target.
        if (WriteStream(target.Handle(), buffer.data(), n) != n) return "short write";
        total += n;
    }
    return std::to_string(total);
}

// Builds "name=value;" pairs for the integer properties, then FileName. The names are spelled in
// different cases and one names no property, so the output records the host's answer for each
// spelling.
std::string Properties() {
    StreamHandle stream(Param(3), "r");
    std::string out;
    for (const char* name : {"Size", "SELSTART", "SelCount", "CURSORPOS", "HasFile", "Clipboard", "NoSuchThing"})
        out += std::string(name) + "=" + std::to_string(GetStreamIntProperty(stream.Handle(), name)) + ";";
    out += "FileName=" + GetStreamProperty(stream.Handle(), "filename") + ";";
    // The document's bytes at the address the host hands out are the stream's bytes.
    std::int64_t address = GetStreamIntProperty(stream.Handle(), "ReadOnlyDataPointer");
    std::int64_t size = GetStreamIntProperty(stream.Handle(), "Size");
    // Compares only when the host gave a nonzero positive address and the document is not empty.
    // The "Data=" entry has no trailing ";".
    if (address > 0 && size > 0) {
        // At most the first 64 bytes are compared, so a 10-byte document compares 10 and a large
        // one compares 64.
        std::string bytes(static_cast<std::size_t>(std::min<std::int64_t>(size, 64)), '\0');
        // Seeks back to the start because the property queries above may leave the position
        // anywhere.
        SeekStream(stream.Handle(), 0, SeekFromStart);
        ReadStream(stream.Handle(), bytes.data(), static_cast<std::int32_t>(bytes.size()));
        out += std::memcmp(reinterpret_cast<const void*>(address), bytes.data(), bytes.size()) == 0 ? "Data=same"
                                                                                                     : "Data=differs";
    }
    return out;
}

// Each service that answers handle 0 as if it were a real stream adds its name to the list. The
// expected answers are false, a negative position, 0 bytes, an empty text, -1 and empty view
// texts.
std::string HandleZero() {
    // Every stream service must refuse the handle 0 without harm.
    std::string failed;
    char buffer[8] = {};
    if (CloseStream(0)) failed += "close ";
    if (SeekStream(0, 0, SeekFromEnd) >= 0) failed += "seek ";
    if (ReadStream(0, buffer, 8) != 0) failed += "read ";
    if (WriteStream(0, buffer, 8) != 0) failed += "write ";
    if (!GetStreamProperty(0, "Size").empty()) failed += "property ";
    if (GetStreamIntProperty(0, "Size") != -1) failed += "intproperty ";
    if (SetStreamIntProperty(0, "ClipBoard", 1)) failed += "setproperty ";
    auto row = GetViewRowTexts(0, 0);
    if (!row.offsetText.empty() || !row.hexText.empty()) failed += "view ";
    return failed.empty() ? "ok" : failed;
}

// The view's answers for the rows from start while they lie below start +
// count: the rulers, each row's texts (characters as UTF-16 units in hex),
// and the colours of each hex and character cell, asked as the exporter asks.
std::string ViewDump() {
    // The stream comes from parameter 3; parameters 4 and 5 give the first offset and the byte
    // count of the dump.
    StreamHandle stream(Param(3), "r");
    const std::int32_t h = stream.Handle();
    const std::int64_t start = GetParameterInt(4), count = GetParameterInt(5);
    const std::int64_t perRow = GetStreamIntProperty(h, "BytesPerRow");
    const bool unicode = GetStreamIntProperty(h, "UnicodeChars") != 0;
    // Without this guard a BytesPerRow of 0 would never advance rowStart, and the loop below would
    // not end.
    if (perRow < 1) return "no BytesPerRow";
    const ViewRulerTexts ruler = GetViewRulerTexts(h);
    std::string out = "ruler " + ruler.hexRuler + "|" + ruler.charRuler + "\n";
    // -999 is written when the host leaves a colour untouched. Every cell is asked with the dump's
    // start, whichever row it lies in.
    auto colors = [&](const char* field, std::int64_t position, bool isChar) {
        std::int32_t fg = -999, bg = -999;
        GetViewCellColors(h, position, start, isChar, fg, bg);
        out += std::string(field) + " " + std::to_string(position) + " " + std::to_string(fg) + " " +
               std::to_string(bg) + "\n";
    };
    // With start 0, count 20 and 16 bytes per row, the rows at 0 and 16 are dumped; the second
    // reaches past the count to 32.
    for (std::int64_t rowStart = start; rowStart < start + count; rowStart += perRow) {
        const ViewRowTexts row = GetViewRowTexts(h, rowStart);
        out += "row " + std::to_string(rowStart) + " " + row.offsetText + "|" + row.hexText + "|";
        for (char16_t unit : row.charText) {
            char text[8];
            // A UTF-16 unit is at most ffff, so four digits, a space and the terminator fit the
            // 8-byte buffer.
            std::snprintf(text, sizeof text, "%04x ", static_cast<unsigned>(unit));
            out += text;
        }
        out += "\n";
        for (std::int64_t i = 0; i < perRow; ++i) colors("hex", rowStart + i, false);
        // With UnicodeChars each character cell covers two bytes and is asked at the odd byte.
        // With 16 bytes per row at offset 32, that means 8 cells at 33, 35, …, 47.
        const std::int64_t chars = unicode ? perRow / 2 : perRow;
        for (std::int64_t k = 0; k < chars; ++k) colors("char", unicode ? rowStart + 2 * k + 1 : rowStart + k, true);
    }
    return out;
}

// Writes a text holding "=", ";", a backslash and CR LF, an integer, four binary bytes including 0
// and 0xff, and a text under a backslash path. It then reads them back joined by "|".
std::string SettingsRoundTrip() {
    WriteSettingString("Text", "a=b;\\ line\r\nnext", "");
    WriteSettingInt("Number", "Sub", 42);
    WriteSettingData("Data", std::string("\0\x01\xff ", 4), "Sub");
    WriteSettingString("Shared", "host's", "\\zqhostprobe");
    std::string out = ReadSettingString("Text", "?", "") + "|" + std::to_string(ReadSettingInt("Number", "Sub", -1)) +
                      "|" + std::to_string(ReadSettingData("Data", "Sub").size()) + "|" +
                      ReadSettingString("Shared", "?", "\\zqhostprobe");
    // After deleting "Sub", the last field reads -1 (the default) if Number went with it, or 42 if
    // it survived.
    DeleteSetting("Sub", "");
    out += "|" + std::to_string(ReadSettingInt("Number", "Sub", -1));
    return out;
}

// Answers "count:name,name,...,:current". With two files, a and b, and b current, that is
// "2:a,b,:b".
std::string Functions() {
    std::string out = std::to_string(CallHostIntFunction("FILE_COUNT", {})) + ":";
    // FILE_COUNT is asked again on every pass, so the loop follows the host's count if it changes
    // meanwhile.
    for (std::int64_t i = 0; i < CallHostIntFunction("FILE_COUNT", {}); ++i)
        out += CallHostFunction("FILES", {static_cast<std::int32_t>(i)}) + ",";
    return out + ":" + CallHostFunction("CURRENTFILE", {});
}

// Reports steps 1 through count. The first step the host refuses ends the run with "cancelled at
// i". A count of 0 or less reports nothing and answers "none".
std::string Progress() {
    std::int64_t count = wcl::StrToInt64(Param(3));
    for (std::int64_t i = 1; i <= count; ++i)
        if (!ReportProgress(static_cast<std::int32_t>(i))) return "cancelled at " + std::to_string(i);
    return "none";
}

std::string Query() {
    std::string script = Param(3);
    std::string out;
    // For these two queries the host writes the text's length into the third argument.
    // TakeHostString copies that many bytes and gives the block back.
    for (std::intptr_t code : {hqScriptDescription, hqResolveScriptFile}) {
        std::int32_t length = 0;
        void* block = reinterpret_cast<void*>(
            HostServices.HostQuery(static_cast<std::int32_t>(code), reinterpret_cast<std::intptr_t>(script.c_str()),
                                   reinterpret_cast<std::intptr_t>(&length)));
        out += TakeHostString(block, length) + "|";
    }
    for (std::int32_t field : {1, 2}) {
        // cell carries the field number into the query and comes back holding the length of the
        // returned text.
        std::int32_t cell = field;
        void* block = reinterpret_cast<void*>(HostServices.HostQuery(
            hqScriptField, reinterpret_cast<std::intptr_t>(script.c_str()), reinterpret_cast<std::intptr_t>(&cell)));
        out += TakeHostString(block, cell) + "|";
    }
    // The last field is "1" when the script named by parameter 3 is in the EXPORT category, else
    // "0".
    std::intptr_t category = HostServices.HostQuery(hqAcquireCategory, reinterpret_cast<std::intptr_t>("EXPORT"), 0);
    out += std::to_string(HostServices.HostQuery(hqScriptCategory, reinterpret_cast<std::intptr_t>(script.c_str()),
                                                 0) == category);
    return out;
}

// Asks for the common image whose id is parameter 3. The answer is "none", or "WxH
// normal,disabled" followed by "drawn" only when both indices yield a bitmap.
std::string Image() {
    TImageListHandle list = nullptr;
    std::int32_t normal = -1, disabled = -1;
    if (!HostServices.GetCommonImage(PluginHandle, static_cast<std::int32_t>(GetParameterInt(3)), &list, &normal,
                                     &disabled))
        return "none";
    // The host's list is only borrowed: the wrapper must leave it alive.
    wcl::TImageList images;
    images.ShareImages = true;
    images.SetHandle(list);
    wcl::TBitmap bitmap;
    // The same bitmap receives both images; the second GetBitmap runs only if the first succeeded.
    bool drawn = images.GetBitmap(normal, bitmap) && images.GetBitmap(disabled, bitmap);
    return std::to_string(images.Width()) + "x" + std::to_string(images.Height()) + " " + std::to_string(normal) +
           "," + std::to_string(disabled) + (drawn ? " drawn" : " missing");
}

// PROBE_ASK(v, text [, kind [, buttons]]): a box of the kind "error",
// "warning", "information" or "confirmation" (the default), with the buttons
// "OK" or "YesNo", else Yes, No and Cancel.
std::string Ask() {
    // Parameters 4 and 5 are optional; a missing one becomes the empty text, which picks the
    // default below.
    const std::string kind = GetParameterCount() >= 4 ? Param(4) : std::string();
    const std::string buttons = GetParameterCount() >= 5 ? Param(5) : std::string();
    const wcl::TMsgDlgType type = kind == "error"         ? wcl::mtError
                                  : kind == "warning"     ? wcl::mtWarning
                                  : kind == "information" ? wcl::mtInformation
                                                          : wcl::mtConfirmation;
    // Any other text, the empty one included, gets Yes, No and Cancel.
    const wcl::TMsgDlgButtons set = buttons == "OK"      ? wcl::TMsgDlgButtons{wcl::mbOK}
                                    : buttons == "YesNo" ? wcl::TMsgDlgButtons{wcl::mbYes, wcl::mbNo}
                                                         : wcl::mbYesNoCancel;
    wcl::TModalResult answer = wcl::MessageDlg(Param(3), type, set);
    if (answer == wcl::mrOk) return "ok";
    // "other" covers any result that is none of the four checked.
    return answer == wcl::mrYes ? "yes" : answer == wcl::mrNo ? "no" : answer == wcl::mrCancel ? "cancel" : "other";
}

// Shows a modal form whose controls all belong to the form and carry fixed names, so a test can
// find them. It reports the modal result, the typed name, the tick, the selected index and any
// double clicks.
std::string ShowForm() {
    auto form = wcl::MakeComponent<wcl::TForm>();
    form->SetName("dlgProbe");
    auto* edit = wcl::Create<wcl::TEdit>(*form);
    edit->SetName("edName");
    edit->SetParent(form.get());
    // Starts empty so the reported name is only what was typed.
    edit->SetText("");
    auto* check = wcl::Create<wcl::TCheckBox>(*form);
    check->SetName("cbUse");
    check->SetParent(form.get());
    auto* list = wcl::Create<wcl::TListBox>(*form);
    list->SetName("lbItems");
    list->SetParent(form.get());
    for (const char* item : {"a", "b", "c"}) list->Items()->Add(item);
    // What a person cannot reach: a check box and a radio button both disabled.
    auto* lockedBox = wcl::Create<wcl::TCheckBox>(*form);
    lockedBox->SetName("cbLocked");
    lockedBox->SetParent(form.get());
    lockedBox->SetEnabled(false);
    auto* lockedRadio = wcl::Create<wcl::TRadioButton>(*form);
    lockedRadio->SetName("rbLocked");
    lockedRadio->SetParent(form.get());
    lockedRadio->SetEnabled(false);
    int doubleClicks = 0;
    // The handler captures a local by reference. That works because the form and its handler are
    // gone before ShowForm returns.
    list->OnDblClick = [&](wcl::TObject*) { ++doubleClicks; };
    auto* ok = wcl::Create<wcl::TButton>(*form);
    ok->SetName("btnOK");
    ok->SetParent(form.get());
    // Pressing btnOK closes the modal form with mrOk.
    ok->SetModalResult(wcl::mrOk);
    wcl::TModalResult result = form->ShowModal();
    // "locked ticked" is added only when a disabled control was ticked anyway; dblclicks appears
    // only when there was at least one.
    return "mr=" + std::to_string(result) + " name=" + edit->Text() +
           " use=" + (check->Checked() ? "1" : "0") + " item=" + std::to_string(list->ItemIndex()) +
           (lockedBox->Checked() || lockedRadio->Checked() ? " locked ticked" : "") +
           (doubleClicks ? " dblclicks=" + std::to_string(doubleClicks) : "");
}

// Declared here because ProbeScript dispatches to them before their definitions.
std::string ClosedDocument();
std::string Save(const std::string& path, const std::string& count);

// A "c" stream on parameter 3 with "PART" written, left open; parameter 4
// "fail" then raises, as a plug-in whose work broke off does, "cancel"
// answers cancelled, anything else answers done.
std::uint8_t LeaveOpen() {
    // The handle is never kept or closed on any path; closing it is left to the host.
    const std::int32_t stream = OpenStream(Param(3), "c");
    WriteStream(stream, "PART", 4);
    if (Param(4) == "fail") throw wcl::Exception("the probe failed with a stream open");
    // The status goes straight back to the host, so PROBE_LEAVE writes no variable.
    return Param(4) == "cancel" ? srCancelled : srDone;
}

std::uint8_t ProbeScript() {
    // The command name and the variable number are both needed; with fewer parameters the probe
    // declines the call.
    if (GetParameterCount() < 2) return srNotHandled;
    // Upper-casing makes the command names case-insensitive.
    std::string name = wcl::UpperCase(Param(1));
    // GetParameterInt raises when parameter 2 is not an integer.
    std::int32_t variable = static_cast<std::int32_t>(GetParameterInt(2));
    std::string result;
    if (name == "PROBE_COPY") result = Copy();
    else if (name == "PROBE_PROPS") result = Properties();
    else if (name == "PROBE_ZERO") result = HandleZero();
    else if (name == "PROBE_VIEW") result = ViewDump();
    else if (name == "PROBE_SETTINGS") result = SettingsRoundTrip();
    else if (name == "PROBE_FUNCS") result = Functions();
    else if (name == "PROBE_PROGRESS") result = Progress();
    else if (name == "PROBE_QUERY") result = Query();
    else if (name == "PROBE_RUN") result = std::to_string(RunProgram(Param(3), Param(4), Param(5), 5, true));
    else if (name == "PROBE_COMMAND") result = ExecuteHostCommand(Param(3), {Param(4)}) ? "done" : "not done";
    else if (name == "PROBE_CLICK") result = lastClick;
    else if (name == "PROBE_IMAGE") result = Image();
    else if (name == "PROBE_ASK") result = Ask();
    else if (name == "PROBE_CONVERT") result = ConvertText(Param(3), 0) + "|" + ConvertWideText(u"x\U0001F600\u00e9", 0);
    else if (name == "PROBE_FORM") result = ShowForm();
    else if (name == "PROBE_EVENTS") result = events;
    else if (name == "PROBE_CLOSED") result = ClosedDocument();
    else if (name == "PROBE_SAVE") result = Save(Param(3), Param(4));
    else if (name == "PROBE_LEAVE") return LeaveOpen();
    else return srNotHandled;
    SetVariableText(variable, result);
    return srDone;
}

bool EndsWith(const std::string& text, const std::string& end) {
    // The text must be strictly longer than the ending, so "-leave.bin" alone does not match.
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

ZqBool ProbeUpdate(const TEditorState* state, std::int32_t) {
    // A plug-in whose update fails on some documents.
    if ((state->Flags & esDocument) && EndsWith(CallHostFunction("CURRENTFILE", {}), "-update-fails.bin"))
        throw wcl::Exception("the probe's update fails on this document");
    // The item is enabled only while a document is open; otherwise 0 disables it.
    return (state->Flags & esDocument) ? ZQ_TRUE : 0;
}

// A submenu that the plug-in rebuilds from its own items' callbacks, as a
// file history does: the click of item 9 and the update of item 10 each
// remove both items and add them again, freeing the item being run.
int rebuilds = 0;
// Declared ahead because RebuildSubmenu registers them and each of them calls RebuildSubmenu.
ZqBool RebuildClick(const TEditorState*, std::int32_t);
ZqBool RebuildUpdate(const TEditorState*, std::int32_t);

// Removes items 9 and 10 and adds them again with the build number in their captions. Item 9 has
// only a click callback; item 10 also has RebuildUpdate, so each update of item 10 builds the
// submenu again.
void RebuildSubmenu() {
    RemoveMenuItem(9, "ProbeRebuild", miLastChild);
    RemoveMenuItem(10, "ProbeRebuild", miLastChild);
    // Pre-increment numbers the first build, made at init, as 1.
    std::string n = std::to_string(++rebuilds);
    AddMenuItem(9, "ProbeRebuild", miLastChild, "Click " + n, "", "ProbeRebuildClick", "", nullptr, &RebuildClick,
                true);
    AddMenuItem(10, "ProbeRebuild", miLastChild, "Update " + n, "", "ProbeRebuildUpdate", "", &RebuildUpdate,
                &RebuildClick, true);
}

ZqBool RebuildClick(const TEditorState*, std::int32_t id) {
    RebuildSubmenu();
    // Runs after the rebuild, so the count includes the build this click caused. If only the init
    // build came before, the answer is "rebuilt by 9, 2 builds". After the rebuild only globals
    // are touched.
    lastClick = "rebuilt by " + std::to_string(id) + ", " + std::to_string(rebuilds) + " builds";
    return ZQ_TRUE;
}

ZqBool RebuildUpdate(const TEditorState*, std::int32_t) {
    RebuildSubmenu();
    return ZQ_TRUE;
}

// A stream on the current document that outlives the document: every
// service on it must fail as the handle 0 does, reading and writing alike.
std::string ClosedDocument() {
    // Parameter 3 is the open mode, so reading and writing streams can both be tested.
    std::int32_t stream = OpenStream("::CURRENT", Param(3));
    if (stream == 0) return "not opened";
    ExecuteHostCommand("CMD.FILECLOSE", {});
    std::string failed;
    char buffer[8] = {};
    if (ReadStream(stream, buffer, 5) != 0) failed += "read ";
    if (WriteStream(stream, "abc", 3) != 0) failed += "write ";
    if (SeekStream(stream, 0, SeekFromEnd) >= 0) failed += "seek ";
    if (GetStreamIntProperty(stream, "Size") != -1) failed += "intproperty ";
    if (!GetStreamProperty(stream, "FileName").empty()) failed += "property ";
    // Cleared so that any errno seen after the close comes from the close itself.
    errno = 0;
    if (CloseStream(stream)) failed += "close ";
    else if (errno != EBADF) failed += "close's errno " + std::to_string(errno) + " ";
    return failed.empty() ? "ok" : failed;
}

// A new file of count bytes through a "c" stream: "saved", or the errno that
// the failed close left, as the plug-in reads it.
std::string Save(const std::string& path, const std::string& count) {
    const std::int32_t stream = OpenStream(path, "c");
    if (stream == 0) return "not opened";
    // std::stoul raises on a count that is not a number; "0" writes an empty file.
    const std::string bytes(std::stoul(count), 'x');
    // The write's result is not checked; a failure shows only through the close.
    WriteStream(stream, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    errno = ENOTTY;  // what the plug-in happened to leave there
    // If the close fails without setting errno, the answer shows ENOTTY's number.
    if (CloseStream(stream)) return "saved";
    return "errno " + std::to_string(errno);
}

ZqBool ProbeClick(const TEditorState* state, std::int32_t id) {
    // With id 7, flags 1 and no parameters this gives "id 7 flags 1 params"; each parameter is
    // appended after a blank.
    lastClick = "id " + std::to_string(id) + " flags " + std::to_string(state->Flags) + " params";
    for (int i = 1; i <= GetParameterCount(); ++i) lastClick += " " + GetParameter(i);
    return ZQ_TRUE;
}

bool ProbeInit(std::uint8_t* mask) {
    *mask |= 0x88;  // events 3 and 7
    // The && chain stops at the first failed addition, so later items are not added and the
    // submenu is not built. Init then answers false.
    bool added = AddMenuSeparator(6, "ToolsExecuteScript", miAfter) &&
                 AddMenuItem(7, "ToolsExecuteScript", miAfter, "&Probe", "Probes the host", "ProbeItem", "",
                             &ProbeUpdate, &ProbeClick, false) &&
                 AddMenuItem(8, "OptionsEditorSettings", miAfter, "Probe &submenu", "", "ProbeRebuild", "", nullptr, nullptr,
                             true);
    if (added) RebuildSubmenu();
    return added;
}

// loadcfg fails when the probe's settings say so: a plug-in whose start went wrong.
bool ProbeLoadConfig() {
    // "0" is the default, so a missing setting lets loading succeed.
    if (ReadSettingString("FailLoadConfig", "0", "") == "1") throw wcl::Exception("the probe's settings are broken");
    return true;
}

bool ProbeDone() {
    // Children 9 and 10 go before their submenu 8, the reverse of the order they were added. The
    // removal results are ignored and the answer is always true.
    RemoveMenuItem(9, "ProbeRebuild", miLastChild);
    RemoveMenuItem(10, "ProbeRebuild", miLastChild);
    RemoveMenuItem(8, "OptionsEditorSettings", miAfter);
    RemoveMenuItem(7, "ToolsExecuteScript", miAfter);
    RemoveMenuItem(6, "ToolsExecuteScript", miAfter);
    return true;
}

void ProbeEvent(std::uint8_t code, const std::string& data, std::int32_t param) {
    // The event is recorded before either check below, so an event that raises still appears in
    // the record.
    events += std::to_string(code) + ":" + data + ":" + std::to_string(param) + ";";
    // A plug-in that leaves a "c" stream open when it is told of a file used,
    // and one that fails when told of some files.
    if (code == 3 && EndsWith(data, "-leave.bin")) WriteStream(OpenStream("::" + data, "c"), "PART", 4);
    if (code == 3 && EndsWith(data, "-event-fails.bin")) throw wcl::Exception("the probe fails on this file");
}

// ---- script functions, as the script dialog plug-in offers its own ------------

TScriptValue* NewResult() { return static_cast<TScriptValue*>(AllocBuffer(sizeof(TScriptValue))); }

// The result and its text are host blocks from AllocBuffer. The text is copied without a
// terminator, and TextLen gives its length. (3) gives 6; ("a", 2) gives "t:a;i:2;".
std::int32_t Echo(void*, void*, TScriptArgs* args, TScriptValue** result) {
    // An integer first argument comes back doubled; otherwise the kinds and texts of all arguments.
    const TScriptValue* v = ScriptArgValues(args);
    TScriptValue* value = NewResult();
    if (!value) return sfFailed;
    // Only the kind of the first argument decides; a text first argument makes every argument be
    // listed.
    if (args->Count > 0 && v[0].Kind == vkInteger) {
        value->Kind = vkInteger;
        value->Value = v[0].Value * 2;
    } else {
        std::string text;
        for (std::int32_t i = 0; i < args->Count; ++i)
            text += v[i].Kind == vkText ? "t:" + std::string(v[i].Text, v[i].TextLen) + ";"
                                        : "i:" + std::to_string(v[i].Value) + ";";
        auto* block = static_cast<char*>(AllocBuffer(static_cast<std::int32_t>(text.size())));
        std::memcpy(block, text.data(), text.size());
        value->Kind = vkText;
        value->TextLen = static_cast<std::int32_t>(text.size());
        value->Text = block;
    }
    *result = value;
    return sfOk;
}

// Takes the procedure name as its single text argument (the table fixes one argument) and runs it
// in the calling script. It answers 1 when the script reference is the caller's own script, else
// 0.
std::int32_t Callback(void*, void* context, TScriptArgs* args, TScriptValue** result) {
    const TScriptValue* v = ScriptArgValues(args);
    if (v[0].Kind != vkText) return sfArgKind;
    void* ref = GetScriptRef(context);
    std::int64_t same = IsSameScript(ref, context) ? 1 : 0;
    try {
        CallScriptProc(ref, std::string(v[0].Text, v[0].TextLen));
    } catch (const std::exception& e) {
        // The reference is given back on the failing path as well as after success.
        FreeHostBuffer(ref);
        SetScriptError(std::string("callback failed: ") + e.what());
        return sfFailed;
    }
    FreeHostBuffer(ref);
    TScriptValue* value = NewResult();
    value->Kind = vkInteger;
    value->Value = same;
    *result = value;
    return sfOk;
}

std::int32_t Fail(void*, void*, TScriptArgs*, TScriptValue**) {
    // The message is set before sfFailed is returned, so the host can report it.
    SetScriptError("probe failed on purpose");
    return sfFailed;
}

// The columns are name, minimum and maximum argument counts, flag, procedure, reserved pointer and
// result kind, in the order addfunction copies them out.
const TFuncRec kFunctions[] = {
    {"PROBE_ECHO", 0, -1, 1, &Echo, nullptr, rkTextOrInteger},
    {"PROBE_CALLBACK", 1, 1, 1, &Callback, nullptr, rkInteger},
    {"PROBE_FAIL", 0, 0, 1, &Fail, nullptr, rkText},
};

// A static object whose constructor installs the callbacks when the library's statics are
// constructed.
struct LibraryMain {
    LibraryMain() {
        OnScript = &ProbeScript;
        OnPluginInit = &ProbeInit;
        OnPluginDone = &ProbeDone;
        OnLoadConfig = &ProbeLoadConfig;
        OnEvent = &ProbeEvent;
    }
} libraryMain;

}  // namespace

// The host asks index by index. False past the last row, or when the name and its terminator do
// not fit nameBuf.
extern "C" __attribute__((visibility("default"))) ZqBool addfunction(std::int32_t index, char* nameBuf,
                                                                     std::int32_t nameBufSize, std::int32_t* minArgs,
                                                                     std::int32_t* maxArgs, std::uint8_t* flag,
                                                                     TScriptProc* proc, void** reserved,
                                                                     std::uint8_t* resultKind) {
    if (index < 0 || index >= static_cast<std::int32_t>(std::size(kFunctions))) return ZQ_FALSE;
    const TFuncRec& row = kFunctions[index];
    std::size_t length = std::strlen(row.Name);
    // The buffer must exceed the name's length: "PROBE_FAIL" has 10 characters and needs at least
    // 11 bytes.
    if (nameBufSize <= static_cast<std::int32_t>(length)) return ZQ_FALSE;
    // Copies the terminator with the name.
    std::memcpy(nameBuf, row.Name, length + 1);
    *minArgs = row.MinArgs;
    *maxArgs = row.MaxArgs;
    *flag = row.Flag;
    *proc = row.Proc;
    *reserved = row.Reserved;
    *resultKind = row.ResultKind;
    return ZQ_TRUE;
}
