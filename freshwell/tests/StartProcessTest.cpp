// Starting programs: the argument vector arrives as it was given.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "StartProcess.h"
#include "TestSupport.h"

namespace freshwell {
namespace {

// The probe appends one record per run to the file named by FRESHWELL_PROBE_FILE, which points
// into the scratch folder.
const std::string kProbe = ZQ_BIN_DIR "/freshwell_probe";

class StartProcessTest : public ::testing::Test {
 protected:
  testing::TScratchDir dir;
  testing::TScopedEnv probeFile{"FRESHWELL_PROBE_FILE", dir / "probe"};
};

TEST_F(StartProcessTest, ArgumentsTravelUnparsed) {
  // Texts that a shell would split, expand or run.
  const std::vector<std::string> args = {"a b", "\"quoted\"", "$(touch pwned)", ";", "", "*", "x\ty", "'"};
  testing::TScopedEnv installDir("kxfw_xt", "/opt/product/");
  const std::string folder = dir / "work";
  mkdir(folder.c_str(), 0700);
  // When it waits, the call returns the probe's exit code; the record holds the working folder,
  // then the value of kxfw_xt, then each argument unchanged, with no shell to split, expand or run
  // it.
  EXPECT_EQ(StartProcess(kProbe, args, folder, true), 0);
  const auto records = testing::ReadRecords(dir / "probe");
  ASSERT_EQ(records.size(), 1u);
  std::vector<std::string> expected = {folder, "/opt/product/"};
  expected.insert(expected.end(), args.begin(), args.end());
  EXPECT_EQ(records[0], expected);
  EXPECT_FALSE(testing::PathExists(folder + "/pwned"));
}

TEST_F(StartProcessTest, ExitCodesAndFailedStarts) {
  {
    testing::TScopedEnv exitCode("FRESHWELL_PROBE_EXIT", "3");
    EXPECT_EQ(StartProcess(kProbe, {}, "", true), 3);
  }
  // Without waiting the call returns 0 at once, so the records are polled until both runs have
  // written theirs.
  EXPECT_EQ(StartProcess(kProbe, {}, "", false), 0);
  EXPECT_EQ(testing::WaitForRecords(dir / "probe", 2).size(), 2u);
  // A missing file, a folder, an empty name, a missing working folder and a file without execute
  // permission all give kStartFailed.
  EXPECT_EQ(StartProcess(dir / "missing", {}, "", true), kStartFailed);
  EXPECT_EQ(StartProcess(dir.Path(), {}, "", false), kStartFailed);
  EXPECT_EQ(StartProcess("", {}, "", false), kStartFailed);
  EXPECT_EQ(StartProcess(kProbe, {}, dir / "no-such-folder", true), kStartFailed);
  testing::WriteFile(dir / "not-executable", "data");
  EXPECT_EQ(StartProcess(dir / "not-executable", {}, "", true), kStartFailed);
}

}  // namespace
}  // namespace freshwell
