/*
 * Registers the library's standard form, control, menu and image classes with the class registry
 * by their class info. This happens once, on the first call to RegisterStandardClasses.
 */
#include <wcl/Buttons.h>
#include <wcl/ComCtrls.h>
#include <wcl/ExtCtrls.h>
#include <wcl/Forms.h>
#include <wcl/ImageListComponent.h>
#include <wcl/MathImageControl.h>
#include <wcl/Menus.h>
#include <wcl/StdCtrls.h>
#include <wcl/TypInfo.h>

namespace wcl {

// The library's own classes are known to the registry from its first use,
// so that layouts and scripts find them by name.
void RegisterStandardClasses() {
    // A function-local static is initialized exactly once, even with concurrent callers, so the
    // lambda's loop runs on the first call only and later calls return at once.
    static const bool registered = [] {
        for (const TClassInfo* c :
             {&TForm::StaticClassInfo(), &TLabel::StaticClassInfo(), &TEdit::StaticClassInfo(),
              &TMemo::StaticClassInfo(), &TButton::StaticClassInfo(), &TCheckBox::StaticClassInfo(),
              &TRadioButton::StaticClassInfo(), &TGroupBox::StaticClassInfo(), &TListBox::StaticClassInfo(),
              &TComboBox::StaticClassInfo(), &TPanel::StaticClassInfo(), &TRadioGroup::StaticClassInfo(),
              &TLabeledEdit::StaticClassInfo(), &TImage::StaticClassInfo(), &TBitBtn::StaticClassInfo(),
              &TSpeedButton::StaticClassInfo(), &TListView::StaticClassInfo(), &TToolBar::StaticClassInfo(),
              &TToolButton::StaticClassInfo(), &TTabControl::StaticClassInfo(), &TProgressBar::StaticClassInfo(),
              &TAnimate::StaticClassInfo(), &TPopupMenu::StaticClassInfo(), &TMenuItem::StaticClassInfo(),
              &TImageListComponent::StaticClassInfo(), &TMathImageControl::StaticClassInfo()})
            RegisterClass(*c);
        // The value itself is never used; it exists only so that the registration runs inside the
        // static's initialization.
        return true;
    }();
    (void)registered;
}

}  // namespace wcl
