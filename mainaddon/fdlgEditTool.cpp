/*
 * Edits one user tool in a dialog with caption, program, directory and arguments fields. Browsing
 * for a program fills the other fields from its path. EditTool copies the tool into the fields,
 * runs the dialog modally, and writes the fields back only on OK, filling an empty caption or
 * directory from the program path.
 */
#include "fdlgEditTool.h"

#include <hostapi/HostUi.h>
#include <hostapi/Plugin.h>
#include <wcl/ClassBuilder.h>
#include <wcl/SysUtils.h>

namespace mainaddon {

namespace {

// The file name without folder and without its last extension.
std::string BareName(const std::string& path) { return wcl::ChangeFileExt(wcl::ExtractFileName(path), ""); }

}  // namespace

// Registers both handlers by name so they can be looked up by that name.
const wcl::TClassInfo& TdlgEditTool::StaticClassInfo() {
    static const wcl::TClassInfo info(
        wcl::TClassDef<TdlgEditTool>("TdlgEditTool", TKZQForm::StaticClassInfo())
            .Method<&TdlgEditTool::edCaptionChange>("edCaptionChange")
            .Method<&TdlgEditTool::SpeedButton1Click>("SpeedButton1Click"));
    return info;
}
WCL_CLASS_INFO_OF(TdlgEditTool)

TdlgEditTool::TdlgEditTool(wcl::TComponent* owner) : TKZQForm(owner) { CreateFromLayout(*hostapi::ThisModule()); }

// Binds each field to the layout component of the same name, after the base class has finished
// loading.
void TdlgEditTool::Loaded() {
    TKZQForm::Loaded();
    Label1 = &LayoutComponent<wcl::TLabel>("Label1");
    Label2 = &LayoutComponent<wcl::TLabel>("Label2");
    Label3 = &LayoutComponent<wcl::TLabel>("Label3");
    Label4 = &LayoutComponent<wcl::TLabel>("Label4");
    edCaption = &LayoutComponent<wcl::TEdit>("edCaption");
    edProgram = &LayoutComponent<wcl::TEdit>("edProgram");
    edDirectory = &LayoutComponent<wcl::TEdit>("edDirectory");
    edArguments = &LayoutComponent<wcl::TEdit>("edArguments");
    SpeedButton1 = &LayoutComponent<wcl::TSpeedButton>("SpeedButton1");
    btnOK = &LayoutComponent<wcl::TBitBtn>("btnOK");
    btnCancel = &LayoutComponent<wcl::TBitBtn>("btnCancel");
    btnHelp = &LayoutComponent<wcl::TBitBtn>("btnHelp");
}

// Although this handler is named for the caption, OK is enabled only while the program field is
// non-empty.
void TdlgEditTool::edCaptionChange(wcl::TObject*) { btnOK->SetEnabled(!edProgram->Text().empty()); }

// A cancelled or empty choice leaves all fields unchanged. Otherwise the caption and directory are
// overwritten from the new path: "/opt/tools/run.sh" gives caption "run" and directory
// "/opt/tools/".
void TdlgEditTool::SpeedButton1Click(wcl::TObject*) {
    std::string name;
    if (!hostapi::AskOpenFileName(hostapi::ResourceString("sSelectProgram"), "", name) || name.empty()) return;
    edProgram->SetText(name);
    edCaption->SetText(BareName(name));
    edDirectory->SetText(wcl::ExtractFilePath(name));
    // The extension is compared in upper case, so ".kxs" and ".KXS" both get the script
    // placeholder as arguments.
    if (wcl::UpperCase(wcl::ExtractFileExt(name)) == ".KXS") edArguments->SetText("$(SCRIPT)");
}

bool EditTool(TTool& tool) {
    auto* dialog = wcl::Create<TdlgEditTool>(*wcl::Application);
    DialogGuard guard(*dialog);
    dialog->edCaption->SetText(tool.Caption);
    dialog->edProgram->SetText(tool.Program);
    dialog->edDirectory->SetText(tool.Directory);
    dialog->edArguments->SetText(tool.Arguments);
    // Any result other than mrOk leaves the tool unchanged.
    if (dialog->ShowModal() != wcl::mrOk) return false;
    tool.Caption = dialog->edCaption->Text();
    tool.Program = dialog->edProgram->Text();
    tool.Directory = dialog->edDirectory->Text();
    tool.Arguments = dialog->edArguments->Text();
    // The defaults are applied after the copy back, so clearing a field in the dialog also yields
    // the default.
    if (tool.Caption.empty()) tool.Caption = BareName(tool.Program);
    if (tool.Directory.empty()) tool.Directory = wcl::ExtractFilePath(tool.Program);
    return true;
}

}  // namespace mainaddon
