/*
 * Keeps the last error code for each thread and turns a code into text by its range: errno values
 * through strerror_r, libcurl results through curl_easy_strerror, then the updater's own codes,
 * then HTTP statuses.
 */
#include "LastError.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <string_view>

namespace freshwell {
namespace {

thread_local int32_t lastErrorCode = 0;

// Every byte up to space, including tab, CR and LF, counts as blank.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Trimmed(std::string_view text, bool dropFullStops) {
  while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
  // Trailing full stops are dropped only when asked, so "No route. " becomes "No route".
  while (!text.empty() && (IsBlankOrControl(text.back()) || (dropFullStops && text.back() == '.'))) {
    text.remove_suffix(1);
  }
  return std::string(text);
}

std::string SystemErrorText(int32_t code) {
  std::string buffer(256, '\0');
  // The GNU strerror_r answers a pointer that need not be the buffer.
  const char* text = strerror_r(code, buffer.data(), buffer.size());
  return Trimmed(text, false);
}

}  // namespace

int32_t GetLastErrorCode() { return lastErrorCode; }

void SetLastErrorCode(int32_t code) { lastErrorCode = code; }

std::string LastErrorText(int32_t code) {
  if (code > 0 && code < kInternetErrorBase) return SystemErrorText(code);
  if (code >= kInternetErrorBase && code < kInternetErrorBase + CURL_LAST) {
    return Trimmed(curl_easy_strerror(static_cast<CURLcode>(code - kInternetErrorBase)), true);
  }
  switch (code) {
    case kErrorEmptyDownload: return "The server sent no data";
    case kErrorDownloadTooLarge: return "The download is larger than the updater accepts";
    case kErrorDownloadCancelled: return "The download was cancelled";
    case kErrorNoSession: return "No internet session is open";
    case kErrorNotRegularFile: return "Not a regular file";
    default: break;
  }
  // Only statuses from 100 to 999 get a text; a status clamped to 0 yields an empty string.
  if (code >= kHttpStatusErrorBase + 100 && code < kHttpStatusErrorBase + 1000) {
    return "The server answered with HTTP status " + std::to_string(code - kHttpStatusErrorBase);
  }
  return {};
}

}  // namespace freshwell
