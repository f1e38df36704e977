#pragma once

// The dialog that edits the list of user tools: order, new, delete, and
// each entry through the tool dialog.

#include <wcl/Buttons.h>
#include <wcl/StdCtrls.h>

#include "uDllKZQForm.h"
#include "uTools.h"

namespace mainaddon {

class TdlgEditTools : public TKZQForm {
    WCL_CLASS
public:
    // Reads the dialog from its layout; FormCreate runs.
    explicit TdlgEditTools(wcl::TComponent* owner);

    wcl::TListBox* lbTools = nullptr;
    wcl::TSpeedButton* sbUp = nullptr;
    wcl::TSpeedButton* sbDown = nullptr;
    wcl::TSpeedButton* sbNew = nullptr;
    wcl::TSpeedButton* sbDel = nullptr;
    wcl::TBitBtn* btnHelp = nullptr;
    wcl::TBitBtn* btnOK = nullptr;
    wcl::TBitBtn* btnCancel = nullptr;

    // The working copy; the list's items name its entries by index, so
    // entries of deleted items stay here but leave GetTools.
    TToolBox FTools;

    void SetTools(const TToolBox& tools);
    // One tool per list item, in the list's order.
    TToolBox GetTools() const;
    void UpdateToolButtons();

    void Loaded() override;
    void FormCreate(wcl::TObject* sender);
    void FormDestroy(wcl::TObject* sender);
    void FormShow(wcl::TObject* sender);
    void lbToolsClick(wcl::TObject* sender);
    void lbToolsDblClick(wcl::TObject* sender);
    void sbUpClick(wcl::TObject* sender);
    void sbDownClick(wcl::TObject* sender);
    void sbNewClick(wcl::TObject* sender);
    void sbDelClick(wcl::TObject* sender);

private:
    // Exchanges the selected item with the one delta places away.
    void MoveSelected(int delta);
    std::size_t ToolIndexOf(int item) const;
};

}  // namespace mainaddon
