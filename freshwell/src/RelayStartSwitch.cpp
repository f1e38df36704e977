#include "RelayStartSwitch.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <vector>

#include <wcl/TextEscapes.h>

#include "Exception.h"
#include "FreshwellSettings.h"
#include "HandOffList.h"
#include "ProgramFile.h"
#include "SignedFile.h"
#include "StageSignals.h"
#include "StartProcess.h"
#include "TempFolder.h"

namespace freshwell {
namespace {

bool autoMode = false;

enum class TStage { Relay, Setup, CheckedRelay, Cleanup, Window };

struct TSwitch {
  std::string_view Name;
  std::size_t Args;  // with the switch itself
  TStage Stage;
  std::string_view Next;
  int WrongCount;
  int Failure;    // the next start failed
  int NoList = 0; // the hand-off list is missing
  int ShortList = 0;
  int SetupFailed = 0;
};

constexpr std::array<TSwitch, 15> kSwitches = {{
    {"/u", 4, TStage::Relay, "/1u", 1, 2},
    {"/1u", 5, TStage::Relay, "/2u", 3, 4},
    {"/2u", 5, TStage::Relay, "/3u", 5, 6},
    {"/3u", 5, TStage::Window, "", 7, 0},
    {"/x", 2, TStage::Relay, "/1x", 8, 9},
    {"/1x", 2, TStage::Relay, "/2x", 10, 11},
    {"/2x", 2, TStage::Relay, "/3x", 12, 13},
    {"/3x", 2, TStage::Setup, "/c", 14, 17, 15, 0, 16},
    {"/c", 2, TStage::CheckedRelay, "/1c", 18, 20, 19},
    {"/1c", 2, TStage::CheckedRelay, "/2c", 21, 23, 22},
    {"/2c", 2, TStage::Cleanup, "/U", 24, 27, 25, 26},
    {"/U", 5, TStage::Relay, "/1U", 1, 2},
    {"/1U", 5, TStage::Relay, "/2U", 3, 4},
    {"/2U", 5, TStage::Relay, "/3U", 5, 6},
    {"/3U", 5, TStage::Window, "", 7, 0},
}};

// A hand-off list is seven short lines; anything much larger is no list of ours.
constexpr std::size_t kMaxHandOffList = 256 * 1024;

// The lines of a hand-off list. Nothing when the file cannot be read or holds a
// path that cannot be used: the stages treat that like a missing list.
std::optional<std::vector<std::string>> ReadHandOffList(const std::string& path) {
  int error = 0;
  if (!FileExists(path)) return std::nullopt;
  const auto read = ReadWholeFile(path, kMaxHandOffList, error);
  if (!read) return std::nullopt;
  return ParseHandOffList(*read);
}

// The arguments that name paths: the hand-off list of the "/x" and "/c" chains,
// the product's folder of the "/u" and "/U" chains. One with a NUL or another
// control byte is refused before it is used or handed on.
bool IsHandOffStage(const TSwitch& stage) { return stage.Args == 2; }

bool PathArgumentsUsable(const TSwitch& stage, std::span<const std::string> args) {
  if (IsHandOffStage(stage)) return !HasControlByte(args[1]);
  if (stage.Args == 5) return !HasControlByte(args[4]);
  return true;
}

// The temporary folder that a hand-off list names holds the updater setup,
// the copy of the program and the list itself; it goes only when it really
// is one of ours.
void RemoveRunFolder(const std::vector<std::string>& lines) {
  if (lines.size() > 2 && IsTempSubdir(lines[2])) RemoveTempDir(lines[2]);
}

// What the run saved lies in the temporary folder that the hand-off list names.
void RemoveHandOffFolder(const std::string& listPath) {
  if (const auto lines = ReadHandOffList(listPath)) RemoveRunFolder(*lines);
}

// Once a signal has stopped the start, nothing further starts, and nothing
// that the run saved stays behind: the stage ends as the signal ends it.
void AbandonIfStopped(const TSwitch& stage, std::span<const std::string> args) {
  const int signal = TStageSignals::Caught();
  if (signal == 0) return;
  if (IsHandOffStage(stage)) RemoveHandOffFolder(args[1]);
  TStageSignals::EndBy(signal);
}

// Starts Exe with Args; from a terminal waits for it. The stage's exit code:
// Failure when the start failed, else 0 or the exit code of the one waited for.
int StartStage(const TSwitch& stage, std::span<const std::string> stageArgs, const std::string& exe,
               std::span<const std::string> args) {
  AbandonIfStopped(stage, stageArgs);
  const bool wait = StagesWait();
  const int32_t result = TStageSignals::Start(exe, args, wait);
  if (result == kStartFailed) return stage.Failure;
  // The stage waited for stopped as well and has cleaned up; what is left of
  // the run's files goes all the same.
  if (wait && TStageSignals::Caught() != 0 && IsHandOffStage(stage)) RemoveHandOffFolder(stageArgs[1]);
  return wait ? result : 0;
}

// Starts the program's own file with Next and Args.
int StartNextStage(const TSwitch& stage, std::span<const std::string> stageArgs, std::span<const std::string> args) {
  std::vector<std::string> arguments;
  arguments.reserve(args.size() + 1);
  arguments.emplace_back(stage.Next);
  arguments.insert(arguments.end(), args.begin(), args.end());
  return StartStage(stage, stageArgs, OwnFilePath(), arguments);
}

int Relay(const TSwitch& stage, std::span<const std::string> args) {
  std::vector<std::string> passed(args.begin() + 1, args.end());
  // The host gives the product's name, version and mutex; the window takes the
  // folder that the host started it in for the product's directory.
  if (stage.Name == "/u") {
    std::string dir(256, '\0');
    while (getcwd(dir.data(), dir.size()) == nullptr) {
      if (errno != ERANGE) return stage.Failure;
      dir.resize(dir.size() * 2);
    }
    dir.resize(dir.find('\0'));
    if (HasControlByte(dir)) return stage.Failure;
    passed.push_back(std::move(dir));
  }
  return StartNextStage(stage, args, passed);
}

// The updater setup was checked when it arrived, but it has lain on disk since:
// it runs only when its bytes still carry the signature that the list carries.
bool IsSetupSigned(const std::string& setup, const std::vector<std::string>& lines) {
  if (lines.size() <= kHandOffSignatureLine) return false;
  try {
    return IsSignedFile(setup, lines[kHandOffSignatureLine], Settings().PublicKeyBlob());
  } catch (const Exception&) {
    return false;  // settings that cannot be read give no key to check with
  }
}

int RunSetup(const TSwitch& stage, std::span<const std::string> args) {
  const std::string& listPath = args[1];
  const auto lines = ReadHandOffList(listPath);
  if (!lines) return stage.NoList;
  const std::string setup = !lines->empty() ? (*lines)[0] : std::string();
  const std::string installed = lines->size() > 1 ? (*lines)[1] : std::string();
  if (!IsSetupSigned(setup, *lines)) return stage.SetupFailed;
  AbandonIfStopped(stage, args);
  // The setup is waited for whether or not the start came from a terminal.
  const int32_t setupResult = TStageSignals::Start(setup, {}, true);
  AbandonIfStopped(stage, args);
  if (setupResult != 0) return stage.SetupFailed;
  const std::array<std::string, 2> arguments = {std::string(stage.Next), listPath};
  return StartStage(stage, args, installed, arguments);
}

int Cleanup(const TSwitch& stage, std::span<const std::string> args) {
  const auto lines = ReadHandOffList(args[1]);
  if (!lines) return stage.NoList;
  if (lines->size() < kHandOffLines) return stage.ShortList;
  AbandonIfStopped(stage, args);
  RemoveRunFolder(*lines);
  return StartNextStage(stage, args, std::span(*lines).subspan(3, 4));
}

const TSwitch* FindSwitch(std::string_view name) {
  for (const TSwitch& candidate : kSwitches) {
    if (candidate.Name == name) return &candidate;
  }
  return nullptr;
}

}  // namespace

bool AutoMode() { return autoMode; }

bool StagesWait() { return isatty(STDIN_FILENO) == 1; }

std::string StartProblem(std::span<const std::string> args) {
  if (args.empty()) return "no switch given";
  const TSwitch* stage = FindSwitch(args[0]);
  if (stage == nullptr) {
    if (args[0].starts_with("-")) return "unknown option " + wcl::ShownName(args[0]);
    return "unknown switch " + wcl::ShownName(args[0]);
  }
  if (args.size() == stage->Args) return {};
  std::string problem = std::string(stage->Name) + " takes " + std::to_string(stage->Args - 1) + " argument" +
                        (stage->Args == 2 ? "" : "s") + ", not " + std::to_string(args.size() - 1);
  for (const std::string& arg : args.subspan(1)) {
    if (arg.starts_with("--")) return problem + " (options come before the switch)";
  }
  return problem;
}

std::chrono::milliseconds RelayPause() {
  const char* text = std::getenv("FRESHWELL_PAUSE_MS");
  if (text != nullptr) {
    const std::string_view value(text);
    int milliseconds = -1;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), milliseconds);
    if (error == std::errc() && end == value.data() + value.size() && milliseconds >= 0 && milliseconds <= 1000) {
      return std::chrono::milliseconds(milliseconds);
    }
  }
  return std::chrono::milliseconds(100);
}

std::optional<int> RelayStartSwitch(std::span<const std::string> args) {
  // There is no application window to hide here; the pause stays, so that the
  // stage that started this one has ended before this one goes on.
  std::this_thread::sleep_for(RelayPause());
  if (args.empty()) return kExitUnknownSwitch;
  const TSwitch* stage = FindSwitch(args[0]);
  if (stage == nullptr) return kExitUnknownSwitch;
  if (args.size() != stage->Args) return stage->WrongCount;
  if (!PathArgumentsUsable(*stage, args)) {
    if (stage->NoList != 0) return stage->NoList;
    return stage->Stage == TStage::Window ? stage->WrongCount : stage->Failure;
  }

  switch (stage->Stage) {
    case TStage::Relay:
      return Relay(*stage, args);
    case TStage::CheckedRelay:
      if (!FileExists(args[1])) return stage->NoList;
      return Relay(*stage, args);
    case TStage::Setup:
      return RunSetup(*stage, args);
    case TStage::Cleanup:
      return Cleanup(*stage, args);
    case TStage::Window:
      AbandonIfStopped(*stage, args);
      if (stage->Name == "/3U") autoMode = true;
      return std::nullopt;
  }
  return kExitUnknownSwitch;
}

}  // namespace freshwell
