#pragma once
// What the controls of the update window show: plain state that the window's
// code sets and that a view (terminal, picture) reads.

#include <cstdint>
#include <string>

namespace freshwell {

struct TLabelState {
  std::string Caption;
};

struct TButtonState {
  std::string Caption;
  bool Enabled = true;
};

struct TProgressBarState {
  int32_t Position = 0;  // 0 to 100
  bool Visible = false;
};

struct TAnimateState {
  bool Active = false;
  int32_t StopFrame = 9;  // the picture shown while it stands still
};

enum class TCursor : uint8_t { crDefault, crHourGlass };

}  // namespace freshwell
