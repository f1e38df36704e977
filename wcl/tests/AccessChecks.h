#pragma once

// Files with a POSIX ACL, made by the tests themselves (the ACL is an
// extended attribute), and the checks that who may use such a file is as it
// was: the writers of every module must keep it. The checks by opening the
// file as another user run only as root.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>

namespace access_checks {

namespace fs = std::filesystem;

inline bool IsRoot() { return ::geteuid() == 0; }

constexpr uid_t kNobody = 65534;
// The owner and group that an ACL file gets when the test runs as root, and a
// user of that group who is not named in the ACL.
constexpr uid_t kOwner = 4242;
constexpr gid_t kOwningGroup = 4243;
constexpr uid_t kGroupMember = 4244;

// An ACL as its attribute holds it: version 2, then tag, permissions and id
// of each entry, little-endian, the entries in the order of their tags.
enum AclTag : std::uint16_t { UserObj = 1, User = 2, GroupObj = 4, Mask = 0x10, Other = 0x20 };
struct AclEntry {
    AclTag tag;
    std::uint16_t permissions;  // 4 read, 2 write, 1 execute
    std::uint32_t id = 0xFFFFFFFF;
};

inline std::string Acl(std::initializer_list<AclEntry> entries) {
    std::string value;
    auto put = [&](std::uint32_t number, int bytes) {
        for (int i = 0; i < bytes; ++i) value += static_cast<char>((number >> (8 * i)) & 0xFF);
    };
    put(2, 4);
    for (const AclEntry& entry : entries) {
        put(entry.tag, 2);
        put(entry.permissions, 2);
        put(entry.id, 4);
    }
    return value;
}

// Owner rw-, the named user nobody rw-, owning group ---, mask rw-, others ---:
// mode 0660, yet the owning group may not even read.
inline const std::string kSharedWithNobody =
    Acl({{UserObj, 6}, {User, 6, kNobody}, {GroupObj, 0}, {Mask, 6}, {Other, 0}});

// The value of an attribute of path; nullopt when it has none of the name.
inline std::optional<std::string> Attribute(const fs::path& path, const char* name) {
    std::string value(4096, '\0');
    const ssize_t n = ::getxattr(path.c_str(), name, value.data(), value.size());
    if (n < 0) return std::nullopt;
    value.resize(static_cast<std::size_t>(n));
    return value;
}

inline void SetAttribute(const fs::path& path, const char* name, const std::string& value) {
    EXPECT_EQ(::setxattr(path.c_str(), name, value.data(), value.size(), 0), 0)
        << name << " on " << path << ": " << std::strerror(errno);
}

// 0 when a process of uid and gid (and no other group) may open path with
// flags, else the system's error. Root only.
inline int OpenAs(const fs::path& path, uid_t uid, gid_t gid, int flags) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(255);
        const int fd = ::open(path.c_str(), flags);
        ::_exit(fd >= 0 ? 0 : errno);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

// The file has the ACL shared with nobody, and it works: the named user may
// write it, a member of the owning group may not read it.
inline void ExpectSharedWithNobody(const fs::path& path) {
    EXPECT_EQ(Attribute(path, "system.posix_acl_access"), kSharedWithNobody) << path;
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    EXPECT_EQ(info.st_mode & 07777, 0660u) << path;
    if (!IsRoot()) return;
    EXPECT_EQ(info.st_uid, kOwner) << path;
    EXPECT_EQ(info.st_gid, kOwningGroup) << path;
    EXPECT_EQ(OpenAs(path, kNobody, kNobody, O_RDWR), 0) << "the named user keeps access to " << path;
    EXPECT_EQ(OpenAs(path, kGroupMember, kOwningGroup, O_RDONLY), EACCES)
        << "the owning group gains none on " << path;
}

// Gives path (an existing file) the ACL shared with nobody and a user
// attribute; as root its owner becomes kOwner and its group kOwningGroup.
inline void ShareWithNobody(const fs::path& path) {
    ::chmod(path.c_str(), 0660);
    if (IsRoot()) {
        EXPECT_EQ(::chown(path.c_str(), kOwner, kOwningGroup), 0);
    }
    SetAttribute(path, "system.posix_acl_access", kSharedWithNobody);
    SetAttribute(path, "user.origin", "made by the test");
}

// Whether the file system of dir takes an ACL.
inline bool TakesAcls(const fs::path& dir) {
    const fs::path probe = dir / "acl-probe";
    std::ofstream{probe};
    const bool takes = ::setxattr(probe.c_str(), "system.posix_acl_access", kSharedWithNobody.data(),
                                  kSharedWithNobody.size(), 0) == 0;
    fs::remove(probe);
    return takes;
}

}  // namespace access_checks
