/*
 * Drives forms in tests by scripting input: the chained builder methods append entries to a
 * first-in, first-out queue, and the driver, installed for its lifetime as the modal driver and as
 * the message-box and pop-up-menu handler, consumes them. Each time a modal loop goes idle, Idle
 * runs the next Step entry against the modal form; when a message box or pop-up menu appears,
 * AnswerBox or AnswerMenu takes the next Answer or Menu entry, so entries must be queued in the
 * exact order the program will ask for them. Steps synthesize mouse and keyboard input by setting
 * the simulated key state and posting or sending messages, then pump messages so their effects
 * finish within the step. Any mismatch throws EModalDriverFailure and is recorded in failures_.
 */
#include <wcl/TestDriver.h>

#include <wcl/ComCtrls.h>
#include <wcl/ExtCtrls.h>
#include <wcl/StdCtrls.h>
#include <wcl/SysUtils.h>

#include <optional>
#include <vector>

namespace wcl {

namespace {

// Only the Message text is shown, in double quotes.
std::string DescribeBox(const TMessageDlgRequest& request) { return "\"" + request.Message + "\""; }

// Drops every '&' so a caption written with its accelerator marker reads plainly in a failure
// message, e.g. "Save &As" gives "Save As".
std::string WithoutAccelerator(std::string_view caption) {
    std::string out;
    for (char c : caption)
        if (c != '&') out += c;
    return out;
}

// Delivers a message to a control as the window system does: a windowed
// control through its window procedure, a window-less one through its
// parent's routing; an exception goes to the exception sink.
void Deliver(TControl& control, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto* window = dynamic_cast<TWinControl*>(&control)) {
        SendMessage(window->Handle(), message, wParam, lParam);
        return;
    }
    try {
        control.Perform(message, wParam, lParam);
    } catch (const EModalDriverFailure&) {
        throw;
    } catch (...) {
        Application->HandleException(&control);
    }
}

// Tells whether a component went: the typing below must not touch a form
// that a character's own handling freed.
class TGoneWatch : public TComponent {
public:
    // Owned by no component; FreeNotification registers this watch so the watched component's
    // removal reaches Notification below.
    explicit TGoneWatch(TComponent& watched) : TComponent(nullptr), watched_(&watched) {
        watched.FreeNotification(*this);
    }
    bool Gone() const { return watched_ == nullptr; }

protected:
    void Notification(TComponent& component, TOperation operation) override {
        TComponent::Notification(component, operation);
        // Clearing the pointer is what Gone() reports; notices about other components are ignored.
        if (operation == opRemove && &component == watched_) watched_ = nullptr;
    }

private:
    TComponent* watched_;
};

}  // namespace

void TTestDriver::RequireUsable(const TControl& control) {
    // Input reaches a control that is shown and enabled, on a form that no
    // modal form has disabled.
    bool enabled = true;
    // Walks the control and every parent; the loop stops at the first one whose Enabled is false.
    for (const TControl* c = &control; c && enabled; c = c->Parent()) enabled = c->Enabled();
    TCustomForm* form = GetParentForm(&control);
    // The form's own window is asked only when its handle exists, so a form without one counts as
    // enabled here.
    if (enabled && form && form->HandleAllocated()) enabled = IsWindowEnabled(form->Handle());
    if (!enabled || !control.IsShowing())
        throw EModalDriverFailure(
            Format("Control %s cannot take input: it is disabled or not shown", {control.Name()}));
}

// Each Set call returns the handler it replaces, which the members keep so the destructor can put
// it back. The lambdas capture this, so the driver must outlive every box or menu shown while it
// is installed.
TTestDriver::TTestDriver()
    : previousDriver_(SetModalDriver(this)),
      previousBoxHandler_(SetMessageDlgHandler([this](const TMessageDlgRequest& r) { return AnswerBox(r); })),
      previousMenuHandler_(SetPopupMenuHandler([this](TPopupMenu& menu, int, int) { return AnswerMenu(menu); })) {
    // Starts with no key or button held.
    ResetKeyboardState();
}

// Restores the three previous handlers and clears the key state again, so a key left held by a
// failed step does not reach later code.
TTestDriver::~TTestDriver() {
    SetModalDriver(previousDriver_);
    SetMessageDlgHandler(std::move(previousBoxHandler_));
    SetPopupMenuHandler(std::move(previousMenuHandler_));
    ResetKeyboardState();
}

// Records the message before throwing, so the failure stays in failures_ even if a caller catches
// the exception.
void TTestDriver::Fail(const std::string& message) {
    failures_.push_back(message);
    throw EModalDriverFailure(message);
}

// Builders only append; nothing runs until a modal loop asks for work through Idle. Returning
// *this lets calls chain.
TTestDriver& TTestDriver::Queue(TStep step) {
    steps_.push_back(Entry{Kind::Step, std::move(step), mrNone, {}});
    return *this;
}

TTestDriver& TTestDriver::Then(TStep step) { return Queue(std::move(step)); }

// A name FindComponent does not find on the form throws.
TComponent& TTestDriver::Find(const TCustomForm& form, const std::string& name) {
    if (TComponent* c = form.FindComponent(name)) return *c;
    throw EModalDriverFailure(Format("No component named %s on %s", {name, form.Name()}));
}

TTestDriver& TTestDriver::Click(const std::string& name) {
    // The name is captured by copy because the step runs later, when the caller's string may be
    // gone.
    return Queue([name](TCustomForm& form) {
        auto* control = dynamic_cast<TControl*>(&Find(form, name));
        if (!control) throw EModalDriverFailure(Format("%s is no control", {name}));
        ClickControl(*control);
    });
}

TTestDriver& TTestDriver::DoubleClick(const std::string& name) {
    return Queue([name](TCustomForm& form) {
        auto* control = dynamic_cast<TControl*>(&Find(form, name));
        if (!control) throw EModalDriverFailure(Format("%s is no control", {name}));
        ClickControl(*control, true);
    });
}

// Only a windowed control is accepted, since typing needs it to take the focus.
TTestDriver& TTestDriver::TypeText(const std::string& name, const std::string& text) {
    return Queue([name, text](TCustomForm& form) {
        auto* control = dynamic_cast<TWinControl*>(&Find(form, name));
        if (!control) throw EModalDriverFailure(Format("%s is no windowed control", {name}));
        TypeInto(*control, text);
    });
}

TTestDriver& TTestDriver::PressKey(int key, TShiftState shift) {
    // The key goes to whichever window has the focus when the step runs, not to a named control.
    return Queue([key, shift](TCustomForm&) { SendKey(key, shift); });
}

TTestDriver& TTestDriver::SetText(const std::string& name, const std::string& text) {
    return Queue([name, text](TCustomForm& form) {
        auto* control = dynamic_cast<TControl*>(&Find(form, name));
        if (!control) throw EModalDriverFailure(Format("%s is no control", {name}));
        // Sets the text directly, with no typing and no usability check.
        control->SetText(text);
    });
}

TTestDriver& TTestDriver::Check(const std::string& name, bool checked) {
    return Queue([name, checked](TCustomForm& form) {
        auto* box = dynamic_cast<TCustomCheckBox*>(&Find(form, name));
        if (!box) throw EModalDriverFailure(Format("%s is no check box", {name}));
        // Clicks at most three times, stopping as soon as Checked() matches; a box still in the
        // other state afterwards fails the step. Each click goes through ClickControl, so the box
        // must be usable.
        for (int i = 0; i < 3 && box->Checked() != checked; ++i) ClickControl(*box);
        if (box->Checked() != checked) throw EModalDriverFailure(Format("%s did not change its state", {name}));
    });
}

TTestDriver& TTestDriver::PickItem(const std::string& name, int index) {
    return Queue([name, index](TCustomForm& form) {
        auto* control = dynamic_cast<TControl*>(&Find(form, name));
        if (!control) throw EModalDriverFailure(Format("%s is no control", {name}));
        PickItemOf(*control, index);
    });
}

TTestDriver& TTestDriver::ClickColumn(const std::string& name, int column) {
    return Queue([name, column](TCustomForm& form) {
        auto* control = dynamic_cast<TControl*>(&Find(form, name));
        if (!control) throw EModalDriverFailure(Format("%s is no control", {name}));
        ClickColumnOf(*control, column);
    });
}

TTestDriver& TTestDriver::CloseForm() {
    return Queue([](TCustomForm& form) {
        // Posts WM_CLOSE so it is handled through the form's message queue; ProcessMessages then
        // handles it within this step.
        PostMessage(form.Handle(), WM_CLOSE);
        Application->ProcessMessages();
    });
}

TTestDriver& TTestDriver::SetModalResult(TModalResult result) {
    return Queue([result](TCustomForm& form) { form.SetModalResult(result); });
}

TTestDriver& TTestDriver::AdvanceTimers(UINT milliseconds) {
    return Queue([milliseconds](TCustomForm&) {
        // Pumping messages after the advance lets whatever it queued be handled before the next
        // step.
        AdvanceTimerClock(milliseconds);
        Application->ProcessMessages();
    });
}

TTestDriver& TTestDriver::HoldKey(int key, bool down) {
    // Only changes the key state GetKeyState reports; no message is sent, so a handler reading
    // GetKeyState(VK_CONTROL) during a later Click sees Ctrl held.
    return Queue([key, down](TCustomForm&) { SetKeyState(key, down); });
}

// An empty expectedText accepts any message; otherwise the box's message must contain it.
TTestDriver& TTestDriver::Answer(TModalResult result, const std::string& expectedText) {
    steps_.push_back(Entry{Kind::Answer, nullptr, result, expectedText});
    return *this;
}

TTestDriver& TTestDriver::ChooseMenuItem(const std::string& caption) {
    // An empty caption makes AnswerMenu return no item.
    steps_.push_back(Entry{Kind::Menu, nullptr, mrNone, caption});
    return *this;
}

// Called when a modal loop has nothing to do; a null modalForm means the main loop, acting on the
// main form. The checks run in order: no entries left, an Answer or Menu waiting at the front,
// then no form at all.
bool TTestDriver::Idle(TCustomForm* modalForm) {
    if (!modalForm) modalForm = Application->MainForm();
    std::string where = modalForm ? modalForm->Name() : std::string("the main loop");
    if (steps_.empty()) Fail(Format("The modal loop of %s has nothing left to do", {where}));
    if (steps_.front().kind == Kind::Answer)
        Fail(Format("The modal loop of %s went idle while a message box was expected", {where}));
    if (steps_.front().kind == Kind::Menu)
        Fail(Format("The modal loop of %s went idle while a pop-up menu was expected", {where}));
    if (!modalForm) Fail("No form to act on");
    // The entry leaves the queue before it runs, so a box, menu or nested modal loop the step
    // opens consumes the entries after it.
    Entry entry = std::move(steps_.front());
    steps_.pop_front();
    try {
        entry.step(*modalForm);
    } catch (const EModalDriverFailure& e) {
        // Fail has already recorded its own message; this records failures thrown directly, such
        // as by Find, without adding the same text twice.
        if (failures_.empty() || failures_.back() != e.what()) failures_.push_back(e.what());
        throw;
    }
    // Always true: each idle call either runs one step or throws.
    return true;
}

TModalResult TTestDriver::AnswerBox(const TMessageDlgRequest& request) {
    // Every box is logged in messages_ before any check, including one that then fails.
    messages_.push_back(request);
    if (steps_.empty() || steps_.front().kind != Kind::Answer)
        Fail("Unexpected message box " + DescribeBox(request));
    Entry entry = std::move(steps_.front());
    steps_.pop_front();
    if (!entry.text.empty() && request.Message.find(entry.text) == std::string::npos)
        Fail("Message box " + DescribeBox(request) + " does not say \"" + entry.text + "\"");
    // The queued result becomes the box's result.
    return entry.result;
}

TMenuItem* TTestDriver::AnswerMenu(TPopupMenu& menu) {
    if (steps_.empty() || steps_.front().kind != Kind::Menu) Fail(Format("Unexpected pop-up menu %s", {menu.Name()}));
    Entry entry = std::move(steps_.front());
    steps_.pop_front();
    // entry.text is passed to Find as written; only the failure message below shows it without
    // '&'.
    if (entry.text.empty()) return nullptr;
    TMenuItem* item = menu.Items()->Find(entry.text);
    if (!item) Fail(Format("Pop-up menu %s has no item %s", {menu.Name(), WithoutAccelerator(entry.text)}));
    return item;
}

// Aims at the middle of the client area, e.g. a 75 by 23 client rect gives (37, 11); the cursor
// gets screen coordinates while the messages carry client ones. The left-button state is set down
// before each down message and cleared before each up, and a double click sends down, up,
// double-click, up.
void TTestDriver::ClickControl(TControl& control, bool doubleClick) {
    RequireUsable(control);
    TRect client = control.ClientRect();
    TPoint point{client.Width() / 2, client.Height() / 2};
    SetCursorPos(control.ClientToScreen(point));
    LPARAM at = MakeLParam(point.X, point.Y);
    SetKeyState(VK_LBUTTON, true);
    Deliver(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SetKeyState(VK_LBUTTON, false);
    Deliver(control, WM_LBUTTONUP, 0, at);
    if (doubleClick) {
        SetKeyState(VK_LBUTTON, true);
        Deliver(control, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        SetKeyState(VK_LBUTTON, false);
        Deliver(control, WM_LBUTTONUP, 0, at);
    }
    // Pumping afterwards lets what the click posted, such as a notice, run within the step.
    Application->ProcessMessages();
}

namespace {

int ButtonKey(TMouseButton button) {
    // Any button other than left and right maps to the middle button.
    return button == mbLeft ? VK_LBUTTON : button == mbRight ? VK_RBUTTON : VK_MBUTTON;
}

// The key flags of a mouse message: the buttons held now and Shift and Ctrl.
WPARAM MouseKeys(TShiftState shift) {
    WPARAM keys = 0;
    // Button bits come from the simulated key state, which callers set first: a down message then
    // includes its own button and an up message leaves it out.
    if (GetKeyState(VK_LBUTTON) < 0) keys |= MK_LBUTTON;
    if (GetKeyState(VK_RBUTTON) < 0) keys |= MK_RBUTTON;
    if (GetKeyState(VK_MBUTTON) < 0) keys |= MK_MBUTTON;
    if (shift.Contains(ssShift)) keys |= MK_SHIFT;
    if (shift.Contains(ssCtrl)) keys |= MK_CONTROL;
    return keys;
}

}  // namespace

// The point is in the control's client coordinates. Both message tables are indexed by the
// button's value, so their order must follow TMouseButton: left, right, middle.
void TTestDriver::MouseDownAt(TControl& control, TPoint point, TMouseButton button, TShiftState shift) {
    RequireUsable(control);
    SetCursorPos(control.ClientToScreen(point));
    SetKeyState(ButtonKey(button), true);
    const UINT messages[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    UINT message = messages[button];
    // ssDouble turns a down into the matching double-click message, relying on each button's down
    // and double-click messages lying the same distance apart.
    if (shift.Contains(ssDouble)) message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    Deliver(control, message, MouseKeys(shift), MakeLParam(point.X, point.Y));
    Application->ProcessMessages();
}

// No usability check is made here or in MouseUpAt, unlike MouseDownAt.
void TTestDriver::MouseMoveTo(TControl& control, TPoint point, TShiftState shift) {
    SetCursorPos(control.ClientToScreen(point));
    Deliver(control, WM_MOUSEMOVE, MouseKeys(shift), MakeLParam(point.X, point.Y));
    Application->ProcessMessages();
}

void TTestDriver::MouseUpAt(TControl& control, TPoint point, TMouseButton button, TShiftState shift) {
    SetCursorPos(control.ClientToScreen(point));
    // The key state is cleared before the message so MouseKeys no longer reports the released
    // button.
    SetKeyState(ButtonKey(button), false);
    const UINT messages[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    Deliver(control, messages[button], MouseKeys(shift), MakeLParam(point.X, point.Y));
    Application->ProcessMessages();
}

void TTestDriver::SendKey(int key, TShiftState shift) {
    // Falls back to the active form's window when no window has the focus; with neither, it
    // throws.
    HWND target = GetFocus();
    if (!target) {
        TCustomForm* form = Screen->ActiveForm();
        if (!form) throw EModalDriverFailure("No window has the focus for a key");
        target = form->Handle();
    }
    // The modifiers are keys of their own, so that a control that acts on
    // Shift's own key-down (a grid starting to extend its selection) sees it.
    std::vector<int> keys;
    const std::pair<TShiftStateFlag, int> modifiers[] = {{ssShift, VK_SHIFT}, {ssCtrl, VK_CONTROL}, {ssAlt, VK_MENU}};
    for (auto [flag, vk] : modifiers)
        if (shift.Contains(flag)) keys.push_back(vk);
    // The key goes last, e.g. {ssShift, ssCtrl} with 'A' presses Shift, Ctrl, A and releases A,
    // Ctrl, Shift.
    keys.push_back(key);
    PressKeysTogether(target, keys);
}

// Presses every key in the given order, then releases them from last to first.
void TTestDriver::PressKeysTogether(HWND target, std::span<const int> keys) {
    auto press = [target](int vk, bool down) {
        // Alt is read before this key's own state changes, so Alt itself and any key pressed or
        // released while Alt is down go as system-key messages; for Alt then F, all four messages
        // are WM_SYS ones.
        const bool alt = vk == VK_MENU || GetKeyState(VK_MENU) < 0;
        SetKeyState(vk, down);
        // The key state still changes when the target window is gone, so the releases keep the
        // state consistent after a key closed the window.
        if (!IsWindow(target)) return;
        const UINT message = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
        PostMessage(target, message, static_cast<WPARAM>(vk), static_cast<LPARAM>(down ? 1 : 0xC0000001));
        // What the key posted in turn (a caret's placement, a notice) runs now.
        Application->ProcessMessages();
    };
    // down counts the keys pressed so far, then counts back down while releasing.
    std::size_t down = 0;
    try {
        for (; down < keys.size(); ++down) press(keys[down], true);
        for (; down > 0; --down) press(keys[down - 1], false);
    } catch (...) {
        // Every key in the list is marked up, pressed or not, so no key stays held after a failed
        // step.
        for (int vk : keys) SetKeyState(vk, false);
        throw;
    }
}

void TTestDriver::TypeInto(TWinControl& control, const std::string& text) {
    RequireUsable(control);
    // Pumping after the focus change lets it be handled before the first key arrives.
    if (!control.Focused()) control.SetFocus();
    Application->ProcessMessages();
    // A character's own handling may end the form (a procedure bound to the
    // change that closes or destroys it, an Enter on its default button): the
    // rest of the text then reaches it no more, as a person's typing does
    // not reach a window that went.
    TCustomForm* form = GetParentForm(&control);
    std::optional<TGoneWatch> watch;
    // The watch exists only when the control sits on a form; otherwise nothing stops the typing
    // early.
    if (form) watch.emplace(*form);
    for (char c : text) {
        // Typing stops once the form was destroyed, hidden or given a modal result; Gone() is
        // tested first so a freed form is never touched.
        if (form && (watch->Gone() || !form->IsShowing() || form->ModalResult() != mrNone)) break;
        // Letters go as key codes: lower case as the upper-case code alone, upper case with Shift;
        // digits and the space use their own character as the key code.
        if (c >= 'a' && c <= 'z') {
            SendKey(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            SendKey(c, {ssShift});
        } else if ((c >= '0' && c <= '9') || c == ' ') {
            SendKey(c);
        } else {
            // A character without a key of its own arrives as the character alone.
            PostMessage(GetFocus(), WM_CHAR, static_cast<unsigned char>(c), 1);
            Application->ProcessMessages();
        }
    }
}

void TTestDriver::PickItemOf(TControl& control, int index) {
    RequireUsable(control);
    auto* window = dynamic_cast<TWinControl*>(&control);
    // Only a windowed control can take CM_PICKITEM, which carries the index in wParam.
    if (!window) throw EModalDriverFailure(Format("%s has no items to pick", {control.Name()}));
    // The control is focused first if it can be, except a radio group, which is left without the
    // focus.
    if (window->CanFocus() && !window->Focused() && !dynamic_cast<TCustomRadioGroup*>(window)) window->SetFocus();
    Deliver(control, CM_PICKITEM, static_cast<WPARAM>(index), 0);
    Application->ProcessMessages();
}

void TTestDriver::ClickColumnOf(TControl& control, int column) {
    RequireUsable(control);
    // Sends the column index in wParam; unlike PickItemOf there is no focus change and a
    // window-less control is accepted.
    Deliver(control, CM_HEADERCLICK, static_cast<WPARAM>(column), 0);
    Application->ProcessMessages();
}

}  // namespace wcl
