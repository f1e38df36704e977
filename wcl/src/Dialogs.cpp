/*
 * Sends every message dialog through one handler that the program can replace. MessageDlg builds a
 * TMessageDlgRequest and passes it to that handler. If no handler is set, it answers as if the
 * user had cancelled, with the result picked from the buttons offered. ShowMessage is an OK-only
 * custom dialog.
 */
#include <wcl/Dialogs.h>

#include <wcl/Forms.h>

namespace wcl {

EInputError::~EInputError() = default;

namespace {
TMessageDlgHandler messageDlgHandler;
}

// Returns the handler that was set before, so the caller can put it back later.
TMessageDlgHandler SetMessageDlgHandler(TMessageDlgHandler handler) {
    std::swap(messageDlgHandler, handler);
    return handler;
}

TModalResult ModalResultOf(TMsgDlgBtn button) {
    switch (button) {
        case mbYes: return mrYes;
        case mbNo: return mrNo;
        case mbOK: return mrOk;
        case mbCancel: return mrCancel;
        case mbAbort: return mrAbort;
        case mbRetry: return mrRetry;
        case mbIgnore: return mrIgnore;
        case mbAll: return mrAll;
        case mbNoToAll: return mrNoToAll;
        case mbYesToAll: return mrYesToAll;
        case mbHelp: return mrNone;
    }
    return mrNone;
}

// Picks the first of Cancel, No, OK, Abort, Ignore and NoToAll that is offered, so {mbYes, mbNo}
// gives mrNo; with none of them the answer is mrCancel.
TModalResult CancelAnswer(TMsgDlgButtons buttons) {
    for (TMsgDlgBtn b : {mbCancel, mbNo, mbOK, mbAbort, mbIgnore, mbNoToAll})
        if (buttons.Contains(b)) return ModalResultOf(b);
    return mrCancel;
}

TModalResult MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext) {
    static const char* const captions[] = {"Warning", "Error", "Information", "Confirm", ""};
    TMessageDlgRequest request;
    // A custom dialog takes the application title as its caption when Application exists; other
    // types index captions by their value.
    request.Caption = type == mtCustom && Application ? Application->Title() : captions[type];
    request.Message = message;
    request.DlgType = type;
    request.Buttons = buttons;
    request.HelpContext = helpContext;
    if (!messageDlgHandler) return CancelAnswer(buttons);
    // The call runs on a local copy, so calling SetMessageDlgHandler while the dialog is open does
    // not change the callable being run.
    TMessageDlgHandler handler = messageDlgHandler;
    return handler(request);
}

void ShowMessage(const std::string& message) { MessageDlg(message, mtCustom, {mbOK}); }

}  // namespace wcl
