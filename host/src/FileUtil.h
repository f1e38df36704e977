#pragma once

#include <string>
#include <string_view>
#include <unistd.h>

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

private:
    int fd_;
};

std::string AbsolutePath(const std::string& path);

// Replaces path by bytes so that a crash at any moment leaves either the old
// file or the new one: a temporary file beside it, flushed, then renamed over
// it. Raises wcl::EInOutError on failure (the old file is then untouched).
void WriteFileAtomically(const std::string& path, std::string_view bytes);

// The whole file, or raises wcl::EFOpenError.
std::string ReadWholeFile(const std::string& path);

}  // namespace zqhost
