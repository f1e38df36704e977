#pragma once

// Panels, radio groups, labelled edits and images.

#include <cstdint>
#include <memory>
#include <vector>

#include <wcl/StdCtrls.h>

namespace wcl {

// Supplied by the graphics: a picture in memory.
class TBitmap;

enum TBevelCut : std::uint8_t { bvNone, bvLowered, bvRaised, bvSpace };
enum TLabelPosition : std::uint8_t { lpAbove, lpBelow, lpLeft, lpRight };

template <> WCL_API const TTypeInfo& TypeInfo<TBevelCut>();
template <> WCL_API const TTypeInfo& TypeInfo<TLabelPosition>();

class WCL_API TCustomPanel : public TCustomControl {
    WCL_CLASS
public:
    explicit TCustomPanel(TComponent* owner);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut value);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut value);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle value);

protected:
    // The client area less the bevels and BorderWidth.
    TRect AdjustClientRect() const override;
    TRect FrameInsets() const override { return BorderFrame(borderStyle_); }

private:
    TAlignment alignment_ = taCenter;
    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    TBorderStyle borderStyle_ = bsNone;
};

class WCL_API TPanel : public TCustomPanel {
    WCL_CLASS
public:
    explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};

// A group of radio buttons made from Items. ItemIndex set in code checks the
// button without firing OnClick; the user picking a button fires OnClick.
class WCL_API TCustomRadioGroup : public TCustomGroupBox {
    WCL_CLASS
public:
    explicit TCustomRadioGroup(TComponent* owner);
    ~TCustomRadioGroup() override;
    TStrings* Items() const { return items_.get(); }
    void SetItems(TStrings* items);
    int ItemIndex() const { return itemIndex_; }
    // A value below -1 becomes -1, one beyond the items the last item.
    void SetItemIndex(int index);
    int Columns() const { return columns_; }
    void SetColumns(int value);
    // The radio buttons, one per item.
    int ButtonCount() const { return static_cast<int>(buttons_.size()); }
    TRadioButton* Buttons(int index) const;
    void WndProc(TMessage& message) override;
    void Loaded() override;

protected:
    void FontChanged() override;
    void BoundsChanged(bool sizeChanged) override;

private:
    friend class TGroupButton;
    void UpdateButtons();
    void ArrangeButtons();
    void ButtonClicked(TRadioButton& button);
    std::unique_ptr<TStringList> items_;
    std::vector<TRadioButton*> buttons_;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool updating_ = false;
};

class WCL_API TRadioGroup : public TCustomRadioGroup {
    WCL_CLASS
public:
    explicit TRadioGroup(TComponent* owner) : TCustomRadioGroup(owner) {}
};

// The label of a labelled edit.
class WCL_API TBoundLabel : public TCustomLabel {
    WCL_CLASS
public:
    explicit TBoundLabel(TComponent* owner);

protected:
    // A new size places the label beside its edit again.
    void AdjustBounds() override;
};

// An edit with a label of its own beside it (EditLabel), which follows the
// edit's parent, position and visibility.
class WCL_API TCustomLabeledEdit : public TCustomEdit {
    WCL_CLASS
public:
    explicit TCustomLabeledEdit(TComponent* owner);
    ~TCustomLabeledEdit() override;
    TBoundLabel* EditLabel() const { return editLabel_; }
    TLabelPosition LabelPosition() const { return labelPosition_; }
    void SetLabelPosition(TLabelPosition value);
    int LabelSpacing() const { return labelSpacing_; }
    void SetLabelSpacing(int value);
    void SetParent(TWinControl* parent) override;
    void SetBounds(int left, int top, int width, int height) override;

protected:
    void VisibleChanged() override;
    void EnabledChanged() override;
    void Notification(TComponent& component, TOperation operation) override;

private:
    friend class TBoundLabel;
    void PlaceLabel();
    TBoundLabel* editLabel_ = nullptr;
    TLabelPosition labelPosition_ = lpAbove;
    int labelSpacing_ = 3;
};

class WCL_API TLabeledEdit : public TCustomLabeledEdit {
    WCL_CLASS
public:
    explicit TLabeledEdit(TComponent* owner) : TCustomLabeledEdit(owner) {}
};

// A picture on a form. The picture is the graphics' bitmap, held shared.
class WCL_API TImage : public TGraphicControl {
    WCL_CLASS
public:
    explicit TImage(TComponent* owner);
    const std::shared_ptr<TBitmap>& Picture() const { return picture_; }
    void SetPicture(std::shared_ptr<TBitmap> picture);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool value);
    bool Center() const { return center_; }
    void SetCenter(bool value);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);

private:
    std::shared_ptr<TBitmap> picture_;
    bool stretch_ = false;
    bool center_ = false;
    bool proportional_ = false;
    bool transparent_ = false;
};

}  // namespace wcl
