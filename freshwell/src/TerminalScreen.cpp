#include "TerminalScreen.h"

#include <strings.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <utility>

#include <wcl/SysUtils.h>
#include <wcl/TextEscapes.h>

#include "Exception.h"
#include "RelayStartSwitch.h"
#include "upd1.h"

namespace freshwell {
namespace {

volatile std::sig_atomic_t interrupts = 0;

extern "C" void OnInterrupt(int) { interrupts = 1; }

constexpr int kBarWidth = 30;

struct TButtonName {
  wcl::TMsgDlgBtn Button;
  std::string_view Name;
};

// The buttons that the window's boxes have, in the order in which they are shown.
constexpr std::array<TButtonName, 4> kButtons = {{
    {wcl::mbYes, "Yes"},
    {wcl::mbNo, "No"},
    {wcl::mbOK, "OK"},
    {wcl::mbCancel, "Cancel"},
}};

std::string_view TypeName(wcl::TMsgDlgType type) {
  switch (type) {
    case wcl::mtWarning: return "Warning";
    case wcl::mtError: return "Error";
    case wcl::mtConfirmation: return "Confirmation";
    case wcl::mtInformation:
    case wcl::mtCustom: break;
  }
  return "Information";
}

// Message texts break their lines with CR LF; a terminal wants LF.
std::string WithLineFeeds(std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    result += text[i] == '\r' ? '\n' : text[i];
  }
  return result;
}

std::string_view ResultName(wcl::TModalResult result) {
  for (const TButtonName& button : kButtons) {
    if (wcl::ModalResultOf(button.Button) == result) return button.Name;
  }
  return "";
}

// A user's click on a button: the mouse goes down and up at its middle.
void PostClick(wcl::TWinControl& button) {
  const wcl::TRect client = button.ClientRect();
  const wcl::LPARAM at = wcl::MakeLParam(client.Width() / 2, client.Height() / 2);
  wcl::PostMessage(button.Handle(), wcl::WM_LBUTTONDOWN, wcl::MK_LBUTTON, at);
  wcl::PostMessage(button.Handle(), wcl::WM_LBUTTONUP, 0, at);
}

void Install(int signal, struct sigaction& old) {
  struct sigaction action {};
  action.sa_handler = &OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, &old);
}

}  // namespace

TTerminalScreen::TTerminalScreen(TOptions options, int outputFd, int inputFd)
    : FOptions(std::move(options)),
      FOutputFd(outputFd),
      FInputFd(inputFd),
      FOutputIsTerminal(isatty(outputFd) == 1),
      FInputIsTerminal(isatty(inputFd) == 1),
      FAnswers(FOptions.AnswersPath, FOptions.AnswersUsed),
      FTerminal(inputFd),
      FOldDriver(wcl::SetModalDriver(this)),
      FOldBoxHandler(wcl::SetMessageDlgHandler([this](const wcl::TMessageDlgRequest& r) { return MessageDlg(r); })) {
  interrupts = 0;
  Install(SIGINT, FOldInterrupt);
  Install(SIGTERM, FOldTerminate);
  Install(SIGHUP, FOldHangUp);
  Install(SIGPIPE, FOldBrokenPipe);
}

TTerminalScreen::~TTerminalScreen() {
  sigaction(SIGPIPE, &FOldBrokenPipe, nullptr);
  sigaction(SIGHUP, &FOldHangUp, nullptr);
  sigaction(SIGTERM, &FOldTerminate, nullptr);
  sigaction(SIGINT, &FOldInterrupt, nullptr);
  wcl::SetMessageDlgHandler(std::move(FOldBoxHandler));
  wcl::SetModalDriver(FOldDriver);
}

void TTerminalScreen::Attach(TForm1& form) {
  FForm = &form;
  form.OnPaint = [this](wcl::TObject*) { Painted(*FForm); };
  form.OnProgress = [this](wcl::TObject*) { ProgressChanged(*FForm); };
  form.OnCheckInput = [this](wcl::TObject*) { CheckInput(); };
}

bool TTerminalScreen::Idle(wcl::TCustomForm* modalForm) {
  // The window has no modal forms of its own: one that waits is cancelled.
  if (modalForm != nullptr || FForm == nullptr) return false;
  if (CheckInput()) return true;
  if (!FSearchClicked) {
    FSearchClicked = true;
    // In auto mode the window has searched by itself already.
    if (!AutoMode()) {
      PostClick(*FForm->BitBtn1);
      return true;
    }
  }
  if (!FCloseClicked) {
    FCloseClicked = true;
    PostClick(*FForm->BitBtn2);
    return true;
  }
  // Nothing is left that the user would do: the message loop ends.
  return false;
}

void TTerminalScreen::Painted(const TForm1& form) {
  if (!FShown) {
    FShown = true;
    Write(form.Caption() + ": " + form.lbApp->Caption() + "\n");
  }
  EndProgressLine();
  Write(form.Label2->Caption() + "\n");
  if (!FOptions.Repainted || FRepaintFailed) return;
  try {
    FOptions.Repainted(form);
  } catch (const std::exception& error) {
    // The pictures are a help to look at, not part of the run: say it once and go on.
    FRepaintFailed = true;
    Write(std::string("freshwell: no more pictures of the window: ") + error.what() + "\n");
  }
}

void TTerminalScreen::ProgressChanged(const TForm1& form) {
  const wcl::TProgressBar& bar = *form.ProgressBar1;
  if (!bar.Visible()) {
    EndProgressLine();
    FProgressTens = -1;
    return;
  }
  const int position = bar.Position();
  if (FOutputIsTerminal) {
    const int filled = position * kBarWidth / 100;
    Write("\r[" + std::string(static_cast<std::size_t>(filled), '#') +
          std::string(static_cast<std::size_t>(kBarWidth - filled), '-') + "] " + std::to_string(position) + "%");
    FProgressLineOpen = true;
  } else if (position / 10 > FProgressTens) {
    FProgressTens = position / 10;
    Write("Progress: " + std::to_string(position) + "%\n");
  }
}

wcl::TModalResult TTerminalScreen::MessageDlg(const wcl::TMessageDlgRequest& request) {
  EndProgressLine();
  std::string box = "[";
  box.append(TypeName(request.DlgType)).append("] ").append(WithLineFeeds(request.Message)).append("\n");
  Write(box);
  std::string choices;
  for (const TButtonName& button : kButtons) {
    if (!request.Buttons.Contains(button.Button)) continue;
    if (!choices.empty()) choices += '/';
    choices += button.Name;
  }
  const wcl::TModalResult fallback = wcl::CancelAnswer(request.Buttons);
  if (choices == "OK") {
    Write("[OK]\n");
    return wcl::mrOk;
  }
  // Ctrl+C while a question waits cancels the question, not the window.
  bool cancelled = false;
  const auto interrupted = [this, &cancelled] {
    if (TakeInterrupt()) cancelled = true;
    return cancelled;
  };
  std::optional<std::string> answer = FAnswers.Next(interrupted);
  const bool fromFile = answer.has_value();
  if (fromFile) {
    // A self-update goes on in processes that this one starts: they take the
    // answers from where this one stopped.
    setenv(kAnswersUsedVariable, std::to_string(FAnswers.Position()).c_str(), 1);
  } else if (!cancelled && FInputIsTerminal) {
    Write("[" + choices + "]? ");
    answer = FTerminal.Next(interrupted);
    // Blanks that a person types around the word are no part of the answer;
    // a file's lines are taken as written.
    if (answer) *answer = wcl::Trim(*answer);
  }
  if (!answer) {
    Write("[" + choices + "] " + std::string(ResultName(fallback)) + " (no answer)\n");
    return fallback;
  }
  for (const TButtonName& button : kButtons) {
    if (request.Buttons.Contains(button.Button) && answer->size() == button.Name.size() &&
        strncasecmp(answer->c_str(), button.Name.data(), button.Name.size()) == 0) {
      if (fromFile) Write("[" + choices + "] " + std::string(button.Name) + "\n");
      return wcl::ModalResultOf(button.Button);
    }
  }
  // A line of a file that answers nothing is a file written for other
  // questions (or with a typo): going on would answer the later questions
  // with the wrong lines. The run ends with this error.
  if (fromFile) {
    throw Exception(FAnswers.SourceName() + ", line " + std::to_string(FAnswers.Position()) + ": \"" +
                    wcl::ShownName(*answer) + "\" is none of the answers " + choices);
  }
  Write("[" + choices + "] " + std::string(ResultName(fallback)) + " (\"" + wcl::ShownName(*answer) +
        "\" from the terminal is none of the buttons)\n");
  return fallback;
}

bool TTerminalScreen::CheckInput() {
  if (FForm == nullptr || !TakeInterrupt()) return false;
  EndProgressLine();
  Write("[" + FForm->BitBtn2->Caption() + "]\n");
  PostClick(*FForm->BitBtn2);
  return true;
}

bool TTerminalScreen::TakeInterrupt() {
  if (interrupts == 0) return false;
  interrupts = 0;
  return true;
}

void TTerminalScreen::EndProgressLine() {
  if (!FProgressLineOpen) return;
  FProgressLineOpen = false;
  Write("\n");
}

void TTerminalScreen::Write(std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = write(FOutputFd, text.data(), text.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(count));
  }
}

}  // namespace freshwell
