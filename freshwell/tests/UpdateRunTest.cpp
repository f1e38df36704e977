// The update run end to end: freshwell started as the host starts it (or at its
// window stage), a loopback update server with information and installers signed
// by the test key, installers that are shell scripts recording how they ran, and
// the window answered from an answers file. Every run is awaited until it and
// everything that it started have ended.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <wcl/Bitmap.h>

#include "ProductMutex.h"
#include "TestSigning.h"
#include "TestSupport.h"
#include "UpdateServer.h"

extern char** environ;

namespace freshwell {
namespace {

using testing::TProgramRun;
using testing::TRecord;

const std::string kFreshwell = ZQ_BIN_DIR "/freshwell";
const std::string kProbe = ZQ_BIN_DIR "/freshwell_probe";
const std::string kProduct = "Zamt Quorl 1.6 English";
const std::string kMutex = "Zamt Quorl Mutex";
const std::string kSeparator = "\r\n============== MD5 RSA Signature ==============\r\n";

// A shell script that stands for an installer: appends a record of its run to
// Record ($kxfw_xt, its folder, the modes of itself and its folder, then its
// arguments, separated by the byte 0x1F) and ends with ExitCode. Padding makes
// it as long as a slow download needs.
std::string InstallerScript(const std::string& record, int exitCode, std::size_t padding = 0) {
  std::string script =
      "#!/bin/sh\n"
      "dir=$(dirname \"$0\")\n"
      "{ printf '%s' \"$kxfw_xt\"; printf '\\037%s' \"$dir\" \"$(stat -c %a \"$0\") $(stat -c %a \"$dir\")\";\n"
      "  for a in \"$@\"; do printf '\\037%s' \"$a\"; done; printf '\\n'; } >>'" +
      record + "'\n";
  if (padding > 0) script += "# " + std::string(padding, 'x') + "\n";
  return script + "exit " + std::to_string(exitCode) + "\n";
}

// The update information of the tests, as INI text with CR LF line ends.
struct TInfo {
  std::string ProductCurrent = "1.6.3.0";
  std::string File;
  std::string CmdLine = "/SILENT";
  std::string Size;
  std::string Hash;
  std::string ProductLines;   // more lines of the product's section
  std::string LanguageLines;  // lines of the language section
  std::string UpdaterCurrent = "1.0.2.0";
  std::string UpdaterGroupLines;

  std::string Text() const {
    std::string text = "; korvat update information\r\n[" + kProduct + "]\r\n";
    if (!ProductCurrent.empty()) text += "current=" + ProductCurrent + "\r\n";
    text += "section=zq16\r\n" + ProductLines;
    text += "\r\n[zq16:korvat Freshwell 1.0 English]\r\nfile=" + File + "\r\ncmdline=" + CmdLine + "\r\nsize=" + Size +
            "\r\nhash=" + Hash + "\r\n";
    text += "\r\n[korvat Freshwell 1.0 English]\r\ncurrent=" + UpdaterCurrent + "\r\nsection=fw10\r\n";
    text += "\r\n[fw10:korvat Freshwell 1.0 English]\r\n" + UpdaterGroupLines;
    text += "\r\n[:::ENGLISH:::]\r\n" + LanguageLines;
    return text;
  }
};

// The product, running: a helper process that holds the product's mutex until released.
class TMutexHolder {
 public:
  explicit TMutexHolder(const std::string& lockPath) {
    int input[2];
    int output[2];
    EXPECT_EQ(pipe2(input, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(output, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    const std::vector<std::string> args = {"--hold", lockPath};
    std::vector<char*> argv = testing::ArgumentVector(kProbe, args);
    EXPECT_EQ(posix_spawn(&FPid, kProbe.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    FRelease = input[1];
    char held[5] = {};
    EXPECT_EQ(read(output[0], held, sizeof held), 5) << "the helper did not take the lock";
    close(output[0]);
  }
  ~TMutexHolder() { Release(); }
  void Release() {
    if (FRelease < 0) return;
    close(FRelease);
    FRelease = -1;
    EXPECT_EQ(testing::WaitForExit(FPid), 0);
  }

 private:
  pid_t FPid = -1;
  int FRelease = -1;
};

// Answers that come through a pipe as the questions come, so that something can
// happen between two of them.
class TAnswerPipe {
 public:
  explicit TAnswerPipe(std::string path) : FPath(std::move(path)) {
    EXPECT_EQ(mkfifo(FPath.c_str(), 0600), 0);
    FWriter = open(FPath.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(FWriter, 0);
  }
  ~TAnswerPipe() { close(FWriter); }
  TAnswerPipe(const TAnswerPipe&) = delete;
  TAnswerPipe& operator=(const TAnswerPipe&) = delete;
  const std::string& Path() const { return FPath; }
  void Answer(const std::string& line) {
    EXPECT_EQ(write(FWriter, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  }

 private:
  std::string FPath;
  int FWriter = -1;
};

class UpdateRunTest : public ::testing::Test {
 protected:
  UpdateRunTest() {
    mkdir(temp.c_str(), 0700);
    mkdir(product.c_str(), 0700);
    mkdir(runtime.c_str(), 0700);
    WriteSettings();
    installer = InstallerScript(scratch / "installer.rec", 0);
    server.SetFile("setup.sh", installer);
  }

  void WriteSettings(const std::string& more = "") {
    testing::WriteFile(settings, "[Freshwell]\nUpdateServer=" + server.Url("/") + "\nPublicKey=" + testing::TestKeyHex() +
                                     "\nDownloadPage=http://example.com/zq/\n" + more);
  }

  // The information for an installer served at Path with the given bytes.
  TInfo InfoFor(const std::string& path, const std::string& bytes) const {
    TInfo info;
    info.File = server.Url(path);
    info.Hash = testing::SignatureHexOf(bytes);
    info.Size = std::to_string(bytes.size());
    return info;
  }

  std::unique_ptr<TProgramRun> StartWindow(const std::vector<std::string>& options, const std::string& version = "1.6.2",
                                           const std::string& stage = "/3u") {
    std::vector<std::string> args = options;
    args.insert(args.end(), {stage, kProduct, version, kMutex, product});
    return std::make_unique<TProgramRun>(kFreshwell, args, product);
  }

  std::string Answers(const std::string& lines) {
    testing::WriteFile(scratch / "answers", lines);
    return scratch / "answers";
  }

  std::vector<TRecord> Installs() { return testing::ReadRecords(scratch / "installer.rec"); }

  // Nothing of any run is left in the temporary folder.
  void ExpectTempEmpty() {
    EXPECT_TRUE(std::filesystem::is_empty(temp)) << "left behind: "
                                                  << (std::filesystem::is_empty(temp)
                                                          ? ""
                                                          : std::filesystem::directory_iterator(temp)->path().string());
  }

  testing::TScratchDir scratch;
  const std::string temp = scratch / "temp";
  const std::string product = scratch / "product dir";
  const std::string runtime = scratch / "run";
  const std::string settings = scratch / "freshwell.ini";
  testing::TUpdateServer server;
  std::string installer;
  testing::TScopedEnv settingsVariable{"FRESHWELL_SETTINGS", settings};
  testing::TScopedEnv pause{"FRESHWELL_PAUSE_MS", "0"};
  testing::TScopedEnv tmpdir{"TMPDIR", temp};
  testing::TScopedEnv runtimeDir{"XDG_RUNTIME_DIR", runtime};
  testing::TScopedEnv trace{"FRESHWELL_TRACE_FILE", scratch / "trace"};
  testing::TScopedEnv noAnswers{"FRESHWELL_ANSWERS", ""};
  testing::TScopedEnv noSnapshots{"FRESHWELL_SNAPSHOTS", ""};
};

TEST_F(UpdateRunTest, HappyPathFromTheHostsStart) {
  installer = InstallerScript(scratch / "installer.rec", 0, 3000);
  server.SetFile("setup.sh", installer);
  TInfo info = InfoFor("/files/setup.sh", installer);
  info.CmdLine = "/SILENT \"/DIR=some dir\" ;rm -rf $(id) 'q' \"\" x\"y z\"";
  // Thousands separators in the product's size.
  info.Size = std::to_string(installer.size());
  for (std::size_t at = info.Size.size(); at > 3; at -= 3) info.Size.insert(at - 3, ".");
  ASSERT_NE(info.Size.find('.'), std::string::npos);
  info.ProductLines = "s_Installed=Zamt Quorl has been updated.|Have fun!\r\n";
  server.SetInfo(testing::SignedInfo(info.Text()));

  TProgramRun run(kFreshwell, {"--answers", Answers("yes\n"), "--snapshots", "pictures", "/u", kProduct, "1.6.2", kMutex},
                  product);
  EXPECT_EQ(run.Finish(), 0);
  const std::string& output = run.Output();

  const auto installs = Installs();
  ASSERT_EQ(installs.size(), 1u) << output;
  const TRecord& record = installs[0];
  ASSERT_GE(record.size(), 3u);
  EXPECT_EQ(record[0], product + "/") << "kxfw_xt";
  EXPECT_EQ(record[1].rfind(temp + "/freshwell-", 0), 0u) << record[1];
  EXPECT_EQ(record[2], "700 700") << "the installer and its folder belong to the user alone";
  EXPECT_EQ(TRecord(record.begin() + 3, record.end()),
            (TRecord{"/SILENT", "/DIR=some dir", ";rm", "-rf", "$(id)", "'q'", "", "xy z"}));

  EXPECT_NE(output.find("[Information] A newer version of Zamt Quorl 1.6 English is available\n"
                        "(Version installed: 1.6.2, latest version: 1.6.3.0).\n\n"
                        "Do you want to update to the latest version?\n[Yes/No] Yes\n"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("Progress: 100%"), std::string::npos) << output;
  EXPECT_NE(output.find("Status: Installing Zamt Quorl 1.6 English...\n"
                        "[Information] Zamt Quorl has been updated.\nHave fun!\n[OK]\nStatus: Ready...\n"),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find("[Error]"), std::string::npos) << output;
  ExpectTempEmpty();

  // The host's start passed through the relay to the window.
  std::vector<std::string> stages;
  for (const TRecord& start : testing::ReadRecords(scratch / "trace")) {
    for (const std::string& arg : start) {
      if (arg.rfind("/", 0) == 0 && arg.size() <= 3) {
        stages.push_back(arg);
        break;
      }
    }
  }
  EXPECT_EQ(stages, (std::vector<std::string>{"/u", "/1u", "/2u", "/3u"}));

  // A picture at every status change, the window's size each.
  std::vector<std::string> pictures;
  for (const auto& entry : std::filesystem::directory_iterator(product + "/pictures")) {
    pictures.push_back(entry.path().string());
  }
  EXPECT_EQ(static_cast<int>(pictures.size()), testing::Occurrences(output, "Status: ")) << output;
  wcl::TBitmap picture;
  picture.LoadFromFile(product + "/pictures/freshwell-001.png");
  EXPECT_GT(picture.Width(), 376);
  EXPECT_GT(picture.Height(), 127);
}

TEST_F(UpdateRunTest, SignatureFaultsStopBeforeAnythingStarts) {
  const TInfo good = InfoFor("/files/setup.sh", installer);
  std::string tamperedInstaller = installer;
  tamperedInstaller[20] ^= 0x01;
  server.SetFile("tampered.sh", tamperedInstaller);
  TInfo tamperedFile = good;
  tamperedFile.File = server.Url("/files/tampered.sh");
  TInfo unsignedFile = good;
  unsignedFile.Hash.clear();
  std::string tamperedText = testing::SignedInfo(good.Text());
  tamperedText[tamperedText.find("1.6.3.0")] = '2';

  const std::string notVerified = "[Error] The data signature could not be verified.\n";
  const std::string noSignature =
      "[Error] The update information carries no signature: the line\n"
      "\"============== MD5 RSA Signature ==============\"\n"
      "between CR LF line ends, followed by the signature, is missing.\n";
  // Signed as it should be, but with bare LF line ends around the separator.
  std::string lineFeedSeparator = testing::SignedInfo(good.Text());
  lineFeedSeparator.replace(lineFeedSeparator.find(kSeparator), kSeparator.size(),
                            "\n============== MD5 RSA Signature ==============\n");
  struct Case {
    std::string name;
    std::string info;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a tampered information byte", tamperedText, notVerified},
      {"no separator", good.Text(), noSignature},
      {"no signature after the separator", good.Text() + kSeparator, noSignature},
      {"LF line ends around the separator", lineFeedSeparator, noSignature},
      {"a signature of other data", good.Text() + kSeparator + testing::SignatureHexOf("other"), notVerified},
      {"a tampered installer byte", testing::SignedInfo(tamperedFile.Text()), notVerified},
      {"an installer without a signature", testing::SignedInfo(unsignedFile.Text()), notVerified},
  };
  for (const Case& c : cases) {
    server.SetInfo(c.info);
    auto run = StartWindow({"--answers", Answers("Yes\n")});
    EXPECT_EQ(run->Finish(), 0) << c.name;
    EXPECT_NE(run->Output().find("Status: Error...\n" + c.message + "[OK]\n"), std::string::npos)
        << c.name << "\n" << run->Output();
    EXPECT_TRUE(Installs().empty()) << c.name;
    ExpectTempEmpty();
  }
}

TEST_F(UpdateRunTest, NoNewerVersionAndTextsFromTheUpdateInformation) {
  TInfo info = InfoFor("/files/setup.sh", installer);
  // The language's texts, then the product's, which win; an empty value keeps the default.
  info.LanguageLines =
      "s_HaveNoUpdate=You have the latest version of %s (Build %s).\r\n"
      "s_HaveUpdate=Language text\r\n";
  info.ProductLines =
      "s_HaveUpdate=100% sure? %d %n %s|%s %s %s %%s\r\n"
      "s_Running=\r\n";
  server.SetInfo(testing::SignedInfo(info.Text()));

  {
    auto run = StartWindow({"--answers", Answers("OK\n")}, "1.6.3.0");
    EXPECT_EQ(run->Finish(), 0);
    EXPECT_NE(run->Output().find("Status: Ready...\n[Information] You have the latest version of Zamt Quorl 1.6 "
                                 "English (Build 1.6.3.0).\n[OK]\nStatus: Ready...\n"),
              std::string::npos)
        << run->Output();
  }
  {
    // A version that is no version counts as 0: every listed version is newer. No
    // answer left counts as No.
    auto run = StartWindow({"--answers", Answers("")}, "1.6.x");
    EXPECT_EQ(run->Finish(), 0);
    EXPECT_NE(run->Output().find("[Information] 100% sure? %d %n Zamt Quorl 1.6 English\n1.6.x 1.6.3.0 %s %%s\n"
                                 "[Yes/No] No (no answer)\nStatus: Ready...\n"),
              std::string::npos)
        << run->Output();
  }
  {
    // An answer that is none of the buttons ends the run with an error that
    // shows it with its control bytes escaped.
    auto run = StartWindow({"--answers", Answers("Y\x1b[2Jes\n")}, "1.6.x");
    EXPECT_EQ(run->Finish(), 0);
    EXPECT_NE(run->Output().find("Status: Error...\n[Error] answers file " + scratch / "answers" +
                                 ", line 1: \"Y\\x1B[2Jes\" is none of the answers Yes/No\n[OK]\n"),
              std::string::npos)
        << run->Output();
  }
  {
    // Without "current" the product counts as up to date.
    info.ProductCurrent.clear();
    server.SetInfo(testing::SignedInfo(info.Text()));
    auto run = StartWindow({}, "0.1");
    EXPECT_EQ(run->Finish(), 0);
    EXPECT_NE(run->Output().find("You have the latest version of Zamt Quorl 1.6 English (Build 0.1)."),
              std::string::npos)
        << run->Output();
  }
  EXPECT_EQ(server.Requests("/files/setup.sh"), 0);
  EXPECT_TRUE(Installs().empty());
  ExpectTempEmpty();
}

TEST_F(UpdateRunTest, RunningQuestionRepeatsUntilTheProductEnds) {
  server.SetInfo(testing::SignedInfo(InfoFor("/files/setup.sh", installer).Text()));
  TMutexHolder holder(MutexLockPath(kMutex));
  // The product ends between two of the questions.
  TAnswerPipe answers(scratch / "answers.fifo");
  answers.Answer("Yes\n");
  auto run = StartWindow({"--answers", answers.Path()});
  const std::string running = "[Warning] A running instance of Zamt Quorl 1.6 English has been detected.\n"
                              "Please close Zamt Quorl 1.6 English to install the update.\n";
  ASSERT_TRUE(run->WaitForOutput(running)) << run->Output();
  answers.Answer("OK\n");
  ASSERT_TRUE(run->WaitForOutput(running, 2)) << run->Output();
  EXPECT_TRUE(Installs().empty());
  holder.Release();
  answers.Answer("OK\n");
  EXPECT_EQ(run->Finish(), 0);
  EXPECT_EQ(testing::Occurrences(run->Output(), running), 2) << run->Output();
  EXPECT_EQ(Installs().size(), 1u) << run->Output();
  EXPECT_NE(run->Output().find("The update has been installed."), std::string::npos) << run->Output();
  ExpectTempEmpty();
}

// What lies on disk while the product still runs is checked again right before it starts.
TEST_F(UpdateRunTest, InstallerChangedWhileWaitingIsNotStarted) {
  server.SetInfo(testing::SignedInfo(InfoFor("/files/setup.sh", installer).Text()));
  TMutexHolder holder(MutexLockPath(kMutex));
  TAnswerPipe answers(scratch / "answers.fifo");
  answers.Answer("Yes\n");
  auto run = StartWindow({"--answers", answers.Path()});
  ASSERT_TRUE(run->WaitForOutput("[Warning] A running instance")) << run->Output();
  const auto folder = std::filesystem::directory_iterator(temp)->path();
  testing::WriteFile(folder / "product-setup", InstallerScript(scratch / "installer.rec", 0) + "echo changed\n");
  holder.Release();
  answers.Answer("OK\n");
  EXPECT_EQ(run->Finish(), 0);
  EXPECT_NE(run->Output().find("Status: Error...\n[Error] The data signature could not be verified.\n"),
            std::string::npos)
      << run->Output();
  EXPECT_TRUE(Installs().empty());
  ExpectTempEmpty();
}

// The reader of the output goes away (a pipe into a program that has seen
// enough): nobody sees the window any more, so the run is cancelled as by
// Ctrl+C, and what it saved goes, instead of the program dying of SIGPIPE
// with the installer left in its folder. The output goes while a question
// waits, and then while the status changes.
TEST_F(UpdateRunTest, AClosedOutputCancelsTheRunAndLeavesNothing) {
  server.SetInfo(testing::SignedInfo(InfoFor("/files/setup.sh", installer).Text()));
  for (const bool productEnds : {false, true}) {
    TMutexHolder holder(MutexLockPath(kMutex));
    TAnswerPipe answers(scratch / "answers.fifo");
    answers.Answer("Yes\n");
    // Started as a shell starts it: SIGPIPE as the system leaves it.
    auto previous = signal(SIGPIPE, SIG_DFL);
    auto run = StartWindow({"--answers", answers.Path()});
    signal(SIGPIPE, previous);
    ASSERT_TRUE(run->WaitForOutput("[Warning] A running instance")) << run->Output();
    EXPECT_FALSE(std::filesystem::is_empty(temp)) << "the installer waits in the run's folder";
    run->CloseOutput();
    // Either the question comes again, or the status changes: both are written.
    if (productEnds) holder.Release();
    answers.Answer("OK\n");
    EXPECT_EQ(run->Finish(), 0) << "productEnds " << productEnds;
    EXPECT_TRUE(Installs().empty()) << "productEnds " << productEnds;
    ExpectTempEmpty();
    unlink(answers.Path().c_str());
  }
}

TEST_F(UpdateRunTest, CancelAtTheRunningQuestionEndsTheRun) {
  server.SetInfo(testing::SignedInfo(InfoFor("/files/setup.sh", installer).Text()));
  TMutexHolder holder(MutexLockPath(kMutex));
  auto run = StartWindow({"--answers", Answers("Yes\nCancel\nOK\n")});
  EXPECT_EQ(run->Finish(), 0);
  EXPECT_EQ(testing::Occurrences(run->Output(), "[Warning] A running instance"), 1) << run->Output();
  EXPECT_NE(run->Output().find("[OK/Cancel] Cancel\n"), std::string::npos) << run->Output();
  EXPECT_EQ(run->Output().find("Installing"), std::string::npos) << run->Output();
  EXPECT_TRUE(Installs().empty());
  ExpectTempEmpty();
}

// The answers file read as a user writes it: lines end at CR LF, LF CR, LF
// or a CR alone; a line that answers none of the question's buttons, or one
// longer than any answer, ends the run with an error naming the line, and what
// the run saved (the installer, while the product runs) goes.
TEST_F(UpdateRunTest, AnswersFileLinesAreReadAsWrittenAndAStrayLineEndsTheRun) {
  server.SetInfo(testing::SignedInfo(InfoFor("/files/setup.sh", installer).Text()));
  const std::string answers = scratch / "answers";
  struct Case {
    std::string name, lines;
    bool productRuns;
    std::string refusal;  // empty: installed
  };
  const std::vector<Case> cases = {
      // The offer takes the first line; read whole, the file would be one line.
      {"CR alone", "Yes\rOK\r", false, ""},
      {"LF CR", "yes\n\rok\n\r", false, ""},
      {"CR LF, last without", "Yes\r\nOK", false, ""},
      {"no button of the offer", "Maybe\r\nYes\r\n", false, "line 1: \"Maybe\" is none of the answers Yes/No"},
      {"blanks around", " Yes\n", false, "line 1: \" Yes\" is none of the answers Yes/No"},
      {"an empty line", "\nYes\n", false, "line 1: \"\" is none of the answers Yes/No"},
      {"no button of the running question", "Yes\nYes\n", true,
       "line 2: \"Yes\" is none of the answers OK/Cancel"},
      {"longer than any answer", std::string(5000, 'Y') + "\n", false,
       "line 1: longer than 4096 bytes (\"" + std::string(40, 'Y') + "...\"), which no answer is"},
  };
  for (const Case& c : cases) {
    std::optional<TMutexHolder> holder;
    if (c.productRuns) holder.emplace(MutexLockPath(kMutex));
    auto run = StartWindow({"--answers", Answers(c.lines)});
    if (c.productRuns) {
      ASSERT_TRUE(run->WaitForOutput("[Warning] A running instance")) << c.name << "\n" << run->Output();
      // The answer to the running question is refused already: the product may end.
      holder.reset();
    }
    EXPECT_EQ(run->Finish(), 0) << c.name;
    if (c.refusal.empty()) {
      EXPECT_EQ(Installs().size(), 1u) << c.name << "\n" << run->Output();
      EXPECT_EQ(run->Output().find("[Error]"), std::string::npos) << c.name << "\n" << run->Output();
    } else {
      EXPECT_NE(run->Output().find("Status: Error...\n[Error] answers file " + answers + ", " + c.refusal + "\n[OK]\n"),
                std::string::npos)
          << c.name << "\n" << run->Output();
      EXPECT_TRUE(Installs().empty()) << c.name;
    }
    std::filesystem::remove(scratch / "installer.rec");
    ExpectTempEmpty();
  }
}

TEST_F(UpdateRunTest, FailingInstallerIsReportedAndCleanedUp) {
  installer = InstallerScript(scratch / "installer.rec", 1);
  server.SetFile("setup.sh", installer);
  server.SetInfo(testing::SignedInfo(InfoFor("/files/setup.sh", installer).Text()));
  auto run = StartWindow({"--answers", Answers("Yes\n")});
  EXPECT_EQ(run->Finish(), 0);
  EXPECT_EQ(Installs().size(), 1u) << "the installer ran";
  EXPECT_NE(run->Output().find("Status: Installing Zamt Quorl 1.6 English...\nStatus: Error...\n"
                               "[Error] Cannot execute update executable.\n[OK]\n"),
            std::string::npos)
      << run->Output();
  ExpectTempEmpty();
}

// A relative TMPDIR, or one that climbs with "..", names the same folder for the
// whole run: the run's own folder and the installer in it are removed at its end.
TEST_F(UpdateRunTest, RelativeTempFolderIsCleanedUpLikeAnyOther) {
  installer = InstallerScript(scratch / "installer.rec", 1);
  server.SetFile("setup.sh", installer);
  server.SetInfo(testing::SignedInfo(InfoFor("/files/setup.sh", installer).Text()));
  for (const std::string& tmpdir : {std::string("../temp"), product + "/../temp/.", std::string("./../temp/")}) {
    testing::TScopedEnv relative("TMPDIR", tmpdir);
    auto run = StartWindow({"--answers", Answers("Yes\n")});
    EXPECT_EQ(run->Finish(), 0) << tmpdir;
    const auto installs = Installs();
    ASSERT_FALSE(installs.empty()) << tmpdir << "\n" << run->Output();
    EXPECT_EQ(installs.back()[1].rfind(temp + "/freshwell-", 0), 0u) << installs.back()[1];
    ExpectTempEmpty();
  }
}

// Nothing directly in the root is ever removed, so a TMPDIR that is the root
// would leave the run's folder with the installer behind: /tmp serves instead.
TEST_F(UpdateRunTest, TheRootAsTempFolderGivesWayToTmp) {
  installer = InstallerScript(scratch / "installer.rec", 0);
  server.SetFile("setup.sh", installer);
  server.SetInfo(testing::SignedInfo(InfoFor("/files/setup.sh", installer).Text()));
  testing::TScopedEnv root("TMPDIR", "/");
  auto run = StartWindow({"--answers", Answers("Yes\n")});
  EXPECT_EQ(run->Finish(), 0);
  const auto installs = Installs();
  ASSERT_EQ(installs.size(), 1u) << run->Output();
  ASSERT_GE(installs[0].size(), 2u);
  const std::string folder = installs[0][1];
  EXPECT_EQ(folder.rfind("/tmp/freshwell-", 0), 0u) << folder;
  EXPECT_FALSE(testing::PathExists(folder)) << "left behind: " << folder;
  // Not to be left at the root by this test either.
  const std::string name = folder.substr(std::min(folder.find_first_not_of('/'), folder.size()));
  if (name.rfind("freshwell-", 0) == 0 && name.find('/') == std::string::npos) {
    std::filesystem::remove_all("/" + name);
  }
}

TEST_F(UpdateRunTest, CancelDuringASlowDownload) {
  // About 160 pieces of 256 bytes, 20 ms apart.
  installer = InstallerScript(scratch / "installer.rec", 0, 40000);
  server.SetFile("setup.sh", installer);
  server.SetInfo(testing::SignedInfo(InfoFor("/slow/setup.sh", installer).Text()));
  auto run = StartWindow({"--answers", Answers("Yes\n")});
  ASSERT_TRUE(run->WaitForOutput("Progress: ")) << run->Output();
  kill(run->Pid(), SIGINT);
  EXPECT_EQ(run->Finish(), 0);
  EXPECT_NE(run->Output().find("[Cancel]\n"), std::string::npos) << run->Output();
  EXPECT_EQ(run->Output().find("[Error]"), std::string::npos) << run->Output();
  EXPECT_EQ(run->Output().find("Progress: 100%"), std::string::npos) << run->Output();
  EXPECT_TRUE(Installs().empty());
  ExpectTempEmpty();
  const auto guard = std::chrono::steady_clock::now() + testing::kHangGuard;
  while (!server.SlowAnswerEnded() && std::chrono::steady_clock::now() < guard)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(server.SlowAnswerEnded()) << "the download went on";
}

TEST_F(UpdateRunTest, UpdateInformationCanBeCancelledAndTimesOut) {
  server.StallInfo();
  WriteSettings("UpdateInfoTimeout=1\n");
  {
    auto run = StartWindow({});
    EXPECT_EQ(run->Finish(), 0);
    EXPECT_NE(run->Output().find("[Error] Internet Error:\nTimeout was reached\n"), std::string::npos)
        << run->Output();
  }
  WriteSettings();
  {
    auto run = StartWindow({});
    ASSERT_TRUE(run->WaitForOutput("Status: Retrieving update information...")) << run->Output();
    kill(run->Pid(), SIGINT);
    EXPECT_EQ(run->Finish(), 0);
    EXPECT_NE(run->Output().find("[Close]\n"), std::string::npos) << run->Output();
    EXPECT_EQ(run->Output().find("[Error]"), std::string::npos) << run->Output();
  }
}

// Started from an interactive shell, as the README shows: the start keeps the
// terminal until the window ends, a question is asked there and answered by
// what is typed, Ctrl+C (the terminal's interrupt character) is the window's
// "Cancel", and the caller gets the window's exit code.
TEST_F(UpdateRunTest, FromATerminalTheQuestionIsAskedThereAndTheCallerWaits) {
  server.SetInfo(testing::SignedInfo(InfoFor("/files/setup.sh", installer).Text()));
  struct Case {
    std::string name, keys;
    std::size_t installs;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"yes typed", "yes\r", 1, "The update has been installed."},
      {"yes typed between blanks", " yes \r", 1, "The update has been installed."},
      {"no typed", "No\r", 0, "Status: Ready...\n"},
      {"Ctrl+C at the question", "\x03", 0, "[Yes/No] No (no answer)\n"},
      {"none of the buttons typed", "maybe\r", 0, "[Yes/No] No (\"maybe\" from the terminal is none of the buttons)\n"},
  };
  for (const Case& c : cases) {
    TProgramRun run(kFreshwell, {"/u", kProduct, "1.6.2", kMutex}, product, true);
    ASSERT_TRUE(run.WaitForOutput("Do you want to update to the latest version?\n[Yes/No]? ")) << c.name << "\n"
                                                                                             << run.Output();
    run.Type(c.keys);
    EXPECT_EQ(run.Finish(), 0) << c.name;
    EXPECT_EQ(Installs().size(), c.installs) << c.name << "\n" << run.Output();
    EXPECT_NE(run.Output().find(c.shown), std::string::npos) << c.name << "\n" << run.Output();
    EXPECT_EQ(run.Output().find("[Error]"), std::string::npos) << c.name << "\n" << run.Output();
    std::filesystem::remove(scratch / "installer.rec");
    ExpectTempEmpty();
  }
}

TEST_F(UpdateRunTest, FromATerminalCtrlCCancelsTheDownload) {
  // About 160 pieces of 256 bytes, 20 ms apart.
  installer = InstallerScript(scratch / "installer.rec", 0, 40000);
  server.SetFile("setup.sh", installer);
  server.SetInfo(testing::SignedInfo(InfoFor("/slow/setup.sh", installer).Text()));
  TProgramRun run(kFreshwell, {"/u", kProduct, "1.6.2", kMutex}, product, true);
  ASSERT_TRUE(run.WaitForOutput("[Yes/No]? ")) << run.Output();
  run.Type("y");
  run.Type("es\r");
  ASSERT_TRUE(run.WaitForOutput("Status: Downloading Zamt Quorl 1.6 English...\n")) << run.Output();
  run.Type("\x03");
  EXPECT_EQ(run.Finish(), 0);
  EXPECT_NE(run.Output().find("[Cancel]\n"), std::string::npos) << run.Output();
  EXPECT_EQ(run.Output().find("[Error]"), std::string::npos) << run.Output();
  EXPECT_TRUE(Installs().empty());
  ExpectTempEmpty();
}

class SelfUpdateTest : public UpdateRunTest {
 protected:
  SelfUpdateTest() {
    updaterSetup = InstallerScript(scratch / "updater.rec", 0);
    server.SetFile("fwsetup.sh", updaterSetup);
  }

  // The information with a newer updater (version Current) in group "fw10".
  std::string NewerUpdaterInfo(const std::string& current = "1.0.3.0", bool withFile = true,
                               const std::string& route = "/files/") const {
    TInfo info = InfoFor("/files/setup.sh", installer);
    info.UpdaterCurrent = current;
    if (withFile) {
      info.UpdaterGroupLines = "file=" + server.Url(route + "fwsetup.sh") + "\r\nsize=" +
                               std::to_string(updaterSetup.size()) + "\r\nhash=" +
                               testing::SignatureHexOf(updaterSetup) + "\r\n";
    }
    return testing::SignedInfo(info.Text());
  }

  std::string updaterSetup;
};

TEST_F(SelfUpdateTest, DeclinedEndsWithElevenAndAGroupWithoutFileIsSkipped) {
  server.SetInfo(NewerUpdaterInfo());
  auto run = StartWindow({"--answers", Answers("No\n")});
  EXPECT_EQ(run->Finish(), 11);
  EXPECT_NE(run->Output().find("[Information] A new version of korvat Freshwell is available\n"
                               "(Version installed: 1.0.2.0, latest version: 1.0.3.0).\n"),
            std::string::npos)
      << run->Output();
  EXPECT_EQ(server.Requests("/files/fwsetup.sh"), 0);

  server.SetInfo(NewerUpdaterInfo("1.0.3.0", false));
  run = StartWindow({"--answers", Answers("No\n")});
  EXPECT_EQ(run->Finish(), 0);
  EXPECT_EQ(run->Output().find("A new version of korvat Freshwell"), std::string::npos) << run->Output();
  EXPECT_NE(run->Output().find("A newer version of Zamt Quorl"), std::string::npos) << run->Output();
  ExpectTempEmpty();
}

TEST_F(SelfUpdateTest, CancelledDownloadEndsTheRunWithoutAnOffer) {
  updaterSetup = InstallerScript(scratch / "updater.rec", 0, 40000);
  server.SetFile("fwsetup.sh", updaterSetup);
  server.SetInfo(NewerUpdaterInfo("1.0.3.0", true, "/slow/"));
  auto run = StartWindow({"--answers", Answers("Yes\nYes\n")});
  ASSERT_TRUE(run->WaitForOutput("Progress: ")) << run->Output();
  kill(run->Pid(), SIGINT);
  EXPECT_EQ(run->Finish(), 0);
  EXPECT_NE(run->Output().find("Status: Downloading Freshwell...\n"), std::string::npos) << run->Output();
  EXPECT_NE(run->Output().find("[Cancel]\n"), std::string::npos) << run->Output();
  EXPECT_EQ(run->Output().find("A newer version of Zamt Quorl"), std::string::npos) << run->Output();
  EXPECT_EQ(run->Output().find("[Error]"), std::string::npos) << run->Output();
  EXPECT_EQ(server.Requests("/files/setup.sh"), 0);
  EXPECT_TRUE(testing::ReadRecords(scratch / "updater.rec").empty());
  ExpectTempEmpty();
}

// A full disk (here a file size limit, which reaches the program through its
// start with SIGXFSZ as the system leaves it) is an error of the save that the
// window reports, and the run's folder goes with everything in it: both for the
// product's installer and for the copy of the program that a self-update saves.
TEST_F(SelfUpdateTest, AFullDiskIsAnErrorOfTheSaveAndLeavesNothing) {
  constexpr rlim_t kLimit = 64 * 1024;
  installer = InstallerScript(scratch / "installer.rec", 0, 2 * kLimit);
  server.SetFile("setup.sh", installer);
  TInfo productOnly = InfoFor("/files/setup.sh", installer);
  struct Case {
    std::string name;
    std::string info;
    std::string answers;
    std::string savedFile;
  };
  const std::vector<Case> cases = {
      {"the product's installer", testing::SignedInfo(productOnly.Text()), "Yes\n", "/product-setup\n"},
      {"the copy of the program", NewerUpdaterInfo(), "Yes\n", "/freshwell\n"},
  };
  ASSERT_GT(std::filesystem::file_size(kFreshwell), kLimit);
  for (const Case& c : cases) {
    server.SetInfo(c.info);
    const std::string answers = Answers(c.answers);
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limited = saved;
    limited.rlim_cur = kLimit;
    auto previous = signal(SIGXFSZ, SIG_DFL);
    // This process writes no file while the limit holds.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    auto run = StartWindow({"--answers", answers});
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(run->Finish(), 0) << c.name << "\n" << run->Output();
    EXPECT_NE(run->Output().find("Status: Error...\n[Error] Cannot save the downloaded data to temporary file \n"),
              std::string::npos)
        << c.name << "\n" << run->Output();
    EXPECT_NE(run->Output().find(c.savedFile + "(File too large).\n[OK]\n"), std::string::npos)
        << c.name << "\n" << run->Output();
    EXPECT_TRUE(Installs().empty()) << c.name;
    EXPECT_TRUE(testing::ReadRecords(scratch / "updater.rec").empty()) << c.name;
    ExpectTempEmpty();
  }
}

TEST_F(SelfUpdateTest, StillOlderInAutoModeAsksForAManualDownload) {
  server.SetInfo(NewerUpdaterInfo());
  auto run = StartWindow({"--answers", Answers("Yes\nYes\n")}, "1.6.2", "/3U");
  EXPECT_EQ(run->Finish(), 35);
  EXPECT_NE(run->Output().find("[Error] Unfortunately korvat Freshwell couldn't successfully install itself.\n"
                               "Please download the current version manually at http://example.com/zq/\n[OK]\n"),
            std::string::npos)
      << run->Output();
  EXPECT_EQ(server.Requests("/files/fwsetup.sh"), 0);
  ExpectTempEmpty();
}

// The whole hand-over: the window saves a copy of the program, the updater setup
// and the hand-off list; the copy runs the setup (which installs a new program
// over the installed one) and starts the new program, which cleans up and runs
// the window in auto mode; that window offers the product.
TEST_F(SelfUpdateTest, AcceptedHandsOverToTheNewProgramThenOffersTheProduct) {
  const std::string installedDir = scratch / "installed";
  const std::string installed = installedDir + "/freshwell";
  mkdir(installedDir.c_str(), 0700);
  std::filesystem::copy_file(kFreshwell, installed);
  // The new program records its start and is the built program otherwise.
  const std::string newProgram = scratch / "new-freshwell";
  testing::WriteFile(newProgram, "#!/bin/sh\n{ printf 'new'; printf '\\037%s' \"$@\"; printf '\\n'; } >>'" +
                                     scratch / "new.rec" + "'\nexec '" + kFreshwell + "' \"$@\"\n");
  chmod(newProgram.c_str(), 0755);
  updaterSetup = InstallerScript(scratch / "updater.rec", 0);
  updaterSetup.insert(updaterSetup.rfind("exit"), "cp \"$dir/freshwell.dat\" '" + scratch / "list.dat" + "'\ncp '" +
                                                      newProgram + "' '" + installed + ".new'\nmv '" + installed +
                                                      ".new' '" + installed + "'\n");
  server.SetFile("fwsetup.sh", updaterSetup);
  // Once the new program asks, the listed updater is the one it is.
  server.SetInfo({NewerUpdaterInfo(), NewerUpdaterInfo("1.0.2.0")});

  TProgramRun run(installed, {"--answers", Answers("Yes\nYes\n"), "/u", kProduct, "1.6.2", kMutex}, product);
  EXPECT_EQ(run.Finish(), 0);
  const std::string& output = run.Output();

  std::vector<std::string> stages;
  for (const TRecord& start : testing::ReadRecords(scratch / "trace")) {
    ASSERT_GE(start.size(), 2u);
    stages.push_back(start[1] == "--answers" ? start[3] : start[1]);
  }
  EXPECT_EQ(stages, (std::vector<std::string>{"/u", "/1u", "/2u", "/3u", "/x", "/1x", "/2x", "/3x", "/c", "/1c",
                                              "/2c", "/U", "/1U", "/2U", "/3U"}))
      << output;

  const auto setups = testing::ReadRecords(scratch / "updater.rec");
  ASSERT_EQ(setups.size(), 1u) << output;
  ASSERT_EQ(setups[0].size(), 3u) << "no arguments";
  EXPECT_EQ(setups[0][0], installedDir + "/") << "kxfw_xt";
  const std::string folder = setups[0][1];
  EXPECT_EQ(folder.rfind(temp + "/freshwell-", 0), 0u) << folder;
  EXPECT_EQ(setups[0][2], "700 700");
  EXPECT_EQ(testing::ReadFile(scratch / "list.dat"),
            folder + "/updater-setup\r\n" + installed + "\r\n" + folder + "/\r\n" + kProduct + "\r\n1.6.2\r\n" + kMutex +
                "\r\n" + product + "\r\n" + testing::SignatureHexOf(updaterSetup) + "\r\n");

  EXPECT_EQ(testing::ReadRecords(scratch / "new.rec"),
            (std::vector<TRecord>{{"new", "/c", folder + "/freshwell.dat"}}));

  const auto installs = Installs();
  ASSERT_EQ(installs.size(), 1u) << output;
  EXPECT_EQ(installs[0][0], product + "/");
  const std::size_t selfUpdate = output.find("A new version of korvat Freshwell");
  const std::size_t productOffer = output.find("A newer version of Zamt Quorl");
  EXPECT_NE(selfUpdate, std::string::npos) << output;
  EXPECT_NE(productOffer, std::string::npos) << output;
  EXPECT_LT(selfUpdate, productOffer);
  EXPECT_NE(output.find("The update has been installed."), std::string::npos) << output;
  ExpectTempEmpty();
}

// From a terminal the exit codes of the self-update reach the caller: 11 when
// it is declined there, 35 when the window of a self-update's end (started
// with "/U") is still older than listed.
TEST_F(SelfUpdateTest, FromATerminalTheCallerGetsTheSelfUpdatesExitCodes) {
  server.SetInfo(NewerUpdaterInfo());
  struct Case {
    std::vector<std::string> args;
    std::string question, keys;
    int exitCode;
  };
  const std::vector<Case> cases = {
      {{"/u", kProduct, "1.6.2", kMutex}, "the latest version?\n[Yes/No]? ", "no\r", 11},
      {{"/U", kProduct, "1.6.2", kMutex, product}, "", "", 35},
  };
  for (const Case& c : cases) {
    TProgramRun run(kFreshwell, c.args, product, true);
    if (!c.question.empty()) {
      ASSERT_TRUE(run.WaitForOutput(c.question)) << c.args[0] << "\n" << run.Output();
      run.Type(c.keys);
    }
    EXPECT_EQ(run.Finish(), c.exitCode) << c.args[0] << "\n" << run.Output();
    EXPECT_EQ(server.Requests("/files/fwsetup.sh"), 0);
    ExpectTempEmpty();
  }
}

// The whole self-update from a terminal: the window that hands over waits for
// the chain of stages, whose window in auto mode asks for the product there.
TEST_F(SelfUpdateTest, FromATerminalTheHandOverKeepsTheTerminalToTheEnd) {
  const std::string installedDir = scratch / "installed";
  const std::string installed = installedDir + "/freshwell";
  mkdir(installedDir.c_str(), 0700);
  std::filesystem::copy_file(kFreshwell, installed);
  updaterSetup = InstallerScript(scratch / "updater.rec", 0);
  server.SetFile("fwsetup.sh", updaterSetup);
  // Once the new program asks, the listed updater is the one it is.
  server.SetInfo({NewerUpdaterInfo(), NewerUpdaterInfo("1.0.2.0")});

  TProgramRun run(installed, {"/u", kProduct, "1.6.2", kMutex}, product, true);
  ASSERT_TRUE(run.WaitForOutput("the latest version?\n[Yes/No]? ")) << run.Output();
  run.Type("yes\r");
  ASSERT_TRUE(run.WaitForOutput("Do you want to update to the latest version?\n[Yes/No]? ")) << run.Output();
  run.Type("yes\r");
  EXPECT_EQ(run.Finish(), 0);
  const std::string& output = run.Output();
  std::vector<std::string> stages;
  for (const TRecord& start : testing::ReadRecords(scratch / "trace")) {
    ASSERT_GE(start.size(), 2u);
    stages.push_back(start[1]);
  }
  EXPECT_EQ(stages, (std::vector<std::string>{"/u", "/1u", "/2u", "/3u", "/x", "/1x", "/2x", "/3x", "/c", "/1c",
                                              "/2c", "/U", "/1U", "/2U", "/3U"}))
      << output;
  EXPECT_EQ(testing::ReadRecords(scratch / "updater.rec").size(), 1u) << output;
  EXPECT_EQ(Installs().size(), 1u) << output;
  EXPECT_NE(output.find("The update has been installed."), std::string::npos) << output;
  ExpectTempEmpty();
}

}  // namespace
}  // namespace freshwell
