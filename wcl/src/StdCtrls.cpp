/*
 * Implements the button-like controls and the group box: each class's registration with its
 * declared and published properties, plus their message handling. TButtonControl turns a mouse or
 * space-key press followed by a release into ButtonClicked, and answers accelerator characters by
 * focusing and clicking. TButton adds Enter and Escape handling through its default and cancel
 * flags, and hands its ModalResult to the parent form when clicked. Check boxes and radio buttons
 * change through setters that repaint and fire Click unless clicks are disabled; checking a radio
 * button unchecks the radio buttons that share its parent.
 */
#include <wcl/StdCtrls.h>

#include <wcl/ClassBuilder.h>
#include <wcl/Exception.h>
#include <wcl/Forms.h>

namespace wcl {

template <>
const TTypeInfo& TypeInfo<TCheckBoxState>() {
    static const TTypeInfo t = TTypeInfo::Enumeration("TCheckBoxState", {"cbUnchecked", "cbChecked", "cbGrayed"});
    return t;
}

// ---- TButtonControl

const TClassInfo& TButtonControl::StaticClassInfo() {
    // Only WordWrap is declared here; publishing and Creatable are left to the concrete classes.
    static const TClassInfo info(
        TClassDef<TButtonControl>("TButtonControl", TWinControl::StaticClassInfo())
            .Declare("WordWrap", &TButtonControl::WordWrap, &TButtonControl::SetWordWrap));
    return info;
}
WCL_CLASS_INFO_OF(TButtonControl)

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {
    SetControlStyle({csSetCaption, csDoubleClicks});
    SetTakesFocusOnClick(true);
}

// A click needs a press followed by a release. Mouse down or double-click sets pressed_, and mouse
// up clears it, clicking only if the release point is inside the client rectangle, so dragging off
// cancels the click. A space press clicks on release only if still pressed, and losing focus in
// between cancels it. Every other message goes to the base class.
void TButtonControl::DefaultHandler(TMessage& message) {
    switch (message.Msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: pressed_ = true; return;
        case WM_LBUTTONUP: {
            bool wasPressed = pressed_;
            pressed_ = false;
            if (wasPressed && ClientRect().Contains({GetXLParam(message.LParam), GetYLParam(message.LParam)}))
                ButtonClicked();
            return;
        }
        case WM_KEYDOWN:
            if (message.WParam == static_cast<WPARAM>(VK_SPACE)) pressed_ = true;
            return;
        case WM_KEYUP:
            if (message.WParam == static_cast<WPARAM>(VK_SPACE) && pressed_) {
                pressed_ = false;
                ButtonClicked();
            }
            return;
        case WM_KILLFOCUS: pressed_ = false; return;
        default: TWinControl::DefaultHandler(message); return;
    }
}

void TButtonControl::WndProc(TMessage& message) {
    // A character that is not this control's accelerator leaves Result unchanged and is not passed
    // to the base class.
    if (message.Msg == CM_DIALOGCHAR) {
        // The accelerator of a check box or radio button focuses it and clicks it.
        if (IsAccel(static_cast<char>(message.WParam), Caption()) && CanFocus()) {
            SetFocus();
            // The click fires only if SetFocus actually moved focus here.
            if (Focused()) ButtonClicked();
            message.Result = 1;
        }
        return;
    }
    TWinControl::WndProc(message);
}

// ---- TButton

const TClassInfo& TButton::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TButton>("TButton", TButtonControl::StaticClassInfo())
            .Declare("Cancel", &TButton::Cancel, &TButton::SetCancel)
            .Declare("Default", &TButton::Default, &TButton::SetDefault)
            .Declare("ModalResult", &TButton::ModalResult, &TButton::SetModalResult, &ModalResultTypeInfo())
            .Publish({"Anchors", "Cancel", "Caption", "Constraints", "Default", "Enabled", "Font", "ModalResult",
                      "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible",
                      "WordWrap", "OnClick", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown",
                      "OnMouseMove", "OnMouseUp"})
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TButton)

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
    // Default size is 75 by 25 pixels.
    SetBounds(0, 0, 75, 25);
    SetTabStop(true);
}

// The form's modal result is set before the base Click runs the click handlers. A button outside
// any form just clicks.
void TButton::Click() {
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
    TButtonControl::Click();
}

// When the form's active control is a button, only that button is active, so Enter goes to the
// focused button. Otherwise the Default flag decides. For example, with focus in an edit, the
// default button is active; with focus on another button, this one is not, even if it is the
// default.
bool TButton::IsActiveButton() const {
    TCustomForm* form = GetParentForm(this);
    TWinControl* focused = form ? form->ActiveControl() : nullptr;
    if (focused && dynamic_cast<TButton*>(focused)) return focused == this;
    return default_;
}

LRESULT TButton::DialogCode() const {
    return DLGC_BUTTON | (IsActiveButton() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
}

void TButton::WndProc(TMessage& message) {
    switch (message.Msg) {
        // Enter clicks the active button and Escape clicks a cancel button, but only with no shift
        // keys held and only if the button can take focus. Result 1 marks the key as handled.
        case CM_DIALOGKEY: {
            auto key = static_cast<int>(message.WParam);
            if (((key == VK_RETURN && IsActiveButton()) || (key == VK_ESCAPE && cancel_)) &&
                KeyDataToShiftState().Empty() && CanFocus()) {
                Click();
                message.Result = 1;
            }
            return;
        }
        case CM_DIALOGCHAR:
            // Unlike TButtonControl, a button's accelerator clicks it without moving focus.
            if (IsAccel(static_cast<char>(message.WParam), Caption()) && CanFocus()) {
                Click();
                message.Result = 1;
            }
            return;
        default: TButtonControl::WndProc(message); return;
    }
}

// ---- TCustomCheckBox

const TClassInfo& TCustomCheckBox::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TCustomCheckBox>("TCustomCheckBox", TButtonControl::StaticClassInfo())
            .Declare("Alignment", &TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment)
            .Declare("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed)
            .Declare("Checked", &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked)
            .Declare("State", &TCustomCheckBox::State, &TCustomCheckBox::SetState));
    return info;
}
WCL_CLASS_INFO_OF(TCustomCheckBox)

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner) {
    // Default size is 97 by 17 pixels.
    SetBounds(0, 0, 97, 17);
    SetTabStop(true);
}

// Setting the current state again does nothing and fires no Click.
void TCustomCheckBox::SetState(TCheckBoxState state) {
    if (state_ == state) return;
    state_ = state;
    Invalidate();
    if (!ClicksDisabled()) Click();
}

// Cycles unchecked, then grayed (only when AllowGrayed is set), then checked, then unchecked
// again.
void TCustomCheckBox::Toggle() {
    switch (state_) {
        case cbUnchecked: SetState(allowGrayed_ ? cbGrayed : cbChecked); break;
        case cbChecked: SetState(cbUnchecked); break;
        case cbGrayed: SetState(cbChecked); break;
    }
}

// ---- TRadioButton

const TClassInfo& TRadioButton::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TRadioButton>("TRadioButton", TButtonControl::StaticClassInfo())
            .Declare("Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment)
            .Declare("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked)
            .Publish({"Alignment", "Anchors", "Caption", "Checked", "Color", "Constraints", "Enabled", "Font",
                      "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop",
                      "Visible", "WordWrap", "OnClick", "OnDblClick", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress",
                      "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp"})
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TRadioButton)

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 113, 17); }

// The tab stop follows Checked, so within a group only the checked button is a tab stop. The group
// is every TRadioButton sharing this parent. Siblings are unchecked through SetChecked(false),
// which returns before clicking, so Click fires only for the button being checked.
void TRadioButton::SetChecked(bool checked) {
    if (checked_ == checked) return;
    checked_ = checked;
    SetTabStop(checked);
    Invalidate();
    if (!checked) return;
    if (Parent()) {
        for (int i = 0; i < Parent()->ControlCount(); ++i)
            if (auto* sibling = dynamic_cast<TRadioButton*>(Parent()->Controls(i)); sibling && sibling != this)
                sibling->SetChecked(false);
    }
    if (!ClicksDisabled()) Click();
}

// ---- TCustomGroupBox

const TClassInfo& TCustomGroupBox::StaticClassInfo() {
    static const TClassInfo info(TClassDef<TCustomGroupBox>("TCustomGroupBox", TCustomControl::StaticClassInfo()));
    return info;
}
WCL_CLASS_INFO_OF(TCustomGroupBox)

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner) {
    // csAcceptsControls lets the group box hold child controls.
    SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
    SetBounds(0, 0, 185, 105);
}

// The caption band is the font's absolute height plus 4, but at least 8: a font height of -12
// gives 16. The frame takes 2 pixels on the other sides.
TRect TCustomGroupBox::AdjustClientRect() const {
    // Inside the frame, below the caption line.
    TRect r = TCustomControl::AdjustClientRect();
    int captionHeight = std::max(8, std::abs(Font()->Height()) + 4);
    return {r.Left + 2, r.Top + captionHeight, r.Right - 2, r.Bottom - 2};
}

// ---- published classes

const TClassInfo& TCheckBox::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TCheckBox>("TCheckBox", TCustomCheckBox::StaticClassInfo())
            .Publish({"Alignment", "AllowGrayed", "Anchors", "Caption", "Checked", "Color", "Constraints", "Enabled",
                      "Font", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "State",
                      "TabOrder", "TabStop", "Visible", "WordWrap", "OnClick", "OnEnter", "OnExit", "OnKeyDown",
                      "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp"})
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TCheckBox)

const TClassInfo& TGroupBox::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TGroupBox>("TGroupBox", TCustomGroupBox::StaticClassInfo())
            .Publish({"Align", "Anchors", "Caption", "Color", "Constraints", "Enabled", "Font", "ParentColor",
                      "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible",
                      "OnClick", "OnDblClick", "OnEnter", "OnExit", "OnMouseDown", "OnMouseMove", "OnMouseUp"})
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TGroupBox)

}  // namespace wcl
