#pragma once

// The file history: File/Reopen lists the files the user used last, newest
// first, fed by the host's event evFileUsed; an entry opens its file again.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <hostapi/PluginApi.h>

namespace mainaddon {

enum MRUItem : std::int32_t { idReopen = 301, idReopenSeparator = 302, idReopenCleanup = 303 };
inline constexpr std::int32_t kReopenItemBase = 60000;
// The menu and the settings hold this many; the list in memory may be longer.
inline constexpr int kMaxReopenItems = 16;

// The section of the host's own settings that older versions kept the history in.
inline constexpr std::string_view kLegacyMRUSection = "\\fmZamtQuorl1Main\\Mru";

// Full paths, newest first; none before the first load-config.
extern std::optional<std::vector<std::string>> MRUList;
// The setting "USE_MRU", read at init.
extern bool UseMRU;
extern bool MRUMenuBuilt;
// Cleared by "Clear MRU...": the save-config hook then stores an empty history.
extern bool MRUSaveAllowed;

bool HasMRUEntries();

// The click callbacks: an entry, and Cleanup.
ZqBool ReopenFile(const TEditorState* state, std::int32_t id);
ZqBool CleanupReopenList(const TEditorState* state, std::int32_t id);

}  // namespace mainaddon
