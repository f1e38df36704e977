// The one writer that replaces a user's file, against every kind of thing a
// name can hold. Cases that need another user or a file size limit run in a
// child process; a device is made with mknod only when the test runs as root.
// ACLs are made by setting their attribute; where the file system refuses
// them, the cases that need one say so and are left out.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include <wcl/Exception.h>
#include <wcl/RegularFile.h>

#include "AccessChecks.h"

using namespace wcl;
using namespace access_checks;
namespace fs = std::filesystem;

namespace {

// A folder whose new files are shared with nobody as kSharedWithNobody says.
fs::path MakeSharingFolder(const fs::path& path) {
    fs::create_directory(path);
    SetAttribute(path, "system.posix_acl_default",
                 Acl({{UserObj, 7}, {User, 6, kNobody}, {GroupObj, 0}, {Mask, 6}, {Other, 0}}));
    return path;
}

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The inode of the last file MakeGroupFile made.
ino_t groupFileInode = 0;

// The file capabilities of the program that a case makes, as the system keeps them.
std::optional<std::string> capabilities;

// A file with the ACL shared with nobody and a user attribute.
fs::path MakeSharedFile(const fs::path& path) {
    WriteFile(path, "old content");
    ShareWithNobody(path);
    return path;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct stat Stat(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// "" when the replacement went through, else which error and its message.
// limitAtCommit: the new content is written whole, and only then is the file
// size limited to 4096 bytes (SIGXFSZ ignored), so that the commit fails.
std::string Replace(const std::string& path, const std::string& bytes, bool limitAtCommit = false) {
    try {
        if (!limitAtCommit) {
            WriteFileReplacing(path, bytes);
            return "";
        }
        TReplacementFile file(path);
        if (file.WriteAt(0, bytes.data(), static_cast<std::int64_t>(bytes.size())) !=
            static_cast<std::int64_t>(bytes.size()))
            return "not written whole";
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "no limit";
        file.Commit();
        return "";
    } catch (const EFCreateError& e) {
        return "create: " + e.Message();
    } catch (const EInOutError& e) {
        return "write: " + e.Message();
    }
}

enum class Runner {
    Here,
    AsNobody,          // a user who does not own the file (as root: a child that became nobody)
    UnderSizeLimit,    // a child with a file size limit of 4096 bytes and SIGXFSZ ignored
    AsGroupMember,     // a child that became user 1 of group 100 alone (root only)
    AsGroupMemberLimitedAtCommit,  // that child, limited as UnderSizeLimit once the content is written
};

// The group member: user 1, in group 100 and no other.
constexpr uid_t kMember = 1;
constexpr gid_t kSharedGroup = 100;
// The owner of the file the member writes through the group.
constexpr uid_t kFileOwner = 5;

// Runs Replace in a child process set up as runner says; answers its result.
std::string ReplaceIn(Runner runner, const std::string& path, const std::string& bytes) {
    if (runner == Runner::Here || (runner == Runner::AsNobody && !IsRoot())) return Replace(path, bytes);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        bool ready = true;
        if (runner == Runner::AsNobody) {
            ready = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
        } else if (runner == Runner::AsGroupMember || runner == Runner::AsGroupMemberLimitedAtCommit) {
            const gid_t groups[] = {kSharedGroup};
            ready = ::setgroups(1, groups) == 0 && ::setgid(kSharedGroup) == 0 && ::setuid(kMember) == 0;
        } else {
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit {4096, 4096};
            ready = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        }
        const std::string result =
            ready ? Replace(path, bytes, runner == Runner::AsGroupMemberLimitedAtCommit) : "child not set up";
        const bool sent = ::write(pipeFds[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string result;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended badly: " << status;
    return result;
}

// uid 5's file of group 100, mode 0760: its group may write it.
std::string MakeGroupFile(const fs::path& path) {
    WriteFile(path, "old content");
    EXPECT_EQ(::chown(path.c_str(), kFileOwner, kSharedGroup), 0);
    EXPECT_EQ(::chmod(path.c_str(), 0760), 0);
    groupFileInode = Stat(path).st_ino;
    return path.string();
}

// Still uid 5's, of group 100, mode 0760, and the same file.
void ExpectGroupFileKept(const fs::path& path) {
    const struct stat info = Stat(path);
    EXPECT_EQ(info.st_uid, kFileOwner) << "the owner stays";
    EXPECT_EQ(info.st_gid, kSharedGroup) << "the group stays";
    EXPECT_EQ(info.st_mode & 07777, 0760u) << "no one gains or loses a permission";
    EXPECT_EQ(info.st_ino, groupFileInode) << "written over, not replaced";
    EXPECT_EQ(OpenAs(path, kFileOwner, kFileOwner, O_RDWR), 0) << "the owner still reads and writes it";
}

class ReplacingWriter : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "wcl-replace-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Others (the child that became nobody) may make files here, as in a shared folder.
        fs::permissions(dir, fs::perms::all);
        mask = ::umask(022);
    }
    void TearDown() override {
        ::umask(mask);
        fs::remove_all(dir);
    }

    fs::path dir;
    mode_t mask = 0;
};

struct Target {
    const char* what;
    std::function<std::string(const fs::path& dir)> make;  // makes the target, answers the path to write
    std::string expected;                                   // the result of Replace; "" when replaced
    std::function<void(const fs::path& dir)> check;         // what must hold afterwards
    Runner runner = Runner::Here;
    std::size_t bytes = 3;  // how much is written
    bool rootOnly = false;
    bool needsAcls = false;
    const char* failingAttribute = nullptr;  // carrying this attribute over fails with attributeError
    int attributeError = 0;
};

}  // namespace

TEST_F(ReplacingWriter, EveryTargetIsReplacedWholeOrRefusedUntouched) {
    auto refusedToCreate = [](const fs::path& path, const std::string& reason) {
        return "create: Cannot create file \"" + path.string() + "\". " + reason;
    };
    const Target targets[] = {
        {"a regular file", [](const fs::path& d) { WriteFile(d / "a.txt", "old content"); return (d / "a.txt").string(); },
         "",
         [](const fs::path& d) {
             EXPECT_EQ(ReadFile(d / "a.txt"), "nnn");
             EXPECT_EQ(Stat(d / "a.txt").st_mode & 07777, 0644u);
         }},
        {"a new file", [](const fs::path& d) { return (d / "new.txt").string(); }, "",
         [](const fs::path& d) {
             EXPECT_EQ(ReadFile(d / "new.txt"), "nnn");
             EXPECT_EQ(Stat(d / "new.txt").st_mode & 07777, 0644u) << "0666 less the umask";
         }},
        {"a FIFO", [](const fs::path& d) { ::mkfifo((d / "fifo").c_str(), 0666); return (d / "fifo").string(); },
         refusedToCreate(dir / "fifo", "Not a regular file"),
         [](const fs::path& d) { EXPECT_TRUE(S_ISFIFO(Stat(d / "fifo").st_mode)); }},
        {"a device",
         [](const fs::path& d) {
             EXPECT_EQ(::mknod((d / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
             return (d / "null").string();
         },
         refusedToCreate(dir / "null", "Not a regular file"),
         [](const fs::path& d) { EXPECT_TRUE(S_ISCHR(Stat(d / "null").st_mode)); }, Runner::Here, 3, true},
        {"a folder", [](const fs::path& d) { fs::create_directory(d / "sub"); return (d / "sub").string(); },
         refusedToCreate(dir / "sub", "Not a regular file"),
         [](const fs::path& d) { EXPECT_TRUE(fs::is_directory(d / "sub")); }},
        {"a socket",
         [](const fs::path& d) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::strncpy(address.sun_path, (d / "sock").c_str(), sizeof address.sun_path - 1);
             EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
             return (d / "sock").string();
         },
         refusedToCreate(dir / "sock", "Not a regular file"),
         [](const fs::path& d) { EXPECT_TRUE(S_ISSOCK(Stat(d / "sock").st_mode)); }},
        {"a symbolic link to a file in another folder",
         [](const fs::path& d) {
             fs::create_directory(d / "real");
             WriteFile(d / "real" / "file.txt", "old");
             fs::create_symlink("real/file.txt", d / "link.txt");
             return (d / "link.txt").string();
         },
         "",
         [](const fs::path& d) {
             EXPECT_TRUE(fs::is_symlink(d / "link.txt")) << "the link stays";
             EXPECT_EQ(fs::read_symlink(d / "link.txt"), "real/file.txt");
             EXPECT_EQ(ReadFile(d / "real" / "file.txt"), "nnn") << "the file it names is replaced";
         }},
        {"a link to a link to a file that does not exist yet",
         [](const fs::path& d) {
             fs::create_symlink("second", d / "first");
             fs::create_symlink(d / "made.txt", d / "second");
             return (d / "first").string();
         },
         "",
         [](const fs::path& d) {
             EXPECT_TRUE(fs::is_symlink(d / "first"));
             EXPECT_TRUE(fs::is_symlink(d / "second"));
             EXPECT_EQ(ReadFile(d / "made.txt"), "nnn");
         }},
        {"a symbolic link to a FIFO",
         [](const fs::path& d) {
             ::mkfifo((d / "fifo2").c_str(), 0666);
             fs::create_symlink("fifo2", d / "to-fifo");
             return (d / "to-fifo").string();
         },
         refusedToCreate(dir / "to-fifo", "Not a regular file"),
         [](const fs::path& d) {
             EXPECT_TRUE(fs::is_symlink(d / "to-fifo"));
             EXPECT_TRUE(S_ISFIFO(Stat(d / "fifo2").st_mode));
         }},
        {"a loop of links",
         [](const fs::path& d) {
             fs::create_symlink("loop-b", d / "loop-a");
             fs::create_symlink("loop-a", d / "loop-b");
             return (d / "loop-a").string();
         },
         refusedToCreate(dir / "loop-a", std::strerror(ELOOP)),
         [](const fs::path& d) { EXPECT_TRUE(fs::is_symlink(d / "loop-a")); }},
        {"a private file of another user",
         [](const fs::path& d) {
             WriteFile(d / "private.txt", "old");
             ::chmod((d / "private.txt").c_str(), 0600);
             if (IsRoot()) {
                 EXPECT_EQ(::chown((d / "private.txt").c_str(), kNobody, kNobody), 0);
             }
             return (d / "private.txt").string();
         },
         "",
         [](const fs::path& d) {
             EXPECT_EQ(ReadFile(d / "private.txt"), "nnn");
             const struct stat info = Stat(d / "private.txt");
             EXPECT_EQ(info.st_mode & 07777, 0600u) << "the mode stays";
             if (IsRoot()) {
                 EXPECT_EQ(info.st_uid, kNobody) << "the owner stays";
                 EXPECT_EQ(info.st_gid, kNobody) << "the group stays";
             }
         }},
        {"a read-only file",
         [](const fs::path& d) {
             WriteFile(d / "readonly.txt", "old");
             ::chmod((d / "readonly.txt").c_str(), 0444);
             if (IsRoot()) {
                 EXPECT_EQ(::chown((d / "readonly.txt").c_str(), kNobody, kNobody), 0);
             }
             return (d / "readonly.txt").string();
         },
         refusedToCreate(dir / "readonly.txt", std::strerror(EACCES)),
         [](const fs::path& d) {
             EXPECT_EQ(ReadFile(d / "readonly.txt"), "old");
             EXPECT_EQ(Stat(d / "readonly.txt").st_mode & 07777, 0444u);
         },
         Runner::AsNobody},
        {"a 250-byte name", [](const fs::path& d) { WriteFile(d / std::string(250, 'x'), "old"); return (d / std::string(250, 'x')).string(); },
         "", [](const fs::path& d) { EXPECT_EQ(ReadFile(d / std::string(250, 'x')), "nnn"); }},
        {"a file past the size limit",
         [](const fs::path& d) {
             WriteFile(d / "limited.txt", "old content");
             return (d / "limited.txt").string();
         },
         "write: Cannot write file \"" + (dir / "limited.txt").string() + "\". " + std::strerror(EFBIG),
         [](const fs::path& d) { EXPECT_EQ(ReadFile(d / "limited.txt"), "old content") << "the old file is whole"; },
         Runner::UnderSizeLimit, 100000},
        // Hard links: the name written gets the new content and leaves the
        // link; writing in place would lose the old file on any failure.
        {"a file with a second name",
         [](const fs::path& d) {
             WriteFile(d / "one.txt", "old");
             fs::create_hard_link(d / "one.txt", d / "two.txt");
             return (d / "one.txt").string();
         },
         "",
         [](const fs::path& d) {
             EXPECT_EQ(ReadFile(d / "one.txt"), "nnn");
             EXPECT_EQ(ReadFile(d / "two.txt"), "old") << "the other name keeps the old file";
             EXPECT_EQ(Stat(d / "one.txt").st_nlink, 1u);
         }},
        {"a name in a missing folder", [](const fs::path& d) { return (d / "missing" / "x").string(); },
         refusedToCreate(dir / "missing" / "x", std::strerror(ENOENT)),
         [](const fs::path& d) { EXPECT_FALSE(fs::exists(d / "missing")); }},
        {"a writable file in a folder the writer may not write",
         [](const fs::path& d) {
             fs::create_directory(d / "locked");
             WriteFile(d / "locked" / "shared.txt", "old");
             ::chmod((d / "locked" / "shared.txt").c_str(), 0666);
             // Root writes anywhere: as root, the writer is nobody.
             ::chmod((d / "locked").c_str(), IsRoot() ? 0755 : 0555);
             return (d / "locked" / "shared.txt").string();
         },
         refusedToCreate(dir / "locked" / "shared.txt",
                         "No new file can be made in its folder \"" + (dir / "locked").string() + "\": " +
                             std::strerror(EACCES)),
         [](const fs::path& d) {
             EXPECT_EQ(ReadFile(d / "locked" / "shared.txt"), "old");
             ::chmod((d / "locked").c_str(), 0755);
         },
         Runner::AsNobody},
        // A folder that is there but makes no file (/proc) answers as a
        // missing one would; the refusal is still the folder's. (Only root
        // may open /proc/version for writing at all.)
        {"a file in a folder that makes no new file", [](const fs::path&) { return std::string("/proc/version"); },
         refusedToCreate("/proc/version",
                         std::string("No new file can be made in its folder \"/proc\": ") + std::strerror(ENOENT)),
         [](const fs::path&) {}, Runner::Here, 3, true},
        // Who may use a file is part of it: its ACL and its other attributes
        // come with the new content, or the old file stays.
        {.what = "a file with an ACL and a user attribute",
         .make = [](const fs::path& d) { return MakeSharedFile(d / "shared.txt").string(); },
         .expected = "",
         .check =
             [](const fs::path& d) {
                 EXPECT_EQ(ReadFile(d / "shared.txt"), "nnn");
                 ExpectSharedWithNobody(d / "shared.txt");
                 EXPECT_EQ(Attribute(d / "shared.txt", "user.origin"), "made by the test");
             },
         .needsAcls = true},
        // The owner and mode come before the attributes and after the last
        // write: a change of owner clears the set-user-ID bit and the file
        // capabilities, and so does a write.
        {.what = "a set-user-ID program of another user with file capabilities",
         .make =
             [](const fs::path& d) {
                 const fs::path file = d / "program";
                 WriteFile(file, "old program");
                 EXPECT_EQ(::chown(file.c_str(), kOwner, kOwningGroup), 0);
                 ::chmod(file.c_str(), 04755);
                 // Version 2, effective; permitted: CAP_NET_BIND_SERVICE (10).
                 SetAttribute(file, "security.capability",
                              std::string("\x01\x00\x00\x02\x00\x04\x00\x00", 8) + std::string(12, '\0'));
                 capabilities = Attribute(file, "security.capability");
                 return file.string();
             },
         .expected = "",
         .check =
             [](const fs::path& d) {
                 const fs::path file = d / "program";
                 EXPECT_EQ(ReadFile(file), std::string(100000, 'n'));
                 EXPECT_EQ(Stat(file).st_mode & 07777, 04755u);
                 EXPECT_EQ(Stat(file).st_uid, kOwner);
                 EXPECT_NE(capabilities, std::nullopt);
                 EXPECT_EQ(Attribute(file, "security.capability"), capabilities);
             },
         .bytes = 100000,
         .rootOnly = true},
        // Written by the named user, who may not give a new file the owner,
        // the file is written over in place: owner, group, ACL and
        // attributes stay as they were.
        {.what = "a file with an ACL written by its named user",
         .make =
             [](const fs::path& d) {
                 const fs::path file = d / "team.txt";
                 WriteFile(file, "old content");
                 EXPECT_EQ(::chown(file.c_str(), kOwner, kOwningGroup), 0);
                 SetAttribute(file, "system.posix_acl_access",
                              Acl({{UserObj, 6}, {User, 6, kNobody}, {GroupObj, 6}, {Mask, 6}, {Other, 0}}));
                 SetAttribute(file, "user.origin", "made by the test");
                 return file.string();
             },
         .expected = "",
         .check =
             [](const fs::path& d) {
                 const fs::path file = d / "team.txt";
                 EXPECT_EQ(ReadFile(file), "nnn");
                 EXPECT_EQ(Stat(file).st_uid, kOwner);
                 EXPECT_EQ(Stat(file).st_gid, kOwningGroup);
                 EXPECT_EQ(Attribute(file, "system.posix_acl_access"),
                           Acl({{UserObj, 6}, {User, 6, kNobody}, {GroupObj, 6}, {Mask, 6}, {Other, 0}}));
                 EXPECT_EQ(Attribute(file, "user.origin"), "made by the test");
                 EXPECT_EQ(OpenAs(file, kNobody, kNobody, O_RDWR), 0);
                 EXPECT_EQ(OpenAs(file, kGroupMember, kOwningGroup, O_RDONLY), 0) << "the group keeps its access";
                 EXPECT_EQ(OpenAs(file, kGroupMember, kNobody, O_RDONLY), EACCES) << "the others gain nothing";
             },
         .runner = Runner::AsNobody,
         .rootOnly = true,
         .needsAcls = true},
        // A file the writer may write but not read cannot be written over
        // safely: no copy of its old content can be kept aside.
        {.what = "a file its group may read, written by one of the others",
         .make =
             [](const fs::path& d) {
                 const fs::path file = d / "drop.txt";
                 WriteFile(file, "old content");
                 EXPECT_EQ(::chown(file.c_str(), kOwner, kOwningGroup), 0);
                 ::chmod(file.c_str(), 0662);
                 return file.string();
             },
         .expected = refusedToCreate(dir / "drop.txt",
                                     std::string("A new file cannot keep its owner, and its content cannot be read "
                                                 "to keep a copy aside while it is written over: ") +
                                         std::strerror(EACCES)),
         .check =
             [](const fs::path& d) {
                 EXPECT_EQ(ReadFile(d / "drop.txt"), "old content");
                 EXPECT_EQ(Stat(d / "drop.txt").st_uid, kOwner);
                 EXPECT_EQ(Stat(d / "drop.txt").st_gid, kOwningGroup);
                 EXPECT_EQ(Stat(d / "drop.txt").st_mode & 07777, 0662u);
             },
         .runner = Runner::AsNobody,
         .rootOnly = true},
        // A member of the file's group writes another user's file: the file
        // stays its owner's, with its group and mode, and gets the new
        // content whole; a failure half-way (a size limit met while the new
        // content goes over the old) leaves the old content.
        {.what = "another user's file written through its group",
         .make = [](const fs::path& d) { return MakeGroupFile(d / "group.txt"); },
         .expected = "",
         .check =
             [](const fs::path& d) {
                 const fs::path file = d / "group.txt";
                 EXPECT_EQ(ReadFile(file), std::string(100000, 'n'));
                 ExpectGroupFileKept(file);
             },
         .runner = Runner::AsGroupMember,
         .bytes = 100000,
         .rootOnly = true},
        {.what = "another user's file written through its group, failing half-way",
         .make = [](const fs::path& d) { return MakeGroupFile(d / "group2.txt"); },
         .expected = "write: Cannot write file \"" + (dir / "group2.txt").string() + "\". " + std::strerror(EFBIG),
         .check =
             [](const fs::path& d) {
                 const fs::path file = d / "group2.txt";
                 EXPECT_EQ(ReadFile(file), "old content") << "the old content is back";
                 ExpectGroupFileKept(file);
             },
         .runner = Runner::AsGroupMemberLimitedAtCommit,
         .bytes = 100000,
         .rootOnly = true},
        {.what = "a file whose ACL cannot be carried over",
         .make = [](const fs::path& d) { return MakeSharedFile(d / "kept.txt").string(); },
         .expected = "write: Cannot write file \"" + (dir / "kept.txt").string() +
                     "\". Its attribute \"system.posix_acl_access\" cannot be kept: " +
                     std::strerror(EOPNOTSUPP),
         .check =
             [](const fs::path& d) {
                 EXPECT_EQ(ReadFile(d / "kept.txt"), "old content") << "the old file stays";
                 ExpectSharedWithNobody(d / "kept.txt");
             },
         .needsAcls = true,
         .failingAttribute = "system.posix_acl_access",
         .attributeError = EOPNOTSUPP},
        {.what = "a file with a trusted attribute the writer may not set",
         .make =
             [](const fs::path& d) {
                 const fs::path file = MakeSharedFile(d / "trusted.txt");
                 SetAttribute(file, "trusted.note", "the administrator's");
                 return file.string();
             },
         .expected = "",
         .check =
             [](const fs::path& d) {
                 EXPECT_EQ(ReadFile(d / "trusted.txt"), "nnn");
                 EXPECT_EQ(Attribute(d / "trusted.txt", "trusted.note"), std::nullopt);
                 EXPECT_EQ(Attribute(d / "trusted.txt", "user.origin"), "made by the test");
                 ExpectSharedWithNobody(d / "trusted.txt");
             },
         .rootOnly = true,
         .needsAcls = true,
         .failingAttribute = "trusted.note",
         .attributeError = EPERM},
        // A new file gets what the folder's default ACL gives any new file,
        // and an old file without an ACL does not take that one.
        {.what = "a new file in a folder with a default ACL",
         .make =
             [](const fs::path& d) {
                 return (MakeSharingFolder(d / "sharing") / "new.txt").string();
             },
         .expected = "",
         .check =
             [](const fs::path& d) {
                 EXPECT_EQ(ReadFile(d / "sharing" / "new.txt"), "nnn");
                 if (IsRoot()) {
                     EXPECT_EQ(OpenAs(d / "sharing" / "new.txt", kNobody, kNobody, O_RDWR), 0);
                 }
                 EXPECT_EQ(Attribute(d / "sharing" / "new.txt", "system.posix_acl_access"),
                           kSharedWithNobody);
                 EXPECT_EQ(Stat(d / "sharing" / "new.txt").st_mode & 07777, 0660u);
             },
         .needsAcls = true},
        {.what = "a file without an ACL in a folder with a default ACL",
         .make =
             [](const fs::path& d) {
                 const fs::path file = MakeSharingFolder(d / "sharing2") / "private.txt";
                 WriteFile(file, "old");
                 EXPECT_EQ(::removexattr(file.c_str(), "system.posix_acl_access"), 0);
                 ::chmod(file.c_str(), 0640);
                 return file.string();
             },
         .expected = "",
         .check =
             [](const fs::path& d) {
                 const fs::path file = d / "sharing2" / "private.txt";
                 EXPECT_EQ(ReadFile(file), "nnn");
                 EXPECT_EQ(Attribute(file, "system.posix_acl_access"), std::nullopt);
                 EXPECT_EQ(Stat(file).st_mode & 07777, 0640u);
                 if (IsRoot()) {
                     EXPECT_EQ(OpenAs(file, kNobody, kNobody, O_RDONLY), EACCES);
                 }
             },
         .needsAcls = true},
        {"a name with a NUL byte",
         [](const fs::path& d) {
             WriteFile(d / "cut", "old");
             return (d / "cut").string() + std::string(1, '\0') + ".txt";
         },
         // The message shows the NUL escaped: a C string of it would end there.
         refusedToCreate((dir / "cut").string() + "\\x00.txt", "The name holds a NUL byte"),
         [](const fs::path& d) { EXPECT_EQ(ReadFile(d / "cut"), "old"); }},
    };
    const bool takesAcls = TakesAcls(dir);
    if (!takesAcls)
        std::cout << "the ACL cases are left out: the file system of " << dir << " refuses ACLs\n";
    for (const Target& target : targets) {
        SCOPED_TRACE(target.what);
        if ((target.rootOnly && !IsRoot()) || (target.needsAcls && !takesAcls)) continue;
        const std::string path = target.make(dir);
        if (target.failingAttribute) FailAttributeCopyForTest(target.failingAttribute, target.attributeError);
        EXPECT_EQ(ReplaceIn(target.runner, path, std::string(target.bytes, 'n')), target.expected);
        FailAttributeCopyForTest("", 0);
        target.check(dir);
        for (const auto& entry : fs::recursive_directory_iterator(dir))
            EXPECT_NE(entry.path().filename().string().rfind(".zq-", 0), 0u) << "left behind: " << entry.path();
    }
}

// A replacement made in pieces: nothing changes until Commit, a replacement
// dropped leaves the old file, and a name taken by a FIFO meanwhile is not
// replaced.
TEST_F(ReplacingWriter, TheOldFileStaysUntilTheCommit) {
    const fs::path file = dir / "doc.bin";
    WriteFile(file, "old");
    {
        TReplacementFile replacement(file.string());
        EXPECT_EQ(replacement.WriteAt(0, "new!", 4), 4);
        EXPECT_EQ(ReadFile(file), "old");
    }
    EXPECT_EQ(ReadFile(file), "old") << "dropped without a commit";

    TReplacementFile replacement(file.string());
    replacement.WriteAt(0, "new!", 4);
    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    try {
        replacement.Commit();
        ADD_FAILURE() << "committed over a FIFO";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "Cannot write file \"" + file.string() + "\". Not a regular file");
    }
    EXPECT_TRUE(S_ISFIFO(Stat(file).st_mode));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary file left";
}
