/*
 * Paints the update window from the look that WindowLookOf reads out of the form. The frame and
 * caption are drawn first, then the client area is filled, and each control is painted in client
 * coordinates by shifting the canvas origin. Write claims a fresh numbered file name through
 * exclusive creation and only then paints into it. A frame counter moves on with each picture, so
 * a running animation turns from one picture to the next. The frame's insets are measured once, by
 * drawing a probe frame.
 */
#include "Form1Snapshots.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <wcl/ControlPainting.h>
#include <wcl/Graphics.h>

#include "WindowLook.h"

namespace freshwell {
namespace {

using wcl::TRect;

// The space that the window frame takes around the client area.
TRect FrameInsets() {
  // The probe draws a frame with an empty caption on a 200 by 200 bitmap. If the client area
  // returned were {4, 23, 196, 196}, the insets would be {4, 23, 4, 4}.
  wcl::TBitmap probe(200, 200);
  const TRect client = wcl::DrawWindowFrame(probe.Canvas(), {0, 0, 200, 200}, "");
  return {client.Left, client.Top, 200 - client.Right, 200 - client.Bottom};
}

void Fill(wcl::TCanvas& canvas, const TRect& rect, wcl::TColor color) {
  canvas.Brush().Style = wcl::bsSolid;
  canvas.Brush().Color = color;
  canvas.FillRect(rect);
}

// A globe turning by Frame: a blue disc with two green lands moving east.
void PaintGlobe(wcl::TCanvas& canvas, const TRect& rect, int32_t frame) {
  // Half the smaller side less 2: a 40 by 32 box gives a radius of 14.
  const int32_t radius = std::min(rect.Width(), rect.Height()) / 2 - 2;
  const int32_t centreX = rect.Left + rect.Width() / 2;
  const int32_t centreY = rect.Top + rect.Height() / 2;
  canvas.Brush().Style = wcl::bsSolid;
  // The disc is drawn one row at a time, each row sqrt(radius² - dy²) wide on either side of the
  // centre.
  for (int32_t dy = -radius; dy < radius; ++dy) {
    const auto half = static_cast<int32_t>(std::sqrt(double(radius * radius - dy * dy)));
    // This skips rows of zero width, which also keeps span from being 0 in the modulo below.
    if (half <= 0) continue;
    canvas.Brush().Color = wcl::RGB(0, 64, 160);
    canvas.FillRect({centreX - half, centreY + dy, centreX + half, centreY + dy + 1});
    canvas.Brush().Color = wcl::RGB(40, 150, 60);
    for (int32_t land = 0; land < 2; ++land) {
      const int32_t span = 2 * half;
      // The second modulo after adding span keeps the offset in 0..span-1 even for a negative
      // frame. The dy²/8 term bends the lands with latitude, and land*radius sets them apart. With
      // frame 0, land 1, radius 14 and dy 0, span is 28 and at is 14.
      const int32_t at = ((frame * 3 + land * radius + (dy * dy) / 8) % span + span) % span;
      const int32_t left = centreX - half + at;
      // A land strip is radius/3 wide and is cut off at the disc's right edge.
      canvas.FillRect({left, centreY + dy, std::min(left + radius / 3, centreX + half), centreY + dy + 1});
    }
  }
}

void PaintProgressBar(wcl::TCanvas& canvas, const TControlLook& bar) {
  const TRect inside = wcl::DrawSunkenBorder(canvas, bar.Bounds);
  Fill(canvas, inside, wcl::clBtnFace);
  // A range of at least 1 avoids dividing by zero when Max equals Min. The 64-bit product cannot
  // overflow.
  const int64_t range = std::max(bar.Max - bar.Min, 1);
  // With Min 0, Max 100 and Position 50 in an inside width of 200, 100 pixels are filled. A
  // position outside Min..Max is clamped.
  const int64_t done = std::clamp(bar.Position - bar.Min, 0, bar.Max - bar.Min);
  const auto filled = static_cast<int32_t>(inside.Width() * done / range);
  Fill(canvas, {inside.Left, inside.Top + 1, inside.Left + filled, inside.Bottom - 1}, wcl::clHighlight);
}

void PaintControl(wcl::TCanvas& canvas, const TControlLook& control, int32_t frame) {
  switch (control.Kind) {
    case TControlLook::TKind::Panel: {
      TRect inside = control.Bounds;
      // The bevel is drawn first, and the fill covers only the inside it returns. A lowered panel
      // swaps the shadow and highlight colours.
      if (control.Bevelled) {
        inside = control.Lowered
                     ? wcl::Frame3D(canvas, inside, wcl::clBtnShadow, wcl::clBtnHighlight, control.BevelWidth)
                     : wcl::Frame3D(canvas, inside, wcl::clBtnHighlight, wcl::clBtnShadow, control.BevelWidth);
      }
      Fill(canvas, inside, control.Color);
      break;
    }
    case TControlLook::TKind::Label:
      wcl::DrawLabelText(canvas, control.Bounds, control.Caption, control.Font,
                         static_cast<wcl::TAlignment>(control.Alignment), control.Enabled, control.WordWrap);
      break;
    case TControlLook::TKind::Animation:
      // A stopped animation always shows its StopFrame picture.
      PaintGlobe(canvas, control.Bounds, control.Active ? frame : control.StopFrame);
      break;
    case TControlLook::TKind::Button: {
      const wcl::TButtonLook look{control.Caption, control.Font,  control.Enabled,   control.Default,
                                  false,           false,         control.Glyph.get(), control.NumGlyphs};
      wcl::DrawButtonFace(canvas, control.Bounds, look);
      break;
    }
    case TControlLook::TKind::ProgressBar: PaintProgressBar(canvas, control); break;
  }
}

}  // namespace

TForm1Snapshots::TForm1Snapshots(std::string dir) : FDir(std::move(dir)) {}

wcl::TBitmap TForm1Snapshots::Paint(const wcl::TCustomForm& form, int32_t frame) {
  // Measured once per process, at the first call.
  static const TRect insets = FrameInsets();
  const TWindowLook look = WindowLookOf(form);
  // The picture is the client size plus the frame on each side.
  const int32_t width = insets.Left + insets.Right + look.ClientWidth;
  const int32_t height = insets.Top + insets.Bottom + look.ClientHeight;
  wcl::TBitmap picture(width, height);
  wcl::TCanvas& canvas = picture.Canvas();
  const TRect client = wcl::DrawWindowFrame(canvas, {0, 0, width, height}, look.Caption);
  Fill(canvas, client, look.Color);
  // Control bounds are in client coordinates. The origin puts them inside the frame and is reset
  // afterwards.
  canvas.SetOrigin({client.Left, client.Top});
  for (const TControlLook& control : look.Controls) PaintControl(canvas, control, frame);
  canvas.SetOrigin({0, 0});
  return picture;
}

std::string TForm1Snapshots::Write(const wcl::TCustomForm& form) {
  std::error_code error;
  std::filesystem::create_directories(FDir, error);
  // An existing folder is not an error for create_directories.
  if (error) throw std::runtime_error("cannot make the folder " + FDir + " (" + error.message() + ")");
  // The name is taken before the picture is written, so that two windows that
  // write into one folder (those of a self-update) never take the same one.
  std::string path;
  // O_EXCL fails with EEXIST on a number that is already taken, and the loop moves on to the next
  // one. Any other error ends the write.
  for (;; ++FNext) {
    std::string number = std::to_string(FNext);
    // Padded to three digits, so 7 becomes "007"; 1234 is kept as it is.
    if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
    path = FDir + "/freshwell-" + number + ".png";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      break;
    }
    if (errno != EEXIST) throw std::runtime_error("cannot write " + path + " (" + std::strerror(errno) + ")");
  }
  // The next call starts after the number just claimed.
  ++FNext;
  // The empty file that was claimed is overwritten with the PNG. FFrame advances so the next
  // picture shows the animation moved on.
  Paint(form, FFrame++).SaveToPngFile(path);
  return path;
}

}  // namespace freshwell
