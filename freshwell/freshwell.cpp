// The program block of freshwell: the start-up relay first, then the window.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "RelayStartSwitch.h"

namespace {

// Exit code while the update window is not part of the program yet.
constexpr int kExitWindowNotBuilt = 90;

// With $FRESHWELL_TRACE_FILE set, every start appends one line to that file: the
// current directory and the arguments, separated by the byte 0x1F. The relay
// tests read the chain of stages from it.
void TraceStart(const std::vector<std::string>& args) {
  const char* path = std::getenv("FRESHWELL_TRACE_FILE");
  if (path == nullptr || *path == '\0') return;
  std::string dir(256, '\0');
  while (getcwd(dir.data(), dir.size()) == nullptr && dir.size() < 65536) dir.resize(dir.size() * 2);
  std::string line = dir.c_str();
  for (const std::string& arg : args) line += '\x1f' + arg;
  line += '\n';
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // One write, so that the lines of stages that overlap do not mix.
  [[maybe_unused]] const ssize_t written = write(fd, line.data(), line.size());
  close(fd);
}

int RunUpdateWindow() {
  std::fputs("freshwell: the update window is not built yet\n", stderr);
  return kExitWindowNotBuilt;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  TraceStart(args);
  if (const auto exitCode = freshwell::RelayStartSwitch(args)) return *exitCode;
  return RunUpdateWindow();
}
