#pragma once
// What a form shows, as plain data: its caption, its client size and its
// visible controls with the properties that their looks depend on. The
// pictures of the window are painted from it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <wcl/Bitmap.h>
#include <wcl/Color.h>
#include <wcl/FontData.h>
#include <wcl/Geometry.h>

namespace wcl {
class TCustomForm;
}

namespace freshwell {

struct TControlLook {
  enum class TKind : uint8_t { Panel, Label, Animation, Button, ProgressBar };

  TKind Kind = TKind::Panel;
  wcl::TRect Bounds;  // in the form's client area
  wcl::TColor Color = wcl::clBtnFace;
  // Labels and buttons: "&" marks an accelerator, "&&" is an ampersand.
  std::string Caption;
  wcl::TFontData Font;
  uint8_t Alignment = 0;  // 0 left, 1 right, 2 centred
  bool WordWrap = false;
  bool Enabled = true;
  bool Default = false;
  // Panels: the outer bevel (none, lowered or raised) and its width.
  bool Bevelled = false;
  bool Lowered = false;
  int32_t BevelWidth = 1;
  // Buttons: the glyph and the count of looks side by side in it.
  std::shared_ptr<const wcl::TBitmap> Glyph;
  int32_t NumGlyphs = 1;
  // Progress bars: the position within the range.
  int32_t Position = 0;
  int32_t Min = 0;
  int32_t Max = 100;
  // Animations: whether it plays, and the frame it shows when stopped.
  bool Active = false;
  int32_t StopFrame = 0;
};

struct TWindowLook {
  std::string Caption;
  wcl::TColor Color = wcl::clBtnFace;
  int32_t ClientWidth = 0;
  int32_t ClientHeight = 0;
  // In painting order: each control before the controls that lie on it.
  std::vector<TControlLook> Controls;
};

TWindowLook WindowLookOf(const wcl::TCustomForm& form);

}  // namespace freshwell
