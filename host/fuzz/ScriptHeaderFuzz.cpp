// Scripts come from anywhere: checks what the header reader promises of any
// text. A byte order mark at the start is skipped, line ends are Lua's
// (CR LF, LF CR, LF, CR). The header's values have no line breaks and no blanks at their ends,
// the text that Lua compiles keeps every line and every byte after the
// header, with no header left in it, and the main plug-in's own reader finds
// the same lines.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <wcl/LineBreaks.h>

#include "../../mainaddon/uScriptHeader.h"
#include "ScriptHeader.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    const zqhost::ScriptHeader header = zqhost::ParseScriptHeader(text);
    for (const auto& line : header.lines) {
        Require(line.find_first_of("\r\n") == std::string::npos);
        Require(line.empty() || (line.front() != ' ' && line.back() != ' '));
    }
    Require(header.Line(0).empty() && header.Line(header.lines.size() + 1).empty());

    const std::string blanked = zqhost::BlankScriptHeader(text);
    Require(blanked.size() == text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Line ends stay where they were, so Lua reports the script's own line numbers.
        if (text[i] == '\n' || text[i] == '\r') Require(blanked[i] == text[i]);
        if (blanked[i] != text[i]) Require(blanked[i] == ' ');
    }
    Require(zqhost::ParseScriptHeader(blanked).lines.empty());
    // A byte order mark is no part of the first line: the header is the one read
    // with the mark as blanks. Only the first mark is one; a second is text.
    const std::size_t bom = wcl::Utf8BomLength(text);
    if (bom > 0) {
        const std::string spaced = std::string(bom, ' ') + std::string(text.substr(bom));
        Require(zqhost::ParseScriptHeader(spaced).lines == header.lines);
    }
    // Past the mark and the header's lines nothing changes.
    std::size_t pos = bom;
    wcl::TLineSplitter lines;
    for (std::size_t n = 0; n < header.lines.size(); ++n) lines.Next(text, pos);
    Require(blanked.compare(pos, std::string::npos, text.substr(pos)) == 0);

    std::vector<std::string> first(header.lines.begin(),
                                   header.lines.begin() + std::min<std::size_t>(3, header.lines.size()));
    first.resize(3);
    Require(mainaddon::ParseScriptHeaderLines(text, 3) == first);
    return 0;
}
