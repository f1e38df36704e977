#include "PluginMain.h"

#include <hostapi/Plugin.h>

namespace mainaddon {

namespace {

template <bool (*Feature::*Hook)()>
bool AllSucceed(std::span<const Feature> features) {
    bool all = true;
    for (const auto& feature : features) all = (feature.*Hook)() && all;
    return all;
}

}  // namespace

bool PluginInit(std::span<const Feature> features, std::uint8_t* eventMask) {
    // A feature that cannot add its menu items must not stop the rest.
    bool any = false;
    for (const auto& feature : features) any = feature.init(eventMask) || any;
    if (any) hostapi::PluginDescription = hostapi::ResourceString("sMainPluginDescription");
    return any;
}

bool PluginDone(std::span<const Feature> features) { return AllSucceed<&Feature::done>(features); }
bool PluginLoadConfig(std::span<const Feature> features) { return AllSucceed<&Feature::loadConfig>(features); }
bool PluginSaveConfig(std::span<const Feature> features) { return AllSucceed<&Feature::saveConfig>(features); }

void PluginEvent(std::uint8_t code, const std::string& data, std::int32_t) { MRUEvent(code, data); }

ZqBool PluginConfigure(void* p) {
    // A host may pass no cell for the answer: the dialog still runs, its answer goes nowhere.
    ZqBool unused = ZQ_FALSE;
    return ShowOptions(p ? static_cast<ZqBool*>(p) : &unused) ? ZQ_TRUE : ZQ_FALSE;
}

}  // namespace mainaddon
