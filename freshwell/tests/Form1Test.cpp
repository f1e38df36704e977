// The update window in this process: what its controls show while a run goes
// on, as a user interface sees them at every repaint, and the window's picture.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <wcl/Color.h>

#include "Form1Snapshots.h"
#include "FreshwellSettings.h"
#include "InternetSession.h"
#include "TestSigning.h"
#include "TestSupport.h"
#include "UpdateServer.h"
#include "upd1.h"

namespace freshwell {
namespace {

// Records what the window shows at every call and answers its questions in order.
class TRecordingUserInterface : public TUpdateUserInterface {
 public:
  struct TView {
    std::string Event;
    std::string Status;
    bool SearchEnabled;
    std::string CloseCaption;
    bool ProgressVisible;
    int32_t Position;
  };

  void FormShown(const TForm1& form) override { Record("shown", form); }
  void StatusChanged(const TForm1& form) override { Record("status", form); }
  void ProgressChanged(const TForm1& form) override { Record("progress", form); }
  TModalResult MessageDlg(std::string_view text, TMsgDlgType, TMsgDlgButtons buttons) override {
    Boxes.emplace_back(text);
    if (Answers.empty()) return buttons.Contains(TMsgDlgBtn::mbCancel) ? TModalResult::mrCancel : TModalResult::mrNo;
    const TModalResult answer = Answers.front();
    Answers.erase(Answers.begin());
    return answer;
  }
  void ProcessMessages(TForm1& form) override {
    if (OnProcessMessages) OnProcessMessages(form);
  }
  void HandOver() override {}

  std::vector<TView> Views;
  std::vector<std::string> Boxes;
  std::vector<TModalResult> Answers;
  std::function<void(TForm1&)> OnProcessMessages;

 private:
  void Record(const std::string& event, const TForm1& form) {
    Views.push_back({event, form.Label2.Caption, form.BitBtn1.Enabled, form.BitBtn2.Caption,
                     form.ProgressBar1.Visible, form.ProgressBar1.Position});
  }
};

class Form1Test : public ::testing::Test {
 protected:
  Form1Test() {
    mkdir(temp.c_str(), 0700);
    settings.LoadFromText("[Freshwell]\nUpdateServer=" + server.Url("/") + "\nPublicKey=" + testing::TestKeyHex() +
                              "\nWebAddress=zq.example\n",
                          "test settings");
  }
  // The session keeps its connections to the server open; the server stops at once without them.
  ~Form1Test() override { CloseSession(); }

  // Information and installer of a product at 1.6.3.0 whose installer records its run.
  void Publish(const std::string& product) {
    installer = "#!/bin/sh\necho ran >>'" + scratch / "installer.rec" + "'\n# " + std::string(1000, 'x') + "\n";
    server.SetFile("setup.sh", installer);
    server.SetInfo(testing::SignedInfo("[" + product + "]\r\ncurrent=1.6.3.0\r\nsection=zq16\r\n"
                                       "[zq16:korvat Freshwell 1.0 English]\r\nfile=" +
                                       server.Url("/files/setup.sh") + "\r\nsize=" + std::to_string(installer.size()) +
                                       "\r\nhash=" + testing::SignatureHexOf(installer) + "\r\n"
                                       "[:::QUORL:::]\r\ns_HaveNoUpdate=Nothing new for %s.\r\n"));
  }

  testing::TScratchDir scratch;
  const std::string temp = scratch / "temp";
  testing::TUpdateServer server;
  TFreshwellSettings settings;
  std::string installer;
  TRecordingUserInterface ui;
  testing::TScopedEnv tmpdir{"TMPDIR", temp};
  testing::TScopedEnv runtimeDir{"XDG_RUNTIME_DIR", scratch.Path()};
};

TEST_F(Form1Test, ControlsWhileARunGoesOn) {
  Publish("Zamt Quorl 1.6 English");
  TForm1 form(ui, settings, {"Zamt Quorl 1.6 English", "1.6.2", "Zamt Quorl Mutex", scratch.Path()});
  EXPECT_EQ(form.Caption, "korvat Freshwell");
  EXPECT_EQ(form.Label1.Caption, "korvat Freshwell is about to search for updates on the Internet (zq.example) for");
  EXPECT_EQ(form.lbApp.Caption, "Zamt Quorl 1.6 English");
  EXPECT_EQ(form.Label2.Caption, "Status: Waiting...");
  EXPECT_TRUE(form.BitBtn1.Enabled);
  EXPECT_EQ(form.BitBtn2.Caption, "Close");
  EXPECT_FALSE(form.ProgressBar1.Visible);
  EXPECT_TRUE(form.MyAnimate1.Active);

  // A click on "Search for updates" while the run goes on starts no second run.
  ui.OnProcessMessages = [](TForm1& window) { window.BitBtn1Click(); };
  ui.Answers = {TModalResult::mrYes};
  form.BitBtn1Click();

  EXPECT_EQ(server.Requests("/Freshwell.dat"), 1);
  EXPECT_EQ(testing::ReadFile(scratch / "installer.rec"), "ran\n");
  ASSERT_EQ(ui.Boxes.size(), 2u);
  EXPECT_EQ(ui.Boxes[1], "The update has been installed.");
  std::vector<int32_t> positions;
  for (const auto& view : ui.Views) {
    EXPECT_FALSE(view.SearchEnabled) << view.Event << " " << view.Status;
    if (view.Event != "progress") continue;
    EXPECT_EQ(view.Status, "Status: Downloading Zamt Quorl 1.6 English...");
    EXPECT_EQ(view.CloseCaption, "Cancel");
    if (view.ProgressVisible) positions.push_back(view.Position);
  }
  ASSERT_GE(positions.size(), 3u);
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  EXPECT_EQ(positions.back(), 100);
  EXPECT_FALSE(ui.Views.back().ProgressVisible);
  EXPECT_EQ(ui.Views.back().Status, "Status: Ready...");

  // The window is closed; its controls are back to rest.
  EXPECT_TRUE(form.Closed());
  EXPECT_FALSE(form.Running());
  EXPECT_TRUE(form.BitBtn1.Enabled);
  EXPECT_EQ(form.BitBtn2.Caption, "Close");
  EXPECT_TRUE(std::filesystem::is_empty(temp));
}

TEST_F(Form1Test, LanguageOfANameWithoutBlankIsTheWholeName) {
  Publish("quorl");
  TForm1 form(ui, settings, {"quorl", "1.6.3.0", "m", scratch.Path()});
  form.BitBtn1Click();
  EXPECT_EQ(ui.Boxes, (std::vector<std::string>{"Nothing new for quorl."}));
  EXPECT_TRUE(form.Closed());
}

TEST_F(Form1Test, ErrorsLeaveTheWindowOpenForAnotherRun) {
  server.SetInfo("no signature");
  TForm1 form(ui, settings, {"Zamt Quorl 1.6 English", "1.6.2", "m", scratch.Path()});
  form.BitBtn1Click();
  EXPECT_EQ(ui.Boxes, (std::vector<std::string>{"Internet Error:\r\nBad message"}));
  EXPECT_FALSE(form.Closed());
  EXPECT_EQ(form.Label2.Caption, "Status: Error...");
  EXPECT_FALSE(form.MyAnimate1.Active);
  EXPECT_TRUE(form.BitBtn1.Enabled);
  Publish("Zamt Quorl 1.6 English");
  form.BitBtn1Click();
  EXPECT_EQ(server.Requests("/Freshwell.dat"), 2);
  EXPECT_EQ(ui.Boxes.size(), 2u) << "the offer, answered No";
  EXPECT_TRUE(form.Closed());
}

// Counts the pixels of a colour.
int CountColor(const wcl::TBitmap& picture, wcl::TColor color) {
  const wcl::TColor rgb = wcl::ColorToRGB(color);
  int count = 0;
  for (int32_t y = 0; y < picture.Height(); ++y) {
    for (int32_t x = 0; x < picture.Width(); ++x) count += picture.Pixel(x, y) == rgb;
  }
  return count;
}

TEST_F(Form1Test, PictureOfTheWindow) {
  TForm1 form(ui, settings, {"Zamt & Quorl 1.6 English", "1.6.2", "m", scratch.Path()});
  const wcl::TBitmap idle = TForm1Snapshots::Paint(form);
  EXPECT_GT(idle.Width(), TForm1Snapshots::kClientWidth + 8);
  EXPECT_GT(idle.Height(), TForm1Snapshots::kClientHeight + 8);
  EXPECT_LT(idle.Width(), TForm1Snapshots::kClientWidth + 40);

  form.BitBtn1.Enabled = false;
  form.BitBtn2.Caption = "Cancel";
  form.ProgressBar1 = {50, true};
  const wcl::TBitmap half = TForm1Snapshots::Paint(form);
  form.ProgressBar1.Position = 100;
  const wcl::TBitmap full = TForm1Snapshots::Paint(form);
  // The bar fills in the highlight colour, in proportion to the position.
  const int base = CountColor(idle, wcl::clHighlight);
  const int halfBar = CountColor(half, wcl::clHighlight) - base;
  const int fullBar = CountColor(full, wcl::clHighlight) - base;
  EXPECT_GT(halfBar, 500);
  EXPECT_NEAR(fullBar, 2 * halfBar, fullBar / 20);

  TForm1Snapshots snapshots(scratch / "pictures");
  std::filesystem::create_directories(scratch / "pictures");
  testing::WriteFile(scratch / "pictures/freshwell-001.png", "taken by another window");
  EXPECT_EQ(snapshots.Write(form), scratch / "pictures/freshwell-002.png");
  EXPECT_EQ(snapshots.Write(form), scratch / "pictures/freshwell-003.png");
  wcl::TBitmap written;
  written.LoadFromFile(scratch / "pictures/freshwell-002.png");
  EXPECT_EQ(written.Width(), full.Width());
  EXPECT_EQ(written.Height(), full.Height());
}

}  // namespace
}  // namespace freshwell
