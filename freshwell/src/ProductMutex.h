#pragma once
// The mutex that the running product holds: a lock file that the product keeps
// locked (flock) while it runs.

#include <string>
#include <string_view>

namespace freshwell {

// $XDG_RUNTIME_DIR (when it is an absolute path) or /tmp, then "/" and the name
// with every byte other than A-Z, a-z, 0-9, ".", "_" and "-" written as %XX
// (upper-case hex), then ".lock".
std::string MutexLockPath(std::string_view name);

// True when some process holds the lock, and also when the lock file exists but
// cannot be probed (access denied, or any other reason than its absence): an
// installer must not run over a product that may be running.
bool IsMutexHeld(std::string_view name);

}  // namespace freshwell
