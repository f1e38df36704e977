/*
 * Implements a list box whose items, selection and scroll position are held in the control itself.
 * TListBoxStrings is the Items view: it edits the box's entries_ directly, keeps itemIndex_,
 * anchor_ and topIndex_ in step, and then calls ItemsChanged to update the scroll bar and repaint.
 * In single-select mode itemIndex_ is the selection; in multi-select mode each entry carries its
 * own selected flag and itemIndex_ is only the focus item. Mouse clicks, pick messages and arrow
 * keys all end in UserPick, which applies the Shift and Ctrl rules, scrolls the item into view and
 * fires Click.
 */
#include <algorithm>

#include <wcl/ClassBuilder.h>
#include <wcl/Exception.h>
#include <wcl/ScrollBars.h>
#include <wcl/StdCtrls.h>
#include <wcl/SysUtils.h>

#include "ItemList.h"

namespace wcl {

template <>
const TTypeInfo& TypeInfo<TListBoxStyle>() {
    static const TTypeInfo t = TTypeInfo::Enumeration(
        "TListBoxStyle", {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable", "lbVirtual", "lbVirtualOwnerDraw"});
    return t;
}

// The items of a list box, kept by the list box as its window keeps them:
// reading an index that names no item raises the list error, deleting one is
// ignored, inserting beyond the end fails.
class TListBoxStrings : public TStrings {
public:
    explicit TListBoxStrings(TCustomListBox& listBox) : box_(listBox) {}

    int Add(const std::string& text) override {
        // A sorted box places text after every item that compares lower or equal, so duplicates
        // keep their insertion order; adding b to a, B, c returns 2.
        int index = box_.sorted_ ? items::SortedPosition(box_.entries_, text) : box_.Count();
        InsertAt(index, text);
        return index;
    }

    // -1 appends, and any other index outside 0..Count throws; in a sorted box the given position
    // is used as it is.
    void Insert(int index, const std::string& text) override { InsertAt(items::InsertPosition(index, box_.Count()), text); }

    void Delete(int index) override {
        // Out-of-range deletes are ignored rather than raised.
        if (index < 0 || index >= box_.Count()) return;
        box_.entries_.erase(box_.entries_.begin() + index);
        // In single-select mode, deleting the selected item clears the selection, and a later
        // index moves down one so it keeps naming the same item; in multi-select mode a focus
        // index equal to the deleted one stays at that position.
        if (box_.itemIndex_ == index && !box_.multiSelect_)
            box_.itemIndex_ = -1;
        else if (box_.itemIndex_ > index)
            --box_.itemIndex_;
        // An anchor past the new end is dropped, and the top row is pulled back to the last item:
        // with 5 items and topIndex_ 4, deleting one leaves topIndex_ 3.
        if (box_.anchor_ >= box_.Count()) box_.anchor_ = -1;
        if (box_.topIndex_ > 0 && box_.topIndex_ >= box_.Count()) box_.topIndex_ = box_.Count() - 1;
        box_.ItemsChanged();
    }

    void Clear() override {
        box_.entries_.clear();
        box_.itemIndex_ = -1;
        box_.anchor_ = -1;
        box_.topIndex_ = 0;
        box_.ItemsChanged();
    }

protected:
    std::string Get(int index) const override {
        // Reads past either end raise through IndexError, unlike Delete and PutObject, which
        // ignore them.
        if (index < 0 || index >= box_.Count()) IndexError(index);
        return box_.entries_[static_cast<std::size_t>(index)].text;
    }

    int GetCount() const override { return box_.Count(); }

    TObject* GetObject(int index) const override {
        if (index < 0 || index >= box_.Count()) IndexError(index);
        return box_.entries_[static_cast<std::size_t>(index)].object;
    }

    void PutObject(int index, TObject* object) override {
        if (index >= 0 && index < box_.Count()) box_.entries_[static_cast<std::size_t>(index)].object = object;
    }

private:
    void InsertAt(int index, const std::string& text) {
        // New entries start unselected and with no object; a selection at or after the insertion
        // point moves down one so it keeps naming the same item.
        box_.entries_.insert(box_.entries_.begin() + index, TCustomListBox::Entry{text, nullptr, false});
        if (box_.itemIndex_ >= index) ++box_.itemIndex_;
        box_.ItemsChanged();
    }

    TCustomListBox& box_;
};

const TClassInfo& TCustomListBox::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TCustomListBox>("TCustomListBox", TWinControl::StaticClassInfo())
            .Declare("BorderStyle", &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle,
                     &BorderStyleTypeInfo())
            .Declare("Columns", &TCustomListBox::Columns, &TCustomListBox::SetColumns)
            .Declare("ExtendedSelect", &TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect)
            .Declare("IntegralHeight", &TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight)
            .Declare("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight)
            .Declare("Items", &TCustomListBox::Items, &TCustomListBox::SetItems)
            .Declare("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect)
            .Declare("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted)
            .Declare("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle));
    return info;
}
WCL_CLASS_INFO_OF(TCustomListBox)

TCustomListBox::TCustomListBox(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<TListBoxStrings>(*this)) {
    SetControlStyle({csSetCaption, csDoubleClicks});
    SetBounds(0, 0, 121, 97);
    SetTabStop(true);
    SetColor(clWindow);
    SetParentColor(false);
    SetTakesFocusOnClick(true);
}

TCustomListBox::~TCustomListBox() = default;

void TCustomListBox::SetItems(TStrings* items) {
    // A null argument leaves the items unchanged.
    if (items) items_->Assign(*items);
}

int TCustomListBox::ItemIndex() const {
    // With multi-select on, no focus item and at least one item, item 0 is reported, so keyboard
    // moves start from the top.
    if (multiSelect_ && itemIndex_ < 0 && !entries_.empty()) return 0;
    return itemIndex_;
}

void TCustomListBox::SetItemIndex(int index) {
    // Any index outside -1..Count-1 throws before any state changes.
    items::CheckItemIndex(index, Count());
    // In multi-select mode this only moves the focus index, without repainting, and leaves the
    // selected flags alone.
    if (multiSelect_) {
        itemIndex_ = index >= 0 && index < Count() ? index : -1;
        return;
    }
    itemIndex_ = index >= 0 && index < Count() ? index : -1;
    Invalidate();
}

bool TCustomListBox::Selected(int index) const {
    if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", {index}));
    // In single-select mode the answer comes from itemIndex_; the per-entry flags are read only
    // with multi-select on.
    return multiSelect_ ? entries_[static_cast<std::size_t>(index)].selected : index == itemIndex_;
}

void TCustomListBox::SetSelected(int index, bool selected) {
    if (index < 0 || index >= Count()) throw EListError(Format("List index out of bounds (%d)", {index}));
    if (multiSelect_)
        entries_[static_cast<std::size_t>(index)].selected = selected;
    else
        itemIndex_ = selected ? index : -1;
    Invalidate();
}

int TCustomListBox::SelCount() const {
    // Returns -1 in single-select mode rather than 0 or 1.
    if (!multiSelect_) return -1;
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.selected; }));
}

void TCustomListBox::Clear() { items_->Clear(); }

void TCustomListBox::ClearSelection() {
    if (multiSelect_)
        for (Entry& e : entries_) e.selected = false;
    else
        itemIndex_ = -1;
    Invalidate();
}

void TCustomListBox::SelectAll() {
    if (!multiSelect_) return;
    for (Entry& e : entries_) e.selected = true;
    Invalidate();
}

void TCustomListBox::SetMultiSelect(bool value) {
    if (multiSelect_ == value) return;
    if (value) {
        // Turning multi-select on seeds the flags from the single selection: only the item at
        // itemIndex_ is marked.
        for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i].selected = static_cast<int>(i) == itemIndex_;
    } else {
        // Turning it off keeps the first selected item, or none, as the single selection, then
        // clears every flag.
        auto first = std::find_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.selected; });
        itemIndex_ = first == entries_.end() ? -1 : static_cast<int>(first - entries_.begin());
        for (Entry& e : entries_) e.selected = false;
    }
    multiSelect_ = value;
    Invalidate();
}

void TCustomListBox::SetSorted(bool value) {
    if (sorted_ == value) return;
    sorted_ = value;
    // Turning sorting off keeps the current order; turning it on sorts once, stably, so items with
    // equal text keep their order, and multi-select flags move with their entries.
    if (!value) return;
    TObject* selectedObject = nullptr;
    std::string selectedText;
    // Only the single selection is followed across the sort, found again by text and object; when
    // several entries match both, the last one wins.
    bool hadSelection = !multiSelect_ && itemIndex_ >= 0;
    if (hadSelection) {
        selectedText = entries_[static_cast<std::size_t>(itemIndex_)].text;
        selectedObject = entries_[static_cast<std::size_t>(itemIndex_)].object;
    }
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return CompareText(a.text, b.text) < 0; });
    if (hadSelection)
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].text == selectedText && entries_[i].object == selectedObject) itemIndex_ = static_cast<int>(i);
    Invalidate();
}

void TCustomListBox::SetItemHeight(int value) {
    // Heights below 1 are refused, which keeps the divisions by itemHeight_ in VisibleRows and
    // ItemAtPos away from zero.
    CheckRange("ItemHeight", value, 1, MaxControlSide);
    itemHeight_ = value;
    ItemsChanged();
}

void TCustomListBox::SetTopIndex(int value) {
    // Clamped to 0..Count-1, so an empty list gives 0.
    topIndex_ = std::clamp(value, 0, std::max(0, Count() - 1));
    ItemsChanged();
}

void TCustomListBox::SetBorderStyle(TBorderStyle value) {
    if (borderStyle_ == value) return;
    borderStyle_ = value;
    FrameChanged();
}

void TCustomListBox::ItemsChanged() {
    UpdateScrollBar();
    Invalidate();
}

int TCustomListBox::VisibleRows() const {
    // From the bounds, not the window: the count must not depend on whether
    // the bar is shown, which takes width only.
    TRect frame = FrameInsets();
    // At least one row even when the box is shorter than an item: height 97, insets 2 and 2 and
    // item height 13 give 93 / 13 = 7 rows.
    return std::max(1, (Height() - frame.Top - frame.Bottom) / itemHeight_);
}

void TCustomListBox::UpdateScrollBar() {
    // With no window handle there is no bar to set; ItemsChanged and WM_SIZE call this again
    // later.
    if (!HandleAllocated()) return;
    HWND window = Handle();
    bool needed = Count() > VisibleRows();
    if (needed) {
        TScrollInfo info;
        info.Mask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.Min = 0;
        // The range spans every item and the page is the visible row count, so the thumb position
        // is the top index; 20 items in 7 rows give Max 19 and Page 7.
        info.Max = Count() - 1;
        info.Page = static_cast<std::uint32_t>(VisibleRows());
        info.Pos = topIndex_;
        SetScrollInfo(window, SB_VERT, info, true);
    }
    ShowScrollBar(window, SB_VERT, needed);
}

void TCustomListBox::MakeVisible(int index) {
    int rows = VisibleRows();
    // Scrolls as little as needed, so the item becomes either the top row or the bottom row: with
    // 7 rows and top 0, index 9 gives top 3.
    if (index < topIndex_)
        SetTopIndex(index);
    else if (index >= topIndex_ + rows)
        SetTopIndex(index - rows + 1);
}

void TCustomListBox::Scroll(int code) {
    int rows = VisibleRows();
    switch (code) {
        case SB_LINEUP: SetTopIndex(topIndex_ - 1); break;
        // Downward moves stop at Count - rows so the last page stays full; upward moves rely on
        // SetTopIndex clamping at 0.
        case SB_LINEDOWN: SetTopIndex(std::min(topIndex_ + 1, std::max(0, Count() - rows))); break;
        case SB_PAGEUP: SetTopIndex(topIndex_ - rows); break;
        case SB_PAGEDOWN: SetTopIndex(std::min(topIndex_ + rows, std::max(0, Count() - rows))); break;
        case SB_TOP: SetTopIndex(0); break;
        // When every item fits, Count - rows is negative and SetTopIndex clamps it to 0.
        case SB_BOTTOM: SetTopIndex(Count() - rows); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: {
            TScrollInfo info;
            info.Mask = SIF_TRACKPOS;
            // Thumb moves read the tracking position from the bar rather than from the message.
            if (GetScrollInfo(Handle(), SB_VERT, info)) SetTopIndex(info.TrackPos);
            break;
        }
        default: break;
    }
}

TRect TCustomListBox::ItemRect(int index) const {
    int top = (index - topIndex_) * itemHeight_;
    return {0, top, ClientWidth(), top + itemHeight_};
}

int TCustomListBox::ItemAtPos(TPoint p, bool existing) const {
    // Points above, left or right of the client area hit nothing; below the last item, existing
    // gives -1, otherwise Count.
    if (p.Y < 0 || p.X < 0 || p.X >= ClientWidth()) return -1;
    int index = topIndex_ + p.Y / itemHeight_;
    if (index < Count()) return index;
    return existing ? -1 : Count();
}

void TCustomListBox::UserPick(int index, TShiftState shift) {
    if (index < 0 || index >= Count()) return;
    if (multiSelect_) {
        // Shift with a known anchor selects anchor through index inclusive, adding to the
        // selection when Ctrl is also down; the anchor stays put, so anchor 2 and a Shift click on
        // 5 select 2..5.
        if (extendedSelect_ && shift.Contains(ssShift) && anchor_ >= 0) {
            if (!shift.Contains(ssCtrl))
                for (Entry& e : entries_) e.selected = false;
            for (int i = std::min(anchor_, index); i <= std::max(anchor_, index); ++i)
                entries_[static_cast<std::size_t>(i)].selected = true;
        } else if (!extendedSelect_ || shift.Contains(ssCtrl)) {
            entries_[static_cast<std::size_t>(index)].selected = !entries_[static_cast<std::size_t>(index)].selected;
            anchor_ = index;
        } else {
            // A plain pick in extended mode selects this item alone.
            for (std::size_t i = 0; i < entries_.size(); ++i) entries_[i].selected = static_cast<int>(i) == index;
            anchor_ = index;
        }
    }
    // In both modes the picked item becomes the focus item, which is the selection in
    // single-select mode.
    itemIndex_ = index;
    MakeVisible(index);
    Invalidate();
    // The window reports a change of selection for every pick, also of the
    // item already selected.
    Click();
}

void TCustomListBox::WndProc(TMessage& message) {
    switch (message.Msg) {
        case CM_PICKITEM: UserPick(static_cast<int>(message.WParam), KeyDataToShiftState()); return;
        case WM_VSCROLL: Scroll(LoWord(message.WParam)); return;
        // The base handles the resize first, and the bar is then recomputed for the new size.
        case WM_SIZE:
            TWinControl::WndProc(message);
            UpdateScrollBar();
            return;
        default: TWinControl::WndProc(message); return;
    }
}

void TCustomListBox::DefaultHandler(TMessage& message) {
    switch (message.Msg) {
        case WM_LBUTTONDOWN: {
            int index = ItemAtPos({GetXLParam(message.LParam), GetYLParam(message.LParam)});
            // Only hits on an item are picked; misses are ignored.
            if (index >= 0) UserPick(index, KeysToShiftState(message.WParam));
            return;
        }
        case WM_LBUTTONDBLCLK: DblClick(); return;
        case WM_KEYDOWN: {
            int current = ItemIndex();
            int target = current;
            switch (static_cast<int>(message.WParam)) {
                case VK_UP: target = current - 1; break;
                case VK_DOWN: target = current + 1; break;
                case VK_HOME: target = 0; break;
                case VK_END: target = Count() - 1; break;
                default: return;
            }
            // Only the four navigation keys get here; an empty box ignores them.
            if (Count() == 0) return;
            target = std::clamp(target, 0, Count() - 1);
            // The target is clamped to the items, and a key that lands on the current item does
            // nothing unless there is no focus item: Up on item 0 does nothing, while Down with
            // ItemIndex -1 picks item 0.
            if (target != current || current < 0) UserPick(target, KeyDataToShiftState());
            return;
        }
        default: TWinControl::DefaultHandler(message); return;
    }
}

const TClassInfo& TListBox::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TListBox>("TListBox", TCustomListBox::StaticClassInfo())
            .Publish({"Align", "Anchors", "BorderStyle", "Color", "Columns", "Constraints", "Enabled",
                      "ExtendedSelect", "Font", "IntegralHeight", "ItemHeight", "Items", "MultiSelect", "ParentColor",
                      "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "Sorted", "Style", "TabOrder",
                      "TabStop", "Visible", "OnClick", "OnDblClick", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress",
                      "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp"})
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TListBox)

}  // namespace wcl
