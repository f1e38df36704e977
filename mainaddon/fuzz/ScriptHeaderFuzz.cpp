// Feeds any bytes as a script's text to the header reader and checks what it
// promises: as many lines as asked for, each trimmed and free of line ends,
// a byte order mark at the start skipped, and the same whatever pieces the
// text comes in (a mark cut in two included).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <wcl/LineBreaks.h>

#include "../uScriptHeader.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::size_t count : {std::size_t{2}, std::size_t{3}}) {
        const auto lines = mainaddon::ParseScriptHeaderLines(text, count);
        Require(lines.size() == count);
        // A byte order mark at the start is skipped: the lines are those read with
        // the mark as blanks. Only the first mark is one; a second is text.
        if (const std::size_t bom = wcl::Utf8BomLength(text); bom > 0) {
            const std::string spaced = std::string(bom, ' ') + std::string(text.substr(bom));
            Require(mainaddon::ParseScriptHeaderLines(spaced, count) == lines);
        }
        // Read in two pieces split anywhere, as a file is read, the lines are the same.
        const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);
        mainaddon::TScriptHeaderScanner scanner(count);
        if (scanner.Feed(text.substr(0, split))) scanner.Feed(text.substr(split));
        Require(scanner.Lines() == lines);
        for (const auto& line : lines) {
            Require(line.find_first_of("\r\n") == std::string::npos);
            Require(line.size() <= size);
            if (!line.empty()) {
                Require(static_cast<unsigned char>(line.front()) > ' ');
                Require(static_cast<unsigned char>(line.back()) > ' ');
            }
        }
    }
    return 0;
}
