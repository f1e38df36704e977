#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <wcl/Exception.h>
#include <wcl/Export.h>

namespace wcl {

// Every file that a path from outside names is opened through these: a FIFO
// would block the open or the read for ever and a device such as /dev/zero
// would be read until memory runs out, so anything that is not a regular file
// is refused before a byte is read.

// The reason, as an errno value, with which a path that holds no regular file
// (a FIFO, a device, a socket, a folder) is refused here: the system has no
// code of its own for it, and a caller must tell it from the system's reasons
// without looking at the path a second time. Beyond every code of the
// system's.
inline constexpr int kNotRegularFileError = 0x5743;

// Opens the existing file path with flags (O_RDONLY, O_RDWR ...; O_CLOEXEC is
// added). Whatever is not a regular file (a FIFO, a device, a socket, a
// folder) is refused before it is opened, and what was opened is asked again,
// so the name cannot be swapped in between; the open does not block, and the
// descriptor is made blocking once checked. Answers the descriptor, or -1
// with error set to a sentence that names the path ("Cannot open file "x".
// Not a regular file") and errno to the reason: the system's code,
// kNotRegularFileError for a file that is not a regular file, EINVAL for a
// name with a NUL byte.
WCL_API int OpenRegularFile(const std::string& path, int flags, std::string& error);

// The whole of a regular file; raises EFOpenError when it cannot be opened or
// is no regular file, EInOutError when reading fails.
WCL_API std::string ReadRegularFile(const std::string& path);

// The one way the project replaces a file: the new content is written to a
// temporary file beside the file and put in its place only when all of it is
// on disk, so that until Commit the old file stays whole, and a replacement
// that fails or is dropped leaves no temporary file behind.
// - A path that names something other than a regular file (a FIFO, a device,
//   a folder, a socket) is refused: "Cannot create file "PATH". Not a regular
//   file"; nothing is touched.
// - A symbolic link is followed: the file it names gets the new content, and
//   the link stays.
// - A file the process may not open for writing is refused with the reason
//   opening it would give ("Permission denied"), never replaced behind it.
// - The new file keeps the old one's mode, owner and group. A file whose
//   owner or group the process may not give a new file (a member of the
//   file's group writing another user's file) is not replaced by rename: at
//   the commit its old content is copied aside (a ".zq-" file beside it,
//   synced), the new content is written over the old in the file itself and
//   synced, and the copy goes; a failure half-way writes the old content
//   back (where even that fails, the copy stays and the error names it). Such
//   a file must be readable too, or it is refused. A new file is made as any
//   new file (0666 less the umask, or as the folder's default ACL says).
// - It keeps the old file's extended attributes: its ACL, which fails the
//   replacement when it cannot be carried over (the new file would be open to
//   whom the old one was not), and the user's own ("user.", which fail it
//   too: they are data of the file). The system's "security." and
//   "trusted." attributes are kept where the process may set them.
// - Until the commit the new content of a file replaced is the writer's
//   alone (mode 0600); the old file's owner, mode and attributes come at the
//   commit.
// - A file in a folder where no new file can be made is refused with a
//   message that names the folder and its reason, since the refusal is the
//   folder's, not the file's.
// - A hard link is broken: the name written gets the new content, other names
//   of the old file keep the old content; a file written over in place (see
//   above) has its new content under every name.
// - The temporary name is short, so any name the folder takes can be written.
// Every error names the path as given and the system's reason.
// What TReplacementFile raises when it refuses a path or cannot make its
// temporary file: the message, and its reason as an errno value (the
// system's code, kNotRegularFileError, EINVAL for a name with a NUL byte).
class WCL_API EFCreateRefused : public EFCreateError {
public:
    EFCreateRefused(std::string message, int code);
    ~EFCreateRefused() override;
    int Code() const noexcept { return code_; }

private:
    int code_;
};

// What TReplacementFile raises when the new content cannot be written or put
// in place: the message, and its reason as an errno value (the system's
// code, kNotRegularFileError when something else took the name). A caller
// hands the reason on from here, not from errno, which whatever ran after
// the failure may have changed.
class WCL_API EWriteFailed : public EInOutError {
public:
    EWriteFailed(std::string message, int code);
    ~EWriteFailed() override;
    int Code() const noexcept { return code_; }

private:
    int code_;
};

class WCL_API TReplacementFile {
public:
    // Raises EFCreateRefused when the path is refused or the temporary file
    // cannot be made.
    explicit TReplacementFile(const std::string& path);
    ~TReplacementFile();
    TReplacementFile(const TReplacementFile&) = delete;
    TReplacementFile& operator=(const TReplacementFile&) = delete;

    // The temporary file, open for reading and writing; -1 once committed or
    // dropped.
    int Descriptor() const;
    // Bytes at position; answers how many were written. Any failure is kept,
    // so that Commit refuses the replacement with its reason.
    std::int64_t WriteAt(std::int64_t position, const void* bytes, std::int64_t count);
    bool Failed() const { return error_ != 0; }
    // Flushes the new content to disk and renames it over the file. Raises
    // EWriteFailed ("Cannot write file "PATH". reason"); the temporary file is
    // then gone and the old file as it was.
    void Commit();
    // Drops the new content.
    void Discard();

private:
    [[noreturn]] void Fail(int error, const std::string& what = {});
    void WriteBehind(std::int64_t end);
    // Reads the old file's extended attributes; false with errno set and
    // failed naming what could not be read.
    bool ReadOldAttributes(int fd, std::string& failed);
    // Gives the new file the old one's owner, mode and attributes.
    void KeepOldFile();
    // Writes the new content over the old file's (see inPlace_).
    void CommitInPlace();

    std::string path_;    // as given, for messages
    std::string target_;  // the file the links lead to
    std::string temp_;
    int fd_ = -1;
    int error_ = 0;
    class WriteBehindThread;
    std::unique_ptr<WriteBehindThread> behind_;  // made when the file grows past its first stretch
    std::int64_t told_ = 0;                      // how far it was told the file is written
    // The file replaced, as it was when the replacement began.
    bool replaces_ = false;
    uid_t owner_ = 0;
    gid_t group_ = 0;
    mode_t mode_ = 0;
    std::vector<std::pair<std::string, std::string>> attributes_;  // name, value
    bool hasAccessAcl_ = false;
    // The process may not give a new file the old one's owner and group: the
    // new content goes into the old file itself at the commit.
    bool inPlace_ = false;
};

// For tests: every sync that the write-behind of a replacement makes from now
// on fails with error (0: they are real again).
WCL_API void FailWriteBehindSyncsForTest(int error);
// For tests: from now on, carrying the extended attribute name over to a new
// file fails with error (0: it is real again).
WCL_API void FailAttributeCopyForTest(const std::string& name, int error);

// Why a TReplacementFile of path was refused with code (an errno value), for
// one who has only the code (a plug-in that the host refused a stream): the
// folder's refusal, naming the folder, where the file itself would take the
// write ("No new file can be made in its folder "/proc": No such file or
// directory"); else the system's text for code ("Not a regular file" for
// kNotRegularFileError).
WCL_API std::string ReplacementRefusalReason(const std::string& path, int code);

// Replaces the file at path by bytes through a TReplacementFile. Raises
// EFCreateError when the file cannot be created, EInOutError when it cannot be
// written.
WCL_API void WriteFileReplacing(const std::string& path, std::string_view bytes);

}  // namespace wcl
