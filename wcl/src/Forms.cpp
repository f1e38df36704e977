/*
 * Runs forms, the application message loop and the screen's list of forms. TScreen keeps forms in
 * z-order with the front form first, and tracks the active form; activation and deactivation go to
 * forms as CM_ACTIVATE and CM_DEACTIVATE messages. TCustomForm handles showing, hiding, closing,
 * focus moves between its controls, and modal display. Modal display runs its own loop over
 * TApplication::HandleMessage until a modal result is set. When no message is waiting,
 * TApplication asks the installed modal driver for more work, or else cancels the modal form or
 * ends the program. EModalDriverFailure is rethrown by every handler here, so it always reaches
 * the caller of the loop. One static object creates Screen before Application and destroys them in
 * reverse order.
 */
#include <wcl/Forms.h>

#include <algorithm>

#include <wcl/ClassBuilder.h>
#include <wcl/Dialogs.h>
#include <wcl/Exception.h>
#include <wcl/FormReader.h>
#include <wcl/Painting.h>
#include <wcl/SysUtils.h>

namespace wcl {

// Each specialisation builds its type description once, on first call, and returns that same
// object afterwards.
template <>
const TTypeInfo& TypeInfo<TPosition>() {
    static const TTypeInfo t = TTypeInfo::Enumeration(
        "TPosition", {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly", "poScreenCenter",
                      "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<TWindowState>() {
    static const TTypeInfo t = TTypeInfo::Enumeration("TWindowState", {"wsNormal", "wsMinimized", "wsMaximized"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<TBorderIcon>() {
    static const TTypeInfo t =
        TTypeInfo::Enumeration("TBorderIcon", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<TBorderIcons>() {
    // The set type is built over the TBorderIcon enumeration declared just above.
    static const TTypeInfo t = TTypeInfo::Set("TBorderIcons", TypeInfo<TBorderIcon>());
    return t;
}
template <>
const TTypeInfo& TypeInfo<TFormStyle>() {
    static const TTypeInfo t =
        TTypeInfo::Enumeration("TFormStyle", {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<TCloseEvent>() {
    static const TTypeInfo t = TTypeInfo::Method("TCloseEvent");
    return t;
}

// ---- the modal driver

namespace {
// When no driver is installed, Idle ends a modal loop as cancelled, or terminates the application.
TModalDriver* modalDriver = nullptr;
}

TModalDriver::~TModalDriver() = default;
EModalDriverFailure::~EModalDriverFailure() = default;

// The new driver is installed and the previous one is returned, so a caller can put the old driver
// back later.
TModalDriver* SetModalDriver(TModalDriver* driver) {
    std::swap(modalDriver, driver);
    return driver;
}

TModalDriver* GetModalDriver() { return modalDriver; }

// ---- TCustomForm

const TClassInfo& TCustomForm::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TCustomForm>("TCustomForm", TWinControl::StaticClassInfo())
            .Declare("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl)
            .Declare("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
            .Declare("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle)
            .Declare("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle)
            .Declare("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview)
            .Declare("Position", &TCustomForm::Position, &TCustomForm::SetPosition)
            .Declare("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState)
            .DeclareEvent("OnActivate", &TCustomForm::OnActivate)
            .DeclareEvent("OnClose", &TCustomForm::OnClose)
            .DeclareEvent("OnCloseQuery", &TCustomForm::OnCloseQuery)
            .DeclareEvent("OnCreate", &TCustomForm::OnCreate)
            .DeclareEvent("OnDeactivate", &TCustomForm::OnDeactivate)
            .DeclareEvent("OnDestroy", &TCustomForm::OnDestroy)
            .DeclareEvent("OnHide", &TCustomForm::OnHide)
            .DeclareEvent("OnShow", &TCustomForm::OnShow));
    return info;
}
WCL_CLASS_INFO_OF(TCustomForm)

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
    // Forms start hidden at 320 by 240 in the button-face colour. Each is put at the front of the
    // screen's list.
    SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
    visible_ = false;
    SetBounds(0, 0, 320, 240);
    SetColor(clBtnFace);
    SetParentFont(false);
    if (Screen) Screen->AddForm(*this);
}

// Clears any pointer that Screen or Application still holds to this form, so neither is left
// pointing at a freed form.
TCustomForm::~TCustomForm() {
    Destroying();
    if (Screen) {
        if (Screen->activeForm_ == this) Screen->activeForm_ = nullptr;
        Screen->RemoveForm(*this);
    }
    if (Application) {
        if (Application->mainForm_ == this) Application->mainForm_ = nullptr;
        std::erase(Application->modalForms_, this);
    }
}

void TCustomForm::BeforeDestruction() {
    TWinControl::BeforeDestruction();
    if (Visible()) {
        // Gone without OnHide: its handlers must not run on a form being destroyed.
        visible_ = false;
        UpdateShowing();
        if (Screen && Screen->activeForm_ == this) Screen->SetActiveForm(nullptr);
    }
    // Errors from OnDestroy are reported rather than thrown, so destruction always goes on.
    try {
        DoDestroy();
    } catch (...) {
        Application->HandleException(this);
    }
}

// The layout is found by class name, and EResNotFound is thrown if it is missing. OnCreate runs
// only after the layout is read, so handlers see the loaded properties.
void TCustomForm::CreateFromLayout(const Module& module) {
    auto layout = module.FindLayoutText(ClassName());
    if (!layout) throw EResNotFound(Format("Resource %s not found", {ClassName()}));
    ReadComponentFromText(layout->text, *this, layout->fileName, layout->firstLine);
    DoCreate();
}

// Unlike CreateFromLayout, this does not fire OnCreate.
void TCustomForm::ReadLayout(std::string_view layoutText) { ReadComponentFromText(layoutText, *this); }

void TCustomForm::DoCreate() {
    try {
        OnCreate(this);
    } catch (const EModalDriverFailure&) {
        throw;
    } catch (...) {
        Application->HandleException(this);
    }
}

void TCustomForm::DoDestroy() { OnDestroy(this); }

void TCustomForm::DoShow() { OnShow(this); }

void TCustomForm::DoHide() { OnHide(this); }

void TCustomForm::Activate() { OnActivate(this); }

void TCustomForm::Deactivate() { OnDeactivate(this); }

void TCustomForm::DoClose(TCloseAction& action) { OnClose(this, action); }

void TCustomForm::Loaded() { TWinControl::Loaded(); }

void TCustomForm::Notification(TComponent& component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation != opRemove) return;
    // Cleared so the form never keeps a pointer to a component being removed.
    if (activeControl_ == &component) activeControl_ = nullptr;
    if (focusedControl_ == &component) focusedControl_ = nullptr;
    if (lastFocusedControl_ == &component) lastFocusedControl_ = nullptr;
}

void TCustomForm::SetActiveControl(TWinControl* control) {
    if (activeControl_ == control) return;
    bool loading = ComponentState().Contains(csLoading);
    // While the form is loading, the CanFocus check is skipped and the window focus is not moved,
    // because the control may not be showing yet.
    if (control && (control == this || GetParentForm(control) != this || (!loading && !control->CanFocus())))
        throw EInvalidOperation("Cannot focus a disabled or invisible window");
    activeControl_ = control;
    if (!loading && active_) SetWindowFocus();
}

void TCustomForm::FocusControl(TWinControl* control) {
    bool wasActive = active_;
    SetActiveControl(control);
    // Activates the form as well if it was not already active.
    if (!wasActive) SetFocus();
}

void TCustomForm::DefocusControl(TWinControl* control, bool removing) {
    if (!control) return;
    // When a control that holds the focus is removed, the focus record climbs to its parent, so
    // the focus walk never starts inside the removed control.
    if (removing && control->ContainsControl(focusedControl_)) focusedControl_ = control->Parent();
    if (control->ContainsControl(activeControl_)) SetActiveControl(nullptr);
}

void TCustomForm::SetFocus() {
    if (active_) return;
    if (!(Visible() && Enabled())) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    Screen->SetActiveForm(this);
}

bool TCustomForm::CanFocus() const { return TWinControl::CanFocus(); }

void TCustomForm::SetWindowFocus() {
    TWinControl* target = activeControl_ ? activeControl_ : this;
    wcl::SetFocus(target->Handle());
}

bool TCustomForm::SendFocusMessage(TWinControl& control, UINT message) {
    int count = focusCount_;
    TMessage m{message, 0, 0, 0};
    control.MainWndProc(m);
    // SetFocusedControl raises focusCount_ on every call. If the count changed, a handler for this
    // message moved the focus itself, and the caller's walk must stop.
    return focusCount_ == count;
}

bool TCustomForm::SetFocusedControl(TWinControl* control) {
    ++focusCount_;
    activeControl_ = control != this ? control : nullptr;
    // csFocusing blocks re-entry for the same control. The Clear object removes the flag on every
    // way out, exceptions included.
    if (control->ControlState().Contains(csFocusing)) return false;
    control->ControlStateInclude(csFocusing);
    struct Clear {
        TWinControl* c;
        ~Clear() { c->ControlStateExclude(csFocusing); }
    } clear{control};
    if (Screen->activeForm_ != this) Screen->SetActiveForm(this);
    if (!focusedControl_) focusedControl_ = this;
    if (focusedControl_ != control) {
        // Leave every control that does not hold the new one, innermost first;
        // then enter from the outside in. A handler that moves the focus
        // elsewhere ends the walk.
        while (focusedControl_ && !focusedControl_->ContainsControl(control)) {
            TWinControl* leaving = focusedControl_;
            focusedControl_ = focusedControl_->Parent();
            if (!SendFocusMessage(*leaving, CM_EXIT)) return false;
        }
        while (focusedControl_ != control) {
            TWinControl* entering = control;
            while (entering->Parent() != focusedControl_) entering = entering->Parent();
            focusedControl_ = entering;
            if (!SendFocusMessage(*entering, CM_ENTER)) return false;
        }
        // The new control travels in LParam.
        Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control));
    }
    lastFocusedControl_ = control;
    return true;
}

void TCustomForm::PlaceOnShow() {
    auto centerOn = [this](int left, int top, int width, int height) {
        // Integer division centres the form. For example, 320 by 240 on a 1920 by 1080 screen
        // lands at (800,420).
        SetBounds(left + (width - Width()) / 2, top + (height - Height()) / 2, Width(), Height());
    };
    auto centerOnForm = [&](TCustomForm* form) {
        // When there is no other form to centre on, the form is centred on the screen instead.
        if (form && form != this)
            centerOn(form->Left(), form->Top(), form->Width(), form->Height());
        else
            centerOn(0, 0, Screen->Width(), Screen->Height());
    };
    switch (position_) {
        case poScreenCenter:
        case poDesktopCenter: centerOn(0, 0, Screen->Width(), Screen->Height()); break;
        case poMainFormCenter: centerOnForm(Application->MainForm()); break;
        case poOwnerFormCenter: {
            auto* owner = dynamic_cast<TCustomForm*>(Owner());
            centerOnForm(owner ? owner : Application->MainForm());
            break;
        }
        // For the other positions, the current bounds are left as they are.
        default: break;
    }
}

void TCustomForm::VisibleChanged() {
    TWinControl::VisibleChanged();
    // A form being destroyed only passes the change to its base class; BeforeDestruction has
    // already dealt with its activation.
    if (ComponentState().Contains(csDestroying)) return;
    if (Visible()) {
        formState_.Include(fsVisible);
        PlaceOnShow();
        HandleNeeded();
        try {
            DoShow();
        } catch (const EModalDriverFailure&) {
            throw;
        } catch (...) {
            Application->HandleException(this);
        }
        // An OnShow handler may have hidden the form again.
        if (!Visible()) return;
        Screen->MoveToFront(*this);
        // Only a form whose window is enabled becomes active. A modal form elsewhere keeps the
        // other windows disabled.
        if (Enabled() && IsWindowEnabled(Handle())) Screen->SetActiveForm(this);
    } else {
        formState_.Exclude(fsVisible);
        try {
            DoHide();
        } catch (const EModalDriverFailure&) {
            throw;
        } catch (...) {
            Application->HandleException(this);
        }
        if (Screen->activeForm_ == this) {
            TCustomForm* next = nullptr;
            // The first entry in the list is the front form, so the frontmost usable form takes
            // over activation.
            for (TCustomForm* f : Screen->forms_)
                if (f != this && f->Visible() && f->Enabled() && f->HandleAllocated() && IsWindowEnabled(f->Handle())) {
                    next = f;
                    break;
                }
            Screen->SetActiveForm(next);
        }
    }
}

void TCustomForm::SetBorderStyle(TFormBorderStyle style) {
    if (borderStyle_ == style) return;
    borderStyle_ = style;
    FrameChanged();
}

// Insets are returned as left, top, right and bottom, with the caption added to the top. A frame
// of 4 and a caption of 23 give {4,27,4,4}; bsNone gives all zeros.
TRect FormFrameInsets(TFormBorderStyle style) {
    if (style == bsNone) return {};
    bool sizeable = style == bsSizeable || style == bsSizeToolWin;
    bool tool = style == bsToolWindow || style == bsSizeToolWin;
    int frame = GetSystemMetrics(sizeable ? SM_CXFRAME : SM_CXDLGFRAME);
    int caption = GetSystemMetrics(tool ? SM_CYSMCAPTION : SM_CYCAPTION);
    return {frame, frame + caption, frame, frame};
}

TRect TCustomForm::FrameInsets() const { return FormFrameInsets(borderStyle_); }

void TCustomForm::BringToFront() {
    Screen->MoveToFront(*this);
    if (Visible() && Enabled() && IsWindowEnabled(Handle())) Screen->SetActiveForm(this);
}

TModalResult TCustomForm::ShowModal() {
    if (Visible() || !Enabled() || formState_.Contains(fsModal) || formStyle_ == fsMDIChild)
        throw EInvalidOperation("Cannot make a visible window modal");
    // Any mouse capture is cancelled and released before the modal loop starts.
    if (HWND capture = GetCapture()) {
        SendMessage(capture, WM_CANCELMODE);
        ReleaseCapture();
    }
    formState_.Include(fsModal);
    TCustomForm* previousActive = Screen->ActiveForm();
    // The other forms take no input while this one is modal.
    std::vector<HWND> disabled;
    // Only windows that this call itself disables are recorded, so restore re-enables those and no
    // others.
    for (TCustomForm* f : Screen->forms_)
        if (f != this && f->Visible() && f->HandleAllocated() && IsWindowEnabled(f->Handle())) {
            disabled.push_back(f->Handle());
            EnableWindow(f->Handle(), false);
        }
    Application->modalForms_.push_back(this);
    // Clears any cancellation left over from an earlier modal run of this form.
    idleCancelled_ = false;
    auto restore = [&] {
        std::erase(Application->modalForms_, this);
        for (HWND w : disabled) EnableWindow(w, true);
        // The previously active form gets activation back only if it is still on the screen's list
        // and still visible.
        if (previousActive && previousActive != this && previousActive->Visible() &&
            std::find(Screen->forms_.begin(), Screen->forms_.end(), previousActive) != Screen->forms_.end())
            Screen->SetActiveForm(previousActive);
        formState_.Exclude(fsModal);
    };
    TModalResult result = mrNone;
    try {
        Show();
        try {
            modalResult_ = mrNone;
            do {
                Application->HandleMessage();
                if (Application->Terminated()) {
                    modalResult_ = mrCancel;
                } else if (modalResult_ != mrNone) {
                    // CloseModal sets the result back to mrNone when OnCloseQuery or OnClose
                    // refuses, and the loop then goes on.
                    CloseModal();
                    // Nothing is left to do that could close the form later.
                    if (modalResult_ == mrNone && idleCancelled_) modalResult_ = mrCancel;
                }
            } while (modalResult_ == mrNone);
            result = modalResult_;
            if (Screen->activeForm_ == this) Screen->SetActiveForm(nullptr);
        } catch (...) {
            Hide();
            throw;
        }
        // The form is hidden on both paths, before restore re-enables the other forms.
        Hide();
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return result;
}

void TCustomForm::CloseModal() {
    try {
        TCloseAction action = caNone;
        if (CloseQuery()) {
            action = caHide;
            DoClose(action);
        }
        // When the close is refused, the dialog stays open. Any other close action leaves the
        // modal result in place.
        if (action == caNone) modalResult_ = mrNone;
    } catch (const EModalDriverFailure&) {
        throw;
    } catch (...) {
        // A failing close handler also keeps the dialog open.
        modalResult_ = mrNone;
        Application->HandleException(this);
    }
}

bool TCustomForm::CloseQuery() {
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close() {
    // A modal form only sets mrCancel. The modal loop then runs the close query through
    // CloseModal.
    if (formState_.Contains(fsModal)) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone) return;
    // Unless OnClose set caNone, closing the main form ends the application, whatever action was
    // chosen.
    if (Application->MainForm() == this)
        Application->Terminate();
    else if (action == caHide)
        Hide();
    else if (action == caMinimize)
        windowState_ = wsMinimized;
    else
        Release();
}

void TCustomForm::Release() { PostMessage(Handle(), CM_RELEASE); }

void TCustomForm::WndProc(TMessage& message) {
    switch (message.Msg) {
        case WM_CLOSE: Close(); break;
        case CM_RELEASE:
            // A form that nobody owns belongs to its holder, who frees it.
            if (Owner())
                Free();
            else
                Hide();
            break;
        case CM_ACTIVATE: Activate(); break;
        case CM_DIALOGKEY:
            // Tab moves through the tab order, the arrow keys among the
            // controls beside the active one; other keys go to the controls.
            if (GetKeyState(VK_MENU) >= 0) {
                auto key = static_cast<int>(message.WParam);
                if (key == VK_TAB && GetKeyState(VK_CONTROL) >= 0) {
                    // Shift reverses the Tab direction.
                    SelectNext(activeControl_, GetKeyState(VK_SHIFT) >= 0, true);
                    message.Result = 1;
                    return;
                }
                if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) {
                    if (activeControl_ && activeControl_->Parent()) {
                        activeControl_->Parent()->SelectNext(activeControl_, key == VK_RIGHT || key == VK_DOWN, false);
                        message.Result = 1;
                    }
                    // Arrow keys never reach the base handler, even when there is no active
                    // control to move from.
                    return;
                }
            }
            TWinControl::WndProc(message);
            break;
        case CM_DEACTIVATE: Deactivate(); break;
        default: TWinControl::WndProc(message); break;
    }
}

// ---- TForm

const TClassInfo& TForm::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TForm>("TForm", TCustomForm::StaticClassInfo())
            .Publish({"ActiveControl", "Align", "Anchors", "AutoSize", "BorderIcons", "BorderStyle", "BorderWidth",
                      "Caption", "ClientHeight", "ClientWidth", "Color", "Constraints", "Enabled", "Font", "FormStyle",
                      "KeyPreview", "ParentFont", "PopupMenu", "Position", "ShowHint", "Visible", "WindowState",
                      "OnActivate", "OnClick", "OnClose", "OnCloseQuery", "OnCreate", "OnDblClick", "OnDeactivate",
                      "OnDestroy", "OnHide", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove",
                      "OnMouseUp", "OnMouseWheelDown", "OnMouseWheelUp", "OnResize", "OnShow"})
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TForm)

// ---- TApplication

const TClassInfo& TApplication::StaticClassInfo() {
    static const TClassInfo info(TClassDef<TApplication>("TApplication", TComponent::StaticClassInfo()));
    return info;
}
WCL_CLASS_INFO_OF(TApplication)

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

TApplication::~TApplication() {
    // Owned components are destroyed before the helper window is freed.
    DestroyComponents();
    if (ownHandle_) DeallocateHWnd(ownHandle_);
}

HWND TApplication::Handle() {
    // A handle set through SetHandle takes priority. Otherwise a hidden window whose procedure
    // ignores every message is made on first use.
    if (handle_) return handle_;
    if (!ownHandle_) ownHandle_ = AllocateHWnd([](TMessage&) {});
    return ownHandle_;
}

void TApplication::SetHandle(HWND window) { handle_ = window; }

void TApplication::Notification(TComponent& component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && mainForm_ == &component) mainForm_ = nullptr;
}

void TApplication::Run() {
    // Without a main form, Run returns at once.
    if (!mainForm_) return;
    mainForm_->Show();
    while (!terminated_) {
        try {
            HandleMessage();
        } catch (const EModalDriverFailure&) {
            throw;
        } catch (...) {
            HandleException(this);
        }
    }
}

void TApplication::Terminate() {
    // The quit message is posted only once. When it arrives, ProcessMessage sets terminated_ as
    // well.
    if (!terminated_) PostQuitMessage(0);
    terminated_ = true;
}

void TApplication::ProcessMessages() {
    // Drains both posted messages and pending paints, and never calls Idle.
    while (ProcessMessage()) {
    }
}

void TApplication::HandleMessage() {
    // Handles one message or one paint, and calls Idle only when neither is waiting.
    if (!ProcessMessage()) Idle();
}

bool TApplication::IsKeyMessage(const TMsg& message) {
    if (message.Message < WM_KEYFIRST || message.Message > WM_KEYLAST) return false;
    TWinControl* control = FindControl(message.Wnd);
    if (!control) return false;
    // A key message goes first to its control as the matching CN_ message. A non-zero result means
    // the control handled it, and then it is neither translated nor dispatched.
    TMessage m{CN_BASE + message.Message, message.WParam, message.LParam, 0};
    control->MainWndProc(m);
    return m.Result != 0;
}

bool TApplication::PaintNextWindow() {
    // As the window system does once the queue is empty: WM_PAINT for the
    // first shown window that has an area waiting.
    for (void* window : WindowsNeedingPaint()) {
        if (!IsWindow(window) || !IsWindowVisible(window)) continue;
        try {
            SendMessage(window, WM_PAINT);
        } catch (const EModalDriverFailure&) {
            throw;
        } catch (...) {
            HandleException(this);
        }
        // A handler that paints nothing must not bring the same message back
        // for ever.
        ValidateWindowArea(window, nullptr);
        // At most one window is painted per call, so ProcessMessage reports work done and is
        // called again.
        return true;
    }
    return false;
}

bool TApplication::ProcessMessage() {
    TMsg message;
    // Returns false only when no message is queued and no window is waiting for paint.
    if (!PeekMessage(message, true)) return PaintNextWindow();
    if (message.Message == WM_QUIT) {
        terminated_ = true;
        return true;
    }
    try {
        if (!IsKeyMessage(message)) {
            TranslateMessage(message);
            DispatchMessage(message);
        }
    } catch (const EModalDriverFailure&) {
        throw;
    } catch (...) {
        HandleException(this);
    }
    return true;
}

void TApplication::Idle() {
    TCustomForm* modal = modalForms_.empty() ? nullptr : modalForms_.back();
    // A driver that returns true has supplied more input, and the loop continues.
    if (modalDriver && modalDriver->Idle(modal)) return;
    // Nothing can come that would end the loop: it ends as cancelled.
    if (modal) {
        modal->idleCancelled_ = true;
        modal->SetModalResult(mrCancel);
    } else {
        Terminate();
    }
}

void TApplication::HandleException(TObject* sender) {
    // Must be called from inside a catch block, because the bare throw rethrows the exception
    // currently being handled.
    if (HWND capture = GetCapture()) SendMessage(capture, WM_CANCELMODE);
    try {
        throw;
    } catch (const EModalDriverFailure&) {
        throw;
    } catch (const EAbort&) {
        // The silent abort is shown to nobody.
    } catch (const std::exception& error) {
        if (OnException)
            OnException(sender, error);
        else
            ShowException(error);
    } catch (...) {
        ShowException(Exception("Unknown exception"));
    }
}

void TApplication::ShowException(const std::exception& error) {
    std::string message = error.what();
    // A period is added unless the last character sorts at or below '.'. So "File not found" gains
    // one, while "Done." and "Stop!" stay as they are.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
    MessageDlg(message, mtError, {mbOK});
}

// ---- TScreen

const TClassInfo& TScreen::StaticClassInfo() {
    static const TClassInfo info(TClassDef<TScreen>("TScreen", TComponent::StaticClassInfo()));
    return info;
}
WCL_CLASS_INFO_OF(TScreen)

TScreen::TScreen(TComponent* owner) : TComponent(owner) {}

TScreen::~TScreen() = default;

TWinControl* TScreen::ActiveControl() const { return activeForm_ ? activeForm_->ActiveControl() : nullptr; }

TCustomForm* TScreen::Forms(int index) const {
    // Indices outside the list throw EListError.
    if (index < 0 || index >= FormCount()) throw EListError(Format("List index out of bounds (%d)", {index}));
    return forms_[static_cast<std::size_t>(index)];
}

// New forms go to index 0, the front. MoveToFront removes a form and adds it again to bring it
// there.
void TScreen::AddForm(TCustomForm& form) { forms_.insert(forms_.begin(), &form); }

void TScreen::RemoveForm(TCustomForm& form) { std::erase(forms_, &form); }

void TScreen::MoveToFront(TCustomForm& form) {
    RemoveForm(form);
    AddForm(form);
}

void TScreen::SetActiveForm(TCustomForm* form) {
    if (activeForm_ == form) return;
    TCustomForm* old = activeForm_;
    activeForm_ = form;
    // The old form is marked inactive before its CM_DEACTIVATE handler runs.
    if (old) {
        old->active_ = false;
        TMessage m{CM_DEACTIVATE, 0, 0, 0};
        old->MainWndProc(m);
    }
    if (activeForm_ != form) return;  // a handler moved on
    if (!form) {
        // With no form active, the window focus is dropped only if it sat inside the old form.
        if (old && old->HandleAllocated() && GetFocus() && IsChild(old->Handle(), GetFocus())) wcl::SetFocus(nullptr);
        return;
    }
    MoveToFront(*form);
    form->active_ = true;
    // A form that is activated with no active control gets the first control that FindNextControl
    // returns.
    if (!form->activeControl_ && !form->ComponentState().Contains(csLoading)) {
        TWinControl* first = form->FindNextControl(nullptr, true, true, false);
        if (first) form->activeControl_ = first;
    }
    TMessage m{CM_ACTIVATE, 0, 0, 0};
    form->MainWndProc(m);
    // Focus moves only if no activation handler switched forms or deactivated this one.
    if (activeForm_ == form && form->active_) form->SetWindowFocus();
}

// ---- the process-wide objects

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

// Owns the process-wide Screen and Application and sets the global pointers to them. The
// application is destroyed first, so the forms it owns can still remove themselves from Screen.
struct Globals {
    TComponentPtr<TScreen> screen;
    TComponentPtr<TApplication> application;
    Globals() {
        // The message state must outlive the forms that the application still
        // owns when the library ends: touching it here makes it older.
        (void)PendingMessageCount();
        screen = MakeComponent<TScreen>();
        Screen = screen.get();
        application = MakeComponent<TApplication>();
        Application = application.get();
    }
    ~Globals() {
        application.reset();
        Application = nullptr;
        screen.reset();
        Screen = nullptr;
    }
};

// This single static instance creates both objects during static initialisation.
Globals globals;

}  // namespace

}  // namespace wcl
