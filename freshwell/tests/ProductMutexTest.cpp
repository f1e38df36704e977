// The product's mutex: a lock file that the running product keeps locked.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ProductMutex.h"
#include "TestSupport.h"

namespace freshwell {
namespace {

// Points XDG_RUNTIME_DIR at a fresh scratch folder for each test, so lock paths land there and no
// test sees another's lock files.
class ProductMutexTest : public ::testing::Test {
 protected:
  testing::TScratchDir dir;
  testing::TScopedEnv runtime{"XDG_RUNTIME_DIR", dir.Path()};
};

TEST_F(ProductMutexTest, LockPathIsNamedFromTheMutexName) {
  EXPECT_EQ(MutexLockPath("ZamtQuorl_Running-1.6"), dir / "ZamtQuorl_Running-1.6.lock");
  // Backslash, space and slash become %5C, %20 and %2F, so the whole name stays one file name in
  // the folder and "../" cannot climb out; an empty name still gives ".lock".
  EXPECT_EQ(MutexLockPath("Global\\Zamt Quorl/../x"), dir / "Global%5CZamt%20Quorl%2F..%2Fx.lock");
  EXPECT_EQ(MutexLockPath(""), dir / ".lock");
  // A runtime folder that is not an absolute path is passed over for /tmp.
  testing::TScopedEnv relative("XDG_RUNTIME_DIR", "relative");
  EXPECT_EQ(MutexLockPath("m"), "/tmp/m.lock");
}

TEST_F(ProductMutexTest, HeldOnlyWhileSomeoneHoldsTheLock) {
  const std::string name = "Zamt Quorl";
  EXPECT_FALSE(IsMutexHeld(name)) << "no lock file";
  const std::string path = MutexLockPath(name);
  const int holder = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(holder, 0);
  // The file existing is not enough: it counts only while some descriptor holds a flock on it.
  EXPECT_FALSE(IsMutexHeld(name)) << "a lock file that nobody holds";
  ASSERT_EQ(flock(holder, LOCK_EX), 0);
  EXPECT_TRUE(IsMutexHeld(name));
  EXPECT_TRUE(IsMutexHeld(name)) << "probing must not take the lock over";
  ASSERT_EQ(flock(holder, LOCK_UN), 0);
  ASSERT_EQ(flock(holder, LOCK_SH), 0);
  EXPECT_TRUE(IsMutexHeld(name)) << "a shared holder counts too";
  close(holder);
  EXPECT_FALSE(IsMutexHeld(name));
}

TEST_F(ProductMutexTest, ALockFileThatCannotBeProbedCountsAsHeld) {
  // A link where the lock file belongs cannot be opened without following it.
  symlink("/dev/null", MutexLockPath("linked").c_str());
  EXPECT_TRUE(IsMutexHeld("linked"));
  if (geteuid() != 0) {
    const std::string path = MutexLockPath("denied");
    // Mode 0000 makes the file unopenable for anyone but root, whose access checks pass, hence the
    // geteuid guard.
    close(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0000));
    EXPECT_TRUE(IsMutexHeld("denied")) << "access denied";
  }
}

}  // namespace
}  // namespace freshwell
