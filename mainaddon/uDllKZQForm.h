#pragma once

// The base of every dialog of the main plug-in: it binds the dialog to the
// host's help and gives the standard buttons their captions and the host's
// images, so that each dialog's layout only has to name them.

#include <string>
#include <string_view>

#include <wcl/Exception.h>
#include <wcl/Forms.h>
#include <wcl/SysUtils.h>

namespace mainaddon {

class TKZQForm : public wcl::TForm {
    WCL_CLASS
public:
    explicit TKZQForm(wcl::TComponent* owner) : wcl::TForm(owner) {}

    // After the layout is read: help by the class name, then the standard buttons.
    void Loaded() override;
    // Gives btnFont, btnOK, btnCancel, btnHelp, btnHelp_NoH and btnClose, where
    // the form has them, their captions, images and (btnHelp) click handler.
    // Components of those names that are no buttons are left alone.
    void SetupStandardButtons();
    // Shows the host's help under the dialog's class name.
    void btnHelpClick(wcl::TObject* sender);

protected:
    // A component of the layout that the dialog's code works with. A layout
    // that lacks it (one that a language module replaced) cannot make the
    // dialog: EReadError.
    template <class T>
    T& LayoutComponent(std::string_view name) const {
        if (T* component = wcl::FindComponentAs<T>(*this, name)) return *component;
        throw wcl::EReadError(wcl::Format("The layout of %s has no %s", {ClassName(), name}));
    }
};

// Frees a dialog when the routine that runs it ends, however it ends.
class DialogGuard {
public:
    explicit DialogGuard(wcl::TComponent& dialog) : dialog_(dialog) {}
    ~DialogGuard() { dialog_.Free(); }
    DialogGuard(const DialogGuard&) = delete;
    DialogGuard& operator=(const DialogGuard&) = delete;

private:
    wcl::TComponent& dialog_;
};

}  // namespace mainaddon
