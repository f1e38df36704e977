#pragma once

#include <string>

#include <wcl/Bitmap.h>
#include <wcl/Export.h>

namespace wcl {

class TCustomForm;
class TWinControl;

// The picture of a form as a user would see it, made headless: the frame
// and caption bar (drawn as the active window), then every visible control
// in its look as it is now, windowed controls over the window-less ones
// beside them, each clipped to its parent's client area, with borders and
// the scroll bars its window shows. The form need not be shown. Text is
// drawn with the process's font metrics (FontMetrics()).
WCL_API TBitmap RenderForm(TCustomForm& form);
// The picture of one windowed control and what lies on it, without a
// form's frame when it is no form.
WCL_API TBitmap RenderControl(TWinControl& control);
// RenderForm written as a PNG file; raises EInOutError when the file
// cannot be written and EInvalidGraphic for a form without area.
WCL_API void SaveFormSnapshot(TCustomForm& form, const std::string& fileName);

}  // namespace wcl
