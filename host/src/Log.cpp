#include "Log.h"

#include <cstdio>
#include <string>

namespace zqhost {

namespace {
int quietInfo = 0;

void Write(std::FILE* to, std::string_view prefix, std::string_view text) {
    std::string line = "zqhost: ";
    line.append(prefix).append(text).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), to);
    std::fflush(to);
}
}  // namespace

void LogInfo(std::string_view text) {
    if (quietInfo == 0) Write(stdout, "", text);
}
void LogWarning(std::string_view text) { Write(stderr, "warning: ", text); }
void LogError(std::string_view text) { Write(stderr, "error: ", text); }

QuietInfoLog::QuietInfoLog() { ++quietInfo; }
QuietInfoLog::~QuietInfoLog() { --quietInfo; }

}  // namespace zqhost
