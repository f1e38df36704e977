/*
 * Maps a product's mutex name to a lock file path and probes whether some process holds a flock on
 * it, without ever creating the file.
 */
#include "ProductMutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace freshwell {
namespace {

bool IsPlainNameByte(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

}  // namespace

std::string MutexLockPath(std::string_view name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string path = runtime != nullptr && runtime[0] == '/' ? runtime : "/tmp";
  path += '/';
  constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsPlainNameByte(byte)) {
      path += c;
    } else {
      // Escaping keeps "/" out of the name, so "a/b" becomes "a%2Fb.lock" inside the folder.
      path += '%';
      path += kHex[byte >> 4];
      path += kHex[byte & 0x0F];
    }
  }
  return path + ".lock";
}

bool IsMutexHeld(std::string_view name) {
  const std::string path = MutexLockPath(name);
  // With O_NOFOLLOW a symlink fails to open and so counts as held; O_NONBLOCK keeps a FIFO from
  // blocking the open.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return errno != ENOENT && errno != ENOTDIR;
  // An exclusive probe fails against a holder of either kind of lock.
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
  close(fd);
  return held;
}

}  // namespace freshwell
