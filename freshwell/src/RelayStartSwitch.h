#pragma once
// The start-up relay: every start of freshwell first passes here. The first
// argument names a stage; most stages start the next copy of the program with
// the next switch and end.
//   "/u" "/1u" "/2u" "/3u"                     the host's start; "/3u" runs the window
//   "/x" "/1x" "/2x" "/3x", "/c" "/1c" "/2c",  the self-update: "/3x" runs the updater
//   "/U" "/1U" "/2U" "/3U"                     setup, "/2c" removes the temporary files,
//                                              "/3U" runs the window in auto mode
// The self-update stages read the hand-off list: seven lines (updater setup,
// installed program, temporary directory, then product name, installed version,
// mutex name and product directory) and an eighth, the signature block of the
// updater setup: "/3x" runs the setup only when it still carries that signature.

#include <chrono>
#include <optional>
#include <span>
#include <string>

namespace freshwell {

// Exit code of a start without a known switch.
inline constexpr int kExitUnknownSwitch = 100;

// Set by the "/3U" stage before the window runs: the window searches at once.
bool AutoMode();

// A start from a terminal (the input is one): every stage waits for the one
// it starts and ends with its exit code, so that the terminal stays with the
// window and the caller learns how it ended. Otherwise a stage ends as soon
// as the next one has started, as the host expects.
bool StagesWait();

// What is wrong with a start that the relay cannot take: no switch, an
// unknown one (also an option that the program does not have), or a switch
// with the wrong count of arguments (options after it count as arguments).
// Empty when the relay takes Args (without the program's name).
std::string StartProblem(std::span<const std::string> args);

// Runs the stage that Args[0] names (Args without the program's name). Answers
// the process's exit code, or nothing for "/3u" and "/3U" with five arguments:
// then the window runs. A stopping signal that reached the process (caught by
// a TStageSignals of the caller) ends it before it starts anything, and a stage
// of the self-update's hand-off then removes the temporary folder first.
std::optional<int> RelayStartSwitch(std::span<const std::string> args);

// The pause at the start of every stage, which lets the stage that started this
// one end first: 100 ms, or $FRESHWELL_PAUSE_MS when that is a whole number from 0
// to 1000 (tests shorten it).
std::chrono::milliseconds RelayPause();

}  // namespace freshwell
