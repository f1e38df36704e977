/*
 * Builds menu trees from items that each hold a list of children and a pointer back to their
 * parent. It also registers the streamed properties and events, and pops up menus through one
 * replaceable handler. Insert sets parent_ and Remove clears it, so an item sits in at most one
 * list, and a destroyed item unlinks itself from its parent and clears its children. A TMenu holds
 * a root item whose children are its top-level entries. Popup fires OnPopup, then asks the handler
 * which item was chosen and clicks that item.
 */
#include <wcl/Menus.h>

#include <algorithm>

#include <wcl/ClassBuilder.h>
#include <wcl/Exception.h>
#include <wcl/SysUtils.h>

namespace wcl {

template <>
const TTypeInfo& TypeInfo<TPopupAlignment>() {
    static const TTypeInfo t = TTypeInfo::Enumeration("TPopupAlignment", {"paLeft", "paRight", "paCenter"});
    return t;
}

const TClassInfo& TMenuItem::StaticClassInfo() {
    static const TClassInfo info(TClassDef<TMenuItem>("TMenuItem", TComponent::StaticClassInfo())
                                     .Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption)
                                     .Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked)
                                     .Property("Default", &TMenuItem::Default, &TMenuItem::SetDefault)
                                     .Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled)
                                     .Property("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex,
                                               &TypeInfo<std::uint8_t>())
                                     .Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint)
                                     .Property("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex)
                                     .Property("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem)
                                     .Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut,
                                               &TypeInfo<std::uint16_t>())
                                     .Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible)
                                     .Event("OnClick", &TMenuItem::OnClick)
                                     .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TMenuItem)

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem() {
    Destroying();
    // Children go first; then the item leaves its parent's list, so the parent keeps no pointer to
    // it.
    Clear();
    if (parent_) parent_->Remove(this);
}

void TMenuItem::SetChecked(bool checked) {
    // Setting the same value does nothing, so the siblings are left untouched.
    if (checked_ == checked) return;
    checked_ = checked;
    // Radio items of one group in one menu exclude each other.
    if (checked && radioItem_ && parent_)
        for (TMenuItem* sibling : parent_->items_)
            if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_) sibling->checked_ = false;
}

TMenuItem* TMenuItem::Items(int index) const {
    // Indexes outside 0 to Count() - 1 throw EMenuError with the index in the message.
    if (index < 0 || index >= Count()) throw EMenuError(Format("List index out of bounds (%d)", {index}));
    return items_[static_cast<std::size_t>(index)];
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    // Returns -1 when the item is not a direct child.
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item) return;
    // An item already in a menu must be removed before it is inserted again. An index equal to
    // Count() appends it.
    if (item->parent_) throw EMenuError("Menu inserted twice");
    if (index < 0 || index > Count()) throw EMenuError(Format("List index out of bounds (%d)", {index}));
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    // Removing an item that is not a child is ignored.
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
}

void TMenuItem::Delete(int index) { Remove(Items(index)); }

void TMenuItem::Clear() {
    while (!items_.empty()) {
        TMenuItem* item = items_.back();
        // An owned item is freed, and TMenuItem's destructor takes it out of items_, so the loop
        // moves on. An unowned item is only unlinked and stays alive.
        if (item->Owner())
            item->Free();
        else
            Remove(item);
    }
}

TMenuItem* TMenuItem::Find(const std::string& caption) const {
    // Ampersands are dropped on both sides before SameText, so "&File" matches an item captioned
    // "F&ile". The first match wins.
    std::string wanted;
    for (char c : caption)
        if (c != '&') wanted += c;
    for (TMenuItem* item : items_) {
        std::string text;
        for (char c : item->caption_)
            if (c != '&') text += c;
        if (SameText(text, wanted)) return item;
    }
    return nullptr;
}

void TMenuItem::Click() {
    // A disabled item ignores Click and fires no OnClick.
    if (enabled_) OnClick(this);
}

void TMenuItem::SetParentComponent(TComponent* parent) {
    // A streamed item joins either a menu's root item or another item. Any other kind of parent is
    // ignored.
    if (auto* menu = dynamic_cast<TMenu*>(parent))
        menu->Items()->Add(this);
    else if (auto* item = dynamic_cast<TMenuItem*>(parent))
        item->Add(this);
}

const TClassInfo& TMenu::StaticClassInfo() {
    static const TClassInfo info(TClassDef<TMenu>("TMenu", TComponent::StaticClassInfo()));
    return info;
}
WCL_CLASS_INFO_OF(TMenu)

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(MakeComponent<TMenuItem>()) {}

TMenu::~TMenu() {
    Destroying();
    // The root is released explicitly after Destroying, which frees the whole item tree while the
    // menu itself still exists.
    items_.reset();
}

namespace {
TPopupMenuHandler popupMenuHandler;
}

TPopupMenuHandler SetPopupMenuHandler(TPopupMenuHandler handler) {
    // The swap hands back the previous handler so a caller can put it back later.
    std::swap(popupMenuHandler, handler);
    return handler;
}

const TClassInfo& TPopupMenu::StaticClassInfo() {
    static const TClassInfo info(TClassDef<TPopupMenu>("TPopupMenu", TMenu::StaticClassInfo())
                                     .Property("Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment)
                                     .Property("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup)
                                     .Event("OnPopup", &TPopupMenu::OnPopup)
                                     .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TPopupMenu)

TPopupMenu::TPopupMenu(TComponent* owner) : TMenu(owner) {}

void TPopupMenu::Popup(int x, int y) {
    // OnPopup fires even when no handler is installed.
    OnPopup(this);
    if (!popupMenuHandler) return;
    // The call runs from a copy, so a handler that replaces itself during the call stays alive.
    TPopupMenuHandler handler = popupMenuHandler;
    // A null result means nothing was chosen.
    if (TMenuItem* item = handler(*this, x, y)) item->Click();
}

void TPopupMenu::Notification(TComponent& component, TOperation operation) {
    TMenu::Notification(component, operation);
    // Forgets popupComponent_ when that component is removed.
    if (operation == opRemove && popupComponent_ == &component) popupComponent_ = nullptr;
}

}  // namespace wcl
