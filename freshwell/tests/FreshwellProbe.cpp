// Started by the tests in place of installers and other programs: appends one
// line to $FRESHWELL_PROBE_FILE (the current directory, the value of kxfw_xt,
// then the arguments, separated by the byte 0x1F) and ends with the exit code
// in $FRESHWELL_PROBE_EXIT (0 when unset).
//
// "freshwell_probe --hold LOCKFILE" stands for the running product instead: it
// locks the lock file, writes "held" and a line break, and keeps the lock until
// its input ends.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

int HoldLock(const char* path) {
  const int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0 || flock(fd, LOCK_EX) != 0) return 1;
  if (write(1, "held\n", 5) != 5) return 1;
  char byte = 0;
  while (read(0, &byte, 1) > 0) {
  }
  close(fd);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--hold") return HoldLock(argv[2]);
  if (const char* path = std::getenv("FRESHWELL_PROBE_FILE")) {
    std::string dir(4096, '\0');
    std::string line = getcwd(dir.data(), dir.size()) != nullptr ? dir.c_str() : "?";
    const char* installDir = std::getenv("kxfw_xt");
    line += '\x1f';
    line += installDir != nullptr ? installDir : "";
    for (int i = 1; i < argc; ++i) line += '\x1f' + std::string(argv[i]);
    line += '\n';
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
      [[maybe_unused]] const ssize_t written = write(fd, line.data(), line.size());
      close(fd);
    }
  }
  const char* code = std::getenv("FRESHWELL_PROBE_EXIT");
  return code != nullptr ? std::atoi(code) : 0;
}
