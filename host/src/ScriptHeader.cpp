#include "ScriptHeader.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <wcl/Exception.h>
#include <wcl/LineBreaks.h>
#include <wcl/RegularFile.h>
#include <wcl/SysUtils.h>

#include "FileUtil.h"

namespace zqhost {

namespace {

// Calls visit(start, line, trimmed) for each header line: its position in
// text, its bytes without the line break, and those trimmed. A byte order
// mark before the first line is none of its bytes.
template <class Visit>
void ForEachHeaderLine(std::string_view text, const Visit& visit) {
    wcl::TLineSplitter lines;
    for (std::size_t pos = wcl::Utf8BomLength(text); pos < text.size();) {
        const std::size_t start = pos;
        const std::string_view line = lines.Next(text, pos).text;
        const std::string_view trimmed = wcl::TrimView(line);
        if (trimmed.empty() || trimmed.front() != ';') return;
        visit(start, line, trimmed);
    }
}

}  // namespace

ScriptHeader ParseScriptHeader(std::string_view text) {
    ScriptHeader header;
    ForEachHeaderLine(text, [&](std::size_t, std::string_view, std::string_view trimmed) {
        header.lines.push_back(wcl::Trim(trimmed.substr(1)));
    });
    return header;
}

ScriptHeader ReadScriptHeader(const std::string& path, std::uint64_t* bytesRead) {
    std::string error;
    const FileDescriptor fd(wcl::OpenRegularFile(path, O_RDONLY, error));
    if (fd.get() < 0) throw wcl::EFOpenError(error);

    std::string text;
    wcl::TLineSplitter lines;  // each byte is looked at once, whatever the size of the reads
    char mark = 0;             // the first visible byte of the line being scanned, 0 while none came
    bool complete = false;
    bool started = false;      // the byte order mark, if any, has been passed
    std::size_t scanned = 0;   // how much of text the scan has looked at
    char buffer[4096];
    while (!complete) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw wcl::EInOutError("Cannot read file \"" + ShownName(path) + "\". " + std::strerror(errno));
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        if (!started) {
            // A read may end inside the mark: its first bytes wait for the rest.
            if (wcl::IsUtf8BomCutShort(text)) continue;
            started = true;
            scanned = wcl::Utf8BomLength(text);
        }
        const std::string_view piece = std::string_view(text).substr(scanned);
        scanned = text.size();
        for (std::size_t pos = 0; pos < piece.size() && !complete;) {
            const auto part = lines.Next(piece, pos);
            if (mark == 0) mark = wcl::FirstVisible(part.text);
            if (mark != 0 && mark != ';') {
                complete = true;  // code: the rest of its line is not needed
            } else if (part.lineEnds) {
                complete = mark != ';';  // an empty line ends the header too
                mark = 0;
            }
        }
    }
    if (bytesRead) *bytesRead = text.size();
    return ParseScriptHeader(text);
}

std::string BlankScriptHeader(std::string_view text) {
    // Only the lines' own bytes become blanks: every line break stays, so Lua
    // counts the lines as the file does. A byte order mark becomes blanks too,
    // as Lua's own file loader skips it.
    std::string out(text);
    out.replace(0, wcl::Utf8BomLength(text), wcl::Utf8BomLength(text), ' ');
    ForEachHeaderLine(text, [&](std::size_t start, std::string_view line, std::string_view) {
        out.replace(start, line.size(), line.size(), ' ');
    });
    return out;
}

}  // namespace zqhost
