// The answers file stands in for a person: any line may be in it. Checks
// that the file splits into lines where the shared line-break rule says, and
// runs a message box and a modal form on the answers, so that every line is
// taken as a button or an action on a form (click, type, check, select,
// result, close) or refused with its number, ending the dialog.

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include <wcl/Dialogs.h>
#include <wcl/Forms.h>
#include <wcl/LineBreaks.h>
#include <wcl/StdCtrls.h>

#include "HeadlessUi.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

wcl::TComponentPtr<wcl::TForm> MakeForm() {
    auto form = wcl::MakeComponent<wcl::TForm>();
    form->SetName("dlgFuzz");
    auto* edit = wcl::Create<wcl::TEdit>(*form);
    edit->SetName("edName");
    edit->SetParent(form.get());
    auto* check = wcl::Create<wcl::TCheckBox>(*form);
    check->SetName("cbUse");
    check->SetParent(form.get());
    auto* list = wcl::Create<wcl::TListBox>(*form);
    list->SetName("lbItems");
    list->SetParent(form.get());
    for (const char* item : {"a", "b", "c"}) list->Items()->Add(item);
    auto* ok = wcl::Create<wcl::TButton>(*form);
    ok->SetName("btnOK");
    ok->SetParent(form.get());
    ok->SetModalResult(wcl::mrOk);
    return form;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    std::deque<std::string> answers = zqhost::ParseAnswers(text);
    std::size_t breaks = 0;
    bool endsWithBreak = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = wcl::LineBreakLength(text, pos);
        breaks += length > 0;
        endsWithBreak = length > 0;
        pos += length > 0 ? length : 1;
    }
    Require(answers.size() == breaks + (text.empty() || endsWithBreak ? 0 : 1));
    for (const auto& answer : answers) Require(answer.find_first_of("\r\n") == std::string::npos);

    std::size_t number = 0;
    zqhost::HeadlessUi ui(
        [&]() -> std::optional<zqhost::AnswerLine> {
            if (answers.empty()) return std::nullopt;
            zqhost::AnswerLine next{std::move(answers.front()), ++number};
            answers.pop_front();
            return next;
        },
        {});
    // A refused line names itself by its number, and is the run's refusal.
    auto refused = [&](const wcl::EModalDriverFailure& e) {
        Require(std::string_view(e.what()).starts_with("answers line " + std::to_string(number) + ", "));
        Require(ui.Refusal().has_value());
    };
    try {
        wcl::MessageDlg("Fuzz?", wcl::mtConfirmation, wcl::mbYesNoCancel);
    } catch (const wcl::EModalDriverFailure& e) {
        refused(e);
        return 0;
    }
    // One form for every input: what an input leaves in it is no matter.
    // Never freed: it would outlive the window library at exit.
    static wcl::TForm* form = MakeForm().release();
    try {
        form->ShowModal();
    } catch (const wcl::EModalDriverFailure& e) {
        refused(e);
    }
    return 0;
}
