#include "uScriptHeader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include <wcl/Exception.h>
#include <wcl/FileDescriptor.h>
#include <wcl/LineBreaks.h>
#include <wcl/RegularFile.h>
#include <wcl/SysUtils.h>
#include <wcl/TextEscapes.h>

namespace mainaddon {

namespace {

std::string CleanHeaderLine(std::string_view line) {
    std::string_view trimmed = wcl::TrimView(line);
    if (trimmed.empty()) return {};
    return std::string(wcl::TrimView(trimmed.substr(1)));
}

}  // namespace

void TScriptHeaderScanner::Append(std::string_view part) {
    if (lineMark_ == 0) lineMark_ = wcl::FirstVisible(part);
    line_.append(part);
}

void TScriptHeaderScanner::EndLine() {
    if (lineMark_ != ';') {
        done_ = true;  // the header has ended: code is no header line
    } else {
        lines_.push_back(CleanHeaderLine(line_));
        done_ = lines_.size() >= count_;
    }
    line_.clear();
    lineMark_ = 0;
}

bool TScriptHeaderScanner::Feed(std::string_view piece) {
    if (lines_.size() >= count_) done_ = true;
    if (!started_ && !done_) {
        // The byte order mark may come in pieces too: its bytes are held
        // until it is whole, or shows itself to be none and is text.
        const std::size_t take = std::min(piece.size(), wcl::kUtf8Bom.size() - held_.size());
        held_.append(piece.substr(0, take));
        piece.remove_prefix(take);
        if (wcl::IsUtf8BomCutShort(held_)) return true;
        started_ = true;
        const std::string held = std::exchange(held_, {});
        Scan(std::string_view(held).substr(wcl::Utf8BomLength(held)));
    }
    Scan(piece);
    return !done_;
}

void TScriptHeaderScanner::Scan(std::string_view piece) {
    for (std::size_t pos = 0; !done_ && pos < piece.size();) {
        const auto part = lineBreaks_.Next(piece, pos);
        Append(part.text);
        if (part.lineEnds) {
            EndLine();
        } else if (lineMark_ != 0 && lineMark_ != ';') {
            // A line whose first visible byte is not the comment mark ends the
            // header whatever follows: its rest need not be read.
            done_ = true;
        }
    }
}

std::vector<std::string> TScriptHeaderScanner::Lines() const {
    std::vector<std::string> lines = lines_;
    // The text ended inside a line: it is the last line.
    if (!done_ && lines.size() < count_ && lineMark_ == ';') lines.push_back(CleanHeaderLine(line_));
    lines.resize(count_);
    return lines;
}

std::vector<std::string> ParseScriptHeaderLines(std::string_view text, std::size_t count) {
    TScriptHeaderScanner scanner(count);
    scanner.Feed(text);
    return scanner.Lines();
}

std::vector<std::string> ReadScriptHeaderLines(const std::string& path, std::size_t count) {
    std::uint64_t bytesRead = 0;
    return ReadScriptHeaderLines(path, count, bytesRead);
}

std::vector<std::string> ReadScriptHeaderLines(const std::string& path, std::size_t count, std::uint64_t& bytesRead) {
    bytesRead = 0;
    // A FIFO or device in the scripts folder is refused instead of waited for.
    std::string error;
    const wcl::FileDescriptor fd(wcl::OpenRegularFile(path, O_RDONLY, error));
    if (fd.get() < 0) throw wcl::EFOpenError(error);

    TScriptHeaderScanner scanner(count);
    char buffer[4096];
    for (bool more = count > 0; more;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw wcl::EInOutError("Cannot read file \"" + wcl::ShownName(path) + "\". " +
                                   std::strerror(errno));
        if (n == 0) break;
        bytesRead += static_cast<std::uint64_t>(n);
        more = scanner.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    return scanner.Lines();
}

}  // namespace mainaddon
