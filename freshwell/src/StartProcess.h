#pragma once
// Starting programs: an argument vector, never a command line for a shell.

#include <sys/types.h>

#include <cstdint>
#include <span>
#include <string>

namespace freshwell {

inline constexpr int32_t kStartFailed = -1;

// Starts Exe with the arguments Args (the program's name comes first on its own),
// in the folder Dir (the caller's own when empty), with the caller's environment.
// Answers kStartFailed when the program cannot be started; otherwise 0 or, with
// Wait, its exit code once it has ended (128 + the signal's number when a signal
// ended it).
int32_t StartProcess(const std::string& exe, std::span<const std::string> args, const std::string& dir,
                     bool wait);

// The two halves of StartProcess: the start, which answers the new process's
// id or -1, and the wait for its end, which answers its exit code as
// StartProcess does.
int SpawnProcess(const std::string& exe, std::span<const std::string> args, const std::string& dir);
int32_t WaitForProcess(int pid);

}  // namespace freshwell
