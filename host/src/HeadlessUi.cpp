/*
 * Stands in for a person in front of the window library. Message boxes, idle modal forms and
 * pop-up menus each take the next answer line from next_, which is split into words and matched in
 * any letter case. A box answer must name one of the box's own buttons. A form answer is one verb
 * acted on a control found by name, and a menu answer picks a leaf item by name or caption. Any
 * answer a person could not give goes through Refuse, which keeps the first refusal, counts every
 * refusal and throws EModalDriverFailure.
 */
#include "HeadlessUi.h"

#include <array>
#include <charconv>
#include <exception>
#include <iterator>
#include <vector>

#include <wcl/ComCtrls.h>
#include <wcl/Dialogs.h>
#include <wcl/Exception.h>
#include <wcl/ExtCtrls.h>
#include <wcl/LineBreaks.h>
#include <wcl/Menus.h>
#include <wcl/StdCtrls.h>
#include <wcl/SysUtils.h>
#include <wcl/TestDriver.h>

#include "FileUtil.h"
#include "Log.h"

namespace zqhost {

namespace {

// Pairs the word an answer uses with the dialog button it stands for.
struct ButtonName {
    const char* name;
    wcl::TMsgDlgBtn button;
};

// The table's order is the order in which ButtonList names a box's buttons, and in which
// ButtonText and AnswerBox search.
constexpr std::array<ButtonName, 10> kButtons{{{"Yes", wcl::mbYes},
                                               {"No", wcl::mbNo},
                                               {"OK", wcl::mbOK},
                                               {"Cancel", wcl::mbCancel},
                                               {"Abort", wcl::mbAbort},
                                               {"Retry", wcl::mbRetry},
                                               {"Ignore", wcl::mbIgnore},
                                               {"All", wcl::mbAll},
                                               {"NoToAll", wcl::mbNoToAll},
                                               {"YesToAll", wcl::mbYesToAll}}};

// Finds the name of the button whose modal result equals result. A result no button gives, such as
// a form's own number, prints as that number.
std::string ButtonText(wcl::TModalResult result) {
    for (const auto& button : kButtons)
        if (wcl::ModalResultOf(button.button) == result) return button.name;
    return std::to_string(result);
}

// Joins the names of the buttons the set contains with ", ", giving "Yes, No, Cancel" for a
// Yes/No/Cancel box. An empty set gives an empty string.
std::string ButtonList(wcl::TMsgDlgButtons buttons) {
    std::string list;
    for (const auto& button : kButtons)
        if (buttons.Contains(button.button)) list += (list.empty() ? "" : ", ") + std::string(button.name);
    return list;
}

std::string Quoted(std::string_view text) { return "\"" + ShownName(text) + "\""; }

// The words of an answer line, parted by blanks and tabs.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (true) {
        // Skips blanks and tabs to the start of the next word, and ends the loop when none is
        // left. So "  a\tb " gives a and b, and an all-blank line gives no words.
        pos = line.find_first_not_of(" \t", pos);
        if (pos == std::string_view::npos) break;
        std::size_t end = line.find_first_of(" \t", pos);
        if (end == std::string_view::npos) end = line.size();
        words.emplace_back(line.substr(pos, end - pos));
        pos = end;
    }
    return words;
}

// A number as written in an answer: decimal digits with an optional minus
// sign, nothing else, within an int.
std::optional<int> WholeNumber(std::string_view text) {
    int value = 0;
    // Empty text and a leading plus are refused. from_chars then reads "-3" as -3, while "12x"
    // fails the end check and a value past int range fails with an error code.
    if (text.empty() || text.front() == '+') return std::nullopt;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A control of the form by name: the form's own components first, then
// those of the components it owns.
wcl::TControl* FindControl(wcl::TComponent& owner, const std::string& name) {
    // Searches depth-first. A direct component of the owner with that name wins; otherwise each
    // owned component's subtree is searched in ComponentCount order. A match that is no control is
    // passed over.
    if (auto* found = dynamic_cast<wcl::TControl*>(owner.FindComponent(name))) return found;
    for (int i = 0; i < owner.ComponentCount(); ++i)
        if (auto* found = FindControl(*owner.Components(i), name)) return found;
    return nullptr;
}

// How many items a control offers to pick from; none for a control that
// holds no list.
std::optional<int> ItemCount(const wcl::TControl& control) {
    // The first matching kind wins. For a radio group the count is its buttons, and for a tab
    // control its tabs.
    if (auto* list = dynamic_cast<const wcl::TCustomListBox*>(&control)) return list->Count();
    if (auto* combo = dynamic_cast<const wcl::TCustomComboBox*>(&control)) return combo->Count();
    if (auto* group = dynamic_cast<const wcl::TCustomRadioGroup*>(&control)) return group->ButtonCount();
    if (auto* tabs = dynamic_cast<const wcl::TTabControl*>(&control)) return tabs->Tabs()->Count();
    if (auto* view = dynamic_cast<const wcl::TListView*>(&control)) return view->Items()->Count();
    return std::nullopt;
}

std::string WithoutAccelerator(std::string_view caption) {
    std::string out;
    // Drops every '&', so "&Save" and "Save" compare equal.
    for (char c : caption)
        if (c != '&') out += c;
    return out;
}

// An item of a pop-up menu, at any depth, by its component name or its
// caption (accelerator marks ignored); submenus hold no command themselves.
wcl::TMenuItem* FindMenuItem(wcl::TMenuItem& parent, const std::string& wanted) {
    for (int i = 0; i < parent.Count(); ++i) {
        wcl::TMenuItem& item = *parent.Items(i);
        // Only a leaf can match, so a submenu with the wanted name is searched into instead. Both
        // the caption and the wanted text lose their '&' before SameText compares them.
        if (item.Count() == 0 &&
            (wcl::SameText(item.Name(), wanted) ||
             wcl::SameText(WithoutAccelerator(item.Caption()), WithoutAccelerator(wanted))))
            return &item;
        if (wcl::TMenuItem* found = FindMenuItem(item, wanted)) return found;
    }
    return nullptr;
}

// The lines of text, without their breaks; a break at the very end starts
// no line of its own.
std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    wcl::TLineSplitter splitter;
    std::size_t pos = 0;
    std::string line;
    // A line may arrive in several parts, which are joined until one says the line ended. So
    // "a\r\nb" gives a and b, and "a\n" gives only a.
    while (pos < text.size()) {
        auto part = splitter.Next(text, pos);
        line.append(part.text);
        if (part.lineEnds) {
            lines.push_back(std::move(line));
            line.clear();
        }
    }
    // Text after the last break forms the last line; an empty remainder adds none.
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// What a box says, on standard error whether or not the trace is on: it is
// what the program tells the user. A text of several lines keeps its lines.
void TellBox(const wcl::TMessageDlgRequest& request) {
    std::vector<std::string> lines = Lines(request.Message);
    // An empty message still gives the one log line that names the box.
    if (lines.empty()) lines.emplace_back();
    LogMessage("message box \"" + ShownName(request.Caption) + "\": " + lines.front());
    for (std::size_t i = 1; i < lines.size(); ++i) LogMessage("  " + lines[i]);
}

// An error box that tells of the exception being handled, when it reports
// input that the dialog refused and the user puts right there.
bool ToldOfRefusedInput(const wcl::TMessageDlgRequest& request) {
    if (request.DlgType != wcl::mtError) return false;
    // This is non-null only while a handler is running, that is, when the box is shown from inside
    // a catch.
    std::exception_ptr handled = std::current_exception();
    if (!handled) return false;
    try {
        // Rethrowing is how the type of an exception held in an exception_ptr is tested.
        std::rethrow_exception(handled);
    } catch (const wcl::EInputError&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

std::deque<std::string> ParseAnswers(std::string_view text) {
    // Moves each line into the queue, keeping the file's order.
    std::vector<std::string> lines = Lines(text);
    return {std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end())};
}

HeadlessUi::HeadlessUi(std::function<std::optional<AnswerLine>()> next,
                       std::function<void(wcl::TCustomForm&)> snapshot)
    : next_(std::move(next)), snapshot_(std::move(snapshot)) {
    // The box handler is replaced without keeping the old one. The menu handler and the modal
    // driver hand back their previous values, which the destructor restores.
    wcl::SetMessageDlgHandler([this](const wcl::TMessageDlgRequest& request) { return AnswerBox(request); });
    previousMenuHandler_ =
        wcl::SetPopupMenuHandler([this](wcl::TPopupMenu& menu, int, int) { return AnswerMenu(menu); });
    previousDriver_ = wcl::SetModalDriver(this);
}

HeadlessUi::~HeadlessUi() {
    wcl::SetModalDriver(previousDriver_);
    wcl::SetPopupMenuHandler(std::move(previousMenuHandler_));
    wcl::SetMessageDlgHandler({});
}

void HeadlessUi::Refuse(const AnswerLine& line, std::string_view why) {
    std::string text = "answers line " + std::to_string(line.number) + ", " + Quoted(line.text) +
                       ", cannot be given: " + std::string(why);
    // Every refusal is counted, so Idle can tell whether one happened inside its action. Only the
    // first text is kept for Refusal.
    ++refusals_;
    if (!refusal_) refusal_ = text;
    throw wcl::EModalDriverFailure(text);
}

wcl::TModalResult HeadlessUi::AnswerBox(const wcl::TMessageDlgRequest& request) {
    TellBox(request);
    // An error box counts as a failure unless it is shown while an EInputError is being handled.
    if (request.DlgType == wcl::mtError && !ToldOfRefusedInput(request)) ++failureBoxes_;
    auto line = next_();
    // When the answers are used up, the box takes whatever CancelAnswer picks from its buttons
    // instead of failing.
    if (!line) {
        const wcl::TModalResult answer = wcl::CancelAnswer(request.Buttons);
        LogMessage("message box answered " + ButtonText(answer) + " (no answer left)");
        return answer;
    }
    const std::vector<std::string> words = Words(line->text);
    // All ten names are tried, so a known button that the box lacks gets its own refusal message.
    // Any other word, or more than one word, falls through to the refusal below.
    for (const auto& button : kButtons)
        if (words.size() == 1 && wcl::SameText(words.front(), button.name)) {
            if (!request.Buttons.Contains(button.button))
                Refuse(*line, "the message box has no button " + std::string(button.name) + ", only " +
                                  ButtonList(request.Buttons));
            LogMessage("message box answered " + std::string(button.name) + " (answers line " +
                       std::to_string(line->number) + ")");
            return wcl::ModalResultOf(button.button);
        }
    Refuse(*line, "a message box takes one of its buttons: " + ButtonList(request.Buttons));
}

bool HeadlessUi::Idle(wcl::TCustomForm* modalForm) {
    if (!modalForm) return false;
    // The snapshot is taken before the answer is read, so it pictures the form as it waits.
    if (snapshot_) snapshot_(*modalForm);
    auto line = next_();
    if (!line) {
        LogInfo("form " + modalForm->Name() + ": no answer left, cancelled");
        return false;
    }
    LogInfo("form " + modalForm->Name() + ": " + ShownName(line->text));
    // A refusal count taken before the action tells a failure raised by a nested box or menu apart
    // from one raised by the action itself.
    const int before = refusals_;
    try {
        Act(*modalForm, *line);
    } catch (const wcl::EModalDriverFailure& e) {
        // A box or a menu of the action refused its own line: that stands.
        if (refusals_ != before) throw;
        // Any other driver failure, such as a refused click, is refused again under this form's
        // answer line, and is counted with the rest.
        Refuse(*line, e.what());
    }
    return true;
}

wcl::TMenuItem* HeadlessUi::AnswerMenu(wcl::TPopupMenu& menu) {
    auto line = next_();
    if (!line) {
        LogInfo("pop-up menu " + menu.Name() + ": no answer left, closed");
        return nullptr;
    }
    LogInfo("pop-up menu " + menu.Name() + ": " + ShownName(line->text));
    const std::vector<std::string> words = Words(line->text);
    // close must stand alone; "close now" goes on to be refused.
    if (words.size() == 1 && wcl::SameText(words.front(), "close")) return nullptr;
    if (words.size() < 2 || !wcl::SameText(words.front(), "menu"))
        Refuse(*line, "a pop-up menu takes menu ITEM or close");
    // A caption may hold blanks: the item is all that follows the verb.
    const std::string name = wcl::Trim(wcl::Trim(line->text).substr(words.front().size()));
    // For "  menu  Save &As " the name is "Save &As". It matches a caption "&Save As" because both
    // lose their '&'.
    wcl::TMenuItem* item = FindMenuItem(*menu.Items(), name);
    if (!item) Refuse(*line, "pop-up menu " + menu.Name() + " has no item " + ShownName(name));
    // What a person cannot pick is refused, as a click on a disabled control
    // is: a separator line is no choice, whatever its layout binds to it.
    if (item->IsLine()) Refuse(*line, "menu item " + ShownName(name) + " cannot be picked: it is a separator");
    // Walks from the item up through its parents and stops before the menu's root item, so a
    // disabled or hidden submenu refuses every item under it.
    for (wcl::TMenuItem* at = item; at && at != menu.Items(); at = at->Parent())
        if (!at->Enabled() || !at->Visible())
            Refuse(*line, "menu item " + ShownName(name) + " cannot be picked: it is disabled or not shown");
    return item;
}

void HeadlessUi::Act(wcl::TCustomForm& form, const AnswerLine& line) {
    const std::vector<std::string> words = Words(line.text);
    const std::string verb = words.empty() ? std::string() : words.front();
    // Refuse never returns, so after each require call the checked shape holds.
    auto require = [&](bool wellFormed, const char* shape) {
        if (!wellFormed) Refuse(line, std::string("the action takes ") + shape);
    };
    if (wcl::SameText(verb, "close")) {
        require(words.size() == 1, "no words after close");
        form.Close();
        return;
    }
    if (wcl::SameText(verb, "result")) {
        // Needs exactly two words with a whole second word, as in "result 1". Anything else leaves
        // value empty and is refused.
        const auto value = words.size() == 2 ? WholeNumber(words[1]) : std::nullopt;
        require(value.has_value(), "result N, N a whole number");
        form.SetModalResult(static_cast<wcl::TModalResult>(*value));
        return;
    }
    const bool click = wcl::SameText(verb, "click"), dblclick = wcl::SameText(verb, "dblclick"),
               type = wcl::SameText(verb, "type"), check = wcl::SameText(verb, "check"),
               select = wcl::SameText(verb, "select");
    // A blank line has an empty verb and is refused here.
    if (!click && !dblclick && !type && !check && !select)
        Refuse(line, "no action of that name (click, dblclick, type, check, select, result, close)");
    if (click || dblclick) require(words.size() == 2, "click NAME or dblclick NAME");
    if (check) require(words.size() == 3 && (words[2] == "0" || words[2] == "1"), "check NAME 0|1");
    if (select) require(words.size() == 3 && WholeNumber(words[2]).has_value(), "select NAME INDEX");
    if (type) require(words.size() >= 2, "type NAME TEXT");
    // Every verb that reaches this line has required at least two words, so words[1] exists.
    const std::string& name = words[1];
    wcl::TControl* control = FindControl(form, name);
    if (!control) Refuse(line, "form " + form.Name() + " has no control " + ShownName(name));
    if (click || dblclick) {
        wcl::TTestDriver::ClickControl(*control, dblclick);
        return;
    }
    if (type) {
        // Typing needs a windowed control; any other control is refused.
        auto* windowed = dynamic_cast<wcl::TWinControl*>(control);
        if (!windowed) Refuse(line, "control " + name + " takes no typing");
        // The text is all that follows the one blank after the name, blanks
        // at its start and end included.
        const std::size_t verbAt = line.text.find_first_not_of(" \t");
        const std::size_t nameAt = line.text.find_first_not_of(" \t", verbAt + verb.size());
        // For "type Edit1 hello", verbAt is 0, nameAt is 5 and textAt is 5+5+1 = 11, giving
        // "hello". "type Edit1" has no text and types an empty string, and two blanks after the
        // name leave one blank at the text's start.
        const std::size_t textAt = nameAt + name.size() + 1;
        wcl::TTestDriver::TypeInto(*windowed, textAt < line.text.size() ? line.text.substr(textAt) : std::string());
        return;
    }
    if (check) {
        auto* box = dynamic_cast<wcl::TCheckBox*>(control);
        auto* radio = dynamic_cast<wcl::TRadioButton*>(control);
        if (!box && !radio) Refuse(line, "control " + name + " is no check box or radio button");
        wcl::TTestDriver::RequireUsable(*control);
        // words[2] is 0 or 1 by the earlier require: 1 checks the control and 0 unchecks it.
        if (box) box->SetChecked(words[2] == "1");
        if (radio) radio->SetChecked(words[2] == "1");
        return;
    }
    // Only select reaches this line, and its require already parsed words[2], so the optional
    // holds a value.
    const int index = *WholeNumber(words[2]);
    const auto count = ItemCount(*control);
    if (!count) Refuse(line, "control " + name + " holds no items to pick");
    // Indexes run from 0, so with a count of 3, items 0 to 2 can be picked and 3 or -1 is refused.
    if (index < 0 || index >= *count)
        Refuse(line, "control " + name + " holds " + std::to_string(*count) + " items, numbered from 0");
    wcl::TTestDriver::PickItemOf(*control, index);
}

}  // namespace zqhost
