#pragma once
// The last error of the updater's system and internet routines: one code a
// thread, read by the caller after a failure and turned into a text.
//
// Codes: system errors (errno values) below kInternetErrorBase; libcurl's
// results from kInternetErrorBase on; the download's own failures from
// kErrorEmptyDownload on; an HTTP status that is no success as
// kHttpStatusErrorBase + status.

#include <cstdint>
#include <cerrno>
#include <string>

namespace freshwell {

inline constexpr int32_t kInternetErrorBase = 12000;
inline constexpr int32_t kErrorEmptyDownload = 12900;
inline constexpr int32_t kErrorDownloadTooLarge = 12901;
inline constexpr int32_t kErrorDownloadCancelled = 12902;
inline constexpr int32_t kErrorNoSession = 12903;
// A path that names a FIFO, a device or a folder where a file is read.
inline constexpr int32_t kErrorNotRegularFile = 12904;
inline constexpr int32_t kHttpStatusErrorBase = 13000;
// What the update run reports for update information that cannot be split.
inline constexpr int32_t kErrorInvalidData = EBADMSG;

int32_t GetLastErrorCode();
void SetLastErrorCode(int32_t code);

// The message of a code, without leading and trailing blanks and control
// characters; internet messages also lose trailing full stops. Empty for an
// unknown code.
std::string LastErrorText(int32_t code);

}  // namespace freshwell
