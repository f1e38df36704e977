#pragma once

// The range as an RTF document: one paragraph for each view row, made of
// runs in the colours the view paints its cells. A first pass over the rows
// collects the colour table; the second writes the document. "RTF2K" marks
// run backgrounds with \chcbpat, "RTFXP" with \highlight.

#include <cstdint>
#include <string>
#include <string_view>

namespace exporter {

std::uint8_t ExportRtf(std::string_view source, std::string_view destination, std::int64_t start,
                       std::int64_t count, bool charBackground);

// Text made fit for an RTF body: the control characters \ { } escaped, code
// units 0x80 to 0xFF as \'hh, larger ones as \uN followed by one fallback
// character (the ANSI form of the unit, escaped like any other, or "?").
// nbspSpaces writes spaces as \~ so that runs of them keep their width.
std::string RtfEscape(std::u16string_view text, bool nbspSpaces);

}  // namespace exporter
