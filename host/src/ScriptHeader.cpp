#include "ScriptHeader.h"

#include <wcl/SysUtils.h>

namespace zqhost {

namespace {

template <class Visit>
void ForEachHeaderLine(std::string_view text, const Visit& visit) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        std::string trimmed = wcl::Trim(line);
        if (trimmed.empty() || trimmed.front() != ';') return;
        visit(pos, line, trimmed);
        pos = end + 1;
    }
}

}  // namespace

ScriptHeader ParseScriptHeader(std::string_view text) {
    ScriptHeader header;
    ForEachHeaderLine(text, [&](std::size_t, std::string_view, const std::string& trimmed) {
        header.lines.push_back(wcl::Trim(std::string_view(trimmed).substr(1)));
    });
    return header;
}

std::string BlankScriptHeader(std::string_view text) {
    std::string out(text);
    ForEachHeaderLine(text, [&](std::size_t pos, std::string_view line, const std::string&) {
        for (std::size_t i = 0; i < line.size(); ++i)
            if (out[pos + i] != '\r') out[pos + i] = ' ';
    });
    return out;
}

}  // namespace zqhost
