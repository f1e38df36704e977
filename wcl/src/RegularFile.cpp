#include "wcl/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "wcl/Exception.h"
#include "wcl/TextEscapes.h"

namespace wcl {

namespace {

std::string OpenFailure(const std::string& path, const char* reason) {
    return "Cannot open file \"" + ShownName(path) + "\". " + reason;
}

}  // namespace

int OpenRegularFile(const std::string& path, int flags, std::string& error) {
    // The system would take the name only up to its first NUL and open
    // another file than the one named.
    if (path.find('\0') != std::string::npos) {
        error = OpenFailure(path, "The name holds a NUL byte");
        errno = EINVAL;
        return -1;
    }
    // The kind is asked before the open: opening a device is already acting
    // on it (a tape rewinds, a modem line rises), and a socket cannot be
    // opened at all, which would be reported as "No such device or address".
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        int code = errno;
        error = OpenFailure(path, std::strerror(code));
        errno = code;
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        error = OpenFailure(path, "Not a regular file");
        errno = kNotRegularFileError;
        return -1;
    }
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        int code = errno;
        error = OpenFailure(path, std::strerror(code));
        errno = code;
        return -1;
    }
    // Asked again of what was opened: the name may have been given to a FIFO
    // or a device since the question.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = OpenFailure(path, "Not a regular file");
        errno = kNotRegularFileError;
        return -1;
    }
    int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        int code = errno;
        error = OpenFailure(path, std::strerror(code));
        ::close(fd);
        errno = code;
        return -1;
    }
    return fd;
}

std::string ReadRegularFile(const std::string& path) {
    std::string error;
    int fd = OpenRegularFile(path, O_RDONLY, error);
    if (fd < 0) throw EFOpenError(error);
    std::string text;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0) text.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int code = errno;
            ::close(fd);
            throw EInOutError("Cannot read file \"" + ShownName(path) + "\". " + std::strerror(code));
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

}  // namespace wcl
