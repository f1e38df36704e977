#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "wcl/Exception.h"
#include "wcl/FileDescriptor.h"
#include "wcl/RegularFile.h"
#include "wcl/TextEscapes.h"

namespace wcl {

namespace {

[[noreturn]] void CannotCreate(const std::string& path, int code, const std::string& reason) {
    throw EFCreateRefused("Cannot create file \"" + ShownName(path) + "\". " + reason, code);
}

[[noreturn]] void CannotCreate(const std::string& path, int code) { CannotCreate(path, code, std::strerror(code)); }

// The system follows this many links in one name and says ELOOP at the next.
constexpr int kMaxLinks = 40;

// The file that opening path for writing would write: the end of its chain of
// symbolic links (which may not exist yet). Answers false with errno set when
// a link cannot be read or the chain does not end.
bool FollowLinks(const std::string& path, std::string& target) {
    // Where the chain ends at something, the system's own walk decides how
    // far it goes (it counts the links of the folders on the way too); a
    // chain that ends at nothing yet is walked here.
    const int end = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (end >= 0) {
        ::close(end);
    } else if (errno == ELOOP) {
        return false;
    }
    target = path;
    for (int hop = 0;; ++hop) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        if (hop == kMaxLinks) break;  // a link more than the system follows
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

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string FolderRefusal(const std::string& folder, int error) {
    return "No new file can be made in its folder \"" + ShownName(folder) + "\": " + std::strerror(error);
}

// Makes a new file of a name beginning with prefix ("FOLDER/.zq-") and six
// characters more; answers its descriptor, or -1 with errno set. The mode is
// the one asked of the system, so the umask or the folder's default ACL
// applies to it as to any new file.
int MakeTemporaryFile(std::string& name, const std::string& prefix, mode_t mode) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
    for (int attempt = 0; attempt < 1000; ++attempt) {
        unsigned char random[6] = {};
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
            // No randomness to be had: a name that differs from attempt to
            // attempt still serves.
            const auto seed = static_cast<unsigned long long>(::getpid()) * 1000003ull +
                              static_cast<unsigned long long>(attempt);
            for (std::size_t i = 0; i < sizeof random; ++i)
                random[i] = static_cast<unsigned char>(seed >> (i * 6));
        }
        name = prefix;
        for (const unsigned char r : random) name += kLetters[r & 63];
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

constexpr char kAccessAcl[] = "system.posix_acl_access";

// The "system." attributes are the ACLs: who may use the file. One that
// cannot be carried over fails the replacement, as the new file would be open
// to whom the old one was not. "security." and "trusted." belong to the
// system and the administrator (a security label, file capabilities), and
// setting them takes privilege: where the process may not, the new file has
// what the system gives any new file, as a copy made by this user would.
// Every other attribute (the user's own "user.") is data of the file.
bool IsAccessControl(const std::string& name) { return name.rfind("system.", 0) == 0; }

bool NeedsPrivilege(const std::string& name) {
    return name.rfind("security.", 0) == 0 || name.rfind("trusted.", 0) == 0;
}

bool RefusedForLackOfPrivilege(int error) {
    return error == EPERM || error == EACCES || error == ENOTSUP || error == EOPNOTSUPP;
}

// The names of fd's extended attributes; false with errno set when they
// cannot be listed. A file system without them answers none.
bool ListAttributes(int fd, std::vector<std::string>& names) {
    names.clear();
    std::string list;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) return errno == ENOTSUP || errno == EOPNOTSUPP;
        list.resize(static_cast<std::size_t>(size));
        const ssize_t n = size == 0 ? 0 : ::flistxattr(fd, list.data(), list.size());
        if (n >= 0) {
            list.resize(static_cast<std::size_t>(n));
            break;
        }
        if (errno != ERANGE) return false;  // ERANGE: one was added since the size was asked
    }
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t end = list.find('\0', at);
        const std::size_t stop = end == std::string::npos ? list.size() : end;
        if (stop > at) names.emplace_back(list, at, stop - at);
        at = stop + 1;
    }
    return true;
}

// The value of fd's attribute name; false with errno set when it cannot be read.
bool ReadAttribute(int fd, const std::string& name, std::string& value) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t n = size == 0 ? 0 : ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (n >= 0) {
            value.resize(static_cast<std::size_t>(n));
            return true;
        }
        if (errno != ERANGE) return false;  // ERANGE: it grew since the size was asked
    }
}

std::atomic<int> injectedSyncError{0};
std::string injectedAttribute;
int injectedAttributeError = 0;

int SetAttribute(int fd, const std::string& name, const std::string& value) {
    if (injectedAttributeError != 0 && name == injectedAttribute) {
        errno = injectedAttributeError;
        return -1;
    }
    return ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0);
}

}  // namespace

void FailWriteBehindSyncsForTest(int error) { injectedSyncError = error; }

void FailAttributeCopyForTest(const std::string& name, int error) {
    injectedAttribute = name;
    injectedAttributeError = error;
}

EFCreateRefused::EFCreateRefused(std::string message, int code) : EFCreateError(std::move(message)), code_(code) {}

EFCreateRefused::~EFCreateRefused() = default;

EWriteFailed::EWriteFailed(std::string message, int code) : EInOutError(std::move(message)), code_(code) {}

EWriteFailed::~EWriteFailed() = default;

TReplacementFile::TReplacementFile(const std::string& path) : path_(path) {
    // The system would take the name only up to its first NUL and replace
    // another file than the one named.
    if (path.find('\0') != std::string::npos) CannotCreate(path, EINVAL, "The name holds a NUL byte");
    if (path.empty()) CannotCreate(path, ENOENT);
    if (!FollowLinks(path, target_)) CannotCreate(path, errno);

    struct stat old {};
    FileDescriptor probe;
    if (::lstat(target_.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) CannotCreate(path, kNotRegularFileError, "Not a regular file");
        // Asked as the write itself would be: permissions, a read-only file
        // system, an immutable file. The open has no effect on a regular file.
        probe = FileDescriptor(::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        if (!probe) CannotCreate(path, errno);
        if (::fstat(probe.get(), &old) != 0 || !S_ISREG(old.st_mode))
            CannotCreate(path, kNotRegularFileError, "Not a regular file");
        replaces_ = true;
        owner_ = old.st_uid;
        group_ = old.st_gid;
        mode_ = old.st_mode & 07777;
    } else if (errno != ENOENT) {
        CannotCreate(path, errno);
    }

    // Short, so that a name as long as the folder takes can still be replaced.
    // While it is being written the new content of a file is the owner's
    // alone; the old file's owner, mode and attributes are given to it at the
    // commit, when no write can take them away again (a write clears file
    // capabilities and, for most writers, the set-user-ID bits). A new file
    // is made as any new file, under the umask or the folder's default ACL.
    const std::string folder = FolderOf(target_);
    fd_ = MakeTemporaryFile(temp_, folder + "/.zq-", replaces_ ? 0600 : 0666);
    if (fd_ < 0) {
        const int error = errno;
        temp_.clear();
        // The file itself may well be writable: the refusal is the folder's,
        // and it must say so, or the user looks at the wrong permissions. (A
        // folder that is there may still answer ENOENT: /proc makes no files.)
        if ((error == ENOENT || error == ENOTDIR) && !IsFolder(folder)) CannotCreate(path, error);
        CannotCreate(path, error, FolderRefusal(folder, error));
    }
    if (!replaces_) return;

    // Only a process that may give a file to anyone (root) makes a file
    // another user's, and only a member of a group gives a file that group.
    // Asked of the new file itself; until the commit it stays the writer's.
    struct stat made {};
    if (::fstat(fd_, &made) != 0) {
        const int error = errno;
        Discard();
        CannotCreate(path, error);
    }
    if (made.st_uid != owner_ || made.st_gid != group_) {
        if (::fchown(fd_, owner_, group_) == 0)
            (void)::fchown(fd_, made.st_uid, made.st_gid);
        else
            inPlace_ = true;
    }
    if (inPlace_) {
        // Written over in place, the file keeps its owner, group, mode and
        // attributes as they are; its old content is copied aside at the
        // commit, which needs it readable.
        FileDescriptor readable(::open(target_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        if (!readable) {
            const int error = errno;
            Discard();
            CannotCreate(path, error,
                         std::string("A new file cannot keep its owner, and its content cannot be read to keep "
                                     "a copy aside while it is written over: ") +
                             std::strerror(error));
        }
        return;
    }
    std::string unreadable;
    if (!ReadOldAttributes(probe.get(), unreadable)) {
        const int error = errno;
        Discard();
        CannotCreate(path, error, "Its attribute " + unreadable + " cannot be read: " + std::strerror(error));
    }
}

std::string ReplacementRefusalReason(const std::string& path, int code) {
    std::string target;
    if (code <= 0 || code == kNotRegularFileError || path.find('\0') != std::string::npos ||
        !FollowLinks(path, target))
        return code == kNotRegularFileError ? "Not a regular file" : std::strerror(code);
    const std::string folder = FolderOf(target);
    if (!IsFolder(folder)) return std::strerror(code);
    // The file is not what refused: it is not there yet, or it may be
    // opened for writing (which has no effect on a regular file).
    struct stat info {};
    bool fileTakesIt = false;
    if (::lstat(target.c_str(), &info) != 0) {
        fileTakesIt = errno == ENOENT;
    } else if (S_ISREG(info.st_mode)) {
        const int probe = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (probe >= 0) {
            fileTakesIt = ::fstat(probe, &info) == 0 && S_ISREG(info.st_mode);
            ::close(probe);
        }
    }
    return fileTakesIt ? FolderRefusal(folder, code) : std::strerror(code);
}

bool TReplacementFile::ReadOldAttributes(int fd, std::string& failed) {
    std::vector<std::string> names;
    if (!ListAttributes(fd, names)) {
        failed = "list";
        return false;
    }
    for (std::string& name : names) {
        std::string value;
        if (!ReadAttribute(fd, name, value)) {
            if (errno == ENODATA) continue;  // removed since it was listed
            if (NeedsPrivilege(name) && RefusedForLackOfPrivilege(errno)) continue;
            failed = "\"" + ShownName(name) + "\"";
            return false;
        }
        if (name == kAccessAcl) hasAccessAcl_ = true;
        attributes_.emplace_back(std::move(name), std::move(value));
    }
    return true;
}

// The order matters: a change of owner clears the set-user-ID bits and the
// file capabilities, so it comes first; the attributes that need write
// permission come while the file is still writable by its owner (the old mode
// may not be); a change of mode rewrites the ACL's mask, so the ACL comes
// last (and gives the mode the bits it had).
void TReplacementFile::KeepOldFile() {
    struct stat made {};
    if (::fstat(fd_, &made) != 0) Fail(errno);
    // The process was found able to set them when the replacement began.
    if ((made.st_uid != owner_ || made.st_gid != group_) && ::fchown(fd_, owner_, group_) != 0)
        Fail(errno, "Its owner and group cannot be kept");
    auto keep = [&](bool accessControl) {
        for (const auto& [name, value] : attributes_) {
            if (IsAccessControl(name) != accessControl) continue;
            if (SetAttribute(fd_, name, value) == 0) continue;
            const int error = errno;
            if (NeedsPrivilege(name) && RefusedForLackOfPrivilege(error)) continue;
            Fail(error, "Its attribute \"" + ShownName(name) + "\" cannot be kept");
        }
    };
    keep(false);
    if (::fchmod(fd_, mode_) != 0) Fail(errno);
    keep(true);
    // The new file took the folder's default ACL when it was made; an old
    // file without an ACL of its own must not come back with that one.
    if (!hasAccessAcl_ && ::fremovexattr(fd_, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP &&
        errno != EOPNOTSUPP)
        Fail(errno, "Its access control list cannot be removed");
}

TReplacementFile::~TReplacementFile() { Discard(); }

int TReplacementFile::Descriptor() const { return fd_; }

std::int64_t TReplacementFile::WriteAt(std::int64_t position, const void* bytes, std::int64_t count) {
    // No file reaches past the largest offset: such a write has no end, and
    // it fails the replacement as any other lost write does.
    if (count > 0 && (position < 0 || position > INT64_MAX - count)) {
        if (error_ == 0) error_ = position < 0 ? EINVAL : EFBIG;
        errno = error_;
        return 0;
    }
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

void TReplacementFile::Fail(int error, const std::string& what) {
    Discard();
    const std::string reason = error == kNotRegularFileError ? "Not a regular file" : std::strerror(error);
    throw EWriteFailed("Cannot write file \"" + ShownName(path_) + "\". " + (what.empty() ? "" : what + ": ") + reason,
                       error);
}

void TReplacementFile::Commit() {
    if (behind_) {
        const int error = behind_->Finish();
        behind_.reset();
        if (error != 0 && error_ == 0) error_ = error;
    }
    if (fd_ < 0) Fail(EBADF);
    if (error_ != 0) Fail(error_);
    if (inPlace_) {
        CommitInPlace();
        return;
    }
    // Before the sync, which then takes the file's owner, mode and attributes to disk with its content.
    if (replaces_) KeepOldFile();
    if (::fsync(fd_) != 0) Fail(errno);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) Fail(errno);
    // Something else may have taken the name while the content was made (a
    // FIFO, say); rename would replace it as it replaces a file.
    struct stat now {};
    if (::lstat(target_.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) {
        Discard();
        throw EWriteFailed("Cannot write file \"" + ShownName(path_) + "\". Not a regular file",
                           kNotRegularFileError);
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

namespace {

// Copies the first size bytes of from over the start of to and cuts to there,
// then syncs to; answers 0 or the errno of the first failure.
int CopyOver(int from, int to, std::int64_t size) {
    std::vector<char> buffer(std::size_t{1} << 20);
    for (std::int64_t at = 0; at < size;) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(size - at, std::int64_t{1} << 20));
        const ssize_t got = ::pread(from, buffer.data(), want, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return EIO;  // shorter than it was a moment ago
        for (ssize_t put = 0; put < got;) {
            const ssize_t n = ::pwrite(to, buffer.data() + put, static_cast<std::size_t>(got - put), at + put);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno;
            if (n == 0) return EIO;
            put += n;
        }
        at += got;
    }
    if (::ftruncate(to, size) != 0) return errno;
    return ::fsync(to) == 0 ? 0 : errno;
}

}  // namespace

// The file keeps its owner only as the same file: its new content is written
// over the old. The old content is first copied aside, beside it, and synced;
// a failure half-way puts it back, and where even that fails the copy stays
// and the error says where. So the old content is never lost, and a crash
// half-way leaves the copy too.
void TReplacementFile::CommitInPlace() {
    if (::fsync(fd_) != 0) Fail(errno);
    struct stat made {};
    if (::fstat(fd_, &made) != 0) Fail(errno);
    struct stat now {};
    if (::lstat(target_.c_str(), &now) == 0 && !S_ISREG(now.st_mode)) Fail(kNotRegularFileError);
    FileDescriptor file(::open(target_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!file) Fail(errno);
    if (::fstat(file.get(), &now) != 0) Fail(errno);
    if (!S_ISREG(now.st_mode)) Fail(kNotRegularFileError);

    std::string aside;
    FileDescriptor copy(MakeTemporaryFile(aside, FolderOf(target_) + "/.zq-", 0600));
    if (!copy) Fail(errno, "No copy of its old content can be kept aside in its folder");
    if (const int error = CopyOver(file.get(), copy.get(), now.st_size); error != 0) {
        ::unlink(aside.c_str());
        Fail(error, "No copy of its old content can be kept aside in its folder");
    }
    if (const int error = CopyOver(fd_, file.get(), made.st_size); error != 0) {
        if (CopyOver(copy.get(), file.get(), now.st_size) == 0) {
            ::unlink(aside.c_str());
            Fail(error);
        }
        Discard();
        throw EWriteFailed("Cannot write file \"" + ShownName(path_) + "\". " + std::strerror(error) +
                               "; its old content is kept in \"" + ShownName(aside) + "\"",
                           error);
    }
    ::unlink(aside.c_str());
    Discard();  // the new content, written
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
