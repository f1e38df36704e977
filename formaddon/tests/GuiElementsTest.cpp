// The function table, start-up, and the element tree: creating, finding and
// destroying elements by path.

#include "GuiTestSupport.h"

#include <set>

#include <wcl/StdCtrls.h>

#include "ScriptForm.h"

using namespace formaddon;
using namespace formaddon::testing;

namespace {

// One row as addfunction reports it; the fields start at marker values, so a call that writes
// nothing can be told apart from one that does.
struct Row {
    std::string name;
    std::int32_t minArgs, maxArgs;
    std::uint8_t flag;
    TScriptProc proc;
    void* reserved;
    std::uint8_t resultKind;
};

// The name buffer is filled with '#' four bytes past bufferSize, so any write beyond the stated
// size shows; on a false answer it checks that neither the buffer nor minArgs was touched. A given
// buffer receives the raw bytes for the caller to inspect.
std::optional<Row> Enumerate(std::int32_t index, std::int32_t bufferSize, std::string* buffer = nullptr) {
    std::string local(static_cast<std::size_t>(bufferSize > 0 ? bufferSize : 0) + 4, '#');
    std::string& names = buffer ? *buffer : local;
    if (buffer) names.assign(local);
    // reserved starts out pointing at row itself, so a null afterwards proves that the call wrote
    // it.
    Row row{"", -7, -7, 7, nullptr, &row, 7};
    if (!addfunction(index, names.data(), bufferSize, &row.minArgs, &row.maxArgs, &row.flag, &row.proc,
                     &row.reserved, &row.resultKind)) {
        EXPECT_EQ(names, local) << "nothing written for index " << index;
        EXPECT_EQ(row.minArgs, -7);
        return std::nullopt;
    }
    // The name is read up to its zero byte.
    row.name = names.c_str();
    return row;
}

}  // namespace

// Indexes 0 to 13 give the fourteen functions in this order, each with flag 1, a null reserved and
// its own proc; maxArgs -1 marks no upper bound, and GUIPROCESSMESSAGES indeed takes any number of
// arguments.
TEST(GuiFunctionTable, FourteenDistinctFunctionsAreHandedOutFromIndexZero) {
    // The rows, as the host learns them: every function once, GUIGETITEMCOUNT included.
    const std::vector<std::tuple<std::string, int, int, int>> expected = {
        {"GUICREATE", 2, -1, rkInteger},     {"GUIDESTROY", 1, 1, rkInteger},
        {"GUIPROCESSMESSAGES", 0, -1, rkInteger}, {"GUIGETPROP", 2, 2, rkTextOrInteger},
        {"GUISETPROP", 3, 3, rkInteger},     {"GUIEXISTS", 1, 1, rkInteger},
        {"GUISHOWMODAL", 1, 1, rkInteger},   {"GUIGETITEM", 2, 2, rkText},
        {"GUISETITEM", 3, 3, rkInteger},     {"GUIGETITEMCOUNT", 1, 1, rkInteger},
        {"GUIITEMSELECTED", 2, 2, rkInteger}, {"GUISELECTITEM", 3, 3, rkInteger},
        {"GUIDELETEITEM", 2, 2, rkInteger},  {"GUIADDITEM", 2, 3, rkInteger}};
    // A set, so a proc shared by two rows would leave it smaller than fourteen.
    std::set<TScriptProc> procs;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        auto row = Enumerate(static_cast<std::int32_t>(i), 64);
        ASSERT_TRUE(row) << i;
        auto [name, minArgs, maxArgs, kind] = expected[i];
        EXPECT_EQ(row->name, name);
        EXPECT_EQ(row->minArgs, minArgs) << name;
        EXPECT_EQ(row->maxArgs, maxArgs) << name;
        EXPECT_EQ(row->flag, 1);
        EXPECT_EQ(row->reserved, nullptr);
        EXPECT_EQ(row->resultKind, kind) << name;
        procs.insert(row->proc);
    }
    EXPECT_EQ(procs.size(), expected.size()) << "every function has its own entry point";
}

TEST(GuiFunctionTable, IndexAndNameBufferAreBoundsChecked) {
    // Indexes past the last one and negative ones answer false without writing anything.
    for (std::int32_t index : {14, 15, -1, INT32_MIN}) EXPECT_FALSE(Enumerate(index, 64)) << index;
    // "GUIEXISTS" is 9 bytes: the buffer needs a tenth for the zero byte.
    EXPECT_FALSE(Enumerate(5, 9));
    // A buffer of size 0 fails as well.
    EXPECT_FALSE(Enumerate(5, 0));
    std::string buffer;
    auto row = Enumerate(5, 10, &buffer);
    ASSERT_TRUE(row);
    // Exactly ten bytes are written: the name and its zero byte.
    EXPECT_EQ(buffer.substr(0, 10), std::string("GUIEXISTS\0", 10));
    EXPECT_EQ(buffer.substr(10), "####") << "nothing beyond the zero byte";
}

class GuiElements : public GuiTest {};

// Init leaves only bit 7 of the event mask set (0x80), attaches once with the argument "-1", and
// makes TScriptForm findable by its name in any case.
TEST_F(GuiElements, InitSubscribesToHostEventSevenAndNamesTheLibrary) {
    EXPECT_EQ(eventMask, 0x80);
    EXPECT_EQ(hostapi::PluginDescription, "GUI plugin for Zamt Quorl Script");
    EXPECT_EQ(host.CallsTo("ScriptAttach").size(), 1u);
    EXPECT_EQ(host.CallsTo("ScriptAttach")[0].args[0], "-1");
    EXPECT_EQ(wcl::GetClass("tscriptform"), &TScriptForm::StaticClassInfo());
}

// Interface version 160 makes init answer 0, yet the mask is still set to 0x80; with 162 the same
// call succeeds.
TEST_F(GuiElements, InitFailsOnAHostWithoutScriptServices) {
    host.SetInterfaceVersion(160);
    std::uint8_t mask = 0x01;
    EXPECT_EQ(init(nullptr, 1, &mask, "", host.Services()), 0);
    EXPECT_EQ(mask, 0x80) << "the hook still ran";
    host.SetInterfaceVersion(162);
    ASSERT_NE(init(nullptr, 1, &mask, "", host.Services()), 0);
}

// A window handed to init becomes the application's handle and the root form's parent window,
// while a form created inside a form lies on that form instead. The last init passes a null window
// before the window is freed.
TEST_F(GuiElements, TheHostWindowOwnsTheApplicationAndTheRootForms) {
    wcl::HWND window = wcl::AllocateHWnd([](wcl::TMessage&) {});
    ASSERT_NE(init(window, 1, &eventMask, "", host.Services()), 0);
    EXPECT_EQ(wcl::Application->Handle(), window);
    MakeForm("Dlg", {{"FORM", "inner"}});
    EXPECT_EQ(dynamic_cast<TScriptForm*>(GuiRoots[0].get())->ParentWindow(), window);
    auto* inner = dynamic_cast<TScriptForm*>(GuiRoots[0]->FindComponent("inner"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->Parent(), GuiRoots[0].get()) << "a form further down lies on its parent";
    EXPECT_EQ(Gui("GUIDESTROY", {"Dlg"}).Integer(), 1);
    ASSERT_NE(init(nullptr, 1, &eventMask, "", host.Services()), 0);
    wcl::DeallocateHWnd(window);
}

// GUICREATE answers 1 for an element without a window and a number other than 0 or 1 for a
// windowed one, and GUIEXISTS answers the same number; kinds are matched without regard to case
// ("form", "Static").
TEST_F(GuiElements, KindsIgnoreCaseAndWindowedElementsAnswerTheirWindow) {
    GuiCallResult form = Gui("GUICREATE", {"form", "Dlg"});
    ASSERT_EQ(form.status, sfOk);
    EXPECT_NE(form.Integer(), 0);
    EXPECT_NE(form.Integer(), 1);
    EXPECT_EQ(Gui("GUIEXISTS", {"Dlg"}).Integer(), form.Integer());
    EXPECT_EQ(Gui("GUICREATE", {"Static", "Dlg.lbl"}).Integer(), 1);
    EXPECT_EQ(Gui("GUIEXISTS", {"Dlg.lbl"}).Integer(), 1);
    const char* windowed[] = {"COMBOBOX", "LISTBOX", "EDIT", "BUTTON", "CHECKBOX",
                              "GROUPBOX", "RADIOBUTTON", "MEMO", "RADIOGROUP"};
    for (const char* kind : windowed) {
        std::string path = std::string("Dlg.x") + kind;
        GuiCallResult made = Gui("GUICREATE", {kind, path});
        ASSERT_EQ(made.status, sfOk) << kind;
        EXPECT_GT(made.Integer(), 1) << kind;
        EXPECT_EQ(Gui("GUIEXISTS", {path}).Integer(), made.Integer()) << kind;
    }
    auto* dlg = dynamic_cast<TScriptForm*>(GuiRoots[0].get());
    ASSERT_NE(dlg, nullptr);
    // The static and the nine windowed elements all belong to the form: ten components.
    EXPECT_EQ(dlg->ComponentCount(), 10);
    auto* edit = dlg->FindComponent("xEDIT");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->ClassName(), "TScriptEdit");
    EXPECT_EQ(static_cast<wcl::TControl*>(edit)->Parent(), dlg);
}

// Count and kind errors answer sfArgCount or sfArgKind with no value and no error text, and
// nothing gets created.
TEST_F(GuiElements, ArgumentCountsAndKindsAreCheckedFirst) {
    struct Case {
        const char* function;
        std::vector<ScriptArg> args;
        std::int32_t status;
    };
    MakeForm("Dlg", {{"LISTBOX", "list"}});
    // GUICREATE takes the kind and the path and then whole pairs only, so 1, 3 or 5 arguments fail
    // the count.
    const std::vector<Case> cases = {
        {"GUICREATE", {"FORM"}, sfArgCount},
        {"GUICREATE", {"FORM", "A", "CAPTION"}, sfArgCount},
        {"GUICREATE", {"FORM", "A", "CAPTION", "x", "TAG"}, sfArgCount},
        {"GUICREATE", {1, "A"}, sfArgKind},
        {"GUICREATE", {"FORM", 2}, sfArgKind},
        {"GUIDESTROY", {}, sfArgCount},
        {"GUIDESTROY", {3}, sfArgKind},
        {"GUIEXISTS", {"Dlg", "Dlg"}, sfArgCount},
        {"GUISHOWMODAL", {4}, sfArgKind},
        {"GUIGETPROP", {"Dlg"}, sfArgCount},
        {"GUIGETPROP", {"Dlg", 5}, sfArgKind},
        {"GUISETPROP", {"Dlg", "TAG"}, sfArgCount},
        {"GUISETPROP", {6, "TAG", 1}, sfArgKind},
        {"GUIGETITEM", {"Dlg.list", "0"}, sfArgKind},
        {"GUIGETITEM", {"Dlg.list", static_cast<const void*>(nullptr)}, sfArgKind},
        {"GUISETITEM", {"Dlg.list", 0, 1}, sfArgKind},
        {"GUIGETITEMCOUNT", {"Dlg.list", 0}, sfArgCount},
        {"GUISELECTITEM", {"Dlg.list", 0, "1"}, sfArgKind},
        {"GUIADDITEM", {"Dlg.list"}, sfArgCount},
        {"GUIADDITEM", {"Dlg.list", "a", 0, 0}, sfArgCount},
        {"GUIADDITEM", {"Dlg.list", "a", "0"}, sfArgKind},
    };
    for (const Case& c : cases) {
        GuiCallResult answer = Gui(c.function, c.args);
        EXPECT_EQ(answer.status, c.status) << c.function << " with " << c.args.size() << " arguments";
        EXPECT_FALSE(answer.value) << c.function;
        EXPECT_FALSE(answer.error) << c.function << ": counts and kinds come without a text";
    }
    // The list box is still empty after the rejected item calls.
    EXPECT_EQ(Gui("GUIGETITEMCOUNT", {"Dlg.list"}).Integer(), 0);
    EXPECT_EQ(GuiRoots.size(), 1u) << "no call with wrong arguments created anything";
}

// Root names compare exactly, so "dlg" becomes a second root beside "Dlg"; names inside a root
// ignore case, so "Dlg.OK" clashes with ok while "dlg.ok" is new in the second root.
TEST_F(GuiElements, NamesAreExactForRootsAndIgnoreCaseWithinARoot) {
    MakeForm("Dlg", {{"BUTTON", "ok"}});
    struct Case {
        const char* kind;
        const char* path;
        const char* error;  // null: created
    };
    // The last two pass the path but fail the class library's component name check; quoting lets a
    // blank into a part, which that check still rejects.
    const Case cases[] = {
        {"FORM", "Dlg", "A GUI element named \"Dlg\" already exists"},
        {"FORM", "dlg", nullptr},
        {"BUTTON", "Dlg.OK", "A GUI element named \"Dlg.OK\" already exists"},
        {"BUTTON", "dlg.ok", nullptr},
        {"Window", "W", "Unknown GUI element class \"Window\""},
        {"Form ", "W", "Unknown GUI element class \"Form \""},
        {"FORM", "Dlg.", "GUI elements must have a name"},
        {"FORM", "", "GUI elements must have a name"},
        {"FORM", "  ", "GUI elements must have a name"},
        {"BUTTON", "Nope.ok", "No GUI root element named \"Nope\" found"},
        {"BUTTON", "Dlg.panel.ok2", "No GUI parent element named \"panel\" found"},
        {"BUTTON", "Dlg.1st", "''1st'' is not a valid component name"},
        {"BUTTON", "Dlg.\"a b\"", "''a b'' is not a valid component name"},
    };
    for (const Case& c : cases) {
        GuiCallResult answer = Gui("GUICREATE", {c.kind, c.path});
        if (!c.error) {
            EXPECT_EQ(answer.status, sfOk) << c.path;
            continue;
        }
        EXPECT_EQ(answer.status, sfFailed) << c.path;
        EXPECT_EQ(answer.error, c.error) << c.path;
    }
    // Two roots that differ in case, an element of each; nothing else was left behind.
    ASSERT_EQ(GuiRoots.size(), 2u);
    EXPECT_EQ(GuiRoots[0]->ComponentCount(), 1);
    EXPECT_EQ(GuiRoots[1]->ComponentCount(), 1);
}

// A name that a script passes stays on the line of the message that quotes it.
TEST_F(GuiElements, NamesWithLineBreaksAreShownEscapedInMessages) {
    MakeForm("Dlg", {{"BUTTON", "ok"}});
    struct Case {
        const char* function;
        std::vector<ScriptArg> args;
        const char* error;
    };
    // Blanks and line breaks separate the parts of a path: in double quotes a part holds them.
    const Case cases[] = {
        {"GUICREATE", {"FORM", "\"a\nb\""}, "''a\\nb'' is not a valid component name"},
        {"GUICREATE", {"BUTTON", "Dlg.\"a\r\nb\""}, "''a\\r\\nb'' is not a valid component name"},
        {"GUICREATE", {"BUT\r\nTON", "W"}, "Unknown GUI element class \"BUT\\r\\nTON\""},
        {"GUICREATE", {"BUTTON", "\"a\nb\".x"}, "No GUI root element named \"a\\nb\" found"},
        {"GUICREATE", {"BUTTON", "Dlg.\"a\r\nb\".x"}, "No GUI parent element named \"a\\r\\nb\" found"},
        {"GUISETPROP", {"Dlg.\"a\nb\"", "TAG", 1}, "No GUI element named \"Dlg.\\\"a\\nb\\\"\" found"},
        {"GUIGETPROP", {"Dlg", "TA\r\nG"}, "No property \"TA\\r\\nG\" for GUI element \"Dlg\" available"},
    };
    // Each message shows the line breaks as \n and \r\n escapes; in the GUISETPROP case the quotes
    // of the whole path appear escaped as well.
    for (const Case& c : cases) {
        GuiCallResult answer = Gui(c.function, c.args);
        EXPECT_EQ(answer.status, sfFailed) << c.error;
        EXPECT_EQ(answer.error, std::string(c.error));
    }
    // None of the failing calls left a new root behind.
    EXPECT_EQ(GuiRoots.size(), 1u);
}

// The parent part decides where an element lies: r2's path skips the middle parts, and a static
// whose parent part names another static gets no parent at all. Every element still belongs to the
// root, five components in all.
TEST_F(GuiElements, ElementsFurtherDownThePathBelongToTheRootAndLieOnTheirParent) {
    MakeForm("Dlg", {{"GROUPBOX", "grp"}, {"STATIC", "lbl"}});
    ASSERT_EQ(Gui("GUICREATE", {"RADIOBUTTON", "Dlg.grp.r1"}).status, sfOk);
    ASSERT_EQ(Gui("GUICREATE", {"RADIOBUTTON", "Dlg.x.y.grp.r2"}).status, sfOk) << "middle parts do not count";
    ASSERT_EQ(Gui("GUICREATE", {"STATIC", "Dlg.lbl.inner"}).status, sfOk);
    auto* dlg = GuiRoots[0].get();
    auto* grp = static_cast<wcl::TWinControl*>(dlg->FindComponent("grp"));
    EXPECT_EQ(static_cast<wcl::TControl*>(dlg->FindComponent("r1"))->Parent(), grp);
    EXPECT_EQ(static_cast<wcl::TControl*>(dlg->FindComponent("r2"))->Parent(), grp);
    EXPECT_EQ(static_cast<wcl::TControl*>(dlg->FindComponent("inner"))->Parent(), nullptr);
    EXPECT_EQ(dlg->ComponentCount(), 5);
    // Any element of the root is found by its name alone, whatever path made it.
    EXPECT_GT(Gui("GUIEXISTS", {"Dlg.r2"}).Integer(), 1);
    // The parent part is not checked against the element's real parent: lbl is not r2's parent,
    // yet this path finds r2.
    EXPECT_GT(Gui("GUIEXISTS", {"Dlg.lbl.r2"}).Integer(), 1);
}

// A windowed control with nothing windowed to lie on fails with the library's message, even with
// property pairs following, and GUIEXISTS then finds nothing.
TEST_F(GuiElements, AnElementThatCannotHaveAWindowLeavesNothingBehind) {
    MakeForm("Dlg", {{"STATIC", "lbl"}});
    struct Case {
        const char* kind;
        const char* path;
        const char* name;
    };
    // A root control, or one whose parent part names an element without a window.
    const Case cases[] = {{"EDIT", "e", "e"}, {"RADIOGROUP", "rg", "rg"}, {"EDIT", "Dlg.lbl.e", "e"}};
    for (const Case& c : cases) {
        GuiCallResult answer = Gui("GUICREATE", {c.kind, c.path, "TAG", 7});
        EXPECT_EQ(answer.status, sfFailed) << c.path;
        EXPECT_EQ(answer.error, "Control '" + std::string(c.name) + "' has no parent window") << c.path;
        EXPECT_EQ(Gui("GUIEXISTS", {c.path}).Integer(), 0) << c.path;
    }
    EXPECT_EQ(GuiRoots[0]->ComponentCount(), 1);
    // Each failed root creation still appended a slot, left null.
    for (std::size_t i = 1; i < GuiRoots.size(); ++i) EXPECT_EQ(GuiRoots[i], nullptr) << "a failed root leaves a null slot";
    // A root static needs no window.
    EXPECT_EQ(Gui("GUICREATE", {"STATIC", "s"}).Integer(), 1);
}

// The pairs apply in order and the first failing one ends GUICREATE; the element is taken back, so
// no "e" remains.
TEST_F(GuiElements, AFailingPairEndsTheCreationAndTakesTheElementBack) {
    MakeForm("Dlg");
    GuiCallResult answer = Gui("GUICREATE", {"EDIT", "Dlg.e", "TEXT", "abc", "CAPTION", "x"});
    EXPECT_EQ(answer.status, sfFailed);
    EXPECT_EQ(answer.error, "No property \"CAPTION\" for GUI element \"e\" available");
    EXPECT_EQ(Gui("GUIEXISTS", {"Dlg.e"}).Integer(), 0);

    // A value of the wrong kind and a name that is no text both answer sfArgKind.
    answer = Gui("GUICREATE", {"EDIT", "Dlg.e", "TEXT", 5});
    EXPECT_EQ(answer.status, sfArgKind);
    EXPECT_EQ(answer.error, "") << "the empty text of a wrong kind still reaches the host";
    answer = Gui("GUICREATE", {"EDIT", "Dlg.e", 7, "x"});
    EXPECT_EQ(answer.status, sfArgKind);
    EXPECT_EQ(Gui("GUIEXISTS", {"Dlg.e"}).Integer(), 0);

    // 3000000000 does not fit WIDTH's range: the library's range error becomes the message, and
    // the root slot that the form took stays null.
    answer = Gui("GUICREATE", {"FORM", "Second", "WIDTH", std::int64_t{3000000000}});
    EXPECT_EQ(answer.status, sfFailed);
    EXPECT_EQ(answer.error, "Range check error");
    ASSERT_EQ(GuiRoots.size(), 2u);
    EXPECT_EQ(GuiRoots[1], nullptr);

    // Mixed-case names of published properties work both in the pairs and in GUIGETPROP.
    answer = Gui("GUICREATE", {"EDIT", "Dlg.e", "TEXT", "abc", "MaxLength", 10});
    ASSERT_EQ(answer.status, sfOk);
    EXPECT_EQ(Gui("GUIGETPROP", {"Dlg.e", "text"}).Text(), "abc");
    EXPECT_EQ(Gui("GUIGETPROP", {"Dlg.e", "MAXLENGTH"}).Integer(), 10);
}

// After GUIDESTROY the root's slot stays in GuiRoots as null and its name is free again; a path
// through that root raises an error instead of answering 0.
TEST_F(GuiElements, DestroyedRootsLeaveANullSlotAndTheirNameFree) {
    MakeForm("Dlg", {{"BUTTON", "ok"}});
    EXPECT_EQ(Gui("GUIDESTROY", {"Dlg"}).Integer(), 1);
    ASSERT_EQ(GuiRoots.size(), 1u);
    EXPECT_EQ(GuiRoots[0], nullptr);
    EXPECT_EQ(Gui("GUIEXISTS", {"Dlg"}).Integer(), 0);
    // The root part must exist: that is an error, not an answer.
    EXPECT_THROW(
        try { Gui("GUIEXISTS", {"Dlg.ok"}); } catch (const wcl::Exception& e) {
            // The message goes both into the raised exception and to the host as the script error
            // (lastError).
            EXPECT_STREQ(e.what(), "No GUI root element named \"Dlg\" found");
            EXPECT_EQ(lastError, "No GUI root element named \"Dlg\" found");
            throw;
        },
        wcl::Exception);
    MakeForm("Dlg");
    ASSERT_EQ(GuiRoots.size(), 2u);
    // The same root gives the same number on every call.
    EXPECT_EQ(Gui("GUIEXISTS", {"Dlg"}).Integer(), Gui("GUIEXISTS", {"Dlg"}).Integer());
    EXPECT_NE(Gui("GUIEXISTS", {"Dlg"}).Integer(), 0);

    // For GUIDESTROY a missing last element is a failed call, not a raised error as a missing root
    // is.
    GuiCallResult missing = Gui("GUIDESTROY", {"Dlg.ok"});
    EXPECT_EQ(missing.status, sfFailed);
    EXPECT_EQ(missing.error, "No GUI element named \"Dlg.ok\" found");
}

// The check box lies on the group box but is owned by the form; destroying the group box takes it
// too, leaving only ok.
TEST_F(GuiElements, DestroyingAContainerTakesWhatLiesOnIt) {
    MakeForm("Dlg", {{"GROUPBOX", "grp"}, {"BUTTON", "ok"}});
    ASSERT_EQ(Gui("GUICREATE", {"CHECKBOX", "Dlg.grp.chk"}).status, sfOk);
    EXPECT_EQ(Gui("GUIDESTROY", {"Dlg.grp"}).Integer(), 1);
    EXPECT_EQ(Gui("GUIEXISTS", {"Dlg.chk"}).Integer(), 0);
    EXPECT_GT(Gui("GUIEXISTS", {"Dlg.ok"}).Integer(), 1);
    EXPECT_EQ(GuiRoots[0]->ComponentCount(), 1);
}

// Text after a zero byte is ignored, so "Dlg\0.ok" finds the root itself, while a leading zero
// byte leaves an empty path, answered with 0.
TEST_F(GuiElements, AZeroByteEndsThePath) {
    MakeForm("Dlg", {{"BUTTON", "ok"}});
    GuiCallResult root = Gui("GUIEXISTS", {std::string_view("Dlg\0.ok", 7)});
    EXPECT_EQ(root.Integer(), Gui("GUIEXISTS", {"Dlg"}).Integer());
    EXPECT_EQ(Gui("GUIEXISTS", {std::string_view("\0Dlg", 4)}).Integer(), 0);
}

// A final dot followed by blanks adds no empty part, so these paths name the root F itself and
// "F.ok. " names ok.
TEST_F(GuiElements, BlanksAfterAFinalDotNameNoEmptyElement) {
    MakeForm("F", {{"BUTTON", "ok"}});
    const std::int64_t form = Gui("GUIEXISTS", {"F"}).Integer();
    for (const char* path : {"F. ", "F.\t", " F .  "}) EXPECT_EQ(Gui("GUIEXISTS", {path}).Integer(), form) << path;
    EXPECT_EQ(Gui("GUIEXISTS", {"F.ok. "}).Integer(), Gui("GUIEXISTS", {"F.ok"}).Integer());
}

// When the host gives no block for the result, each of these functions answers sfFailed with the
// same text, yet the work was still done: GUISETPROP had set TAG to 4 before its result failed.
TEST_F(GuiElements, NoBlockForTheResultFailsTheCall) {
    MakeForm("Dlg", {{"LISTBOX", "list"}});
    ASSERT_EQ(Gui("GUIADDITEM", {"Dlg.list", "item"}).status, sfOk);
    host.allocBuffer = [](void** p, std::int32_t) { *p = nullptr; };
    const std::vector<std::pair<const char*, std::vector<ScriptArg>>> calls = {
        {"GUIEXISTS", {"Dlg"}},          {"GUIGETPROP", {"Dlg", "CAPTION"}}, {"GUIGETPROP", {"Dlg", "TAG"}},
        {"GUIGETITEM", {"Dlg.list", 0}}, {"GUIGETITEMCOUNT", {"Dlg.list"}}, {"GUIPROCESSMESSAGES", {}},
        {"GUISETPROP", {"Dlg", "TAG", 4}}};
    for (const auto& [function, args] : calls) {
        GuiCallResult answer = Gui(function, args);
        EXPECT_EQ(answer.status, sfFailed) << function;
        EXPECT_FALSE(answer.value) << function;
        EXPECT_EQ(answer.error, "The host gave no memory for the result") << function;
    }
    host.allocBuffer = nullptr;
    EXPECT_EQ(Gui("GUIGETPROP", {"Dlg", "TAG"}).Integer(), 4) << "the work itself was done";
}

// GUIPROCESSMESSAGES ignores arguments of any kind and handles both posted messages before
// answering 1.
TEST_F(GuiElements, ProcessingMessagesTakesAnyArguments) {
    int handled = 0;
    auto window = wcl::AllocateHWnd([&](wcl::TMessage& m) { handled += m.Msg == wcl::WM_USER ? 1 : 0; });
    wcl::PostMessage(window, wcl::WM_USER);
    wcl::PostMessage(window, wcl::WM_USER);
    EXPECT_EQ(Gui("GUIPROCESSMESSAGES", {1, "two", static_cast<const void*>(nullptr)}).Integer(), 1);
    EXPECT_EQ(handled, 2);
    EXPECT_EQ(Gui("GUIPROCESSMESSAGES", {}).Integer(), 1);
    wcl::DeallocateHWnd(window);
}
