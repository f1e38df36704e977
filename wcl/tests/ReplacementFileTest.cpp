// The one writer that replaces a user's file, against every kind of thing a
// name can hold. Cases that need another user or a file size limit run in a
// child process; a device is made with mknod only when the test runs as root.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <wcl/Exception.h>
#include <wcl/RegularFile.h>

using namespace wcl;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

bool IsRoot() { return ::geteuid() == 0; }

void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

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
std::string Replace(const std::string& path, const std::string& bytes) {
    try {
        WriteFileReplacing(path, bytes);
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
};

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
        } else {
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit {4096, 4096};
            ready = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
        }
        const std::string result = ready ? Replace(path, bytes) : "child not set up";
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
        {"a name with a NUL byte",
         [](const fs::path& d) {
             WriteFile(d / "cut", "old");
             return (d / "cut").string() + std::string(1, '\0') + ".txt";
         },
         // The message shows the NUL escaped: a C string of it would end there.
         refusedToCreate((dir / "cut").string() + "\\x00.txt", "The name holds a NUL byte"),
         [](const fs::path& d) { EXPECT_EQ(ReadFile(d / "cut"), "old"); }},
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(target.what);
        if (target.rootOnly && !IsRoot()) continue;
        const std::string path = target.make(dir);
        EXPECT_EQ(ReplaceIn(target.runner, path, std::string(target.bytes, 'n')), target.expected);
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
