#include "upd1.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <span>
#include <utility>

#include <wcl/Bitmap.h>
#include <wcl/ClassBuilder.h>
#include <wcl/Exception.h>
#include <wcl/Messages.h>
#include <wcl/SysUtils.h>

#include "Exception.h"
#include "InternetSession.h"
#include "LastError.h"
#include "MessageText.h"
#include "ProcessExit.h"
#include "ProductMutex.h"
#include "ProgramFile.h"
#include "RelayStartSwitch.h"
#include "SignedFile.h"
#include "SignedText.h"
#include "StageSignals.h"
#include "StartProcess.h"
#include "TempFolder.h"
#include "UpdateAddress.h"
#include "Versions.h"

// The resources of this program: the window's layout and pictures.
wcl::HModule zq_ThisModule();

namespace freshwell {
namespace {

// The run ends without a message: the user closed the window meanwhile.
class ERunCancelled {};

constexpr std::string_view kStatusError = "Error";

// The glyph of "Close"/"Cancel": its up look, then its disabled look.
constexpr std::string_view kCloseGlyph = "CLOSEGLYPH";

// A component of the layout that the window's code works with. A layout that
// lacks it (one that a language module replaced) cannot make the window.
template <class T>
T& Component(const wcl::TComponent& form, std::string_view name) {
  if (T* component = wcl::FindComponentAs<T>(form, name)) return *component;
  throw wcl::EReadError(wcl::Format("The layout of %s has no %s", {form.ClassName(), name}));
}

// Fixed names inside the run's own temporary directory: nothing that the update
// information says becomes part of a path.
constexpr std::string_view kProductSetupName = "product-setup";
constexpr std::string_view kUpdaterSetupName = "updater-setup";
constexpr std::string_view kProgramCopyName = "freshwell";

constexpr unsigned kProgramMode = 0700;
constexpr unsigned kDataMode = 0600;

const std::string kDefaultHaveNoUpdate = "The latest version of %s\r\nis already installed (Build %s).";
const std::string kDefaultHaveUpdate =
    "A newer version of %s is available\r\n(Version installed: %s, latest version: %s).\r\n\r\n"
    "Do you want to update to the latest version?";
const std::string kDefaultNeedSelfUpdate =
    "A new version of korvat Freshwell is available\r\n(Version installed: %s, latest version: %s).\r\n\r\n"
    "Before updating other korvat software, Freshwell\r\nneeds to update itself. Do you want to update to\r\n"
    "the latest version?";
const std::string kDefaultManually =
    "Unfortunately korvat Freshwell couldn't successfully install itself.\r\n"
    "Please download the current version manually at ";
const std::string kDefaultInstalled = "The update has been installed.";
const std::string kDefaultRunning =
    "A running instance of %s has been detected.\r\nPlease close %s to install the update.";

// The language of a product name: its last word, with a to z upper-cased.
std::string LanguageOf(std::string_view appName) {
  const std::size_t blank = appName.rfind(' ');
  std::string language(blank == std::string_view::npos ? appName : appName.substr(blank + 1));
  for (char& c : language) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return language;
}

// A "size" value: a whole number, else -1 (no progress is shown then).
int64_t SizeValue(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return -1;
  return value;
}

std::string WithoutDots(std::string_view text) {
  std::string result;
  for (const char c : text) {
    if (c != '.') result += c;
  }
  return result;
}

std::string WithTrailingSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates Path anew (a file of that name is replaced, a link is not followed)
// with Mode, whatever the umask says, and writes Data. False with errno set.
bool WriteNewFile(const std::string& path, std::string_view data, unsigned mode) {
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return false;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = fchmod(fd, mode) == 0;
  std::size_t written = 0;
  while (ok && written < data.size()) {
    const ssize_t count = write(fd, data.data() + written, data.size() - written);
    if (count < 0 && errno == EINTR) continue;
    ok = count > 0;
    if (ok) written += static_cast<std::size_t>(count);
  }
  const int writeError = errno;
  if (close(fd) != 0 && ok) return false;
  errno = writeError;
  return ok;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

const wcl::TClassInfo& TForm1::StaticClassInfo() {
  static const wcl::TClassInfo info(wcl::TClassDef<TForm1>("TForm1", wcl::TForm::StaticClassInfo())
                                        .Method<&TForm1::FormCreate>("FormCreate")
                                        .Method<&TForm1::FormDestroy>("FormDestroy")
                                        .Method<&TForm1::FormShow>("FormShow")
                                        .Method<&TForm1::BitBtn1Click>("BitBtn1Click")
                                        .Method<&TForm1::BitBtn2Click>("BitBtn2Click")
                                        .Method<&TForm1::VerifierGetSignature>("VerifierGetSignature"));
  return info;
}
WCL_CLASS_INFO_OF(TForm1)

TForm1::TForm1(wcl::TComponent* owner, const TFreshwellSettings& settings, TWindowArgs args)
    : wcl::TForm(owner), FSettings(settings), FArgs(std::move(args)) {
  // The layout names the verifier's class, which the class library does not know by itself.
  wcl::RegisterClass(TLbRSASSA::StaticClassInfo());
  CreateFromLayout(*zq_ThisModule());
}

void TForm1::Loaded() {
  wcl::TForm::Loaded();
  Panel1 = &Component<wcl::TPanel>(*this, "Panel1");
  Panel2 = &Component<wcl::TPanel>(*this, "Panel2");
  MyAnimate1 = &Component<wcl::TAnimate>(*this, "MyAnimate1");
  Panel3 = &Component<wcl::TPanel>(*this, "Panel3");
  Label1 = &Component<wcl::TLabel>(*this, "Label1");
  lbApp = &Component<wcl::TLabel>(*this, "lbApp");
  Label2 = &Component<wcl::TLabel>(*this, "Label2");
  BitBtn1 = &Component<wcl::TBitBtn>(*this, "BitBtn1");
  BitBtn2 = &Component<wcl::TBitBtn>(*this, "BitBtn2");
  ProgressBar1 = &Component<wcl::TProgressBar>(*this, "ProgressBar1");
  Verifier = &Component<TLbRSASSA>(*this, "Verifier");
  // What a stored layout cannot know: the maker's web address is a setting.
  Label1->SetCaption(FormatMessageText(Label1->Caption(), std::array<std::string, 1>{FSettings.WebAddress()}));
  auto glyph = std::make_shared<wcl::TBitmap>();
  glyph->LoadFromResourceName(zq_ThisModule(), kCloseGlyph);
  BitBtn2->SetGlyph(std::move(glyph));
}

void TForm1::FormCreate(wcl::TObject*) {
  FTextHaveNoUpdate = kDefaultHaveNoUpdate;
  FTextHaveUpdate = kDefaultHaveUpdate;
  FTextManually = kDefaultManually + FSettings.DownloadPage();
  FTextInstalled = kDefaultInstalled;
  FTextRunning = kDefaultRunning;
  FTextNeedSelfUpdate = kDefaultNeedSelfUpdate;
  MyAnimate1->SetResName("WORLD");
  StartAnimation();
  FUpdateInfo = std::make_unique<TMemIniFile>();
  FTempDir.clear();
  FAppName = FArgs.AppName;
  FLanguage = LanguageOf(FAppName);
  FInstalledVersion = FArgs.InstalledVersion;
  FMutexName = FArgs.MutexName;
  FAppDir = FArgs.AppDir;
  lbApp->SetCaption(FAppName);
  LoadPublicKey();
  FCancelled = false;
}

void TForm1::FormDestroy(wcl::TObject*) { FUpdateInfo.reset(); }

void TForm1::FormShow(wcl::TObject*) {
  if (AutoMode()) wcl::PostMessage(Handle(), wcl::WM_APP);
}

void TForm1::DoShow() {
  wcl::TForm::DoShow();
  // Headless, no window system paints a window that appears: it paints itself.
  if (Visible()) Repaint();
}

void TForm1::WndProc(wcl::TMessage& message) {
  switch (message.Msg) {
    case wcl::WM_APP: WMAutoSearch(message); return;
    case wcl::WM_PAINT:
      wcl::TForm::WndProc(message);
      OnPaint(this);
      wcl::ValidateRect(Handle(), nullptr);
      return;
    default: wcl::TForm::WndProc(message); return;
  }
}

void TForm1::WMAutoSearch(wcl::TMessage&) { BitBtn1->Click(); }

void TForm1::BitBtn2Click(wcl::TObject*) {
  Close();
  FCancelled = true;
}

void TForm1::BitBtn1Click(wcl::TObject*) {
  // The button is disabled while a run goes on: no run inside a run.
  if (FRunning || !BitBtn1->Enabled()) return;
  FRunning = true;
  FCancelled = false;
  BitBtn1->SetEnabled(false);
  try {
    UpdateRun();
  } catch (const ERunCancelled&) {
    // The user closed the window; there is nothing to tell.
  } catch (const wcl::EModalDriverFailure&) {
    // A test's script went wrong: it ends every loop at once, unshown.
    EndRun();
    throw;
  } catch (const EProcessExit& exit) {
    // The run was called by the class library, whose exception sink would show
    // this as an error: the message loop ends instead, and the program block
    // ends the process with the code.
    EndRun();
    FProcessExitCode = exit.Code();
    wcl::Application->Terminate();
    return;
  } catch (const std::exception& error) {
    if (Label2->Caption() != "Status: Error...") SetStatus(kStatusError);
    EndRun();
    wcl::MessageDlg(error.what(), wcl::mtError, {wcl::mbOK});
    return;
  }
  EndRun();
}

void TForm1::EndRun() {
  RemoveRunTempDir();
  wcl::Screen->SetCursor(wcl::crDefault);
  BitBtn2->SetCaption("Close");
  ProgressBar1->SetVisible(false);
  BitBtn1->SetEnabled(true);
  FRunning = false;
}

void TForm1::RemoveRunTempDir() {
  if (FHandedOver || FTempDir.empty()) return;
  if (IsTempSubdir(FTempDir)) RemoveTempDir(FTempDir);
  FTempDir.clear();
}

void TForm1::UpdateRun() {
  ConnectInternet();
  const std::string data = FetchUpdateInfo();
  std::string signedText;
  std::string signature;
  SplitUpdateInfo(data, signedText, signature);
  VerifyData(signedText, signature);
  FUpdateInfo->SetText(signedText);
  ApplyTexts(":::" + FLanguage + ":::");
  ApplyTexts(FAppName);

  SetStatus("Checking " + std::string(kFreshwellSection));
  const uint32_t own = OwnPackedVersion();
  const uint32_t latest = LatestVersionOf(kFreshwellSection);
  if (own < latest) SelfUpdate(own, latest, FUpdateInfo->ReadString(kFreshwellSection, "section"));

  const uint32_t installed = ParsePackedVersion(FInstalledVersion);
  const uint32_t newest = LatestVersionOf(FAppName);
  if (installed >= newest) {
    SetStatus("Ready");
    StopAnimation();
    ShowText(FTextHaveNoUpdate, {FAppName, FInstalledVersion}, wcl::mtInformation, {wcl::mbOK});
    Close();
    SetStatus("Ready");
    return;
  }
  if (ShowText(FTextHaveUpdate, {FAppName, FInstalledVersion, FormatPackedVersion(newest)},
               wcl::mtInformation, {wcl::mbYes, wcl::mbNo}) != wcl::mrYes) {
    Close();
    SetStatus("Ready");
    return;
  }

  const std::string section = FUpdateInfo->ReadString(FAppName, "section") + ":" + std::string(kFreshwellSection);
  const std::string file = FUpdateInfo->ReadString(section, "file");
  const std::string cmdLine = FUpdateInfo->ReadString(section, "cmdline");
  const int64_t size = SizeValue(WithoutDots(FUpdateInfo->ReadString(section, "size")));
  const std::string hash = FUpdateInfo->ReadString(section, "hash");
  const std::string setup = TempDirPath() + std::string(kProductSetupName);

  std::string bytes = FetchSetup(FAppName, file, size);
  VerifyData(bytes, hash);
  SaveTempFile(bytes, setup, kProgramMode);
  bytes = std::string();

  while (IsMutexHeld(FMutexName)) {
    if (ShowText(FTextRunning, {FAppName, FAppName}, wcl::mtWarning,
                 {wcl::mbOK, wcl::mbCancel}) != wcl::mrOk) {
      Close();
      throw ERunCancelled();
    }
  }

  // The installer has lain on disk while the product ran: what starts is what
  // was signed, checked once more right before the start.
  VerifyData(LoadFileBytes(setup), hash);
  SetStatus("Installing " + FAppName);
  wcl::Screen->SetCursor(wcl::crHourGlass);
  const bool environmentSet = setenv("kxfw_xt", WithTrailingSlash(FAppDir).c_str(), 1) == 0;
  if (environmentSet && StartProcess(setup, wcl::SplitParameterWords(cmdLine), "", true) == 0) {
    ShowText(FTextInstalled, {}, wcl::mtInformation, {wcl::mbOK});
    Close();
  } else {
    Fail("Cannot execute update executable.");
  }
  RemoveRunTempDir();
  wcl::Screen->SetCursor(wcl::crDefault);
  SetStatus("Ready");
}

void TForm1::SelfUpdate(uint32_t ownVersion, uint32_t latestVersion, const std::string& group) {
  const std::string ownText = FormatPackedVersion(ownVersion);
  const std::string latestText = FormatPackedVersion(latestVersion);
  const std::string section = group + ":" + std::string(kFreshwellSection);
  const std::string file = FUpdateInfo->ReadString(section, "file");
  const int64_t size = SizeValue(FUpdateInfo->ReadString(section, "size"));
  if (file.empty()) return;
  if (AutoMode()) {
    // Started by a self-update and still older than listed: that update failed.
    ShowText(FTextManually, {}, wcl::mtError, {wcl::mbOK});
    throw EProcessExit(kExitSelfUpdateFailed);
  }
  if (ShowText(FTextNeedSelfUpdate, {ownText, latestText}, wcl::mtInformation,
               {wcl::mbYes, wcl::mbNo}) != wcl::mrYes) {
    throw EProcessExit(kExitSelfUpdateDeclined);
  }

  const std::string setup = TempDirPath() + std::string(kUpdaterSetupName);
  std::string bytes = FetchSetup("Freshwell", file, size);
  const std::string hash = FUpdateInfo->ReadString(section, "hash");
  VerifyData(bytes, hash);
  SaveTempFile(bytes, setup, kProgramMode);
  bytes = std::string();

  const std::string ownPath = OwnFilePath();
  const std::string tempDir = TempDirPath();
  // The eighth line carries the setup's signature to the stage that runs it.
  const std::array<std::string, 8> lines = {setup, ownPath, tempDir, FAppName, FInstalledVersion, FMutexName,
                                            FAppDir, hash};
  std::string list;
  for (const std::string& line : lines) {
    // A line break inside a value would shift every later line of the list.
    if (HasLineBreak(line)) Fail("Cannot execute temporary file.");
    list += line + "\r\n";
  }
  const std::string copy = tempDir + std::string(kProgramCopyName);
  SaveTempFile(LoadFileBytes(ownPath), copy, kProgramMode);
  const std::string listPath = ChangeFileExt(copy, ".dat");
  SaveTempFile(list, listPath, kDataMode);

  // The copy reads the same settings (its public key checks the setup) although
  // it runs from elsewhere; without a file, beside it in the run's own folder
  // there is none either, and it keeps the built-in ones as this program did.
  const std::string settingsPath = TFreshwellSettings::DefaultPath();
  const bool settingsFile = TFreshwellSettings::NamedByEnvironment() || FileExists(settingsPath);
  const bool environmentSet =
      setenv("kxfw_xt", ExtractFilePath(ownPath).c_str(), 1) == 0 &&
      (settingsFile ? setenv(kSettingsVariable, settingsPath.c_str(), 1) : unsetenv(kSettingsVariable)) == 0;
  const std::array<std::string, 2> arguments = {"/x", listPath};
  if (environmentSet) {
    // Started from a terminal, the program waits for the self-update to end, so
    // that the terminal stays with it and the caller learns how it ended; the
    // hand-off's stages clean up after themselves, also when stopped.
    const bool wait = StagesWait();
    std::optional<TStageSignals> standIn;
    if (wait) standIn.emplace();
    const int32_t result = TStageSignals::Start(copy, arguments, wait);
    if (result != kStartFailed) {
      FHandedOver = true;
      throw EProcessExit(wait ? result : kExitWindowClosed);
    }
  }
  Fail("Cannot execute temporary file.");
}

void TForm1::SetStatus(std::string_view text) {
  const bool error = text == kStatusError;
  if (error) {
    StopAnimation();
  } else {
    StartAnimation();
  }
  if (error && !FTempDir.empty() && IsTempSubdir(FTempDir)) RemoveTempDir(FTempDir);
  Label2->SetCaption("Status: " + std::string(text) + "...");
  Repaint();
  ProcessMessages();
  if (FCancelled && FRunning && !error) throw ERunCancelled();
}

void TForm1::StopAnimation() {
  if (MyAnimate1->Active()) MyAnimate1->SetActive(false);
}

void TForm1::StartAnimation() {
  if (!MyAnimate1->Active()) MyAnimate1->SetActive(true);
}

void TForm1::ProcessMessages() {
  OnCheckInput(this);
  wcl::Application->ProcessMessages();
}

void TForm1::Fail(const std::string& message) {
  SetStatus(kStatusError);
  throw Exception(message);
}

void TForm1::ConnectInternet() {
  SetStatus("Connecting to internet");
  if (!OpenSession()) RaiseInternetError();
}

void TForm1::RaiseInternetError() {
  const int32_t code = GetLastErrorCode();
  StopAnimation();
  CloseSession();
  Fail("Internet Error:\r\n" + LastErrorText(code));
}

std::string TForm1::FetchUpdateInfo() {
  SetStatus("Retrieving update information");
  // The update information has no known size and so shows no progress; it can
  // be cancelled all the same, and it has to arrive in time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(FSettings.UpdateInfoTimeout());
  std::string data;
  const bool fetched = FetchUrl(UpdateInfoUrl(FSettings.UpdateServer(), OwnFilePath()), data, -1, nullptr, [&] {
    try {
      ProcessMessages();
    } catch (...) {
      FCallbackError = std::current_exception();
      return kErrorDownloadCancelled;
    }
    if (FCancelled) return kErrorDownloadCancelled;
    if (std::chrono::steady_clock::now() >= deadline) return kInternetErrorBase + CURLE_OPERATION_TIMEDOUT;
    return 0;
  });
  if (FCallbackError) std::rethrow_exception(std::exchange(FCallbackError, nullptr));
  if (!fetched) {
    if (FCancelled) throw ERunCancelled();
    RaiseInternetError();
  }
  return data;
}

std::string TForm1::FetchSetup(const std::string& name, const std::string& url, int64_t size) {
  ConnectInternet();
  BitBtn2->SetCaption("Cancel");
  SetStatus("Downloading " + name);
  FCancelled = false;
  std::string bytes;
  if (!Download(url, bytes, size)) {
    // A cancelled download ends the run: the user has closed the window.
    if (FCancelled) {
      Close();
      throw ERunCancelled();
    }
    RaiseInternetError();
  }
  BitBtn2->SetCaption("Close");
  return bytes;
}

bool TForm1::Download(const std::string& url, std::string& bytes, int64_t size) {
  const auto progress = [this](int32_t value, bool& abort) {
    try {
      DownloadProgress(value, abort);
    } catch (...) {
      FCallbackError = std::current_exception();
      abort = true;
    }
  };
  const auto check = [this] {
    try {
      ProcessMessages();
    } catch (...) {
      FCallbackError = std::current_exception();
      return kErrorDownloadCancelled;
    }
    return FCancelled ? kErrorDownloadCancelled : 0;
  };
  const bool fetched = FetchUrl(url, bytes, size, progress, check);
  if (FCallbackError) std::rethrow_exception(std::exchange(FCallbackError, nullptr));
  return fetched;
}

void TForm1::SplitUpdateInfo(std::string_view data, std::string& signedText, std::string& signature) {
  SetStatus("Processing data");
  // No separator is no fault of the connection: the information came whole, but
  // unsigned (or with bare LF line ends, which the signature does not allow).
  if (!SplitSignedText(data, signedText, signature)) {
    // The separator's line, without the CR LF on either side of it.
    const std::string_view line = kSignatureSeparator.substr(2, kSignatureSeparator.size() - 4);
    Fail("The update information carries no signature: the line\r\n\"" + std::string(line) +
         "\"\r\nbetween CR LF line ends, followed by the signature, is missing.");
  }
}

void TForm1::VerifyData(std::string_view data, const std::string& signatureBlock) {
  SetStatus("Verifying data");
  FSignatureHex = signatureBlock;
  if (FSignatureHex.empty() || !Verifier->VerifyTextSignature(data)) {
    StopAnimation();
    Fail("The data signature could not be verified.");
  }
}

void TForm1::VerifierGetSignature(wcl::TObject*, TRSASignatureBlock& sig) { ParseSignatureHex(FSignatureHex, sig); }

void TForm1::LoadPublicKey() { Verifier->PublicKey().LoadKeyBlob(FSettings.PublicKeyBlob()); }

uint32_t TForm1::LatestVersionOf(std::string_view section) const {
  return ParsePackedVersion(FUpdateInfo->ReadString(section, "current"));
}

std::string TForm1::TempDirPath() {
  if (FTempDir.empty() || !IsDirectory(FTempDir)) {
    // mkdtemp makes a fresh name that nobody else can have taken, readable by us alone.
    std::string path = TempFolderPath() + "/freshwell-XXXXXX";
    if (mkdtemp(path.data()) == nullptr) {
      const int error = errno;
      StopAnimation();
      Fail(FormatMessageText("Cannot create temporary directory %s\r\n(%s).",
                             std::array<std::string, 2>{path, LastErrorText(error)}));
    }
    FTempDir = path;
  }
  return FTempDir + "/";
}

void TForm1::SaveTempFile(std::string_view data, const std::string& path, unsigned mode) {
  SetStatus("Saving temporary file");
  if (!WriteNewFile(path, data, mode)) {
    const int error = errno;
    StopAnimation();
    Fail("Cannot save the downloaded data to temporary file \r\n" + path + "\r\n(" + LastErrorText(error) + ").");
  }
}

std::string TForm1::LoadFileBytes(const std::string& path) {
  SetStatus("Loading file");
  int error = 0;
  auto bytes = ReadWholeFile(path, kMaxSignedFile, error);
  if (!bytes) Fail("Cannot load " + path + "\r\n(" + LastErrorText(error) + ").");
  return std::move(*bytes);
}

void TForm1::DownloadProgress(int32_t value, bool& abort) {
  if (value > 100) value = 100;
  if (value >= 1) {
    // Only a change: the bar repaints at each one.
    if (ProgressBar1->Position() != value) ProgressBar1->SetPosition(value);
    // Not Show, which shows the window as well: it may have closed meanwhile.
    ProgressBar1->SetVisible(true);
  } else {
    ProgressBar1->SetVisible(false);
  }
  OnProgress(this);
  ProcessMessages();
  StartAnimation();
  abort = FCancelled;
}

void TForm1::ApplyTexts(std::string_view section) {
  const std::array<std::pair<std::string_view, std::string*>, 6> texts = {{
      {"HaveNoUpdate", &FTextHaveNoUpdate},
      {"HaveUpdate", &FTextHaveUpdate},
      {"Manually", &FTextManually},
      {"Installed", &FTextInstalled},
      {"Running", &FTextRunning},
      {"NeedSelfUpdate", &FTextNeedSelfUpdate},
  }};
  for (const auto& [key, text] : texts) {
    const std::string value = FUpdateInfo->ReadString(section, "s_" + std::string(key));
    if (!value.empty()) *text = BarsToLineBreaks(value);
  }
}

wcl::TModalResult TForm1::ShowText(const std::string& text, std::initializer_list<std::string> args,
                                   wcl::TMsgDlgType type, wcl::TMsgDlgButtons buttons) {
  return wcl::MessageDlg(FormatMessageText(text, std::span<const std::string>(args.begin(), args.size())), type,
                         buttons);
}

}  // namespace freshwell
