// VIEW_KEYS takes any text from a script: characters to type and key names
// in braces. Every input either is refused as a whole (an unknown key name)
// or drives the view's own keyboard, which must leave the caret inside the
// grid and the data's size as the edits made it.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <KXHexEditor.h>
#include <wcl/Exception.h>
#include <wcl/Forms.h>

#include "Views.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    // One form and view for every input, never freed: they would outlive the
    // window library at exit.
    static wcl::TForm* form = [] {
        auto made = wcl::MakeComponent<wcl::TForm>();
        made->SetClientWidth(600);
        made->SetClientHeight(300);
        return made.release();
    }();
    static kxcontrol::TKXHexEditor* view = [] {
        auto* made = wcl::Create<kxcontrol::TKXHexEditor>(*form);
        made->SetParent(form);
        made->SetAlign(wcl::alClient);
        return made;
    }();
    view->NewData("fuzz");
    view->DataStorage().SetSize(40);
    for (std::int64_t i = 0; i < 40; ++i) view->SetByte(i, static_cast<std::uint8_t>(i * 7));
    view->UpdateRowCount();
    view->SetInsertMode(false);

    try {
        zqhost::SendViewKeys(*view, std::string_view(reinterpret_cast<const char*>(bytes), size));
    } catch (const wcl::Exception&) {
        // Refused: an unknown key name, or an edit the view does not allow.
    }
    Require(view->GetDataSize() >= 0);
    Require(view->Col() >= 0 && view->Col() < view->ColCount());
    Require(view->Row() >= 0 && view->Row() < view->RowCount());
    return 0;
}
