// Paths from outside name anything: a FIFO, a device, a folder. Every reader
// of the window library refuses what is not a regular file before reading a
// byte, without blocking, and says which path it refused.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include <wcl/Bitmap.h>
#include <wcl/Exception.h>
#include <wcl/RegularFile.h>
#include <wcl/Resources.h>
#include <wcl/StringList.h>
#include <wcl/TextEscapes.h>

using namespace wcl;
namespace fs = std::filesystem;

namespace {

class SpecialFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "wcl-regular-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fifo = (dir / "fifo").string();
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        file = (dir / "file.txt").string();
        std::ofstream(file, std::ios::binary) << "one\ntwo\n";
    }
    void TearDown() override { fs::remove_all(dir); }

    // A socket bound in the folder: opening it fails with "No such device or
    // address", which is not why it is refused.
    std::string MakeSocket() {
        const std::string path = (dir / "sock").string();
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
        return path;
    }
    // A device node of no driver: opening it fails ("No such device or
    // address"), so a reader that opened before it asked would say so. Empty
    // where the process may not make device nodes.
    std::string MakeDevice() {
        const std::string path = (dir / "device").string();
        if (::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(0, 0)) != 0) return {};
        return path;
    }

    fs::path dir;
    std::string fifo;
    std::string file;
};

}  // namespace

TEST_F(SpecialFiles, OnlyRegularFilesOpen) {
    struct Case {
        std::string path;
        std::string reason;
        int code;
    };
    const std::string device = MakeDevice();
    if (device.empty()) std::cout << "device nodes are not tried: mknod is not permitted here\n";
    const Case cases[] = {
        {fifo, "Not a regular file", kNotRegularFileError},
        {"/dev/zero", "Not a regular file", kNotRegularFileError},
        {dir.string(), "Not a regular file", kNotRegularFileError},
        {MakeSocket(), "Not a regular file", kNotRegularFileError},
        {device, "Not a regular file", kNotRegularFileError},
        {(dir / "missing").string(), "No such file or directory", ENOENT},
        {file + std::string(1, '\0') + "x", "The name holds a NUL byte", EINVAL},
    };
    for (const auto& c : cases) {
        if (c.path.empty()) continue;
        std::string error;
        errno = 0;
        EXPECT_EQ(OpenRegularFile(c.path, O_RDONLY, error), -1) << c.path;
        EXPECT_EQ(errno, c.code) << c.path;
        EXPECT_EQ(error, "Cannot open file \"" + ShownName(c.path) + "\". " + c.reason);
        EXPECT_THROW(ReadRegularFile(c.path), EFOpenError) << c.path;
    }
    std::string error;
    int fd = OpenRegularFile(file, O_RDONLY, error);
    ASSERT_GE(fd, 0) << error;
    EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "blocking again once checked";
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    ::close(fd);
    EXPECT_EQ(ReadRegularFile(file), "one\ntwo\n");
}

TEST_F(SpecialFiles, LoadFromFileReadersAndLanguageModulesRefuseThem) {
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        TStringList lines;
        EXPECT_THROW(lines.LoadFromFile(path), EFOpenError) << path;
        TBitmap bitmap;
        EXPECT_THROW(bitmap.LoadFromFile(path), EFOpenError) << path;
        std::string error;
        EXPECT_EQ(LanguageModule::Load(path, &error), nullptr) << path;
        EXPECT_EQ(error, "Cannot open file \"" + path + "\". Not a regular file");
    }
    // A missing language module is no error: the library keeps its own texts.
    std::string error;
    EXPECT_EQ(LanguageModule::Load((dir / "missing.deu").string(), &error), nullptr);
    EXPECT_EQ(error, "");
    TStringList lines;
    lines.LoadFromFile(file);
    EXPECT_EQ(lines.Count(), 2);
}

TEST_F(SpecialFiles, AReplacedFileChangesWholeOrNotAtAll) {
    WriteFileReplacing(file, "new");
    EXPECT_EQ(ReadRegularFile(file), "new");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::owner_read, fs::perms::owner_read);
    // The refusal carries its reason as a code, so that a caller tells a
    // FIFO from a loop of links without looking at the name again.
    fs::create_directory(dir / "folder");
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    struct Case {
        std::string path;
        std::string reason;
        int code;
    };
    const Case cases[] = {
        {(dir / "missing" / "x").string(), "No such file or directory", ENOENT},
        // Cut at the NUL the name would be another file, "x-XXXXXX", made and replaced.
        {(dir / "x-XXXXXX").string() + std::string(1, '\0') + "y", "The name holds a NUL byte", EINVAL},
        {fifo, "Not a regular file", kNotRegularFileError},
        {(dir / "folder").string(), "Not a regular file", kNotRegularFileError},
        {(dir / "loop-a").string(), std::strerror(ELOOP), ELOOP},
    };
    for (const auto& c : cases) {
        try {
            WriteFileReplacing(c.path, "lost");
            ADD_FAILURE() << c.path;
        } catch (const EFCreateRefused& e) {
            EXPECT_EQ(e.Message(), "Cannot create file \"" + ShownName(c.path) + "\". " + c.reason);
            EXPECT_EQ(e.Code(), c.code) << c.path;
        }
    }
    EXPECT_FALSE(fs::exists(dir / "x-XXXXXX"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 5) << "no temporary file left";
}

// A chain of symbolic links is followed exactly as far as the system follows
// one (40 links) by every reader and writer: 39 and 40 reach the file at its
// end, 41 are too many. A chain that ends at a FIFO ends at no regular file,
// and one that ends at nothing yet makes the file there.
TEST_F(SpecialFiles, AChainOfLinksIsFollowedAsFarAsTheSystemFollowsOne) {
    // chain-N-END: N links, the last naming END.
    auto chain = [&](int links, const std::string& end) {
        const std::string prefix = "chain-" + std::to_string(links) + "-" + end + "-";
        std::string next = end;
        for (int i = links; i >= 1; --i) {
            const std::string name = prefix + std::to_string(i);
            fs::create_symlink(next, dir / name);
            next = name;
        }
        return (dir / next).string();
    };
    struct Case {
        int links;
        const char* end;  // "file.txt", "fifo" or a name that does not exist
        const char* reason;  // "" when read and written
    };
    const Case cases[] = {
        {39, "file.txt", ""},
        {40, "file.txt", ""},
        {41, "file.txt", "Too many levels of symbolic links"},
        {39, "fifo", "Not a regular file"},
        {40, "fifo", "Not a regular file"},
        {41, "fifo", "Too many levels of symbolic links"},
        {40, "made-40", ""},
        {41, "made-41", "Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        const std::string path = chain(c.links, c.end);
        SCOPED_TRACE(std::to_string(c.links) + " links to " + c.end);
        const bool exists = fs::exists(fs::symlink_status(dir / c.end));
        const bool toFile = std::string(c.end) == "file.txt";
        const std::string held = toFile ? ReadRegularFile(file) : "";
        const std::string reason = c.reason;
        if (exists) {
            std::string error;
            const int fd = OpenRegularFile(path, O_RDONLY, error);
            if (fd >= 0) ::close(fd);
            EXPECT_EQ(fd >= 0, reason.empty());
            EXPECT_EQ(error, reason.empty() ? "" : "Cannot open file \"" + path + "\". " + reason);
        }
        try {
            WriteFileReplacing(path, "new " + std::to_string(c.links));
            EXPECT_EQ(reason, "");
            EXPECT_EQ(ReadRegularFile((dir / c.end).string()), "new " + std::to_string(c.links));
            EXPECT_TRUE(fs::is_symlink(path)) << "the link stays";
        } catch (const EFCreateRefused& e) {
            EXPECT_EQ(e.Message(), "Cannot create file \"" + path + "\". " + reason);
        }
        if (!reason.empty() && toFile) {
            EXPECT_EQ(ReadRegularFile(file), held) << "refused, the file stays";
        }
    }
    EXPECT_FALSE(fs::exists(dir / "made-41"));
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_NE(entry.path().filename().string().rfind(".zq-", 0), 0u) << "left behind: " << entry.path();
}
