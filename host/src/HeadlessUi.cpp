#include "HeadlessUi.h"

#include <array>
#include <sstream>

#include <wcl/Dialogs.h>
#include <wcl/Menus.h>
#include <wcl/StdCtrls.h>
#include <wcl/SysUtils.h>
#include <wcl/TestDriver.h>

#include "FileUtil.h"
#include "Log.h"

namespace zqhost {

namespace {

struct ButtonName {
    const char* name;
    wcl::TModalResult result;
};

constexpr std::array<ButtonName, 10> kButtons{{{"Yes", wcl::mrYes},
                                               {"No", wcl::mrNo},
                                               {"OK", wcl::mrOk},
                                               {"Cancel", wcl::mrCancel},
                                               {"Abort", wcl::mrAbort},
                                               {"Retry", wcl::mrRetry},
                                               {"Ignore", wcl::mrIgnore},
                                               {"All", wcl::mrAll},
                                               {"NoToAll", wcl::mrNoToAll},
                                               {"YesToAll", wcl::mrYesToAll}}};

std::string ButtonText(wcl::TModalResult result) {
    for (const auto& button : kButtons)
        if (button.result == result) return button.name;
    return std::to_string(result);
}

// A control of the form by name: the form's own components first, then
// those of the components it owns.
wcl::TControl* FindControl(wcl::TComponent& owner, const std::string& name) {
    if (auto* found = dynamic_cast<wcl::TControl*>(owner.FindComponent(name))) return found;
    for (int i = 0; i < owner.ComponentCount(); ++i)
        if (auto* found = FindControl(*owner.Components(i), name)) return found;
    return nullptr;
}

std::string WithoutAccelerator(std::string_view caption) {
    std::string out;
    for (char c : caption)
        if (c != '&') out += c;
    return out;
}

// An item of a pop-up menu, at any depth, by its component name or its
// caption (accelerator marks ignored); submenus hold no command themselves.
wcl::TMenuItem* FindMenuItem(wcl::TMenuItem& parent, const std::string& wanted) {
    for (int i = 0; i < parent.Count(); ++i) {
        wcl::TMenuItem& item = *parent.Items(i);
        if (item.Count() == 0 &&
            (wcl::SameText(item.Name(), wanted) ||
             wcl::SameText(WithoutAccelerator(item.Caption()), WithoutAccelerator(wanted))))
            return &item;
        if (wcl::TMenuItem* found = FindMenuItem(item, wanted)) return found;
    }
    return nullptr;
}

}  // namespace

std::deque<std::string> ParseAnswers(std::string_view text) {
    std::deque<std::string> answers;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        answers.emplace_back(line);
        pos = end + 1;
    }
    return answers;
}

HeadlessUi::HeadlessUi(std::function<std::optional<std::string>()> next,
                       std::function<void(wcl::TCustomForm&)> snapshot)
    : next_(std::move(next)), snapshot_(std::move(snapshot)) {
    wcl::SetMessageDlgHandler([this](const wcl::TMessageDlgRequest& request) {
        LogInfo("message box (" + request.Caption + "): " + request.Message);
        wcl::TModalResult answer = wcl::CancelAnswer(request.Buttons);
        if (auto line = next_()) {
            std::string text = wcl::Trim(*line);
            bool known = false;
            for (const auto& button : kButtons)
                if (wcl::SameText(text, button.name)) {
                    answer = button.result;
                    known = true;
                }
            if (!known) LogWarning("\"" + ShownName(text) + "\" is no button; the box counts as cancelled");
        }
        LogInfo("message box answered " + ButtonText(answer));
        return answer;
    });
    previousMenuHandler_ =
        wcl::SetPopupMenuHandler([this](wcl::TPopupMenu& menu, int, int) { return AnswerMenu(menu); });
    previousDriver_ = wcl::SetModalDriver(this);
}

HeadlessUi::~HeadlessUi() {
    wcl::SetModalDriver(previousDriver_);
    wcl::SetPopupMenuHandler(std::move(previousMenuHandler_));
    wcl::SetMessageDlgHandler({});
}

bool HeadlessUi::Idle(wcl::TCustomForm* modalForm) {
    if (!modalForm) return false;
    if (snapshot_) snapshot_(*modalForm);
    auto line = next_();
    if (!line) {
        LogInfo("form " + modalForm->Name() + ": no answer left, cancelled");
        return false;
    }
    LogInfo("form " + modalForm->Name() + ": " + ShownName(*line));
    if (Act(*modalForm, *line)) return true;
    LogWarning("\"" + ShownName(*line) + "\" is no action on form " + modalForm->Name() +
               "; the form is cancelled");
    return false;
}

wcl::TMenuItem* HeadlessUi::AnswerMenu(wcl::TPopupMenu& menu) {
    auto line = next_();
    if (!line) {
        LogInfo("pop-up menu " + menu.Name() + ": no answer left, closed");
        return nullptr;
    }
    LogInfo("pop-up menu " + menu.Name() + ": " + ShownName(*line));
    const std::string text = wcl::Trim(*line);
    const std::size_t blank = text.find(' ');
    const std::string verb = text.substr(0, blank);
    const std::string name = blank == std::string::npos ? std::string() : wcl::Trim(text.substr(blank));
    wcl::TMenuItem* item = nullptr;
    if (!wcl::SameText(verb, "menu") || name.empty() || !(item = FindMenuItem(*menu.Items(), name))) {
        LogWarning("\"" + ShownName(*line) + "\" is no item of pop-up menu " + menu.Name() +
                   "; the menu closes");
        return nullptr;
    }
    // What a person cannot pick is refused, as a click on a disabled control
    // is: a separator line is no choice, whatever its layout binds to it.
    if (item->IsLine())
        throw wcl::EModalDriverFailure("Menu item " + ShownName(name) +
                                       " cannot be picked: it is a separator");
    for (wcl::TMenuItem* at = item; at && at != menu.Items(); at = at->Parent())
        if (!at->Enabled() || !at->Visible())
            throw wcl::EModalDriverFailure("Menu item " + ShownName(name) +
                                           " cannot be picked: it is disabled or not shown");
    return item;
}

bool HeadlessUi::Act(wcl::TCustomForm& form, const std::string& line) {
    std::istringstream words(line);
    std::string verb, name;
    words >> verb;
    if (wcl::SameText(verb, "close")) {
        form.Close();
        return true;
    }
    if (wcl::SameText(verb, "result")) {
        auto value = wcl::TryStrToInt64(wcl::Trim(line.substr(verb.size())));
        if (!value) return false;
        form.SetModalResult(static_cast<wcl::TModalResult>(*value));
        return true;
    }
    words >> name;
    wcl::TControl* control = FindControl(form, name);
    if (!control) return false;
    std::string rest;
    std::getline(words >> std::ws, rest);
    if (wcl::SameText(verb, "click") || wcl::SameText(verb, "dblclick")) {
        wcl::TTestDriver::ClickControl(*control, wcl::SameText(verb, "dblclick"));
        return true;
    }
    if (wcl::SameText(verb, "type")) {
        auto* windowed = dynamic_cast<wcl::TWinControl*>(control);
        if (!windowed) return false;
        wcl::TTestDriver::TypeInto(*windowed, rest);
        return true;
    }
    if (wcl::SameText(verb, "check")) {
        if (!dynamic_cast<wcl::TCheckBox*>(control) && !dynamic_cast<wcl::TRadioButton*>(control))
            return false;
        wcl::TTestDriver::RequireUsable(*control);
        if (auto* box = dynamic_cast<wcl::TCheckBox*>(control)) {
            box->SetChecked(rest != "0");
            return true;
        }
        if (auto* radio = dynamic_cast<wcl::TRadioButton*>(control)) {
            radio->SetChecked(rest != "0");
            return true;
        }
        return false;
    }
    if (wcl::SameText(verb, "select")) {
        auto index = wcl::TryStrToInt64(rest);
        if (!index) return false;
        wcl::TTestDriver::PickItemOf(*control, static_cast<int>(*index));
        return true;
    }
    return false;
}

}  // namespace zqhost
