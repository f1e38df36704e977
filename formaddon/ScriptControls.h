#pragma once

// The element classes that scripts create by kind: the form, nine windowed
// controls and the static text. Each windowed class lets a script bound to
// OnKey see, change or swallow the key being pressed.

#include <cstdint>

#include <wcl/ExtCtrls.h>
#include <wcl/Forms.h>
#include <wcl/StdCtrls.h>

namespace formaddon {

// The shift word that scripts read: 1 Shift, 2 Alt, 4 Ctrl, 8 the left, 16
// the right, 32 the middle mouse button, 64 a double click.
std::uint16_t ShiftToWord(wcl::TShiftState shift);

// A windowed class of the library with the members that scripts use: the
// event OnKey and the key and shift state it can read. OnKey sees a key
// before anything acts on it, the dialog's own keys included, so that the
// key it leaves is the one that the dialog, the control and the character
// typed all see.
template <class Base>
class TScriptKeyed : public Base {
public:
    explicit TScriptKeyed(wcl::TComponent* owner) : Base(owner) { this->SetKeyDownFirst(true); }

    std::uint16_t Key() const { return key_; }
    void SetKey(std::uint16_t key) { key_ = key; }
    std::uint16_t Shift() const { return shift_; }

    wcl::TNotifyEvent OnKey;

protected:
    // The library's own key-down event first; then OnKey may change the key
    // (0 swallows it) for everything that handles it after this.
    void KeyDown(std::uint16_t& key, wcl::TShiftState shift) override {
        Base::KeyDown(key, shift);
        if (!OnKey) return;
        shift_ = ShiftToWord(shift);
        key_ = key;
        OnKey(this);
        key = key_;
    }

private:
    std::uint16_t key_ = 0;
    std::uint16_t shift_ = 0;
};

class TScriptComboBox : public TScriptKeyed<wcl::TComboBox> {
    WCL_CLASS
public:
    using TScriptKeyed::TScriptKeyed;
};

class TScriptListBox : public TScriptKeyed<wcl::TListBox> {
    WCL_CLASS
public:
    using TScriptKeyed::TScriptKeyed;
};

class TScriptEdit : public TScriptKeyed<wcl::TEdit> {
    WCL_CLASS
public:
    using TScriptKeyed::TScriptKeyed;
};

class TScriptButton : public TScriptKeyed<wcl::TButton> {
    WCL_CLASS
public:
    using TScriptKeyed::TScriptKeyed;
};

class TScriptCheckBox : public TScriptKeyed<wcl::TCheckBox> {
    WCL_CLASS
public:
    using TScriptKeyed::TScriptKeyed;
};

class TScriptGroupBox : public TScriptKeyed<wcl::TGroupBox> {
    WCL_CLASS
public:
    using TScriptKeyed::TScriptKeyed;
};

class TScriptRadioButton : public TScriptKeyed<wcl::TRadioButton> {
    WCL_CLASS
public:
    using TScriptKeyed::TScriptKeyed;
};

class TScriptMemo : public TScriptKeyed<wcl::TMemo> {
    WCL_CLASS
public:
    using TScriptKeyed::TScriptKeyed;
};

class TScriptRadioGroup : public TScriptKeyed<wcl::TRadioGroup> {
    WCL_CLASS
public:
    using TScriptKeyed::TScriptKeyed;
};

class TScriptStatic : public wcl::TLabel {
    WCL_CLASS
public:
    using TLabel::TLabel;
};

}  // namespace formaddon
