#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <wcl/Exception.h>

#include "HexEditorTesting.h"
#include "KXHexEditor.h"

using namespace kxcontrol;

namespace {

constexpr std::int64_t kPage = 4096;
constexpr std::int64_t kHuge = std::int64_t{2} << 20;

// Bytes that differ from their neighbours and from a copy shifted by a page,
// so that a lost, repeated or misplaced page shows.
std::string Pattern(std::int64_t size, std::uint32_t seed = 1) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::uint32_t x = seed;
    for (char& c : bytes) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

// A file in the temporary folder, removed at the end of the test.
class TempFile {
public:
    explicit TempFile(std::string_view contents) {
        const char* dir = std::getenv("TMPDIR");
        path_ = std::string(dir && *dir ? dir : "/tmp") + "/kxloadXXXXXX";
        const int created = ::mkstemp(path_.data());
        EXPECT_GE(created, 0);
        ::close(created);
        Rewrite(contents);
        // Loads read through a read-only descriptor, as the host opens documents.
        fd_ = ::open(path_.c_str(), O_RDONLY);
        EXPECT_GE(fd_, 0);
    }
    ~TempFile() {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int Fd() const { return fd_; }
    const std::string& Path() const { return path_; }
    // Through a descriptor of its own, as another program would.
    void Rewrite(std::string_view contents) const {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC);
        ASSERT_GE(fd, 0);
        std::size_t done = 0;
        while (done < contents.size()) {
            const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
            ASSERT_GT(n, 0);
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
    }

private:
    std::string path_;
    int fd_ = -1;
};

std::string_view Bytes(const TKXHMemoryStream& data, std::int64_t from = 0) {
    return {reinterpret_cast<const char*>(data.Memory()) + from, static_cast<std::size_t>(data.Size() - from)};
}

bool AllZero(const std::uint8_t* p, std::int64_t count) {
    return std::all_of(p, p + count, [](std::uint8_t b) { return b == 0; });
}

}  // namespace

// Sizes on both sides of the page, huge page and read chunk boundaries: the
// stream holds exactly the file, starting at 0, with nothing behind it.
TEST(DataLoad, ContentsEqualTheFile) {
    for (std::int64_t size : {std::int64_t{0}, std::int64_t{1}, kPage - 1, kPage, kPage + 1, kHuge - 1, kHuge,
                              kHuge + 1, (std::int64_t{64} << 20) + 1}) {
        SCOPED_TRACE(size);
        const std::string bytes = Pattern(size);
        TempFile file(bytes);
        // The caller's offset is its own: the load neither needs nor moves it.
        ASSERT_EQ(::lseek(file.Fd(), 3, SEEK_SET), 3);

        TKXHMemoryStream data;
        data.SetSize(10);
        data.SetPosition(7);
        data.LoadFromFile(file.Fd(), file.Path());
        EXPECT_EQ(data.Size(), size);
        EXPECT_EQ(data.Position(), 0);
        EXPECT_GE(data.Capacity(), size);
        EXPECT_TRUE(Bytes(data) == bytes);
        EXPECT_EQ(::lseek(file.Fd(), 0, SEEK_CUR), 3);
        if (size > 0) {
            EXPECT_TRUE(AllZero(data.Memory() + size, data.Capacity() - size));
        }
    }
}

// The loaded bytes edit like any others, on a small file and one that takes huge pages.
TEST(DataLoad, LoadedDataStaysEditable) {
    for (std::int64_t size : {kPage + 5, kHuge + 5}) {
        SCOPED_TRACE(size);
        const std::string bytes = Pattern(size);
        TempFile file(bytes);
        TKXHMemoryStream data;
        data.LoadFromFile(file.Fd(), file.Path());
        std::string expected = bytes;

        // Overwrite inside.
        data.SetPosition(1);
        data.Write("AB", 2);
        expected.replace(1, 2, "AB");
        // Insert that grows past the reservation: bytes move up, new ones go in.
        const std::int64_t insert = data.Capacity() - size + kPage + 3;
        const std::int64_t at = size / 2;
        data.SetSize(size + insert);
        data.MoveBytes(at + insert, at, size - at);
        std::fill_n(data.PositionPointer(at), insert, std::uint8_t{'i'});
        expected.insert(static_cast<std::size_t>(at), static_cast<std::size_t>(insert), 'i');
        EXPECT_TRUE(Bytes(data) == expected);
        // Delete: the bytes after move down, the size shrinks.
        data.MoveBytes(at, at + insert, size - at);
        data.SetSize(size);
        expected.erase(static_cast<std::size_t>(at), static_cast<std::size_t>(insert));
        EXPECT_TRUE(Bytes(data) == expected);
        // Smaller, then larger again: what was cut off reads as zero.
        data.SetSize(size / 3);
        data.SetSize(size + kHuge);
        EXPECT_TRUE(Bytes(data).substr(0, static_cast<std::size_t>(size / 3)) == expected.substr(0, size / 3));
        EXPECT_TRUE(AllZero(data.Memory() + size / 3, data.Size() - size / 3));
    }
}

// The control edits a loaded document through its own steps; an insert at
// the start that reaches past the reservation keeps every byte.
class LoadedEditor : public kxtest::HexEditorTest {};

TEST_F(LoadedEditor, InsertsAndDeletesKeepEveryByte) {
    const std::string bytes = Pattern(kHuge + 1);
    TempFile file(bytes);
    editor->NewData(file.Path());
    editor->DataStorage().LoadFromFile(file.Fd(), file.Path());
    editor->UpdateRowCount();
    EXPECT_EQ(editor->RowCount(), (kHuge + 1 + 15) / 16 + 2);

    const std::int64_t insert = editor->DataStorage().Capacity() - editor->GetDataSize() + 1;
    const std::string added(static_cast<std::size_t>(insert), 'x');
    editor->InsertBuffer(added.data(), insert, 0, {}, false);
    EXPECT_EQ(editor->GetDataSize(), kHuge + 1 + insert);
    EXPECT_TRUE(Bytes(editor->DataStorage()) == added + bytes);

    editor->SetSelection(0, insert - 1);  // inclusive: the inserted bytes
    editor->DeleteSelection();
    EXPECT_TRUE(Bytes(editor->DataStorage()) == bytes);
}

// The size a file reports is only a hint: a file that holds more (procfs
// says 0) or less (sysfs says a page) than that is taken as it reads, with
// nothing after its end.
TEST(DataLoad, AFileIsTakenAsItReadsNotAsItsSizeSays) {
    for (const char* path : {"/proc/version", "/sys/devices/system/cpu/online"}) {
        SCOPED_TRACE(path);
        const int fd = ::open(path, O_RDONLY);
        if (fd < 0) GTEST_SKIP() << "no " << path;
        std::string expected;
        char block[512];
        for (ssize_t n; (n = ::read(fd, block, sizeof block)) > 0;) expected.append(block, static_cast<std::size_t>(n));
        ASSERT_FALSE(expected.empty());
        struct stat info {};
        ASSERT_EQ(::fstat(fd, &info), 0);
        ASSERT_NE(info.st_size, static_cast<off_t>(expected.size()));

        TKXHMemoryStream data;
        data.LoadFromFile(fd, path);
        ::close(fd);
        EXPECT_EQ(Bytes(data), expected);
        EXPECT_TRUE(AllZero(data.Memory() + data.Size(), data.Capacity() - data.Size()));
    }
}

// A load that fails raises the stream's error and keeps what the stream held.
TEST(DataLoad, AFailedLoadKeepsTheContents) {
    TempFile file("written only");
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    struct Case {
        const char* what;
        int fd;
    } const cases[] = {
        {"a folder", ::open("/tmp", O_RDONLY | O_DIRECTORY)},
        {"a write-only descriptor", ::open(file.Path().c_str(), O_WRONLY)},
        {"a pipe", pipeEnds[0]},
        {"no descriptor", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TKXHMemoryStream data;
        data.Write("kept", 4);
        data.SetPosition(2);
        try {
            data.LoadFromFile(c.fd, "where");
            ADD_FAILURE() << "no error";
        } catch (const wcl::EInOutError& e) {
            EXPECT_TRUE(e.Message().starts_with("Cannot read file \"where\". ")) << e.Message();
        }
        EXPECT_EQ(Bytes(data), "kept");
        EXPECT_EQ(data.Position(), 2);
        if (c.fd >= 0) ::close(c.fd);
    }
    ::close(pipeEnds[1]);
}

// The stream is a copy: a file rewritten, truncated or grown after the load
// changes nothing in it (a mapping of the file would show the new bytes, or
// fault on the pages the truncation removed).
TEST(DataLoad, LaterChangesToTheFileNeverReachTheStream) {
    const std::string bytes = Pattern(kHuge + kPage + 1);
    TempFile file(bytes);
    TKXHMemoryStream data;
    data.LoadFromFile(file.Fd(), file.Path());

    file.Rewrite(Pattern(kHuge + kPage + 1, 2));
    EXPECT_TRUE(Bytes(data) == bytes);
    file.Rewrite({});
    EXPECT_TRUE(Bytes(data) == bytes);
    file.Rewrite(Pattern(3 * kHuge, 3));
    EXPECT_EQ(data.Size(), kHuge + kPage + 1);
    EXPECT_TRUE(Bytes(data) == bytes);
}
