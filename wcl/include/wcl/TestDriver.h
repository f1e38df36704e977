#pragma once

// Scripted input for headless tests. A test queues steps, then runs the code
// that shows a form modally; every time a modal loop has handled all waiting
// messages, the next step runs (click a control, type, pick an item, set a
// value, close the form, or any code). Message boxes and pop-up menus take
// their answers from the same queue, in order. A modal loop with nothing left
// to do, a box or menu nobody expected, or a step that cannot be done raises
// EModalDriverFailure, which ends every modal loop at once and fails the test.
//
//   TTestDriver driver;
//   driver.TypeText("edName", "abc").Click("btnOK");
//   EXPECT_EQ(dialog->ShowModal(), mrOk);
//   EXPECT_TRUE(driver.Finished());

#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <wcl/Dialogs.h>
#include <wcl/Forms.h>
#include <wcl/Menus.h>

namespace wcl {

class WCL_API TTestDriver : public TModalDriver {
public:
    using TStep = std::function<void(TCustomForm& modalForm)>;

    // Installs the driver as the modal driver, the message box handler and
    // the pop-up menu handler, and releases every key; the destructor puts
    // back what was there before.
    TTestDriver();
    ~TTestDriver() override;
    TTestDriver(const TTestDriver&) = delete;
    TTestDriver& operator=(const TTestDriver&) = delete;

    // Any code, run with the innermost modal form.
    TTestDriver& Then(TStep step);
    // A user's click on the named control of the modal form.
    TTestDriver& Click(const std::string& name);
    TTestDriver& DoubleClick(const std::string& name);
    // Focuses the named control and types text into it.
    TTestDriver& TypeText(const std::string& name, const std::string& text);
    // A key press (down and up) at the focused control.
    TTestDriver& PressKey(int key, TShiftState shift = {});
    // Sets the text as code does (OnChange fires as it would).
    TTestDriver& SetText(const std::string& name, const std::string& text);
    // Clicks a check box until it shows the state.
    TTestDriver& Check(const std::string& name, bool checked);
    // The user picks an item of a list box, combo box, radio group, tab
    // control or list view.
    TTestDriver& PickItem(const std::string& name, int index);
    // The user clicks a column header of a list view.
    TTestDriver& ClickColumn(const std::string& name, int column);
    // Closes the modal form as its close box does.
    TTestDriver& CloseForm();
    TTestDriver& SetModalResult(TModalResult result);
    // Moves the timer clock on and handles the WM_TIMER messages.
    TTestDriver& AdvanceTimers(UINT milliseconds);
    // Holds a key or mouse button down, or lets it go, as GetKeyState reports it.
    TTestDriver& HoldKey(int key, bool down);
    // Answers the next message box; its message must contain expectedText.
    TTestDriver& Answer(TModalResult result, const std::string& expectedText = {});
    // Answers the next pop-up menu with its item of that caption (accelerator
    // marks ignored); an empty caption closes the menu without a choice.
    TTestDriver& ChooseMenuItem(const std::string& caption);

    // Every step ran and every answer was used.
    bool Finished() const { return steps_.empty(); }
    std::size_t PendingSteps() const { return steps_.size(); }
    // The message boxes shown so far.
    const std::vector<TMessageDlgRequest>& Messages() const { return messages_; }
    const std::vector<std::string>& Failures() const { return failures_; }

    // The actions themselves, usable outside a modal loop as well.
    static void ClickControl(TControl& control, bool doubleClick = false);
    static void TypeInto(TWinControl& control, const std::string& text);
    static void SendKey(int key, TShiftState shift = {});
    // Keys pressed together at target as a keyboard sends them: each goes
    // down in the order given (the modifiers, then the key they modify) and
    // up in the reverse, each as a message of its own, the system key
    // messages while Alt is held. A key's handler may close target; keys
    // still held when a handler fails are let go unseen.
    static void PressKeysTogether(HWND target, std::span<const int> keys);
    static void PickItemOf(TControl& control, int index);
    // Mouse input at a client point of control: the cursor moves there and
    // the button's state follows (for drags: press, moves, release).
    static void MouseDownAt(TControl& control, TPoint point, TMouseButton button = mbLeft, TShiftState shift = {});
    static void MouseMoveTo(TControl& control, TPoint point, TShiftState shift = {});
    static void MouseUpAt(TControl& control, TPoint point, TMouseButton button = mbLeft, TShiftState shift = {});
    static void ClickColumnOf(TControl& control, int column);
    // Raises EModalDriverFailure unless the control is shown and enabled on
    // a form that takes input: what a person can reach.
    static void RequireUsable(const TControl& control);
    // The named component of form; raises EModalDriverFailure when missing.
    static TComponent& Find(const TCustomForm& form, const std::string& name);

private:
    enum class Kind { Step, Answer, Menu };
    struct Entry {
        Kind kind = Kind::Step;
        TStep step;
        TModalResult result = mrNone;
        std::string text;
    };

    bool Idle(TCustomForm* modalForm) override;
    TModalResult AnswerBox(const TMessageDlgRequest& request);
    TMenuItem* AnswerMenu(TPopupMenu& menu);
    [[noreturn]] void Fail(const std::string& message);
    TTestDriver& Queue(TStep step);

    std::deque<Entry> steps_;
    std::vector<TMessageDlgRequest> messages_;
    std::vector<std::string> failures_;
    TModalDriver* previousDriver_;
    TMessageDlgHandler previousBoxHandler_;
    TPopupMenuHandler previousMenuHandler_;
};

}  // namespace wcl
