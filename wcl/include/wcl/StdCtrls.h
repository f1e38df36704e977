#pragma once

// The standard controls: labels, edits, memos, buttons, check boxes, radio
// buttons, group boxes, list boxes and combo boxes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wcl/Controls.h>
#include <wcl/StringList.h>

namespace wcl {

enum TTextLayout : std::uint8_t { tlTop, tlCenter, tlBottom };
enum TCheckBoxState : std::uint8_t { cbUnchecked, cbChecked, cbGrayed };
enum TListBoxStyle : std::uint8_t { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };
enum TComboBoxStyle : std::uint8_t { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
enum TEditCharCase : std::uint8_t { ecNormal, ecUpperCase, ecLowerCase };

template <> WCL_API const TTypeInfo& TypeInfo<TTextLayout>();
template <> WCL_API const TTypeInfo& TypeInfo<TCheckBoxState>();
template <> WCL_API const TTypeInfo& TypeInfo<TListBoxStyle>();
template <> WCL_API const TTypeInfo& TypeInfo<TComboBoxStyle>();
template <> WCL_API const TTypeInfo& TypeInfo<TEditCharCase>();

// True when caption marks key as its accelerator ("&Help" for h).
WCL_API bool IsAccel(char key, const std::string& caption);

class WCL_API TCustomLabel : public TGraphicControl {
    WCL_CLASS
public:
    explicit TCustomLabel(TComponent* owner);
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* control);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool value);
    // With AutoSize the label takes the size of its text (the width it has
    // with WordWrap; the right edge stays with taRightJustify).
    void SetAutoSize(bool value) override;
    void WndProc(TMessage& message) override;
    void Loaded() override;

protected:
    void Notification(TComponent& component, TOperation operation) override;
    void TextChanged() override;
    void FontChanged() override;
    virtual void AdjustBounds();

private:
    TWinControl* focusControl_ = nullptr;
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool transparent_ = false;
    bool wordWrap_ = false;
    bool showAccelChar_ = true;
};

class WCL_API TLabel : public TCustomLabel {
    WCL_CLASS
public:
    explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};

// A single-line edit. Text set in code fires OnChange like typing does.
class WCL_API TCustomEdit : public TWinControl {
    WCL_CLASS
public:
    explicit TCustomEdit(TComponent* owner);

    int SelStart() const { return selStart_; }
    void SetSelStart(int value);
    int SelLength() const { return selLength_; }
    void SetSelLength(int value);
    std::string SelText() const;
    // Replaces the selection (or inserts at the caret) and puts the caret after it.
    void SetSelText(const std::string& text);
    void SelectAll();
    void ClearSelection();
    void Clear() { SetText(""); }
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int value) { maxLength_ = value; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value) { readOnly_ = value; }
    char PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char value);
    bool AutoSelect() const { return autoSelect_; }
    void SetAutoSelect(bool value) { autoSelect_ = value; }
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool value) { hideSelection_ = value; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle value);
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase value);
    bool Modified() const { return modified_; }
    void SetModified(bool value) { modified_ = value; }

    TNotifyEvent OnChange;

protected:
    virtual void Change();
    void TextChanged() override;
    void DoEnter() override;
    void DefaultHandler(TMessage& message) override;
    LRESULT DialogCode() const override;
    TRect FrameInsets() const override { return BorderFrame(borderStyle_); }
    // Typing: inserts text at the caret in place of the selection, within MaxLength.
    void TypeText(const std::string& text);
    virtual bool IsMultiLine() const { return false; }

private:
    void HandleKey(int key);
    int selStart_ = 0;
    int selLength_ = 0;
    int maxLength_ = 0;
    bool readOnly_ = false;
    char passwordChar_ = 0;
    bool autoSelect_ = true;
    bool hideSelection_ = true;
    bool modified_ = false;
    bool typing_ = false;
    bool caretAtStart_ = false;
    TBorderStyle borderStyle_ = bsSingle;
    TEditCharCase charCase_ = ecNormal;
};

class WCL_API TEdit : public TCustomEdit {
    WCL_CLASS
public:
    explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

// A multi-line edit; Lines views its text line by line.
class WCL_API TCustomMemo : public TCustomEdit {
    WCL_CLASS
public:
    explicit TCustomMemo(TComponent* owner);
    ~TCustomMemo() override;
    TStrings* Lines() const { return lines_.get(); }
    void SetLines(TStrings* lines);
    // The window's scroll bars, shown whether or not the text needs them.
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value) { wordWrap_ = value; }
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool value) { wantReturns_ = value; }
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool value) { wantTabs_ = value; }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value) { alignment_ = value; }

protected:
    LRESULT DialogCode() const override;
    bool IsMultiLine() const override { return true; }
    void DefaultHandler(TMessage& message) override;
    void InitScrollBars() override;

private:
    std::unique_ptr<TStrings> lines_;
    TScrollStyle scrollBars_ = ssNone;
    bool wordWrap_ = true;
    bool wantReturns_ = true;
    bool wantTabs_ = false;
    TAlignment alignment_ = taLeftJustify;
};

class WCL_API TMemo : public TCustomMemo {
    WCL_CLASS
public:
    explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
};

// Buttons, check boxes and radio buttons: a press and release of the left
// button (or of the space bar) on the control is a click of the button.
class WCL_API TButtonControl : public TWinControl {
    WCL_CLASS
public:
    explicit TButtonControl(TComponent* owner);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value) { wordWrap_ = value; }
    // Held down by the left button or the space bar, not yet released.
    bool Pressed() const { return pressed_; }
    void WndProc(TMessage& message) override;

protected:
    // The button was clicked by the user (mouse, space bar or accelerator).
    virtual void ButtonClicked() = 0;
    void DefaultHandler(TMessage& message) override;
    // Set while the control changes its state in code without a click.
    bool ClicksDisabled() const { return clicksDisabled_; }
    void SetClicksDisabled(bool value) { clicksDisabled_ = value; }

private:
    bool wordWrap_ = false;
    bool pressed_ = false;
    bool clicksDisabled_ = false;
};

class WCL_API TButton : public TButtonControl {
    WCL_CLASS
public:
    explicit TButton(TComponent* owner);
    bool Default() const { return default_; }
    void SetDefault(bool value) { default_ = value; }
    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult value) { modalResult_ = value; }
    // Sets the form's ModalResult from the button's own, then fires OnClick.
    void Click() override;
    void WndProc(TMessage& message) override;
    // The button that Enter clicks: the focused button, or the default button
    // while the focus is on a control that is no button.
    bool IsActiveButton() const;

protected:
    void ButtonClicked() override { Click(); }
    LRESULT DialogCode() const override;

private:
    bool default_ = false;
    bool cancel_ = false;
    TModalResult modalResult_ = mrNone;
};

// A check box: changing Checked or State in code fires OnClick as a click does.
class WCL_API TCustomCheckBox : public TButtonControl {
    WCL_CLASS
public:
    explicit TCustomCheckBox(TComponent* owner);
    TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState state);
    bool Checked() const { return state_ == cbChecked; }
    void SetChecked(bool checked) { SetState(checked ? cbChecked : cbUnchecked); }
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool value) { allowGrayed_ = value; }
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value) { alignment_ = value; }
    // Unchecked, then grayed (when allowed), then checked, as a click goes.
    virtual void Toggle();

protected:
    void ButtonClicked() override { Toggle(); }
    LRESULT DialogCode() const override { return DLGC_BUTTON; }

private:
    TCheckBoxState state_ = cbUnchecked;
    bool allowGrayed_ = false;
    TAlignment alignment_ = taRightJustify;
};

class WCL_API TCheckBox : public TCustomCheckBox {
    WCL_CLASS
public:
    explicit TCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}
};

// A radio button: checking it unchecks the radio buttons beside it (same
// parent) and fires OnClick; unchecking fires nothing.
class WCL_API TRadioButton : public TButtonControl {
    WCL_CLASS
public:
    explicit TRadioButton(TComponent* owner);
    bool Checked() const { return checked_; }
    virtual void SetChecked(bool checked);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value) { alignment_ = value; }

protected:
    void ButtonClicked() override { SetChecked(true); }
    LRESULT DialogCode() const override { return DLGC_BUTTON | DLGC_RADIOBUTTON; }

private:
    bool checked_ = false;
    TAlignment alignment_ = taRightJustify;
};

class WCL_API TCustomGroupBox : public TCustomControl {
    WCL_CLASS
public:
    explicit TCustomGroupBox(TComponent* owner);

protected:
    TRect AdjustClientRect() const override;
};

class WCL_API TGroupBox : public TCustomGroupBox {
    WCL_CLASS
public:
    explicit TGroupBox(TComponent* owner) : TCustomGroupBox(owner) {}
};

// A list of items to pick from. Items checks its indexes ("List index out of
// bounds (%d)"); ItemIndex and Selected set in code fire nothing; picking an
// item (a click, the arrow keys) fires OnClick.
class WCL_API TCustomListBox : public TWinControl {
    WCL_CLASS
public:
    explicit TCustomListBox(TComponent* owner);
    ~TCustomListBox() override;

    TStrings* Items() const { return items_.get(); }
    void SetItems(TStrings* items);
    // -1 for none. Multi-select: the item with the focus rectangle.
    int ItemIndex() const;
    // An index outside the items selects nothing.
    void SetItemIndex(int index);
    // Raises EListError "List index out of bounds (%d)".
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    // The number of selected items of a multi-select list box; -1 for others,
    // as the window system answers.
    int SelCount() const;
    int Count() const { return static_cast<int>(entries_.size()); }
    void Clear();
    void ClearSelection();
    void SelectAll();
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool value);
    bool ExtendedSelect() const { return extendedSelect_; }
    void SetExtendedSelect(bool value) { extendedSelect_ = value; }
    TListBoxStyle Style() const { return style_; }
    void SetStyle(TListBoxStyle value) { style_ = value; }
    int Columns() const { return columns_; }
    void SetColumns(int value) { columns_ = value; }
    bool Sorted() const { return sorted_; }
    void SetSorted(bool value);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int value);
    bool IntegralHeight() const { return integralHeight_; }
    void SetIntegralHeight(bool value) { integralHeight_ = value; }
    int TopIndex() const { return topIndex_; }
    void SetTopIndex(int value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle value);
    // The item's rectangle in client coordinates (one column).
    TRect ItemRect(int index) const;
    // The item at a client point; -1 outside the items.
    int ItemAtPos(TPoint p, bool existing = true) const;
    void WndProc(TMessage& message) override;

protected:
    void DefaultHandler(TMessage& message) override;
    LRESULT DialogCode() const override { return DLGC_WANTARROWS | DLGC_WANTCHARS; }
    TRect FrameInsets() const override { return BorderFrame(borderStyle_); }
    void InitScrollBars() override { UpdateScrollBar(); }
    // The user picked index (a click, a key): selection, then OnClick.
    void UserPick(int index, TShiftState shift);

private:
    friend class TListBoxStrings;
    // The items, TopIndex or the item height changed.
    void ItemsChanged();
    // The vertical bar shows when the items do not all fit; it reads TopIndex.
    void UpdateScrollBar();
    // Scrolls so that index is among the rows shown.
    void MakeVisible(int index);
    int VisibleRows() const;
    void Scroll(int code);
    struct Entry {
        std::string text;
        TObject* object = nullptr;
        bool selected = false;
    };
    std::unique_ptr<TStrings> items_;
    std::vector<Entry> entries_;
    int itemIndex_ = -1;  // single select: the selection; multi-select: the focus rectangle
    int anchor_ = -1;
    int topIndex_ = 0;
    bool multiSelect_ = false;
    bool extendedSelect_ = true;
    bool sorted_ = false;
    bool integralHeight_ = false;
    int columns_ = 0;
    int itemHeight_ = 13;
    TListBoxStyle style_ = lbStandard;
    TBorderStyle borderStyle_ = bsSingle;
};

class WCL_API TListBox : public TCustomListBox {
    WCL_CLASS
public:
    explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
};

// A combo box: an edit with a drop-down list (csDropDown), or a list only
// (csDropDownList). ItemIndex and Text set in code fire nothing; the user
// picking an item fires OnClick, then OnSelect (OnChange when OnSelect is not
// set); typing in the edit fires OnChange.
class WCL_API TCustomComboBox : public TWinControl {
    WCL_CLASS
public:
    explicit TCustomComboBox(TComponent* owner);
    ~TCustomComboBox() override;

    TStrings* Items() const { return items_.get(); }
    void SetItems(TStrings* items);
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle value);
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int value) { maxLength_ = value; }
    bool Sorted() const { return sorted_; }
    void SetSorted(bool value);
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int value) { dropDownCount_ = value; }
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int value) { itemHeight_ = value; }
    bool DroppedDown() const { return droppedDown_; }
    void SetDroppedDown(bool value);
    int SelStart() const { return selStart_; }
    void SetSelStart(int value);
    int SelLength() const { return selLength_; }
    void SetSelLength(int value);
    std::string SelText() const;
    void SetSelText(const std::string& text);
    int Count() const { return static_cast<int>(entries_.size()); }
    void Clear();
    void WndProc(TMessage& message) override;
    void Loaded() override;

    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;

protected:
    virtual void Change();
    virtual void Select();
    void DefaultHandler(TMessage& message) override;
    LRESULT DialogCode() const override;
    // The user picked index from the list.
    void UserPick(int index);

private:
    friend class TComboBoxStrings;
    struct Entry {
        std::string text;
        TObject* object = nullptr;
    };
    void TypeText(const std::string& text);
    std::unique_ptr<TStrings> items_;
    std::vector<Entry> entries_;
    int itemIndex_ = -1;
    int pendingIndex_ = -1;
    int selStart_ = 0;
    int selLength_ = 0;
    int maxLength_ = 0;
    int dropDownCount_ = 8;
    int itemHeight_ = 13;
    bool sorted_ = false;
    bool droppedDown_ = false;
    TComboBoxStyle style_ = csDropDown;
};

class WCL_API TComboBox : public TCustomComboBox {
    WCL_CLASS
public:
    explicit TComboBox(TComponent* owner) : TCustomComboBox(owner) {}
};

}  // namespace wcl
