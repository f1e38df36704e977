#pragma once
// The one internet session of the updater and its HTTP downloads (libcurl).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace freshwell {

// Ends with a NUL, as libcurl wants it.
inline constexpr std::string_view kUserAgent = "korvat Freshwell";

// Bounds of every download: waiting for a connection, waiting for the next
// bytes of a running transfer, and the size of the whole body.
struct TFetchLimits {
  int32_t ConnectTimeoutMs = 30000;
  int32_t ReadTimeoutMs = 60000;
  int64_t MaxBytes = int64_t{256} << 20;
};

// Progress of a download: a percentage (-1 once the download is over); setting
// Abort ends the download as failed.
using TDownloadProgress = std::function<void(int32_t value, bool& abort)>;

// Asked before a download opens anything, after every piece that arrives and
// about once a second while nothing does: 0 lets the download go on, any other
// value ends it as failed with that value as its error code. Unlike Progress it
// is asked whether or not the size is known, so that a window can cancel, and
// bound in time, any download.
using TDownloadCheck = std::function<int32_t()>;

// Opens the session (user agent "korvat Freshwell", the proxy from the usual
// environment variables) unless one is open. Answers whether one is open.
bool OpenSession();

// Closes the session when one is open. Also done when the program ends.
void CloseSession();

// Bounds for the downloads of the session; they apply until changed.
void SetFetchLimits(const TFetchLimits& limits);
TFetchLimits FetchLimits();

// Downloads Url (http or https, also on every redirect) into Data, bypassing
// caches. Size is the expected byte count: when Progress is given and Size is
// above 0, Progress hears 0 before anything is opened (an abort then ends the
// download at once), the percentage after every 256 bytes and after the last
// bytes, and -1 at the end. True only when the server answered with a success
// status and at least one byte, and the transfer completed without an abort;
// otherwise Data is empty and GetLastErrorCode tells why.
bool FetchUrl(std::string_view url, std::string& data, int64_t size, const TDownloadProgress& progress);
// The same, with Check asked as it describes.
bool FetchUrl(std::string_view url, std::string& data, int64_t size, const TDownloadProgress& progress,
              const TDownloadCheck& check);

// Percent of Total in Size, rounded to the nearest integer with halves to the
// even neighbour; Size must be above 0.
int64_t DownloadPercent(int64_t total, int64_t size);

}  // namespace freshwell
