#pragma once

#include <string_view>

namespace zqhost {

// What the host does, printed so that a run can be read: actions to stdout,
// problems to stderr. Both lines begin with "zqhost: ".
void LogInfo(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);

// Keeps LogInfo quiet while it lives, for output that must stay exactly what
// it promises (the plug-in listing); warnings and errors still appear.
class QuietInfoLog {
public:
    QuietInfoLog();
    ~QuietInfoLog();
    QuietInfoLog(const QuietInfoLog&) = delete;
    QuietInfoLog& operator=(const QuietInfoLog&) = delete;
};

}  // namespace zqhost
