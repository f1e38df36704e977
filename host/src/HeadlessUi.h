#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <wcl/Forms.h>
#include <wcl/Menus.h>

namespace zqhost {

// Answers what the window library would ask a person: message boxes and
// modal loops with nothing left to do take the next line of the answers
// file. Installed for the host's lifetime.
//
// A message box answer is a button: Yes, No, OK, Cancel, Abort, Retry,
// Ignore, All, NoToAll, YesToAll (any letter case); none left answers as
// cancelled. A modal form waiting for input takes one action a line:
//   click NAME         clicks the control NAME of the form
//   dblclick NAME      double-clicks it
//   type NAME TEXT     types TEXT into the edit or memo NAME (its OnChange fires)
//   check NAME 0|1     checks or unchecks the check box or radio button NAME
//   select NAME INDEX  picks item INDEX of the list box, combo box or radio group NAME
//   result N           sets the form's ModalResult to N
//   close              closes the form (ModalResult cancel)
// No line left, or a line that is no action, ends the loop as cancelled.
// A pop-up menu (a drop-down button's, say) takes the next line too:
//   menu ITEM          picks the item named ITEM, by component name or caption
// anything else, or no line left, closes the menu without a choice. Input
// that a person could not give (a disabled control or item) is refused.
// The answers file as a queue: one answer a line, a CR before the line break
// dropped; a last line without a line break counts.
std::deque<std::string> ParseAnswers(std::string_view text);

class HeadlessUi : private wcl::TModalDriver {
public:
    // next gives the next answer, or none; snapshot (may be empty) is called
    // with each modal form before an action is taken on it.
    HeadlessUi(std::function<std::optional<std::string>()> next,
               std::function<void(wcl::TCustomForm&)> snapshot);
    ~HeadlessUi() override;
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

private:
    bool Idle(wcl::TCustomForm* modalForm) override;
    bool Act(wcl::TCustomForm& form, const std::string& line);
    wcl::TMenuItem* AnswerMenu(wcl::TPopupMenu& menu);

    std::function<std::optional<std::string>()> next_;
    std::function<void(wcl::TCustomForm&)> snapshot_;
    wcl::TModalDriver* previousDriver_ = nullptr;
    wcl::TPopupMenuHandler previousMenuHandler_;
};

}  // namespace zqhost
