#pragma once
// Answers to the window's questions as lines of text: from an answers file
// (or a pipe that someone feeds as the questions come), or from the terminal.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include <wcl/LineBreaks.h>

namespace freshwell {

class TAnswerQueue {
 public:
  // The lines of the file at Path, opened at the first question. Of a regular
  // file the first AlreadyUsed lines are skipped: an earlier process of the
  // same self-update took them. A pipe has lost what was read from it;
  // its lines are counted from AlreadyUsed all the same.
  TAnswerQueue(std::string path, std::size_t alreadyUsed);
  // The lines of Fd (the terminal), which stays open.
  explicit TAnswerQueue(int fd);
  ~TAnswerQueue();
  TAnswerQueue(const TAnswerQueue&) = delete;
  TAnswerQueue& operator=(const TAnswerQueue&) = delete;

  // The next line without its line end; nothing at the end, when there is no
  // source, when it cannot be read, or when Interrupted answers true while the
  // line is awaited (it is asked a few times a second). Lines end at CR LF,
  // LF CR, LF or a CR alone, as those of scripts do. A line longer than
  // kMaxAnswer raises Exception naming the source, the line's number and its
  // start: no answer is that long, and a cut one would answer for it.
  std::optional<std::string> Next(const std::function<bool()>& interrupted);

  // The count of lines taken from the start of the source, those that earlier
  // processes took included: the number of the line that Next gave last.
  std::size_t Position() const;

  // The source in messages: "answers file PATH" or "terminal".
  std::string SourceName() const;

  static constexpr std::size_t kMaxAnswer = 4096;

 private:
  bool Open();
  // Limited: a line longer than kMaxAnswer is refused.
  std::optional<std::string> ReadLine(const std::function<bool()>& interrupted, bool limited);

  std::string FPath;
  int FFd = -1;
  bool FOwnsFd = false;
  bool FOpenTried = false;
  bool FAtEnd = false;
  std::size_t FTaken = 0;
  wcl::TLineSplitter FLines;
};

}  // namespace freshwell
