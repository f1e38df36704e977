#pragma once

// The range as an HTML 4.01 Transitional page: a style sheet from the view's
// colours and font, then one table cell for each of the view's cells in the
// colours the view paints it. On the clipboard the page goes out in the
// "HTML Format" with its header of offsets.

#include <cstdint>
#include <string>
#include <string_view>

namespace exporter {

std::uint8_t ExportHtml(std::string_view source, std::string_view destination, std::int64_t start,
                        std::int64_t count);

// "#" and the colour's red, green and blue as upper-case hexadecimal pairs;
// a system colour is first replaced by its current value.
std::string ColorToHtml(std::int32_t color);

// A font name made safe to stand as the value of font-family inside a style
// element: letters, spaces between words, and digits and hyphens inside a
// word stay; every other character becomes a CSS escape, so no name can end
// the rule, the style sheet or the element.
std::string CssFontFamily(std::string_view utf8Name);

}  // namespace exporter
