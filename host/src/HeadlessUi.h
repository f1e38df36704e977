#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <wcl/Dialogs.h>
#include <wcl/Forms.h>
#include <wcl/Menus.h>

namespace zqhost {

// Answers what the window library would ask a person: message boxes and
// modal loops with nothing left to do take the next line of the answers
// file. Installed for the host's lifetime.
//
// A message box answer is one of the box's own buttons: Yes, No, OK, Cancel,
// Abort, Retry, Ignore, All, NoToAll, YesToAll (any letter case); none left
// answers as cancelled. A modal form waiting for input takes one action a
// line, with exactly the words of its action:
//   click NAME         clicks the control NAME of the form
//   dblclick NAME      double-clicks it
//   type NAME TEXT     types TEXT (all after the blank that ends NAME) into NAME
//   check NAME 0|1     checks or unchecks the check box or radio button NAME
//   select NAME INDEX  picks item INDEX (one the control holds) of a list
//   result N           sets the form's ModalResult to N
//   close              closes the form (ModalResult cancel)
// No line left ends the loop as cancelled. A pop-up menu (a drop-down
// button's, say) takes the next line too:
//   menu ITEM          picks the item named ITEM, by component name or caption
//   close              closes the menu without a choice
// Any other line, or input that a person could not give (a disabled control,
// a button the box lacks, an item the list does not hold), is refused: the
// error names the line, every modal loop ends, and the run fails.
//
// Every message box is told on standard error with its caption and text, and
// so is the answer it took.

// One line of the answers file and its number (from 1).
struct AnswerLine {
    std::string text;
    std::size_t number = 0;
};

// The answers file as a queue: one answer a line. Lines end at CR LF, LF or a
// CR alone, as scripts do; a last line without a line break counts.
std::deque<std::string> ParseAnswers(std::string_view text);

class HeadlessUi : private wcl::TModalDriver {
public:
    // next gives the next answer, or none; snapshot (may be empty) is called
    // with each modal form before an action is taken on it.
    HeadlessUi(std::function<std::optional<AnswerLine>()> next, std::function<void(wcl::TCustomForm&)> snapshot);
    ~HeadlessUi() override;
    HeadlessUi(const HeadlessUi&) = delete;
    HeadlessUi& operator=(const HeadlessUi&) = delete;

    // Refuses an answer that a person could not have given: reports it and
    // raises wcl::EModalDriverFailure, which ends every modal loop.
    [[noreturn]] void Refuse(const AnswerLine& line, std::string_view why);
    // The first refusal of the run, if any.
    const std::optional<std::string>& Refusal() const { return refusal_; }
    // Error boxes that told of something the user asked for and that was not
    // done (all error boxes but those about input a dialog refused, which the
    // user puts right in the dialog itself).
    int FailureBoxes() const { return failureBoxes_; }

private:
    bool Idle(wcl::TCustomForm* modalForm) override;
    wcl::TModalResult AnswerBox(const wcl::TMessageDlgRequest& request);
    void Act(wcl::TCustomForm& form, const AnswerLine& line);
    wcl::TMenuItem* AnswerMenu(wcl::TPopupMenu& menu);

    std::function<std::optional<AnswerLine>()> next_;
    std::function<void(wcl::TCustomForm&)> snapshot_;
    wcl::TModalDriver* previousDriver_ = nullptr;
    wcl::TPopupMenuHandler previousMenuHandler_;
    std::optional<std::string> refusal_;
    // Counts refusals, so that an action knows whether one was made inside it
    // (by a box or a menu of its own), which is reported as it stands.
    int refusals_ = 0;
    int failureBoxes_ = 0;
};

}  // namespace zqhost
