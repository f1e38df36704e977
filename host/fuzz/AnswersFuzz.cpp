// The answers file stands in for a person: any line may be in it. Checks
// that the file splits into lines as promised, and runs a modal form and a
// message box on the answers, so that every line is taken as an action on a
// form (click, type, check, select, result, close) or refused as none.

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include <wcl/Dialogs.h>
#include <wcl/Forms.h>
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
    for (char c : text) breaks += c == '\n';
    Require(answers.size() == breaks + (text.empty() || text.back() == '\n' ? 0 : 1));
    for (const auto& answer : answers) Require(answer.find('\n') == std::string::npos);

    zqhost::HeadlessUi ui(
        [&]() -> std::optional<std::string> {
            if (answers.empty()) return std::nullopt;
            std::string next = std::move(answers.front());
            answers.pop_front();
            return next;
        },
        {});
    wcl::MessageDlg("Fuzz?", wcl::mtConfirmation, wcl::mbYesNoCancel);
    // One form for every input: what an input leaves in it is no matter.
    // Never freed: it would outlive the window library at exit.
    static wcl::TForm* form = MakeForm().release();
    form->ShowModal();
    return 0;
}
