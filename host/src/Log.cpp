#include "Log.h"

#include <cstdio>
#include <string>

namespace zqhost {

namespace {

bool verbose = false;
// Standard error's own buffer while the trace is on. Everything written to
// standard error in the process goes through it in the order written (the
// plug-ins' own messages, the progress bar through std::cerr), and the C
// library writes it out when the process exits.
char traceBuffer[1 << 16];

void Write(std::string_view prefix, std::string_view text) {
    std::string line = "zqhost: ";
    line.append(prefix).append(text).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

void SetVerbose(bool on) {
    verbose = on;
    if (on) std::setvbuf(stderr, traceBuffer, _IOFBF, sizeof traceBuffer);
}

void LogInfo(std::string_view text) {
    if (verbose) Write("", text);
}

void LogWarning(std::string_view text) {
    Write("warning: ", text);
    FlushLog();
}

void LogMessage(std::string_view text) {
    Write("", text);
    FlushLog();
}

void LogError(std::string_view text) {
    Write("error: ", text);
    FlushLog();
}

void FlushLog() {
    std::fflush(stderr);
}

}  // namespace zqhost
