#pragma once
// Answers to the window's questions as lines of text: from an answers file
// (or a pipe that someone feeds as the questions come), or from the terminal.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace freshwell {

class TAnswerQueue {
 public:
  // The lines of the file at Path, opened at the first question. Of a regular
  // file the first AlreadyUsed lines are skipped: an earlier process of the
  // same self-update took them. A pipe has lost what was read from it.
  TAnswerQueue(std::string path, std::size_t alreadyUsed);
  // The lines of Fd (the terminal), which stays open.
  explicit TAnswerQueue(int fd);
  ~TAnswerQueue();
  TAnswerQueue(const TAnswerQueue&) = delete;
  TAnswerQueue& operator=(const TAnswerQueue&) = delete;

  // The next line without its line end and surrounding blanks; nothing at the
  // end, when there is no source, when it cannot be read, or when Interrupted
  // answers true while the line is awaited (it is asked a few times a second).
  std::optional<std::string> Next(const std::function<bool()>& interrupted);

  // The count of lines taken from the start of a regular answers file; 0 for
  // any other source.
  std::size_t Position() const;

 private:
  bool Open();
  std::optional<std::string> ReadLine(const std::function<bool()>& interrupted);

  std::string FPath;
  int FFd = -1;
  bool FOwnsFd = false;
  bool FOpenTried = false;
  bool FRegularFile = false;
  bool FAtEnd = false;
  std::size_t FSkip = 0;
  std::size_t FTaken = 0;
};

}  // namespace freshwell
