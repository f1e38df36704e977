/*
 * Exercises the form library's modal loop, focus rules, keyboard routing, timers and message
 * queue. Test drivers queue steps such as typing, clicks, key presses, answers and callbacks
 * before ShowModal or Run, and the loop plays them back as it runs, failing with
 * EModalDriverFailure instead of waiting when nothing is left to do. The Dialog helper builds a
 * four-control form and records its show, hide, activate and deactivate events in order. The
 * ModalLoop fixture clears queued messages and the application's terminated flag after each test,
 * so that one loop's leftovers cannot end the next.
 */
#include <gtest/gtest.h>

#include <wcl/Dialogs.h>
#include <wcl/Exception.h>
#include <wcl/ExtCtrls.h>
#include <wcl/Forms.h>
#include <wcl/StdCtrls.h>
#include <wcl/TestDriver.h>

using namespace wcl;

namespace {

// A small dialog built in code: an edit, a check box, OK and Cancel.
struct Dialog {
    // The form owns every control that Add creates, so the raw pointers stay valid as long as the
    // form does.
    TComponentPtr<TForm> form = MakeComponent<TForm>();
    TEdit* edit;
    TCheckBox* check;
    TButton* ok;
    TButton* cancel;
    std::vector<std::string> events;

    // The name is used in driver failure text, for example 'The modal loop of dlgTest has nothing
    // left to do'.
    explicit Dialog(const char* name = "dlgTest") {
        form->SetName(name);
        edit = Add<TEdit>("edName", 0);
        check = Add<TCheckBox>("cbFlag", 1);
        ok = Add<TButton>("btnOK", 2);
        ok->SetModalResult(mrOk);
        ok->SetDefault(true);
        cancel = Add<TButton>("btnCancel", 3);
        cancel->SetModalResult(mrCancel);
        cancel->SetCancel(true);
        form->OnShow = [this](TObject*) { events.push_back("show"); };
        form->OnHide = [this](TObject*) { events.push_back("hide"); };
        form->OnActivate = [this](TObject*) { events.push_back("activate"); };
        form->OnDeactivate = [this](TObject*) { events.push_back("deactivate"); };
    }

    template <class T>
    T* Add(const char* name, int tabOrder) {
        // Each control's top is 10 + 30 * tabOrder, so btnOK (tab order 2) sits at 70 and the
        // controls never overlap.
        T* control = Create<T>(*form);
        control->SetName(name);
        control->SetParent(form.get());
        control->SetBounds(10, 10 + 30 * tabOrder, 100, 21);
        control->SetTabOrder(tabOrder);
        return control;
    }
};

class ModalLoop : public ::testing::Test {
protected:
    // The main-loop test leaves Application terminated, and a stale posted message could reach a
    // later loop; both are reset after every test.
    void TearDown() override {
        ClearMessageQueue();
        Application->ResetTerminated();
    }
};

}  // namespace

TEST_F(ModalLoop, AButtonsClickSetsTheModalResultAndTheLoopEnds) {
    Dialog dlg;
    TTestDriver driver;
    // The steps are only queued here; they run inside ShowModal's loop, in the order they were
    // chained.
    driver.TypeText("edName", "Abc 1").Check("cbFlag", true).Click("btnOK");
    EXPECT_EQ(dlg.form->ShowModal(), mrOk);
    EXPECT_TRUE(driver.Finished());
    EXPECT_EQ(dlg.edit->Text(), "Abc 1");
    EXPECT_TRUE(dlg.check->Checked());
    EXPECT_FALSE(dlg.form->Visible());
    // Deactivate comes before hide, and both come after the loop has ended on the button's modal
    // result.
    EXPECT_EQ(dlg.events, (std::vector<std::string>{"show", "activate", "deactivate", "hide"}));
    EXPECT_FALSE(dlg.form->FormState().Contains(fsModal));
}

TEST_F(ModalLoop, EnterClicksTheDefaultButtonAndEscapeTheCancelButton) {
    Dialog dlg;
    TTestDriver driver;
    driver.TypeText("edName", "x").PressKey(VK_RETURN);
    EXPECT_EQ(dlg.form->ShowModal(), mrOk);
    // The same driver is reused; each ShowModal uses up the steps queued before it.
    driver.PressKey(VK_ESCAPE);
    EXPECT_EQ(dlg.form->ShowModal(), mrCancel);
    // Enter on a focused button clicks that button, not the default one.
    int cancelClicks = 0;
    dlg.cancel->OnClick = [&](TObject*) { ++cancelClicks; };
    // Moving focus to btnCancel first makes Enter go to that button, so the result is mrCancel
    // even though btnOK is the default.
    driver.Then([&](TCustomForm&) { dlg.cancel->SetFocus(); }).PressKey(VK_RETURN);
    EXPECT_EQ(dlg.form->ShowModal(), mrCancel);
    EXPECT_EQ(cancelClicks, 1);
    EXPECT_TRUE(driver.Finished());
}

TEST_F(ModalLoop, TheCloseStepMayKeepTheFormOpen) {
    Dialog dlg;
    int queries = 0;
    // The first query refuses and every later query agrees, so the first click on btnOK leaves the
    // form open.
    dlg.form->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++queries > 1; };
    TCloseAction next = caNone;
    // The first OnClose turns caHide into caNone and arms caHide for later. The second click
    // therefore passes OnCloseQuery but is still kept open, and only CloseForm really closes the
    // form.
    dlg.form->OnClose = [&](TObject*, TCloseAction& action) {
        EXPECT_EQ(action, caHide);
        action = next;
        next = caHide;
    };
    TTestDriver driver;
    driver.Click("btnOK")
        .Then([&](TCustomForm& form) {
            EXPECT_TRUE(form.Visible()) << "OnCloseQuery refused";
            EXPECT_EQ(form.ModalResult(), mrNone);
        })
        .Click("btnOK")
        .Then([&](TCustomForm& form) { EXPECT_TRUE(form.Visible()) << "OnClose answered caNone"; })
        .CloseForm();
    // Closing the form without a button gives mrCancel.
    EXPECT_EQ(dlg.form->ShowModal(), mrCancel);
    // One query for each of the two clicks and one for CloseForm.
    EXPECT_EQ(queries, 3);
    EXPECT_TRUE(driver.Finished());
}

TEST_F(ModalLoop, NestedLoopsDisableTheFormsBehind) {
    Dialog outer("dlgOuter");
    Dialog inner("dlgInner");
    TModalResult innerResult = mrNone;
    // The inner dialog runs from inside the outer one's OnClick, so the driver's later steps play
    // in the inner loop until it ends.
    outer.check->OnClick = [&](TObject*) {
        EXPECT_EQ(Application->ModalForms().size(), 1u);
        innerResult = inner.form->ShowModal();
        EXPECT_EQ(Screen->ActiveForm(), outer.form.get()) << "the outer form is active again";
    };
    TTestDriver driver;
    driver.Click("cbFlag")
        .Then([&](TCustomForm& form) {
            EXPECT_EQ(&form, inner.form.get());
            EXPECT_EQ(Application->ModalForms().size(), 2u);
            // The outer form is disabled while the inner loop runs, so the driver's click on it is
            // refused with an exception instead of reaching the button.
            EXPECT_THROW(TTestDriver::ClickControl(*outer.ok), EModalDriverFailure) << "the outer form takes no input";
        })
        .TypeText("edName", "in")
        .Click("btnOK")
        .Then([&](TCustomForm& form) { EXPECT_EQ(&form, outer.form.get()); })
        .Click("btnCancel");
    // Inner OK ends the inner loop, the next Then step runs in the outer loop again, and Cancel
    // ends the outer one.
    EXPECT_EQ(outer.form->ShowModal(), mrCancel);
    EXPECT_EQ(innerResult, mrOk);
    EXPECT_EQ(inner.edit->Text(), "in");
    EXPECT_TRUE(driver.Finished());
    EXPECT_TRUE(Application->ModalForms().empty());
    EXPECT_TRUE(IsWindowEnabled(outer.form->Handle()));
}

TEST_F(ModalLoop, AnExceptionInAHandlerIsShownAndTheDialogStaysOpen) {
    Dialog dlg;
    // The exception is caught by the loop and shown as an error box, which the driver's Answer
    // step accepts because its text contains the given part.
    dlg.check->OnClick = [](TObject*) { throw Exception("Byte 10 is used multiple times"); };
    // The result that ends the loop is expected even though OnClick aborts.
    dlg.ok->OnClick = [](TObject*) { Abort(); };
    TTestDriver driver;
    driver.Click("cbFlag")
        .Answer(mrOk, "used multiple times")
        .Then([](TCustomForm& form) { EXPECT_TRUE(form.Visible()); })
        .Click("btnOK")  // the silent abort shows nothing, but the result was set before OnClick
        .Then([](TCustomForm&) { FAIL() << "the modal result of btnOK ends the loop"; });
    EXPECT_EQ(dlg.form->ShowModal(), mrOk);
    ASSERT_EQ(driver.Messages().size(), 1u);
    // The shown message gets a full stop added to the exception's text.
    EXPECT_EQ(driver.Messages()[0].Message, "Byte 10 is used multiple times.");
    EXPECT_EQ(driver.Messages()[0].DlgType, mtError);
    // The last Then step never runs, because the loop has already ended.
    EXPECT_EQ(driver.PendingSteps(), 1u);
}

TEST_F(ModalLoop, AVisibleFormCannotBeShownModally) {
    Dialog dlg;
    dlg.form->Show();
    try {
        dlg.form->ShowModal();
        FAIL();
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Cannot make a visible window modal");
    }
    dlg.form->Hide();
}

// With no driver installed, the loop ends as mrCancel once it is idle, even though OnCloseQuery
// always refuses.
TEST_F(ModalLoop, WithoutADriverAnIdleLoopEndsAsCancelled) {
    Dialog dlg;
    dlg.form->OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
    EXPECT_EQ(dlg.form->ShowModal(), mrCancel) << "nothing could ever close it: it ends anyway";
    // With no driver, a box that offers Cancel answers mrCancel, a Yes/No box answers mrNo and an
    // OK-only box answers mrOk.
    EXPECT_EQ(MessageDlg("Save?", mtConfirmation, mbYesNoCancel), mrCancel);
    EXPECT_EQ(MessageDlg("Sure?", mtWarning, {mbYes, mbNo}), mrNo);
    EXPECT_EQ(MessageDlg("Done.", mtInformation, {mbOK}), mrOk);
}

TEST_F(ModalLoop, TheDriverFailsAtOnceInsteadOfHanging) {
    Dialog dlg;
    {
        TTestDriver driver;
        // A driver with no steps makes the loop fail at once instead of waiting for input.
        EXPECT_THROW(dlg.form->ShowModal(), EModalDriverFailure);
        ASSERT_EQ(driver.Failures().size(), 1u);
        EXPECT_EQ(driver.Failures()[0], "The modal loop of dlgTest has nothing left to do");
    }
    // The exception left the loop through the normal exit path, so the form was hidden on the way
    // out.
    EXPECT_FALSE(dlg.form->Visible()) << "the failure unwound the loop";
    TTestDriver driver;
    driver.Then([](TCustomForm&) { MessageDlg("Unexpected", mtWarning, {mbOK}); });
    EXPECT_THROW(dlg.form->ShowModal(), EModalDriverFailure);
    EXPECT_EQ(driver.Failures()[0], "Unexpected message box \"Unexpected\"");
    // An answer queued when no box asks for one is a failure too.
    driver.Answer(mrYes);
    EXPECT_THROW(dlg.form->ShowModal(), EModalDriverFailure) << "an answer nobody asked for";
}

TEST_F(ModalLoop, PostedMessagesArriveInTheLoop) {
    // A form that starts work by posting itself a message when shown.
    struct TAutoForm : TForm {
        explicit TAutoForm(TComponent* owner) : TForm(owner) {}
        int autoRuns = 0;
        // WM_APP is handled here and never reaches TForm::WndProc; setting the modal result is
        // enough to end the loop.
        void WndProc(TMessage& m) override {
            if (m.Msg == WM_APP) {
                ++autoRuns;
                SetModalResult(mrYes);
                return;
            }
            TForm::WndProc(m);
        }
    };
    auto form = MakeComponent<TAutoForm>();
    // The message is posted from OnShow, when the handle exists, and is delivered by the modal
    // loop itself before the driver runs out of steps.
    form->OnShow = [&](TObject*) { PostMessage(form->Handle(), WM_APP); };
    TTestDriver driver;
    EXPECT_EQ(form->ShowModal(), mrYes);
    EXPECT_EQ(form->autoRuns, 1);
}

// CreateForm makes the first form it creates the application's main form, and Run returns once
// that form closes.
TEST_F(ModalLoop, TheMainLoopRunsUntilTheMainFormCloses) {
    auto* main = Application->CreateForm<TForm>();
    ASSERT_EQ(Application->MainForm(), main);
    bool closed = false;
    main->OnClose = [&](TObject*, TCloseAction&) { closed = true; };
    TTestDriver driver;
    driver.CloseForm();
    Application->Run();
    EXPECT_TRUE(closed);
    EXPECT_TRUE(Application->Terminated());
    // Freeing the main form clears Application's MainForm pointer.
    main->Free();
    EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST(Focus, RulesOfTheClassLibrary) {
    Dialog dlg;
    // Returns the caught exception's message, or an empty string when the action does not throw.
    auto text = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const Exception& e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_EQ(text([&] { dlg.edit->SetFocus(); }), "Cannot focus a disabled or invisible window")
        << "the form is not shown";
    dlg.form->Show();
    EXPECT_EQ(Screen->ActiveForm(), dlg.form.get());
    EXPECT_EQ(dlg.form->ActiveControl(), dlg.edit) << "the first control in tab order";
    EXPECT_TRUE(dlg.edit->Focused());
    dlg.check->SetEnabled(false);
    EXPECT_FALSE(dlg.check->CanFocus());
    EXPECT_EQ(text([&] { dlg.check->SetFocus(); }), "Cannot focus a disabled or invisible window");
    dlg.ok->Hide();
    EXPECT_EQ(text([&] { dlg.ok->SetFocus(); }), "Cannot focus a disabled or invisible window");
    auto lone = MakeComponent<TEdit>();
    lone->SetName("edLone");
    // A control with neither a parent control nor a parent window cannot create its handle, nor be
    // focused.
    EXPECT_EQ(text([&] { lone->HandleNeeded(); }), "Control 'edLone' has no parent window");
    EXPECT_EQ(text([&] { lone->SetFocus(); }), "Control 'edLone' has no parent window");
    // A parent window handle alone is enough for the control to get a handle.
    lone->SetParentWindow(dlg.form->Handle());
    EXPECT_NE(lone->Handle(), nullptr);
    dlg.form->Hide();
}

TEST(Focus, TabMovesInTabOrderFiringEnterAndExit) {
    Dialog dlg;
    std::vector<std::string> log;
    for (TWinControl* c : std::initializer_list<TWinControl*>{dlg.edit, dlg.check, dlg.ok, dlg.cancel}) {
        c->OnEnter = [&log, c](TObject*) { log.push_back("enter " + c->Name()); };
        c->OnExit = [&log, c](TObject*) { log.push_back("exit " + c->Name()); };
    }
    // Moving cancel to tab order 0 shifts the others up one place.
    dlg.cancel->SetTabOrder(0);  // cancel, edit, check, ok
    // The check box keeps its place in tab order but is skipped by Tab and Shift+Tab.
    dlg.check->SetTabStop(false);
    TTestDriver driver;
    // Focus starts on btnCancel (first in tab order); Tab goes to edName, Tab skips cbFlag to
    // reach btnOK, and Shift+Tab goes back to edName.
    driver.PressKey(VK_TAB).PressKey(VK_TAB).PressKey(VK_TAB, {ssShift}).SetModalResult(mrOk);
    dlg.form->ShowModal();
    EXPECT_EQ(log, (std::vector<std::string>{"enter btnCancel", "exit btnCancel", "enter edName", "exit edName",
                                             "enter btnOK", "exit btnOK", "enter edName"}))
        << "leaving the form is no exit of its control";
}

TEST(Keys, PreviewLetsTheFormSeeAndSwallowKeysFirst) {
    Dialog dlg;
    std::string seen;
    dlg.form->SetKeyPreview(true);
    dlg.form->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState shift) {
        if (key == VK_CONTROL) {
            seen += "<Ctrl>";
            return;
        }
        seen += shift.Contains(ssCtrl) ? "^" : "";
        seen += static_cast<char>(key);
        if (key == 'Q') key = 0;
    };
    dlg.form->OnKeyPress = [&](TObject*, char& key) {
        if (key == 'x') key = 0;
    };
    dlg.edit->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState) {
        if (key != VK_CONTROL) seen += "[" + std::string(1, static_cast<char>(key)) + "]";
    };
    TTestDriver driver;
    driver.TypeText("edName", "aqx").PressKey('B', {ssCtrl}).SetModalResult(mrOk);
    dlg.form->ShowModal();
    // Key-downs carry virtual keys, so 'a' shows as A. Q is swallowed by the form and never
    // reaches the edit's handler; X and B do reach it. The edit's handler ignores Ctrl itself.
    EXPECT_EQ(seen, "A[A]QX[X]<Ctrl>^B[B]");
    // A key swallowed on its way down still types its character; only a
    // character swallowed in KeyPress types nothing. Ctrl+B types nothing.
    EXPECT_EQ(dlg.edit->Text(), "aq");
}

// A modifier is a key of its own: it goes down before the key it modifies
// and up after it, and its own key-down already finds itself held.
TEST(Keys, ModifiersGoDownBeforeTheKeyTheyModifyAndUpAfterIt) {
    Dialog dlg;
    std::vector<std::string> seen;
    auto name = [](std::uint16_t key) -> std::string {
        if (key == VK_SHIFT) return "Shift";
        if (key == VK_CONTROL) return "Ctrl";
        if (key == VK_END) return "End";
        return std::string(1, static_cast<char>(key));
    };
    dlg.edit->OnKeyDown = [&](TObject*, std::uint16_t& key, TShiftState shift) {
        seen.push_back("down " + name(key) + (shift.Contains(ssShift) ? " +S" : "") + (shift.Contains(ssCtrl) ? " +C" : ""));
    };
    dlg.edit->OnKeyUp = [&](TObject*, std::uint16_t& key, TShiftState) { seen.push_back("up " + name(key)); };
    TTestDriver driver;
    // TypeText of an upper-case letter wraps it in Shift; End with Shift and Ctrl presses Shift
    // first, then Ctrl, and releases them in reverse.
    driver.TypeText("edName", "A").PressKey(VK_END, {ssShift, ssCtrl}).SetModalResult(mrOk);
    dlg.form->ShowModal();
    EXPECT_EQ(seen, (std::vector<std::string>{"down Shift +S", "down A +S", "up A", "up Shift",
                                              "down Shift +S", "down Ctrl +S +C", "down End +S +C", "up End",
                                              "up Ctrl", "up Shift"}));
    // A negative GetKeyState means the key is held (see KeyStateCaptureAndCursor).
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "nothing stays held";
    EXPECT_EQ(dlg.edit->Text(), "A");
}

// A label's accelerator focuses its FocusControl, while a button's accelerator clicks the button.
TEST(Keys, AcceleratorsClickButtonsAndFocusTheLabelledControl) {
    Dialog dlg;
    dlg.cancel->SetCaption("&Abort");
    auto* label = Create<TLabel>(*dlg.form);
    label->SetParent(dlg.form.get());
    label->SetCaption("&Name:");
    label->SetFocusControl(dlg.edit);
    TTestDriver driver;
    // Alt+N moves focus from btnOK to the edit through the label, and Alt+A clicks btnCancel (now
    // '&Abort'), which ends the loop with mrCancel.
    driver.Then([&](TCustomForm&) { dlg.ok->SetFocus(); })
        .PressKey('N', {ssAlt})
        .Then([&](TCustomForm&) { EXPECT_TRUE(dlg.edit->Focused()); })
        .PressKey('A', {ssAlt});
    EXPECT_EQ(dlg.form->ShowModal(), mrCancel);
    EXPECT_TRUE(driver.Finished());
}

TEST(Timers, WmTimerComesDueOnTheTimerClockAndCoalesces) {
    struct TTicker : TCustomControl {
        explicit TTicker(TComponent* owner) : TCustomControl(owner) {}
        std::vector<WPARAM> ticks;
        void WndProc(TMessage& m) override {
            if (m.Msg == WM_TIMER) ticks.push_back(m.WParam);
            TCustomControl::WndProc(m);
        }
    };
    Dialog dlg;
    auto* ticker = Create<TTicker>(*dlg.form);
    ticker->SetParent(dlg.form.get());
    // SetTimer returns the timer's id, 1, for a window with a handle.
    ASSERT_EQ(SetTimer(ticker->Handle(), 1, 60), 1u);
    AdvanceTimerClock(59);
    Application->ProcessMessages();
    EXPECT_TRUE(ticker->ticks.empty());
    AdvanceTimerClock(1);
    // By now the clock is 260 ms past the start, long enough for several 60 ms periods, but only
    // one WM_TIMER is queued for that timer.
    AdvanceTimerClock(200);  // several periods before the loop runs: one message
    Application->ProcessMessages();
    // WParam carries the timer id.
    EXPECT_EQ(ticker->ticks, std::vector<WPARAM>{1});
    EXPECT_TRUE(KillTimer(ticker->Handle(), 1));
    AdvanceTimerClock(1000);
    Application->ProcessMessages();
    EXPECT_EQ(ticker->ticks.size(), 1u);
    // Without a window, SetTimer returns 0.
    EXPECT_EQ(SetTimer(nullptr, 2, 10), 0u);
}

TEST(Messages, PostedMessagesOfAWindowThatWentAreDropped) {
    int got = 0;
    HWND window = AllocateHWnd([&](TMessage& m) {
        if (m.Msg == WM_USER) ++got;
    });
    EXPECT_TRUE(PostMessage(window, WM_USER));
    // SendMessage calls the window procedure at once, so got becomes 1 while the posted message is
    // still waiting in the queue.
    EXPECT_EQ(SendMessage(window, WM_USER), 0);
    EXPECT_EQ(got, 1);
    DeallocateHWnd(window);
    // The posted message's window is gone, so processing drops it and got stays 1.
    Application->ProcessMessages();
    EXPECT_EQ(got, 1);
    // The stale handle is refused rather than reused, and the next allocation gets a different
    // handle.
    EXPECT_FALSE(PostMessage(window, WM_USER)) << "a handle is never given out again";
    HWND next = AllocateHWnd([](TMessage&) {});
    EXPECT_NE(next, window);
    DeallocateHWnd(next);
}

TEST(Messages, KeyStateCaptureAndCursor) {
    ResetKeyboardState();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    SetKeyState(VK_SHIFT, true);
    // A held key makes GetKeyState negative; VirtualKeyToChar then follows Shift, giving 'A' while
    // held and 'a' after release.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_EQ(VirtualKeyToChar('A'), 'A');
    SetKeyState(VK_SHIFT, false);
    EXPECT_EQ(VirtualKeyToChar('A'), 'a');
    SetKeyState(VK_CAPITAL, true);
    SetKeyState(VK_CAPITAL, false);
    // Pressing and releasing Caps Lock leaves its toggle bit (bit 0) set, so 'A' stays upper case
    // without Shift.
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1) << "a toggle key stays on";
    EXPECT_EQ(VirtualKeyToChar('A'), 'A');
    ResetKeyboardState();

    std::vector<UINT> got;
    HWND a = AllocateHWnd([&](TMessage& m) { got.push_back(m.Msg); });
    HWND b = AllocateHWnd([](TMessage&) {});
    SetCapture(a);
    EXPECT_EQ(GetCapture(), a);
    // Taking capture for b sends WM_CAPTURECHANGED to a, the window that lost it.
    SetCapture(b);
    EXPECT_EQ(got, std::vector<UINT>{WM_CAPTURECHANGED});
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
    DeallocateHWnd(a);
    DeallocateHWnd(b);
    SetCursorPos({5, 7});
    EXPECT_EQ(GetCursorPos(), (TPoint{5, 7}));
}

TEST(Screen, CursorAndActiveForm) {
    EXPECT_EQ(Screen->Cursor(), crDefault);
    Screen->SetCursor(crHourGlass);
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    Screen->SetCursor(crDefault);
    Dialog dlg;
    TTestDriver driver;
    driver.Then([&](TCustomForm& form) {
        EXPECT_EQ(Screen->ActiveForm(), &form);
        EXPECT_EQ(Screen->ActiveControl(), dlg.edit);
        // Forms(0) is the front form, here the modal dialog.
        EXPECT_EQ(Screen->Forms(0), &form) << "the front form first";
        form.SetModalResult(mrAbort);
    });
    EXPECT_EQ(dlg.form->ShowModal(), mrAbort);
    EXPECT_EQ(Screen->ActiveForm(), nullptr);
}

TEST(Forms, PositionCentresOnShow) {
    auto owner = MakeComponent<TForm>();
    owner->SetBounds(100, 100, 400, 300);
    auto form = MakeComponent<TForm>();
    form->SetBounds(0, 0, 200, 100);
    form->SetPosition(poScreenCenter);
    form->Show();
    // poScreenCenter centres on show using the form's own 200 by 100 size.
    EXPECT_EQ(form->Left(), (Screen->Width() - 200) / 2);
    EXPECT_EQ(form->Top(), (Screen->Height() - 100) / 2);
    form->Hide();
    auto* owned = Create<TForm>(*owner);
    owned->SetBounds(0, 0, 200, 100);
    owned->SetPosition(poOwnerFormCenter);
    owned->Show();
    // poOwnerFormCenter centres on the owner: 100 + (400 - 200) / 2 = 200 across and 100 + (300 -
    // 100) / 2 = 200 down.
    EXPECT_EQ(owned->Left(), 200);
    EXPECT_EQ(owned->Top(), 200);
    owned->Hide();
}
