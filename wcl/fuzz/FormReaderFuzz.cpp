// Feeds any text to the layout reader and paints what it built: reading may
// refuse the text with the class library's exception, but never crash, and a
// form that was read must paint.

#include <cstdint>
#include <string_view>

#include <wcl/Controls.h>
#include <wcl/Exception.h>
#include <wcl/FormReader.h>
#include <wcl/FormSnapshot.h>
#include <wcl/Forms.h>

namespace {

// Painting a picture of tens of millions of pixels for every input would
// slow the search to a crawl without reaching any other code.
constexpr std::int64_t kMaxPaintedPixels = 1024 * 1024;

bool SmallEnough(const wcl::TControl& control) {
    return static_cast<std::int64_t>(control.Width()) * control.Height() <= kMaxPaintedPixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto root = wcl::CreateComponentFromText(text);
        if (auto* form = dynamic_cast<wcl::TCustomForm*>(root.get())) {
            if (SmallEnough(*form)) wcl::RenderForm(*form);
        } else if (auto* control = dynamic_cast<wcl::TWinControl*>(root.get())) {
            if (SmallEnough(*control)) wcl::RenderControl(*control);
        }
    } catch (const wcl::Exception&) {
        // A layout that the reader refuses, or a picture that cannot be made,
        // is reported to the caller: that is the expected way out.
    }
    return 0;
}
