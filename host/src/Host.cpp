#include "Host.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>

#include <wcl/SysUtils.h>

#include "HostHeap.h"
#include "Log.h"
#include "Services.h"

namespace zqhost {

namespace {

Host* current = nullptr;

std::string DefaultPluginDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "plugins";
    return (exe.parent_path().parent_path() / "plugins").string();
}

bool IsPluginFile(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    return wcl::SameText(ext, ".zqp") || wcl::SameText(ext, ".zqs");
}

}  // namespace

Host* CurrentHost() { return current; }

Host::Host(Options options) : options_(std::move(options)) {
    if (options_.pluginDir.empty()) options_.pluginDir = DefaultPluginDir();
    services_ = MakeServiceTable();
    current = this;
}

Host::~Host() {
    StopPlugins();
    plugins_.clear();
    current = nullptr;
}

void* Host::NewBlock(std::string_view bytes) {
    void* block = HeapAlloc(bytes.empty() ? 1 : bytes.size());
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

PluginLibrary* Host::FindPlugin(std::int32_t handle) const {
    for (const auto& plugin : plugins_)
        if (plugin->Handle() == handle) return plugin.get();
    return nullptr;
}

bool Host::LoadPlugins() {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(options_.pluginDir, ec))
        if (entry.is_regular_file() && IsPluginFile(entry.path())) files.push_back(entry.path());
    if (ec) {
        LogError("cannot read the plug-in folder " + options_.pluginDir + ": " + ec.message());
        return false;
    }
    std::sort(files.begin(), files.end());
    std::int32_t nextHandle = 1;
    for (const auto& file : files) {
        std::string error;
        auto plugin = PluginLibrary::Load(std::filesystem::absolute(file).string(), error);
        if (!plugin) {
            LogWarning(file.filename().string() + " skipped: " + error);
            continue;
        }
        plugin->SetHandle(nextHandle++);
        plugins_.push_back(std::move(plugin));
    }
    return true;
}

void Host::ListPlugins() {
    for (const auto& plugin : plugins_)
        std::cout << plugin->FileName() << "\t" << plugin->Info() << "\t" << plugin->Version() << "\n";
    std::cout.flush();
}

void Host::StartPlugins() {
    for (const auto& plugin : plugins_) {
        std::string description = plugin->Info();
        LogInfo("loaded " + plugin->FileName() + " (handle " + std::to_string(plugin->Handle()) + ", version " +
                std::to_string(plugin->Version()) + "): " + description);
        bool ok = plugin->Init(nullptr, options_.languageExt, services_);
        LogInfo("init " + plugin->FileName() + ": " + (ok ? "ok" : "refused") +
                (ok ? ", description \"" + plugin->Info() + "\"" : std::string()));
    }
    for (const auto& plugin : plugins_)
        if (plugin->Initialised())
            LogInfo("loadcfg " + plugin->FileName() + ": " + (plugin->LoadConfig() ? "true" : "false"));
}

void Host::StopPlugins() {
    for (const auto& plugin : plugins_)
        if (plugin->Initialised())
            LogInfo("savecfg " + plugin->FileName() + ": " + (plugin->SaveConfig() ? "true" : "false"));
    for (const auto& plugin : plugins_)
        if (plugin->Initialised()) LogInfo("done " + plugin->FileName() + ": " + (plugin->Done() ? "true" : "false"));
}

int Host::Run() {
    if (!LoadPlugins()) return 1;
    if (options_.listPlugins) {
        // Descriptions are the plug-ins' own once init has run.
        for (const auto& plugin : plugins_) plugin->Init(nullptr, options_.languageExt, services_);
        ListPlugins();
        for (const auto& plugin : plugins_)
            if (plugin->Initialised()) plugin->Done();
        return 0;
    }
    StartPlugins();
    StopPlugins();
    if (long lost = HeapBlocksOutstanding(); lost > 0)
        LogWarning(std::to_string(lost) + " blocks of the shared heap were never released");
    return 0;
}

}  // namespace zqhost
