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

#include "upd1.h"

namespace freshwell {
namespace {

using wcl::Bounds;
using wcl::TRect;

// The window's border inside its frame.
constexpr int32_t kBorderWidth = 4;
constexpr int32_t kPanelHeight = 94;
constexpr int32_t kPanelBorder = 4;
constexpr int32_t kAnimationWidth = 48;
constexpr int32_t kAnimationHeight = 32;
constexpr int32_t kLabel1Height = 49;

wcl::TFontData WindowFont(int32_t height = -11, bool bold = false) {
  wcl::TFontData font;
  font.Name = "Verdana";
  font.Height = height;
  if (bold) font.Style = {wcl::fsBold};
  return font;
}

// Labels take "&" for an accelerator mark; texts from outside are shown as they are.
std::string Literal(const std::string& text) {
  std::string result;
  for (const char c : text) {
    result += c;
    if (c == '&') result += '&';
  }
  return result;
}

// The space that the window frame takes around the client area.
TRect FrameInsets() {
  wcl::TBitmap probe(200, 200);
  const TRect client = wcl::DrawWindowFrame(probe.Canvas(), {0, 0, 200, 200}, "");
  return {client.Left, client.Top, 200 - client.Right, 200 - client.Bottom};
}

// A globe turning by Frame: a blue disc with two green lands moving east.
void PaintGlobe(wcl::TCanvas& canvas, const TRect& rect, int32_t frame) {
  const int32_t radius = std::min(rect.Width(), rect.Height()) / 2 - 2;
  const int32_t centreX = rect.Left + rect.Width() / 2;
  const int32_t centreY = rect.Top + rect.Height() / 2;
  canvas.Brush().Style = wcl::bsSolid;
  for (int32_t dy = -radius; dy < radius; ++dy) {
    const auto half = static_cast<int32_t>(std::sqrt(double(radius * radius - dy * dy)));
    if (half <= 0) continue;
    canvas.Brush().Color = wcl::RGB(0, 64, 160);
    canvas.FillRect({centreX - half, centreY + dy, centreX + half, centreY + dy + 1});
    canvas.Brush().Color = wcl::RGB(40, 150, 60);
    for (int32_t land = 0; land < 2; ++land) {
      const int32_t span = 2 * half;
      const int32_t at = ((frame * 3 + land * radius + (dy * dy) / 8) % span + span) % span;
      const int32_t left = centreX - half + at;
      canvas.FillRect({left, centreY + dy, std::min(left + radius / 3, centreX + half), centreY + dy + 1});
    }
  }
}

void PaintProgressBar(wcl::TCanvas& canvas, const TRect& rect, int32_t position) {
  const TRect inside = wcl::DrawSunkenBorder(canvas, rect);
  canvas.Brush().Style = wcl::bsSolid;
  canvas.Brush().Color = wcl::clBtnFace;
  canvas.FillRect(inside);
  canvas.Brush().Color = wcl::clHighlight;
  const int32_t filled = inside.Width() * std::clamp(position, 0, 100) / 100;
  canvas.FillRect({inside.Left, inside.Top + 1, inside.Left + filled, inside.Bottom - 1});
}

}  // namespace

TForm1Snapshots::TForm1Snapshots(std::string dir) : FDir(std::move(dir)) {}

wcl::TBitmap TForm1Snapshots::Paint(const TForm1& form, int32_t frame) {
  static const TRect insets = FrameInsets();
  const int32_t width = insets.Left + insets.Right + 2 * kBorderWidth + kClientWidth;
  const int32_t height = insets.Top + insets.Bottom + 2 * kBorderWidth + kClientHeight;
  wcl::TBitmap picture(width, height);
  wcl::TCanvas& canvas = picture.Canvas();
  const TRect client = wcl::DrawWindowFrame(canvas, {0, 0, width, height}, form.Caption);
  canvas.SetOrigin({client.Left + kBorderWidth, client.Top + kBorderWidth});

  // Panel1: lowered bevel, then its border; the status line at its bottom.
  TRect panel = wcl::Frame3D(canvas, {0, 0, kClientWidth, kPanelHeight}, wcl::clBtnShadow, wcl::clBtnHighlight, 1);
  panel = wcl::InflateRect(panel, -kPanelBorder, -kPanelBorder);
  const wcl::TFontData font = WindowFont();
  canvas.Font() = font;
  const int32_t lineHeight = canvas.TextHeight(std::string_view("Status"));
  const TRect status{panel.Left, panel.Bottom - lineHeight, panel.Right, panel.Bottom};
  wcl::DrawLabelText(canvas, status, Literal(form.Label2.Caption), font, wcl::taLeftJustify);

  const TRect animation = Bounds(panel.Left, panel.Top, kAnimationWidth, kAnimationHeight);
  PaintGlobe(canvas, animation, form.MyAnimate1.Active ? frame : form.MyAnimate1.StopFrame);
  const TRect texts{panel.Left + kAnimationWidth, panel.Top, panel.Right, status.Top};
  wcl::DrawLabelText(canvas, {texts.Left, texts.Top, texts.Right, texts.Top + kLabel1Height},
                     Literal(form.Label1.Caption), font, wcl::taCenter, true, true);
  wcl::DrawLabelText(canvas, {texts.Left, texts.Top + kLabel1Height, texts.Right, texts.Bottom},
                     Literal(form.lbApp.Caption), WindowFont(-12, true), wcl::taCenter, true, true);

  wcl::TButtonLook search{form.BitBtn1.Caption, font, form.BitBtn1.Enabled, true};
  wcl::DrawButtonFace(canvas, Bounds(162, 101, 121, 25), search);
  wcl::TButtonLook close{form.BitBtn2.Caption, font, form.BitBtn2.Enabled};
  wcl::DrawButtonFace(canvas, Bounds(290, 101, 86, 25), close);
  if (form.ProgressBar1.Visible) PaintProgressBar(canvas, Bounds(0, 104, 150, 17), form.ProgressBar1.Position);
  canvas.SetOrigin({0, 0});
  return picture;
}

std::string TForm1Snapshots::Write(const TForm1& form) {
  std::error_code error;
  std::filesystem::create_directories(FDir, error);
  if (error) throw std::runtime_error("cannot make the folder " + FDir + " (" + error.message() + ")");
  // The name is taken before the picture is written, so that two windows that
  // write into one folder (those of a self-update) never take the same one.
  std::string path;
  for (;; ++FNext) {
    std::string number = std::to_string(FNext);
    if (number.size() < 3) number.insert(0, 3 - number.size(), '0');
    path = FDir + "/freshwell-" + number + ".png";
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      break;
    }
    if (errno != EEXIST) throw std::runtime_error("cannot write " + path + " (" + std::strerror(errno) + ")");
  }
  ++FNext;
  Paint(form, FFrame++).SaveToPngFile(path);
  return path;
}

}  // namespace freshwell
