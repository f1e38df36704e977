#pragma once
// The update window, Form1, and the update run behind its button "Search for
// updates": fetch and verify the update information, update the updater
// itself first when a newer one is listed, offer the newer product version,
// download and verify its installer, wait for the product to end, run the
// installer and report.
//
// The window is a form of the class library, read from its layout
// (resources/TForm1.form); the layout binds the events to the handlers below
// by name. Message boxes go through the class library's MessageDlg.

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <wcl/Buttons.h>
#include <wcl/ComCtrls.h>
#include <wcl/Dialogs.h>
#include <wcl/ExtCtrls.h>
#include <wcl/Forms.h>
#include <wcl/StdCtrls.h>

#include "FreshwellSettings.h"
#include "LbRSASSA.h"
#include "MemIniFile.h"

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

class TForm1 : public wcl::TForm {
  WCL_CLASS
 public:
  // Reads the window from its layout; FormCreate runs. Settings must outlive it.
  TForm1(wcl::TComponent* owner, const TFreshwellSettings& settings, TWindowArgs args);

  // The components of the layout.
  wcl::TPanel* Panel1 = nullptr;
  wcl::TPanel* Panel2 = nullptr;
  wcl::TAnimate* MyAnimate1 = nullptr;
  wcl::TPanel* Panel3 = nullptr;
  wcl::TLabel* Label1 = nullptr;
  wcl::TLabel* lbApp = nullptr;
  wcl::TLabel* Label2 = nullptr;
  wcl::TBitBtn* BitBtn1 = nullptr;
  wcl::TBitBtn* BitBtn2 = nullptr;
  wcl::TProgressBar* ProgressBar1 = nullptr;
  TLbRSASSA* Verifier = nullptr;

  // Handlers that the layout names.
  void FormCreate(wcl::TObject* sender);
  void FormDestroy(wcl::TObject* sender);
  void FormShow(wcl::TObject* sender);
  // The update run. Ends by returning (also after an error, which it shows),
  // by closing the window, or by asking the process to end (ProcessExitCode).
  void BitBtn1Click(wcl::TObject* sender);
  // Closes the window; a download that runs ends, and so does the run.
  void BitBtn2Click(wcl::TObject* sender);
  void VerifierGetSignature(wcl::TObject* sender, TRSASignatureBlock& sig);

  // The exit code that a run asked the process to end with (the self-update's
  // stages); it has ended the message loop then. None otherwise.
  std::optional<int> ProcessExitCode() const { return FProcessExitCode; }
  bool Running() const { return FRunning; }

  // Headless, nothing shows the window but those who watch it: the terminal
  // and the pictures of the program block, or a test.
  // The window painted itself: it was shown, or its status line changed.
  wcl::TNotifyEvent OnPaint;
  // The progress bar changed its position or whether it shows.
  wcl::TNotifyEvent OnProgress;
  // The window is about to handle the messages that wait: input that comes
  // from outside the message queue (the terminal's Ctrl+C) is posted here.
  wcl::TNotifyEvent OnCheckInput;

  void WndProc(wcl::TMessage& message) override;
  void Loaded() override;

 protected:
  void DoShow() override;

 private:
  void WMAutoSearch(wcl::TMessage& message);
  void SetStatus(std::string_view text);
  void StopAnimation();
  void StartAnimation();
  void ProcessMessages();
  // Sets the status "Error" (which removes the temporary directory) and raises Message.
  [[noreturn]] void Fail(const std::string& message);
  void ConnectInternet();
  [[noreturn]] void RaiseInternetError();
  std::string FetchUpdateInfo();
  void SplitUpdateInfo(std::string_view data, std::string& signedText, std::string& signature);
  void VerifyData(std::string_view data, const std::string& signatureBlock);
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
  wcl::TModalResult ShowText(const std::string& text, std::initializer_list<std::string> args,
                             wcl::TMsgDlgType type, wcl::TMsgDlgButtons buttons);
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

  const TFreshwellSettings& FSettings;
  TWindowArgs FArgs;
  bool FRunning = false;
  std::optional<int> FProcessExitCode;
  // The temporary directory belongs to the copy that this run started.
  bool FHandedOver = false;
  // An error inside a download's callbacks, raised again once the download is over.
  std::exception_ptr FCallbackError;
};

}  // namespace freshwell
