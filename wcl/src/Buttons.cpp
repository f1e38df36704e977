/*
 * Publishes TBitBtn and TSpeedButton, and the enumeration type of their Layout, to the class
 * registry through class builders. Each setter stores its value, bounded where needed, and then
 * calls Invalidate so the button repaints. TSpeedButton also groups buttons: under one parent,
 * buttons that share a non-zero GroupIndex keep at most one of them down. Click moves a button
 * into or out of that down state before the base click runs.
 */
#include <wcl/Buttons.h>

#include <algorithm>

#include <wcl/ClassBuilder.h>

namespace wcl {

template <>
const TTypeInfo& TypeInfo<TButtonLayout>() {
    // Ordinals count from 0 in this list, so the order of the names decides which name reads as
    // which value.
    static const TTypeInfo t =
        TTypeInfo::Enumeration("TButtonLayout", {"blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom"});
    return t;
}

const TClassInfo& TBitBtn::StaticClassInfo() {
    // Built once on first call. It publishes these four properties after TButton's published ones.
    static const TClassInfo info(
        TClassDef<TBitBtn>("TBitBtn", TButton::StaticClassInfo())
            .Property("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout)
            .Property("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin)
            .Property("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs)
            .Property("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing)
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TBitBtn)

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {}

void TBitBtn::SetGlyph(std::shared_ptr<TBitmap> glyph) {
    glyph_ = std::move(glyph);
    Invalidate();
}

void TBitBtn::SetNumGlyphs(int value) {
    // Example: 0 becomes 1 and 7 becomes 4.
    numGlyphs_ = std::clamp(value, 1, 4);
    Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout value) {
    layout_ = value;
    Invalidate();
}

void TBitBtn::SetMargin(int value) {
    // Any value below -1 becomes -1.
    margin_ = std::max(-1, value);
    Invalidate();
}

void TBitBtn::SetSpacing(int value) {
    // No bound is applied to the spacing.
    spacing_ = value;
    Invalidate();
}

const TClassInfo& TSpeedButton::StaticClassInfo() {
    // Publish makes inherited, declared but unpublished properties visible under the names given.
    static const TClassInfo info(
        TClassDef<TSpeedButton>("TSpeedButton", TGraphicControl::StaticClassInfo())
            .Property("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp)
            .Property("Down", &TSpeedButton::Down, &TSpeedButton::SetDown)
            .Property("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat)
            .Property("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex)
            .Property("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout)
            .Property("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin)
            .Property("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs)
            .Property("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing)
            .Property("Transparent", &TSpeedButton::Transparent, &TSpeedButton::SetTransparent)
            .Publish({"Anchors", "Caption", "Constraints", "Enabled", "Font", "ParentFont", "ParentShowHint",
                      "PopupMenu", "ShowHint", "Visible", "OnClick", "OnDblClick", "OnMouseDown", "OnMouseMove",
                      "OnMouseUp"})
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TSpeedButton)

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner) {
    // Sets the mouse and click styles and the default bounds of 23×22.
    SetControlStyle({csCaptureMouse, csClickEvents, csDoubleClicks});
    SetBounds(0, 0, 23, 22);
}

void TSpeedButton::SetGlyph(std::shared_ptr<TBitmap> glyph) {
    glyph_ = std::move(glyph);
    Invalidate();
}

void TSpeedButton::SetNumGlyphs(int value) {
    numGlyphs_ = std::clamp(value, 1, 4);
    Invalidate();
}

void TSpeedButton::SetFlat(bool value) {
    flat_ = value;
    Invalidate();
}

void TSpeedButton::SetDown(bool value) {
    // Group 0 forces the button up, so a button outside a group never stays down. An unchanged
    // value returns without repainting.
    if (groupIndex_ == 0) value = false;
    if (down_ == value) return;
    down_ = value;
    // Going down clears the down field of every other TSpeedButton with the same group under the
    // same parent. It writes the field directly, so SetDown does not recurse.
    if (value && Parent())
        for (int i = 0; i < Parent()->ControlCount(); ++i)
            if (auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
                other && other != this && other->groupIndex_ == groupIndex_)
                other->down_ = false;
    Invalidate();
}

void TSpeedButton::Click() {
    // In a group, an up button goes down; a down button comes up only when AllowAllUp is set. The
    // base Click then runs in every case.
    if (groupIndex_ != 0) {
        if (!down_)
            SetDown(true);
        else if (allowAllUp_)
            SetDown(false);
    }
    TGraphicControl::Click();
}

}  // namespace wcl
