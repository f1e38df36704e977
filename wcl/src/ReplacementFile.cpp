#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "wcl/Exception.h"
#include "wcl/RegularFile.h"
#include "wcl/TextEscapes.h"

namespace wcl {

namespace {

[[noreturn]] void CannotCreate(const std::string& path, const std::string& reason) {
    throw EFCreateError("Cannot create file \"" + ShownName(path) + "\". " + reason);
}

// Links are at most this deep before the system itself says ELOOP.
constexpr int kMaxLinks = 40;

// The file that opening path for writing would write: the end of its chain of
// symbolic links (which may not exist yet). Answers false with errno set when
// a link cannot be read or the chain does not end.
bool FollowLinks(const std::string& path, std::string& target) {
    target = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        for (;;) {
            const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
            if (n < 0) return false;
            if (static_cast<std::size_t>(n) < link.size()) {
                link.resize(static_cast<std::size_t>(n));
                break;
            }
            link.resize(link.size() * 2);  // the link grew since lstat
        }
        if (link.empty() || link.front() != '/') {
            const std::size_t slash = target.rfind('/');
            link.insert(0, slash == std::string::npos ? std::string() : target.substr(0, slash + 1));
        }
        target = std::move(link);
    }
    errno = ELOOP;
    return false;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t NewFileMode() {
    // The umask can only be read by setting it; nothing here makes files in
    // another thread meanwhile.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::atomic<int> injectedSyncError{0};

}  // namespace

void FailWriteBehindSyncsForTest(int error) { injectedSyncError = error; }

TReplacementFile::TReplacementFile(const std::string& path) : path_(path) {
    // The system would take the name only up to its first NUL and replace
    // another file than the one named.
    if (path.find('\0') != std::string::npos) CannotCreate(path, "The name holds a NUL byte");
    if (path.empty()) CannotCreate(path, std::strerror(ENOENT));
    if (!FollowLinks(path, target_)) CannotCreate(path, std::strerror(errno));

    struct stat old {};
    bool exists = false;
    if (::lstat(target_.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) CannotCreate(path, "Not a regular file");
        // Asked as the write itself would be: permissions, a read-only file
        // system, an immutable file. The open has no effect on a regular file.
        const int probe = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (probe < 0) CannotCreate(path, std::strerror(errno));
        const bool regular = ::fstat(probe, &old) == 0 && S_ISREG(old.st_mode);
        ::close(probe);
        if (!regular) CannotCreate(path, "Not a regular file");
        exists = true;
    } else if (errno != ENOENT) {
        CannotCreate(path, std::strerror(errno));
    }

    // Short, so that a name as long as the folder takes can still be replaced.
    temp_ = FolderOf(target_) + "/.zq-XXXXXX";
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        temp_.clear();
        CannotCreate(path, std::strerror(error));
    }
    if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // Kept where the process may set them; otherwise the file is the
        // writer's, as any file it makes. (A member of the file's group may
        // still keep the group.)
        if (::fchown(fd_, old.st_uid, old.st_gid) != 0) (void)::fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
    }
    // After the owner: a change of owner clears the set-user-ID bits.
    if (::fchmod(fd_, exists ? (old.st_mode & 07777) : NewFileMode()) != 0) {
        const int error = errno;
        Discard();
        CannotCreate(path, std::strerror(error));
    }
}

TReplacementFile::~TReplacementFile() { Discard(); }

int TReplacementFile::Descriptor() const { return fd_; }

std::int64_t TReplacementFile::WriteAt(std::int64_t position, const void* bytes, std::int64_t count) {
    std::int64_t done = 0;
    while (fd_ >= 0 && done < count) {
        const ssize_t n = ::pwrite(fd_, static_cast<const char*>(bytes) + done, static_cast<std::size_t>(count - done),
                                   position + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (error_ == 0) error_ = n < 0 ? errno : EIO;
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
class TReplacementFile::WriteBehindThread {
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

void TReplacementFile::WriteBehind(std::int64_t end) {
    if (end - told_ < WriteBehindThread::kStretch) return;
    told_ = end;
    if (!behind_) {
        try {
            behind_ = std::make_unique<WriteBehindThread>(fd_);
        } catch (const std::system_error&) {
            return;  // no thread to be had: fsync writes it all at the end
        }
    }
    behind_->Written(end);
}

void TReplacementFile::Fail(int error) {
    Discard();
    throw EInOutError("Cannot write file \"" + path_ + "\". " + std::strerror(error));
}

void TReplacementFile::Commit() {
    if (behind_) {
        const int error = behind_->Finish();
        behind_.reset();
        if (error != 0 && error_ == 0) error_ = error;
    }
    if (fd_ < 0) Fail(EBADF);
    if (error_ != 0) Fail(error_);
    if (::fsync(fd_) != 0) Fail(errno);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) Fail(errno);
    // Something else may have taken the name while the content was made (a
    // FIFO, say); rename would replace it as it replaces a file.
    struct stat now {};
    if (::lstat(target_.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) {
        Discard();
        throw EInOutError("Cannot write file \"" + path_ + "\". Not a regular file");
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) Fail(errno);
    temp_.clear();
    // The rename itself reaches the disk with the folder. The new file is in
    // place already: a folder that cannot be synced (some file systems refuse
    // it) leaves nothing to undo or report.
    const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
}

void TReplacementFile::Discard() {
    behind_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

void WriteFileReplacing(const std::string& path, std::string_view bytes) {
    TReplacementFile file(path);
    file.WriteAt(0, bytes.data(), static_cast<std::int64_t>(bytes.size()));
    file.Commit();  // refuses a short write with its reason
}

}  // namespace wcl
