#pragma once

// Buttons with pictures: the bitmap button and the speed button. Their
// glyphs are the graphics' bitmaps, held shared.

#include <cstdint>
#include <memory>

#include <wcl/StdCtrls.h>

namespace wcl {

class TBitmap;

enum TButtonLayout : std::uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
template <> WCL_API const TTypeInfo& TypeInfo<TButtonLayout>();

class WCL_API TBitBtn : public TButton {
    WCL_CLASS
public:
    explicit TBitBtn(TComponent* owner);
    const std::shared_ptr<TBitmap>& Glyph() const { return glyph_; }
    void SetGlyph(std::shared_ptr<TBitmap> glyph);
    // How many looks the glyph holds side by side (1 to 4: up, disabled,
    // down, down and held).
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int value);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout value);
    int Margin() const { return margin_; }
    void SetMargin(int value);
    int Spacing() const { return spacing_; }
    void SetSpacing(int value);

private:
    std::shared_ptr<TBitmap> glyph_;
    int numGlyphs_ = 1;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
};

// A button without a window of its own. In a group (GroupIndex not 0) one
// button stays down; a click fires OnClick.
class WCL_API TSpeedButton : public TGraphicControl {
    WCL_CLASS
public:
    explicit TSpeedButton(TComponent* owner);
    const std::shared_ptr<TBitmap>& Glyph() const { return glyph_; }
    void SetGlyph(std::shared_ptr<TBitmap> glyph);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int value);
    bool Flat() const { return flat_; }
    void SetFlat(bool value);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value) { groupIndex_ = value; }
    bool Down() const { return down_; }
    void SetDown(bool value);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool value) { allowAllUp_ = value; }
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout value) { layout_ = value; }
    int Margin() const { return margin_; }
    void SetMargin(int value) { margin_ = value; }
    int Spacing() const { return spacing_; }
    void SetSpacing(int value) { spacing_ = value; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value) { transparent_ = value; }
    void Click() override;

private:
    std::shared_ptr<TBitmap> glyph_;
    int numGlyphs_ = 1;
    bool flat_ = false;
    int groupIndex_ = 0;
    bool down_ = false;
    bool allowAllUp_ = false;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int spacing_ = 4;
    bool transparent_ = true;
};

}  // namespace wcl
