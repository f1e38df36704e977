#pragma once
// Pictures of the update window: its look painted with the window class
// library's control looks, as a person would see it, written as PNG files.

#include <cstdint>
#include <string>

#include <wcl/Bitmap.h>

namespace freshwell {

class TForm1;

class TForm1Snapshots {
 public:
  // Client area of the window, in pixels.
  static constexpr int32_t kClientWidth = 376;
  static constexpr int32_t kClientHeight = 127;

  // Pictures go into Dir (made when missing) as "freshwell-001.png" and on,
  // after the numbers that are taken there already.
  explicit TForm1Snapshots(std::string dir);

  // The window as it stands: frame and caption, then the client area. Frame
  // is the picture of the animation, which moves on while it runs.
  static wcl::TBitmap Paint(const TForm1& form, int32_t frame = 0);

  // Paints the window and writes it as the next picture; answers its path.
  // Raises an exception that names the file when it cannot.
  std::string Write(const TForm1& form);

 private:
  std::string FDir;
  int32_t FNext = 1;
  int32_t FFrame = 0;
};

}  // namespace freshwell
