#include "ProgramFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <wcl/RegularFile.h>
#include <wcl/TextEscapes.h>

#include "LastError.h"

namespace freshwell {

std::string OwnFilePath() {
  // The link's length is not known in advance: grow until it fits.
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<std::size_t>(length));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::string ChangeFileExt(std::string_view path, std::string_view extension) {
  const std::size_t nameStart = path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1;
  const std::size_t dot = path.rfind('.');
  const std::size_t end = dot != std::string_view::npos && dot >= nameStart ? dot : path.size();
  return std::string(path.substr(0, end)) + std::string(extension);
}

std::string ExtractFilePath(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

bool HasControlByte(std::string_view text) { return wcl::HasControlByte(text); }

std::string PrintablePath(std::string_view path) { return wcl::ShownName(path); }

bool FileExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t maxBytes, int& error) {
  // A FIFO or a device named here must never block or flood the read.
  std::string refused;
  const int fd = wcl::OpenRegularFile(path, O_RDONLY, refused);
  if (fd < 0) {
    error = errno == wcl::kNotRegularFileError ? kErrorNotRegularFile : errno;
    return std::nullopt;
  }
  // The text grows with what comes, so that a generous limit costs nothing; one
  // byte more than allowed tells a file that is too large.
  constexpr std::size_t kPiece = 64 * 1024;
  std::string text;
  error = 0;
  while (text.size() <= maxBytes) {
    const std::size_t length = text.size();
    text.resize(length + std::min(kPiece, maxBytes + 1 - length));
    const ssize_t count = read(fd, text.data() + length, text.size() - length);
    if (count < 0 && errno == EINTR) {
      text.resize(length);
      continue;
    }
    if (count < 0) error = errno;
    text.resize(length + static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
    if (count <= 0) break;
  }
  close(fd);
  if (error == 0 && text.size() > maxBytes) error = EFBIG;
  if (error != 0) return std::nullopt;
  return text;
}

}  // namespace freshwell
