// The start-up relay, run as real processes: each stage's exit code and the
// argument vector of the stage it starts (read from the trace that every start
// of freshwell writes with $FRESHWELL_TRACE_FILE set).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <csignal>
#include <sys/wait.h>
#include <algorithm>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <wcl/TextEscapes.h>

#include "TestSigning.h"
#include "TestSupport.h"

extern char** environ;

namespace freshwell {
namespace {

using testing::TRecord;

const std::string kFreshwell = ZQ_BIN_DIR "/freshwell";
const std::string kProbe = ZQ_BIN_DIR "/freshwell_probe";

class RelayTest : public ::testing::Test {
 protected:
  RelayTest() {
    mkdir(temp.c_str(), 0700);
    mkdir(product.c_str(), 0700);
    // The window stages at the ends of the chains find no update server (the port
    // has no listener): their search fails at once and they end.
    testing::WriteFile(scratch / "freshwell.ini",
                       "[Freshwell]\nUpdateServer=http://127.0.0.1:1/\nPublicKey=" + testing::TestKeyHex() + "\n");
  }

  // Runs freshwell and waits for it and for every stage that it starts.
  int Run(const std::vector<std::string>& args, const std::string& dir = "") {
    testing::TProgramRun run(kFreshwell, args, dir);
    const int exitCode = run.Finish();
    output = run.Output();
    return exitCode;
  }
  // Starts Exe (freshwell by default) with Args without waiting; the process id.
  // Its input is no terminal, whatever the test's is: the stages do not wait.
  static int Start(const std::vector<std::string>& args, const std::string& exe = kFreshwell) {
    std::vector<char*> argv = testing::ArgumentVector(exe, args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }
  std::vector<TRecord> Trace(std::size_t count) { return testing::WaitForRecords(scratch / "trace", count); }
  std::vector<TRecord> Probes(std::size_t count) { return testing::WaitForRecords(scratch / "probe", count); }

  // A temporary directory of a self-update with its hand-off list; answers the
  // list's path. The eighth line signs the setup (the bytes of Signed when given).
  std::string MakeHandOff(const std::string& setup, const std::string& installed, std::size_t lines = 8,
                          const std::string& name = "1A2B3C4D", const std::string& signedBytes = "") {
    const std::string folder = temp + "/" + name;
    mkdir(folder.c_str(), 0700);
    testing::WriteFile(folder + "/freshwell", "copy of the program");
    testing::WriteFile(folder + "/setup.bin", "setup");
    const std::string signature =
        testing::SignatureHexOf(signedBytes.empty() ? testing::ReadFile(setup) : signedBytes);
    const std::vector<std::string> values = {setup,  installed, folder + "/", "Zamt Quorl 1.6 English", "1.6.2",
                                             "Zamt \"Quorl\" Mutex", product, signature};
    std::string list;
    for (std::size_t i = 0; i < lines; ++i) list += values[i] + "\r\n";
    testing::WriteFile(folder + "/freshwell.dat", list);
    return folder + "/freshwell.dat";
  }

  testing::TScratchDir scratch;
  const std::string temp = scratch / "temp";
  const std::string product = scratch / "product dir";
  std::string output;
  testing::TScopedEnv settings{"FRESHWELL_SETTINGS", scratch / "freshwell.ini"};
  testing::TScopedEnv pause{"FRESHWELL_PAUSE_MS", "0"};
  testing::TScopedEnv trace{"FRESHWELL_TRACE_FILE", scratch / "trace"};
  testing::TScopedEnv probe{"FRESHWELL_PROBE_FILE", scratch / "probe"};
  testing::TScopedEnv tmpdir{"TMPDIR", temp};
};

TEST_F(RelayTest, WrongArgumentCountsAndUnknownSwitches) {
  struct Case {
    std::string name;
    std::size_t args;
    int wrongCount;
  };
  const std::vector<Case> switches = {
      {"/u", 4, 1},   {"/1u", 5, 3},  {"/2u", 5, 5},  {"/3u", 5, 7},  {"/x", 2, 8},
      {"/1x", 2, 10}, {"/2x", 2, 12}, {"/3x", 2, 14}, {"/c", 2, 18},  {"/1c", 2, 21},
      {"/2c", 2, 24}, {"/U", 5, 1},   {"/1U", 5, 3},  {"/2U", 5, 5},  {"/3U", 5, 7},
  };
  // Started all at once and then awaited: the stages do not touch each other.
  std::vector<std::pair<std::vector<std::string>, int>> runs;
  for (const Case& c : switches) {
    for (const std::size_t count : {std::size_t{1}, c.args - 1, c.args + 1}) {
      if (count == c.args) continue;
      std::vector<std::string> args = {c.name};
      while (args.size() < count) args.push_back("\"arg " + std::to_string(args.size()) + "\"");
      runs.emplace_back(args, c.wrongCount);
    }
  }
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"/X", "list"}, {"/4u", "a", "b", "c"}, {"u", "a", "b", "c"}, {"/u ", "a", "b", "c"}, {""}}) {
    runs.emplace_back(args, 100);
  }
  std::vector<int> pids;
  for (const auto& [args, expected] : runs) pids.push_back(Start(args));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(testing::WaitForExit(pids[i]), runs[i].second) << ::testing::PrintToString(runs[i].first);
  }
  // Only the stages themselves ran: none started another.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(testing::ReadRecords(scratch / "trace").size(), runs.size());
}

TEST_F(RelayTest, HostStartRelaysToTheWindowWithTheCurrentFolder) {
  const std::vector<std::string> given = {"Zamt \"Quorl\" 1.6 English", "1.6.2", "Zamt;Quorl $(Mutex)"};
  std::vector<std::string> args = {"/u"};
  args.insert(args.end(), given.begin(), given.end());
  EXPECT_EQ(Run(args, product), 0);
  const auto records = Trace(4);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0], (TRecord{product, "/u", given[0], given[1], given[2]}));
  EXPECT_EQ(records[1], (TRecord{product, "/1u", given[0], given[1], given[2], product}));
  EXPECT_EQ(records[2], (TRecord{product, "/2u", given[0], given[1], given[2], product}));
  EXPECT_EQ(records[3], (TRecord{product, "/3u", given[0], given[1], given[2], product}));
}

TEST_F(RelayTest, WindowStagesRunTheWindow) {
  for (const std::string stage : {"/3u", "/3U"}) {
    // "/3u" searches when its user starts it, "/3U" by itself; both end with the window.
    EXPECT_EQ(Run({stage, "P", "V", "M", "D"}), 0);
    EXPECT_NE(output.find("korvat Freshwell: P\nStatus: Waiting...\nStatus: Connecting to internet...\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("[Error] Internet Error:\n"), std::string::npos) << output;
  }
}

TEST_F(RelayTest, SelfUpdateChainRunsSetupCleansUpAndRestartsInAutoMode) {
  const std::string list = MakeHandOff(kProbe, kFreshwell);
  const std::string folder = temp + "/1A2B3C4D";
  EXPECT_EQ(Run({"/x", list}), 0);
  const auto records = Trace(11);
  ASSERT_EQ(records.size(), 11u);
  const std::vector<std::string> listStages = {"/x", "/1x", "/2x", "/3x", "/c", "/1c", "/2c"};
  for (std::size_t i = 0; i < listStages.size(); ++i) {
    EXPECT_EQ(std::vector<std::string>(records[i].begin() + 1, records[i].end()),
              (std::vector<std::string>{listStages[i], list}));
  }
  const std::vector<std::string> autoStages = {"/U", "/1U", "/2U", "/3U"};
  for (std::size_t i = 0; i < autoStages.size(); ++i) {
    EXPECT_EQ(std::vector<std::string>(records[7 + i].begin() + 1, records[7 + i].end()),
              (std::vector<std::string>{autoStages[i], "Zamt Quorl 1.6 English", "1.6.2", "Zamt \"Quorl\" Mutex",
                                        product}));
  }
  // The setup ran once, without arguments; "/2c" removed the temporary directory before "/U".
  const auto probes = Probes(1);
  ASSERT_EQ(probes.size(), 1u);
  EXPECT_EQ(probes[0].size(), 2u);
  EXPECT_FALSE(testing::PathExists(folder));
}

TEST_F(RelayTest, SetupStageFailures) {
  // The list is missing.
  EXPECT_EQ(Run({"/3x", temp + "/missing.dat"}), 15);
  // The setup cannot start, or ends with an exit code other than 0: "/c" is not started.
  EXPECT_EQ(Run({"/3x", MakeHandOff(scratch / "no-setup", kFreshwell)}), 16);
  {
    testing::TScopedEnv failing("FRESHWELL_PROBE_EXIT", "1");
    EXPECT_EQ(Run({"/3x", MakeHandOff(kProbe, kFreshwell)}), 16);
  }
  EXPECT_EQ(Probes(1).size(), 1u);
  // The installed program cannot start.
  EXPECT_EQ(Run({"/3x", MakeHandOff(kProbe, scratch / "not-installed")}), 17);
  EXPECT_EQ(Probes(2).size(), 2u);
  // A list of one line: nothing signs the setup, which does not run.
  EXPECT_EQ(Run({"/3x", MakeHandOff(kProbe, kFreshwell, 1)}), 16);
  // A setup that is not the one signed, and a list of seven lines, do not run either.
  EXPECT_EQ(Run({"/3x", MakeHandOff(kProbe, kFreshwell, 8, "1A2B3C4D", "another setup")}), 16);
  EXPECT_EQ(Run({"/3x", MakeHandOff(kProbe, kFreshwell, 7)}), 16);
  EXPECT_EQ(Probes(2).size(), 2u);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  for (const TRecord& record : testing::ReadRecords(scratch / "trace")) EXPECT_EQ(record[1], "/3x");
  EXPECT_TRUE(testing::PathExists(temp + "/1A2B3C4D/setup.bin")) << "nothing is undone";
}

TEST_F(RelayTest, ListStagesNeedTheList) {
  EXPECT_EQ(Run({"/c", temp + "/missing.dat"}), 19);
  EXPECT_EQ(Run({"/1c", temp + "/missing.dat"}), 22);
  EXPECT_EQ(Run({"/2c", temp + "/missing.dat"}), 25);
  // A folder is no list.
  EXPECT_EQ(Run({"/c", temp}), 19);
  // Six lines: "/2c" removes nothing and starts nothing.
  const std::string list = MakeHandOff(kProbe, kFreshwell, 6);
  EXPECT_EQ(Run({"/2c", list}), 26);
  EXPECT_TRUE(testing::PathExists(list));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(testing::ReadRecords(scratch / "trace").size(), 5u);
}

TEST_F(RelayTest, CleanupLeavesAFolderOutsideTheTempFolderAlone) {
  // The same list, but the temporary folder is not the one the list's folder lies in.
  const std::string list = MakeHandOff(kProbe, kFreshwell);
  testing::TScopedEnv otherTemp("TMPDIR", scratch.Path());
  EXPECT_EQ(Run({"/2c", list}), 0);
  const auto records = Trace(5);
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[4][1], "/3U");
  EXPECT_TRUE(testing::PathExists(list));
  EXPECT_TRUE(testing::PathExists(temp + "/1A2B3C4D/setup.bin"));
}

// The system reads a path only up to a NUL: a list line "T/..\0" would name the
// parent of the temporary folder once it is opened. A list with a NUL or another
// control byte in any of its paths is refused as a whole, like a list that
// cannot be read: nothing is removed, nothing started.
TEST_F(RelayTest, ListsWithControlBytesInPathsAreRefused) {
  using namespace std::string_literals;
  const std::string folder = temp + "/1A2B3C4D";
  struct Case {
    std::string stage;
    std::size_t line;  // from 0
    std::string value;
    int exitCode;
  };
  const std::vector<Case> cases = {
      {"/2c", 2, temp + "/..\0"s, 25},
      {"/2c", 2, temp + "/.\0x"s, 25},
      {"/2c", 2, folder + "/\0"s, 25},
      {"/2c", 2, folder + "\x01/"s, 25},
      {"/2c", 6, product + "\0/x"s, 25},
      {"/3x", 0, kProbe + "\0"s, 15},
      {"/3x", 1, kFreshwell + "\x1b"s, 15},
  };
  testing::WriteFile(scratch / "canary", "parent of the temporary folder");
  testing::WriteFile(temp + "/canary", "temporary folder");
  for (const Case& c : cases) {
    const std::string shown = c.stage + " " + ::testing::PrintToString(c.value);
    const std::string list = MakeHandOff(kProbe, kFreshwell);
    std::string text = testing::ReadFile(list);
    std::size_t start = 0;
    for (std::size_t i = 0; i < c.line; ++i) start = text.find("\r\n", start) + 2;
    text.replace(start, text.find("\r\n", start) - start, c.value);
    testing::WriteFile(list, text);
    EXPECT_EQ(Run({c.stage, list}), c.exitCode) << shown;
    for (const std::string& canary : {scratch / "canary", temp + "/canary", folder + "/setup.bin", list}) {
      EXPECT_TRUE(testing::PathExists(canary)) << canary << " after " << shown;
    }
  }
  // Command-line arguments that name paths: the list, the product's folder.
  EXPECT_EQ(Run({"/c", MakeHandOff(kProbe, kFreshwell) + "\t"}), 19);
  EXPECT_EQ(Run({"/x", MakeHandOff(kProbe, kFreshwell) + "\x1b"}), 9);
  EXPECT_EQ(Run({"/2U", "P", "V", "M", product + "\x7f"}), 6);
  EXPECT_EQ(Run({"--answers", scratch / "answers\x01", "/3u", "P", "V", "M", product}), 100);
  EXPECT_NE(output.find("--answers " + scratch / "answers\\x01: "), std::string::npos) << output;
  // An answers file that is a device would be read for ever without an answer.
  EXPECT_EQ(Run({"--answers", "/dev/zero", "/3u", "P", "V", "M", product}), 100);
  EXPECT_NE(output.find("--answers /dev/zero: Cannot open file \"/dev/zero\". Not a regular file"), std::string::npos)
      << output;
  EXPECT_TRUE(testing::ReadRecords(scratch / "probe").empty()) << "no setup ran";
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(testing::ReadRecords(scratch / "trace").size(), cases.size() + 5) << "no stage started another";
}

// An answers file that cannot give an answer is refused before anything
// starts, whether the option or the environment names it: a device (read for
// ever, or at once at its end), a folder, a name that leads nowhere. Each
// message names the path and why. A file and a pipe (fed as the questions
// come) are taken; the pipe is not opened, so nothing waits for a writer.
TEST_F(RelayTest, AnAnswersFileThatCannotAnswerIsRefusedByOptionAndVariable) {
  const std::string folder = scratch / "answers folder";
  mkdir(folder.c_str(), 0700);
  const std::string missing = scratch / "no such answers";
  const std::string file = scratch / "answers";
  testing::WriteFile(file, "Yes\n");
  const std::string fifo = scratch / "answers pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path, reason;  // reason empty: the path is taken
  };
  const Case cases[] = {
      {"/dev/null", "Cannot open file \"/dev/null\". Not a regular file"},
      {folder, "Cannot open file \"" + folder + "\". Not a regular file"},
      {missing, "Cannot open file \"" + missing + "\". No such file or directory"},
      // (No LF: the trace of the starts takes a line for each start.)
      {scratch / "answers\r\x1b", "the path holds a control character"},
      {file, ""},
      {fifo, ""},
  };
  std::size_t starts = testing::ReadRecords(scratch / "trace").size();
  for (const Case& c : cases) {
    for (const bool byVariable : {false, true}) {
      const std::string shown = (byVariable ? "FRESHWELL_ANSWERS=" : "--answers ") + wcl::ShownName(c.path);
      // Taken, the path lets the relay go on: "/x" without its list then ends at once.
      std::vector<std::string> args = {"/u", "P", "V", "M"};
      if (c.reason.empty()) args = {"/x"};
      if (!byVariable) args.insert(args.begin(), {"--answers", c.path});
      testing::TScopedEnv variable{"FRESHWELL_ANSWERS", byVariable ? c.path : ""};
      const int exitCode = Run(args);
      starts += 1;
      if (c.reason.empty()) {
        EXPECT_EQ(exitCode, 8) << shown << ": " << output;
        EXPECT_EQ(output.find(shown), std::string::npos) << shown << ": " << output;
        continue;
      }
      EXPECT_EQ(exitCode, 100) << shown;
      EXPECT_NE(output.find("freshwell: " + shown + ": " + c.reason + "\n"), std::string::npos)
          << shown << ": " << output;
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(testing::ReadRecords(scratch / "trace").size(), starts) << "no stage started another";
}

// A start as a person types it: standard output and error output apart.
struct TSplitRun {
  int exitCode;
  std::string out, err;
};

TSplitRun RunSplit(const std::vector<std::string>& args, const testing::TScratchDir& scratch,
                   const std::string& exe = kFreshwell) {
  const std::string out = scratch / "stdout";
  const std::string err = scratch / "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv = testing::ArgumentVector(exe, args);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  const int exitCode = testing::WaitForExit(pid);
  return {exitCode, testing::ReadFile(out), testing::ReadFile(err)};
}

// Wrong usage keeps the relay's exit code (the host reads it) and says what
// was wrong, with the usage, on the error output; --help prints the usage on
// standard output and succeeds.
TEST_F(RelayTest, WrongUsageIsExplainedAndHelpIsShown) {
  const std::string answers = scratch / "answers";
  testing::WriteFile(answers, "Yes\n");
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string problem;  // empty: --help
  };
  const std::vector<Case> cases = {
      {{"--help"}, 0, ""},
      {{"--answers", answers, "--help"}, 0, ""},
      {{"/u", "P", "V", "M", "--answers", answers}, 1, "/u takes 3 arguments, not 5 (options come before the switch)"},
      {{"/u", "P", "V"}, 1, "/u takes 3 arguments, not 2"},
      {{"/x"}, 8, "/x takes 1 argument, not 0"},
      {{"--verbose", "/u", "P", "V", "M"}, 100, "unknown option --verbose"},
      {{"-h"}, 100, "unknown option -h"},
      {{"/X", "list"}, 100, "unknown switch /X"},
      {{"/u\n", "P", "V", "M"}, 100, "unknown switch /u\\n"},
      {{}, 100, "no switch given"},
  };
  for (const Case& c : cases) {
    const TSplitRun run = RunSplit(c.args, scratch);
    const std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << shown;
    if (c.problem.empty()) {
      EXPECT_EQ(run.out.rfind("Usage: freshwell [--answers FILE] [--snapshots DIR] /u PRODUCT VERSION MUTEX\n", 0), 0u)
          << shown << ": " << run.out;
      EXPECT_EQ(run.err, "") << shown;
    } else {
      EXPECT_EQ(run.out, "") << shown;
      EXPECT_EQ(run.err.rfind("freshwell: " + c.problem + "\nUsage: freshwell [--answers FILE]", 0), 0u)
          << shown << ": " << run.err;
    }
  }
  // A start that the relay takes says nothing.
  const TSplitRun taken = RunSplit({"/c", scratch / "no list"}, scratch);
  EXPECT_EQ(taken.exitCode, 19);
  EXPECT_EQ(taken.out + taken.err, "");
}

// A relative path of an option is taken from the current folder. When that
// folder is gone, the start is refused: the path would otherwise be taken from
// the root (pictures written to "/pics", answers read from "/answers").
TEST_F(RelayTest, RelativeOptionPathsNeedACurrentFolder) {
  const std::string gone = scratch / "gone";
  // A name of this run alone: where it would land without the check, at the root.
  const std::string relative = "freshwell-test-" + std::to_string(getpid());
  for (const std::string option : {"--snapshots", "--answers"}) {
    mkdir(gone.c_str(), 0700);
    // The shell removes its folder, then becomes freshwell in it.
    const TSplitRun run = RunSplit({"-c", "cd \"$0\" && rmdir \"$0\" && exec \"$@\"", gone, kFreshwell, option,
                                    relative, "/3u", "P", "V", "M", scratch.Path()},
                                   scratch, "/bin/sh");
    const bool atTheRoot = testing::PathExists("/" + relative);
    if (atTheRoot) std::filesystem::remove_all("/" + relative);
    EXPECT_FALSE(atTheRoot) << option;
    EXPECT_EQ(run.exitCode, 100) << option << ": " << run.err;
    EXPECT_EQ(run.err.rfind("freshwell: " + option + " " + relative +
                                ": a relative path, but the current folder cannot be told (No such file or "
                                "directory)\n",
                            0),
              0u)
        << run.err;
    EXPECT_EQ(run.out, "") << option;
  }
}

// The environment's settings file and the count of answers taken are refused
// when they cannot be what they say, before any stage starts: a settings file
// that is not there would send the run to the built-in update server, a count
// that is no count would read the answers from their start again.
TEST_F(RelayTest, UnusableSettingsFileOrAnswerCountFromTheEnvironmentIsRefused) {
  const std::string missing = scratch / "freshwel.ini";
  const std::string folder = scratch / "settings folder";
  mkdir(folder.c_str(), 0700);
  struct Case {
    std::string variable, value, reason;  // reason empty: taken
  };
  const std::vector<Case> cases = {
      {"FRESHWELL_SETTINGS", missing, "Cannot open file \"" + missing + "\". No such file or directory"},
      {"FRESHWELL_SETTINGS", folder, "Cannot open file \"" + folder + "\". Not a regular file"},
      {"FRESHWELL_SETTINGS", "/dev/null", "Cannot open file \"/dev/null\". Not a regular file"},
      {"FRESHWELL_SETTINGS", scratch / "freshwell.ini", ""},
      {"FRESHWELL_ANSWERS_USED", "-1", "not a count of answers (a whole number from 0)"},
      {"FRESHWELL_ANSWERS_USED", "abc", "not a count of answers (a whole number from 0)"},
      {"FRESHWELL_ANSWERS_USED", "2 ", "not a count of answers (a whole number from 0)"},
      {"FRESHWELL_ANSWERS_USED", "99999999999999999999999", "not a count of answers (a whole number from 0)"},
      {"FRESHWELL_ANSWERS_USED", "2", ""},
  };
  for (const Case& c : cases) {
    testing::TScopedEnv variable{c.variable, c.value};
    const std::size_t starts = testing::ReadRecords(scratch / "trace").size();
    // Taken, the start goes on: "/c" without its list then ends with 19.
    const TSplitRun run = RunSplit(c.reason.empty() ? std::vector<std::string>{"/c", scratch / "no list"}
                                                    : std::vector<std::string>{"/u", "P", "V", "M"},
                                   scratch);
    if (c.reason.empty()) {
      EXPECT_EQ(run.exitCode, 19) << c.variable << "=" << c.value << ": " << run.err;
      EXPECT_EQ(run.err, "") << c.variable << "=" << c.value;
      continue;
    }
    EXPECT_EQ(run.exitCode, 100) << c.variable << "=" << c.value;
    EXPECT_EQ(run.err, "freshwell: " + c.variable + "=" + c.value + ": " + c.reason + "\n");
    EXPECT_EQ(testing::ReadRecords(scratch / "trace").size(), starts + 1) << "nothing started";
  }
}

// A file of /proc; empty when the process has gone meanwhile.
std::string ProcFile(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (ssize_t count; (count = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, count);
  close(fd);
  return text;
}

// The processes whose arguments (after the program's name) are Args.
std::vector<int> ProcessesWith(const std::vector<std::string>& args) {
  std::vector<int> pids;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string text = ProcFile(entry.path() / "cmdline");
    std::vector<std::string> parts;
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find('\0', start);
      parts.push_back(text.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    if (parts.size() == args.size() + 1 && std::equal(args.begin(), args.end(), parts.begin() + 1)) {
      pids.push_back(std::stoi(name));
    }
  }
  return pids;
}

// A line of /proc/PID/status, "" when the process is gone.
std::string StatusLine(int pid, const std::string& key) {
  std::istringstream file(ProcFile("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind(key + ":", 0) == 0) return line.substr(key.size() + 1);
  }
  return "";
}

bool CatchesSignal(int pid, int signal) {
  const std::string mask = StatusLine(pid, "SigCgt");
  return !mask.empty() && ((std::stoull(mask, nullptr, 16) >> (signal - 1)) & 1) != 0;
}

bool Ended(int pid) {
  const std::string state = StatusLine(pid, "State");
  return state.empty() || state.find('Z') != std::string::npos;
}

// Polls Condition until it holds, at most two minutes (a guard against a hang,
// not a measure of time): whether it held.
template <class F>
bool Eventually(F condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A signal that reaches any stage of the self-update's hand-off (SIGTERM sent
// to it, or to "/3x" while the updater setup runs) ends the chain there, and
// the temporary folder with the copy of the program, the hand-off list and the
// setup goes. Each start writes its line of the trace into a pipe that the test
// reads: until then the stage waits, so the signal reaches it at a known point.
TEST_F(RelayTest, ASignalAtAnyStageOfTheHandOffRemovesWhatTheRunSaved) {
  const std::vector<std::string> chain = {"/x", "/1x", "/2x", "/3x", "/c", "/1c", "/2c"};
  // An updater setup that waits until it is let go.
  const std::string release = scratch / "setup release";
  ASSERT_EQ(mkfifo(release.c_str(), 0600), 0);
  const std::string waitingSetup = scratch / "waiting-setup.sh";
  testing::WriteFile(waitingSetup, "#!/bin/sh\nread line <'" + release + "'\nexit 0\n");
  chmod(waitingSetup.c_str(), 0700);
  struct Case {
    std::size_t stage;       // index in the chain of the stage that the signal reaches
    bool whileSetupRuns;     // "/3x" only: while the setup runs rather than at the start
  };
  std::vector<Case> cases;
  for (std::size_t i = 0; i < chain.size(); ++i) cases.push_back({i, false});
  cases.push_back({3, true});
  int number = 0;
  for (const Case& c : cases) {
    const std::string name = "hand-off " + std::to_string(++number);
    const std::string shown = chain[c.stage] + (c.whileSetupRuns ? " while the setup runs" : "");
    const std::string list = MakeHandOff(c.whileSetupRuns ? waitingSetup : kProbe, kFreshwell, 8, name);
    const std::string folder = temp + "/" + name;
    const std::string fifo = scratch / ("trace " + std::to_string(number));
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    testing::TScopedEnv traceToPipe{"FRESHWELL_TRACE_FILE", fifo};
    const int first = Start({"/x", list});
    for (std::size_t i = 0; i <= c.stage; ++i) {
      int pid = first;
      if (i > 0) {
        ASSERT_TRUE(Eventually([&] { return ProcessesWith({chain[i], list}).size() == 1; })) << shown << ": " << chain[i];
        pid = ProcessesWith({chain[i], list})[0];
      }
      if (i == c.stage && !c.whileSetupRuns) {
        ASSERT_TRUE(Eventually([&] { return CatchesSignal(pid, SIGTERM); })) << shown;
        kill(pid, SIGTERM);
      }
      // Reading its line of the trace lets the stage go on.
      const int reader = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(reader, 0);
      std::string line;
      char buffer[4096];
      for (ssize_t count; (count = read(reader, buffer, sizeof buffer)) > 0;) line.append(buffer, count);
      close(reader);
      EXPECT_NE(line.find("\x1f" + chain[i] + "\x1f"), std::string::npos) << shown << ": " << line;
      if (i == c.stage) {
        if (c.whileSetupRuns) {
          // The setup (a shell script) waits at its pipe; the signal goes to "/3x".
          ASSERT_TRUE(Eventually([&] { return ProcessesWith({waitingSetup}).size() == 1; })) << shown;
          kill(pid, SIGTERM);
        }
        ASSERT_TRUE(Eventually([&] { return Ended(pid); })) << shown;
      }
    }
    if (c.stage == 0) {
      int status = 0;
      ASSERT_EQ(waitpid(first, &status, 0), first);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << shown << ": status " << status;
    }
    EXPECT_FALSE(testing::PathExists(folder)) << shown << ": the temporary folder stays";
    // The stages before it end with it (one that waits for the next ends a
    // moment after that one did), and nothing started after it.
    for (std::size_t i = 1; i < chain.size(); ++i) {
      if (i < c.stage) {
        EXPECT_TRUE(Eventually([&] { return ProcessesWith({chain[i], list}).empty(); }))
            << shown << ": " << chain[i] << " stays";
      }
      for (const int pid : ProcessesWith({chain[i], list})) {
        ADD_FAILURE() << shown << ": " << chain[i] << (i < c.stage ? " stays" : " started");
        kill(pid, SIGKILL);
      }
    }
    EXPECT_TRUE(ProcessesWith({"/U", "Zamt Quorl 1.6 English", "1.6.2", "Zamt \"Quorl\" Mutex", product}).empty())
        << shown;
    if (c.stage > 0) waitpid(first, nullptr, 0);
  }
}

// From a terminal the first stage waits for the chain: a stage further on that
// cannot start the next gives the caller its failure code. "/1u" runs from a
// copy of the program that goes while the stage waits at its trace pipe.
TEST_F(RelayTest, FromATerminalTheCallerGetsTheCodeOfTheStageThatFailed) {
  const std::string copy = scratch / "freshwell-copy";
  std::filesystem::copy_file(kFreshwell, copy);
  const std::string fifo = scratch / "trace pipe";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  testing::TScopedEnv traceToPipe{"FRESHWELL_TRACE_FILE", fifo};
  const auto releaseNext = [&fifo] {
    const int reader = open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
    std::string line;
    char buffer[4096];
    for (ssize_t count; (count = read(reader, buffer, sizeof buffer)) > 0;) line.append(buffer, count);
    close(reader);
    return line;
  };
  testing::TProgramRun run(copy, {"/u", "P", "V", "M"}, product, true);
  EXPECT_NE(releaseNext().find("\x1f/u\x1f"), std::string::npos);
  ASSERT_TRUE(Eventually([&] { return ProcessesWith({"/1u", "P", "V", "M", product}).size() == 1; }));
  std::filesystem::remove(copy);
  EXPECT_NE(releaseNext().find("\x1f/1u\x1f"), std::string::npos);
  EXPECT_EQ(run.Finish(), 4) << run.Output();
}

// A stage whose next start fails ends with its failure code. The stages run from a
// copy of the program that is deleted while they pause, so that their own file is gone.
TEST_F(RelayTest, FailedStartsGiveEachStagesFailureCode) {
  const std::string copy = scratch / "freshwell-copy";
  std::filesystem::copy_file(kFreshwell, copy);
  const std::string list = MakeHandOff(kProbe, kFreshwell);
  struct Case {
    std::vector<std::string> args;
    int failure;
  };
  const std::vector<Case> cases = {
      {{"/u", "P", "V", "M"}, 2},      {{"/1u", "P", "V", "M", "D"}, 4}, {{"/2u", "P", "V", "M", "D"}, 6},
      {{"/x", list}, 9},               {{"/1x", list}, 11},               {{"/2x", list}, 13},
      {{"/c", list}, 20},              {{"/1c", list}, 23},               {{"/U", "P", "V", "M", "D"}, 2},
      {{"/1U", "P", "V", "M", "D"}, 4}, {{"/2U", "P", "V", "M", "D"}, 6},
      // "/2c" removes its temporary folder with the list: it gets one of its own.
      {{"/2c", MakeHandOff(kProbe, kFreshwell, 7, "2C2C2C2C")}, 27},
  };
  testing::TScopedEnv slow("FRESHWELL_PAUSE_MS", "400");
  std::vector<int> pids;
  for (const Case& c : cases) pids.push_back(Start(c.args, copy));
  // posix_spawn returns once the program runs, so every stage is in its pause now.
  std::filesystem::remove(copy);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(testing::WaitForExit(pids[i]), cases[i].failure) << cases[i].args[0];
  }
}

}  // namespace
}  // namespace freshwell
