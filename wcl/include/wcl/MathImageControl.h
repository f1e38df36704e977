#pragma once

#include <wcl/Controls.h>
#include <wcl/MathImage.h>

namespace wcl {

// The chart as a control on a form, published as "TMathImage": it shows
// the picture of the TMathImage it holds, whose size follows the control's
// (before OnResize runs, so that a handler draws on the new size).
class WCL_API TMathImageControl : public TGraphicControl {
    WCL_CLASS
  public:
    explicit TMathImageControl(TComponent* owner);
    TMathImage& Chart() { return chart_; }
    const TMathImage& Chart() const { return chart_; }

  protected:
    void Paint() override;
    void BoundsChanged(bool sizeChanged) override;

  private:
    TMathImage chart_;
};

}  // namespace wcl
