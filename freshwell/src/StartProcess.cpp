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
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return kStartFailed;
}

}  // namespace

int32_t StartProcess(const std::string& exe, std::span<const std::string> args, const std::string& dir,
                     bool wait) {
  if (exe.empty()) {
    SetLastErrorCode(ENOENT);
    return kStartFailed;
  }
  std::vector<char*> argv;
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
    return kStartFailed;
  }
  if (!wait) return 0;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      SetLastErrorCode(errno);
      return kStartFailed;
    }
  }
  return ExitCodeOf(status);
}

}  // namespace freshwell
