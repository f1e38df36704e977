#pragma once

// The options dialog of the main plug-in: the switches of the file history,
// the user tools and the Tools/Scripts menu, and clearing the stored history
// and tools.

#include <wcl/Buttons.h>
#include <wcl/StdCtrls.h>

#include "uDllKZQForm.h"

namespace mainaddon {

class TdlgOptions : public TKZQForm {
    WCL_CLASS
public:
    // Reads the dialog from its layout; FormCreate runs.
    explicit TdlgOptions(wcl::TComponent* owner);

    wcl::TCheckBox* cbUseMRU = nullptr;
    wcl::TButton* btnClearMRU = nullptr;
    wcl::TCheckBox* cbUseToolsMenu = nullptr;
    wcl::TButton* btnClearTools = nullptr;
    wcl::TCheckBox* cbUseScripts = nullptr;
    wcl::TBitBtn* btnOK = nullptr;
    wcl::TBitBtn* btnCancel = nullptr;

    // A setting was written or a section deleted while the dialog was open.
    bool SettingsChanged = false;

    void Loaded() override;
    void FormCreate(wcl::TObject* sender);
    void cbUseMRUClick(wcl::TObject* sender);
    void btnOKClick(wcl::TObject* sender);
    void btnClearToolsClick(wcl::TObject* sender);
    void btnClearMRUClick(wcl::TObject* sender);
};

}  // namespace mainaddon
