#pragma once

// The list of export or import scripts that the user picks one from: the
// host scripts of the export or import category in the host's script folder,
// each shown by its description.

#include <string>
#include <vector>

#include <wcl/Buttons.h>
#include <wcl/StdCtrls.h>

#include "uDllKZQForm.h"

namespace mainaddon {

// One listed script.
struct TScriptOpt {
    std::string ScriptFile;  // as the host resolves it
    std::string Filter;      // export: the file dialog filter
    std::string Extensions;  // export: the default extension; import: the source extensions, comma text
};
using TScriptOpts = std::vector<TScriptOpt>;

// The host's folder of scripts, with its trailing delimiter: "scripts/"
// beside the host program, unless another folder was set.
std::string HostScriptsFolder();
// Sets the folder that HostScriptsFolder answers (with its trailing
// delimiter); empty: the one beside the host program again. For a host whose
// scripts lie elsewhere, and for tests.
void SetHostScriptsFolder(std::string folder);
// The script files of folder in name order: regular files (or links to
// them) whose extension is ".kxs" in any letter case. A folder that cannot
// be read has none.
std::vector<std::string> ScriptFileNames(const std::string& folder);

class TdlgExportImportSelectScript : public TKZQForm {
    WCL_CLASS
public:
    // Reads the dialog from its layout; FormCreate runs.
    explicit TdlgExportImportSelectScript(wcl::TComponent* owner);

    wcl::TLabel* Label1 = nullptr;
    wcl::TListBox* lbFormat = nullptr;
    wcl::TCheckBox* cbClip = nullptr;
    wcl::TCheckBox* cbSelection = nullptr;
    wcl::TBitBtn* btnOK_1 = nullptr;
    wcl::TBitBtn* btnCancel = nullptr;
    wcl::TBitBtn* btnHelp_NoH = nullptr;

    // Set before the dialog is shown.
    bool IsExport = true;
    // For import: the source file's extension without its dot; the script that takes it is preselected.
    std::string SourceExt;
    // One entry per item of lbFormat, in the same order.
    TScriptOpts FScriptOpts;

    // The entry of the selected item; empty texts when none is selected.
    std::string GetSelectedScript() const;
    std::string GetSelectedFilter() const;
    std::string GetSelectedExtensions() const;

    void Loaded() override;

    void FormCreate(wcl::TObject* sender);
    void FormDestroy(wcl::TObject* sender);
    // Fills the list.
    void FormShow(wcl::TObject* sender);
    void lbFormatClick(wcl::TObject* sender);
    void lbFormatDblClick(wcl::TObject* sender);
    void btnHelp_NoHClick(wcl::TObject* sender);

private:
    const TScriptOpt* Selected() const;
    // Adds the script at path when it belongs to the dialog's category and its header is complete.
    void AddScript(const std::string& path);
};

// Runs the dialog for an export. On OK, Selection and ToClipboard take the
// check boxes and the out-texts the chosen script; false when the user
// cancelled or the script file is gone.
bool SelectExportScript(bool hasSelection, bool& selection, bool& toClipboard, std::string& scriptFile,
                        std::string& filter, std::string& extension);
// Runs the dialog for an import of sourceFile (its extension preselects a script).
bool SelectImportScript(std::string& scriptFile, const std::string& sourceFile);

}  // namespace mainaddon
