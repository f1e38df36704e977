#include "StageSignals.h"

#include <unistd.h>

#include <array>
#include <cerrno>

#include "StartProcess.h"

namespace freshwell {
namespace {

constexpr std::array<int, 3> kStopSignals = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t caught = 0;
// The process that this one waits for; 0 when none.
volatile std::sig_atomic_t standIn = 0;

extern "C" void OnStopSignal(int signal, siginfo_t* info, void*) {
  // kill() may set errno, which the interrupted code may be about to read.
  const int savedErrno = errno;
  caught = signal;
  const pid_t child = standIn;
  // The terminal's own signals (the kernel's) reach the whole start already.
  if (child > 0 && (info == nullptr || info->si_code != SI_KERNEL)) kill(child, signal);
  errno = savedErrno;
}

class TBlockedSignals {
 public:
  TBlockedSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal : kStopSignals) sigaddset(&signals, signal);
    sigprocmask(SIG_BLOCK, &signals, &FOld);
  }
  ~TBlockedSignals() { sigprocmask(SIG_SETMASK, &FOld, nullptr); }
  TBlockedSignals(const TBlockedSignals&) = delete;
  TBlockedSignals& operator=(const TBlockedSignals&) = delete;

 private:
  sigset_t FOld;
};

}  // namespace

TStageSignals::TStageSignals() {
  caught = 0;
  struct sigaction action {};
  action.sa_sigaction = &OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) sigaction(kStopSignals[i], &action, &FOld[i]);
}

TStageSignals::~TStageSignals() {
  for (std::size_t i = 0; i < kStopSignals.size(); ++i) sigaction(kStopSignals[i], &FOld[i], nullptr);
}

int TStageSignals::Caught() { return caught; }

void TStageSignals::EndBy(int signal) {
  std::signal(signal, SIG_DFL);
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, signal);
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
  raise(signal);
  _exit(128 + signal);
}

int32_t TStageSignals::Start(const std::string& exe, std::span<const std::string> args, bool wait) {
  int pid = -1;
  {
    // Blocked while it starts, a signal cannot fall between the start and the
    // record of whom it goes on to.
    const TBlockedSignals blocked;
    const int before = caught;
    pid = SpawnProcess(exe, args, "");
    if (pid < 0) return kStartFailed;
    standIn = pid;
    if (before != 0) kill(pid, before);
  }
  // A signal that waited while the signals were blocked arrives here and goes on.
  if (!wait) {
    standIn = 0;
    return 0;
  }
  const int32_t exitCode = WaitForProcess(pid);
  standIn = 0;
  return exitCode;
}

}  // namespace freshwell
