/*
 * Implements the panel, radio group, labelled edit and image controls, and registers each with the
 * class system through a TClassInfo built once on first use. The radio group keeps its own
 * TStringList of items and one TGroupButton per item. Any change to the items rebuilds the
 * buttons, and a button's click reports back so that ItemIndex follows the user. The labelled edit
 * owns a TBoundLabel and moves it beside itself whenever its bounds, label position or spacing
 * change; the label calls back into the edit when it resizes itself. Setters store the value and
 * repaint, and those that change the client area also realign.
 */
#include <wcl/ExtCtrls.h>

#include <algorithm>

#include <wcl/ClassBuilder.h>
#include <wcl/Exception.h>
#include <wcl/SysUtils.h>

#include "ItemList.h"

namespace wcl {

// Lists the identifiers in value order, so that a layout can name a bevel value as bvRaised rather
// than as a number.
template <>
const TTypeInfo& TypeInfo<TBevelCut>() {
    static const TTypeInfo t = TTypeInfo::Enumeration("TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"});
    return t;
}
template <>
const TTypeInfo& TypeInfo<TLabelPosition>() {
    static const TTypeInfo t = TTypeInfo::Enumeration("TLabelPosition", {"lpAbove", "lpBelow", "lpLeft", "lpRight"});
    return t;
}

// ---- TCustomPanel

const TClassInfo& TCustomPanel::StaticClassInfo() {
    // Built once on first call and chained to TCustomControl's info; BorderStyle is given its type
    // info explicitly.
    static const TClassInfo info(
        TClassDef<TCustomPanel>("TCustomPanel", TCustomControl::StaticClassInfo())
            .Declare("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment)
            .Declare("BevelInner", &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner)
            .Declare("BevelOuter", &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter)
            .Declare("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth)
            .Declare("BorderStyle", &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle,
                     &BorderStyleTypeInfo()));
    return info;
}
WCL_CLASS_INFO_OF(TCustomPanel)

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
    // A panel accepts child controls and paints its whole area; its default size is 185 by 41
    // pixels in the button-face colour.
    SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks,
                     csReplicatable});
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace);
}

void TCustomPanel::SetAlignment(TAlignment value) {
    alignment_ = value;
    Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut value) {
    bevelInner_ = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut value) {
    bevelOuter_ = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int value) {
    // Widths below 1 are raised to 1, so both 0 and -3 store 1.
    bevelWidth_ = std::max(1, value);
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle value) {
    // An unchanged value returns early, so FrameChanged runs only on a real change.
    if (borderStyle_ == value) return;
    borderStyle_ = value;
    FrameChanged();
}

TRect TCustomPanel::AdjustClientRect() const {
    TRect r = TCustomControl::AdjustClientRect();
    // Each bevel that is not bvNone takes one bevelWidth_ from every side: with width 2 and both
    // bevels set, the inherited rect shrinks by 4 on each side; with both set to bvNone it is
    // unchanged.
    int bevel = (bevelOuter_ != bvNone ? bevelWidth_ : 0) + (bevelInner_ != bvNone ? bevelWidth_ : 0);
    return InflateRect(r, -bevel, -bevel);
}

const TClassInfo& TPanel::StaticClassInfo() {
    // TPanel adds no properties of its own: it publishes the listed inherited ones and marks the
    // class creatable.
    static const TClassInfo info(
        TClassDef<TPanel>("TPanel", TCustomPanel::StaticClassInfo())
            .Publish({"Align", "Alignment", "Anchors", "AutoSize", "BevelInner", "BevelOuter", "BevelWidth",
                      "BorderWidth", "BorderStyle", "Caption", "Color", "Constraints", "Enabled", "Font", "ParentColor",
                      "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible",
                      "OnClick", "OnDblClick", "OnEnter", "OnExit", "OnMouseDown", "OnMouseMove", "OnMouseUp",
                      "OnResize"})
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TPanel)

// ---- TCustomRadioGroup

// A radio button of a radio group: checking it is picking that item.
class TGroupButton : public TRadioButton {
public:
    TGroupButton(TComponent* owner, TCustomRadioGroup& group) : TRadioButton(owner), group_(group) {}
    // Runs the normal radio click first, then tells the group, which takes this button's position
    // as its ItemIndex and fires its own Click.
    void Click() override {
        TRadioButton::Click();
        group_.ButtonClicked(*this);
    }

private:
    // The group that created the button, passed as its owner in UpdateButtons.
    TCustomRadioGroup& group_;
};

const TClassInfo& TCustomRadioGroup::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TCustomRadioGroup>("TCustomRadioGroup", TCustomGroupBox::StaticClassInfo())
            .Declare("Columns", &TCustomRadioGroup::Columns, &TCustomRadioGroup::SetColumns)
            .Declare("ItemIndex", &TCustomRadioGroup::ItemIndex, &TCustomRadioGroup::SetItemIndex)
            .Declare("Items", &TCustomRadioGroup::Items, &TCustomRadioGroup::SetItems));
    return info;
}
WCL_CLASS_INFO_OF(TCustomRadioGroup)

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner)
    : TCustomGroupBox(owner), items_(std::make_unique<TStringList>()) {
    SetControlStyle({csSetCaption, csDoubleClicks});
    // While a layout is being read, item changes are ignored and Loaded later does the clamping
    // and the rebuild. Otherwise an index past the new end is pulled back to the last item, or to
    // -1 when the list became empty, before the buttons are rebuilt.
    items_->OnChange = [this](TObject*) {
        if (ComponentState().Contains(csReading)) return;
        if (itemIndex_ >= items_->Count()) itemIndex_ = items_->Count() - 1;
        UpdateButtons();
    };
}

TCustomRadioGroup::~TCustomRadioGroup() {
    // The handler is cleared first, so later changes to items_ during destruction no longer
    // rebuild the buttons.
    items_->OnChange.Clear();
    std::vector<TRadioButton*> buttons;
    // The buttons are moved out of buttons_ before being freed, so buttons_ is already empty while
    // each one is freed.
    buttons.swap(buttons_);
    for (TRadioButton* b : buttons) b->Free();
}

void TCustomRadioGroup::SetItems(TStrings* items) {
    // The items are copied into the group's own list; a null argument changes nothing.
    if (items) items_->Assign(*items);
}

TRadioButton* TCustomRadioGroup::Buttons(int index) const {
    // An index outside 0..ButtonCount()-1 throws EListError naming the index; for example,
    // Buttons(3) with three buttons.
    if (index < 0 || index >= ButtonCount()) throw EListError(Format("List index out of bounds (%d)", {index}));
    return buttons_[static_cast<std::size_t>(index)];
}

void TCustomRadioGroup::SetItemIndex(int index) {
    // While a layout is read the buttons may not exist yet, so the index is stored without a
    // check; Loaded clamps it afterwards.
    if (ComponentState().Contains(csReading)) {
        itemIndex_ = index;
        return;
    }
    items::CheckItemIndex(index, ButtonCount());
    if (itemIndex_ == index) return;
    // The old button is unchecked first, so that two buttons are never checked at once.
    if (itemIndex_ >= 0) buttons_[static_cast<std::size_t>(itemIndex_)]->SetChecked(false);
    itemIndex_ = index;
    // Checking the button is a click of it, which the group passes on.
    if (itemIndex_ >= 0) buttons_[static_cast<std::size_t>(itemIndex_)]->SetChecked(true);
}

void TCustomRadioGroup::SetColumns(int value) {
    // Columns must lie between 1 and 16, and this is checked before anything changes.
    CheckRange("Columns", value, 1, 16);
    if (columns_ == value) return;
    columns_ = value;
    ArrangeButtons();
    Invalidate();
}

void TCustomRadioGroup::ButtonClicked(TRadioButton& button) {
    // Clicks are ignored while UpdateButtons sets the check states, so a rebuild neither moves
    // itemIndex_ nor fires the group's Click; a button not in buttons_ is ignored too.
    if (updating_) return;
    auto it = std::find(buttons_.begin(), buttons_.end(), &button);
    if (it == buttons_.end()) return;
    // The button's position in buttons_ becomes the item index: clicking the third button sets
    // ItemIndex to 2.
    itemIndex_ = static_cast<int>(it - buttons_.begin());
    Click();
}

void TCustomRadioGroup::UpdateButtons() {
    // Buttons are added until there is one per item, each owned and parented by the group; surplus
    // buttons are then removed and freed from the end.
    while (ButtonCount() < items_->Count()) {
        auto* button = Create<TGroupButton>(*this, *this);
        button->SetParent(this);
        buttons_.push_back(button);
    }
    while (ButtonCount() > items_->Count()) {
        TRadioButton* last = buttons_.back();
        buttons_.pop_back();
        last->Free();
    }
    // updating_ stays set while captions, enabled state and checks are applied, and it is cleared
    // on both the normal and the exception path, so later clicks are not ignored for good.
    updating_ = true;
    try {
        for (int i = 0; i < ButtonCount(); ++i) {
            TRadioButton* b = buttons_[static_cast<std::size_t>(i)];
            b->SetCaption(items_->Strings(i));
            b->SetEnabled(Enabled());
            // Only the button at itemIndex_ is checked; with itemIndex_ at -1 no button is
            // checked.
            b->SetChecked(i == itemIndex_);
        }
    } catch (...) {
        updating_ = false;
        throw;
    }
    updating_ = false;
    ArrangeButtons();
    Invalidate();
}

void TCustomRadioGroup::ArrangeButtons() {
    if (buttons_.empty()) return;
    TRect area = AdjustClientRect();
    auto count = static_cast<int>(buttons_.size());
    // Buttons fill each column top to bottom, with rows = ceil(count / columns): 5 items in 2
    // columns give 3 rows, items 0 to 2 in column 0 and items 3 and 4 in column 1.
    int rows = (count + columns_ - 1) / columns_;
    // Each column gets the client width minus a 4-pixel left margin, divided evenly; the max(1,
    // ...) keeps widths and heights positive in a tiny client area.
    int width = std::max(1, (area.Width() - 4) / columns_);
    int height = std::max(1, area.Height() / std::max(1, rows));
    for (int i = 0; i < count; ++i) {
        int column = i / rows, row = i % rows;
        // Each button sits in its row's slot, 4 pixels in from the left edge, and is at most 17
        // pixels tall however tall the slot is.
        buttons_[static_cast<std::size_t>(i)]->SetBounds(area.Left + 4 + column * width, area.Top + row * height,
                                                         width, std::min(height, 17));
    }
}

void TCustomRadioGroup::Loaded() {
    TCustomGroupBox::Loaded();
    // An index read from a layout is clamped only here: ItemIndex 5 with three items becomes 2,
    // and with no items it becomes -1.
    if (itemIndex_ >= items_->Count()) itemIndex_ = items_->Count() - 1;
    UpdateButtons();
}

void TCustomRadioGroup::FontChanged() {
    TCustomGroupBox::FontChanged();
    // Button placement uses AdjustClientRect, so it is recomputed after the base class handles the
    // font change.
    ArrangeButtons();
}

void TCustomRadioGroup::BoundsChanged(bool sizeChanged) {
    TCustomGroupBox::BoundsChanged(sizeChanged);
    // A size set before the window exists sends no WM_SIZE, yet the buttons
    // must follow it: scripts and layouts often give the items first.
    if (sizeChanged && !HandleAllocated()) ArrangeButtons();
}

void TCustomRadioGroup::WndProc(TMessage& message) {
    switch (message.Msg) {
        case CM_PICKITEM: {
            // WParam carries the index of the item to pick.
            auto index = static_cast<int>(message.WParam);
            if (index >= 0 && index < ButtonCount()) {
                TRadioButton* button = buttons_[static_cast<std::size_t>(index)];
                // The item is picked the way a mouse user would pick it: a left button down and up
                // at (1,1) go straight to the button's WndProc, so the normal click path, and with
                // it ButtonClicked, runs. An index out of range is ignored.
                TMessage down{WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(1, 1), 0};
                TMessage up{WM_LBUTTONUP, 0, MakeLParam(1, 1), 0};
                button->WndProc(down);
                button->WndProc(up);
            }
            return;
        }
        case CM_ENABLEDCHANGED:
            TCustomGroupBox::WndProc(message);
            // The base class handles the change first, then each button takes the group's enabled
            // state.
            for (TRadioButton* b : buttons_) b->SetEnabled(Enabled());
            return;
        case WM_SIZE:
            TCustomGroupBox::WndProc(message);
            // After the base class has processed the new size, the buttons are laid out again.
            ArrangeButtons();
            return;
        default: TCustomGroupBox::WndProc(message); return;
    }
}

const TClassInfo& TRadioGroup::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TRadioGroup>("TRadioGroup", TCustomRadioGroup::StaticClassInfo())
            .Publish({"Align", "Anchors", "Caption", "Color", "Columns", "Constraints", "Enabled", "Font", "ItemIndex",
                      "Items", "ParentColor", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder",
                      "TabStop", "Visible", "OnClick", "OnEnter", "OnExit"})
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TRadioGroup)

// ---- labelled edits

const TClassInfo& TBoundLabel::StaticClassInfo() {
    // Publishes the label's own properties; unlike TPanel, it is not marked creatable.
    static const TClassInfo info(
        TClassDef<TBoundLabel>("TBoundLabel", TCustomLabel::StaticClassInfo())
            .Publish({"AutoSize", "Caption", "Color", "Font", "Layout", "ParentColor", "ParentFont", "ParentShowHint",
                      "PopupMenu", "ShowAccelChar", "ShowHint", "Transparent", "WordWrap", "OnClick", "OnDblClick",
                      "OnMouseDown", "OnMouseMove", "OnMouseUp"}));
    return info;
}
WCL_CLASS_INFO_OF(TBoundLabel)

TBoundLabel::TBoundLabel(TComponent* owner) : TCustomLabel(owner) {}

void TBoundLabel::AdjustBounds() {
    TCustomLabel::AdjustBounds();
    // When the label resizes itself, it asks its owning labelled edit to place it again; a label
    // owned by anything else keeps only the base behaviour.
    if (auto* edit = dynamic_cast<TCustomLabeledEdit*>(Owner())) edit->PlaceLabel();
}

const TClassInfo& TCustomLabeledEdit::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TCustomLabeledEdit>("TCustomLabeledEdit", TCustomEdit::StaticClassInfo())
            .Declare("EditLabel", &TCustomLabeledEdit::EditLabel, nullptr)
            .Declare("LabelPosition", &TCustomLabeledEdit::LabelPosition, &TCustomLabeledEdit::SetLabelPosition)
            .Declare("LabelSpacing", &TCustomLabeledEdit::LabelSpacing, &TCustomLabeledEdit::SetLabelSpacing));
    return info;
}
WCL_CLASS_INFO_OF(TCustomLabeledEdit)

TCustomLabeledEdit::TCustomLabeledEdit(TComponent* owner) : TCustomEdit(owner) {
    // The label is owned by the edit, named SubLabel, and focuses the edit. It also asks to be
    // told when it is removed, so Notification can clear editLabel_ if the label is freed
    // elsewhere.
    editLabel_ = Create<TBoundLabel>(*this);
    editLabel_->SetName("SubLabel");
    editLabel_->SetCaption("");
    editLabel_->SetFocusControl(this);
    editLabel_->FreeNotification(*this);
}

TCustomLabeledEdit::~TCustomLabeledEdit() {
    if (editLabel_) {
        // editLabel_ is cleared before Free, so any Notification or PlaceLabel reached during the
        // free finds no label.
        TBoundLabel* label = editLabel_;
        editLabel_ = nullptr;
        label->Free();
    }
}

void TCustomLabeledEdit::Notification(TComponent& component, TOperation operation) {
    TCustomEdit::Notification(component, operation);
    // Once the label is being removed, the pointer is dropped so that PlaceLabel and the change
    // handlers skip it.
    if (operation == opRemove && &component == editLabel_) editLabel_ = nullptr;
}

void TCustomLabeledEdit::SetParent(TWinControl* parent) {
    TCustomEdit::SetParent(parent);
    if (editLabel_) {
        // The label shares the edit's parent rather than living inside it, so it moves with the
        // edit, copies its visibility and is placed again.
        editLabel_->SetParent(parent);
        editLabel_->SetVisible(Visible());
        PlaceLabel();
    }
}

void TCustomLabeledEdit::SetBounds(int left, int top, int width, int height) {
    TCustomEdit::SetBounds(left, top, width, height);
    // Every move or resize of the edit places the label again.
    PlaceLabel();
}

void TCustomLabeledEdit::SetLabelPosition(TLabelPosition value) {
    labelPosition_ = value;
    PlaceLabel();
}

void TCustomLabeledEdit::SetLabelSpacing(int value) {
    labelSpacing_ = value;
    PlaceLabel();
}

void TCustomLabeledEdit::PlaceLabel() {
    if (!editLabel_) return;
    TBoundLabel& label = *editLabel_;
    // The label sits outside the edit, labelSpacing_ away from it: above and below it is
    // left-aligned with the edit, left and right it is centred vertically. For an edit at (100,50)
    // of height 21, a 40x13 label and spacing 3, lpLeft gives left 100-40-3 = 57 and top
    // 50+(21-13)/2 = 54.
    switch (labelPosition_) {
        case lpAbove: label.SetBounds(Left(), Top() - label.Height() - labelSpacing_, label.Width(), label.Height()); break;
        case lpBelow: label.SetBounds(Left(), Top() + Height() + labelSpacing_, label.Width(), label.Height()); break;
        case lpLeft:
            label.SetBounds(Left() - label.Width() - labelSpacing_, Top() + (Height() - label.Height()) / 2,
                            label.Width(), label.Height());
            break;
        case lpRight:
            label.SetBounds(Left() + Width() + labelSpacing_, Top() + (Height() - label.Height()) / 2, label.Width(),
                            label.Height());
            break;
    }
}

void TCustomLabeledEdit::VisibleChanged() {
    TCustomEdit::VisibleChanged();
    // The label follows the edit's visibility, as it does the enabled state below.
    if (editLabel_) editLabel_->SetVisible(Visible());
}

void TCustomLabeledEdit::EnabledChanged() {
    TCustomEdit::EnabledChanged();
    if (editLabel_) editLabel_->SetEnabled(Enabled());
}

const TClassInfo& TLabeledEdit::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TLabeledEdit>("TLabeledEdit", TCustomLabeledEdit::StaticClassInfo())
            .Publish({"Anchors", "AutoSelect", "AutoSize", "BorderStyle", "CharCase", "Color", "Constraints",
                      "EditLabel", "Enabled", "Font", "HideSelection", "LabelPosition", "LabelSpacing", "MaxLength",
                      "ParentColor", "ParentFont", "ParentShowHint", "PasswordChar", "PopupMenu", "ReadOnly",
                      "ShowHint", "TabOrder", "TabStop", "Text", "Visible", "OnChange", "OnClick", "OnDblClick",
                      "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove",
                      "OnMouseUp"})
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TLabeledEdit)

// ---- TImage

const TClassInfo& TImage::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TImage>("TImage", TGraphicControl::StaticClassInfo())
            .Property("Center", &TImage::Center, &TImage::SetCenter)
            .Property("Proportional", &TImage::Proportional, &TImage::SetProportional)
            .Property("Stretch", &TImage::Stretch, &TImage::SetStretch)
            .Property("Transparent", &TImage::Transparent, &TImage::SetTransparent)
            .Publish({"Align", "Anchors", "AutoSize", "Constraints", "Enabled", "ParentShowHint", "PopupMenu",
                      "ShowHint", "Visible", "OnClick", "OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp"})
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TImage)

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
    // An image defaults to 105 by 105 pixels.
    SetControlStyle({csCaptureMouse, csClickEvents, csReplicatable, csDoubleClicks});
    SetBounds(0, 0, 105, 105);
}

void TImage::SetPicture(std::shared_ptr<TBitmap> picture) {
    // The bitmap is shared with the caller rather than copied, and a null pointer leaves the image
    // empty.
    picture_ = std::move(picture);
    Invalidate();
}

void TImage::SetStretch(bool value) {
    stretch_ = value;
    Invalidate();
}

void TImage::SetCenter(bool value) {
    center_ = value;
    Invalidate();
}

void TImage::SetProportional(bool value) {
    proportional_ = value;
    Invalidate();
}

void TImage::SetTransparent(bool value) {
    transparent_ = value;
    Invalidate();
}

}  // namespace wcl
