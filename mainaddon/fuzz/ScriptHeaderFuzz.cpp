// Feeds any bytes as a script's text to the header reader and checks what it
// promises: as many lines as asked for, each trimmed and free of line ends.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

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
