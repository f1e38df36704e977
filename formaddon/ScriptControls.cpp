/*
 * Turns a key event's shift state into the bit word that scripts read, and builds the class info
 * of the nine keyed windowed classes and of the static text, each under its own class name and
 * made creatable. Each keyed class publishes OnKey, the writable Key and the read-only Shift on
 * top of its base's class info, so that a class looked up by name offers these members.
 */
#include "ScriptControls.h"

#include <wcl/ClassBuilder.h>

namespace formaddon {

// Each state adds its own bit, so combinations add up: Ctrl with the left button held gives 4 + 8
// = 12.
std::uint16_t ShiftToWord(wcl::TShiftState shift) {
    std::uint16_t word = 0;
    if (shift.Contains(wcl::ssShift)) word |= 1;
    if (shift.Contains(wcl::ssAlt)) word |= 2;
    if (shift.Contains(wcl::ssCtrl)) word |= 4;
    if (shift.Contains(wcl::ssLeft)) word |= 8;
    if (shift.Contains(wcl::ssRight)) word |= 16;
    if (shift.Contains(wcl::ssMiddle)) word |= 32;
    if (shift.Contains(wcl::ssDouble)) word |= 64;
    return word;
}

namespace {

// What each windowed control class publishes beyond its base, in this order.
template <class C, class Base>
const wcl::TClassInfo& KeyedClassInfo(const char* name) {
    // A function-local static, so each instantiation (one per class) builds its info once on first
    // use and hands out the same object every time after.
    static const wcl::TClassInfo info(wcl::TClassDef<C>(name, Base::StaticClassInfo())
                                          .Event("OnKey", &C::OnKey)
                                          .Property("Key", &C::Key, &C::SetKey)
                                          .ReadOnly("Shift", &C::Shift)
                                          .Creatable());
    return info;
}

}  // namespace

// Defines each class's StaticClassInfo under its own name as text (for example "TScriptEdit" with
// wcl::TEdit as base), together with the WCL_CLASS_INFO_OF entry for it.
#define FORMADDON_KEYED_CLASS(Class, Base)                                                             \
    const wcl::TClassInfo& Class::StaticClassInfo() { return KeyedClassInfo<Class, wcl::Base>(#Class); } \
    WCL_CLASS_INFO_OF(Class)

FORMADDON_KEYED_CLASS(TScriptComboBox, TComboBox)
FORMADDON_KEYED_CLASS(TScriptListBox, TListBox)
FORMADDON_KEYED_CLASS(TScriptEdit, TEdit)
FORMADDON_KEYED_CLASS(TScriptButton, TButton)
FORMADDON_KEYED_CLASS(TScriptCheckBox, TCheckBox)
FORMADDON_KEYED_CLASS(TScriptGroupBox, TGroupBox)
FORMADDON_KEYED_CLASS(TScriptRadioButton, TRadioButton)
FORMADDON_KEYED_CLASS(TScriptMemo, TMemo)
FORMADDON_KEYED_CLASS(TScriptRadioGroup, TRadioGroup)

#undef FORMADDON_KEYED_CLASS

const wcl::TClassInfo& TScriptStatic::StaticClassInfo() {
    // The static text publishes nothing of its own: only its base's members, made creatable.
    static const wcl::TClassInfo info(
        wcl::TClassDef<TScriptStatic>("TScriptStatic", wcl::TLabel::StaticClassInfo()).Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TScriptStatic)

}  // namespace formaddon
