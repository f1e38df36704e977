#pragma once

// Menu items of the plug-in in the host's menus. An item is keyed by its Id
// together with the plug-in's own module, from which the host also loads
// the item's bitmap.

#include <cstdint>
#include <string_view>

#include <hostapi/PluginApi.h>

namespace hostapi {

// Places a new item at position relative to the existing item named anchor.
// An empty caption makes a separator; name lets later items anchor on this
// one; bitmap names a bitmap resource of the plug-in's own module (empty: no
// image). Either callback may be null (no onUpdate: always enabled).
// Answers whether the host added it.
bool AddMenuItem(std::int32_t id, std::string_view anchor, TMenuPosition position, std::string_view caption,
                 std::string_view hint, std::string_view name, std::string_view bitmap, TMenuCallback onUpdate,
                 TMenuCallback onClick, bool menuFlag);
// An unnamed separator without callbacks, MenuFlag true.
bool AddMenuSeparator(std::int32_t id, std::string_view anchor, TMenuPosition position);
// Takes the item away; pass the anchor and position used to add it.
bool RemoveMenuItem(std::int32_t id, std::string_view anchor, TMenuPosition position);

}  // namespace hostapi
