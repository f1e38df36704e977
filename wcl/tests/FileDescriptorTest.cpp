/*
 * Checks that a FileDescriptor has one owner at a time: a move hands the descriptor over and
 * empties the source, the last owner closes it, Release gives it up unclosed, and Reset closes it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>

#include <utility>

#include <wcl/FileDescriptor.h>

namespace {

// F_GETFD returns -1 on a descriptor that is not open, so this tells open from closed without
// changing it.
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

}  // namespace

TEST(FileDescriptor, ClosesOnceWhoeverHoldsItLast) {
    int raw = -1;
    {
        wcl::FileDescriptor outer;
        EXPECT_FALSE(outer);
        {
            wcl::FileDescriptor first(::open("/dev/null", O_RDONLY | O_CLOEXEC));
            ASSERT_TRUE(first);
            raw = first.get();
            wcl::FileDescriptor second(std::move(first));
            EXPECT_FALSE(first);
            outer = std::move(second);
        }
        EXPECT_TRUE(IsOpen(raw)) << "a moved-from owner closes nothing";
        EXPECT_EQ(outer.get(), raw);
    }
    EXPECT_FALSE(IsOpen(raw));

    wcl::FileDescriptor released(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    raw = released.Release();
    EXPECT_FALSE(released);
    EXPECT_TRUE(IsOpen(raw));
    wcl::FileDescriptor reset(raw);
    reset.Reset();
    EXPECT_FALSE(reset);
    EXPECT_FALSE(IsOpen(raw));
}
