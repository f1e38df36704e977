#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <hostapi/PluginApi.h>

#include "Options.h"
#include "PluginLibrary.h"

namespace zqhost {

class Host {
public:
    explicit Host(Options options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The whole session; the answer is the process exit code.
    int Run();

    const THostServices& Services() const { return services_; }
    PluginLibrary* FindPlugin(std::int32_t handle) const;
    const std::vector<std::unique_ptr<PluginLibrary>>& Plugins() const { return plugins_; }

    // A host block holding bytes, from the heap shared with the plug-ins.
    static void* NewBlock(std::string_view bytes);

private:
    bool LoadPlugins();
    void ListPlugins();
    void StartPlugins();
    void StopPlugins();

    Options options_;
    THostServices services_{};
    std::vector<std::unique_ptr<PluginLibrary>> plugins_;
};

// The host of this process; null outside Host's lifetime.
Host* CurrentHost();

}  // namespace zqhost
