// Menus, settings, window placement, help, host dialogs, programs, progress
// and screen updates, through the fake host.

#include <cstdio>
#include <functional>
#include <map>
#include <optional>

#include "HostServiceTest.h"
#include <hostapi/HostMenus.h>
#include <hostapi/HostSettings.h>
#include <hostapi/HostUi.h>
#include <hostapi/Plugin.h>
#include <wcl/Exception.h>

using namespace hostapi;
using namespace hostapi::testing;

namespace {

// The three fixtures share HostServiceTest's fake host and differ only in name, which groups the
// tests by the host service they drive.
class HostMenus : public HostServiceTest {};
class HostSettings : public HostServiceTest {};
class HostUi : public HostServiceTest {};

// The fake host records these two addresses as "update" and "click" in the menu item's arguments,
// and records a null callback as "null".
ZqBool OnUpdate(const TEditorState*, std::int32_t) { return ZQ_TRUE; }
ZqBool OnClick(const TEditorState*, std::int32_t) { return ZQ_TRUE; }

// A pointer as the fake host records it.
std::string PointerArg(const void* p) {
    // Gives the same "ptr:" text that the fake host records for a pointer, so an expected argument
    // list can name a pointer; 32 bytes hold the prefix and a 64-bit pointer in hex.
    char text[32];
    std::snprintf(text, sizeof text, "ptr:%p", p);
    return text;
}

// Each menu call ends with the plug-in's own module, so both add and remove expect this as their
// last argument.
std::string OwnModuleArg() { return PointerArg(ThisModule()); }

}  // namespace

TEST_F(HostMenus, ItemsCarryEveryFieldInOrderAndTheOwnModule) {
    host.addMenuItem = [](auto&&...) { return ZQ_TRUE; };
    EXPECT_TRUE(AddMenuItem(500, "OptionsEditorSettings", miAfter, "Custom &Table...", "Edit the table",
                            "CustomTable", "TABLEBMP", &OnUpdate, &OnClick, false));
    // miAfter is recorded as "1" and the trailing false as "0"; the own module is appended after
    // the ten arguments the caller gave.
    EXPECT_EQ(OnlyCallTo("AddMenuItem"),
              Args({"500", "OptionsEditorSettings", "1", "Custom &Table...", "Edit the table", "CustomTable",
                    "TABLEBMP", "update", "click", "0", OwnModuleArg()}));

    // A refusing host makes AddMenuItem return false; the wrapper passes the host's answer on
    // unchanged.
    host.addMenuItem = [](auto&&...) { return ZQ_FALSE; };
    EXPECT_FALSE(AddMenuItem(501, "ToolsScripts", miLastChild, "a.kxs", "", "", "", nullptr, &OnClick, true));

    host.removeMenuItem = [](auto&&...) { return ZQ_TRUE; };
    EXPECT_TRUE(RemoveMenuItem(500, "OptionsEditorSettings", miAfter));
    EXPECT_EQ(OnlyCallTo("RemoveMenuItem"), Args({"500", "OptionsEditorSettings", "1", OwnModuleArg()}));
}

TEST_F(HostMenus, SeparatorPassesEmptyTextsNotNullPointers) {
    // No scripted answer: the fake host records the raw pointers and refuses.
    EXPECT_FALSE(AddMenuSeparator(3, "FileOpenGroup", miBefore));
    // miBefore is recorded as "0"; "-1" is how a true flag is recorded, as the EnableUpdates case
    // at the end shows.
    EXPECT_EQ(OnlyCallTo("AddMenuItem"),
              Args({"3", "FileOpenGroup", "0", "", "", "", "", "null", "null", "-1", OwnModuleArg()}));
}

TEST_F(HostSettings, ReadFallsBackOnlyWhenNothingIsStored) {
    // Four scripted answers: -1 is "not found", "Stale" hands out a block yet still says -1,
    // "Empty" stores a zero-length text, and any other name gets binary bytes for skData or
    // "value" otherwise.
    host.readSetting = [](std::uint8_t kind, std::string_view, std::string_view name, void** buf) -> std::int32_t {
        if (name == "Missing") return -1;
        if (name == "Stale") {
            *buf = FakeHost::NewBlock("old");  // not found, yet a block
            return -1;
        }
        if (name == "Empty") return 0;
        return HandOut(buf, kind == skData ? std::string_view("\0\1\2", 3) : std::string_view("value"));
    };
    EXPECT_EQ(ReadSettingString("Name", "default", "Tools"), "value");
    // Strings are read with kind "1", and the host gets the section before the name, unlike the
    // wrapper's argument order.
    EXPECT_EQ(OnlyCallTo("ReadSetting"), Args({"1", "Tools", "Name"}));
    EXPECT_EQ(ReadSettingString("Missing", "default", ""), "default");
    // Only the returned length decides whether something was found; a block handed out with -1 is
    // ignored.
    EXPECT_EQ(ReadSettingString("Stale", "default", ""), "default");
    EXPECT_EQ(ReadSettingString("Empty", "default", ""), "") << "a stored empty text is a value";

    host.calls.clear();
    // Data is read with kind "0", and embedded NUL bytes survive the round trip.
    EXPECT_EQ(ReadSettingData("Blob", "Tools"), std::string("\0\1\2", 3));
    EXPECT_EQ(OnlyCallTo("ReadSetting"), Args({"0", "Tools", "Blob"}));
    EXPECT_EQ(ReadSettingData("Missing", "Tools"), "");
}

TEST_F(HostSettings, IntegersFallBackToTheDefault) {
    std::optional<std::string> stored;
    host.readSetting = [&stored](std::uint8_t, std::string_view, std::string_view, void** buf) {
        return stored ? HandOut(buf, *stored) : -1;
    };
    // Nothing stored, "abc" and an empty text all give the default 1; a leading blank still
    // parses, and -9000000000 shows that values beyond 32 bits are kept.
    const std::pair<std::optional<std::string>, std::int64_t> cases[] = {
        {std::nullopt, 1}, {"0", 0}, {"abc", 1}, {"", 1}, {" 42", 42}, {"-9000000000", -9000000000},
    };
    for (const auto& [text, expected] : cases) {
        host.calls.clear();
        stored = text;
        EXPECT_EQ(ReadSettingInt("USE_Tools", "", 1), expected) << text.value_or("(nothing stored)");
        EXPECT_EQ(OnlyCallTo("ReadSetting"), Args({"1", "", "USE_Tools"}));
    }
}

TEST_F(HostSettings, WritesAndDeletes) {
    // Each write records kind, section, name, value and length: "-12" is 3 characters and 2^40 =
    // 1099511627776 is 13; a delete sends kind 2, an empty name, a null value and length 0.
    const std::pair<std::function<void()>, Args> cases[] = {
        {[] { WriteSettingString("Name", "value", "Tools"); }, {"1", "Tools", "Name", "value", "5"}},
        {[] { WriteSettingString("Name", "", ""); }, {"1", "", "Name", "", "0"}},
        {[] { WriteSettingData("Blob", std::string_view("a\0b", 3), "Tools"); },
         {"0", "Tools", "Blob", std::string("a\0b", 3), "3"}},
        {[] { WriteSettingInt("Count", "", -12); }, {"1", "", "Count", "-12", "3"}},
        {[] { WriteSettingInt("Big", "", std::int64_t{1} << 40); }, {"1", "", "Big", "1099511627776", "13"}},
        {[] { DeleteSetting("Tools", ""); }, {"2", "Tools", "", "<null>", "0"}},
    };
    for (const auto& [write, sent] : cases) {
        host.calls.clear();
        write();
        EXPECT_EQ(OnlyCallTo("WriteSetting"), sent);
    }
}

TEST_F(HostUi, WindowHelpProgramProgressAndUpdates) {
    int window = 0;
    RestoreWindow(&window, "dlgStats");
    EXPECT_EQ(OnlyCallTo("RestoreWindow"), Args({PointerArg(&window), "dlgStats"}));
    // The 2 and the true flag are sent as "2" and "-1".
    SaveWindow(&window, "dlgStats", 2, true);
    EXPECT_EQ(OnlyCallTo("SaveWindow"), Args({PointerArg(&window), "dlgStats", "2", "-1"}));

    ShowHostHelp("Tools", "extra.hlp");
    EXPECT_EQ(OnlyCallTo("ShowHelp"), Args({"extra.hlp", "Tools"})) << "the file goes first";

    host.runProgram = [](auto&&...) { return 0; };
    // The timeout 5 and the true flag are sent as "5" and "-1", and the host's 0 comes back as the
    // result.
    EXPECT_EQ(RunProgram("/usr/bin/env", "a b", "/tmp", 5, true), 0);
    EXPECT_EQ(OnlyCallTo("RunProgram"), Args({"/usr/bin/env", "a b", "/tmp", "5", "-1"}));
    EXPECT_NE(RunProgram(std::string("/usr/bin/env\0x", 14), "", "", 5, true), 0) << "another program, cut at the NUL";
    // A directory holding a NUL is refused as well; neither refused call reaches the host, and
    // both give a nonzero result.
    EXPECT_NE(RunProgram("/usr/bin/env", "", std::string("/tmp\0/x", 7), 5, true), 0);
    EXPECT_EQ(host.CallsTo("RunProgram").size(), 1u) << "the host was not asked again";

    // ReportProgress returns the host's answer: true goes on, and false at 50 percent or more
    // reports a cancel.
    host.progress = [](std::int32_t percent) { return percent < 50 ? ZQ_TRUE : ZQ_FALSE; };
    EXPECT_TRUE(ReportProgress(10));
    EXPECT_FALSE(ReportProgress(50)) << "the user cancelled";

    // The calls are recorded in order; false is sent as "0" and true as "-1".
    EnableUpdates(false);
    EnableUpdates(true);
    const auto calls = host.CallsTo("EnableUpdates");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args, Args({"0"}));
    EXPECT_EQ(calls[1].args, Args({"-1"}));
}

TEST_F(HostUi, FileDialogsSendOnlyTheArgumentsGiven) {
    const std::string filter = "Text files (*.txt)|*.txt";
    // Trailing empty arguments are left off, but an extension after an empty filter keeps that
    // filter as "" so that the extension stays in third place.
    const std::pair<std::function<bool(std::string&)>, Args> cases[] = {
        {[](std::string& f) { return AskOpenFileName("Open", "", f); }, {"ASKOPENFILENAME", "Open"}},
        {[&](std::string& f) { return AskOpenFileName("Open", filter, f); }, {"ASKOPENFILENAME", "Open", filter}},
        {[](std::string& f) { return AskSaveFileName("Save", "", "", f); }, {"ASKSAVEFILENAME", "Save"}},
        {[&](std::string& f) { return AskSaveFileName("Save", filter, "", f); },
         {"ASKSAVEFILENAME", "Save", filter}},
        {[](std::string& f) { return AskSaveFileName("Save", "", "txt", f); }, {"ASKSAVEFILENAME", "Save", "", "txt"}},
        {[&](std::string& f) { return AskSaveFileName("Save", filter, "txt", f); },
         {"ASKSAVEFILENAME", "Save", filter, "txt"}},
    };
    std::string answer = "/tmp/out.txt";
    host.callFunction = [&answer](std::string_view, void** buf, TScriptArgs*) { return HandOut(buf, answer); };
    for (const auto& [ask, sent] : cases) {
        host.calls.clear();
        std::string fileName = "before";
        EXPECT_TRUE(ask(fileName));
        EXPECT_EQ(fileName, "/tmp/out.txt");
        EXPECT_EQ(OnlyCallTo("CallFunction"), sent);
    }

    // Only a raise counts as cancelled; an empty answer is a name like any other.
    answer.clear();
    // An empty answer still returns true and overwrites the caller's name with "".
    for (const auto& [ask, sent] : cases) {
        std::string fileName = "before";
        EXPECT_TRUE(ask(fileName)) << sent[0];
        EXPECT_EQ(fileName, "");
    }
    // Only an EAbort raised by the host means cancelled: the dialog returns false and the name is
    // cleared, not left as "before".
    host.callFunction = [](std::string_view, void**, TScriptArgs*) -> std::int32_t {
        throw wcl::EAbort("cancelled");
    };
    for (const auto& [ask, sent] : cases) {
        std::string fileName = "before";
        EXPECT_FALSE(ask(fileName)) << sent[0];
        EXPECT_EQ(fileName, "");
    }
}

TEST_F(HostUi, InputKeepsTheValueUnlessTheHostAnswersText) {
    // Each case holds the host's behaviour, whether AskInput reports an answer, and the value
    // expected afterwards.
    struct Case {
        std::function<std::int32_t(void** buf)> host;
        bool answered;
        const char* value;
    };
    // Text replaces the value; a zero-length answer and a raise both leave "old" in place and
    // return false; every case sends INPUT, caption, prompt and the current value.
    const Case cases[] = {
        {[](void** buf) { return HandOut(buf, "new"); }, true, "new"},
        {[](void**) { return 0; }, false, "old"},
        {[](void**) -> std::int32_t { throw wcl::EAbort("cancelled"); }, false, "old"},
    };
    for (const Case& c : cases) {
        host.calls.clear();
        host.callFunction = [&c](std::string_view, void** buf, TScriptArgs*) { return c.host(buf); };
        std::string value = "old";
        EXPECT_EQ(AskInput("Caption", "Prompt", value), c.answered);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(OnlyCallTo("CallFunction"), Args({"INPUT", "Caption", "Prompt", "old"}));
    }
}

TEST_F(HostUi, AHostWithoutTheServicesChangesNothing) {
    // An empty service table gives every wrapper its neutral answer without a call: false, the
    // default, nonzero for RunProgram, and true (go on) for ReportProgress.
    HostServices = {};
    EXPECT_FALSE(AddMenuItem(1, "FileOpen", miAfter, "x", "", "", "", nullptr, nullptr, false));
    EXPECT_FALSE(RemoveMenuItem(1, "FileOpen", miAfter));
    EXPECT_EQ(ReadSettingString("Name", "default", ""), "default");
    EXPECT_EQ(ReadSettingInt("Name", "", 7), 7);
    WriteSettingInt("Name", "", 1);
    DeleteSetting("Tools", "");
    EXPECT_NE(RunProgram("/bin/true", "", "", 5, false), 0) << "nothing was started";
    EXPECT_TRUE(ReportProgress(50)) << "nobody asked to cancel";
    EnableUpdates(false);
    ShowHostHelp("Tools", "");
    EXPECT_TRUE(host.calls.empty());
}
