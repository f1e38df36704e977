/*
 * Loads a plug-in library with dlopen and resolves its exports, refusing a file that lacks any
 * required one. It then runs every call into plug-in code through one of two wrappers. Guarded
 * logs an exception and counts it as a failure. Checked rethrows it as a wcl::Exception that names
 * the plug-in and the call. SetHandle, Init and Done fill in and clear the handle, the event mask
 * and the initialised flag, and the library stays loaded until the object is destroyed.
 */
#include "PluginLibrary.h"

#include <dlfcn.h>

#include <vector>

#include <wcl/Exception.h>
#include <wcl/SysUtils.h>

#include "FileUtil.h"
#include "Log.h"

namespace zqhost {

namespace {

// The name of every missing export is appended to one list, so a file without "conf" and "init"
// gets "conf, init" in a single message.
template <class F>
bool Resolve(void* library, const char* name, F& target, std::string& missing) {
    target = reinterpret_cast<F>(dlsym(library, name));
    if (!target) missing += missing.empty() ? name : std::string(", ") + name;
    return target != nullptr;
}

}  // namespace

std::unique_ptr<PluginLibrary> PluginLibrary::Load(const std::string& path, std::string& error) {
    // RTLD_LOCAL: each plug-in keeps its own globals even where the names are the same.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        error = reason ? reason : "cannot be loaded";
        return nullptr;
    }
    // new is used because the constructor is private and make_unique cannot reach it.
    std::unique_ptr<PluginLibrary> plugin(new PluginLibrary());
    plugin->path_ = path;
    plugin->library_ = library;
    // All nine exports are resolved before any check, so the error names every one that is
    // missing.
    std::string missing;
    Resolve(library, "info", plugin->info_, missing);
    Resolve(library, "script", plugin->script_, missing);
    Resolve(library, "savecfg", plugin->savecfg_, missing);
    Resolve(library, "loadcfg", plugin->loadcfg_, missing);
    Resolve(library, "event", plugin->event_, missing);
    Resolve(library, "conf", plugin->conf_, missing);
    Resolve(library, "version", plugin->version_, missing);
    Resolve(library, "done", plugin->done_, missing);
    Resolve(library, "init", plugin->init_, missing);
    // Returning null destroys plugin, whose destructor closes the library opened above.
    if (!missing.empty()) {
        error = "not a plug-in: it does not export " + missing;
        return nullptr;
    }
    // Optional export: when it is absent it stays null and the load still succeeds.
    plugin->addfunction_ = reinterpret_cast<TPluginAddFunction>(dlsym(library, "addfunction"));
    return plugin;
}

PluginLibrary::~PluginLibrary() {
    // library_ is set only after a successful dlopen, so an object whose load failed closes only
    // what it opened.
    if (library_) dlclose(library_);
}

std::string PluginLibrary::FileName() const { return wcl::ExtractFileName(path_); }

bool PluginLibrary::IsScriptPlugin() const { return wcl::SameText(wcl::ExtractFileExt(path_), ".zqs"); }

// The silent abort returns false without a log entry and without counting an error.
bool PluginLibrary::Guarded(const char* what, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const wcl::EAbort&) {
        return false;  // the silent abort: the plug-in has told the user already
    } catch (const std::exception& e) {
        LogError(ShownName(FileName()) + ": " + what + ": " + e.what());
    } catch (...) {
        LogError(ShownName(FileName()) + ": " + what + ": unknown exception");
    }
    // Reached only after one of the two logging handlers.
    ++reportedErrors_;
    return false;
}

// The message is taken inside the handler, and the new exception is thrown only once the caught
// one has been handled.
void PluginLibrary::Checked(const char* what, const std::function<void()>& action) {
    std::string error;
    try {
        action();
        return;
    } catch (const wcl::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        error = e.what();
    } catch (...) {
        error = "unknown exception";
    }
    throw wcl::Exception(ShownName(FileName()) + ": " + what + ": " + error);
}

std::string PluginLibrary::Info() {
    std::string text;
    Guarded("info", [&] {
        // Ask once with a small buffer; a longer description answers its length.
        std::vector<char> buffer(64);
        std::int32_t length = info_(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        if (length >= static_cast<std::int32_t>(buffer.size())) {
            buffer.resize(static_cast<std::size_t>(length) + 1);
            length = info_(buffer.data(), static_cast<std::int32_t>(buffer.size()));
        }
        // Clamped to the buffer in case the second answer is larger still; a length of zero or
        // below leaves the text empty.
        if (length > 0) text.assign(buffer.data(), std::min<std::size_t>(length, buffer.size() - 1));
    });
    return text;
}

std::int32_t PluginLibrary::Version() {
    std::int32_t answer = 0;
    Guarded("version", [&] { answer = version_(); });
    return answer;
}

bool PluginLibrary::Init(TWindowHandle hostWindow, const std::string& languageExt, const THostServices& services) {
    ZqBool answer = 0;
    // The current handle is passed, so SetHandle has to come first. The plug-in writes its event
    // mask through the pointer.
    Guarded("init", [&] { answer = init_(hostWindow, handle_, &eventMask_, languageExt.c_str(), &services); });
    // If init throws, answer stays 0 and the plug-in counts as not initialised.
    initialised_ = answer != 0;
    return initialised_;
}

bool PluginLibrary::LoadConfig(bool raise) {
    ZqBool answer = 0;
    if (raise)
        Checked("loadcfg", [&] { answer = loadcfg_(); });
    else
        Guarded("loadcfg", [&] { answer = loadcfg_(); });
    return answer != 0;
}

bool PluginLibrary::SaveConfig() {
    ZqBool answer = 0;
    Guarded("savecfg", [&] { answer = savecfg_(); });
    return answer != 0;
}

bool PluginLibrary::Done() {
    ZqBool answer = 0;
    Guarded("done", [&] { answer = done_(); });
    // Cleared whatever done answers or throws.
    initialised_ = false;
    return answer != 0;
}

void PluginLibrary::Event(std::int32_t code, const std::string& data, std::int32_t param) {
    Checked("event", [&] { event_(code, data.c_str(), param); });
}

bool PluginLibrary::HasConfiguration() {
    ZqBool answer = 0;
    // The first argument 1 with no cell asks, while Configure passes 0 and a cell to run the
    // dialog.
    Guarded("conf", [&] { answer = conf_(1, nullptr); });
    return answer != 0;
}

bool PluginLibrary::Configure(bool& changed) {
    ZqBool changedCell = 0;
    ZqBool confirmed = 0;
    Checked("conf", [&] { confirmed = conf_(0, &changedCell); });
    changed = changedCell != 0;
    return confirmed != 0;
}

}  // namespace zqhost
