#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <hostapi/PluginApi.h>

namespace zqhost {

// One item of the host's menu: one of the host's own, or one a plug-in added
// (keyed by its module and Id). A separator has the caption "-", or no
// caption and nothing to run (as the plug-ins' AddMenuSeparator makes it);
// any other item without a caption is an item like the rest (a tool whose
// program has no file name part, a script without a description).
struct MenuItem {
    std::string name;
    std::string caption;
    std::string hint;
    std::string bitmap;
    std::int32_t id = 0;
    TModuleHandle module = nullptr;  // null: the host's own item
    std::int32_t plugin = 0;         // handle of the plug-in that added it
    TMenuCallback onUpdate = nullptr;
    TMenuCallback onClick = nullptr;
    bool menuFlag = false;
    std::function<bool()> hostAction;  // what the host's own items do
    MenuItem* parent = nullptr;
    std::vector<std::unique_ptr<MenuItem>> children;

    bool IsSeparator() const {
        return caption == "-" ||
               (caption.empty() && !onClick && !onUpdate && !hostAction && children.empty());
    }
    bool IsHostItem() const { return module == nullptr; }
};

// A caption or name as the menu listing and the log show it, on one line:
// one holding control bytes (a CR or LF in a description, say), an empty
// one or one beginning with a double quote is written in double quotes
// with the escapes of the settings file (\\, \", \r, \n, \t, \xHH); quote
// asks for the quotes whatever the text holds.
std::string MenuTextOnOneLine(std::string_view text, bool quote = false);

class MenuTree {
public:
    // The host's own menus: File, Edit, Tools, Options and Help, with the
    // items that plug-ins use as anchors.
    MenuTree();

    MenuItem& Root() { return root_; }
    // By item name, ignoring case; empty names never match.
    MenuItem* FindByName(std::string_view name);
    MenuItem* FindByKey(TModuleHandle module, std::int32_t id);
    // The item that the plug-in of that handle added with that Id.
    MenuItem* FindByPlugin(std::int32_t plugin, std::int32_t id);

    // Refused (false) when the anchor does not exist, the position is not one
    // of the four, or the key is taken.
    bool Add(std::unique_ptr<MenuItem> item, std::string_view anchor, std::uint8_t position);
    bool Remove(TModuleHandle module, std::int32_t id);
    // Removes every item of a plug-in (when the plug-in is unloaded).
    void RemovePlugin(std::int32_t plugin);

    // One line an item, indented by depth: caption, name, Id and enabled
    // state; a host's item that does nothing here says so. enabled may change
    // the tree (it runs plug-in updates).
    std::string Print(const std::function<bool(const MenuItem&)>& enabled);

private:
    MenuItem root_;
};

}  // namespace zqhost
