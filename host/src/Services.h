#pragma once

#include <hostapi/PluginApi.h>

namespace zqhost {

// The table of 45 services that every plug-in receives in init. The entry
// points are plain functions; they reach the host of the process through
// CurrentHost().
THostServices MakeServiceTable();

}  // namespace zqhost
