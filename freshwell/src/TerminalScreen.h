#pragma once
// The update window on a terminal, where the program runs headless. The
// screen shows what the window paints (its status line) and its progress on
// the error output (the progress as a bar when that is a terminal). It answers
// the class library's message boxes from an answers file, else from the
// terminal when the input is one, else with No or Cancel. It is the user at
// the window: when the message loop has nothing to do it clicks "Search for
// updates" (unless the window searches by itself), then "Close", and then lets
// the loop end. Ctrl+C (SIGINT), SIGTERM and SIGHUP click "Cancel"/"Close"
// (or cancel the question being asked), so that a run that is stopped still
// cleans up after itself. So does SIGPIPE: the reader of the output has gone,
// and nobody sees the window any more.

#include <csignal>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <wcl/Dialogs.h>
#include <wcl/Forms.h>

#include "AnswerQueue.h"

namespace freshwell {

class TForm1;

// The environment of the window stages: the answers file, the count of its
// lines that earlier processes of the same self-update took, and the folder of
// the window's pictures.
inline constexpr const char* kAnswersVariable = "FRESHWELL_ANSWERS";
inline constexpr const char* kAnswersUsedVariable = "FRESHWELL_ANSWERS_USED";
inline constexpr const char* kSnapshotsVariable = "FRESHWELL_SNAPSHOTS";

class TTerminalScreen : public wcl::TModalDriver {
 public:
  struct TOptions {
    std::string AnswersPath;  // empty: none
    std::size_t AnswersUsed = 0;
    // Called whenever the window paints (shown, status changed).
    std::function<void(const TForm1&)> Repainted;
  };

  // Writes to OutputFd and asks InputFd when that is a terminal. Becomes the
  // class library's modal driver and message box handler until it goes.
  explicit TTerminalScreen(TOptions options, int outputFd = 2, int inputFd = 0);
  ~TTerminalScreen() override;
  TTerminalScreen(const TTerminalScreen&) = delete;
  TTerminalScreen& operator=(const TTerminalScreen&) = delete;

  // Shows Form from now on and acts on it: takes its events OnPaint,
  // OnProgress and OnCheckInput. Form goes before the screen does.
  void Attach(TForm1& form);

  wcl::TModalResult MessageDlg(const wcl::TMessageDlgRequest& request);

 private:
  bool Idle(wcl::TCustomForm* modalForm) override;
  void Painted(const TForm1& form);
  void ProgressChanged(const TForm1& form);
  // Turns a Ctrl+C into a click on "Cancel"/"Close"; answers whether there was one.
  bool CheckInput();
  void Write(std::string_view text);
  void EndProgressLine();
  bool TakeInterrupt();

  TOptions FOptions;
  int FOutputFd;
  int FInputFd;
  bool FOutputIsTerminal;
  bool FInputIsTerminal;
  TAnswerQueue FAnswers;
  TAnswerQueue FTerminal;
  TForm1* FForm = nullptr;
  bool FShown = false;
  bool FSearchClicked = false;
  bool FCloseClicked = false;
  bool FProgressLineOpen = false;
  int FProgressTens = -1;
  bool FRepaintFailed = false;
  wcl::TModalDriver* FOldDriver;
  wcl::TMessageDlgHandler FOldBoxHandler;
  struct sigaction FOldInterrupt {};
  struct sigaction FOldTerminate {};
  struct sigaction FOldHangUp {};
  struct sigaction FOldBrokenPipe {};
};

}  // namespace freshwell
