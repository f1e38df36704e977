#include "AnswerQueue.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>

#include <wcl/TextEscapes.h>

#include "Exception.h"

namespace freshwell {
namespace {

constexpr int kPollMs = 200;
// How much of an overlong line a message shows.
constexpr std::size_t kShownStart = 40;

}  // namespace

TAnswerQueue::TAnswerQueue(std::string path, std::size_t alreadyUsed)
    : FPath(std::move(path)), FOwnsFd(true), FTaken(alreadyUsed) {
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
  if (S_ISREG(info.st_mode)) {
    // These lines were answers that an earlier process took: it looked at them.
    // (Opened at the first question, before this process took any.)
    for (std::size_t i = 0; i < FTaken && !FAtEnd; ++i) ReadLine(nullptr, false);
  }
  return true;
}

std::optional<std::string> TAnswerQueue::Next(const std::function<bool()>& interrupted) {
  if (FAtEnd || !Open()) return std::nullopt;
  auto line = ReadLine(interrupted, true);
  if (line) ++FTaken;
  return line;
}

std::size_t TAnswerQueue::Position() const { return FTaken; }

std::string TAnswerQueue::SourceName() const {
  return FOwnsFd ? "answers file " + wcl::ShownName(FPath) : std::string("terminal");
}

std::optional<std::string> TAnswerQueue::ReadLine(const std::function<bool()>& interrupted, bool limited) {
  std::string line;
  bool any = false;
  for (;;) {
    pollfd ready{FFd, POLLIN, 0};
    const int polled = poll(&ready, 1, kPollMs);
    if (interrupted && interrupted()) return std::nullopt;
    if (polled < 0 && errno != EINTR) break;
    if (polled <= 0) continue;
    // One byte at a time: what follows the line belongs to the next question,
    // or to the next process of a self-update.
    char c = 0;
    const ssize_t count = read(FFd, &c, 1);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      FAtEnd = true;
      break;
    }
    // The splitter ends lines as scripts end them (CR LF, LF CR, LF, a CR
    // alone), also when the two bytes of one break come in two reads.
    std::size_t pos = 0;
    const wcl::TLineSplitter::TPart part = FLines.Next(std::string_view(&c, 1), pos);
    any = any || !part.text.empty() || part.lineEnds;
    if (limited) line += part.text;
    if (limited && line.size() > kMaxAnswer) {
      throw Exception(SourceName() + ", line " + std::to_string(FTaken + 1) + ": longer than " +
                      std::to_string(kMaxAnswer) + " bytes (\"" + wcl::ShownName(line.substr(0, kShownStart)) +
                      "...\"), which no answer is");
    }
    if (part.lineEnds) return line;
  }
  if (!any) return std::nullopt;
  return line;
}

}  // namespace freshwell
