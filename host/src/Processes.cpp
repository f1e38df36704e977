#include "Processes.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace zqhost {

int StartProgram(const std::string& program, const std::vector<std::string>& args, const std::string& directory,
                 bool wait, std::string& error) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = 0;
    // A bare name is looked up on the PATH, as a program started from the host's tools would be.
    int rc = program.find('/') == std::string::npos
                 ? posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), environ)
                 : posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        error = std::strerror(rc);
        return rc;
    }
    int status = 0;
    if (!wait) {
        // Collect it when it ends, so that no zombie is left; the host does not wait.
        waitpid(pid, &status, WNOHANG);
        return 0;
    }
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) {
            error = std::strerror(errno);
            return errno;
        }
    if (WIFEXITED(status)) {
        if (WEXITSTATUS(status) != 0) error = "exit status " + std::to_string(WEXITSTATUS(status));
        return WEXITSTATUS(status);
    }
    error = "ended by signal " + std::to_string(WTERMSIG(status));
    return 128 + WTERMSIG(status);
}

}  // namespace zqhost
