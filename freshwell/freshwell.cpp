// The program block of freshwell: the start-up relay first, then the window.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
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

#include "Form1Snapshots.h"
#include "FreshwellSettings.h"
#include "ProgramFile.h"
#include "RelayStartSwitch.h"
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

std::string CurrentDirectory() {
  std::string dir(256, '\0');
  while (getcwd(dir.data(), dir.size()) == nullptr) {
    if (errno != ERANGE) return {};
    dir.resize(dir.size() * 2);
  }
  return dir.c_str();
}

// An answers file is a file or a pipe fed as the questions come. A device
// (/dev/zero) would be read for ever without a line end, a folder not at all,
// and a name that leads nowhere (mistyped) would answer every question No
// without a word. The error text for the path, shown after Given (how it was
// given: the option or the variable); empty when the path can be used.
std::string AnswersRefusal(const std::string& given, const std::string& path) {
  const std::string shown = given + PrintablePath(path) + ": ";
  if (HasControlByte(path)) return shown + "the path holds a control character";
  struct stat info {};
  const char* reason = nullptr;
  if (stat(path.c_str(), &info) != 0) {
    reason = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) {
    reason = "Not a regular file";
  }
  if (reason == nullptr) return {};
  return shown + "Cannot open file \"" + PrintablePath(path) + "\". " + reason;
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
    if (value.front() != '/') value = CurrentDirectory() + "/" + value;
    if (args[used] == "--answers") {
      if (std::string refused = AnswersRefusal("--answers ", value); !refused.empty()) return refused;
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
    const std::string refused = AnswersRefusal(std::string(kAnswersVariable) + "=", answers);
    if (!refused.empty()) return refused;
  }
  return {};
}

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::size_t AnswersUsed() {
  const std::string text = Variable(kAnswersUsedVariable);
  std::size_t used = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), used);
  return error == std::errc() && end == text.data() + text.size() ? used : 0;
}

int RunUpdateWindow(const std::vector<std::string>& args) {
  std::optional<TForm1Snapshots> snapshots;
  TTerminalScreen::TOptions options;
  options.AnswersPath = Variable(kAnswersVariable);
  options.AnswersUsed = AnswersUsed();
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
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  TraceStart(args);
  ResolveTempFolder();
  if (const std::string error = TakeWindowOptions(args); !error.empty()) {
    std::fprintf(stderr, "freshwell: %s\n", error.c_str());
    return kExitUnknownSwitch;
  }
  if (const auto exitCode = RelayStartSwitch(args)) return *exitCode;
  return RunUpdateWindow(args);
}
