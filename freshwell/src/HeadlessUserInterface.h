#pragma once
// The update window on a terminal: the status line and the progress go to the
// error output (the progress as a bar when that is a terminal), message boxes
// are printed and their questions answered from an answers file, else from
// the terminal when the input is one, else with No or Cancel. Ctrl+C (SIGINT),
// SIGTERM and SIGHUP press "Cancel"/"Close" (or cancel the question being
// asked), so that a run that is stopped still cleans up after itself.

#include <csignal>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "AnswerQueue.h"
#include "UpdateUserInterface.h"

namespace freshwell {

// The environment of the window stages: the answers file, the count of its
// lines that earlier processes of the same self-update took, and the folder of
// the window's pictures.
inline constexpr const char* kAnswersVariable = "FRESHWELL_ANSWERS";
inline constexpr const char* kAnswersUsedVariable = "FRESHWELL_ANSWERS_USED";
inline constexpr const char* kSnapshotsVariable = "FRESHWELL_SNAPSHOTS";

class THeadlessUserInterface : public TUpdateUserInterface {
 public:
  struct TOptions {
    std::string AnswersPath;  // empty: none
    std::size_t AnswersUsed = 0;
    // Called whenever the window is repainted (shown, status changed).
    std::function<void(const TForm1&)> Repainted;
  };

  // Writes to OutputFd and asks InputFd when that is a terminal.
  explicit THeadlessUserInterface(TOptions options, int outputFd = 2, int inputFd = 0);
  ~THeadlessUserInterface() override;
  THeadlessUserInterface(const THeadlessUserInterface&) = delete;
  THeadlessUserInterface& operator=(const THeadlessUserInterface&) = delete;

  // Runs the shown window as its user would: starts a search (unless the
  // window starts one by itself) and closes the window when the run is over.
  void Run(TForm1& form);

  void FormShown(const TForm1& form) override;
  void StatusChanged(const TForm1& form) override;
  void ProgressChanged(const TForm1& form) override;
  TModalResult MessageDlg(std::string_view text, TMsgDlgType type, TMsgDlgButtons buttons) override;
  void ProcessMessages(TForm1& form) override;
  void HandOver() override;

 private:
  void Write(std::string_view text);
  void EndProgressLine();
  void Repaint(const TForm1& form);
  bool TakeInterrupt();

  TOptions FOptions;
  int FOutputFd;
  int FInputFd;
  bool FOutputIsTerminal;
  bool FInputIsTerminal;
  TAnswerQueue FAnswers;
  TAnswerQueue FTerminal;
  bool FProgressLineOpen = false;
  int FProgressTens = -1;
  bool FRepaintFailed = false;
  struct sigaction FOldInterrupt {};
  struct sigaction FOldTerminate {};
  struct sigaction FOldHangUp {};
};

}  // namespace freshwell
