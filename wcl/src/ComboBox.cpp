/*
 * Implements a combo box control whose items live in the control itself as a vector of entries,
 * with a TStrings adapter giving list-style access to that same storage. The adapter and the
 * control share entries_ and itemIndex_, so each insertion or deletion shifts the selected index
 * to keep it on the same item. Keyboard, mouse and pick messages go through WndProc and
 * DefaultHandler. These send choices through UserPick and typing through TypeText, which fire
 * OnSelect or OnChange. During loading, a set item index is held until Loaded, since the items may
 * be streamed after it.
 */
#include <algorithm>

#include <wcl/ClassBuilder.h>
#include <wcl/Exception.h>
#include <wcl/StdCtrls.h>
#include <wcl/SysUtils.h>

#include "ItemList.h"

#include "TextSelection.h"

namespace wcl {

template <>
const TTypeInfo& TypeInfo<TComboBoxStyle>() {
    // The function-local static builds the type info once, on first use, and every later call
    // returns that same object.
    static const TTypeInfo t = TTypeInfo::Enumeration(
        "TComboBoxStyle", {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"});
    return t;
}

// The items of a combo box as its window keeps them: reading a text at an
// index that names no item gives the empty text, deleting one is ignored,
// objects are checked.
class TComboBoxStrings : public TStrings {
public:
    explicit TComboBoxStrings(TCustomComboBox& combo) : box_(combo) {}

    int Add(const std::string& text) override {
        // When sorted, the new text goes where items::SortedPosition places it among the entries;
        // otherwise it is appended. The returned index is where it actually landed.
        int index = box_.sorted_ ? items::SortedPosition(box_.entries_, text) : box_.Count();
        InsertAt(index, text);
        return index;
    }

    void Insert(int index, const std::string& text) override { InsertAt(items::InsertPosition(index, box_.Count()), text); }

    void Delete(int index) override {
        if (index < 0 || index >= box_.Count()) return;
        box_.entries_.erase(box_.entries_.begin() + index);
        // Keeps the selection on the same entry: deleting the selected item clears it, and
        // deleting an earlier one shifts it down, e.g. itemIndex_ 3 and deleting 1 gives 2.
        if (box_.itemIndex_ == index)
            box_.itemIndex_ = -1;
        else if (box_.itemIndex_ > index)
            --box_.itemIndex_;
        box_.Invalidate();
    }

    void Clear() override {
        // The edit keeps its text; a drop-down list shows no item.
        std::string text = box_.Text();
        box_.entries_.clear();
        box_.itemIndex_ = -1;
        if (box_.Style() != csDropDownList) box_.StoreText(text);
        box_.Invalidate();
    }

protected:
    std::string Get(int index) const override {
        if (index < 0 || index >= box_.Count()) return {};
        return box_.entries_[static_cast<std::size_t>(index)].text;
    }

    int GetCount() const override { return box_.Count(); }

    TObject* GetObject(int index) const override {
        // Unlike Get, a bad index here goes to IndexError instead of giving an empty result.
        if (index < 0 || index >= box_.Count()) IndexError(index);
        return box_.entries_[static_cast<std::size_t>(index)].object;
    }

    void PutObject(int index, TObject* object) override {
        // An out-of-range index is silently ignored.
        if (index >= 0 && index < box_.Count()) box_.entries_[static_cast<std::size_t>(index)].object = object;
    }

private:
    void InsertAt(int index, const std::string& text) {
        box_.entries_.insert(box_.entries_.begin() + index, TCustomComboBox::Entry{text, nullptr});
        // An entry selected at or after the insertion point moves up one, e.g. itemIndex_ 2 and
        // inserting at 2 gives 3. A -1 selection stays -1 for any non-negative index.
        if (box_.itemIndex_ >= index) ++box_.itemIndex_;
        box_.Invalidate();
    }

    // A reference to the owning control; the control holds this adapter in items_, so the adapter
    // never outlives it.
    TCustomComboBox& box_;
};

const TClassInfo& TCustomComboBox::StaticClassInfo() {
    // Registers each property with its getter and setter, and each event, under the given names;
    // the info is built once and shared.
    static const TClassInfo info(
        TClassDef<TCustomComboBox>("TCustomComboBox", TWinControl::StaticClassInfo())
            .Declare("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount)
            .Declare("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight)
            .Declare("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex)
            .Declare("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems)
            .Declare("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength)
            .Declare("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted)
            .Declare("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle)
            .DeclareEvent("OnChange", &TCustomComboBox::OnChange)
            .DeclareEvent("OnCloseUp", &TCustomComboBox::OnCloseUp)
            .DeclareEvent("OnDropDown", &TCustomComboBox::OnDropDown)
            .DeclareEvent("OnSelect", &TCustomComboBox::OnSelect));
    return info;
}
WCL_CLASS_INFO_OF(TCustomComboBox)

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<TComboBoxStrings>(*this)) {
    SetControlStyle({csCaptureMouse, csSetCaption, csDoubleClicks, csFixedHeight});
    // Default size 145 by 21; csFixedHeight is among the control styles set just above.
    SetBounds(0, 0, 145, 21);
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    SetTakesFocusOnClick(true);
}

TCustomComboBox::~TCustomComboBox() = default;

void TCustomComboBox::SetItems(TStrings* items) {
    // A null list is ignored; otherwise the contents are copied through the adapter, so they end
    // up in entries_.
    if (items) items_->Assign(*items);
}

void TCustomComboBox::SetItemIndex(int index) {
    if (ComponentState().Contains(csLoading)) {
        // The items of a layout may come after the index.
        pendingIndex_ = index;
        return;
    }
    // Validated against the current count only after loading, when the items exist.
    items::CheckItemIndex(index, Count());
    itemIndex_ = index;
    std::string text = itemIndex_ >= 0 ? entries_[static_cast<std::size_t>(itemIndex_)].text : std::string();
    StoreText(text);
    // Setting the index in code collapses the selection rather than selecting the new text, unlike
    // UserPick.
    selStart_ = selLength_ = 0;
    Invalidate();
}

void TCustomComboBox::Loaded() {
    TWinControl::Loaded();
    // A pending -1 is not applied. Resetting afterwards keeps a later Loaded from reapplying an
    // old index.
    if (pendingIndex_ >= 0) SetItemIndex(pendingIndex_);
    pendingIndex_ = -1;
}

void TCustomComboBox::SetStyle(TComboBoxStyle value) {
    style_ = value;
    // Switching to a drop-down list forces the text to the selected item's text, or empty with no
    // selection, before the window is recreated.
    if (value == csDropDownList) StoreText(itemIndex_ >= 0 ? entries_[static_cast<std::size_t>(itemIndex_)].text : "");
    RecreateWnd();
}

void TCustomComboBox::SetSorted(bool value) {
    if (sorted_ == value) return;
    sorted_ = value;
    // Turning sorting off keeps the current order.
    if (!value) return;
    std::string selected = itemIndex_ >= 0 ? entries_[static_cast<std::size_t>(itemIndex_)].text : std::string();
    // The sort is stable and case-insensitive, so entries that compare equal keep their previous
    // order.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return CompareText(a.text, b.text) < 0; });
    // The selection is found again by exact text. With no break, duplicates end on the last match,
    // e.g. selected "a" among "a", "a" ends on index 1.
    if (itemIndex_ >= 0)
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].text == selected) itemIndex_ = static_cast<int>(i);
}

void TCustomComboBox::SetDroppedDown(bool value) {
    // Events fire only on a real change of state.
    if (droppedDown_ == value) return;
    droppedDown_ = value;
    if (value)
        OnDropDown(this);
    else
        OnCloseUp(this);
}

// The selection helpers are bounded by the current text length.
void TCustomComboBox::SetSelStart(int value) { text::SetSelectionStart(selStart_, selLength_, value, Text().size()); }

void TCustomComboBox::SetSelLength(int value) { text::SetSelectionLength(selStart_, selLength_, value, Text().size()); }

std::string TCustomComboBox::SelText() const { return text::SelectedText(Text(), selStart_, selLength_); }

void TCustomComboBox::SetSelText(const std::string& inserted) {
    if (style_ == csDropDownList) return;
    // Passes 0 as the length limit where TypeText passes maxLength_.
    StoreText(text::ReplaceSelection(Text(), selStart_, selLength_, inserted, 0));
    Invalidate();
}

void TCustomComboBox::Clear() {
    items_->Clear();
    SetText("");
}

void TCustomComboBox::Change() { OnChange(this); }

void TCustomComboBox::Select() {
    // Without an OnSelect handler, a pick is reported as OnChange.
    if (OnSelect)
        OnSelect(this);
    else
        Change();
}

void TCustomComboBox::UserPick(int index) {
    // An out-of-range pick does nothing and fires no events.
    if (index < 0 || index >= Count()) return;
    itemIndex_ = index;
    StoreText(entries_[static_cast<std::size_t>(index)].text);
    selStart_ = 0;
    // A pick selects the whole new text; then Click and Select fire, in that order.
    selLength_ = static_cast<int>(Text().size());
    Invalidate();
    Click();
    Select();
}

void TCustomComboBox::TypeText(const std::string& inserted) {
    if (style_ == csDropDownList) return;
    StoreText(text::ReplaceSelection(Text(), selStart_, selLength_, inserted, maxLength_));
    // Typed text no longer names an item, so the selection is cleared before OnChange fires.
    itemIndex_ = -1;
    Invalidate();
    Change();
}

LRESULT TCustomComboBox::DialogCode() const {
    // While the list is dropped the control takes all keys, so Enter and Escape reach
    // DefaultHandler to close it.
    return DLGC_WANTCHARS | DLGC_WANTARROWS | (droppedDown_ ? DLGC_WANTALLKEYS : 0);
}

void TCustomComboBox::WndProc(TMessage& message) {
    switch (message.Msg) {
        case CM_PICKITEM:
            UserPick(static_cast<int>(message.WParam));
            // The drop-down closes after the pick, so OnSelect fires before OnCloseUp.
            SetDroppedDown(false);
            return;
        case CM_TEXTCHANGED:
            // A drop-down list shows an item; text set in code picks the item
            // of that text, without notifications.
            if (style_ == csDropDownList) {
                int index = items_->IndexOf(TControl::GetText());
                itemIndex_ = index;
                StoreText(index >= 0 ? entries_[static_cast<std::size_t>(index)].text : "");
            }
            // Text set in code collapses the selection in every style.
            selStart_ = selLength_ = 0;
            Invalidate();
            return;
        default: TWinControl::WndProc(message); return;
    }
}

void TCustomComboBox::DefaultHandler(TMessage& message) {
    switch (message.Msg) {
        case WM_CHAR: {
            auto c = static_cast<char>(message.WParam);
            // With no selection, backspace first selects the character left of the caret, e.g.
            // selStart_ 3 becomes start 2, length 1, and TypeText removes it. At the start it does
            // nothing.
            if (c == '\b') {
                if (style_ == csDropDownList) return;
                if (selLength_ == 0) {
                    if (selStart_ == 0) return;
                    --selStart_;
                    selLength_ = 1;
                }
                TypeText("");
            } else if (static_cast<unsigned char>(c) >= ' ') {
                TypeText(std::string(1, c));
            }
            return;
        }
        case WM_KEYDOWN: {
            auto key = static_cast<int>(message.WParam);
            // F4, or Up or Down with Alt held (negative GetKeyState), toggles the list instead of
            // moving.
            if (key == VK_F4 || ((key == VK_DOWN || key == VK_UP) && GetKeyState(VK_MENU) < 0)) {
                SetDroppedDown(!droppedDown_);
                return;
            }
            if (key == VK_RETURN || key == VK_ESCAPE) {
                SetDroppedDown(false);
                return;
            }
            // Arrows move relative to the selection: from -1, Down gives 0 and Up gives -2, which
            // the clamp turns into 0. Home and End move only in a drop-down list.
            int target = itemIndex_;
            switch (key) {
                case VK_UP: target = itemIndex_ - 1; break;
                case VK_DOWN: target = itemIndex_ + 1; break;
                case VK_HOME:
                    if (style_ != csDropDownList) return;
                    target = 0;
                    break;
                case VK_END:
                    if (style_ != csDropDownList) return;
                    target = Count() - 1;
                    break;
                default: return;
            }
            if (Count() == 0) return;
            target = std::clamp(target, 0, Count() - 1);
            // At either end the clamped target equals the selection, so no pick and no events
            // happen.
            if (target != itemIndex_) UserPick(target);
            return;
        }
        case WM_LBUTTONDOWN:
            // Only a drop-down list toggles on click; other styles ignore the button press here.
            if (style_ == csDropDownList) SetDroppedDown(!droppedDown_);
            return;
        // Losing focus always closes the list, firing OnCloseUp if it was open.
        case WM_KILLFOCUS: SetDroppedDown(false); return;
        default: TWinControl::DefaultHandler(message); return;
    }
}

const TClassInfo& TComboBox::StaticClassInfo() {
    // Publishes the named properties and events for TComboBox and marks it as creatable.
    static const TClassInfo info(
        TClassDef<TComboBox>("TComboBox", TCustomComboBox::StaticClassInfo())
            .Publish({"Style", "Anchors", "Color", "Constraints", "DropDownCount", "Enabled", "Font", "ItemHeight",
                      "ItemIndex", "MaxLength", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint",
                      "Sorted", "TabOrder", "TabStop", "Text", "Visible", "OnChange", "OnClick", "OnCloseUp",
                      "OnDblClick", "OnDropDown", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp",
                      "OnSelect", "Items"})
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TComboBox)

}  // namespace wcl
