/*
 * Drives the update window without a screen. Window events become lines on the output descriptor,
 * and questions are answered from the answers queue, then the terminal, then a fallback. The only
 * state shared with signal context is a flag set by the SIGINT, SIGTERM and SIGHUP handlers.
 * TakeInterrupt consumes that flag, which either cancels a waiting question or makes
 * ProcessMessages call BitBtn2Click. The constructor installs the handlers and the destructor puts
 * back the earlier ones.
 */
#include "HeadlessUserInterface.h"

#include <strings.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <exception>
#include <utility>

#include "upd1.h"

namespace freshwell {
namespace {

// Written by the signal handler and read and cleared only by TakeInterrupt; sig_atomic_t keeps
// that write async-signal-safe.
volatile std::sig_atomic_t interrupts = 0;

extern "C" void OnInterrupt(int) { interrupts = 1; }

constexpr int kBarWidth = 30;

struct TButtonName {
  TMsgDlgBtn Button;
  std::string_view Name;
  TModalResult Result;
};

// This order is the order in which choices are printed and matched, so a box with all four shows
// "Yes/No/OK/Cancel".
constexpr std::array<TButtonName, 4> kButtons = {{
    {TMsgDlgBtn::mbYes, "Yes", TModalResult::mrYes},
    {TMsgDlgBtn::mbNo, "No", TModalResult::mrNo},
    {TMsgDlgBtn::mbOK, "OK", TModalResult::mrOk},
    {TMsgDlgBtn::mbCancel, "Cancel", TModalResult::mrCancel},
}};

std::string_view TypeName(TMsgDlgType type) {
  switch (type) {
    case TMsgDlgType::mtWarning: return "Warning";
    case TMsgDlgType::mtError: return "Error";
    case TMsgDlgType::mtInformation: return "Information";
    case TMsgDlgType::mtConfirmation: return "Confirmation";
  }
  return "Information";
}

// Message texts break their lines with CR LF; a terminal wants LF.
std::string WithLineFeeds(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR before LF is dropped and a lone CR becomes LF, so "a\r\nb" and "a\rb" both print as
    // "a\nb".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    result += text[i] == '\r' ? '\n' : text[i];
  }
  return result;
}

// What a question counts as when nobody answers it: No or Cancel.
TModalResult Unanswered(TMsgDlgButtons buttons) {
  // Cancel outranks No: with Yes, No and Cancel an unanswered question counts as Cancel, and with
  // only OK it counts as OK.
  if (buttons.Contains(TMsgDlgBtn::mbCancel)) return TModalResult::mrCancel;
  if (buttons.Contains(TMsgDlgBtn::mbNo)) return TModalResult::mrNo;
  return TModalResult::mrOk;
}

std::string_view ResultName(TModalResult result) {
  for (const TButtonName& button : kButtons) {
    if (button.Result == result) return button.Name;
  }
  return "";
}

void Install(int signal, struct sigaction& old) {
  struct sigaction action {};
  action.sa_handler = &OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, &old);
}

}  // namespace

THeadlessUserInterface::THeadlessUserInterface(TOptions options, int outputFd, int inputFd)
    : FOptions(std::move(options)),
      FOutputFd(outputFd),
      FInputFd(inputFd),
      FOutputIsTerminal(isatty(outputFd) == 1),
      FInputIsTerminal(isatty(inputFd) == 1),
      FAnswers(FOptions.AnswersPath, FOptions.AnswersUsed),
      FTerminal(inputFd) {
  // Clears an interrupt left over from an earlier instance so that it cannot cancel this run at
  // once.
  interrupts = 0;
  Install(SIGINT, FOldInterrupt);
  Install(SIGTERM, FOldTerminate);
  Install(SIGHUP, FOldHangUp);
}

THeadlessUserInterface::~THeadlessUserInterface() {
  sigaction(SIGHUP, &FOldHangUp, nullptr);
  sigaction(SIGTERM, &FOldTerminate, nullptr);
  sigaction(SIGINT, &FOldInterrupt, nullptr);
}

void THeadlessUserInterface::Run(TForm1& form) {
  form.FormShow();
  bool searched = false;
  while (!form.Closed()) {
    // A handled posted message may start a search by itself, so the search is marked as begun and
    // the first button is not pressed.
    if (form.HandlePostedMessage()) {
      searched = true;
      continue;
    }
    ProcessMessages(form);
    if (form.Closed()) break;
    if (!searched) {
      searched = true;
      // The first idle pass starts a search; every later pass calls BitBtn2Click, which ends the
      // run once it is over.
      form.BitBtn1Click();
    } else {
      form.BitBtn2Click();
    }
  }
}

void THeadlessUserInterface::FormShown(const TForm1& form) {
  Write(form.Caption + ": " + form.lbApp.Caption + "\n" + form.Label2.Caption + "\n");
  Repaint(form);
}

void THeadlessUserInterface::StatusChanged(const TForm1& form) {
  EndProgressLine();
  Write(form.Label2.Caption + "\n");
  Repaint(form);
}

void THeadlessUserInterface::ProgressChanged(const TForm1& form) {
  const TProgressBarState& bar = form.ProgressBar1;
  if (!bar.Visible) {
    EndProgressLine();
    FProgressTens = -1;
    return;
  }
  if (FOutputIsTerminal) {
    // Scales the percentage to the bar: at 45 percent, 45*30/100 gives 13 filled cells and 17
    // empty ones.
    const int filled = bar.Position * kBarWidth / 100;
    Write("\r[" + std::string(static_cast<std::size_t>(filled), '#') +
          std::string(static_cast<std::size_t>(kBarWidth - filled), '-') + "] " + std::to_string(bar.Position) +
          "%");
    FProgressLineOpen = true;
  } else if (bar.Position / 10 > FProgressTens) {
    FProgressTens = bar.Position / 10;
    Write("Progress: " + std::to_string(bar.Position) + "%\n");
  }
}

TModalResult THeadlessUserInterface::MessageDlg(std::string_view text, TMsgDlgType type, TMsgDlgButtons buttons) {
  EndProgressLine();
  std::string box = "[";
  box.append(TypeName(type)).append("] ").append(WithLineFeeds(text)).append("\n");
  Write(box);
  std::string choices;
  for (const TButtonName& button : kButtons) {
    if (!buttons.Contains(button.Button)) continue;
    if (!choices.empty()) choices += '/';
    choices += button.Name;
  }
  const TModalResult fallback = Unanswered(buttons);
  // A box with only OK needs no answer, so it takes no line from the answers file.
  if (choices == "OK") {
    Write("[OK]\n");
    return TModalResult::mrOk;
  }
  // Ctrl+C while a question waits cancels the question, not the window.
  bool cancelled = false;
  const auto interrupted = [this, &cancelled] {
    if (TakeInterrupt()) cancelled = true;
    return cancelled;
  };
  // The terminal is asked only when the file has no answer left, the question was not cancelled,
  // and the input is a terminal.
  std::optional<std::string> answer = FAnswers.Next(interrupted);
  std::string source = "answers file";
  if (!answer && !cancelled && FInputIsTerminal) {
    Write("[" + choices + "]? ");
    answer = FTerminal.Next(interrupted);
    source = "terminal";
  }
  if (!answer) {
    Write("[" + choices + "] " + std::string(ResultName(fallback)) + " (no answer)\n");
    return fallback;
  }
  for (const TButtonName& button : kButtons) {
    // Matching is case-insensitive and needs the whole name: "yes" matches Yes, but "ye" matches
    // nothing and falls back.
    if (buttons.Contains(button.Button) && answer->size() == button.Name.size() &&
        strncasecmp(answer->c_str(), button.Name.data(), button.Name.size()) == 0) {
      // A typed answer is already visible after the prompt, so only answers from the file are
      // echoed.
      if (source != "terminal") Write("[" + choices + "] " + std::string(button.Name) + "\n");
      return button.Result;
    }
  }
  Write("[" + choices + "] " + std::string(ResultName(fallback)) + " (\"" + *answer + "\" from the " + source +
        " is none of the buttons)\n");
  return fallback;
}

void THeadlessUserInterface::ProcessMessages(TForm1& form) {
  if (!TakeInterrupt()) return;
  EndProgressLine();
  Write("[" + form.BitBtn2.Caption + "]\n");
  form.BitBtn2Click();
}

void THeadlessUserInterface::HandOver() {
  // Publishes how many answer lines this process used, so the next process of the same self-update
  // continues after them.
  setenv(kAnswersUsedVariable, std::to_string(FAnswers.Position()).c_str(), 1);
}

bool THeadlessUserInterface::TakeInterrupt() {
  if (interrupts == 0) return false;
  interrupts = 0;
  return true;
}

void THeadlessUserInterface::EndProgressLine() {
  if (!FProgressLineOpen) return;
  FProgressLineOpen = false;
  Write("\n");
}

void THeadlessUserInterface::Repaint(const TForm1& form) {
  if (!FOptions.Repainted || FRepaintFailed) return;
  try {
    FOptions.Repainted(form);
  } catch (const std::exception& error) {
    // The pictures are a help to look at, not part of the run: say it once and go on.
    FRepaintFailed = true;
    Write(std::string("freshwell: no more pictures of the window: ") + error.what() + "\n");
  }
}

void THeadlessUserInterface::Write(std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = write(FOutputFd, text.data(), text.size());
    if (count < 0 && errno == EINTR) continue;
    // Any other error, or a write of zero bytes, drops the rest of the text instead of looping.
    if (count <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(count));
  }
}

}  // namespace freshwell
