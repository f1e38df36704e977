#include "ScriptHeader.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <wcl/Exception.h>
#include <wcl/RegularFile.h>
#include <wcl/SysUtils.h>

#include "FileUtil.h"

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

ScriptHeader ReadScriptHeader(const std::string& path, std::uint64_t* bytesRead) {
    std::string error;
    const FileDescriptor fd(wcl::OpenRegularFile(path, O_RDONLY, error));
    if (fd.get() < 0) throw wcl::EFOpenError(error);

    std::string text;
    std::size_t scanned = 0;  // each byte is looked at once, whatever the size of the reads
    char mark = 0;            // the first visible byte of the line being scanned, 0 while none came
    bool complete = false;
    char buffer[4096];
    while (!complete) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw wcl::EInOutError("Cannot read file \"" + path + "\". " + std::strerror(errno));
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        for (; scanned < text.size() && !complete; ++scanned) {
            const char c = text[scanned];
            if (c == '\n') {
                complete = mark != ';';  // an empty line ends the header too
                mark = 0;
            } else if (mark == 0 && static_cast<unsigned char>(c) > ' ') {
                mark = c;
                complete = mark != ';';  // code: the rest of its line is not needed
            }
        }
    }
    if (bytesRead) *bytesRead = text.size();
    return ParseScriptHeader(text);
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
