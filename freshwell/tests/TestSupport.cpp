/*
 * Gives the tests a scratch folder that is deleted along with its contents, environment variables
 * set for a single scope, whole-file reads and writes, and ways to start programs. RunProgram
 * blocks until the program exits or its time runs out. TProgramRun keeps the program running while
 * the test reads its combined output from a pipe or a pseudo-terminal, waits for text, types keys,
 * and finally calls Finish to get the exit code. ReadRecords reads the probe's record files.
 */
#include "TestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace freshwell::testing {

// The pointers refer to the strings' own buffers, so exe and args must outlive argv and stay
// unchanged; argv[0] is the path and a null pointer ends the list.
std::vector<char*> ArgumentVector(const std::string& exe, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  return argv;
}

TScratchDir::TScratchDir() {
  std::string pattern = "/tmp/freshwell-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  FPath = pattern;
}

TScratchDir::~TScratchDir() {
  std::error_code ignored;
  // The error code overload keeps the destructor from throwing; a folder that cannot be removed
  // stays behind.
  std::filesystem::remove_all(FPath, ignored);
}

TScopedEnv::TScopedEnv(std::string name, const std::string& value) : FName(std::move(name)) {
  const char* old = std::getenv(FName.c_str());
  FHadValue = old != nullptr;
  if (FHadValue) FOldValue = old;
  setenv(FName.c_str(), value.c_str(), 1);
}

TScopedEnv::~TScopedEnv() {
  if (FHadValue) {
    setenv(FName.c_str(), FOldValue.c_str(), 1);
  } else {
    unsetenv(FName.c_str());
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  const std::string text = ReadFile(path);
  return {text.begin(), text.end()};
}

bool PathExists(const std::string& path) {
  struct stat info {};
  // lstat does not follow links, so a link whose target is gone still counts as existing.
  return lstat(path.c_str(), &info) == 0;
}

// Returns the exit code, or -1 after reporting a failure when the program cannot start, runs past
// the timeout or ends by a signal.
int RunProgram(const std::string& exe, const std::vector<std::string>& args, const std::string& dir,
               std::chrono::milliseconds timeout) {
  std::vector<char*> argv = ArgumentVector(exe, args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  // Not the test's terminal: started from one, freshwell's stages would wait for each other.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    ADD_FAILURE() << "cannot start " << exe;
    return -1;
  }
  return WaitForExit(pid, timeout);
}

int WaitForExit(int pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  // Polls every 5 ms without blocking; past the deadline the child is killed and then reaped, so
  // no zombie is left.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "process " << pid << " did not end in time";
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!WIFEXITED(status)) ADD_FAILURE() << "process " << pid << " ended by a signal";
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TProgramRun::TProgramRun(const std::string& exe, const std::vector<std::string>& args, const std::string& dir,
                         bool onTerminal) {
  if (onTerminal) {
    // Everything the child does between fork and exec is safe in a process with threads.
    std::vector<char*> argv = ArgumentVector(exe, args);
    winsize size{24, 100, 0, 0};
    // The parent keeps the master side, used both to read output and by Type to send keys; forkpty
    // makes the child a session leader, so its pid also names the group KillGroup signals.
    FPid = forkpty(&FOutputFd, nullptr, nullptr, &size);
    if (FPid == 0) {
      termios modes {};
      if (tcgetattr(0, &modes) == 0) {
        // Without ONLCR the terminal passes each line feed through unchanged instead of turning it
        // into CR LF, so the output matches the text the program wrote.
        modes.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
        tcsetattr(0, TCSANOW, &modes);
      }
      if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    if (FPid < 0) ADD_FAILURE() << "cannot start " << exe << " on a terminal";
    return;
  }
  int pipeFds[2];
  // Close-on-exec keeps both pipe ends out of the child; the dup2 actions give it descriptors 1
  // and 2 without that flag.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::vector<char*> argv = ArgumentVector(exe, args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Process group 0 makes the child lead a new group, so KillGroup also reaches anything it
  // starts.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  const int error = posix_spawn(&FPid, exe.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its write end, or the pipe would never report end of file after the child
  // exits.
  close(pipeFds[1]);
  FOutputFd = pipeFds[0];
  if (error != 0) {
    FPid = -1;
    ADD_FAILURE() << "cannot start " << exe;
  }
}

TProgramRun::~TProgramRun() {
  if (FPid > 0 && !FExited) {
    KillGroup();
    waitpid(FPid, nullptr, 0);
  }
  if (FOutputFd >= 0) close(FOutputFd);
}

void TProgramRun::KillGroup() {
  if (FPid > 0) kill(-FPid, SIGKILL);
}

// Returns true after appending one chunk, or when the deadline passes with nothing to read;
// returns false, with the descriptor closed, at end of output or on a poll error.
bool TProgramRun::ReadUntil(std::chrono::steady_clock::time_point deadline) {
  if (FOutputFd < 0) return false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{FOutputFd, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
    if (polled == 0) return true;
    if (polled < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    char buffer[4096];
    const ssize_t count = read(FOutputFd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    // On a pseudo-terminal the end of output shows up as a read error (EIO on Linux) rather than
    // 0, so both cases end the output.
    if (count <= 0) {
      close(FOutputFd);
      FOutputFd = -1;
      return false;
    }
    FOutput.append(buffer, static_cast<std::size_t>(count));
    return true;
  }
}

bool TProgramRun::WaitForOutput(const std::string& text, int count, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // Counts across all output since the start, not since the last call: waiting for 2 after one
  // earlier match needs only one more.
  while (Occurrences(FOutput, text) < count) {
    if (std::chrono::steady_clock::now() >= deadline || !ReadUntil(deadline)) {
      return Occurrences(FOutput, text) >= count;
    }
  }
  return true;
}

int TProgramRun::Finish(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // ReadUntil ends the loop at end of output; the time check ends it when output keeps arriving or
  // stays quiet.
  while (ReadUntil(deadline) && std::chrono::steady_clock::now() < deadline) {
  }
  if (FOutputFd >= 0) {
    ADD_FAILURE() << "the run did not end in time; its output:\n" << FOutput;
    KillGroup();
  }
  if (FPid > 0 && !FExited) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // At least 1000 ms is allowed even after the deadline, so a group that was just killed can
    // still be reaped.
    FExitCode = WaitForExit(FPid, std::max(left, std::chrono::milliseconds(1000)));
    FExited = true;
  }
  return FOutputFd >= 0 ? -1 : FExitCode;
}

void TProgramRun::CloseOutput() {
  if (FOutputFd >= 0) close(FOutputFd);
  FOutputFd = -1;
}

void TProgramRun::Type(const std::string& keys) {
  ASSERT_GE(FOutputFd, 0) << "the run is over";
  // The keys go to the same descriptor the output is read from; on a terminal run that is the
  // master, whose input the child reads as typing.
  ASSERT_EQ(write(FOutputFd, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

int Occurrences(const std::string& output, const std::string& text) {
  int count = 0;
  // Matches do not overlap: "aa" occurs twice in "aaaaa", at 0 and 2.
  for (std::size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size())) ++count;
  return count;
}

std::vector<TRecord> ReadRecords(const std::string& path) {
  std::vector<TRecord> records;
  std::istringstream lines(ReadFile(path));
  std::string line;
  while (std::getline(lines, line)) {
    TRecord fields;
    std::size_t start = 0;
    for (;;) {
      // Fields are split at each 0x1F byte; a line without one is a single field, an empty line is
      // one empty field, and a missing file gives no records.
      const std::size_t end = line.find('\x1f', start);
      fields.push_back(line.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    records.push_back(std::move(fields));
  }
  return records;
}

std::vector<TRecord> WaitForRecords(const std::string& path, std::size_t count,
                                    std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto records = ReadRecords(path);
    // Polls every 10 ms and returns whatever it has at the deadline, so the caller checks the
    // size.
    if (records.size() >= count || std::chrono::steady_clock::now() > deadline) return records;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace freshwell::testing
