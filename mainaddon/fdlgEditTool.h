#pragma once

// The dialog that edits one user tool.

#include <wcl/Buttons.h>
#include <wcl/StdCtrls.h>

#include "uDllKZQForm.h"
#include "uTools.h"

namespace mainaddon {

class TdlgEditTool : public TKZQForm {
    WCL_CLASS
public:
    // Reads the dialog from its layout.
    explicit TdlgEditTool(wcl::TComponent* owner);

    wcl::TLabel* Label1 = nullptr;
    wcl::TLabel* Label2 = nullptr;
    wcl::TLabel* Label3 = nullptr;
    wcl::TLabel* Label4 = nullptr;
    wcl::TEdit* edCaption = nullptr;
    wcl::TEdit* edProgram = nullptr;
    wcl::TEdit* edDirectory = nullptr;
    wcl::TEdit* edArguments = nullptr;
    wcl::TSpeedButton* SpeedButton1 = nullptr;
    wcl::TBitBtn* btnOK = nullptr;
    wcl::TBitBtn* btnCancel = nullptr;
    wcl::TBitBtn* btnHelp = nullptr;

    void Loaded() override;

    // OK only while there is a program to start.
    void edCaptionChange(wcl::TObject* sender);
    // Browses for the program.
    void SpeedButton1Click(wcl::TObject* sender);
};

// Runs the dialog on tool; on OK the tool takes the edits, an empty caption
// the program's name and an empty directory the program's folder. Whether
// OK was pressed.
bool EditTool(TTool& tool);

}  // namespace mainaddon
