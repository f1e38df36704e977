#pragma once
// The signals that stop a start (Ctrl+C, SIGTERM, SIGHUP) in the processes of
// the relay, which have no window whose "Cancel" they could click. Caught, they
// are recorded, so that a stage can remove what the run saved before it ends
// as the signal would have ended it. A stage that starts the next one and waits
// for it (a start from a terminal) stands in for it: a signal that another
// process sends to the stage goes on to the one it waits for, while those of
// the terminal reach every process of the start by themselves.

#include <csignal>
#include <cstdint>
#include <span>
#include <string>

namespace freshwell {

class TStageSignals {
 public:
  // Catches the signals from now on, until the object goes.
  TStageSignals();
  ~TStageSignals();
  TStageSignals(const TStageSignals&) = delete;
  TStageSignals& operator=(const TStageSignals&) = delete;

  // The signal that reached this process since it began to catch them; 0 when none.
  static int Caught();

  // Ends the process as Signal ends a process that does not catch it.
  [[noreturn]] static void EndBy(int signal);

  // Starts Exe with Args (as StartProcess does, in the current folder) and,
  // with Wait, waits for its end as its stand-in. Answers as StartProcess. A
  // signal that came while it started goes on to it as well.
  static int32_t Start(const std::string& exe, std::span<const std::string> args, bool wait);

 private:
  struct sigaction FOld[3] {};
};

}  // namespace freshwell
