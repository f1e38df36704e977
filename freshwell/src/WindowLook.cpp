/*
 * Turns a live form into plain TWindowLook data. WindowLookOf records the form's caption, color
 * and client size, then walks the control tree depth first. LookOf supplies each visible control's
 * kind-specific properties. A control that is invisible, or of a kind LookOf does not know, is
 * left out together with everything lying on it.
 */
#include "WindowLook.h"

#include <optional>
#include <utility>

#include <wcl/Buttons.h>
#include <wcl/ComCtrls.h>
#include <wcl/ExtCtrls.h>
#include <wcl/Forms.h>
#include <wcl/StdCtrls.h>

namespace freshwell {
namespace {

// A text shown as it stands: its ampersands are no accelerator marks.
std::string Literal(const std::string& text) {
  std::string result;
  for (const char c : text) {
    result += c;
    // Doubling each ampersand keeps it literal once the caption is read with accelerator marks:
    // "A&B" becomes "A&&B".
    if (c == '&') result += '&';
  }
  return result;
}

// The look of Control, or none for a control of a kind the pictures do not show.
std::optional<TControlLook> LookOf(const wcl::TControl& control) {
  TControlLook look;
  look.Color = control.Color();
  look.Font = control.Font()->Data();
  look.Enabled = control.Enabled();
  // The first matching kind wins. A TBitBtn passes the TButton check and then also gets its glyph.
  if (const auto* panel = dynamic_cast<const wcl::TCustomPanel*>(&control)) {
    look.Kind = TControlLook::TKind::Panel;
    look.Bevelled = panel->BevelOuter() != wcl::bvNone;
    look.Lowered = panel->BevelOuter() == wcl::bvLowered;
    look.BevelWidth = panel->BevelWidth();
  } else if (const auto* label = dynamic_cast<const wcl::TCustomLabel*>(&control)) {
    look.Kind = TControlLook::TKind::Label;
    // TControlLook captions always treat "&" as a mark, so a label that shows no accelerators has
    // its ampersands doubled.
    look.Caption = label->ShowAccelChar() ? label->Caption() : Literal(label->Caption());
    look.Alignment = static_cast<uint8_t>(label->Alignment());
    look.WordWrap = label->WordWrap();
  } else if (const auto* animate = dynamic_cast<const wcl::TAnimate*>(&control)) {
    look.Kind = TControlLook::TKind::Animation;
    look.Active = animate->Active();
    look.StopFrame = animate->StopFrame();
  } else if (const auto* button = dynamic_cast<const wcl::TButton*>(&control)) {
    look.Kind = TControlLook::TKind::Button;
    look.Caption = button->Caption();
    look.Default = button->Default();
    if (const auto* bitBtn = dynamic_cast<const wcl::TBitBtn*>(button)) {
      look.Glyph = bitBtn->Glyph();
      look.NumGlyphs = bitBtn->NumGlyphs();
    }
  } else if (const auto* bar = dynamic_cast<const wcl::TProgressBar*>(&control)) {
    look.Kind = TControlLook::TKind::ProgressBar;
    look.Position = bar->Position();
    look.Min = bar->Min();
    look.Max = bar->Max();
  } else {
    return std::nullopt;
  }
  return look;
}

void AddControls(const wcl::TWinControl& parent, wcl::TPoint origin, std::vector<TControlLook>& looks) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    const wcl::TControl& control = *parent.Controls(i);
    if (!control.Visible()) continue;
    auto look = LookOf(control);
    if (!look) continue;
    // Left and Top are relative to the parent, so the parent's origin is added: a control at 5,5
    // on a panel at 10,20 lies at 15,25.
    look->Bounds = wcl::Bounds(origin.X + control.Left(), origin.Y + control.Top(), control.Width(), control.Height());
    const wcl::TPoint inner{look->Bounds.Left, look->Bounds.Top};
    looks.push_back(std::move(*look));
    // Recursing after the push keeps each control ahead of the controls lying on it, which is the
    // painting order.
    if (const auto* window = dynamic_cast<const wcl::TWinControl*>(&control)) AddControls(*window, inner, looks);
  }
}

}  // namespace

TWindowLook WindowLookOf(const wcl::TCustomForm& form) {
  TWindowLook look;
  look.Caption = form.Caption();
  look.Color = form.Color();
  look.ClientWidth = form.ClientWidth();
  look.ClientHeight = form.ClientHeight();
  AddControls(form, {0, 0}, look.Controls);
  return look;
}

}  // namespace freshwell
