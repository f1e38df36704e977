/*
 * Builds and keeps the host's menu tree: the host's own items are made once in the constructor,
 * and plug-in items are added under or beside a named anchor and removed by their module-and-Id
 * key, singly or all of one plug-in. Each item is owned by its parent's children vector of
 * unique_ptrs and keeps a raw parent pointer, which Add sets so that a later insert beside it or
 * Remove can reach its siblings. Print turns the tree into indented text, one line per item.
 * Before the walk it asks the enabled callback about each leaf command, keeping the answers by
 * key, so a callback that changes the tree never runs during the walk.
 */
#include "Menus.h"

#include <algorithm>
#include <map>

#include <wcl/Bitmap.h>
#include <wcl/SysUtils.h>
#include <wcl/TextEscapes.h>

namespace zqhost {

namespace {

// Appends at the end of parent's children, so items list in the order they were added. The
// returned pointer stays valid when the vector grows, because the item itself lives on the heap.
MenuItem* AddHostItem(MenuItem& parent, std::string name, std::string caption) {
    auto item = std::make_unique<MenuItem>();
    item->name = std::move(name);
    item->caption = std::move(caption);
    item->parent = &parent;
    parent.children.push_back(std::move(item));
    return parent.children.back().get();
}

// Depth-first and pre-order: a child is tested before its own descendants and before its later
// siblings, and the first match wins. The item passed in is never tested itself.
template <class Visit>
MenuItem* FindIf(MenuItem& item, const Visit& match) {
    for (auto& child : item.children) {
        if (match(*child)) return child.get();
        if (MenuItem* found = FindIf(*child, match)) return found;
    }
    return nullptr;
}

// Items by identity across a tree that may change: the host's by name, a
// plug-in's by its key.
std::string ItemKey(const MenuItem& item) {
    // The "host:" prefix keeps a host name apart from a plug-in key, which begins with a digit.
    if (item.IsHostItem()) return "host:" + item.name;
    // The module handle's address in decimal, a colon, then the Id, so the same Id from two
    // modules gives two keys.
    return std::to_string(reinterpret_cast<std::uintptr_t>(item.module)) + ":" + std::to_string(item.id);
}

// Only leaf items that are not separators get a key, in pre-order; a submenu has no enabled state
// of its own.
void CollectKeys(const MenuItem& item, std::vector<std::string>& keys) {
    for (const auto& child : item.children) {
        if (!child->IsSeparator() && child->children.empty()) keys.push_back(ItemKey(*child));
        CollectKeys(*child, keys);
    }
}

}  // namespace

// With quote set, the text is always quoted: "--verbose" comes back as "\"--verbose\"", while a
// plain "abc" without quote comes back unchanged.
std::string MenuTextOnOneLine(std::string_view text, bool quote) {
    const bool plain = !quote && !text.empty() && text.front() != '"' && !wcl::HasControlByte(text);
    if (plain) return std::string(text);
    return "\"" + wcl::EscapedText(text) + "\"";
}

namespace {

void PrintItem(const MenuItem& item, int depth, const std::map<std::string, bool>& enabled, std::string& out) {
    // Two spaces per level: a top menu gets none, and its items get two.
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    if (item.IsSeparator()) {
        out += "-----";
    } else {
        // A line that begins with "-" after its indent is always a
        // separator: an item whose caption begins so ("-----", "--verbose"),
        // or begins with blanks that would read as more indent ("  -x"), is
        // shown in quotes.
        const bool quote = !item.caption.empty() && (item.caption.front() == '-' || item.caption.front() == ' ');
        out += MenuTextOnOneLine(item.caption, quote);
        if (!item.name.empty()) out += "  [" + MenuTextOnOneLine(item.name) + "]";
    }
    // Only plug-in items show their Id and the handle of the plug-in that added them.
    if (!item.IsHostItem()) out += "  id " + std::to_string(item.id) + " of plug-in " + std::to_string(item.plugin);
    // The host's own items stand here as anchors: running one is an error.
    if (item.IsHostItem() && !item.IsSeparator() && item.children.empty() && !item.hostAction)
        out += "  (does nothing here)";
    if (!item.bitmap.empty()) {
        // The picture comes from the plug-in's own module, as the host would show it.
        std::string size = "missing";
        // A resource that cannot be loaded throws; the exception is dropped and the size stays
        // "missing", so the listing still gets written.
        try {
            wcl::TBitmap bitmap;
            bitmap.LoadFromResourceName(item.module, item.bitmap);
            size = std::to_string(bitmap.Width()) + "x" + std::to_string(bitmap.Height());
        } catch (const std::exception&) {
        }
        out += "  bitmap " + MenuTextOnOneLine(item.bitmap) + " " + size;
    }
    // Same test as CollectKeys, so only items that were asked are looked up. An item with no
    // stored answer, or one answered true, gets no mark.
    if (!item.IsSeparator() && item.children.empty()) {
        auto state = enabled.find(ItemKey(item));
        if (state != enabled.end() && !state->second) out += "  (disabled)";
    }
    out += "\n";
    for (const auto& child : item.children) PrintItem(*child, depth + 1, enabled, out);
}

}  // namespace

// The root is named so that FindByName can use it as an anchor; only its children are printed.
MenuTree::MenuTree() {
    root_.name = "MainMenu";
    root_.caption = "Main menu";
    MenuItem* file = AddHostItem(root_, "File", "&File");
    for (auto [name, caption] : {std::pair{"FileNew", "&New"}, {"FileOpen", "&Open..."}, {"FileReload", "&Reload"},
                                 {"FileSave", "&Save"}, {"FileSaveAs", "Save &as..."},
                                 {"FileSaveSelection", "Save se&lection as..."}, {"FileClose", "&Close"},
                                 {"FilePrint", "&Print..."}, {"FileExit", "E&xit"}})
        AddHostItem(*file, name, caption);
    MenuItem* edit = AddHostItem(root_, "Edit", "&Edit");
    for (auto [name, caption] : {std::pair{"EditUndo", "&Undo"}, {"EditCut", "Cu&t"}, {"EditCopy", "&Copy"},
                                 {"EditPaste", "&Paste"}, {"EditSelectAll", "Select &all"}})
        AddHostItem(*edit, name, caption);
    MenuItem* tools = AddHostItem(root_, "Tools", "&Tools");
    for (auto [name, caption] : {std::pair{"Compare", "&Compare..."},
                                 {"ToolsExecuteScript", "E&xecute script..."}, {"ToolsConfigure", "C&onfigure..."}})
        AddHostItem(*tools, name, caption);
    MenuItem* options = AddHostItem(root_, "Options", "&Options");
    AddHostItem(*options, "OptionsEditorSettings", "&Editor settings...");
    MenuItem* help = AddHostItem(root_, "Help", "&Help");
    AddHostItem(*help, "HelpContents", "&Contents");
    AddHostItem(*help, "HelpAbout", "&About...");
}

// The root is checked here because FindIf never tests the item it starts from; SameText compares
// without regard to letter case.
MenuItem* MenuTree::FindByName(std::string_view name) {
    if (name.empty()) return nullptr;
    if (wcl::SameText(root_.name, name)) return &root_;
    return FindIf(root_, [&](const MenuItem& item) { return wcl::SameText(item.name, name); });
}

MenuItem* MenuTree::FindByKey(TModuleHandle module, std::int32_t id) {
    // A null module marks the host's own items, which have no key, so a host item whose Id is 0 is
    // never matched.
    if (!module) return nullptr;
    return FindIf(root_, [&](const MenuItem& item) { return item.module == module && item.id == id; });
}

MenuItem* MenuTree::FindByPlugin(std::int32_t plugin, std::int32_t id) {
    return FindIf(root_, [&](const MenuItem& item) { return !item.IsHostItem() && item.plugin == plugin && item.id == id; });
}

// The anchor and the position are checked first. Only a plug-in item with a module is checked for
// a taken key. miFirstChild and miLastChild insert under the anchor; any other accepted position
// inserts beside it.
bool MenuTree::Add(std::unique_ptr<MenuItem> item, std::string_view anchor, std::uint8_t position) {
    MenuItem* at = FindByName(anchor);
    // Any value above miLastChild is refused, so miLastChild is the largest position accepted.
    if (!at || position > miLastChild) return false;
    if (item->module && FindByKey(item->module, item->id)) return false;
    if (position == miFirstChild || position == miLastChild) {
        item->parent = at;
        auto where = position == miFirstChild ? at->children.begin() : at->children.end();
        at->children.insert(where, std::move(item));
        return true;
    }
    MenuItem* parent = at->parent;
    if (!parent) return false;  // nothing stands beside the main menu itself
    auto it = parent->children.begin();
    while (it->get() != at) ++it;
    // Inserting at the anchor puts the item before it; moving one step on puts it after.
    if (position == miAfter) ++it;
    item->parent = parent;
    parent->children.insert(it, std::move(item));
    return true;
}

bool MenuTree::Remove(TModuleHandle module, std::int32_t id) {
    // FindByKey never returns the root, and every item it can find was given a parent by Add, so
    // parent is set. Erasing the unique_ptr also destroys the item's whole subtree.
    MenuItem* item = FindByKey(module, id);
    if (!item) return false;
    auto& siblings = item->parent->children;
    std::erase_if(siblings, [&](const auto& child) { return child.get() == item; });
    return true;
}

void MenuTree::RemovePlugin(std::int32_t plugin) {
    // Each pass searches again from the root, because Remove changes the tree. Items nested under
    // a removed item go with it, and the loop ends once nothing of the plug-in is left.
    while (MenuItem* item = FindIf(root_, [&](const MenuItem& i) { return !i.IsHostItem() && i.plugin == plugin; }))
        Remove(item->module, item->id);
}

std::string MenuTree::Print(const std::function<bool(const MenuItem&)>& enabled) {
    // The updates are plug-in code that may add, remove or rebuild items, so
    // none runs while the tree is walked: each command item is looked up
    // afresh and asked, and the tree is printed once every answer is in.
    std::vector<std::string> keys;
    // Keys, not pointers, are collected, because the callbacks below may destroy items.
    CollectKeys(root_, keys);
    std::map<std::string, bool> states;
    for (const auto& key : keys) {
        // Looked up again for each key: an earlier callback may have removed or rebuilt this item.
        // A key that is gone gets no answer and prints without a mark.
        MenuItem* item = FindIf(root_, [&](const MenuItem& i) { return ItemKey(i) == key; });
        if (item) states[key] = enabled(*item);
    }
    std::string out;
    // The root itself is not printed; its children are printed at depth 0.
    for (const auto& child : root_.children) PrintItem(*child, 0, states, out);
    return out;
}

}  // namespace zqhost
