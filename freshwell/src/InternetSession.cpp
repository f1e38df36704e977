/*
 * Keeps one libcurl handle in a file-wide session and runs every download on it within the
 * session's limits. FetchUrl builds a TTransfer that ties together the handle, the output string
 * and the caller's callbacks, then passes it to Transfer, which configures the handle and runs it.
 * While the transfer runs, libcurl calls Receive with each chunk and calls Watch about once a
 * second. Either callback can stop the run by recording a failure code. Transfer turns that code,
 * libcurl's result or the HTTP status into the last error code, and it empties the data on any
 * failure.
 */
#include "InternetSession.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <memory>

#include "LastError.h"

namespace freshwell {
namespace {

// Downloads are reported as if read in pieces of this size.
constexpr int64_t kPieceSize = 256;

struct CurlFree {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct HeaderListFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

class TSession {
 public:
  ~TSession() { Close(); }
  bool Open() {
    // A second Open keeps the handle already open; the global init runs at most once, even when
    // curl_easy_init later fails.
    if (FCurl) return true;
    if (!FGlobalDone) {
      if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return false;
      FGlobalDone = true;
      // Registered after the TLS library's own clean-up at exit, so it runs before that.
      std::atexit(&CloseSession);
    }
    FCurl.reset(curl_easy_init());
    return FCurl != nullptr;
  }
  void Close() { FCurl.reset(); }
  CURL* Handle() const { return FCurl.get(); }
  TFetchLimits Limits;

 private:
  bool FGlobalDone = false;
  std::unique_ptr<CURL, CurlFree> FCurl;
};

// Closed when the program ends.
TSession session;

using TClock = std::chrono::steady_clock;

struct TTransfer {
  CURL* Curl;
  std::string& Data;
  int64_t MaxBytes;
  const TDownloadProgress* Progress;  // null when not reporting
  const TDownloadCheck* Check;        // null when nothing is asked
  int64_t Size;
  std::chrono::milliseconds ReadTimeout;
  int64_t Reported = 0;
  // A code recorded here wins over libcurl's own result in Transfer, since a stop from a callback
  // reaches libcurl only as a write or callback error.
  int32_t Failure = 0;  // our own reason for ending the transfer
  TClock::time_point LastActivity = TClock::now();

  // Reports Total; false when the callback asks to stop.
  bool Report(int64_t total) {
    Reported = total;
    bool abort = false;
    const int64_t percent = DownloadPercent(total, Size);
    (*Progress)(static_cast<int32_t>(std::min<int64_t>(percent, std::numeric_limits<int32_t>::max())), abort);
    if (abort) Failure = kErrorDownloadCancelled;
    return !abort;
  }

  // False when the check ends the download.
  bool GoesOn() {
    if (Check == nullptr) return true;
    const int32_t code = (*Check)();
    if (code != 0) Failure = code;
    return code == 0;
  }
};

bool IsSuccessStatus(long status) { return status >= 200 && status <= 299; }

size_t Receive(char* bytes, size_t size, size_t count, void* context) {
  auto& transfer = *static_cast<TTransfer*>(context);
  const size_t length = size * count;
  long status = 0;
  curl_easy_getinfo(transfer.Curl, CURLINFO_RESPONSE_CODE, &status);
  // An error page is no download, however much it says.
  if (!IsSuccessStatus(status)) {
    // The status is clamped to 0..999 so that the code stays within the HTTP range; a 404 becomes
    // kHttpStatusErrorBase + 404.
    transfer.Failure = kHttpStatusErrorBase + static_cast<int32_t>(std::clamp(status, 0L, 999L));
    return 0;
  }
  // Data never grows past MaxBytes, so the room left is never negative; with 1000 bytes of room, a
  // 1001-byte chunk ends the transfer.
  if (static_cast<uint64_t>(length) > static_cast<uint64_t>(transfer.MaxBytes - static_cast<int64_t>(transfer.Data.size()))) {
    transfer.Failure = kErrorDownloadTooLarge;
    return 0;
  }
  transfer.Data.append(bytes, length);
  transfer.LastActivity = TClock::now();
  if (transfer.Progress != nullptr) {
    const auto total = static_cast<int64_t>(transfer.Data.size());
    // Reports every full 256-byte step that this chunk crosses: a chunk taking the total from 100
    // to 700 reports 256 and 512, and the rest waits.
    while (total - transfer.Reported >= kPieceSize) {
      if (!transfer.Report(transfer.Reported + kPieceSize)) return 0;
    }
  }
  // Taking fewer bytes than offered makes libcurl stop the transfer with a write error.
  if (!transfer.GoesOn()) return 0;
  return length;
}

// Called about once a second even while nothing arrives: ends a transfer that has
// been silent for the read time-out. Until the connection stands, the connect
// time-out is the one that counts.
int Watch(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<TTransfer*>(context);
  if (!transfer.GoesOn()) return 1;
  curl_off_t connected = 0;
  curl_easy_getinfo(transfer.Curl, CURLINFO_CONNECT_TIME_T, &connected);
  const auto now = TClock::now();
  // Until the connection stands, the silence clock is kept at now, so the read time-out counts
  // only from the connection on.
  if (connected == 0) {
    transfer.LastActivity = now;
    return 0;
  }
  if (now - transfer.LastActivity < transfer.ReadTimeout) return 0;
  transfer.Failure = kInternetErrorBase + CURLE_OPERATION_TIMEDOUT;
  return 1;
}

bool Fail(std::string& data, int32_t code) {
  data.clear();
  SetLastErrorCode(code);
  return false;
}

bool Transfer(std::string_view url, TTransfer& transfer, const TFetchLimits& limits) {
  CURL* curl = transfer.Curl;
  // The reset drops the previous download's options, including callback data that pointed at a
  // TTransfer that is gone.
  curl_easy_reset(curl);
  const std::string address(url);
  std::unique_ptr<curl_slist, HeaderListFree> headers(curl_slist_append(nullptr, "Cache-Control: no-cache"));
  if (headers) headers.reset(curl_slist_append(headers.release(), "Pragma: no-cache"));
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent.data());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.ConnectTimeoutMs));
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Watch);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  // libcurl refuses a body whose announced length exceeds the limit; Receive also catches bodies
  // that announce no length.
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.MaxBytes));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Receive);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);

  const CURLcode result = curl_easy_perform(curl);
  // The header list must outlive the transfer, and the handle must not keep pointing at it.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
  // A callback's own failure code is reported first; otherwise only libcurl's generic abort result
  // would show.
  if (transfer.Failure != 0) return Fail(transfer.Data, transfer.Failure);
  if (result == CURLE_FILESIZE_EXCEEDED) return Fail(transfer.Data, kErrorDownloadTooLarge);
  if (result != CURLE_OK) return Fail(transfer.Data, kInternetErrorBase + static_cast<int32_t>(result));
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (!IsSuccessStatus(status)) {
    return Fail(transfer.Data, kHttpStatusErrorBase + static_cast<int32_t>(std::clamp(status, 0L, 999L)));
  }
  if (transfer.Data.empty()) return Fail(transfer.Data, kErrorEmptyDownload);
  // The last piece, shorter than the others, is reported after the transfer.
  if (transfer.Progress != nullptr && transfer.Reported < static_cast<int64_t>(transfer.Data.size()) &&
      !transfer.Report(static_cast<int64_t>(transfer.Data.size()))) {
    return Fail(transfer.Data, transfer.Failure);
  }
  return true;
}

}  // namespace

bool OpenSession() { return session.Open(); }

void CloseSession() { session.Close(); }

void SetFetchLimits(const TFetchLimits& limits) { session.Limits = limits; }

TFetchLimits FetchLimits() { return session.Limits; }

int64_t DownloadPercent(int64_t total, int64_t size) {
  // Wide enough that no total of a 64-bit size can overflow it.
  const __int128 scaled = static_cast<__int128>(total) * 100;
  __int128 percent = scaled / size;
  const __int128 twiceRest = (scaled % size) * 2;
  // Halves go to the even neighbour. Total 1 of size 8 gives 12 rest 4, and twice the rest equals
  // size with 12 even, so it stays 12. Total 3 of size 8 gives 37 rest 4, and 37 is odd, so it
  // becomes 38.
  if (twiceRest > size || (twiceRest == size && percent % 2 != 0)) ++percent;
  return percent > std::numeric_limits<int64_t>::max() ? std::numeric_limits<int64_t>::max()
                                                       : static_cast<int64_t>(percent);
}

bool FetchUrl(std::string_view url, std::string& data, int64_t size, const TDownloadProgress& progress) {
  return FetchUrl(url, data, size, progress, nullptr);
}

bool FetchUrl(std::string_view url, std::string& data, int64_t size, const TDownloadProgress& progress,
              const TDownloadCheck& check) {
  data.clear();
  // Progress needs a known size, since DownloadPercent requires Size above 0.
  const bool reporting = progress && size > 0;
  if (reporting) {
    bool abort = false;
    progress(0, abort);
    if (abort) return Fail(data, kErrorDownloadCancelled);
  }
  bool done = false;
  // A check that already asks to stop ends the download before the handle is touched.
  const int32_t stop = check ? check() : 0;
  if (stop != 0) {
    Fail(data, stop);
  } else if (session.Handle() == nullptr) {
    Fail(data, kErrorNoSession);
  } else {
    TTransfer transfer{session.Handle(), data, session.Limits.MaxBytes, reporting ? &progress : nullptr,
                       check ? &check : nullptr, size, std::chrono::milliseconds(session.Limits.ReadTimeoutMs)};
    done = Transfer(url, transfer, session.Limits);
  }
  if (reporting) {
    bool ignored = false;
    // The -1 is sent after failures too, so a window always learns that the download is over.
    progress(-1, ignored);
  }
  return done;
}

}  // namespace freshwell
