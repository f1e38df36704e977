// The update window in this process: the form that its layout makes, what its
// controls show while a run goes on, the run driven through the class
// library's message loop as a user would drive it, and the window's picture.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <wcl/Color.h>
#include <wcl/TestDriver.h>

#include "Form1Snapshots.h"
#include "FreshwellSettings.h"
#include "InternetSession.h"
#include "TerminalScreen.h"
#include "TestSigning.h"
#include "TestSupport.h"
#include "UpdateServer.h"
#include "upd1.h"

namespace freshwell {
namespace {

using wcl::TTestDriver;

// The name of the handler that an event is bound to.
template <class Event>
std::string BoundTo(const Event& event) {
  // An unbound event has no code, so its name compares as empty and never matches a handler's
  // name.
  const wcl::TMethod method = event.Method();
  return method.Code != nullptr ? method.Code->Name() : "";
}

// A user's click on a button, posted as the window system posts it.
void PostClick(wcl::TWinControl& button) {
  // The centre of the button in its own coordinates. Posting down and then up puts the click in
  // the queue, so it takes effect only when the loop handles messages, as a real click does.
  const wcl::LPARAM at = wcl::MakeLParam(button.Width() / 2, button.Height() / 2);
  wcl::PostMessage(button.Handle(), wcl::WM_LBUTTONDOWN, wcl::MK_LBUTTON, at);
  wcl::PostMessage(button.Handle(), wcl::WM_LBUTTONUP, 0, at);
}

// What the window shows at each of its paints and progress changes.
struct TView {
  // Either "paint" or "progress", after the window event that was recorded.
  std::string Event;
  std::string Status;
  bool SearchEnabled;
  std::string CloseCaption;
  bool ProgressVisible;
  int32_t Position;
};

class Form1Test : public ::testing::Test {
 protected:
  Form1Test() {
    // The run's temporary files go here through TMPDIR (the tmpdir field), so a test can check
    // that a run leaves the directory empty.
    mkdir(temp.c_str(), 0700);
    // Points the updater at the test server's root with the test signing key. WebAddress appears
    // in Label1's text.
    settings.LoadFromText("[Freshwell]\nUpdateServer=" + server.Url("/") + "\nPublicKey=" + testing::TestKeyHex() +
                              "\nWebAddress=zq.example\n",
                          "test settings");
  }
  ~Form1Test() override {
    // The session keeps its connections to the server open; the server stops at once without them.
    CloseSession();
    // Drops clicks that a test posted but never handled, so they cannot reach the next test's
    // loop.
    wcl::ClearMessageQueue();
    // Without this reset, the next Run would return at once because the last one terminated the
    // application.
    wcl::Application->ResetTerminated();
  }

  // Information and installer of a product at 1.6.3.0 whose installer records its run.
  void Publish(const std::string& product, const std::string& updaterLines = "") {
    // Each run of the installer appends "ran" to installer.rec. The 3000-character comment line
    // makes the download span several 256-byte progress steps.
    installer = "#!/bin/sh\necho ran >>'" + scratch / "installer.rec" + "'\n# " + std::string(3000, 'x') + "\n";
    server.SetFile("setup.sh", installer);
    server.SetInfo(testing::SignedInfo("[" + product + "]\r\ncurrent=1.6.3.0\r\nsection=zq16\r\n"
                                       "[zq16:korvat Freshwell 1.0 English]\r\nfile=" +
                                       server.Url("/files/setup.sh") + "\r\nsize=" + std::to_string(installer.size()) +
                                       "\r\nhash=" + testing::SignatureHexOf(installer) + "\r\n"
                                       "[:::QUORL:::]\r\ns_HaveNoUpdate=Nothing new for %s.\r\n" +
                                       updaterLines));
  }

  wcl::TComponentPtr<TForm1> MakeForm(const std::string& product, const std::string& version = "1.6.2") {
    auto form = wcl::MakeComponent<TForm1>(settings, TWindowArgs{product, version, "Zamt Quorl Mutex", scratch.Path()});
    // Both events record what the window shows at that moment. A test can replace either one to
    // act at that point instead.
    form->OnPaint = [this, window = form.get()](wcl::TObject*) { Record("paint", *window); };
    form->OnProgress = [this, window = form.get()](wcl::TObject*) { Record("progress", *window); };
    return form;
  }

  // Runs the window as the program does: the main form in the message loop.
  void RunLoop(TForm1& form) {
    // As main form, closing the window terminates the application, so Run returns.
    wcl::Application->SetMainForm(&form);
    wcl::Application->Run();
  }

  void Record(const std::string& event, const TForm1& form) {
    views.push_back({event, form.Label2->Caption(), form.BitBtn1->Enabled(), form.BitBtn2->Caption(),
                     form.ProgressBar1->Visible(), form.ProgressBar1->Position()});
  }

  testing::TScratchDir scratch;
  // Declared after scratch and before tmpdir, because members are built in declaration order and
  // each initializer uses the one before it.
  const std::string temp = scratch / "temp";
  testing::TUpdateServer server;
  TFreshwellSettings settings;
  std::string installer;
  std::vector<TView> views;
  testing::TScopedEnv tmpdir{"TMPDIR", temp};
  // XDG_RUNTIME_DIR also points into the scratch directory.
  testing::TScopedEnv runtimeDir{"XDG_RUNTIME_DIR", scratch.Path()};
};

TEST_F(Form1Test, TheLayoutMakesTheWindowAndBindsItsHandlers) {
  const auto form = MakeForm("Zamt Quorl 1.6 English");
  EXPECT_EQ(form->Name(), "Form1");
  EXPECT_EQ(form->Caption(), "korvat Freshwell");
  EXPECT_EQ(form->ClientWidth(), 376);
  EXPECT_EQ(form->ClientHeight(), 127);
  EXPECT_EQ(form->BorderWidth(), 4);
  EXPECT_EQ(form->BorderStyle(), wcl::bsSingle);
  EXPECT_EQ(form->BorderIcons(), (wcl::TBorderIcons{wcl::biSystemMenu, wcl::biMinimize}));
  EXPECT_EQ(form->Position(), wcl::poScreenCenter);
  EXPECT_EQ(form->Font()->Name(), "Verdana");
  EXPECT_EQ(form->Font()->Height(), -11);

  // Panel1 across the top holds the animation's panel, the texts' panel and the status line.
  EXPECT_EQ(form->Panel1->Parent(), form.get());
  EXPECT_EQ(form->Panel1->Align(), wcl::alTop);
  EXPECT_EQ(form->Panel1->Height(), 94);
  EXPECT_EQ(form->Panel1->BevelOuter(), wcl::bvLowered);
  EXPECT_EQ(form->Panel1->BorderWidth(), 4);
  EXPECT_EQ(form->Panel2->Parent(), form->Panel1);
  EXPECT_EQ(form->Panel2->Width(), 48);
  EXPECT_EQ(form->Panel2->BevelOuter(), wcl::bvNone);
  EXPECT_EQ(form->MyAnimate1->Parent(), form->Panel2);
  EXPECT_EQ(form->MyAnimate1->BoundsRect(), wcl::Bounds(0, 0, 48, 32));
  EXPECT_EQ(form->MyAnimate1->StopFrame(), 9);
  EXPECT_EQ(form->MyAnimate1->ResName(), "WORLD");
  EXPECT_TRUE(form->MyAnimate1->Active());
  EXPECT_EQ(form->Panel3->Parent(), form->Panel1);
  EXPECT_EQ(form->Panel3->Align(), wcl::alClient);
  EXPECT_EQ(form->Label1->Parent(), form->Panel3);
  EXPECT_EQ(form->Label1->Height(), 49);
  EXPECT_EQ(form->Label1->Caption(),
            "korvat Freshwell is about to search for updates on the Internet (zq.example) for");
  EXPECT_TRUE(form->Label1->WordWrap());
  EXPECT_EQ(form->Label1->Alignment(), wcl::taCenter);
  EXPECT_EQ(form->lbApp->Caption(), "Zamt Quorl 1.6 English");
  EXPECT_EQ(form->lbApp->Font()->Height(), -12);
  EXPECT_TRUE(form->lbApp->Font()->Style().Contains(wcl::fsBold));
  EXPECT_EQ(form->Label2->Parent(), form->Panel1);
  EXPECT_EQ(form->Label2->Align(), wcl::alBottom);
  EXPECT_EQ(form->Label2->Caption(), "Status: Waiting...");

  EXPECT_EQ(form->BitBtn1->BoundsRect(), wcl::Bounds(162, 101, 121, 25));
  EXPECT_EQ(form->BitBtn1->Caption(), "Search for updates");
  EXPECT_TRUE(form->BitBtn1->Default());
  EXPECT_EQ(form->BitBtn2->BoundsRect(), wcl::Bounds(290, 101, 86, 25));
  EXPECT_EQ(form->BitBtn2->Caption(), "Close");
  EXPECT_TRUE(form->BitBtn2->Cancel());
  ASSERT_NE(form->BitBtn2->Glyph(), nullptr);
  EXPECT_EQ(form->BitBtn2->NumGlyphs(), 2);
  // NumGlyphs 2 means the glyph holds two images side by side, so its width is twice its height.
  EXPECT_EQ(form->BitBtn2->Glyph()->Width(), 2 * form->BitBtn2->Glyph()->Height());
  EXPECT_EQ(form->ProgressBar1->BoundsRect(), wcl::Bounds(0, 104, 150, 17));
  EXPECT_EQ(form->ProgressBar1->Max(), 100);
  EXPECT_FALSE(form->ProgressBar1->Visible());
  // The tab order puts Close before Search for updates.
  EXPECT_EQ(form->Panel1->TabOrder(), 0);
  EXPECT_EQ(form->BitBtn2->TabOrder(), 1);
  EXPECT_EQ(form->BitBtn1->TabOrder(), 2);
  EXPECT_EQ(form->ProgressBar1->TabOrder(), 3);

  EXPECT_EQ(form->Verifier->HashMethod(), TRSAHashMethod::hmMD5);
  EXPECT_EQ(form->Verifier->KeySize(), TLbAsymKeySize::aks1024);
  // The public key from the settings is already loaded once the form has been made.
  EXPECT_TRUE(form->Verifier->PublicKey().IsLoaded());

  EXPECT_EQ(BoundTo(form->OnCreate), "FormCreate");
  EXPECT_EQ(BoundTo(form->OnDestroy), "FormDestroy");
  EXPECT_EQ(BoundTo(form->OnShow), "FormShow");
  EXPECT_EQ(BoundTo(form->BitBtn1->OnClick), "BitBtn1Click");
  EXPECT_EQ(BoundTo(form->BitBtn2->OnClick), "BitBtn2Click");
  EXPECT_EQ(BoundTo(form->Verifier->OnGetSignature), "VerifierGetSignature");
}

TEST_F(Form1Test, ControlsWhileARunGoesOn) {
  Publish("Zamt Quorl 1.6 English");
  const auto form = MakeForm("Zamt Quorl 1.6 English");
  // A click on "Search for updates" while the run goes on starts no second run.
  int clicksDuringTheRun = 0;
  // OnCheckInput fires before waiting messages are handled. Its first three calls post clicks on
  // Search during the run. The single request for Freshwell.dat below shows that none of them
  // started a second run.
  form->OnCheckInput = [&](wcl::TObject*) {
    if (clicksDuringTheRun++ < 3) PostClick(*form->BitBtn1);
  };
  TTestDriver driver;
  // The driver acts as the user: it clicks Search, answers Yes to the offer, then OK to the
  // closing message.
  driver.Click("BitBtn1")
      .Answer(wcl::mrYes, "A newer version of Zamt Quorl 1.6 English")
      .Answer(wcl::mrOk, "The update has been installed.");
  RunLoop(*form);
  EXPECT_TRUE(driver.Finished());
  EXPECT_GT(clicksDuringTheRun, 3);

  EXPECT_EQ(server.Requests("/Freshwell.dat"), 1);
  EXPECT_EQ(testing::ReadFile(scratch / "installer.rec"), "ran\n");
  ASSERT_FALSE(views.empty());
  EXPECT_EQ(views.front().Event, "paint");
  EXPECT_EQ(views.front().Status, "Status: Waiting...");
  EXPECT_TRUE(views.front().SearchEnabled);
  std::vector<int32_t> positions;
  for (std::size_t i = 1; i < views.size(); ++i) {
    const TView& view = views[i];
    // Every view after the first, at rest, shows Search disabled while the run goes on.
    EXPECT_FALSE(view.SearchEnabled) << view.Event << " " << view.Status;
    if (view.Event != "progress") continue;
    EXPECT_EQ(view.Status, "Status: Downloading Zamt Quorl 1.6 English...");
    EXPECT_EQ(view.CloseCaption, "Cancel");
    if (view.ProgressVisible) positions.push_back(view.Position);
  }
  // The visible positions rise monotonically to 100. Afterwards the bar hides and the status reads
  // Ready.
  ASSERT_GE(positions.size(), 3u);
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  EXPECT_EQ(positions.back(), 100);
  EXPECT_FALSE(views.back().ProgressVisible);
  EXPECT_EQ(views.back().Status, "Status: Ready...");

  // The window closed, which ended the message loop; its controls are back to rest.
  EXPECT_TRUE(wcl::Application->Terminated());
  EXPECT_FALSE(form->ProcessExitCode().has_value());
  EXPECT_FALSE(form->Running());
  EXPECT_TRUE(form->BitBtn1->Enabled());
  EXPECT_EQ(form->BitBtn2->Caption(), "Close");
  EXPECT_FALSE(form->ProgressBar1->Visible());
  EXPECT_EQ(wcl::Screen->Cursor(), wcl::crDefault);
  // An empty temp directory shows that the run removed what it created.
  EXPECT_TRUE(std::filesystem::is_empty(temp));
}

TEST_F(Form1Test, LanguageOfANameWithoutBlankIsTheWholeName) {
  Publish("quorl");
  const auto form = MakeForm("quorl", "1.6.3.0");
  TTestDriver driver;
  driver.Click("BitBtn1").Answer(wcl::mrOk);
  RunLoop(*form);
  EXPECT_TRUE(driver.Finished());
  ASSERT_EQ(driver.Messages().size(), 1u);
  EXPECT_EQ(driver.Messages()[0].Message, "Nothing new for quorl.");
  EXPECT_EQ(driver.Messages()[0].DlgType, wcl::mtInformation);
  EXPECT_TRUE(wcl::Application->Terminated());
}

TEST_F(Form1Test, ErrorsLeaveTheWindowOpenForAnotherRun) {
  // Information without a signature makes the first run fail and show an error.
  server.SetInfo("no signature");
  const auto form = MakeForm("Zamt Quorl 1.6 English");
  TTestDriver driver;
  driver.Click("BitBtn1")
      .Answer(wcl::mrOk, "The update information carries no signature")
      .Then([&](wcl::TCustomForm&) {
        EXPECT_FALSE(wcl::Application->Terminated());
        EXPECT_EQ(form->Label2->Caption(), "Status: Error...");
        EXPECT_FALSE(form->MyAnimate1->Active());
        EXPECT_TRUE(form->BitBtn1->Enabled());
        Publish("Zamt Quorl 1.6 English");
      })
      .Click("BitBtn1")
      .Answer(wcl::mrNo, "A newer version");
  RunLoop(*form);
  EXPECT_TRUE(driver.Finished());
  // Two fetches show that the window is open for a further run after an error.
  EXPECT_EQ(server.Requests("/Freshwell.dat"), 2);
  ASSERT_EQ(driver.Messages().size(), 2u);
  EXPECT_EQ(driver.Messages()[0].DlgType, wcl::mtError);
  EXPECT_TRUE(wcl::Application->Terminated()) << "the offer, answered No, closes the window";
}

TEST_F(Form1Test, CancelDuringTheDownloadClosesTheWindowWithoutAMessage) {
  Publish("Zamt Quorl 1.6 English");
  const auto form = MakeForm("Zamt Quorl 1.6 English");
  bool cancelled = false;
  // Replaces the recording handler. At the first visible progress, it posts a click on Close,
  // whose caption is then Cancel.
  form->OnProgress = [&](wcl::TObject*) {
    if (!cancelled && form->ProgressBar1->Visible()) {
      cancelled = true;
      PostClick(*form->BitBtn2);
    }
  };
  TTestDriver driver;
  driver.Click("BitBtn1").Answer(wcl::mrYes, "A newer version");
  RunLoop(*form);
  EXPECT_TRUE(driver.Finished());
  EXPECT_TRUE(cancelled);
  // Only the offer was shown: cancelling shows no message, and the installer never runs.
  EXPECT_EQ(driver.Messages().size(), 1u);
  EXPECT_TRUE(wcl::Application->Terminated());
  EXPECT_FALSE(testing::PathExists(scratch / "installer.rec"));
  EXPECT_EQ(form->BitBtn2->Caption(), "Close");
}

TEST_F(Form1Test, DecliningTheSelfUpdateEndsTheLoopWithItsExitCode) {
  const std::string updater = "#!/bin/sh\nexit 0\n";
  server.SetFile("fwsetup.sh", updater);
  // Adds a section for the updater with its current version and its own setup, so the run offers
  // the self-update before the product update.
  Publish("Zamt Quorl 1.6 English", "[korvat Freshwell 1.0 English]\r\ncurrent=1.0.3.0\r\nsection=fw10\r\n"
                                    "[fw10:korvat Freshwell 1.0 English]\r\nfile=" +
                                        server.Url("/files/fwsetup.sh") + "\r\nhash=" +
                                        testing::SignatureHexOf(updater) + "\r\n");
  const auto form = MakeForm("Zamt Quorl 1.6 English");
  TTestDriver driver;
  driver.Click("BitBtn1").Answer(wcl::mrNo, "A new version of korvat Freshwell is available");
  RunLoop(*form);
  EXPECT_TRUE(driver.Finished());
  EXPECT_EQ(form->ProcessExitCode().value_or(-1), kExitSelfUpdateDeclined);
  EXPECT_TRUE(wcl::Application->Terminated());
  EXPECT_FALSE(form->Running());
  // Declining ends the loop with kExitSelfUpdateDeclined before the updater's setup is downloaded.
  EXPECT_EQ(server.Requests("/files/fwsetup.sh"), 0);
  EXPECT_TRUE(std::filesystem::is_empty(temp));
}

// The terminal's user: "Search for updates" when the loop has nothing to do,
// then "Close", after which the loop ends; Ctrl+C is a click on "Cancel".
TEST_F(Form1Test, TheTerminalScreenSearchesClosesAndCancels) {
  Publish("Zamt Quorl 1.6 English");
  // The screen reads "yes" from this file as the answer to the offer.
  testing::WriteFile(scratch / "answers", "yes\n");
  // Starts empty; the run sets it to "1", as checked at the end of the test.
  testing::TScopedEnv answersUsed{kAnswersUsedVariable, ""};
  const std::string outputPath = scratch / "output";
  const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(output, 0);
  {
    // The screen takes its answers from the file and writes both of its output streams to the
    // output file.
    TTerminalScreen screen({scratch / "answers", 0, nullptr}, output, output);
    const auto form = MakeForm("Zamt Quorl 1.6 English");
    screen.Attach(*form);
    bool interrupted = false;
    // At the first visible progress, SIGINT stands in for the terminal's Ctrl+C, which the screen
    // turns into a click on Cancel.
    form->OnProgress = [&](wcl::TObject*) {
      if (interrupted || !form->ProgressBar1->Visible()) return;
      interrupted = true;
      raise(SIGINT);
    };
    RunLoop(*form);
    EXPECT_TRUE(interrupted);
    EXPECT_TRUE(wcl::Application->Terminated());
  }
  // The block above has destroyed the screen and form by now, so the output file is complete
  // before it is read.
  close(output);
  const std::string text = testing::ReadFile(outputPath);
  // rfind with position 0 tests for a prefix: the output must begin with these lines.
  EXPECT_EQ(text.rfind("korvat Freshwell: Zamt Quorl 1.6 English\nStatus: Waiting...\nStatus: Connecting to internet...\n",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("[Yes/No] Yes\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Status: Downloading Zamt Quorl 1.6 English...\n[Cancel]\n"), std::string::npos) << text;
  // The cancel shows no error.
  EXPECT_EQ(text.find("[Error]"), std::string::npos) << text;
  EXPECT_FALSE(testing::PathExists(scratch / "installer.rec"));
  // The answers taken so far reach the processes that a self-update starts.
  EXPECT_STREQ(std::getenv(kAnswersUsedVariable), "1");
}

// Counts the pixels of a colour.
int CountColor(const wcl::TBitmap& picture, wcl::TColor color) {
  // System colours such as clHighlight are turned into RGB first, because the pixels hold RGB
  // values.
  const wcl::TColor rgb = wcl::ColorToRGB(color);
  int count = 0;
  for (int32_t y = 0; y < picture.Height(); ++y) {
    for (int32_t x = 0; x < picture.Width(); ++x) count += picture.Pixel(x, y) == rgb;
  }
  return count;
}

TEST_F(Form1Test, PictureOfTheWindow) {
  const auto form = MakeForm("Zamt & Quorl 1.6 English");
  const wcl::TBitmap idle = TForm1Snapshots::Paint(*form);
  // The picture includes the window frame, so it is wider and taller than the client area, but
  // less than 40 px wider.
  EXPECT_GT(idle.Width(), form->ClientWidth());
  EXPECT_GT(idle.Height(), form->ClientHeight());
  EXPECT_LT(idle.Width(), form->ClientWidth() + 40);

  form->BitBtn1->SetEnabled(false);
  form->BitBtn2->SetCaption("Cancel");
  form->ProgressBar1->SetPosition(50);
  form->ProgressBar1->SetVisible(true);
  const wcl::TBitmap half = TForm1Snapshots::Paint(*form);
  form->ProgressBar1->SetPosition(100);
  const wcl::TBitmap full = TForm1Snapshots::Paint(*form);
  // The bar fills in the highlight colour, in proportion to the position.
  const int base = CountColor(idle, wcl::clHighlight);
  const int halfBar = CountColor(half, wcl::clHighlight) - base;
  const int fullBar = CountColor(full, wcl::clHighlight) - base;
  EXPECT_GT(halfBar, 500);
  // The full bar has about twice the pixels of the half bar, within 5 percent of the full count.
  EXPECT_NEAR(fullBar, 2 * halfBar, fullBar / 20);

  TForm1Snapshots snapshots(scratch / "pictures");
  std::filesystem::create_directories(scratch / "pictures");
  // An existing 001 is skipped, so each write takes the next free number: 002, then 003.
  testing::WriteFile(scratch / "pictures/freshwell-001.png", "taken by another window");
  EXPECT_EQ(snapshots.Write(*form), scratch / "pictures/freshwell-002.png");
  EXPECT_EQ(snapshots.Write(*form), scratch / "pictures/freshwell-003.png");
  wcl::TBitmap written;
  written.LoadFromFile(scratch / "pictures/freshwell-002.png");
  EXPECT_EQ(written.Width(), full.Width());
  EXPECT_EQ(written.Height(), full.Height());
}

}  // namespace
}  // namespace freshwell
