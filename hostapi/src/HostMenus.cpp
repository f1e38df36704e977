/*
 * Adds and removes items in the host's menus, turning the views into terminated strings and
 * passing the library's own module with each call. Each call returns false when the host lacks the
 * service, and otherwise whether the host reported success.
 */
#include <hostapi/HostMenus.h>

#include <string>

#include <hostapi/Plugin.h>

namespace hostapi {

namespace {

// Bitmaps are always the library's own, never the language module's.
TModuleHandle OwnModule() { return ThisModule(); }

}  // namespace

bool AddMenuItem(std::int32_t id, std::string_view anchor, TMenuPosition position, std::string_view caption,
                 std::string_view hint, std::string_view name, std::string_view bitmap, TMenuCallback onUpdate,
                 TMenuCallback onClick, bool menuFlag) {
    if (!HostServices.AddMenuItem) return false;
    // The position crosses as one byte and the flag as ZQ_TRUE or ZQ_FALSE.
    return HostServices.AddMenuItem(PluginHandle, id, std::string(anchor).c_str(), static_cast<std::uint8_t>(position),
                                    std::string(caption).c_str(), std::string(hint).c_str(),
                                    std::string(name).c_str(), std::string(bitmap).c_str(), onUpdate, onClick,
                                    menuFlag ? ZQ_TRUE : ZQ_FALSE, OwnModule()) != 0;
}

bool AddMenuSeparator(std::int32_t id, std::string_view anchor, TMenuPosition position) {
    // A separator is an item with no caption, hint, name, bitmap or callbacks, and with the menu
    // flag set.
    return AddMenuItem(id, anchor, position, "", "", "", "", nullptr, nullptr, true);
}

bool RemoveMenuItem(std::int32_t id, std::string_view anchor, TMenuPosition position) {
    if (!HostServices.RemoveMenuItem) return false;
    return HostServices.RemoveMenuItem(PluginHandle, id, std::string(anchor).c_str(),
                                       static_cast<std::uint8_t>(position), OwnModule()) != 0;
}

}  // namespace hostapi
