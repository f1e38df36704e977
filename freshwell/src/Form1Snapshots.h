#pragma once
// Pictures of the update window: the form painted from its controls with the
// window class library's control looks, as a person would see it, written as
// PNG files.

#include <cstdint>
#include <string>

#include <wcl/Bitmap.h>

namespace wcl {
class TCustomForm;
}

namespace freshwell {

class TForm1Snapshots {
 public:
  // Pictures go into Dir (made when missing) as "freshwell-001.png" and on,
  // after the numbers that are taken there already.
  explicit TForm1Snapshots(std::string dir);

  // The window as it stands: frame and caption, then the client area with its
  // controls. Frame is the picture of a running animation, which moves on.
  static wcl::TBitmap Paint(const wcl::TCustomForm& form, int32_t frame = 0);

  // Paints the window and writes it as the next picture; answers its path.
  // Raises an exception that names the file when it cannot.
  std::string Write(const wcl::TCustomForm& form);

 private:
  std::string FDir;
  int32_t FNext = 1;
  int32_t FFrame = 0;
};

}  // namespace freshwell
