/*
 * Makes a chart image usable as a graphic control. It registers published properties and events
 * under the class name "TMathImage", keeps the chart the same size as the control, and copies the
 * chart's bitmap on Paint. OnRepaint is wired to Invalidate, so calling Repaint after drawing
 * schedules a repaint.
 */
#include <wcl/MathImageControl.h>

#include <wcl/ClassBuilder.h>
#include <wcl/Graphics.h>

namespace wcl {

const TClassInfo& TMathImageControl::StaticClassInfo() {
    static const TClassInfo info(
        TClassDef<TMathImageControl>("TMathImage", TGraphicControl::StaticClassInfo())
            .Publish({"Align", "Anchors", "Constraints", "Enabled", "ParentShowHint", "PopupMenu", "ShowHint",
                      "Visible", "OnClick", "OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp",
                      "OnResize"})
            .Creatable());
    return info;
}
WCL_CLASS_INFO_OF(TMathImageControl)

TMathImageControl::TMathImageControl(TComponent* owner) : TGraphicControl(owner) {
    SetControlStyle({csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque});
    // The control starts out at the chart's own size.
    SetBounds(0, 0, chart_.Width(), chart_.Height());
    chart_.OnRepaint = [this] { Invalidate(); };
}

void TMathImageControl::Paint() {
    Canvas()->Draw(0, 0, chart_.Bitmap());
}

void TMathImageControl::BoundsChanged(bool sizeChanged) {
    // Only a real size change resizes the chart, and that clears what was drawn on it because
    // SetSize ends in Clear.
    if (sizeChanged) chart_.SetSize(Width(), Height());
    TGraphicControl::BoundsChanged(sizeChanged);
}

}  // namespace wcl
