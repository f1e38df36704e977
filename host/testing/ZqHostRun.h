#pragma once

// Runs zqhost (or any program) as a real process for end-to-end tests:
// arguments as a vector, no shell, output captured, bounded in time.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace zqhost::testing {

// How long a test waits for a program before taking it as hung: the build's
// one figure for every such wait (cmake/ZqTesting.cmake).
inline constexpr std::chrono::seconds kHangGuard{ZQ_TEST_HANG_GUARD_S};

struct ProcessResult {
    int exitCode = -1;  // -1 when killed by a signal or by the time limit
    bool timedOut = false;
    bool killed = false;  // killed because the output held killOnOutput
    std::string out;
    std::string err;
};

// killOnOutput: when the program's standard output or its standard error
// comes to hold this text, the program is killed at once (SIGKILL), as a
// crash at that moment would.
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::string& stdinText = {},
                         std::chrono::seconds limit = kHangGuard, const std::string& killOnOutput = {});

// A temporary folder for one test, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // Writes a file below the folder and answers its path.
    std::filesystem::path Write(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& path);

// The lines that a script printed itself: the output without zqhost's own lines.
std::vector<std::string> ScriptLines(const std::string& out);

// A path as a Lua string literal that holds every byte of it as it is (a long
// bracket would turn a CR into an LF).
std::string LuaString(const std::filesystem::path& path);

// zqhost of this build with the build's plug-ins and a settings file in dir;
// extra arguments follow.
ProcessResult RunZqHost(const TempDir& dir, std::vector<std::string> args, const std::string& stdinText = {});

}  // namespace zqhost::testing
