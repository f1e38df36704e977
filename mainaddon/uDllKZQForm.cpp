#include "uDllKZQForm.h"

#include <array>
#include <cstdint>
#include <string_view>

#include <hostapi/HostForms.h>
#include <hostapi/HostUi.h>
#include <hostapi/Plugin.h>
#include <wcl/Buttons.h>
#include <wcl/ClassBuilder.h>
#include <wcl/StdCtrls.h>
#include <wcl/SysUtils.h>

namespace mainaddon {

namespace {

struct StandardButton {
    std::string_view name;
    std::string_view captionId;  // resource string, so a language module can replace it
    std::int32_t hostImage;      // 0: none
    bool helpClick;
};

// In this order: a form that has several gets them set up in the same order every time.
constexpr std::array<StandardButton, 6> kStandardButtons{{
    {"btnFont", "sFontButton", 0, false},
    {"btnOK", "sOKButton", hostapi::hiOK, false},
    {"btnCancel", "sCancelButton", hostapi::hiCancel, false},
    {"btnHelp", "sHelpButton", hostapi::hiHelp, true},
    // The form that holds it decides itself what its help shows.
    {"btnHelp_NoH", "sHelpButton", hostapi::hiHelp, false},
    {"btnClose", "sCloseButton", hostapi::hiCancel, false},
}};

}  // namespace

const wcl::TClassInfo& TKZQForm::StaticClassInfo() {
    static const wcl::TClassInfo info(wcl::TClassDef<TKZQForm>("TKZQForm", wcl::TForm::StaticClassInfo())
                                          .Method<&TKZQForm::btnHelpClick>("btnHelpClick"));
    return info;
}
WCL_CLASS_INFO_OF(TKZQForm)

void TKZQForm::Loaded() {
    wcl::TForm::Loaded();
    SetHelpKeyword(wcl::LowerCase(ClassName()));
    SetHelpType(wcl::htKeyword);
    SetupStandardButtons();
}

void TKZQForm::SetupStandardButtons() {
    for (const auto& row : kStandardButtons) {
        wcl::TComponent* component = FindComponent(row.name);
        // A bitmap button is also a push button: it is asked for first, since only it takes an image.
        if (auto* bitBtn = dynamic_cast<wcl::TBitBtn*>(component)) {
            bitBtn->SetCaption(hostapi::ResourceString(row.captionId));
            if (row.hostImage) hostapi::SetButtonGlyph(*bitBtn, row.hostImage);
            if (row.helpClick) bitBtn->OnClick = [this](wcl::TObject* sender) { btnHelpClick(sender); };
        } else if (auto* button = dynamic_cast<wcl::TButton*>(component)) {
            button->SetCaption(hostapi::ResourceString(row.captionId));
            if (row.helpClick) button->OnClick = [this](wcl::TObject* sender) { btnHelpClick(sender); };
        }
    }
}

void TKZQForm::btnHelpClick(wcl::TObject*) { hostapi::ShowHostHelp(ClassName(), ""); }

}  // namespace mainaddon
