/*
 * Offers the export or import scripts found in the host's script folder and reports the one
 * chosen. FormShow lists the .kxs files of the "export/" or "import/" subfolder, and AddScript
 * keeps those of the right category that give a description, extensions and, for export, a filter.
 * It adds a list item and an FScriptOpts entry side by side, so an item's index also indexes its
 * options. IsExport, and SourceExt for import, must be set before ShowModal because FormShow reads
 * them. SelectExportScript and SelectImportScript set up the dialog, run it modally and copy the
 * choice out.
 */
#include "fdlgExportImportSelectScript.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <hostapi/HostForms.h>
#include <hostapi/HostUi.h>
#include <hostapi/Plugin.h>
#include <wcl/ClassBuilder.h>
#include <wcl/ControlPainting.h>
#include <wcl/Exception.h>
#include <wcl/StringList.h>
#include <wcl/SysUtils.h>

#include "uExportImport.h"
#include "uHostCommands.h"
#include "uScriptHeader.h"

namespace fs = std::filesystem;

namespace mainaddon {

namespace {

// The hourglass while the list fills, the normal pointer afterwards however it ends.
class HourGlass {
public:
    // The constructor sets the hourglass and the destructor restores the default pointer, so an
    // exception while filling still restores it.
    HourGlass() { wcl::Screen->SetCursor(wcl::crHourGlass); }
    ~HourGlass() { wcl::Screen->SetCursor(wcl::crDefault); }
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;
};

// An empty path or any file system error counts as not a regular file.
bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// Empty until SetHostScriptsFolder sets it; while empty, HostScriptsFolder derives the folder from
// the running program.
std::string scriptsFolder;

}  // namespace

// Returns bare file names, sorted, of the regular files whose extension matches ".kxs" in any
// case. An unreadable folder or an error during iteration ends the list early, and no error is
// raised.
std::vector<std::string> ScriptFileNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::string name = it->path().filename().string();
        if (wcl::SameText(wcl::ExtractFileExt(name), ".kxs")) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

void SetHostScriptsFolder(std::string folder) { scriptsFolder = std::move(folder); }

// For a program at /usr/lib/app/bin/host this gives "/usr/lib/app/bin/scripts/". If the program
// link cannot be read it falls back to the relative "scripts/". The trailing slash lets callers
// append a subfolder directly.
std::string HostScriptsFolder() {
    if (!scriptsFolder.empty()) return scriptsFolder;
    std::error_code ec;
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return "scripts/";
    return (program.parent_path() / "scripts").string() + "/";
}

// Registers each handler by name so it can be looked up by that name.
const wcl::TClassInfo& TdlgExportImportSelectScript::StaticClassInfo() {
    static const wcl::TClassInfo info(
        wcl::TClassDef<TdlgExportImportSelectScript>("TdlgExportImportSelectScript", TKZQForm::StaticClassInfo())
            .Method<&TdlgExportImportSelectScript::FormCreate>("FormCreate")
            .Method<&TdlgExportImportSelectScript::FormDestroy>("FormDestroy")
            .Method<&TdlgExportImportSelectScript::FormShow>("FormShow")
            .Method<&TdlgExportImportSelectScript::lbFormatClick>("lbFormatClick")
            .Method<&TdlgExportImportSelectScript::lbFormatDblClick>("lbFormatDblClick")
            .Method<&TdlgExportImportSelectScript::btnHelp_NoHClick>("btnHelp_NoHClick"));
    return info;
}
WCL_CLASS_INFO_OF(TdlgExportImportSelectScript)

TdlgExportImportSelectScript::TdlgExportImportSelectScript(wcl::TComponent* owner)
    : TKZQForm(owner) {
    CreateFromLayout(*hostapi::ThisModule());
}

// Binds each field to the layout component of the same name, after the base class has finished
// loading.
void TdlgExportImportSelectScript::Loaded() {
    TKZQForm::Loaded();
    Label1 = &LayoutComponent<wcl::TLabel>("Label1");
    lbFormat = &LayoutComponent<wcl::TListBox>("lbFormat");
    cbClip = &LayoutComponent<wcl::TCheckBox>("cbClip");
    cbSelection = &LayoutComponent<wcl::TCheckBox>("cbSelection");
    btnOK_1 = &LayoutComponent<wcl::TBitBtn>("btnOK_1");
    btnCancel = &LayoutComponent<wcl::TBitBtn>("btnCancel");
    btnHelp_NoH = &LayoutComponent<wcl::TBitBtn>("btnHelp_NoH");
}

void TdlgExportImportSelectScript::FormCreate(wcl::TObject*) {
    hostapi::SetButtonGlyph(*btnOK_1, hostapi::hiOK);
    FScriptOpts.clear();
}

void TdlgExportImportSelectScript::FormDestroy(wcl::TObject*) { FScriptOpts.clear(); }

// In import mode both check boxes are hidden and the form is shortened by one check box's height.
// The help button is moved so its bottom lines up with the list's bottom. Scripts are added in
// sorted file name order.
void TdlgExportImportSelectScript::FormShow(wcl::TObject*) {
    HourGlass hourGlass;
    const std::string folder = HostScriptsFolder() + (IsExport ? "export/" : "import/");
    if (IsExport) {
        btnHelp_NoH->SetHelpKeyword("export");
    } else {
        cbClip->SetVisible(false);
        cbSelection->SetVisible(false);
        SetClientHeight(ClientHeight() - cbSelection->Height());
        btnOK_1->SetCaption(hostapi::ResourceString("sImportButton"));
        SetCaption(wcl::StripAccelerator(btnOK_1->Caption()));
        btnHelp_NoH->SetTop(lbFormat->Top() + lbFormat->Height() - btnHelp_NoH->Height());
        btnHelp_NoH->SetHelpKeyword("import");
    }
    for (const std::string& name : ScriptFileNames(folder)) AddScript(ResolveScriptFile(folder + name));
}

// Any exception while reading the script drops it from the list without adding anything.
void TdlgExportImportSelectScript::AddScript(const std::string& file) {
    try {
        const std::int32_t category = GetScriptCategory(file);
        if (category != (IsExport ? ExportCategory : ImportCategory)) return;
        std::string description = GetScriptDescription(file);
        std::string filter = GetScriptField(file, 1);
        std::string extensions = GetScriptField(file, 2);
        // The host's fields are used when complete; otherwise the description and fields are taken
        // from the file's own header lines, which replace them.
        if (extensions.empty() || (IsExport && filter.empty())) {
            // The host does not know the header: the file says it itself, and all of it.
            auto lines = ReadScriptHeaderLines(file, IsExport ? 3 : 2);
            description = lines[0];
            if (IsExport) {
                filter = lines[1];
                extensions = lines[2];
            } else {
                extensions = lines[1];
            }
        }
        if (extensions.empty() || (IsExport && filter.empty())) return;

        bool preselect = false;
        // Extensions are a comma list compared case-insensitively: with "bin,hex" and SourceExt
        // "HEX" the script is preselected.
        if (!IsExport && !SourceExt.empty()) {
            wcl::TStringList items;
            items.SetCommaText(extensions);
            for (int i = 0; i < items.Count(); ++i) preselect = preselect || wcl::SameText(items.Strings(i), SourceExt);
        }
        // The item and its options are added together, so list index n always names
        // FScriptOpts[n].
        lbFormat->Items()->Add(description);
        FScriptOpts.push_back({file, filter, extensions});
        if (preselect) {
            // When several take the source's extension, the last one found stays selected.
            lbFormat->SetItemIndex(lbFormat->Items()->Count() - 1);
            btnOK_1->SetEnabled(true);
        }
    } catch (const std::exception&) {
        // A script that cannot be classified, described or read is simply not offered.
    }
}

// OK is enabled only while a script is selected.
void TdlgExportImportSelectScript::lbFormatClick(wcl::TObject*) { btnOK_1->SetEnabled(lbFormat->ItemIndex() >= 0); }

void TdlgExportImportSelectScript::lbFormatDblClick(wcl::TObject*) {
    if (lbFormat->ItemIndex() >= 0) btnOK_1->Click();
}

void TdlgExportImportSelectScript::btnHelp_NoHClick(wcl::TObject*) {
    hostapi::ShowHostHelp(btnHelp_NoH->HelpKeyword(), "");
}

// No selection, or an index with no matching options, gives nullptr, and the getters below then
// return empty strings.
const TScriptOpt* TdlgExportImportSelectScript::Selected() const {
    const int index = lbFormat->ItemIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= FScriptOpts.size()) return nullptr;
    return &FScriptOpts[static_cast<std::size_t>(index)];
}

std::string TdlgExportImportSelectScript::GetSelectedScript() const {
    const TScriptOpt* opt = Selected();
    return opt ? opt->ScriptFile : std::string();
}

std::string TdlgExportImportSelectScript::GetSelectedFilter() const {
    const TScriptOpt* opt = Selected();
    return opt ? opt->Filter : std::string();
}

std::string TdlgExportImportSelectScript::GetSelectedExtensions() const {
    const TScriptOpt* opt = Selected();
    return opt ? opt->Extensions : std::string();
}

// The check box states passed in become the defaults, and they are written back only on OK.
bool SelectExportScript(bool hasSelection, bool& selection, bool& toClipboard, std::string& scriptFile,
                        std::string& filter, std::string& extension) {
    auto* dialog = wcl::Create<TdlgExportImportSelectScript>(*wcl::Application);
    DialogGuard guard(*dialog);
    dialog->IsExport = true;
    dialog->cbClip->SetChecked(toClipboard);
    dialog->cbSelection->SetEnabled(hasSelection);
    dialog->cbSelection->SetChecked(selection);
    if (dialog->ShowModal() != wcl::mrOk) return false;
    selection = dialog->cbSelection->Checked();
    toClipboard = dialog->cbClip->Checked();
    scriptFile = dialog->GetSelectedScript();
    filter = dialog->GetSelectedFilter();
    extension = dialog->GetSelectedExtensions();
    // Even on OK, the result is false unless the chosen path is an existing regular file; with no
    // selection the path is empty.
    return IsRegularFile(scriptFile);
}

bool SelectImportScript(std::string& scriptFile, const std::string& sourceFile) {
    auto* dialog = wcl::Create<TdlgExportImportSelectScript>(*wcl::Application);
    DialogGuard guard(*dialog);
    dialog->IsExport = false;
    // Names of the host's own ("::clipboard", "::" + a document) carry no extension.
    const bool hostName = sourceFile.rfind("::", 0) == 0;
    const std::string ext = hostName ? std::string() : wcl::ExtractFileExt(sourceFile);
    // The leading dot is dropped, so "data.hex" gives SourceExt "hex".
    dialog->SourceExt = ext.empty() ? ext : ext.substr(1);
    if (dialog->ShowModal() != wcl::mrOk) return false;
    scriptFile = dialog->GetSelectedScript();
    return IsRegularFile(scriptFile);
}

}  // namespace mainaddon
