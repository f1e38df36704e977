#pragma once
// Scratch folders, files, started programs and their records for the freshwell tests.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace freshwell::testing {

// How long a test waits for a program before taking it as hung: the build's
// one figure for every such wait (cmake/ZqTesting.cmake).
inline constexpr std::chrono::seconds kHangGuard{ZQ_TEST_HANG_GUARD_S};

// A fresh folder under /tmp, removed with everything in it at the end. Links in
// it are removed, never followed.
class TScratchDir {
 public:
  TScratchDir();
  ~TScratchDir();
  TScratchDir(const TScratchDir&) = delete;
  TScratchDir& operator=(const TScratchDir&) = delete;
  const std::string& Path() const { return FPath; }
  std::string operator/(const std::string& name) const { return FPath + "/" + name; }

 private:
  std::string FPath;
};

// Sets an environment variable for the life of the object, then restores it.
class TScopedEnv {
 public:
  TScopedEnv(std::string name, const std::string& value);
  ~TScopedEnv();
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  std::string FName;
  bool FHadValue;
  std::string FOldValue;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);
bool PathExists(const std::string& path);

// The argument vector of a start: Exe, then Args, then a null pointer; it points
// into the strings, which must outlive it.
std::vector<char*> ArgumentVector(const std::string& exe, const std::vector<std::string>& args);

// Starts Exe with Args in Dir and waits for its end, at most Timeout; the exit
// code, or -1 after a kill at the time-out (the test fails then).
int RunProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& dir,
               std::chrono::milliseconds timeout = kHangGuard);

// Waits for the end of the child Pid, at most Timeout; its exit code, or -1 after
// a kill at the time-out or an end by a signal (the test fails then).
int WaitForExit(int pid, std::chrono::milliseconds timeout = kHangGuard);

// A run of a program in a process group of its own, its input from /dev/null,
// its output and error output (and those of every process that it starts, which
// inherit them) in one pipe that the test reads. The run is over when every
// holder of the pipe has ended; at a time-out, or when the object goes, the
// whole group is killed.
// OnTerminal: the run's input, output and error output are instead a pseudo-
// terminal whose controlling process it is, as from an interactive shell; the
// test types into it, and its line ends are not translated on the way out.
class TProgramRun {
 public:
  TProgramRun(const std::string& exe, const std::vector<std::string>& args, const std::string& dir = "",
              bool onTerminal = false);
  ~TProgramRun();
  TProgramRun(const TProgramRun&) = delete;
  TProgramRun& operator=(const TProgramRun&) = delete;

  int Pid() const { return FPid; }
  // Waits, at most Timeout, until the output holds Text at least Count times.
  bool WaitForOutput(const std::string& text, int count = 1,
                     std::chrono::milliseconds timeout = kHangGuard);
  // Waits, at most Timeout, for the end of the program and of every process that
  // holds its output; the program's exit code, or -1 after a time-out or an end
  // by a signal (the test fails then).
  int Finish(std::chrono::milliseconds timeout = kHangGuard);
  const std::string& Output() const { return FOutput; }
  // Stops reading the output, as a reader that goes away does. Finish then
  // waits for the program alone.
  void CloseOutput();
  // Types Keys at the terminal of a run on one (a CR for Enter, "\x03" for Ctrl+C).
  void Type(const std::string& keys);

 private:
  // Reads what has come until Deadline; false at the end of the output.
  bool ReadUntil(std::chrono::steady_clock::time_point deadline);
  void KillGroup();

  int FPid = -1;
  int FOutputFd = -1;
  bool FExited = false;
  int FExitCode = -1;
  std::string FOutput;
};

// How often Text occurs in Output.
int Occurrences(const std::string& output, const std::string& text);

// The lines of a record file, each split at the byte 0x1F.
using TRecord = std::vector<std::string>;
std::vector<TRecord> ReadRecords(const std::string& path);
// Waits, at most Timeout, until the record file has Count lines; answers what it has then.
std::vector<TRecord> WaitForRecords(const std::string& path, std::size_t count,
                                    std::chrono::milliseconds timeout = kHangGuard);

}  // namespace freshwell::testing
