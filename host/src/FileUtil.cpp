#include "FileUtil.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <wcl/Exception.h>

namespace zqhost {

std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    std::string temp = path + ".tmp-XXXXXX";
    FileDescriptor fd(mkstemp(temp.data()));
    if (!fd) throw wcl::EInOutError("Cannot write file \"" + path + "\". " + std::strerror(errno));
    auto fail = [&](int error) {
        ::unlink(temp.c_str());
        throw wcl::EInOutError("Cannot write file \"" + path + "\". " + std::strerror(error));
    };
    // Keep the permissions of the file that is replaced; a new file gets the usual ones.
    struct stat old {};
    mode_t mode;
    if (::stat(path.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd.get(), mode) != 0) fail(errno);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail(errno);
        done += static_cast<std::size_t>(n);
    }
    // Lets a test stop the host with the new file written but not yet in place.
    if (const char* pause = std::getenv("ZQHOST_TEST_SAVE_PAUSE_MS")) {
        std::fputs("zqhost: saving settings\n", stdout);
        std::fflush(stdout);
        ::usleep(static_cast<useconds_t>(std::atoi(pause)) * 1000);
    }
    if (::fsync(fd.get()) != 0) fail(errno);
    fd.Reset();
    if (::rename(temp.c_str(), path.c_str()) != 0) fail(errno);
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw wcl::EFOpenError("Cannot open file \"" + path + "\". " + std::strerror(errno));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace zqhost
