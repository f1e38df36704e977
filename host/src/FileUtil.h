#pragma once

#include <cstdint>
#include <memory>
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
    // Forgets the descriptor without closing it (it was closed by hand).
    void Release() { fd_ = -1; }

private:
    int fd_;
};

std::string AbsolutePath(const std::string& path);

// The new content of a user's file, written beside it and put in its place
// only when all of it is on disk: until Commit the old file stays as it was,
// and a replacement that is dropped (or fails) leaves no temporary file. A
// symbolic link is followed, so the file it points to is replaced, not the
// link; a path that names something other than a regular file is refused.
class ReplacementFile {
public:
    // Raises wcl::EFCreateError when the temporary file cannot be made.
    explicit ReplacementFile(const std::string& path);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // The temporary file, open for reading and writing.
    int Descriptor() const { return fd_.get(); }
    // Bytes at position; answers how many were written. Any failure marks the
    // replacement as failed, so that Commit refuses it.
    std::int64_t WriteAt(std::int64_t position, const void* bytes, std::int64_t count);
    bool Failed() const { return error_ != 0; }
    // fsync, then rename over the target. Raises wcl::EInOutError (the
    // temporary file is then gone and the old file untouched).
    void Commit();
    // Drops the new content.
    void Discard();

private:
    [[noreturn]] void Fail(int error);
    void WriteBehind(std::int64_t end);

    std::string target_;
    std::string temp_;
    FileDescriptor fd_;
    int error_ = 0;
    class WriteBehindThread;
    std::unique_ptr<WriteBehindThread> behind_;  // made when the file grows past its first stretch
    std::int64_t told_ = 0;                      // how far it was told the file is written
};

// For tests: every sync the write-behind of a replacement file makes from
// now on fails with error (0: they are real again).
void FailWriteBehindSyncsForTest(int error);

// Replaces path by bytes so that a crash at any moment leaves either the old
// file or the new one: a temporary file beside it, flushed, then renamed over
// it. Raises wcl::EInOutError on failure (the old file is then untouched).
void WriteFileAtomically(const std::string& path, std::string_view bytes);

// The whole of a regular file, or raises wcl::EFOpenError (FIFOs and
// devices included) or wcl::EInOutError.
std::string ReadWholeFile(const std::string& path);

}  // namespace zqhost
