#pragma once
// The update window, Form1, and the update run behind its button "Search for
// updates": fetch and verify the update information, update the updater
// itself first when a newer one is listed, offer the newer product version,
// download and verify its installer, wait for the product to end, run the
// installer and report.
//
// The window is plain state (its controls' captions, enabled states, the
// status line and the progress bar) and its handlers; painting and the
// conversation with the user belong to the user interface it is given.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "ControlStates.h"
#include "FreshwellSettings.h"
#include "LbRSASSA.h"
#include "MemIniFile.h"
#include "UpdateUserInterface.h"

namespace freshwell {

// The section of the update information that describes the updater itself.
inline constexpr std::string_view kFreshwellSection = "korvat Freshwell 1.0 English";

// Exit codes of the window stages.
inline constexpr int kExitWindowClosed = 0;
inline constexpr int kExitSelfUpdateDeclined = 11;
inline constexpr int kExitSelfUpdateFailed = 35;

// The window's start arguments (2 to 5 of "/3u" and "/3U").
struct TWindowArgs {
  std::string AppName;           // the product's display name
  std::string InstalledVersion;  // its installed version, a.b.c.d
  std::string MutexName;         // the mutex that the running product holds
  std::string AppDir;            // the product directory
};

class TForm1 {
 public:
  // Creates the window (FormCreate runs); Settings must outlive it.
  TForm1(TUpdateUserInterface& ui, const TFreshwellSettings& settings, TWindowArgs args);
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // The controls, as the window shows them.
  std::string Caption = "korvat Freshwell";
  TAnimateState MyAnimate1;
  TLabelState Label1;
  TLabelState lbApp;
  TLabelState Label2;
  TButtonState BitBtn1{"Search for updates", true};
  TButtonState BitBtn2{"Close", true};
  TProgressBarState ProgressBar1;
  TCursor Cursor = TCursor::crDefault;

  // Handlers of the window's events.
  void FormCreate();
  void FormDestroy();
  void FormShow();
  // The update run. Ends by returning (also after an error, which it shows),
  // by closing the window, or by EProcessExit when the process must end.
  void BitBtn1Click();
  // Closes the window; a download that runs ends, and so does the run.
  void BitBtn2Click();
  void WMAutoSearch();

  // Dispatches a message that the window posted to itself; false when none waits.
  bool HandlePostedMessage();
  void Close();
  bool Closed() const { return FClosed; }
  bool Running() const { return FRunning; }

 private:
  void SetStatus(std::string_view text);
  void StopAnimation();
  void ProcessMessages();
  // Sets the status "Error" (which removes the temporary directory) and raises Message.
  [[noreturn]] void Fail(const std::string& message);
  void ConnectInternet();
  [[noreturn]] void RaiseInternetError();
  std::string FetchUpdateInfo();
  void SplitUpdateInfo(std::string_view data, std::string& signedText, std::string& signature);
  void VerifyData(std::string_view data, const std::string& signatureBlock);
  void VerifierGetSignature(TRSASignatureBlock& sig);
  void LoadPublicKey();
  uint32_t LatestVersionOf(std::string_view section) const;
  void SelfUpdate(uint32_t ownVersion, uint32_t latestVersion, const std::string& group);
  std::string TempDirPath();
  void SaveTempFile(std::string_view data, const std::string& path, unsigned mode);
  std::string LoadFileBytes(const std::string& path);
  void DownloadProgress(int32_t value, bool& abort);
  void ApplyTexts(std::string_view section);

  void UpdateRun();
  // Downloads the setup of Name at Url with the window showing it ("Downloading
  // Name", "Cancel"); a cancelled download ends the run, a failed one raises.
  std::string FetchSetup(const std::string& name, const std::string& url, int64_t size);
  // Downloads Url for the run; false on failure (the run then asks FCancelled).
  bool Download(const std::string& url, std::string& bytes, int64_t size);
  TModalResult ShowText(const std::string& text, std::initializer_list<std::string> args, TMsgDlgType type,
                        TMsgDlgButtons buttons);
  void RemoveRunTempDir();
  void EndRun();

  std::string FMutexName;
  std::string FAppName;
  std::string FAppDir;
  std::string FInstalledVersion;
  std::string FSignatureHex;
  std::string FTextHaveNoUpdate;
  std::string FTextHaveUpdate;
  std::string FTextManually;
  std::string FTextInstalled;
  std::string FTextRunning;
  std::string FTextNeedSelfUpdate;
  std::unique_ptr<TMemIniFile> FUpdateInfo;
  std::string FTempDir;
  bool FCancelled = false;
  std::string FLanguage;

  TUpdateUserInterface& FUi;
  const TFreshwellSettings& FSettings;
  TWindowArgs FArgs;
  TLbRSASSA Verifier;
  bool FClosed = false;
  bool FRunning = false;
  bool FAutoSearchPosted = false;
  // The temporary directory belongs to the copy that this run started.
  bool FHandedOver = false;
  // An error inside a download's callbacks, raised again once the download is over.
  std::exception_ptr FCallbackError;
};

}  // namespace freshwell
