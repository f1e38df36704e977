#pragma once

// The custom character translation table: the command that edits it, its
// dialog, in which the From and To tables are edited as two 256-byte hex
// documents, and the setting in which it survives between sessions. The host
// keeps the table in use; the library hands it over whole when the dialog
// closes with OK and at start, and takes it back before saving it.

#include <cstdint>

#include <hostapi/PluginApi.h>
#include <wcl/Buttons.h>
#include <wcl/ComCtrls.h>
#include <wcl/ExtCtrls.h>
#include <wcl/ImageListComponent.h>
#include <wcl/Menus.h>

#include <KXHexEditor.h>

#include "CustomCharTable.h"
#include "uDllKZQForm.h"

namespace mainaddon {

inline constexpr std::int32_t kCustomTableItemId = 500;

class TdlgCustomTranslation : public TKZQForm {
    WCL_CLASS
public:
    // Reads the dialog from its layout; FormCreate runs.
    explicit TdlgCustomTranslation(wcl::TComponent* owner);

    wcl::TToolBar* ToolBar1 = nullptr;
    wcl::TToolButton* btnLoad = nullptr;
    wcl::TToolButton* btnSave = nullptr;
    wcl::TToolButton* btnAuto = nullptr;
    wcl::TToolButton* btnReset = nullptr;
    wcl::TToolButton* ToolButton4 = nullptr;
    wcl::TTabControl* TabControl1 = nullptr;
    kxcontrol::TKXHexEditor* KXHexEditor1 = nullptr;
    wcl::TPanel* pnPos = nullptr;
    wcl::TBitBtn* btnHelp = nullptr;
    wcl::TBitBtn* btnOK = nullptr;
    wcl::TBitBtn* btnCancel = nullptr;
    wcl::TPopupMenu* PopupMenu1 = nullptr;
    wcl::TImageListComponent* ImageList1 = nullptr;

    // The working copy: From table, then To table. All editing happens here;
    // CustomCharTable changes only when the dialog closes with OK.
    TCharTable Table{};

    // Copies the editor's 256 bytes into the From table (tab 0) or the To table (tab 1).
    void StoreEditorToTable(int tab);
    // Shows a table in the editor, entries that differ from the identity marked as changed.
    void LoadTableToEditor(int tab);
    // The shown tab: 0 the From table, 1 the To table.
    int CurrentTab() const;

    void Loaded() override;

    void FormCreate(wcl::TObject* sender);
    void FormClose(wcl::TObject* sender, wcl::TCloseAction& action);
    void TabControl1Changing(wcl::TObject* sender, bool& allowChange);
    void TabControl1Change(wcl::TObject* sender);
    void KXHexEditor1Change(wcl::TObject* sender);
    void KXHexEditor1SelectionChanged(wcl::TObject* sender);
    void btnLoadClick(wcl::TObject* sender);
    void btnSaveClick(wcl::TObject* sender);
    void btnAutoClick(wcl::TObject* sender);
    void btnResetClick(wcl::TObject* sender);
    void Macintoshtable1Click(wcl::TObject* sender);
    void EBCDICCP38table1Click(wcl::TObject* sender);
    void OEMcharsettable1Click(wcl::TObject* sender);

private:
    // pnPos: the caret's index and the entry there, "41:61".
    void ShowPosition();
    // The whole working copy replaced, then the shown table loaded again.
    void TakeTable(const TCharTable& table);
};

// Runs the dialog on a copy of CustomCharTable; on OK the copy becomes
// CustomCharTable. Whether the user closed it with OK.
bool EditCustomTable();
// The menu command: on OK the table goes to the host at once.
ZqBool CustomTableCommand(const TEditorState* state, std::int32_t id);

}  // namespace mainaddon
