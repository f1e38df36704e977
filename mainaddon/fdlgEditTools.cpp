/*
 * Edits a list of user tools in a list box. Each list item carries the index of its tool in FTools
 * instead of a copy of the tool. Moving and deleting change only the list items, while new and
 * edited tools change FTools. GetTools rebuilds the result by following each item's index in list
 * order. SetTools must come after construction, because FormCreate clears FTools.
 */
#include "fdlgEditTools.h"

#include <cstdint>

#include <hostapi/HostForms.h>
#include <hostapi/Plugin.h>
#include <wcl/ClassBuilder.h>

#include "fdlgEditTool.h"

namespace mainaddon {

namespace {

// A list item carries the index of its tool in FTools as its object.
wcl::TObject* IndexObject(std::size_t index) {
    // Stores the index itself in the pointer-sized object slot; it is never dereferenced, only
    // turned back into a number by ToolIndexOf.
    return reinterpret_cast<wcl::TObject*>(static_cast<std::uintptr_t>(index));
}

}  // namespace

// Registers each handler by name so it can be looked up by that name.
const wcl::TClassInfo& TdlgEditTools::StaticClassInfo() {
    static const wcl::TClassInfo info(
        wcl::TClassDef<TdlgEditTools>("TdlgEditTools", TKZQForm::StaticClassInfo())
            .Method<&TdlgEditTools::FormCreate>("FormCreate")
            .Method<&TdlgEditTools::FormDestroy>("FormDestroy")
            .Method<&TdlgEditTools::FormShow>("FormShow")
            .Method<&TdlgEditTools::lbToolsClick>("lbToolsClick")
            .Method<&TdlgEditTools::lbToolsDblClick>("lbToolsDblClick")
            .Method<&TdlgEditTools::sbUpClick>("sbUpClick")
            .Method<&TdlgEditTools::sbDownClick>("sbDownClick")
            .Method<&TdlgEditTools::sbNewClick>("sbNewClick")
            .Method<&TdlgEditTools::sbDelClick>("sbDelClick"));
    return info;
}
WCL_CLASS_INFO_OF(TdlgEditTools)

TdlgEditTools::TdlgEditTools(wcl::TComponent* owner) : TKZQForm(owner) { CreateFromLayout(*hostapi::ThisModule()); }

// Binds each field to the layout component of the same name, after the base class has finished
// loading.
void TdlgEditTools::Loaded() {
    TKZQForm::Loaded();
    lbTools = &LayoutComponent<wcl::TListBox>("lbTools");
    sbUp = &LayoutComponent<wcl::TSpeedButton>("sbUp");
    sbDown = &LayoutComponent<wcl::TSpeedButton>("sbDown");
    sbNew = &LayoutComponent<wcl::TSpeedButton>("sbNew");
    sbDel = &LayoutComponent<wcl::TSpeedButton>("sbDel");
    btnHelp = &LayoutComponent<wcl::TBitBtn>("btnHelp");
    btnOK = &LayoutComponent<wcl::TBitBtn>("btnOK");
    btnCancel = &LayoutComponent<wcl::TBitBtn>("btnCancel");
}

void TdlgEditTools::FormCreate(wcl::TObject*) {
    hostapi::SetButtonGlyph(*sbNew, hostapi::hiNew);
    hostapi::SetButtonGlyph(*sbDel, hostapi::hiDelete);
    hostapi::SetButtonGlyph(*sbUp, hostapi::hiUp);
    hostapi::SetButtonGlyph(*sbDown, hostapi::hiDown);
    FTools.clear();
}

void TdlgEditTools::FormDestroy(wcl::TObject*) { FTools.clear(); }

void TdlgEditTools::FormShow(wcl::TObject*) { UpdateToolButtons(); }

// Item i carries index i, and the list is filled inside one update bracket.
void TdlgEditTools::SetTools(const TToolBox& tools) {
    FTools = tools;
    wcl::TStrings& items = *lbTools->Items();
    items.BeginUpdate();
    items.Clear();
    for (std::size_t i = 0; i < FTools.size(); ++i) items.AddObject(FTools[i].Caption, IndexObject(i));
    items.EndUpdate();
}

std::size_t TdlgEditTools::ToolIndexOf(int item) const {
    return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(lbTools->Items()->Objects(item)));
}

// Indices at or beyond FTools' size are skipped. After deleting item 1 of three, the list carries
// indices 0 and 2, so tools 0 and 2 are returned.
TToolBox TdlgEditTools::GetTools() const {
    TToolBox tools;
    for (int i = 0; i < lbTools->Items()->Count(); ++i) {
        const std::size_t index = ToolIndexOf(i);
        if (index < FTools.size()) tools.push_back(FTools[index]);
    }
    return tools;
}

// With three items and item 2 selected, Up and Delete are enabled but Down is not. With no
// selection (-1), only New is enabled.
void TdlgEditTools::UpdateToolButtons() {
    const int selected = lbTools->ItemIndex();
    const int count = lbTools->Items()->Count();
    sbUp->SetEnabled(selected > 0);
    sbDown->SetEnabled(selected >= 0 && selected < count - 1);
    sbDel->SetEnabled(selected >= 0);
    sbNew->SetEnabled(true);
}

void TdlgEditTools::lbToolsClick(wcl::TObject*) { UpdateToolButtons(); }

// The tool is edited as a copy, so FTools and the list caption change only on OK.
void TdlgEditTools::lbToolsDblClick(wcl::TObject*) {
    const int selected = lbTools->ItemIndex();
    if (selected < 0) return;
    const std::size_t index = ToolIndexOf(selected);
    if (index >= FTools.size()) return;
    TTool tool = FTools[index];
    if (!EditTool(tool)) return;
    FTools[index] = tool;
    lbTools->Items()->SetStrings(selected, tool.Caption);
}

// Exchanging list items also exchanges their indices, so FTools keeps its order and only GetTools'
// order changes. A move past either end does nothing.
void TdlgEditTools::MoveSelected(int delta) {
    const int selected = lbTools->ItemIndex();
    const int other = selected + delta;
    if (selected < 0 || other < 0 || other >= lbTools->Items()->Count()) return;
    lbTools->Items()->Exchange(selected, other);
    lbTools->SetItemIndex(other);
    UpdateToolButtons();
}

void TdlgEditTools::sbUpClick(wcl::TObject*) { MoveSelected(-1); }

void TdlgEditTools::sbDownClick(wcl::TObject*) { MoveSelected(1); }

// The tool stays in FTools but no item names it any more. The selection is cleared, so only New
// stays enabled.
void TdlgEditTools::sbDelClick(wcl::TObject*) {
    const int selected = lbTools->ItemIndex();
    if (selected < 0) return;
    lbTools->Items()->Delete(selected);
    lbTools->SetItemIndex(-1);
    UpdateToolButtons();
}

// The new tool goes at the end of FTools, and its item carries that last index.
void TdlgEditTools::sbNewClick(wcl::TObject*) {
    TTool tool;
    if (!EditTool(tool)) return;
    FTools.push_back(tool);
    lbTools->Items()->AddObject(tool.Caption, IndexObject(FTools.size() - 1));
}

}  // namespace mainaddon
