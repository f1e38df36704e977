// The temporary folder test and removal: only a real folder directly in the
// temporary folder qualifies, and only regular files directly in it go.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TempFolder.h"
#include "TestSupport.h"

namespace freshwell {
namespace {

using testing::PathExists;
using testing::WriteFile;

class TempFolderTest : public ::testing::Test {
 protected:
  TempFolderTest() : temp(scratch / "temp"), outside(scratch / "outside"), tmpdir("TMPDIR", temp) {
    mkdir(temp.c_str(), 0700);
    mkdir(outside.c_str(), 0700);
    WriteFile(temp + "/canary", "temp");
    WriteFile(outside + "/canary", "outside");
  }

  std::string MakeDir(const std::string& path) {
    mkdir(path.c_str(), 0700);
    return path;
  }

  testing::TScratchDir scratch;
  const std::string temp;
  const std::string outside;
  testing::TScopedEnv tmpdir;
};

TEST_F(TempFolderTest, TempFolderPathFollowsTmpdir) {
  EXPECT_EQ(TempFolderPath(), temp);
  {
    testing::TScopedEnv slash("TMPDIR", temp + "//");
    EXPECT_EQ(TempFolderPath(), temp);
  }
  // The root cannot be the temporary folder: nothing in it is ever removed.
  symlink("/", (scratch / "root").c_str());
  for (const std::string& root : {std::string("/"), std::string("//"), scratch / "root", temp + "/../../../.."}) {
    testing::TScopedEnv rootFolder("TMPDIR", root);
    EXPECT_EQ(TempFolderPath(), "/tmp") << root;
  }
  testing::TScopedEnv empty("TMPDIR", "");
  EXPECT_EQ(TempFolderPath(), "/tmp");
}

TEST_F(TempFolderTest, OnlyAFolderDirectlyInTheTempFolderQualifies) {
  const std::string sub = MakeDir(temp + "/upd");
  MakeDir(sub + "/nested");
  WriteFile(temp + "/file", "");
  symlink(outside.c_str(), (temp + "/link").c_str());
  symlink(temp.c_str(), (scratch / "templink").c_str());
  struct Case {
    std::string dir;
    bool answer;
  };
  const std::vector<Case> cases = {
      {sub, true},
      {sub + "/", true},
      {temp + "//upd", true},
      {sub + "/.", false},
      {sub + "/..", false},
      {temp + "/./upd", false},
      {sub + "/../upd", false},
      {temp, false},
      {temp + "/", false},
      {sub + "/nested", false},
      {"upd", false},
      {temp + "/file", false},
      {temp + "/link", false},
      {temp + "/missing", false},
      {scratch / "templink/upd", false},  // reached through a link that TMPDIR does not name
      {outside, false},
      {"", false},
      {"/", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsTempSubdir(c.dir), c.answer) << c.dir;

  // The temporary folder may be named through a link: then both names count.
  testing::TScopedEnv linked("TMPDIR", scratch / "templink");
  EXPECT_TRUE(IsTempSubdir(scratch / "templink/upd"));
  EXPECT_TRUE(IsTempSubdir(sub));
  EXPECT_FALSE(IsTempSubdir(scratch / "templink/link"));
  // The root as temporary folder would make every top-level folder qualify.
  testing::TScopedEnv root("TMPDIR", "/");
  EXPECT_FALSE(IsTempSubdir("/tmp"));
}

TEST_F(TempFolderTest, RemovesOnlyRegularFilesDirectlyInside) {
  const std::string sub = MakeDir(temp + "/upd");
  WriteFile(sub + "/setup.bin", "setup");
  WriteFile(sub + "/freshwell.dat", "list");
  const std::string nested = MakeDir(sub + "/nested");
  WriteFile(nested + "/canary", "nested");
  symlink((outside + "/canary").c_str(), (sub + "/filelink").c_str());
  symlink(outside.c_str(), (sub + "/dirlink").c_str());

  RemoveTempDir(sub + "/");
  EXPECT_FALSE(PathExists(sub + "/setup.bin"));
  EXPECT_FALSE(PathExists(sub + "/freshwell.dat"));
  EXPECT_TRUE(PathExists(nested + "/canary"));
  EXPECT_TRUE(PathExists(sub + "/filelink"));
  EXPECT_TRUE(PathExists(outside + "/canary"));
  EXPECT_TRUE(PathExists(sub)) << "a folder that is not empty stays";

  const std::string clean = MakeDir(temp + "/clean");
  WriteFile(clean + "/a", "a");
  WriteFile(clean + "/b", "b");
  RemoveTempDir(clean);
  EXPECT_FALSE(PathExists(clean));
  EXPECT_TRUE(PathExists(temp + "/canary"));
}

TEST_F(TempFolderTest, PathsThroughDotsOrLinksRemoveNothing) {
  const std::string sub = MakeDir(temp + "/upd");
  WriteFile(sub + "/canary", "sub");
  symlink(outside.c_str(), (temp + "/link").c_str());
  symlink(temp.c_str(), (scratch / "templink").c_str());
  for (const std::string& dir :
       {sub + "/..", sub + "/../", sub + "/.", temp + "/./upd", temp + "/link", temp + "/link/", outside,
        scratch / "templink/upd", temp, std::string("/tmp/../") + temp.substr(5) + "/upd"}) {
    RemoveTempDir(dir);
    EXPECT_TRUE(PathExists(temp + "/canary")) << dir;
    EXPECT_TRUE(PathExists(sub + "/canary")) << dir;
    EXPECT_TRUE(PathExists(outside + "/canary")) << dir;
    EXPECT_TRUE(PathExists(temp + "/link")) << dir;
  }
}

// The system reads a name only up to a NUL, so a name that is checked as a
// whole and then opened may lead somewhere else: "T/..\0" to the parent of the
// temporary folder, "T/.\0x" to the temporary folder itself.
TEST_F(TempFolderTest, NamesWithNulOrControlBytesQualifyForNothing) {
  using namespace std::string_literals;
  const std::string sub = MakeDir(temp + "/upd");
  WriteFile(sub + "/canary", "sub");
  WriteFile(scratch / "canary", "parent of temp");
  const std::string odd = MakeDir(temp + "/up\x01d");
  WriteFile(odd + "/canary", "odd");
  const std::vector<std::string> dirs = {
      temp + "/..\0"s, temp + "/.\0x"s, sub + "\0"s, sub + "\0/../.."s, temp + "/\0upd"s, odd,
      temp + "/up\nd"s, sub + "\x7F"s,
  };
  for (const std::string& dir : dirs) {
    const std::string shown = ::testing::PrintToString(dir);
    EXPECT_FALSE(IsTempSubdir(dir)) << shown;
    RemoveTempDir(dir);
    for (const std::string& canary : {scratch / "canary", temp + "/canary", sub + "/canary", odd + "/canary",
                                      outside + "/canary"}) {
      EXPECT_TRUE(PathExists(canary)) << canary << " after " << shown;
    }
  }
}

TEST_F(TempFolderTest, OnlyTheUsersOwnFoldersQualify) {
  const std::string sub = MakeDir(temp + "/upd");
  WriteFile(sub + "/canary", "sub");
  EXPECT_TRUE(IsTempSubdir(sub));
  // Another user's folder: only root can make one here, so the test needs it.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
  ASSERT_EQ(chown(sub.c_str(), 65534, 65534), 0);
  EXPECT_FALSE(IsTempSubdir(sub));
  RemoveTempDir(sub);
  EXPECT_TRUE(PathExists(sub + "/canary"));
}

}  // namespace
}  // namespace freshwell
