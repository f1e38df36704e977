#include "uScriptHeader.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include <wcl/Exception.h>
#include <wcl/RegularFile.h>
#include <wcl/SysUtils.h>

namespace mainaddon {

namespace {

std::string CleanHeaderLine(std::string_view line) {
    std::string trimmed = wcl::Trim(line);
    if (trimmed.empty()) return trimmed;
    return wcl::Trim(std::string_view(trimmed).substr(1));
}

// Whether text holds count complete lines (the last may end the text).
bool HasLines(std::string_view text, std::size_t count) {
    std::size_t ends = 0;
    for (std::size_t i = 0; i < text.size() && ends < count; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++ends;
    }
    return ends >= count;
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::vector<std::string> ParseScriptHeaderLines(std::string_view text, std::size_t count) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (lines.size() < count && pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(CleanHeaderLine(text.substr(pos, end - pos)));
        pos = end;
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
    }
    lines.resize(count);
    return lines;
}

std::vector<std::string> ReadScriptHeaderLines(const std::string& path, std::size_t count) {
    // Only the first lines are read, so the file is not read whole; a FIFO or
    // device in the scripts folder is refused instead of waited for.
    std::string error;
    FileDescriptor fd(wcl::OpenRegularFile(path, O_RDONLY, error));
    if (fd.get() < 0) throw wcl::EFOpenError(error);

    std::string text;
    char buffer[4096];
    // A CR at the end of what was read may still be followed by its LF.
    while (!HasLines(text, count + 1)) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw wcl::EInOutError("Cannot read file \"" + path + "\". " + std::strerror(errno));
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return ParseScriptHeaderLines(text, count);
}

}  // namespace mainaddon
