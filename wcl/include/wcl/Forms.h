#pragma once

// Forms, the application and the screen: showing forms, the modal loop,
// activation and focus within a form, the message loop with its exception
// sink, and the hook that decides what an idle modal loop does.

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <wcl/Controls.h>
#include <wcl/Resources.h>
#include <wcl/SystemMetrics.h>

namespace wcl {

enum TPosition : std::uint8_t {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TWindowState : std::uint8_t { wsNormal, wsMinimized, wsMaximized };
enum TBorderIcon : std::uint8_t { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TCloseAction : std::uint8_t { caNone, caHide, caFree, caMinimize };
enum TFormStyle : std::uint8_t { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TFormStateFlag : std::uint8_t { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = TSet<TFormStateFlag>;

using TCloseEvent = TEvent<TObject*, TCloseAction&>;

template <> WCL_API const TTypeInfo& TypeInfo<TPosition>();
template <> WCL_API const TTypeInfo& TypeInfo<TWindowState>();
template <> WCL_API const TTypeInfo& TypeInfo<TBorderIcon>();
template <> WCL_API const TTypeInfo& TypeInfo<TBorderIcons>();
template <> WCL_API const TTypeInfo& TypeInfo<TFormStyle>();
template <> WCL_API const TTypeInfo& TypeInfo<TCloseEvent>();

class WCL_API TCustomForm : public TWinControl {
    WCL_CLASS
public:
    // An empty form; a form class with a layout reads it in its own
    // constructor with CreateFromLayout.
    explicit TCustomForm(TComponent* owner);
    ~TCustomForm() override;

    // Reads the form's layout from module (Module::FindLayout of the class
    // name: the language module's replacement, else the module's own file),
    // then fires OnCreate. Raises EResNotFound "Resource %s not found" when
    // the module has no layout for the class.
    void CreateFromLayout(const Module& module);
    // Reads a layout text into this form (no OnCreate).
    void ReadLayout(std::string_view layoutText);

    TWinControl* ActiveControl() const { return activeControl_; }
    // Raises EInvalidOperation "Cannot focus a disabled or invisible window"
    // for a control that is not on this form or cannot take the focus.
    void SetActiveControl(TWinControl* control);
    // Makes control the active control and gives it the focus.
    void FocusControl(TWinControl* control);
    // Forgets control (and its children) as the active control.
    void DefocusControl(TWinControl* control, bool removing);
    // The focus arrived at control: OnExit and OnEnter run along the way.
    bool SetFocusedControl(TWinControl* control);
    bool Active() const { return active_; }

    // The frame and caption bar lie inside the bounds: they are the form's
    // non-client area (none for bsNone).
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons icons) { borderIcons_ = icons; }
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState state) { windowState_ = state; }
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle style) { formStyle_ = style; }
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool value) { keyPreview_ = value; }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    TFormState FormState() const { return formState_; }

    // Shows the form and runs a message loop until ModalResult is set (then
    // the close step: OnCloseQuery and OnClose may keep it open), hides it and
    // answers the modal result. Other forms are disabled meanwhile. Raises
    // EInvalidOperation "Cannot make a visible window modal" for a form that
    // is visible, disabled or modal already.
    TModalResult ShowModal();
    // A modal form: ModalResult := mrCancel. Any other: OnCloseQuery, OnClose,
    // then what the close action says (the main form ends the application).
    void Close();
    bool CloseQuery();
    // Frees the form once the messages waiting now have been handled.
    void Release();
    // Puts the form in front of the others and activates it when visible.
    void BringToFront();
    void SetFocus() override;
    bool CanFocus() const override;
    void WndProc(TMessage& message) override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    void BeforeDestruction() override;
    void Loaded() override;

protected:
    virtual void Activate();
    virtual void Deactivate();
    virtual void DoClose(TCloseAction& action);
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoCreate();
    virtual void DoDestroy();
    void CloseModal();
    bool IsTopLevelControl() const override { return true; }
    TRect FrameInsets() const override;
    void VisibleChanged() override;
    void Notification(TComponent& component, TOperation operation) override;

private:
    friend class TScreen;
    friend class TApplication;
    void SetWindowFocus();
    void PlaceOnShow();
    bool SendFocusMessage(TWinControl& control, UINT message);

    TWinControl* activeControl_ = nullptr;
    TWinControl* focusedControl_ = nullptr;
    TWinControl* lastFocusedControl_ = nullptr;
    bool active_ = false;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_{biSystemMenu, biMinimize, biMaximize};
    TPosition position_ = poDesigned;
    TWindowState windowState_ = wsNormal;
    TFormStyle formStyle_ = fsNormal;
    bool keyPreview_ = false;
    TModalResult modalResult_ = mrNone;
    TFormState formState_;
    // The idle loop cancelled this modal form for want of anything to do.
    bool idleCancelled_ = false;
    int focusCount_ = 0;
};

// The frame and caption bar of a form of style: its non-client area.
WCL_API TRect FormFrameInsets(TFormBorderStyle style);

// The form class that layouts name: TCustomForm with its properties published.
class WCL_API TForm : public TCustomForm {
    WCL_CLASS
public:
    explicit TForm(TComponent* owner) : TCustomForm(owner) {}
};

// Raised by a modal driver (the test driver) to end every modal loop at once:
// the exception sink passes it on instead of showing it.
class WCL_API EModalDriverFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    ~EModalDriverFailure() override;
};

// Decides what a message loop does when no message is waiting. Without a
// driver, or when the driver answers false, the innermost modal form ends
// with ModalResult mrCancel (outside a modal loop, the application ends):
// nothing ever waits for input that cannot come.
class WCL_API TModalDriver {
public:
    virtual ~TModalDriver();
    // modalForm is the innermost form in ShowModal, or null in the main loop.
    // Answer true after doing something (posting messages, changing state).
    virtual bool Idle(TCustomForm* modalForm) = 0;
};
// Installs the process-wide driver (null: none); answers the previous one.
WCL_API TModalDriver* SetModalDriver(TModalDriver* driver);
WCL_API TModalDriver* GetModalDriver();

using TExceptionEvent = TEvent<TObject*, const std::exception&>;

class WCL_API TApplication : public TComponent {
    WCL_CLASS
public:
    explicit TApplication(TComponent* owner);
    ~TApplication() override;

    // The application's window: the host's window when SetHandle gave one
    // (plug-ins own their forms by it), else a window of its own.
    HWND Handle();
    void SetHandle(HWND window);
    TCustomForm* MainForm() const { return mainForm_; }
    void SetMainForm(TCustomForm* form) { mainForm_ = form; }
    // Creates a form owned by the application; the first becomes the main form.
    template <class T>
    T* CreateForm() {
        T* form = Create<T>(*this);
        if (!mainForm_) mainForm_ = form;
        return form;
    }
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }

    // Shows the main form and handles messages until the application ends.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Starts afresh after Terminate (tests, a host that runs several loops).
    void ResetTerminated() { terminated_ = false; }
    // Handles every waiting message, and paints every shown window that has
    // an area waiting.
    void ProcessMessages();
    // Handles one waiting message (or paints a window once none waits), or
    // lets the modal driver act when there is nothing to do.
    void HandleMessage();
    bool ProcessMessage();
    // The exception sink, called inside a handler of the current exception:
    // the silent abort (EAbort) shows nothing; OnException gets the others
    // when set, else ShowException.
    void HandleException(TObject* sender);
    // The message in an error box (MessageDlg), with a full stop added as the
    // class library adds it.
    void ShowException(const std::exception& error);
    // The forms in ShowModal, innermost last.
    const std::vector<TCustomForm*>& ModalForms() const { return modalForms_; }

    TExceptionEvent OnException;

protected:
    void Notification(TComponent& component, TOperation operation) override;

private:
    friend class TCustomForm;
    void Idle();
    bool IsKeyMessage(const TMsg& message);
    bool PaintNextWindow();

    HWND handle_ = nullptr;
    HWND ownHandle_ = nullptr;
    TCustomForm* mainForm_ = nullptr;
    std::string title_;
    bool terminated_ = false;
    std::vector<TCustomForm*> modalForms_;
};

class WCL_API TScreen : public TComponent {
    WCL_CLASS
public:
    explicit TScreen(TComponent* owner);
    ~TScreen() override;

    TCustomForm* ActiveForm() const { return activeForm_; }
    // The active control of the active form.
    TWinControl* ActiveControl() const;
    int FormCount() const { return static_cast<int>(forms_.size()); }
    // The forms, the front one first.
    TCustomForm* Forms(int index) const;
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor) { cursor_ = cursor; }
    int Width() const { return GetSystemMetrics(SM_CXSCREEN); }
    int Height() const { return GetSystemMetrics(SM_CYSCREEN); }
    int PixelsPerInch() const { return 96; }

    // Makes form the active form (null: none): OnDeactivate of the old, then
    // OnActivate of the new, which takes the focus.
    void SetActiveForm(TCustomForm* form);

private:
    friend class TCustomForm;
    void AddForm(TCustomForm& form);
    void RemoveForm(TCustomForm& form);
    void MoveToFront(TCustomForm& form);

    std::vector<TCustomForm*> forms_;
    TCustomForm* activeForm_ = nullptr;
    TCursor cursor_ = crDefault;
};

// The process-wide application and screen, shared by the host and every plug-in.
extern WCL_API TApplication* Application;
extern WCL_API TScreen* Screen;

// Finds an owned component by name and class; null when missing or of another class.
template <class T>
T* FindComponentAs(const TComponent& owner, std::string_view name) {
    return dynamic_cast<T*>(owner.FindComponent(name));
}

}  // namespace wcl
