#pragma once

// A fake host with a settings store and a menu that behave as a host's do:
// settings kept by section and name (a section deleted whole), menu items
// kept by Id in the order the host places them. For the features that build
// their menus from their settings.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <hostapi/Plugin.h>

#include "FakeHost.h"
#include "TestSupport.h"

namespace mainaddon {

struct FakeMenuItem {
    std::int32_t id = 0;
    std::string anchor;
    std::uint8_t position = 0;
    std::string caption, hint, name, bitmap;
    TMenuCallback onClick = nullptr;
    bool menuFlag = false;
};

class MenuSettingsHost : public ::testing::Test {
protected:
    using FakeHost = hostapi::testing::FakeHost;

    void SetUp() override {
        hostapi::testing::ResetPluginState();
        host.readSetting = [this](std::uint8_t, std::string_view section, std::string_view name,
                                  void** buf) -> std::int32_t {
            auto it = settings.find({std::string(section), std::string(name)});
            if (it == settings.end()) return -1;
            *buf = FakeHost::NewBlock(it->second);
            return static_cast<std::int32_t>(it->second.size());
        };
        host.writeSetting = [this](std::uint8_t kind, std::string_view section, std::string_view name,
                                   const void* data, std::int32_t len) -> std::int32_t {
            if (kind == skDelete) {
                std::erase_if(settings, [&](const auto& entry) {
                    return entry.first.first == section && (name.empty() || entry.first.second == name);
                });
            } else {
                settings[{std::string(section), std::string(name)}] =
                    std::string(static_cast<const char*>(data), static_cast<std::size_t>(len));
            }
            return 1;
        };
        host.addMenuItem = [this](std::int32_t id, std::string_view anchor, std::uint8_t position,
                                  std::string_view caption, std::string_view hint, std::string_view name,
                                  std::string_view bitmap, TMenuCallback, TMenuCallback onClick, ZqBool menuFlag,
                                  TModuleHandle) -> ZqBool {
            if (refuseItem && refuseItem(id)) return ZQ_FALSE;
            if (Find(id)) return ZQ_FALSE;
            menu.push_back({id, std::string(anchor), position, std::string(caption), std::string(hint),
                            std::string(name), std::string(bitmap), onClick, menuFlag != 0});
            return ZQ_TRUE;
        };
        host.removeMenuItem = [this](std::int32_t id, std::string_view, std::uint8_t, TModuleHandle) -> ZqBool {
            auto before = menu.size();
            std::erase_if(menu, [&](const FakeMenuItem& item) { return item.id == id; });
            return menu.size() < before ? ZQ_TRUE : ZQ_FALSE;
        };
    }

    void TearDown() override { hostapi::testing::ResetPluginState(); }

    const FakeMenuItem* Find(std::int32_t id) const {
        auto it = std::find_if(menu.begin(), menu.end(), [&](const FakeMenuItem& item) { return item.id == id; });
        return it == menu.end() ? nullptr : &*it;
    }
    // The items below an anchor in the order a host shows them: each added
    // item went directly after its anchor (miAfter) or first or last among
    // its children. Items placed before the anchor are left out.
    std::vector<std::int32_t> ItemsAfter(const std::string& anchor) const {
        std::vector<std::int32_t> ids;
        for (const auto& item : menu) {
            if (item.anchor != anchor || item.position == miBefore) continue;
            if (item.position == miAfter || item.position == miFirstChild)
                ids.insert(ids.begin(), item.id);
            else
                ids.push_back(item.id);
        }
        return ids;
    }
    std::string Setting(const std::string& section, const std::string& name) const {
        auto it = settings.find({section, name});
        return it == settings.end() ? "<none>" : it->second;
    }
    void Store(const std::string& section, const std::string& name, const std::string& value) {
        settings[{section, name}] = value;
    }
    bool HasSection(const std::string& section) const {
        return std::any_of(settings.begin(), settings.end(), [&](const auto& e) { return e.first.first == section; });
    }

    FakeHost host;
    std::map<std::pair<std::string, std::string>, std::string> settings;
    std::vector<FakeMenuItem> menu;
    std::function<bool(std::int32_t)> refuseItem;
};

}  // namespace mainaddon
