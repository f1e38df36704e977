/*
 * Implements common controls: a list view with columns and items, a tool bar with buttons, a tab
 * strip, a progress bar and an animation control, each registered for streaming through
 * StaticClassInfo. List items reach their TListView through back references. Caption changes and
 * inserts call ItemsChanged, which re-sorts and repaints, and selection changes call
 * ItemSelectionChanged. Mouse and key messages reach WndProc and DefaultHandler, which turn them
 * into item, column or tab picks. Setters that matter during streaming check csReading or
 * csLoading and leave the rest to Loaded.
 */
#include <wcl/ComCtrls.h>

#include <algorithm>

#include <wcl/ClassBuilder.h>
#include <wcl/ControlPainting.h>
#include <wcl/Exception.h>
#include <wcl/Menus.h>
#include <wcl/SysUtils.h>

#include "RangeCheck.h"

namespace wcl {

template <>
const TTypeInfo& TypeInfo<TViewStyle>() {
    static const TTypeInfo t = TTypeInfo::Enumeration("TViewStyle", {"vsIcon", "vsSmallIcon", "vsList", "vsReport"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<TSortType>() {
    static const TTypeInfo t = TTypeInfo::Enumeration("TSortType", {"stNone", "stData", "stText", "stBoth"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<TToolButtonStyle>() {
    static const TTypeInfo t = TTypeInfo::Enumeration(
        "TToolButtonStyle", {"tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<TEdgeBorder>() {
    static const TTypeInfo t = TTypeInfo::Enumeration("TEdgeBorder", {"ebLeft", "ebTop", "ebRight", "ebBottom"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<TEdgeBorders>() {
    // The set type takes its element names from TEdgeBorder.
    static const TTypeInfo t = TTypeInfo::Set("TEdgeBorders", TypeInfo<TEdgeBorder>());
    return t;
}
template <>
const TTypeInfo& TypeInfo<TProgressBarOrientation>() {
    static const TTypeInfo t = TTypeInfo::Enumeration("TProgressBarOrientation", {"pbHorizontal", "pbVertical"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<TCommonAVI>() {
    static const TTypeInfo t = TTypeInfo::Enumeration(
        "TCommonAVI", {"aviNone", "aviFindFolder", "aviFindFile", "aviFindComputer", "aviCopyFiles", "aviCopyFile",
                       "aviRecycleFile", "aviEmptyRecycle", "aviDeleteFile"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<TLVColumnClickEvent>() {
    static const TTypeInfo t = TTypeInfo::Method("TLVColumnClickEvent");
    return t;
}
template <>
const TTypeInfo& TypeInfo<TLVCompareEvent>() {
    static const TTypeInfo t = TTypeInfo::Method("TLVCompareEvent");
    return t;
}
template <>
const TTypeInfo& TypeInfo<TLVSelectItemEvent>() {
    static const TTypeInfo t = TTypeInfo::Method("TLVSelectItemEvent");
    return t;
}

// ---- columns

const TClassInfo& TListColumn::StaticClassInfo() {
    // TCollection::Assign copies exactly these writable properties when one column list is
    // assigned to another.
    static const TClassInfo info(TClassDef<TListColumn>("TListColumn", TCollectionItem::StaticClassInfo())
                                     .Property("Alignment", &TListColumn::Alignment, &TListColumn::SetAlignment)
                                     .Property("AutoSize", &TListColumn::AutoSize, &TListColumn::SetAutoSize)
                                     .Property("Caption", &TListColumn::Caption, &TListColumn::SetCaption)
                                     .Property("MaxWidth", &TListColumn::MaxWidth, &TListColumn::SetMaxWidth)
                                     .Property("MinWidth", &TListColumn::MinWidth, &TListColumn::SetMinWidth)
                                     .Property("Tag", &TListColumn::Tag, &TListColumn::SetTag)
                                     .Property("Width", &TListColumn::Width, &TListColumn::SetWidth));
    return info;
}
WCL_CLASS_INFO_OF(TListColumn)

TListColumn::TListColumn(TCollection* collection) : TCollectionItem(collection) {}

void TListColumn::SetCaption(const std::string& caption) {
    caption_ = caption;
    // Changed(false) reports only this column, which reaches TListColumns::Update and repaints the
    // view unless an update bracket is open.
    Changed(false);
}

void TListColumn::SetWidth(int width) {
    width_ = width;
    Changed(false);
}

void TListColumn::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    Changed(false);
}

void TListColumn::SetAutoSize(bool value) {
    autoSize_ = value;
    Changed(false);
}

const TClassInfo& TListColumns::StaticClassInfo() {
    static const TClassInfo info(TClassDef<TListColumns>("TListColumns", TCollection::StaticClassInfo()));
    return info;
}
WCL_CLASS_INFO_OF(TListColumns)

TListColumns::TListColumns(TListView* owner)
    : TCollection([](TCollection& c) -> std::unique_ptr<TCollectionItem> { return std::make_unique<TListColumn>(&c); }),
      owner_(owner) {}

void TListColumns::Update(TCollectionItem*) {
    // Any column change, single or whole-list, just repaints the owning view; a null owner_ is
    // skipped.
    if (owner_) owner_->Invalidate();
}

// ---- items

const TClassInfo& TListItem::StaticClassInfo() {
    static const TClassInfo info(TClassDef<TListItem>("TListItem", TPersistent::StaticClassInfo()));
    return info;
}
WCL_CLASS_INFO_OF(TListItem)

TListItem::TListItem(TListItems& owner) : owner_(owner), subItems_(std::make_unique<TStringList>()) {}

// Telling the view here clears its focus pointer when it points at this item, so focused_ never
// refers to a destroyed item.
TListItem::~TListItem() { owner_.owner_.ItemRemoved(*this); }

void TListItem::SetCaption(const std::string& caption) {
    caption_ = caption;
    // Every caption change may re-sort the whole list when SortType is not stNone.
    owner_.owner_.ItemsChanged();
}

void TListItem::SetSelected(bool selected) {
    // An unchanged state returns early, so OnSelectItem fires only on real changes.
    if (selected_ == selected) return;
    TListView& view = owner_.owner_;
    // Without MultiSelect, every other selected item is deselected first, and OnSelectItem fires
    // for each of them before the one for this item.
    if (selected && !view.MultiSelect())
        for (auto& other : owner_.items_)
            if (other.get() != this && other->selected_) {
                other->selected_ = false;
                view.ItemSelectionChanged(*other, false);
            }
    selected_ = selected;
    view.ItemSelectionChanged(*this, selected);
}

bool TListItem::Focused() const { return owner_.owner_.ItemFocused() == this; }

void TListItem::SetFocused(bool focused) {
    // Unfocusing clears the view's focus only when this item holds it, so it cannot take focus
    // away from another item.
    if (focused)
        owner_.owner_.SetItemFocused(this);
    else if (Focused())
        owner_.owner_.SetItemFocused(nullptr);
}

int TListItem::Index() const { return owner_.IndexOf(this); }

TListView* TListItem::ListView() const { return &owner_.owner_; }

void TListItem::Delete() { owner_.Delete(Index()); }

const TClassInfo& TListItems::StaticClassInfo() {
    static const TClassInfo info(TClassDef<TListItems>("TListItems", TPersistent::StaticClassInfo()));
    return info;
}
WCL_CLASS_INFO_OF(TListItems)

TListItems::TListItems(TListView& owner) : owner_(owner) {}

// Clearing explicitly runs each item's destructor, and so ItemRemoved on the view, while owner_
// still refers to a live view.
TListItems::~TListItems() { items_.clear(); }

TListItem* TListItems::Add() { return Insert(Count()); }

TListItem* TListItems::Insert(int index) {
    // Count() itself is a valid index and appends.
    if (index < 0 || index > Count()) throw EListError(Format("List index out of bounds (%d)", {index}));
    auto item = std::make_unique<TListItem>(*this);
    TListItem* raw = item.get();
    items_.insert(items_.begin() + index, std::move(item));
    owner_.ItemsChanged();
    return raw;
}

TListItem* TListItems::Item(int index) const {
    if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", {index}));
    return items_[static_cast<std::size_t>(index)].get();
}

void TListItems::Delete(int index) {
    (void)Item(index);
    // The item is taken out of the vector before it is destroyed, so the list no longer holds it
    // when its destructor calls ItemRemoved. A delete only repaints and never re-sorts.
    auto item = std::move(items_[static_cast<std::size_t>(index)]);
    items_.erase(items_.begin() + index);
    item.reset();
    owner_.Invalidate();
}

void TListItems::Clear() {
    // The vector is moved to a local first, so items_ is already empty while the items'
    // destructors run.
    auto items = std::move(items_);
    items_.clear();
    items.clear();
    owner_.Invalidate();
}

int TListItems::IndexOf(const TListItem* item) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return static_cast<int>(i);
    return -1;
}

void TListItems::EndUpdate() {
    // Only the outermost EndUpdate calls ItemsChanged, which sorts once for the whole batch.
    if (updateCount_ > 0 && --updateCount_ == 0) owner_.ItemsChanged();
}

// ---- TListView

const TClassInfo& TListView::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TListView>("TListView", TWinControl::StaticClassInfo())
            .Declare("BorderStyle", &TListView::BorderStyle, &TListView::SetBorderStyle, &BorderStyleTypeInfo())
            .Declare("ColumnClick", &TListView::ColumnClick, &TListView::SetColumnClick)
            .Declare("Columns", &TListView::Columns, &TListView::SetColumns)
            .Declare("GridLines", &TListView::GridLines, &TListView::SetGridLines)
            .Declare("HideSelection", &TListView::HideSelection, &TListView::SetHideSelection)
            .Declare("MultiSelect", &TListView::MultiSelect, &TListView::SetMultiSelect)
            .Declare("ReadOnly", &TListView::ReadOnly, &TListView::SetReadOnly)
            .Declare("RowSelect", &TListView::RowSelect, &TListView::SetRowSelect)
            .Declare("ShowColumnHeaders", &TListView::ShowColumnHeaders, &TListView::SetShowColumnHeaders)
            .Declare("SortType", &TListView::SortType, &TListView::SetSortType)
            .Declare("ViewStyle", &TListView::ViewStyle, &TListView::SetViewStyle)
            .DeclareEvent("OnColumnClick", &TListView::OnColumnClick)
            .DeclareEvent("OnCompare", &TListView::OnCompare)
            .DeclareEvent("OnSelectItem", &TListView::OnSelectItem)
            .Publish({"Align", "Anchors", "BorderStyle", "Color", "ColumnClick", "Columns", "Constraints", "Enabled",
                      "Font", "GridLines", "HideSelection", "MultiSelect", "ParentColor", "ParentFont",
                      "ParentShowHint", "PopupMenu", "ReadOnly", "RowSelect", "ShowColumnHeaders", "ShowHint",
                      "SortType", "TabOrder", "TabStop", "ViewStyle", "Visible", "OnClick", "OnColumnClick",
                      "OnCompare", "OnDblClick", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp",
                      "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnSelectItem"})
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TListView)

TListView::TListView(TComponent* owner)
    : TWinControl(owner), columns_(std::make_unique<TListColumns>(this)), items_(std::make_unique<TListItems>(*this)) {
    SetControlStyle({csCaptureMouse, csClickEvents, csDoubleClicks});
    SetBounds(0, 0, 250, 150);
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    SetTakesFocusOnClick(true);
}

TListView::~TListView() {
    // Items are destroyed here, while columns_ and the view are still whole, so each item's
    // ItemRemoved call reaches a live view.
    Destroying();
    items_->Clear();
}

void TListView::SetColumns(TListColumns* columns) {
    // The given columns are copied into the view's own collection rather than adopted; null is
    // ignored.
    if (columns) columns_->Assign(*columns);
}

void TListView::SetBorderStyle(TBorderStyle value) {
    if (borderStyle_ == value) return;
    borderStyle_ = value;
    FrameChanged();
}

void TListView::SetViewStyle(TViewStyle value) {
    viewStyle_ = value;
    Invalidate();
}

void TListView::SetRowSelect(bool value) {
    rowSelect_ = value;
    Invalidate();
}

void TListView::SetGridLines(bool value) {
    gridLines_ = value;
    Invalidate();
}

void TListView::SetShowColumnHeaders(bool value) {
    showColumnHeaders_ = value;
    Invalidate();
}

void TListView::SetSortType(TSortType value) {
    sortType_ = value;
    // Choosing any sort type sorts the current items at once; stNone leaves them in their current
    // order.
    if (value != stNone) AlphaSort();
}

void TListView::Notification(TComponent& component, TOperation operation) {
    TWinControl::Notification(component, operation);
}

void TListView::ItemsChanged() {
    // Returns while an item update is open, because EndUpdate calls back here once, and also while
    // destroying.
    if (items_->updateCount_ > 0 || ComponentState().Contains(csDestroying)) return;
    if (sortType_ != stNone) AlphaSort();
    Invalidate();
}

void TListView::ItemSelectionChanged(TListItem& item, bool selected) {
    Invalidate();
    // The repaint is always requested, but OnSelectItem is not fired while the view is being
    // destroyed.
    if (!ComponentState().Contains(csDestroying)) OnSelectItem(this, &item, selected);
}

void TListView::ItemRemoved(TListItem& item) {
    // Only focus needs dropping here, since selection is stored on the items themselves.
    if (focused_ == &item) focused_ = nullptr;
}

TListItem* TListView::Selected() const {
    for (const auto& item : items_->items_)
        if (item->Selected()) return item.get();
    return nullptr;
}

void TListView::SetSelected(TListItem* item) {
    // ClearSelection fires OnSelectItem(false) for each selected item before the new one is
    // selected.
    ClearSelection();
    if (item) item->SetSelected(true);
}

int TListView::ItemIndex() const {
    TListItem* item = Selected();
    return item ? item->Index() : -1;
}

void TListView::SetItemIndex(int index) {
    // Out-of-range indexes, -1 included, clear the selection instead of throwing.
    if (index < 0 || index >= items_->Count())
        ClearSelection();
    else
        SetSelected(items_->Item(index));
}

int TListView::SelCount() const {
    return static_cast<int>(std::count_if(items_->items_.begin(), items_->items_.end(),
                                          [](const auto& item) { return item->Selected(); }));
}

void TListView::ClearSelection() {
    for (auto& item : items_->items_) item->SetSelected(false);
}

bool TListView::CustomSort(const TLVCompare& compare, std::intptr_t data) {
    // Order is taken from the compare argument if given, else from OnCompare, else from
    // CompareText on the captions; each gives negative, zero or positive. OnCompare receives data
    // narrowed to int.
    auto order = [&](TListItem* a, TListItem* b) {
        if (compare) return compare(a, b, data);
        int result = 0;
        if (OnCompare)
            OnCompare(this, a, b, static_cast<int>(data), result);
        else
            result = CompareText(a->Caption(), b->Caption());
        return result;
    };
    // stable_sort keeps items that compare equal in their previous order. Only the owning pointers
    // move, so TListItem pointers held elsewhere, focused_ included, stay valid.
    std::stable_sort(items_->items_.begin(), items_->items_.end(),
                     [&](const std::unique_ptr<TListItem>& a, const std::unique_ptr<TListItem>& b) {
                         return order(a.get(), b.get()) < 0;
                     });
    Invalidate();
    return true;
}

bool TListView::AlphaSort() { return CustomSort(nullptr, 0); }

void TListView::ColumnClicked(TListColumn& column) { OnColumnClick(this, &column); }

void TListView::PickItem(int index, TShiftState shift) {
    if (index < 0 || index >= items_->Count()) return;
    TListItem* item = items_->Item(index);
    // With MultiSelect, Ctrl toggles just this item. Any other pick deselects every other item and
    // selects this one. The item becomes focused either way.
    if (multiSelect_ && shift.Contains(ssCtrl)) {
        item->SetSelected(!item->Selected());
    } else {
        for (auto& other : items_->items_)
            if (other.get() != item) other->SetSelected(false);
        item->SetSelected(true);
    }
    focused_ = item;
}

void TListView::WndProc(TMessage& message) {
    switch (message.Msg) {
        case CM_PICKITEM:
            // WParam carries the item index and the shift state comes from the current keys.
            // OnClick fires even when the index was out of range and nothing was picked.
            PickItem(static_cast<int>(message.WParam), KeyDataToShiftState());
            Click();
            return;
        case CM_HEADERCLICK: {
            auto index = static_cast<int>(message.WParam);
            // Header clicks are ignored when ColumnClick is off or the index names no column.
            if (columnClick_ && index >= 0 && index < columns_->Count()) ColumnClicked(*columns_->Items(index));
            return;
        }
        default: TWinControl::WndProc(message); return;
    }
}

void TListView::DefaultHandler(TMessage& message) {
    // Rows are 16 pixels tall. The 20-pixel header is counted only in report view with headers
    // shown.
    constexpr int kHeaderHeight = 20, kRowHeight = 16;
    switch (message.Msg) {
        case WM_LBUTTONDOWN: {
            // E.g. in report view with headers, a click at y=55 becomes 35, which is row 35/16 =
            // 2. A click on the header gives a negative y and is ignored.
            int y = GetYLParam(message.LParam) - (showColumnHeaders_ && viewStyle_ == vsReport ? kHeaderHeight : 0);
            if (y >= 0) PickItem(y / kRowHeight, KeysToShiftState(message.WParam));
            return;
        }
        case WM_KEYDOWN: {
            int current = ItemIndex();
            int target = current;
            // With no selection ItemIndex is -1, so Up gives -2, which is clamped to 0, and Down
            // gives 0 as well.
            switch (static_cast<int>(message.WParam)) {
                case VK_UP: target = current - 1; break;
                case VK_DOWN: target = current + 1; break;
                case VK_HOME: target = 0; break;
                case VK_END: target = items_->Count() - 1; break;
                // Other keys return at once and leave the selection unchanged.
                default: return;
            }
            // An empty list returns here, because std::clamp needs a lower bound of 0 that does
            // not exceed Count() - 1.
            if (items_->Count() == 0) return;
            PickItem(std::clamp(target, 0, items_->Count() - 1), {});
            return;
        }
        default: TWinControl::DefaultHandler(message); return;
    }
}

// ---- tool bar

const TClassInfo& TToolButton::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TToolButton>("TToolButton", TGraphicControl::StaticClassInfo())
            .Property("DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu)
            .Property("Down", &TToolButton::Down, &TToolButton::SetDown)
            .Property("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped)
            .Property("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex)
            .Property("Indeterminate", &TToolButton::Indeterminate, &TToolButton::SetIndeterminate)
            .Property("Marked", &TToolButton::Marked, &TToolButton::SetMarked)
            .Property("Style", &TToolButton::Style, &TToolButton::SetStyle)
            .Property("Wrap", &TToolButton::Wrap, &TToolButton::SetWrap)
            .Publish({"AutoSize", "Caption", "Enabled", "ParentShowHint", "PopupMenu", "ShowHint", "Visible",
                      "OnClick", "OnMouseDown", "OnMouseMove", "OnMouseUp"})
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TToolButton)

TToolButton::TToolButton(TComponent* owner) : TGraphicControl(owner) {
    SetControlStyle({csCaptureMouse, csSetCaption, csClickEvents});
    SetBounds(0, 0, 23, 22);
}

// Removes the free notification from the menu before the button goes away.
TToolButton::~TToolButton() { SetDropdownMenu(nullptr); }

TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(Parent()); }

void TToolButton::SetParentComponent(TComponent* parent) {
    // Only a TToolBar can become the parent this way; any other parent component is ignored.
    if (auto* bar = dynamic_cast<TToolBar*>(parent)) SetParent(bar);
}

void TToolButton::SetStyle(TToolButtonStyle value) {
    if (style_ == value) return;
    style_ = value;
    // A separator still at the default button width of 23 narrows to 8; a width already changed is
    // kept.
    if ((value == tbsSeparator || value == tbsDivider) && Width() == 23) SetWidth(8);
    // The bar lays out again, because separators keep their own width while buttons take
    // ButtonWidth.
    if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
    Invalidate();
}

void TToolButton::SetImageIndex(int value) {
    imageIndex_ = value;
    Invalidate();
}

void TToolButton::SetDropdownMenu(TPopupMenu* menu) {
    if (dropdownMenu_ == menu) return;
    // Free notification moves from the old menu to the new one, so Notification clears
    // dropdownMenu_ if the menu is freed first.
    if (dropdownMenu_) dropdownMenu_->RemoveFreeNotification(*this);
    dropdownMenu_ = menu;
    if (menu) menu->FreeNotification(*this);
}

void TToolButton::Notification(TComponent& component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && &component == dropdownMenu_) dropdownMenu_ = nullptr;
}

void TToolButton::SetDown(bool value) {
    if (down_ == value) return;
    down_ = value;
    // Pressing a grouped button releases every other grouped check-style sibling by setting down_
    // directly, without running their SetDown or repainting them.
    if (value && grouped_ && Parent())
        for (int i = 0; i < Parent()->ControlCount(); ++i)
            if (auto* other = dynamic_cast<TToolButton*>(Parent()->Controls(i));
                other && other != this && other->grouped_ && other->style_ == tbsCheck)
                other->down_ = false;
    Invalidate();
}

void TToolButton::SetWrap(bool value) {
    wrap_ = value;
    if (TToolBar* bar = ToolBar()) bar->ArrangeButtons();
}

bool TToolButton::CheckMenuDropdown() {
    if (!dropdownMenu_) return false;
    dropdownMenu_->SetPopupComponent(this);
    TPoint below = ClientToScreen({0, Height()});
    dropdownMenu_->Popup(below.X, below.Y);
    return true;
}

void TToolButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // The arrow part of a drop-down button shows the menu instead of clicking.
    if (button == mbLeft && style_ == tbsDropDown && x >= Width() - 14 && dropdownMenu_) {
        ControlStateExclude(csClicked);
        TGraphicControl::MouseDown(button, shift, x, y);
        CheckMenuDropdown();
        return;
    }
    TGraphicControl::MouseDown(button, shift, x, y);
}

void TToolButton::Click() {
    if (style_ == tbsSeparator || style_ == tbsDivider) return;
    // A check button toggles, except that a grouped one already down stays down, because the
    // expression is then true. An ungrouped button that is down goes up.
    if (style_ == tbsCheck) SetDown(!down_ || (grouped_ && down_));
    TGraphicControl::Click();
    // Any non-drop-down button that has a menu shows it after its click handler runs; a drop-down
    // button shows it only from the arrow in MouseDown.
    if (style_ != tbsDropDown) CheckMenuDropdown();
}

const TClassInfo& TToolBar::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TToolBar>("TToolBar", TWinControl::StaticClassInfo())
            .Property("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight)
            .Property("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth)
            .Property("EdgeBorders", &TToolBar::EdgeBorders, &TToolBar::SetEdgeBorders)
            .Property("Flat", &TToolBar::Flat, &TToolBar::SetFlat)
            .Property("Images", &TToolBar::Images, &TToolBar::SetImages)
            .Property("List", &TToolBar::List, &TToolBar::SetList)
            .Property("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions)
            .Property("Wrapable", &TToolBar::Wrapable, &TToolBar::SetWrapable)
            .Publish({"Align", "Anchors", "AutoSize", "BorderWidth", "Caption", "Color", "Constraints", "Enabled",
                      "Font", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder",
                      "TabStop", "Visible", "OnClick", "OnDblClick", "OnEnter", "OnExit", "OnMouseDown",
                      "OnMouseMove", "OnMouseUp", "OnResize"})
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TToolBar)

TToolBar::TToolBar(TComponent* owner) : TWinControl(owner) {
    SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csSetCaption});
    SetBounds(0, 0, 150, 29);
    SetAlign(alTop);
}

// Removes the free notification from the image list before the bar goes away.
TToolBar::~TToolBar() { SetImages(nullptr); }

int TToolBar::ButtonCount() const {
    int count = 0;
    for (int i = 0; i < ControlCount(); ++i)
        if (dynamic_cast<TToolButton*>(Controls(i))) ++count;
    return count;
}

TToolButton* TToolBar::Buttons(int index) const {
    int n = 0;
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* button = dynamic_cast<TToolButton*>(Controls(i)))
            if (n++ == index) return button;
    // Reached when the index is negative or at least the button count.
    throw EListError(Format("List index out of bounds (%d)", {index}));
}

void TToolBar::SetButtonWidth(int value) { SetButtonSize("ButtonWidth", buttonWidth_, value); }

void TToolBar::SetButtonHeight(int value) { SetButtonSize("ButtonHeight", buttonHeight_, value); }

void TToolBar::SetButtonSize(const char* name, int& field, int value) {
    // The range is checked before any state changes.
    CheckRange(name, value, 0, MaxControlSide);
    const int old = field;
    field = value;
    try {
        // Only EInvalidOperation is rolled back; any other exception leaves the new value in
        // place.
        ArrangeButtons();
    } catch (const EInvalidOperation& e) {
        // A button refused its place or size: the buttons go back where they were.
        field = old;
        ArrangeButtons();
        throw EInvalidOperation(Format("%s %d cannot be applied: %s", {name, value, e.Message()}));
    }
}

void TToolBar::SetList(bool value) {
    list_ = value;
    ArrangeButtons();
}

void TToolBar::SetShowCaptions(bool value) {
    showCaptions_ = value;
    ArrangeButtons();
}

void TToolBar::SetImages(TComponent* images) {
    if (images_ == images) return;
    if (images_) images_->RemoveFreeNotification(*this);
    images_ = images;
    if (images) images->FreeNotification(*this);
    Invalidate();
}

void TToolBar::Notification(TComponent& component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == opRemove && &component == images_) images_ = nullptr;
}

void TToolBar::ArrangeButtons() {
    if (ComponentState().Contains(csLoading)) return;
    // Each left or top edge border insets the buttons by two pixels.
    int x = edgeBorders_.Contains(ebLeft) ? 2 : 0;
    int y = edgeBorders_.Contains(ebTop) ? 2 : 0;
    int rowStart = x;
    for (int i = 0; i < ControlCount(); ++i) {
        auto* button = dynamic_cast<TToolButton*>(Controls(i));
        if (!button || !button->Visible()) continue;
        bool separator = button->Style() == tbsSeparator || button->Style() == tbsDivider;
        int width = separator ? button->Width() : buttonWidth_;
        // A wrap needs at least one button already on the row, so a button wider than the bar
        // still gets placed. E.g. with ClientWidth 100 and ButtonWidth 23, the fifth button would
        // end at 115, so it starts a new row.
        if (wrapable_ && x > rowStart && x + width > ClientWidth()) {
            x = rowStart;
            y += buttonHeight_;
        }
        button->SetBounds(x, y, width, buttonHeight_);
        x += width;
        // Wrap forces a row break after this button even when Wrapable is off.
        if (button->Wrap()) {
            x = rowStart;
            y += buttonHeight_;
        }
    }
}

void TToolBar::AlignControls(TRect& rect) {
    // Buttons are laid out after the inherited alignment, so they see the current client width.
    TWinControl::AlignControls(rect);
    ArrangeButtons();
}

// ---- TTabControl

const TClassInfo& TTabControl::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TTabControl>("TTabControl", TWinControl::StaticClassInfo())
            .Property("MultiLine", &TTabControl::MultiLine, &TTabControl::SetMultiLine)
            .Property("TabHeight", &TTabControl::TabHeight, &TTabControl::SetTabHeight, &TypeInfo<std::int16_t>())
            .Property("TabIndex", &TTabControl::TabIndex, &TTabControl::SetTabIndex)
            .Property("Tabs", &TTabControl::Tabs, &TTabControl::SetTabs)
            .Property("TabWidth", &TTabControl::TabWidth, &TTabControl::SetTabWidth, &TypeInfo<std::int16_t>())
            .Event("OnChange", &TTabControl::OnChange)
            .Event("OnChanging", &TTabControl::OnChanging)
            .Publish({"Align", "Anchors", "Constraints", "Enabled", "Font", "ParentFont", "ParentShowHint",
                      "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible", "OnEnter", "OnExit", "OnMouseDown",
                      "OnMouseMove", "OnMouseUp", "OnResize"})
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TTabControl)

TTabControl::TTabControl(TComponent* owner) : TWinControl(owner), tabs_(std::make_unique<TStringList>()) {
    SetControlStyle({csAcceptsControls, csDoubleClicks});
    SetBounds(0, 0, 289, 193);
    SetTabStop(true);
    SetTakesFocusOnClick(true);
    // Keeps tabIndex_ inside the list whenever the strings change, except while streaming, when
    // Loaded does the same check.
    tabs_->OnChange = [this](TObject*) {
        if (ComponentState().Contains(csReading)) return;
        // The first tab of an empty strip becomes the selected one.
        if (tabs_->Count() == 0)
            tabIndex_ = -1;
        else if (tabIndex_ < 0)
            tabIndex_ = 0;
        else if (tabIndex_ >= tabs_->Count())
            tabIndex_ = tabs_->Count() - 1;
        Invalidate();
    };
}

// Removes the handler that captures this before the rest of the destruction runs.
TTabControl::~TTabControl() { tabs_->OnChange.Clear(); }

void TTabControl::SetTabs(TStrings* tabs) {
    if (tabs) tabs_->Assign(*tabs);
}

void TTabControl::SetTabIndex(int index) {
    // While streaming, the index is stored unchecked, since Tabs may not be read yet; Loaded
    // checks it later.
    if (ComponentState().Contains(csReading)) {
        tabIndex_ = index;
        return;
    }
    // Out-of-range values are ignored rather than clamped, and -1 means no tab.
    if (index < -1 || index >= tabs_->Count()) return;
    tabIndex_ = index;
    Invalidate();
}

void TTabControl::Loaded() {
    TWinControl::Loaded();
    // An invalid streamed index falls back to the first tab.
    if (tabs_->Count() == 0)
        tabIndex_ = -1;
    else if (tabIndex_ < 0 || tabIndex_ >= tabs_->Count())
        tabIndex_ = 0;
}

void TTabControl::SetTabHeight(int value) {
    // Negative values become 0, which TabRect treats as automatic size.
    tabHeight_ = std::max(0, value);
    Invalidate();
}

void TTabControl::SetTabWidth(int value) {
    tabWidth_ = std::max(0, value);
    Invalidate();
}

namespace {
constexpr int kTabPadding = 6;
}

TRect TTabControl::TabRect(int index) const {
    if (index < 0 || index >= tabs_->Count()) return {};
    // A height of 0 means the default of 18 pixels.
    int height = tabHeight_ > 0 ? tabHeight_ : 18;
    int left = 2;
    // Sums widths left to right until it reaches the wanted tab, and index was checked against
    // Count, so the loop ends. E.g. with TabWidth 60, tab 2 spans 122 to 182.
    for (int i = 0;; ++i) {
        // A tab is as wide as its caption in the control's font, with room on
        // both sides for the focus frame and for the selected tab's neighbour,
        // which overlaps it.
        int width = tabWidth_ > 0
                        ? tabWidth_
                        : LabelTextExtent(tabs_->Strings(i), Font()->Data(), 0).cx + 2 * kTabPadding;
        if (i == index) return {left, 0, left + width, height};
        left += width;
    }
}

int TTabControl::IndexOfTabAt(int x, int y) const {
    // Each TabRect call walks again from the first tab, so a hit test costs time quadratic in the
    // number of tabs.
    for (int i = 0; i < tabs_->Count(); ++i)
        if (TabRect(i).Contains({x, y})) return i;
    return -1;
}

bool TTabControl::CanChange() {
    // allow starts true, so the change goes ahead unless a handler clears it.
    bool allow = true;
    OnChanging(this, allow);
    return allow;
}

void TTabControl::Change() { OnChange(this); }

void TTabControl::PickTab(int index) {
    // Invalid targets and the current tab return before OnChanging runs, so arrow keys at either
    // end do nothing.
    if (index < 0 || index >= tabs_->Count() || index == tabIndex_) return;
    if (!CanChange()) return;
    tabIndex_ = index;
    Invalidate();
    Change();
}

void TTabControl::WndProc(TMessage& message) {
    if (message.Msg == CM_PICKITEM) {
        PickTab(static_cast<int>(message.WParam));
        return;
    }
    TWinControl::WndProc(message);
}

void TTabControl::DefaultHandler(TMessage& message) {
    switch (message.Msg) {
        // A click outside every tab gives -1, which PickTab ignores.
        case WM_LBUTTONDOWN: PickTab(IndexOfTabAt(GetXLParam(message.LParam), GetYLParam(message.LParam))); return;
        case WM_KEYDOWN:
            if (message.WParam == static_cast<WPARAM>(VK_LEFT)) PickTab(tabIndex_ - 1);
            if (message.WParam == static_cast<WPARAM>(VK_RIGHT)) PickTab(tabIndex_ + 1);
            return;
        default: TWinControl::DefaultHandler(message); return;
    }
}

// ---- TProgressBar

const TClassInfo& TProgressBar::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TProgressBar>("TProgressBar", TWinControl::StaticClassInfo())
            .Property("Max", &TProgressBar::Max, &TProgressBar::SetMax)
            .Property("Min", &TProgressBar::Min, &TProgressBar::SetMin)
            .Property("Orientation", &TProgressBar::Orientation, &TProgressBar::SetOrientation)
            .Property("Position", &TProgressBar::Position, &TProgressBar::SetPosition)
            .Property("Smooth", &TProgressBar::Smooth, &TProgressBar::SetSmooth)
            .Property("Step", &TProgressBar::Step, &TProgressBar::SetStep)
            .Publish({"Align", "Anchors", "Constraints", "Enabled", "ParentShowHint", "PopupMenu", "ShowHint",
                      "TabOrder", "TabStop", "Visible"})
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TProgressBar)

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 150, 16); }

void TProgressBar::SetMin(int value) {
    min_ = value;
    // Raising Min above Max drags Max up with it, and Position is clamped into the new range;
    // SetMax does the same in the other direction.
    if (max_ < min_) max_ = min_;
    position_ = std::clamp(position_, min_, max_);
    Invalidate();
}

void TProgressBar::SetMax(int value) {
    max_ = value;
    if (min_ > max_) min_ = max_;
    position_ = std::clamp(position_, min_, max_);
    Invalidate();
}

void TProgressBar::SetPosition(int value) {
    position_ = std::clamp(value, min_, max_);
    Invalidate();
}

void TProgressBar::StepBy(int delta) {
    long long next = static_cast<long long>(position_) + delta;
    // The 64-bit sum cannot overflow. Passing Max wraps to Min, and dropping below Min stops at
    // Min. E.g. Min 0, Max 100, Position 95 and a step of 10 give 105, which wraps to 0.
    position_ = next > max_ ? min_ : static_cast<int>(std::max<long long>(next, min_));
    Invalidate();
}

void TProgressBar::StepIt() { StepBy(step_); }

// ---- TAnimate

const TClassInfo& TAnimate::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TAnimate>("TAnimate", TWinControl::StaticClassInfo())
            .Property("Active", &TAnimate::Active, &TAnimate::SetActive)
            .Property("Center", &TAnimate::Center, &TAnimate::SetCenter)
            .Property("CommonAVI", &TAnimate::CommonAVI, &TAnimate::SetCommonAVI)
            .Property("FileName", &TAnimate::FileName, &TAnimate::SetFileName)
            .Property("Repetitions", &TAnimate::Repetitions, &TAnimate::SetRepetitions)
            .Property("ResName", &TAnimate::ResName, &TAnimate::SetResName)
            .Property("StartFrame", &TAnimate::StartFrame, &TAnimate::SetStartFrame, &TypeInfo<std::int16_t>())
            .Property("StopFrame", &TAnimate::StopFrame, &TAnimate::SetStopFrame, &TypeInfo<std::int16_t>())
            .Property("Timers", &TAnimate::Timers, &TAnimate::SetTimers)
            .Property("Transparent", &TAnimate::Transparent, &TAnimate::SetTransparent)
            .Event("OnClose", &TAnimate::OnClose)
            .Event("OnOpen", &TAnimate::OnOpen)
            .Event("OnStart", &TAnimate::OnStart)
            .Event("OnStop", &TAnimate::OnStop)
            .Publish({"Align", "Anchors", "AutoSize", "Color", "Constraints", "Enabled", "ParentColor",
                      "ParentShowHint", "PopupMenu", "ShowHint", "Visible"})
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TAnimate)

TAnimate::TAnimate(TComponent* owner) : TWinControl(owner) { SetBounds(0, 0, 100, 80); }

void TAnimate::SetActive(bool value) {
    // While streaming only the flag is stored; Loaded starts playback once the frame properties
    // are read.
    if (ComponentState().Contains(csReading)) {
        active_ = value;
        return;
    }
    if (value)
        Play(startFrame_, stopFrame_, repetitions_);
    else
        Stop();
}

void TAnimate::Play(int fromFrame, int toFrame, int count) {
    startFrame_ = fromFrame;
    stopFrame_ = toFrame;
    repetitions_ = count;
    currentFrame_ = fromFrame;
    // OnStart fires only on a change to active; Play while already active restarts at fromFrame
    // with no new event.
    bool wasActive = active_;
    active_ = true;
    Invalidate();
    if (!wasActive) OnStart(this);
}

void TAnimate::Stop() {
    // A positive stop frame becomes the shown frame; otherwise currentFrame_ stays where it was.
    if (stopFrame_ > 0) currentFrame_ = stopFrame_;
    bool wasActive = active_;
    active_ = false;
    Invalidate();
    if (wasActive) OnStop(this);
}

void TAnimate::Loaded() {
    TWinControl::Loaded();
    if (active_) {
        // The flag is cleared first so that Play sees a change to active and fires OnStart.
        active_ = false;
        Play(startFrame_, stopFrame_, repetitions_);
    }
}

void TAnimate::Reset() {
    // Stop may move to the stop frame and fire OnStop; the start frame is then shown.
    Stop();
    currentFrame_ = startFrame_;
}

void TAnimate::Seek(int frame) {
    Stop();
    // Stops playback first, then shows the given frame without any range check.
    currentFrame_ = frame;
}

}  // namespace wcl
