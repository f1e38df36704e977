#pragma once

#include <string>
#include <string_view>
#include <unistd.h>

#include <wcl/TextEscapes.h>

namespace zqhost {

// Owns a file descriptor.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    ~FileDescriptor() { Reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    explicit operator bool() const { return fd_ >= 0; }
    int get() const { return fd_; }
    void Reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // Forgets the descriptor without closing it (it was closed by hand).
    void Release() { fd_ = -1; }

private:
    int fd_;
};

std::string AbsolutePath(const std::string& path);

// A name for a message, its control bytes escaped.
using wcl::ShownName;

// The whole of a regular file, or raises wcl::EFOpenError (FIFOs and
// devices included) or wcl::EInOutError.
std::string ReadWholeFile(const std::string& path);

}  // namespace zqhost
