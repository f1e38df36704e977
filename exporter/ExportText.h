#pragma once

// The range as lines of text: offset label, hex cells, character cells, laid
// out with spaces as the view groups them ("PLAINTEXT" in the ANSI code page,
// "UNICODETEXT" in UTF-16LE).

#include <cstdint>
#include <string_view>

namespace exporter {

std::uint8_t ExportText(std::string_view source, std::string_view destination, std::int64_t start,
                        std::int64_t count, bool unicode);

}  // namespace exporter
