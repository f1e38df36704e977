/*
 * Starts programs with posix_spawn from an argument vector and collects them with waitpid, turning
 * the wait status into an exit code. StartProcess chains SpawnProcess and WaitForProcess, and
 * callers that must act between the start and the wait call the two halves themselves. Failures
 * record the error through SetLastErrorCode and answer -1 or kStartFailed.
 */
#include "StartProcess.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <vector>

#include "LastError.h"

extern char** environ;

namespace freshwell {
namespace {

// Owns the spawn attribute and file action objects for one posix_spawn call and destroys them when
// it goes out of scope.
class SpawnAttributes {
 public:
  SpawnAttributes() {
    posix_spawnattr_init(&FAttributes);
    posix_spawn_file_actions_init(&FActions);
  }
  ~SpawnAttributes() {
    posix_spawn_file_actions_destroy(&FActions);
    posix_spawnattr_destroy(&FAttributes);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  posix_spawnattr_t FAttributes;
  posix_spawn_file_actions_t FActions;
};

int32_t ExitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // For example, a child ended by SIGTERM (15) gives 143, as a shell reports it.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return kStartFailed;
}

}  // namespace

int SpawnProcess(const std::string& exe, std::span<const std::string> args, const std::string& dir) {
  if (exe.empty()) {
    SetLastErrorCode(ENOENT);
    return -1;
  }
  std::vector<char*> argv;
  // Leaves room for the program's name, every argument and the null terminator that posix_spawn
  // needs.
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  SpawnAttributes spawn;
  // The new program starts with default signal handling and nothing blocked,
  // whatever this process has set up for itself.
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&spawn.FAttributes, &signals);
  sigfillset(&signals);
  sigdelset(&signals, SIGKILL);
  sigdelset(&signals, SIGSTOP);
  posix_spawnattr_setsigdefault(&spawn.FAttributes, &signals);
  posix_spawnattr_setflags(&spawn.FAttributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&spawn.FActions, dir.c_str());

  pid_t pid = 0;
  const int error = posix_spawn(&pid, exe.c_str(), &spawn.FActions, &spawn.FAttributes, argv.data(), environ);
  if (error != 0) {
    SetLastErrorCode(error);
    return -1;
  }
  return pid;
}

int32_t WaitForProcess(int pid) {
  int status = 0;
  // A wait interrupted by a caught signal is retried; only other errors give up.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      SetLastErrorCode(errno);
      return kStartFailed;
    }
  }
  return ExitCodeOf(status);
}

int32_t StartProcess(const std::string& exe, std::span<const std::string> args, const std::string& dir,
                     bool wait) {
  const int pid = SpawnProcess(exe, args, dir);
  if (pid < 0) return kStartFailed;
  return wait ? WaitForProcess(pid) : 0;
}

}  // namespace freshwell
