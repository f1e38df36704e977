// Script procedures bound to events: the handler table, modal loops that
// nest, and elements destroyed by the very procedures that their own events,
// creation or modal loops run.

#include "GuiTestSupport.h"

#include <wcl/TestDriver.h>

#include "ScriptForm.h"

// Declared here so a test can call the plug-in's event entry point directly, with an event code, a
// data string and a sub-code. The nesting test uses it to check which notification brings the
// innermost modal form forward.
extern "C" void event(std::int32_t code, const char* data, std::int32_t param);

using namespace formaddon;
using namespace formaddon::testing;

namespace {

// Fixture with lookups and shorthands over GuiTest. Every call goes through the same GUI functions
// a script uses, so the plug-in's own checks apply.
class GuiEvents : public GuiTest {
protected:
    // Finds a root by name among GuiRoots and skips null slots, which a destroyed root can leave
    // behind. It returns nullptr when no root has the name or when that root is no TScriptForm.
    TScriptForm* Form(const std::string& name) {
        for (const auto& root : GuiRoots)
            if (root && root->Name() == name) return dynamic_cast<TScriptForm*>(root.get());
        return nullptr;
    }
    // Focuses through GUISETPROP FOCUSED, so the plug-in's focus rule applies. A disabled control
    // is refused with an error (see FocusMovesWithinAShownForm).
    void MustFocus(const std::string& path) { MustGui("GUISETPROP", {path, "FOCUSED", 1}); }
    // Binds a procedure by setting an event property to its name, from ScriptA unless another
    // script is given. The ASSERT only leaves this helper, not the calling test.
    void Bind(const std::string& path, const std::string& event, const std::string& procedure, void* script = ScriptA) {
        ASSERT_EQ(Gui("GUISETPROP", {path, event, procedure}, script).status, sfOk) << path << " " << event;
    }
};

}  // namespace

// Entries are keyed by binding script, procedure name compared without case, and form. Elements
// and event names add none.
TEST_F(GuiEvents, OneEntryForEachScriptProcedureAndForm) {
    MakeForm("Dlg", {{"BUTTON", "a"}, {"BUTTON", "b"}});
    MakeForm("Other", {{"BUTTON", "c"}});
    Bind("Dlg.a", "OnClick", "onPress");
    Bind("Dlg.b", "ONCLICK", "ONPRESS");
    Bind("Dlg", "onclick", "OnPress");
    // Three bindings of onPress/ONPRESS/OnPress in Dlg, on two buttons and the form, share one
    // entry.
    EXPECT_EQ(GuiHandlers.size(), 1u) << "the same script, procedure and form";
    for (const char* path : {"Dlg.a", "Dlg.b", "Dlg"})
        EXPECT_EQ(Gui("GUIGETPROP", {path, "ONCLICK"}).Text(), "onPress") << "the name as it was given first";
    // Three new keys follow. ScriptB gives a new script, Other a new form and "other" a new name,
    // so 1 + 3 = 4 entries.
    Bind("Dlg.a", "ONCLICK", "onPress", ScriptB);
    Bind("Other.c", "ONCLICK", "onPress");
    Bind("Dlg.b", "ONENTER", "other");
    EXPECT_EQ(GuiHandlers.size(), 4u);
    // Entries are appended in the order of first binding: index 1 is ScriptB's, index 2 is the one
    // for Other.
    EXPECT_EQ(GuiHandlers[1].Form, Form("Dlg"));
    EXPECT_EQ(GuiHandlers[2].Form, Form("Other"));
    // A script reference is taken once per new entry, not once per binding: 4 entries, 4 calls.
    EXPECT_EQ(host.CallsTo("GetScriptRef").size(), 4u) << "one script reference for each entry";
}

TEST_F(GuiEvents, EventsAreClearedByTheEmptyTextOrZeroAndHoldNothingElse) {
    MakeForm("Dlg", {{"BUTTON", "a"}});
    // Each value must clear a binding: empty text, 0, a null pointer and 2^32. The last one's low
    // 32 bits are all zero, and it must clear like 0.
    const std::vector<ScriptArg> clearing = {"", 0, static_cast<const void*>(nullptr), std::int64_t{0x100000000}};
    for (const ScriptArg& value : clearing) {
        // Rebinding first on each round gives the clearing value something to remove.
        Bind("Dlg.a", "ONCLICK", "onPress");
        ASSERT_EQ(Gui("GUISETPROP", {"Dlg.a", "ONCLICK", value}).status, sfOk);
        EXPECT_EQ(Gui("GUIGETPROP", {"Dlg.a", "ONCLICK"}).Text(), "");
    }
    // A nonzero integer is not a procedure name. It is refused as the wrong kind of argument, with
    // no error text.
    GuiCallResult other = Gui("GUISETPROP", {"Dlg.a", "ONCLICK", 5});
    EXPECT_EQ(other.status, sfArgKind);
    EXPECT_EQ(other.error, "");
    // A handler assigned in code is no binding of a script: it reads as none.
    static_cast<wcl::TControl*>(Form("Dlg")->FindComponent("a"))->OnClick = [](wcl::TObject*) {};
    EXPECT_EQ(Gui("GUIGETPROP", {"Dlg.a", "ONCLICK"}).Text(), "");
}

// A STATIC root is no TScriptForm, so neither it nor its child can carry a procedure binding. Only
// the empty value, which clears, is accepted.
TEST_F(GuiEvents, OnlyElementsOfAScriptFormTakeProcedures) {
    ASSERT_EQ(Gui("GUICREATE", {"STATIC", "lbl"}).status, sfOk);
    ASSERT_EQ(Gui("GUICREATE", {"STATIC", "lbl.inner"}).status, sfOk);
    for (const char* path : {"lbl", "lbl.inner"}) {
        GuiCallResult answer = Gui("GUISETPROP", {path, "onClick", "p"});
        EXPECT_EQ(answer.status, sfFailed) << path;
        EXPECT_EQ(answer.error, "Cannot set handler \"ONCLICK\"") << path;
        EXPECT_EQ(Gui("GUISETPROP", {path, "ONCLICK", ""}).status, sfOk) << "clearing needs no form";
    }
    // A failing handler pair makes the whole GUICREATE fail. The element is not left behind, and
    // no handler entry is made.
    GuiCallResult created = Gui("GUICREATE", {"STATIC", "lbl.other", "ONCLICK", "p"});
    EXPECT_EQ(created.status, sfFailed);
    EXPECT_EQ(created.error, "Cannot set handler \"ONCLICK\"");
    EXPECT_EQ(Gui("GUIEXISTS", {"lbl.other"}).Integer(), 0);
    EXPECT_TRUE(GuiHandlers.empty());
}

TEST_F(GuiEvents, TheBoundProcedureOfTheBindingScriptRunsAndCanCloseTheForm) {
    MakeForm("Dlg", {{"BUTTON", "ok"}, {"EDIT", "name"}});
    // Bound from ScriptB, so the procedure must run in ScriptB's context and not in ScriptA's, the
    // default of the later Gui calls.
    Bind("Dlg.ok", "ONCLICK", "onOk", ScriptB);
    void* ranIn = nullptr;
    TScriptForm* modalInside = nullptr;
    // The lambda under onOk runs when the plug-in calls the script's onOk. Its argument is the
    // context of the script that bound it.
    procedures["onOk"] = [&](void* context) {
        ranIn = context;
        // While a bound procedure runs inside GUISHOWMODAL, ModalScriptForm points at the form
        // being shown.
        modalInside = ModalScriptForm;
        EXPECT_EQ(MustGui("GUIGETPROP", {"Dlg.name", "TEXT"}, context).Text(), "abc");
        MustGui("GUISETPROP", {"Dlg", "MODALRESULT", 6}, context);
    };
    // The driver queues user actions that run once the modal loop starts: typing "abc" into name,
    // then clicking ok.
    wcl::TTestDriver driver;
    driver.TypeText("name", "abc").Click("ok");
    GuiCallResult shown = Gui("GUISHOWMODAL", {"Dlg"});
    EXPECT_EQ(shown.status, sfOk);
    // The MODALRESULT 6 set inside onOk ends the loop and becomes GUISHOWMODAL's result.
    EXPECT_EQ(shown.Integer(), 6);
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(ranIn, ScriptB);
    EXPECT_EQ(modalInside, Form("Dlg"));
    // ModalScriptForm is reset once the loop has ended.
    EXPECT_EQ(ModalScriptForm, nullptr);
    ASSERT_EQ(host.CallsTo("CallScriptProc").size(), 1u);
    EXPECT_EQ(host.CallsTo("CallScriptProc")[0].args[1], "onOk");

    // Only a root form can be shown modally. A control path is the wrong kind of argument, and an
    // unknown path gives the lookup error.
    EXPECT_EQ(Gui("GUISHOWMODAL", {"Dlg.ok"}).status, sfArgKind);
    EXPECT_EQ(Gui("GUISHOWMODAL", {"Dlg.none"}).error, "No GUI element named \"Dlg.none\" found");
}

TEST_F(GuiEvents, TheFormsOwnEventsFollowActivationAndClosing) {
    MakeForm("Dlg", {{"EDIT", "e"}});
    for (const char* name : {"ONENTER", "ONEXIT", "ONCLOSE", "ONSHOW", "ONHIDE"}) {
        Bind("Dlg", name, name);
        procedures[name] = [](void*) {};
    }
    wcl::TTestDriver driver;
    // Closing the form through the driver ends the loop with mrCancel, and the form's own events
    // fire along the way.
    driver.CloseForm();
    EXPECT_EQ(Gui("GUISHOWMODAL", {"Dlg"}).Integer(), wcl::mrCancel);
    // Expected order: shown, activated, closing, deactivated, then hidden.
    EXPECT_EQ(ran, (std::vector<std::string>{"ONSHOW", "ONENTER", "ONCLOSE", "ONEXIT", "ONHIDE"}));
}

TEST_F(GuiEvents, AProcedureBoundToOnKeyReadsAndChangesTheKey) {
    MakeForm("Dlg", {{"MEMO", "m"}});
    // The memo's ONKEY procedure reads KEY and SHIFT on each key, then swallows it by setting KEY
    // to 0.
    Bind("Dlg.m", "ONKEY", "onKey");
    std::vector<std::int64_t> seen;
    procedures["onKey"] = [&](void*) {
        seen.push_back(MustGui("GUIGETPROP", {"Dlg.m", "KEY"}).Integer());
        seen.push_back(MustGui("GUIGETPROP", {"Dlg.m", "SHIFT"}).Integer());
        MustGui("GUISETPROP", {"Dlg.m", "KEY", 0});  // swallowed
    };
    wcl::TTestDriver driver;
    // Focus the memo first so the pressed key reaches it. Down is pressed with Shift and Ctrl
    // held.
    driver.Then([](wcl::TCustomForm& form) { static_cast<wcl::TWinControl&>(wcl::TTestDriver::Find(form, "m")).SetFocus(); })
        .PressKey(wcl::VK_DOWN, {wcl::ssShift, wcl::ssCtrl})
        .CloseForm();
    Gui("GUISHOWMODAL", {"Dlg"});
    // Shift and Ctrl are keys of their own, each held by the time it is seen.
    EXPECT_EQ(seen, (std::vector<std::int64_t>{wcl::VK_SHIFT, 1, wcl::VK_CONTROL, 1 | 4, wcl::VK_DOWN, 1 | 4}));
    // KEY still reads the value the last ONKEY call left, here 0.
    EXPECT_EQ(Gui("GUIGETPROP", {"Dlg.m", "KEY"}).Integer(), 0);
}

// A key that ONKEY leaves alone, swallows (KEY 0) or changes, pressed in an
// edit of a dialog with a default and a cancel button: the key as ONKEY
// left it is the one that the edit handles (Delete, the arrows), the dialog
// acts on (Enter, Esc, Tab) and whose character is typed.
TEST_F(GuiEvents, TheKeyThatOnKeyLeavesIsTheOneEverythingAfterItSees) {
    // The extra button gives Tab another control to move the focus to.
    MakeForm("Dlg", {{"BUTTON", "other"}});
    // AUTOSELECT 0 keeps focusing from selecting "abc", so a typed character is inserted at
    // SELSTART: 'C' untouched gives "cabc" with SELSTART 1.
    MustGui("GUICREATE", {"EDIT", "Dlg.e", "TEXT", "abc", "AUTOSELECT", 0, "ONKEY", "onKey"});
    // Enter acts on the default button, which ends the dialog with 6. Esc acts on the cancel
    // button, which ends it with 7.
    MustGui("GUICREATE", {"BUTTON", "Dlg.ok", "DEFAULT", 1, "MODALRESULT", 6});
    MustGui("GUICREATE", {"BUTTON", "Dlg.no", "CANCEL", 1, "MODALRESULT", 7});
    // -1 is never a key code, so it marks cases where ONKEY leaves KEY alone.
    constexpr int kUntouched = -1;
    // kStays is only reached when no key ended the dialog. The driver's last step then sets it,
    // telling those runs apart from 6 and 7.
    constexpr wcl::TModalResult kStays = 3;  // the dialog took no key: the driver ends it
    struct Case {
        int key;
        int leftAs;  // what ONKEY sets KEY to; kUntouched: nothing
        const char* text;
        std::int64_t selStart;
        wcl::TModalResult result;
        bool focusStays = true;
    };
    // Each row gives the pressed key, what ONKEY leaves, and then the text, caret, result and
    // focus. Example: Delete left as Right keeps "abc" and moves the caret to 1. 'C' left as Enter
    // types nothing and ends with 6.
    const Case cases[] = {
        {wcl::VK_DELETE, kUntouched, "bc", 0, kStays},
        {wcl::VK_DELETE, 0, "abc", 0, kStays},
        {wcl::VK_DELETE, wcl::VK_RIGHT, "abc", 1, kStays},
        {wcl::VK_DELETE, 'X', "xabc", 1, kStays},
        {wcl::VK_RIGHT, kUntouched, "abc", 1, kStays},
        {wcl::VK_RIGHT, 0, "abc", 0, kStays},
        {wcl::VK_RIGHT, wcl::VK_END, "abc", 3, kStays},
        {wcl::VK_RETURN, kUntouched, "abc", 0, 6},
        {wcl::VK_RETURN, 0, "abc", 0, kStays},
        {wcl::VK_RETURN, wcl::VK_ESCAPE, "abc", 0, 7},
        {wcl::VK_ESCAPE, kUntouched, "abc", 0, 7},
        {wcl::VK_ESCAPE, 0, "abc", 0, kStays},
        {wcl::VK_ESCAPE, wcl::VK_DELETE, "bc", 0, kStays},
        {'C', kUntouched, "cabc", 1, kStays},
        {'C', 0, "abc", 0, kStays},
        {'C', 'X', "xabc", 1, kStays},
        {'C', wcl::VK_RETURN, "abc", 0, 6},
        {wcl::VK_TAB, kUntouched, "abc", 0, kStays, false},
        {wcl::VK_TAB, 0, "abc", 0, kStays},
    };
    // Read by the procedure by reference and set before each case's loop, so one binding serves
    // every row.
    int leftAs = kUntouched;
    std::vector<std::int64_t> seen;
    // Records the key ONKEY saw, then replaces it unless the row leaves it untouched.
    procedures["onKey"] = [&](void* context) {
        seen.push_back(MustGui("GUIGETPROP", {"Dlg.e", "KEY"}, context).Integer());
        if (leftAs != kUntouched) MustGui("GUISETPROP", {"Dlg.e", "KEY", leftAs}, context);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " left as " + std::to_string(c.leftAs));
        // Text and caret are reset every round because earlier rows edit the text and move the
        // caret.
        MustGui("GUISETPROP", {"Dlg.e", "TEXT", "abc"});
        MustGui("GUISETPROP", {"Dlg.e", "SELSTART", 0});
        leftAs = c.leftAs;
        seen.clear();
        bool focusStayed = false;
        wcl::TTestDriver driver;
        // Focus the edit, press the key, record whether the edit still has the focus, then end the
        // dialog with kStays.
        driver.Then([this](wcl::TCustomForm&) { MustFocus("Dlg.e"); })
            .PressKey(c.key)
            .Then([&](wcl::TCustomForm&) {
                focusStayed = MustGui("GUIGETPROP", {"Dlg.e", "FOCUSED"}).Integer() == 1;
            })
            .SetModalResult(kStays);
        GuiCallResult shown = Gui("GUISHOWMODAL", {"Dlg"});
        EXPECT_EQ(shown.Integer(), c.result);
        // ONKEY sees the original key exactly once, even when it changes the key into one the
        // dialog acts on.
        EXPECT_EQ(seen, std::vector<std::int64_t>{c.key}) << "ONKEY sees the key once, before anything acts";
        EXPECT_EQ(MustGui("GUIGETPROP", {"Dlg.e", "TEXT"}).Text(), c.text);
        EXPECT_EQ(MustGui("GUIGETPROP", {"Dlg.e", "SELSTART"}).Integer(), c.selStart);
        // The focus is compared only where the dialog stayed open. Only the untouched Tab row
        // expects it to leave the edit.
        if (c.result == kStays) {
            EXPECT_EQ(focusStayed, c.focusStays);
        }
    }
}

// On a button the arrows and Tab are keys of the dialog, which moves the
// focus with them: ONKEY sees them first and decides.
TEST_F(GuiEvents, OnKeyOfAButtonDecidesWhetherTheDialogMovesTheFocus) {
    // Focus starts on a and, when the dialog acts on the key, moves to b.
    MakeForm("Dlg", {{"BUTTON", "a"}, {"BUTTON", "b"}});
    Bind("Dlg.a", "ONKEY", "onKey");
    constexpr int kUntouched = -1;
    struct Case {
        int key;
        int leftAs;
        bool moves;
    };
    // Swallowing stops the move. 'X' changed into Down moves the focus, and Down changed into 'X'
    // does not.
    const Case cases[] = {
        {wcl::VK_RIGHT, kUntouched, true}, {wcl::VK_RIGHT, 0, false}, {wcl::VK_TAB, kUntouched, true},
        {wcl::VK_TAB, 0, false},           {'X', wcl::VK_DOWN, true}, {wcl::VK_DOWN, 'X', false},
    };
    int leftAs = kUntouched;
    procedures["onKey"] = [&](void* context) {
        if (leftAs != kUntouched) MustGui("GUISETPROP", {"Dlg.a", "KEY", leftAs}, context);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key) + " left as " + std::to_string(c.leftAs));
        leftAs = c.leftAs;
        // Starts at -1, so a read that never happened cannot pass as 0 or 1.
        std::int64_t focusedAfter = -1;
        wcl::TTestDriver driver;
        driver.Then([this](wcl::TCustomForm&) { MustFocus("Dlg.a"); })
            .PressKey(c.key)
            .Then([&](wcl::TCustomForm&) {
                focusedAfter = MustGui("GUIGETPROP", {"Dlg.b", "FOCUSED"}).Integer();
            })
            .CloseForm();
        Gui("GUISHOWMODAL", {"Dlg"});
        EXPECT_TRUE(driver.Finished());
        EXPECT_EQ(focusedAfter, c.moves ? 1 : 0);
    }
}

// Typing into an edit whose ONKEY swallows B and changes C to X.
TEST_F(GuiEvents, TypedCharactersFollowTheKeyThatOnKeyLeaves) {
    MakeForm("Dlg");
    MustGui("GUICREATE", {"EDIT", "Dlg.e", "ONKEY", "onKey"});
    // Keys arrive as virtual key codes, uppercase for letters typed in either case. Trace of
    // "abcdABCD": a, b swallowed, c becomes x, d, then A, B swallowed, C becomes X, D, giving
    // "axdAXD".
    procedures["onKey"] = [&](void* context) {
        std::int64_t key = MustGui("GUIGETPROP", {"Dlg.e", "KEY"}, context).Integer();
        if (key == 'B') MustGui("GUISETPROP", {"Dlg.e", "KEY", 0}, context);
        if (key == 'C') MustGui("GUISETPROP", {"Dlg.e", "KEY", int{'X'}}, context);
    };
    wcl::TTestDriver driver;
    driver.TypeText("e", "abcdABCD").CloseForm();
    Gui("GUISHOWMODAL", {"Dlg"});
    EXPECT_EQ(MustGui("GUIGETPROP", {"Dlg.e", "TEXT"}).Text(), "axdAXD");
}

TEST_F(GuiEvents, DestroyingAFormReleasesItsEntriesForGood) {
    MakeForm("Dlg", {{"BUTTON", "a"}});
    MakeForm("Keep", {{"BUTTON", "k"}});
    Bind("Dlg.a", "ONCLICK", "onPress");
    Bind("Keep.k", "ONCLICK", "onKeep");
    Bind("Dlg", "ONDESTROY", "onGone");
    procedures["onGone"] = [](void*) {};
    // GUIDESTROY returns 1 for the destroyed root.
    ASSERT_EQ(Gui("GUIDESTROY", {"Dlg"}).Integer(), 1);
    EXPECT_EQ(ran, std::vector<std::string>{"onGone"}) << "ONDESTROY runs while the form is whole";
    // Dlg's two entries (onPress at 0, onGone at 2) are cleared in place rather than removed. The
    // table keeps its size, and Keep's entry stays at index 1.
    ASSERT_EQ(GuiHandlers.size(), 3u);
    for (std::size_t i : {0u, 2u}) {
        EXPECT_EQ(GuiHandlers[i].Form, nullptr);
        EXPECT_EQ(GuiHandlers[i].ScriptRef, nullptr);
        EXPECT_EQ(GuiHandlers[i].ProcName, "");
    }
    EXPECT_EQ(GuiHandlers[1].ProcName, "onKeep");
    // A released entry runs nothing and is never matched again.
    RunHandler(0, nullptr);
    RunHandler(99, nullptr);
    EXPECT_EQ(ran.size(), 1u);
    // Binding the same name again after the form is recreated appends a fourth entry. The released
    // slot is not reused.
    MakeForm("Dlg", {{"BUTTON", "a"}});
    Bind("Dlg.a", "ONCLICK", "onPress");
    EXPECT_EQ(GuiHandlers.size(), 4u);
}

TEST_F(GuiEvents, DoneFreesEverythingOnceAlsoWhenProceduresDestroyAndCreate) {
    MakeForm("Other", {{"BUTTON", "b"}});
    MakeForm("Dlg");  // the last root goes first
    Bind("Dlg", "ONDESTROY", "cleanUp");
    Bind("Other", "ONDESTROY", "otherGone");
    // Runs while done tears down Dlg. It destroys Other and makes Late with its own ONDESTROY.
    // Done must still free Late and free Other only once.
    procedures["cleanUp"] = [&](void*) {
        // Other is freed by done as well: this one destruction must not be a second.
        MustGui("GUIDESTROY", {"Other"});
        MustGui("GUICREATE", {"FORM", "Late", "CAPTION", "made while done runs"});
        MustGui("GUISETPROP", {"Late", "ONDESTROY", "lateGone"});
    };
    procedures["otherGone"] = [](void*) {};
    procedures["lateGone"] = [](void*) {};
    EXPECT_TRUE(GuiPluginDone());
    EXPECT_TRUE(GuiRoots.empty());
    EXPECT_TRUE(GuiHandlers.empty());
    EXPECT_EQ(ModalScriptForm, nullptr);
    // Other's ONDESTROY runs last even though cleanUp destroyed it before Late was made.
    EXPECT_EQ(ran, (std::vector<std::string>{"cleanUp", "lateGone", "otherGone"}));
}

// ---- destruction while the destroyed element's code runs

TEST_F(GuiEvents, AProcedureThatDestroysItsOwnModalFormEndsTheLoopAndTheFormGoesAfterwards) {
    MakeForm("Dlg", {{"BUTTON", "ok"}});
    Bind("Dlg.ok", "ONCLICK", "close");
    Bind("Dlg", "ONDESTROY", "gone");
    // Kept to compare with ModalScriptForm after the name no longer resolves to this form.
    TScriptForm* dlg = Form("Dlg");
    procedures["close"] = [&](void*) {
        // Destroying the form whose loop is running returns 1 at once. The path no longer
        // resolves, but the form object stays alive until its loop ends.
        EXPECT_EQ(MustGui("GUIDESTROY", {"Dlg"}).Integer(), 1);
        EXPECT_EQ(MustGui("GUIEXISTS", {"Dlg"}).Integer(), 0) << "no path reaches it any more";
        EXPECT_EQ(ModalScriptForm, dlg) << "the form shown is still whole";
        // The name is free again at once.
        MustGui("GUICREATE", {"FORM", "Dlg"});
    };
    // Runs only after the loop has ended, when no modal form is left.
    procedures["gone"] = [&](void*) { EXPECT_EQ(ModalScriptForm, nullptr) << "freed after its loop"; };
    wcl::TTestDriver driver;
    driver.Click("ok");
    GuiCallResult shown = Gui("GUISHOWMODAL", {"Dlg"});
    EXPECT_EQ(shown.status, sfOk);
    // The loop ended by the destruction reports mrCancel.
    EXPECT_EQ(shown.Integer(), wcl::mrCancel);
    EXPECT_EQ(ran, (std::vector<std::string>{"close", "gone"}));
    // Two root slots: the destroyed Dlg's slot is null, and the Dlg made inside close sits in the
    // other.
    ASSERT_EQ(GuiRoots.size(), 2u);
    EXPECT_EQ(GuiRoots[0], nullptr);
    EXPECT_NE(Gui("GUIEXISTS", {"Dlg"}).Integer(), 0);
}

TEST_F(GuiEvents, AProcedureThatDestroysTheClickedButtonHidesItUntilTheClickIsOver) {
    // The group box holds a checkbox, so destroying the group must take its child as well.
    MakeForm("Dlg", {{"BUTTON", "drop"}, {"BUTTON", "cancel"}, {"GROUPBOX", "grp"}});
    ASSERT_EQ(Gui("GUICREATE", {"CHECKBOX", "Dlg.grp.inside"}).status, sfOk);
    ASSERT_EQ(Gui("GUISETPROP", {"Dlg.cancel", "MODALRESULT", 2}).status, sfOk);
    Bind("Dlg.drop", "ONCLICK", "drop");
    procedures["drop"] = [&](void*) {
        MustGui("GUIDESTROY", {"Dlg.drop"});
        MustGui("GUIDESTROY", {"Dlg.grp"});
        EXPECT_EQ(MustGui("GUIEXISTS", {"Dlg.inside"}).Integer(), 0) << "what lay on the group went with it";
        // Creating the same name again does not meet the one that is going.
        MustGui("GUICREATE", {"BUTTON", "Dlg.drop"});
    };
    wcl::TTestDriver driver;
    // Before the click: controls drop, cancel and grp (3). Destroying drop and grp and recreating
    // drop leaves 2 components but 4 controls until the click returns.
    driver.Click("drop")
        .Then([&](wcl::TCustomForm& form) {
            EXPECT_EQ(form.ComponentCount(), 2) << "cancel and the new drop";
            EXPECT_EQ(form.ControlCount(), 4) << "the ones going are still on the form, hidden";
        })
        .Click("cancel");
    EXPECT_EQ(Gui("GUISHOWMODAL", {"Dlg"}).Integer(), wcl::mrCancel);
    // Once the outermost call has returned, the hidden controls are freed: only cancel and the new
    // drop remain.
    EXPECT_EQ(Form("Dlg")->ControlCount(), 2) << "freed once the outermost call returned";
}

TEST_F(GuiEvents, AProcedureThatDestroysTheElementBeingCreated) {
    MakeForm("Dlg");
    procedures["dropEdit"] = [&](void*) { MustGui("GUIDESTROY", {"Dlg.e"}); };
    procedures["dropRoot"] = [&](void*) { MustGui("GUIDESTROY", {"Dlg"}); };
    // Pairs are applied in order. ONCHANGE is bound, then TEXT fires it, and dropEdit destroys the
    // new edit; GUICREATE still reports success.
    GuiCallResult created = Gui("GUICREATE", {"EDIT", "Dlg.e", "ONCHANGE", "dropEdit", "TEXT", "x"});
    EXPECT_EQ(created.status, sfOk);
    EXPECT_EQ(Gui("GUIEXISTS", {"Dlg.e"}).Integer(), 0);
    // A later pair fails: the element goes once, not twice.
    created = Gui("GUICREATE", {"EDIT", "Dlg.e", "ONCHANGE", "dropEdit", "TEXT", "x", "CAPTION", "y"});
    EXPECT_EQ(created.status, sfFailed);
    EXPECT_EQ(Gui("GUIEXISTS", {"Dlg.e"}).Integer(), 0);
    // The root goes while an element of it is made and changed.
    created = Gui("GUICREATE", {"EDIT", "Dlg.e", "ONCHANGE", "dropRoot", "TEXT", "x", "MAXLENGTH", 3});
    EXPECT_EQ(created.status, sfOk);
    EXPECT_EQ(Gui("GUIEXISTS", {"Dlg"}).Integer(), 0);
    // And a root form that goes while its own pairs are applied.
    procedures["dropNew"] = [&](void*) { MustGui("GUIDESTROY", {"New"}); };
    // VISIBLE 1 fires ONSHOW, whose procedure destroys New. CAPTION still applies without error,
    // and New is gone afterwards.
    created = Gui("GUICREATE", {"FORM", "New", "ONSHOW", "dropNew", "VISIBLE", 1, "CAPTION", "still here"});
    EXPECT_EQ(created.status, sfOk);
    EXPECT_EQ(Gui("GUIEXISTS", {"New"}).Integer(), 0);
    EXPECT_EQ(ran, (std::vector<std::string>{"dropEdit", "dropEdit", "dropRoot", "dropNew"}));
}

TEST_F(GuiEvents, AProcedureThatDestroysTheRootWhileAPropertyIsSet) {
    MakeForm("Dlg", {{"EDIT", "e"}});
    Bind("Dlg.e", "ONCHANGE", "dropRoot");
    procedures["dropRoot"] = [&](void*) { MustGui("GUIDESTROY", {"Dlg"}); };
    // Setting TEXT fires ONCHANGE, which destroys the root. The call itself still succeeds.
    EXPECT_EQ(Gui("GUISETPROP", {"Dlg.e", "TEXT", "changed"}).status, sfOk);
    EXPECT_EQ(Gui("GUIEXISTS", {"Dlg"}).Integer(), 0);
    // The entry is released once the call that fired the event has returned.
    EXPECT_EQ(GuiHandlers[0].Form, nullptr) << "the form went when the call returned";
}

// ---- nesting

TEST_F(GuiEvents, ModalLoopsNestAndEventSevenBringsTheInnermostToTheFront) {
    MakeForm("Outer", {{"BUTTON", "open"}, {"BUTTON", "ok"}});
    MakeForm("Inner", {{"BUTTON", "ok"}});
    // Outer's ok ends its loop with 1 and Inner's ok ends its loop with 7, so each result shows
    // which loop closed.
    ASSERT_EQ(Gui("GUISETPROP", {"Outer.ok", "MODALRESULT", 1}).status, sfOk);
    ASSERT_EQ(Gui("GUISETPROP", {"Inner.ok", "MODALRESULT", 7}).status, sfOk);
    Bind("Outer.open", "ONCLICK", "open");
    TScriptForm* outer = Form("Outer");
    TScriptForm* inner = Form("Inner");
    // Runs inside Outer's loop and opens Inner's loop nested within it. After Inner ends,
    // ModalScriptForm reverts to Outer.
    procedures["open"] = [&](void*) {
        EXPECT_EQ(ModalScriptForm, outer);
        EXPECT_EQ(MustGui("GUISHOWMODAL", {"Inner"}).Integer(), 7);
        EXPECT_EQ(ModalScriptForm, outer) << "the outer loop's form again";
        // Its own modal loop is running: the form cannot be shown modally again.
        EXPECT_THROW(Gui("GUISHOWMODAL", {"Outer"}), wcl::EInvalidOperation);
    };
    // With no modal loop running, the notification has nothing to bring forward and must not fail.
    event(evHostNotify, "", 3);  // no loop: nothing to bring forward
    wcl::TTestDriver driver;
    driver.Click("open")
        .Then([&](wcl::TCustomForm& form) {
            EXPECT_EQ(&form, inner);
            EXPECT_EQ(ModalScriptForm, inner);
            // Put the outer form on top, then check that only the notification with sub-code 3
            // brings the inner form back.
            outer->BringToFront();
            ASSERT_EQ(wcl::Screen->Forms(0), outer);
            event(evHostNotify, "", 2);
            event(3, "", 3);
            EXPECT_EQ(wcl::Screen->Forms(0), outer) << "only event 7 with sub-code 3";
            event(evHostNotify, "", 3);
            EXPECT_EQ(wcl::Screen->Forms(0), inner);
        })
        .Click("ok")
        .Click("ok");
    EXPECT_EQ(Gui("GUISHOWMODAL", {"Outer"}).Integer(), 1);
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(ModalScriptForm, nullptr);
}

TEST_F(GuiEvents, AProcedureThatFiresItsOwnEventAgainStopsAtABound) {
    MakeForm("Dlg", {{"EDIT", "e"}});
    Bind("Dlg.e", "ONCHANGE", "again");
    int runs = 0;
    procedures["again"] = [&](void*) {
        ++runs;
        // Each run sets TEXT again, which fires ONCHANGE again, so the calls nest until the bound
        // refuses the next.
        MustGui("GUISETPROP", {"Dlg.e", "TEXT", std::to_string(runs)});
    };
    GuiCallResult answer = Gui("GUISETPROP", {"Dlg.e", "TEXT", "start"});
    EXPECT_EQ(answer.status, sfFailed);
    EXPECT_EQ(answer.error, "Script event procedures nested more than 32 deep");
    // The procedure ran exactly MaxHandlerNesting times before the next nested call was refused.
    EXPECT_EQ(runs, MaxHandlerNesting);
    // Nothing is left nested: the next change runs its procedure again.
    procedures["again"] = [&](void*) { ++runs; };
    EXPECT_EQ(Gui("GUISETPROP", {"Dlg.e", "TEXT", "calm"}).status, sfOk);
    EXPECT_EQ(runs, MaxHandlerNesting + 1);
}

TEST_F(GuiEvents, AFailingProcedureReachesTheCallThatFiredTheEvent) {
    MakeForm("Dlg", {{"EDIT", "e"}});
    Bind("Dlg.e", "ONCHANGE", "missing");
    GuiCallResult answer = Gui("GUISETPROP", {"Dlg.e", "TEXT", "x"});
    EXPECT_EQ(answer.status, sfFailed);
    // The failure of the procedure becomes the error of the GUISETPROP that fired it.
    EXPECT_EQ(answer.error, "The script has no procedure missing");
    EXPECT_EQ(Gui("GUIGETPROP", {"Dlg.e", "TEXT"}).Text(), "x") << "the property was set before the event fired";
}

// An ONKEY procedure that fails is reported once, and its key goes no
// further: it is not handled a second time as if nobody had seen it.
TEST_F(GuiEvents, AFailingOnKeyProcedureEndsItsKey) {
    MakeForm("Dlg");
    MustGui("GUICREATE", {"EDIT", "Dlg.e", "TEXT", "", "ONKEY", "missing"});
    wcl::TTestDriver driver;
    // The failed ONKEY call shows one message box, which the driver answers with OK before closing
    // the form.
    driver.Then([this](wcl::TCustomForm&) { MustFocus("Dlg.e"); })
        .PressKey('C')
        .Answer(wcl::mrOk, "The script has no procedure missing")
        .CloseForm();
    Gui("GUISHOWMODAL", {"Dlg"});
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(driver.Messages().size(), 1u);
    // ran records the call that was made, even though the script had no such procedure.
    EXPECT_EQ(ran, std::vector<std::string>{"missing"});
    // The text stays empty: after the failure, 'C' was neither typed nor handled a second time.
    EXPECT_EQ(MustGui("GUIGETPROP", {"Dlg.e", "TEXT"}).Text(), "");
}

TEST_F(GuiEvents, FocusMovesWithinAShownForm) {
    MakeForm("Dlg", {{"EDIT", "first"}, {"EDIT", "second"}});
    std::vector<std::int64_t> focused;
    wcl::TTestDriver driver;
    driver
        .Then([&](wcl::TCustomForm&) {
            // Moving the focus to second takes it from first, read back as 0 and 1.
            MustGui("GUISETPROP", {"Dlg.second", "FOCUSED", 1});
            focused.push_back(MustGui("GUIGETPROP", {"Dlg.first", "FOCUSED"}).Integer());
            focused.push_back(MustGui("GUIGETPROP", {"Dlg.second", "FOCUSED"}).Integer());
            // A disabled control cannot take the focus; the request fails with an error.
            MustGui("GUISETPROP", {"Dlg.second", "ENABLED", 0});
            GuiCallResult refused = Gui("GUISETPROP", {"Dlg.second", "FOCUSED", 1});
            EXPECT_EQ(refused.error, "Cannot focus a disabled or invisible window");
        })
        .CloseForm();
    Gui("GUISHOWMODAL", {"Dlg"});
    EXPECT_EQ(focused, (std::vector<std::int64_t>{0, 1}));
}
