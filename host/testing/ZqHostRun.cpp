/*
 * Runs a program for the tests with its three standard streams on pipes: it feeds stdinText,
 * gathers standard output and error until both close or the limit passes, and reports the exit
 * code and whether it timed out or was killed. RunZqHost builds zqhost's command line with the
 * build's plug-in folder and a settings file in a TempDir, which makes a fresh temporary folder
 * and removes it with everything in it when it goes. ScriptLines and LuaString shape the text that
 * goes into and comes out of those runs.
 */
#include "ZqHostRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace zqhost::testing {

namespace {

// Both ends are close-on-exec, so the child keeps only the ends duplicated onto 0, 1 and 2 (dup2
// clears the flag); an end closed through CloseEnd becomes -1, which the destructor skips and poll
// ignores.
struct Pipe {
    int fd[2] = {-1, -1};
    Pipe() {
        if (pipe2(fd, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    }
    ~Pipe() {
        for (int f : fd)
            if (f >= 0) close(f);
    }
    void CloseEnd(int i) {
        if (fd[i] >= 0) close(fd[i]);
        fd[i] = -1;
    }
};

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& stdinText,
                         std::chrono::seconds limit, const std::string& killOnOutput) {
    Pipe in, out, err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] must be a path to the program.
    int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ProcessResult result;
    if (rc != 0) {
        result.err = "cannot start " + argv[0];
        return result;
    }
    // The parent closes its copies of the child's ends; otherwise reads would never see the end of
    // output, because the write ends would stay open here.
    in.CloseEnd(0);
    out.CloseEnd(1);
    err.CloseEnd(1);
    std::size_t written = 0;
    // With nothing to send, the child sees the end of its input at once.
    if (stdinText.empty()) in.CloseEnd(1);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (out.fd[0] >= 0 || err.fd[0] >= 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        // Entries whose descriptor is -1 are ignored by poll, so closed streams drop out of the
        // wait; an interrupted poll just goes round the loop again.
        pollfd fds[3] = {{out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}, {in.fd[1], POLLOUT, 0}};
        if (poll(fds, 3, static_cast<int>(left.count())) < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[65536];
            // A read of 0 (end of file) or an error closes that end, and the loop ends once both
            // outputs are closed.
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            Pipe& p = i == 0 ? out : err;
            if (n <= 0) {
                p.CloseEnd(0);
            } else {
                std::string& text = i == 0 ? result.out : result.err;
                text.append(buffer, static_cast<std::size_t>(n));
                // The whole gathered text is searched, so a marker split across two reads is still
                // found; the child is killed once, and reading goes on until its pipes close.
                if (!result.killed && !killOnOutput.empty() && text.find(killOnOutput) != std::string::npos) {
                    kill(pid, SIGKILL);
                    result.killed = true;
                }
            }
        }
        // Hang-up or error without POLLOUT means the child closed its input; n is then -1 and the
        // end is closed, as it is once everything is written.
        if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = (fds[2].revents & POLLOUT)
                            ? write(in.fd[1], stdinText.data() + written, stdinText.size() - written)
                            : -1;
            if (n > 0) written += static_cast<std::size_t>(n);
            if (n <= 0 || written == stdinText.size()) in.CloseEnd(1);
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // After a timeout or a death by signal, exitCode keeps the value ProcessResult starts with.
    if (!result.timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    return result;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zqtest-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, which is why the string's own buffer is passed.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(const std::string& name, const std::string& bytes) const {
    auto path = path_ / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> ScriptLines(const std::string& out) {
    std::vector<std::string> lines;
    std::size_t begin = 0;
    while (begin < out.size()) {
        std::size_t end = out.find('\n', begin);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(begin, end - begin);
        // Lines that begin with "zqhost: " are dropped; a last line without a newline is kept, and
        // a final newline adds no empty line.
        if (line.rfind("zqhost: ", 0) != 0) lines.push_back(std::move(line));
        begin = end + 1;
    }
    return lines;
}

ProcessResult RunZqHost(const TempDir& dir, std::vector<std::string> args, const std::string& stdinText) {
    std::vector<std::string> argv{std::string(ZQ_BIN_DIR) + "/zqhost", "--plugins", ZQ_PLUGIN_DIR, "--settings",
                                  (dir / "zqhost.ini").string()};
    for (auto& a : args) argv.push_back(std::move(a));
    return RunProcess(argv, stdinText);
}

std::string LuaString(const std::filesystem::path& path) {
    std::string text = "\"";
    for (const unsigned char c : path.string()) {
        if (c < 0x20 || c == '"' || c == '\\') {
            char escape[8];
            // Lua's decimal escape; three digits keep a following digit out of it, so a newline
            // (10) becomes \010.
            std::snprintf(escape, sizeof escape, "\\%03d", static_cast<int>(c));
            text += escape;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text + "\"";
}

}  // namespace zqhost::testing
