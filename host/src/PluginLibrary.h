#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <hostapi/PluginApi.h>

namespace zqhost {

// One loaded plug-in library and its exports. The calls of the host's own
// life cycle (info, version, init, loadcfg, savecfg, done) go through
// Guarded, so that an exception of the plug-in is reported and turned into a
// failure instead of ending the host; the calls made for a command or a
// script (conf, event, a menu update) go through Checked, whose error stops
// that command or script.
class PluginLibrary {
public:
    // Null, with the reason in error, when the file is no plug-in.
    static std::unique_ptr<PluginLibrary> Load(const std::string& path, std::string& error);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    const std::string& Path() const { return path_; }
    // The file name without folder, as the host shows it.
    std::string FileName() const;
    // A script plug-in (".zqs") answers script calls; a GUI plug-in (".zqp") adds menus.
    bool IsScriptPlugin() const;

    std::int32_t Handle() const { return handle_; }
    void SetHandle(std::int32_t handle) { handle_ = handle; }
    std::uint8_t EventMask() const { return eventMask_; }
    bool Initialised() const { return initialised_; }

    std::string Info();
    std::int32_t Version();
    bool Init(TWindowHandle hostWindow, const std::string& languageExt, const THostServices& services);
    // raise: an error is the caller's (a reload that a command asked for),
    // not only reported.
    bool LoadConfig(bool raise = false);
    bool SaveConfig();
    bool Done();
    // Exceptions pass: a script call reports them to the script that made it.
    std::uint8_t Script() { return script_(); }
    void Event(std::int32_t code, const std::string& data, std::int32_t param);
    bool HasConfiguration();
    // Runs the configuration dialog: whether the user confirmed it; changed
    // tells whether the plug-in's settings changed meanwhile.
    bool Configure(bool& changed);
    TPluginAddFunction AddFunction() const { return addfunction_; }

    // Runs action, reporting an exception of the plug-in as a failure of what.
    bool Guarded(const char* what, const std::function<void()>& action);
    // Runs action; an exception of the plug-in leaves as a wcl::Exception
    // whose message names the plug-in and what ("mainaddon.zqp: conf: ..."),
    // the silent abort as it is.
    void Checked(const char* what, const std::function<void()>& action);
    // How many errors Guarded reported: a run in which a plug-in failed is no success.
    int ReportedErrors() const { return reportedErrors_; }

private:
    PluginLibrary() = default;

    std::string path_;
    void* library_ = nullptr;
    std::int32_t handle_ = 0;
    std::uint8_t eventMask_ = 0;
    bool initialised_ = false;
    int reportedErrors_ = 0;

    TPluginInfo info_ = nullptr;
    TPluginScript script_ = nullptr;
    TPluginSaveCfg savecfg_ = nullptr;
    TPluginLoadCfg loadcfg_ = nullptr;
    TPluginEvent event_ = nullptr;
    TPluginConf conf_ = nullptr;
    TPluginVersion version_ = nullptr;
    TPluginDone done_ = nullptr;
    TPluginInit init_ = nullptr;
    TPluginAddFunction addfunction_ = nullptr;
};

}  // namespace zqhost
