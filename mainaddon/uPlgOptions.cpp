#include "uPlgOptions.h"

#include <hostapi/HostSettings.h>
#include <hostapi/Plugin.h>
#include <wcl/ClassBuilder.h>
#include <wcl/Dialogs.h>

#include "Features.h"
#include "uMRU.h"
#include "uTools.h"

namespace mainaddon {

namespace {

// The switches of the dialog, in the order in which OK writes them.
struct Switch {
    std::string_view setting;
    wcl::TCheckBox* TdlgOptions::*box;
};
constexpr Switch kSwitches[] = {{"USE_Scripts", &TdlgOptions::cbUseScripts},
                                {"USE_Tools", &TdlgOptions::cbUseToolsMenu},
                                {"USE_MRU", &TdlgOptions::cbUseMRU}};

// What is stored, not what this run of the library took up: the history's
// switch is read only at start, so a choice made earlier in this run would
// otherwise look unchanged and be lost.
bool StoredSwitch(std::string_view setting) { return hostapi::ReadSettingInt(setting, "", 1) != 0; }

// Asks before a stored list goes; on Yes the section is left as an empty
// list, so that the older section is not taken up again.
bool ClearSection(std::string_view questionId, std::string_view section) {
    if (wcl::MessageDlg(hostapi::ResourceString(questionId), wcl::mtWarning, {wcl::mbYes, wcl::mbNo}) != wcl::mrYes)
        return false;
    hostapi::DeleteSetting(section, "");
    hostapi::WriteSettingInt("Count", section, 0);
    return true;
}

}  // namespace

const wcl::TClassInfo& TdlgOptions::StaticClassInfo() {
    static const wcl::TClassInfo info(wcl::TClassDef<TdlgOptions>("TdlgOptions", TKZQForm::StaticClassInfo())
                                          .Method<&TdlgOptions::FormCreate>("FormCreate")
                                          .Method<&TdlgOptions::cbUseMRUClick>("cbUseMRUClick")
                                          .Method<&TdlgOptions::btnOKClick>("btnOKClick")
                                          .Method<&TdlgOptions::btnClearToolsClick>("btnClearToolsClick")
                                          .Method<&TdlgOptions::btnClearMRUClick>("btnClearMRUClick"));
    return info;
}
WCL_CLASS_INFO_OF(TdlgOptions)

TdlgOptions::TdlgOptions(wcl::TComponent* owner) : TKZQForm(owner) { CreateFromLayout(*hostapi::ThisModule()); }

void TdlgOptions::Loaded() {
    TKZQForm::Loaded();
    cbUseMRU = &LayoutComponent<wcl::TCheckBox>("cbUseMRU");
    btnClearMRU = &LayoutComponent<wcl::TButton>("btnClearMRU");
    cbUseToolsMenu = &LayoutComponent<wcl::TCheckBox>("cbUseToolsMenu");
    btnClearTools = &LayoutComponent<wcl::TButton>("btnClearTools");
    cbUseScripts = &LayoutComponent<wcl::TCheckBox>("cbUseScripts");
    btnOK = &LayoutComponent<wcl::TBitBtn>("btnOK");
    btnCancel = &LayoutComponent<wcl::TBitBtn>("btnCancel");
}

void TdlgOptions::FormCreate(wcl::TObject*) {
    // Checking a box counts as a click: OK is enabled whenever a switch is on.
    for (const auto& s : kSwitches) (this->*s.box)->SetChecked(StoredSwitch(s.setting));
    SettingsChanged = false;
    btnClearTools->SetEnabled(HasTools());
    btnClearMRU->SetEnabled(HasMRUEntries());
}

void TdlgOptions::cbUseMRUClick(wcl::TObject*) { btnOK->SetEnabled(true); }

void TdlgOptions::btnOKClick(wcl::TObject*) {
    for (const auto& s : kSwitches) {
        const bool checked = (this->*s.box)->Checked();
        if (checked == StoredSwitch(s.setting)) continue;
        hostapi::WriteSettingInt(s.setting, "", checked ? 1 : 0);
        SettingsChanged = true;
    }
}

void TdlgOptions::btnClearToolsClick(wcl::TObject*) {
    if (!ClearSection("sClearToolsQuestion", "Tools")) return;
    SettingsChanged = true;
    ToolsSaveAllowed = false;
    btnClearTools->SetEnabled(false);
}

void TdlgOptions::btnClearMRUClick(wcl::TObject*) {
    if (!ClearSection("sClearMRUQuestion", "MRU")) return;
    SettingsChanged = true;
    MRUSaveAllowed = false;
    btnClearMRU->SetEnabled(false);
}

bool ShowOptions(ZqBool* changed) {
    auto* dialog = wcl::Create<TdlgOptions>(*wcl::Application);
    DialogGuard guard(*dialog);
    if (dialog->ShowModal() != wcl::mrOk) return false;
    *changed = dialog->SettingsChanged ? ZQ_TRUE : ZQ_FALSE;
    return true;
}

}  // namespace mainaddon
