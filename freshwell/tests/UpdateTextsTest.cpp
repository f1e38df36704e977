// The pieces of the update run that read outside text: message templates from
// the update information, the installer's parameter text, the INI reading
// rules, the answers of a headless run, and whole-file reading.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "AnswerQueue.h"
#include "Exception.h"
#include "LastError.h"
#include "MemIniFile.h"
#include "MessageText.h"
#include "ProgramFile.h"
#include "TestSupport.h"

namespace freshwell {
namespace {

using Words = std::vector<std::string>;

TEST(MessageTextTest, OnlyPercentSIsReplaced) {
  struct Case {
    std::string templateText;
    Words args;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"The latest version of %s\r\nis already installed (Build %s).", {"Zamt Quorl", "1.6.2"},
       "The latest version of Zamt Quorl\r\nis already installed (Build 1.6.2)."},
      {"%s%s", {"a", "b"}, "ab"},
      // Anything a printf-style formatter would read is shown as it stands.
      {"100% sure: %d %n %x %08s %*s %", {"unused"}, "100% sure: %d %n %x %08s %*s %"},
      {"%%s", {"A"}, "%A"},
      {"%s %s %s", {"a"}, "a %s %s"},
      {"no marks", {"a", "b"}, "no marks"},
      // Arguments are not read again for marks.
      {"%s and %s", {"%s", "b"}, "%s and b"},
      {"", {"a"}, ""},
      {"%s", {}, "%s"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatMessageText(c.templateText, c.args), c.text) << c.templateText;
}

TEST(MessageTextTest, BarsBecomeLineBreaks) {
  EXPECT_EQ(BarsToLineBreaks("Updated.|Have fun!"), "Updated.\r\nHave fun!");
  EXPECT_EQ(BarsToLineBreaks("|a||b|"), "\r\na\r\n\r\nb\r\n");
  EXPECT_EQ(BarsToLineBreaks("none"), "none");
}

TEST(MemIniFileTest, ReadingRules) {
  TMemIniFile ini;
  ini.SetText(
      "before=ignored\r\n"
      "[Zamt Quorl 1.6 English]\r\n"
      "  current = 1.6.3.0  \r\n"
      "; current=9.9.9.9\r\n"
      "\r\n"
      "no equals sign here\n"
      "cmdline=/a=b \"c d\"\r"
      "[ zq16:korvat Freshwell 1.0 English ]\n"
      "FILE=http://x/setup.exe\n"
      "\x01\tsize=1.234.567\t\x02\n"
      "[zamt quorl 1.6 english]\n"
      "current=2.0.0.0\n"
      "section=zq16\n"
      "[Empty]\n"
      "key=\n"
      "[]\n"
      "=no name\n");
  EXPECT_EQ(ini.ReadString("Zamt Quorl 1.6 English", "current"), "1.6.3.0") << "the first value counts";
  EXPECT_EQ(ini.ReadString("ZAMT QUORL 1.6 ENGLISH", "Section"), "zq16") << "a section read as one, any case";
  EXPECT_EQ(ini.ReadString("Zamt Quorl 1.6 English", "cmdline"), "/a=b \"c d\"");
  EXPECT_EQ(ini.ReadString("zq16:korvat Freshwell 1.0 English", "file"), "http://x/setup.exe");
  EXPECT_EQ(ini.ReadString("zq16:korvat Freshwell 1.0 English", "size"), "1.234.567");
  EXPECT_EQ(ini.ReadString("Zamt Quorl 1.6 English", "before"), "");
  EXPECT_EQ(ini.ReadString("Empty", "key"), "");
  EXPECT_EQ(ini.ReadString("", ""), "no name");
  EXPECT_EQ(ini.ReadString("Missing", "current"), "");

  // A NUL byte ends the text; new text replaces all of the old.
  ini.SetText(std::string("[A]\nx=1\n", 8) + std::string(1, '\0') + "y=2\n");
  EXPECT_EQ(ini.ReadString("A", "x"), "1");
  EXPECT_EQ(ini.ReadString("A", "y"), "");
  EXPECT_EQ(ini.ReadString("Zamt Quorl 1.6 English", "current"), "");
}

TEST(AnswerQueueTest, LinesInOrderAndWhereAnEarlierProcessStopped) {
  testing::TScratchDir dir;
  testing::WriteFile(dir / "answers", "Yes\r\n  no  \n\nCancel");
  TAnswerQueue answers(dir / "answers", 0);
  EXPECT_EQ(answers.Next(nullptr), "Yes");
  // A line is taken as it stands: whether it answers is the question's business.
  EXPECT_EQ(answers.Next(nullptr), "  no  ");
  EXPECT_EQ(answers.Position(), 2u);
  EXPECT_EQ(answers.Next(nullptr), "");
  EXPECT_EQ(answers.Next(nullptr), "Cancel");
  EXPECT_EQ(answers.Next(nullptr), std::nullopt);
  EXPECT_EQ(answers.Position(), 4u);

  TAnswerQueue later(dir / "answers", 1);
  EXPECT_EQ(later.Next(nullptr), "  no  ");
  EXPECT_EQ(later.Position(), 2u);

  TAnswerQueue none("", 0);
  EXPECT_EQ(none.Next(nullptr), std::nullopt);
  TAnswerQueue missing(dir / "missing", 0);
  EXPECT_EQ(missing.Next(nullptr), std::nullopt);
  // A device gives no answers at all, rather than a line cut out of an endless stream.
  TAnswerQueue device("/dev/zero", 0);
  EXPECT_EQ(device.Next(nullptr), std::nullopt);
}

// Lines end as those of scripts do: CR LF, LF CR, LF or a CR alone, so that
// a file written on any system gives the same answers, also to a later process
// of a self-update that skips the lines an earlier one took.
TEST(AnswerQueueTest, LineEndsOfEverySystem) {
  struct Case {
    std::string name, text;
  };
  const Case cases[] = {
      {"LF", "Yes\nNo\nOK\n"},          {"CR LF", "Yes\r\nNo\r\nOK\r\n"}, {"CR", "Yes\rNo\rOK\r"},
      {"LF CR", "Yes\n\rNo\n\rOK\n\r"}, {"mixed", "Yes\rNo\n\rOK"},     {"no end", "Yes\r\nNo\nOK"},
  };
  testing::TScratchDir dir;
  for (const Case& c : cases) {
    testing::WriteFile(dir / "answers", c.text);
    TAnswerQueue answers(dir / "answers", 0);
    std::vector<std::string> lines;
    while (auto line = answers.Next(nullptr)) lines.push_back(*line);
    EXPECT_EQ(lines, (std::vector<std::string>{"Yes", "No", "OK"})) << c.name;
    EXPECT_EQ(answers.Position(), 3u) << c.name;
    for (std::size_t used = 1; used <= 2; ++used) {
      TAnswerQueue later(dir / "answers", used);
      EXPECT_EQ(later.Next(nullptr), (std::vector<std::string>{"No", "OK"})[used - 1]) << c.name << " " << used;
    }
  }
  // Two CRs or two LFs are two line ends, with an empty line between.
  testing::WriteFile(dir / "answers", "Yes\r\rNo\n\n");
  TAnswerQueue answers(dir / "answers", 0);
  EXPECT_EQ(answers.Next(nullptr), "Yes");
  EXPECT_EQ(answers.Next(nullptr), "");
  EXPECT_EQ(answers.Next(nullptr), "No");
  EXPECT_EQ(answers.Next(nullptr), "");
  EXPECT_EQ(answers.Next(nullptr), std::nullopt);
  // An LF CR is one line end, and a CR after it another one.
  testing::WriteFile(dir / "answers", "Yes\n\r\rNo\n\r");
  TAnswerQueue after(dir / "answers", 0);
  EXPECT_EQ(after.Next(nullptr), "Yes");
  EXPECT_EQ(after.Next(nullptr), "");
  EXPECT_EQ(after.Next(nullptr), "No");
  EXPECT_EQ(after.Next(nullptr), std::nullopt);
}

// A line longer than any answer is refused, not cut to an answer it is not;
// the message names the file, the line and its start. Up to the limit a line
// is read whole.
TEST(AnswerQueueTest, AnOverlongLineIsRefused) {
  testing::TScratchDir dir;
  const std::string longest(TAnswerQueue::kMaxAnswer, 'y');
  testing::WriteFile(dir / "answers", "Yes\r\n" + longest + "\n" + longest + "Yes\r\nNo\r\n");
  TAnswerQueue answers(dir / "answers", 0);
  EXPECT_EQ(answers.Next(nullptr), "Yes");
  EXPECT_EQ(answers.Next(nullptr), longest);
  try {
    answers.Next(nullptr);
    ADD_FAILURE() << "an overlong line was taken";
  } catch (const Exception& error) {
    EXPECT_EQ(std::string(error.what()), "answers file " + dir / "answers" + ", line 3: longer than 4096 bytes (\"" +
                                             std::string(40, 'y') + "...\"), which no answer is");
  }
}

TEST(AnswerQueueTest, AWaitEndsWhenInterrupted) {
  testing::TScratchDir dir;
  const std::string fifo = dir / "answers";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int writer = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  TAnswerQueue answers(fifo, 5);
  int asked = 0;
  EXPECT_EQ(answers.Next([&asked] { return ++asked == 3; }), std::nullopt);
  EXPECT_EQ(asked, 3);
  // A pipe has nothing to skip: what was read from it is gone.
  ASSERT_EQ(write(writer, "OK\n", 3), 3);
  EXPECT_EQ(answers.Next(nullptr), "OK");
  // Its lines count on from where the earlier process stopped.
  EXPECT_EQ(answers.Position(), 6u);
  close(writer);
  EXPECT_EQ(answers.Next(nullptr), std::nullopt);
}

TEST(ReadWholeFileTest, LimitsAndErrors) {
  testing::TScratchDir dir;
  std::string bytes(200000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  testing::WriteFile(dir / "file", bytes);
  int error = -1;
  EXPECT_EQ(ReadWholeFile(dir / "file", bytes.size(), error), bytes);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(ReadWholeFile(dir / "file", bytes.size() - 1, error), std::nullopt);
  EXPECT_EQ(error, EFBIG);
  EXPECT_EQ(ReadWholeFile(dir / "missing", 10, error), std::nullopt);
  EXPECT_EQ(error, ENOENT);
  testing::WriteFile(dir / "empty", "");
  EXPECT_EQ(ReadWholeFile(dir / "empty", 0, error), "");
  // A FIFO with no writer would block the open for ever, /dev/zero would
  // fill the limit: both are refused before any read.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  for (const std::string& path : {dir / "fifo", std::string("/dev/zero")}) {
    error = 0;
    EXPECT_EQ(ReadWholeFile(path, 10, error), std::nullopt) << path;
    EXPECT_EQ(error, kErrorNotRegularFile) << path;
    EXPECT_EQ(LastErrorText(error), "Not a regular file");
  }
}

}  // namespace
}  // namespace freshwell
