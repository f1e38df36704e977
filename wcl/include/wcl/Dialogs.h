#pragma once

// Message boxes. Headless, a box is answered by a process-wide handler: the
// test driver's script, or the host's answers. Without a handler a box is
// answered as cancelled (Cancel, else No, else OK).

#include <cstdint>
#include <functional>
#include <string>

#include <wcl/Controls.h>
#include <wcl/Exception.h>
#include <wcl/Sets.h>

namespace wcl {

// A value that the user gave a dialog and the dialog refuses while it stays
// open for the user to put it right (a table that cannot be inverted). It is
// told in an error box like any error, but nothing the user asked for was
// lost by it: a host that reports failed requests does not count it.
class WCL_API EInputError : public Exception {
public:
    using Exception::Exception;
    ~EInputError() override;
};

enum TMsgDlgType : std::uint8_t { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn : std::uint8_t { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = TSet<TMsgDlgBtn>;
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbYesAllNoAllCancel{mbYes, mbYesToAll, mbNo, mbNoToAll, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

struct TMessageDlgRequest {
    std::string Caption;  // "Warning", "Error", "Information", "Confirm", or the application's title
    std::string Message;
    TMsgDlgType DlgType = mtCustom;
    TMsgDlgButtons Buttons;
    int HelpContext = 0;
};

// Answers a box with a modal result (mrYes, mrOk, ...).
using TMessageDlgHandler = std::function<TModalResult(const TMessageDlgRequest& request)>;
// Installs the process-wide handler (empty: none); answers the previous one.
WCL_API TMessageDlgHandler SetMessageDlgHandler(TMessageDlgHandler handler);

WCL_API TModalResult MessageDlg(const std::string& message, TMsgDlgType type, TMsgDlgButtons buttons,
                                int helpContext = 0);
WCL_API void ShowMessage(const std::string& message);
// The modal result of a button.
WCL_API TModalResult ModalResultOf(TMsgDlgBtn button);
// What a box is answered with when nobody answers it.
WCL_API TModalResult CancelAnswer(TMsgDlgButtons buttons);

}  // namespace wcl
