#include "FileUtil.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include <wcl/Exception.h>
#include <wcl/RegularFile.h>

namespace zqhost {

std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

ReplacementFile::ReplacementFile(const std::string& path) {
    // A link is followed so that the file it points to gets the new content.
    std::error_code ec;
    auto real = std::filesystem::canonical(path, ec);
    target_ = ec ? path : real.string();
    struct stat old {};
    mode_t mode;
    if (::stat(target_.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode))
            throw wcl::EFCreateError("Cannot create file \"" + path + "\". Not a regular file");
        mode = old.st_mode & 07777;  // the replaced file's permissions stay
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    temp_ = target_ + ".tmp-XXXXXX";
    fd_ = FileDescriptor(::mkostemp(temp_.data(), O_CLOEXEC));
    if (!fd_) throw wcl::EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(errno));
    if (::fchmod(fd_.get(), mode) != 0) {
        int error = errno;
        Discard();
        throw wcl::EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(error));
    }
}

ReplacementFile::~ReplacementFile() { Discard(); }

std::int64_t ReplacementFile::WriteAt(std::int64_t position, const void* bytes, std::int64_t count) {
    std::int64_t done = 0;
    while (fd_ && done < count) {
        ssize_t n = ::pwrite(fd_.get(), static_cast<const char*>(bytes) + done,
                             static_cast<std::size_t>(count - done), position + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            break;
        }
        done += n;
    }
    if (done > 0) WriteBehind(position + done);
    return done;
}

// Commit must have every byte on disk before the rename. Left to the end, a
// large file would be written out by fsync alone, after all the work that
// made it; a thread of its own instead gives the disk each finished stretch
// while the next is being made, and lets a stretch that has reached the disk
// leave the page cache: a file of gigabytes (an export) would otherwise push
// out everything else the machine keeps cached, and its pages would be taken
// from memory not in use instead of reusing the last stretch's. The writer
// never waits for the disk here (the thread does), and both are hints to the
// kernel: fsync still decides what is on disk.
namespace {
std::atomic<int> injectedSyncError{0};
}  // namespace

void FailWriteBehindSyncsForTest(int error) { injectedSyncError = error; }

class ReplacementFile::WriteBehindThread {
public:
    static constexpr std::int64_t kStretch = 8 << 20;
    static constexpr std::int64_t kSyncEvery = 64 << 20;

    explicit WriteBehindThread(int fd) : fd_(fd), thread_([this] { Run(); }) {}
    ~WriteBehindThread() { Finish(); }
    void Written(std::int64_t end) {
        {
            std::lock_guard lock(mutex_);
            written_ = end;
        }
        wake_.notify_one();
    }
    // Stops the thread; answers the first error a sync of the file reported.
    // The kernel reports a failed write to one sync of a descriptor only, so
    // one that came here must fail the commit: its fsync will not hear of it.
    int Finish() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable()) thread_.join();
        // (A test's failing syncs fail even when the thread had no turn yet.)
        return error_ != 0 ? error_ : injectedSyncError.load();
    }

private:
    void Run() {
        std::int64_t handed = 0, dropped = 0, synced = 0;
        while (error_ == 0) {
            std::int64_t end;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stop_ || written_ - handed >= kStretch; });
                if (stop_) return;
                end = written_;
            }
            Sync(::sync_file_range(fd_, handed, end - handed, SYNC_FILE_RANGE_WRITE));
            // The disk's own cache is emptied now and then too: fsync makes
            // it write out everything the file has put there, and left to
            // the end that takes as long as the file is large.
            if (end - synced >= kSyncEvery) {
                Sync(::fdatasync(fd_));
                synced = end;
            }
            // The stretch before has had a stretch's time to get there.
            if (handed - dropped >= kStretch) {
                Sync(::sync_file_range(fd_, dropped, handed - dropped,
                                       SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER));
                if (error_ == 0) ::posix_fadvise(fd_, dropped, handed - dropped, POSIX_FADV_DONTNEED);
                dropped = handed;
            }
            handed = end;
        }
    }
    void Sync(int result) {
        if (const int injected = injectedSyncError.load()) result = -1, errno = injected;
        if (result != 0 && error_ == 0) error_ = errno;
    }

    const int fd_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::int64_t written_ = 0;
    bool stop_ = false;
    int error_ = 0;       // the thread's own until it is joined
    std::thread thread_;  // last: it starts at once
};

void ReplacementFile::WriteBehind(std::int64_t end) {
    if (end - told_ < WriteBehindThread::kStretch) return;
    told_ = end;
    if (!behind_) {
        try {
            behind_ = std::make_unique<WriteBehindThread>(fd_.get());
        } catch (const std::system_error&) {
            return;  // no thread to be had: fsync writes it all at the end
        }
    }
    behind_->Written(end);
}

void ReplacementFile::Fail(int error) {
    Discard();
    throw wcl::EInOutError("Cannot write file \"" + target_ + "\". " + std::strerror(error));
}

void ReplacementFile::Commit() {
    if (behind_) {
        const int error = behind_->Finish();
        behind_.reset();
        if (error != 0 && error_ == 0) error_ = error;
    }
    if (!fd_) Fail(EBADF);
    if (error_ != 0) Fail(error_);
    if (::fsync(fd_.get()) != 0) Fail(errno);
    if (::close(fd_.get()) != 0) {
        int error = errno;
        fd_.Release();
        Fail(error);
    }
    fd_.Release();
    if (::rename(temp_.c_str(), target_.c_str()) != 0) Fail(errno);
    temp_.clear();
}

void ReplacementFile::Discard() {
    behind_.reset();
    fd_.Reset();
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    ReplacementFile file(path);
    if (file.WriteAt(0, bytes.data(), static_cast<std::int64_t>(bytes.size())) !=
        static_cast<std::int64_t>(bytes.size()))
        file.Commit();  // raises with the write's error
    // Lets a test stop the host with the new file written but not yet in place.
    if (const char* pause = std::getenv("ZQHOST_TEST_SAVE_PAUSE_MS")) {
        std::fputs("zqhost: saving settings\n", stdout);
        std::fflush(stdout);
        ::usleep(static_cast<useconds_t>(std::atoi(pause)) * 1000);
    }
    file.Commit();
}

std::string ReadWholeFile(const std::string& path) { return wcl::ReadRegularFile(path); }

}  // namespace zqhost
