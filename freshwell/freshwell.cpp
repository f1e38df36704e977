// The program block of freshwell: the start-up relay first, then the window.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <wcl/Dialogs.h>
#include <wcl/Forms.h>
#include <wcl/TextEscapes.h>

#include "Form1Snapshots.h"
#include "FreshwellSettings.h"
#include "ProgramFile.h"
#include "RelayStartSwitch.h"
#include "StageSignals.h"
#include "TempFolder.h"
#include "TerminalScreen.h"
#include "upd1.h"

namespace {

using namespace freshwell;

// With $FRESHWELL_TRACE_FILE set, every start appends one line to that file: the
// current directory and the arguments, separated by the byte 0x1F. The relay
// tests read the chain of stages from it.
void TraceStart(const std::vector<std::string>& args) {
  const char* path = std::getenv("FRESHWELL_TRACE_FILE");
  if (path == nullptr || *path == '\0') return;
  std::string dir(256, '\0');
  while (getcwd(dir.data(), dir.size()) == nullptr && dir.size() < 65536) dir.resize(dir.size() * 2);
  std::string line = dir.c_str();
  for (const std::string& arg : args) line += '\x1f' + arg;
  line += '\n';
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // One write, so that the lines of stages that overlap do not mix.
  [[maybe_unused]] const ssize_t written = write(fd, line.data(), line.size());
  close(fd);
}

// The current folder; empty with errno set when it cannot be told (it has
// been removed, or a folder above it cannot be searched).
std::string CurrentDirectory() {
  std::string dir(256, '\0');
  while (getcwd(dir.data(), dir.size()) == nullptr) {
    if (errno != ERANGE) return {};
    dir.resize(dir.size() * 2);
  }
  return dir.c_str();
}

const char kUsage[] =
    "Usage: freshwell [--answers FILE] [--snapshots DIR] /u PRODUCT VERSION MUTEX\n"
    "       freshwell --help\n"
    "Searches for updates of PRODUCT (installed VERSION; MUTEX is held while it runs),\n"
    "with the folder it starts in as the product's folder. The options come before\n"
    "the switch. --answers answers the window's questions from FILE, one line each\n"
    "(Yes, No, OK, Cancel); --snapshots writes pictures of the window into DIR.\n";

// An answers file is a file or a pipe fed as the questions come. A device
// (/dev/zero) would be read for ever without a line end, a folder not at all,
// and a name that leads nowhere (mistyped) would answer every question No
// without a word. The error text for the path, shown after Given (how it was
// given: the option or the variable); empty when the path can be used.
std::string PathRefusal(const std::string& given, const std::string& path, bool pipeTaken) {
  const std::string shown = given + PrintablePath(path) + ": ";
  if (HasControlByte(path)) return shown + "the path holds a control character";
  struct stat info {};
  const char* reason = nullptr;
  if (stat(path.c_str(), &info) != 0) {
    reason = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode) && !(pipeTaken && S_ISFIFO(info.st_mode))) {
    reason = "Not a regular file";
  }
  if (reason == nullptr) return {};
  return shown + "Cannot open file \"" + PrintablePath(path) + "\". " + reason;
}

// The count of answers that earlier processes took: a whole number, else nothing.
std::optional<std::size_t> AnswersUsed(std::string_view text) {
  std::size_t used = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), used);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return used;
}

// The leading options "--answers FILE" and "--snapshots DIR" of a start, taken
// off the arguments. They go into the environment (as absolute paths), where
// every later stage of the start finds them. The error text for an option
// without its value or with a path that holds a control byte, or for an answers
// file (also one named by the environment) that cannot be used; empty when none.
std::string TakeWindowOptions(std::vector<std::string>& args) {
  std::size_t used = 0;
  while (used < args.size() && (args[used] == "--answers" || args[used] == "--snapshots")) {
    if (used + 1 >= args.size() || args[used + 1].empty()) return "--answers and --snapshots need a value";
    std::string value = args[used + 1];
    if (HasControlByte(value)) return args[used] + " " + PrintablePath(value) + ": the path holds a control character";
    if (value.front() != '/') {
      // Without the folder, the path would be taken from the root.
      const std::string dir = CurrentDirectory();
      if (dir.empty()) {
        return args[used] + " " + PrintablePath(value) + ": a relative path, but the current folder cannot be told (" +
               std::strerror(errno) + ")";
      }
      value = dir + "/" + value;
    }
    if (args[used] == "--answers") {
      if (std::string refused = PathRefusal("--answers ", value, true); !refused.empty()) return refused;
      setenv(kAnswersVariable, value.c_str(), 1);
      // A new answers file is read from its start.
      unsetenv(kAnswersUsedVariable);
    } else {
      setenv(kSnapshotsVariable, value.c_str(), 1);
    }
    used += 2;
  }
  args.erase(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(used));
  // Set directly, the variable is refused as the option would be.
  if (const char* answers = std::getenv(kAnswersVariable); answers != nullptr && *answers != '\0') {
    const std::string refused = PathRefusal(std::string(kAnswersVariable) + "=", answers, true);
    if (!refused.empty()) return refused;
  }
  // A count that is no count would read the answers from their start again.
  if (const char* used = std::getenv(kAnswersUsedVariable); used != nullptr && *used != '\0') {
    if (!AnswersUsed(used)) {
      return std::string(kAnswersUsedVariable) + "=" + wcl::ShownName(used) +
             ": not a count of answers (a whole number from 0)";
    }
  }
  // A settings file that the environment names and that is not there is a
  // mistake (a typo would send the run to the built-in update server).
  if (const char* settings = std::getenv(kSettingsVariable); settings != nullptr && *settings != '\0') {
    const std::string refused = PathRefusal(std::string(kSettingsVariable) + "=", settings, false);
    if (!refused.empty()) return refused;
  }
  return {};
}

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

int RunUpdateWindow(const std::vector<std::string>& args) {
  std::optional<TForm1Snapshots> snapshots;
  TTerminalScreen::TOptions options;
  options.AnswersPath = Variable(kAnswersVariable);
  options.AnswersUsed = AnswersUsed(Variable(kAnswersUsedVariable)).value_or(0);
  if (const std::string dir = Variable(kSnapshotsVariable); !dir.empty()) {
    snapshots.emplace(dir);
    options.Repainted = [&snapshots](const TForm1& form) { snapshots->Write(form); };
  }
  TTerminalScreen screen(std::move(options));
  try {
    // Unusable settings leave the window without a key or a server: it cannot run.
    const TFreshwellSettings& settings = Settings();
    const auto form = wcl::MakeComponent<TForm1>(settings, TWindowArgs{args[1], args[2], args[3], args[4]});
    screen.Attach(*form);
    wcl::Application->SetMainForm(form.get());
    // The loop ends when the window closes, when a run asks the process to
    // end, or when the screen has nothing left to do.
    wcl::Application->Run();
    return form->ProcessExitCode().value_or(kExitWindowClosed);
  } catch (const std::exception& error) {
    wcl::MessageDlg(error.what(), wcl::mtError, {wcl::mbOK});
  }
  return kExitWindowClosed;
}

}  // namespace

int main(int argc, char** argv) {
  // Under a file size limit a write past it must be an error that the run
  // reports and cleans up after, not the end of the process with a
  // half-written installer left in its folder. (Started programs get the
  // default back: the spawn resets every signal.)
  std::signal(SIGXFSZ, SIG_IGN);
  // From the first moment: a stage stopped early must still clean up after the run.
  const TStageSignals stopSignals;
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  TraceStart(args);
  ResolveTempFolder();
  if (const std::string error = TakeWindowOptions(args); !error.empty()) {
    std::fprintf(stderr, "freshwell: %s\n", error.c_str());
    return kExitUnknownSwitch;
  }
  if (!args.empty() && args[0] == "--help") {
    std::fputs(kUsage, stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  // The exit code stays the relay's own (the host reads it); a person learns why.
  if (const std::string problem = StartProblem(args); !problem.empty()) {
    std::fprintf(stderr, "freshwell: %s\n%s", problem.c_str(), kUsage);
  }
  if (const auto exitCode = RelayStartSwitch(args)) return *exitCode;
  return RunUpdateWindow(args);
}
