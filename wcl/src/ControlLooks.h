#pragma once

// The looks of the library's controls (not a public header): one routine a
// class, found for a control by walking up its classes, each drawing what
// the control's model holds with the routines of ControlPainting.h.

namespace wcl {

class TCanvas;
class TControl;

namespace detail {

// Paints control's client area on canvas (origin at the client's top-left
// corner, filled with the control's colour) in the look of its nearest
// class that has one; false when none has.
bool PaintControlLook(TControl& control, TCanvas& canvas);

}  // namespace detail
}  // namespace wcl
