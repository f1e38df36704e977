#include "AnswerQueue.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace freshwell {
namespace {

// An answer is a word; a longer line is cut, not held whole.
constexpr std::size_t kMaxAnswer = 4096;
constexpr int kPollMs = 200;

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Trimmed(std::string text) {
  std::size_t start = 0;
  while (start < text.size() && IsBlankOrControl(text[start])) ++start;
  std::size_t end = text.size();
  while (end > start && IsBlankOrControl(text[end - 1])) --end;
  return text.substr(start, end - start);
}

}  // namespace

TAnswerQueue::TAnswerQueue(std::string path, std::size_t alreadyUsed)
    : FPath(std::move(path)), FOwnsFd(true), FSkip(alreadyUsed) {
  FAtEnd = FPath.empty();
}

TAnswerQueue::TAnswerQueue(int fd) : FFd(fd), FOpenTried(true) {}

TAnswerQueue::~TAnswerQueue() {
  if (FOwnsFd && FFd >= 0) close(FFd);
}

bool TAnswerQueue::Open() {
  if (FOpenTried) return FFd >= 0;
  FOpenTried = true;
  // Not blocking while opening: a pipe without a writer must not hang the window.
  FFd = open(FPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (FFd < 0) return false;
  struct stat info {};
  const bool known = fstat(FFd, &info) == 0;
  // A pipe is fed as the questions come; a device (/dev/zero) would be read
  // for ever without a line end, a folder not at all.
  if (!known || !(S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode))) {
    close(FFd);
    FFd = -1;
    return false;
  }
  fcntl(FFd, F_SETFL, fcntl(FFd, F_GETFL) & ~O_NONBLOCK);
  FRegularFile = S_ISREG(info.st_mode);
  if (FRegularFile) {
    for (std::size_t i = 0; i < FSkip && !FAtEnd; ++i) ReadLine(nullptr);
    FTaken = FSkip;
  }
  return true;
}

std::optional<std::string> TAnswerQueue::Next(const std::function<bool()>& interrupted) {
  if (FAtEnd || !Open()) return std::nullopt;
  auto line = ReadLine(interrupted);
  if (line) ++FTaken;
  return line;
}

std::size_t TAnswerQueue::Position() const { return FRegularFile ? FTaken : 0; }

std::optional<std::string> TAnswerQueue::ReadLine(const std::function<bool()>& interrupted) {
  std::string line;
  bool any = false;
  for (;;) {
    pollfd ready{FFd, POLLIN, 0};
    const int polled = poll(&ready, 1, kPollMs);
    if (interrupted && interrupted()) return std::nullopt;
    if (polled < 0 && errno != EINTR) break;
    if (polled <= 0) continue;
    char c = 0;
    const ssize_t count = read(FFd, &c, 1);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      FAtEnd = true;
      break;
    }
    any = true;
    if (c == '\n') return Trimmed(std::move(line));
    if (line.size() < kMaxAnswer) line += c;
  }
  if (!any) return std::nullopt;
  return Trimmed(std::move(line));
}

}  // namespace freshwell
