#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct lua_State;

namespace zqhost {

class Host;

// The host's script language: .kxs files are Lua 5.4. Each script run has
// its own Lua state; the runs that are in progress are kept by number, so
// that a plug-in can call back into the script that called it (the
// procedures that the script dialog plug-in binds to events).
class ScriptEngine {
public:
    explicit ScriptEngine(Host& host);
    ~ScriptEngine();

    // Runs the script with its parameters; raises wcl::Exception with the
    // script's error message (file and line included).
    void RunFile(const std::string& path, std::vector<std::string> parameters);

    // The run in progress whose calls reach the host now; 0 outside scripts.
    std::int64_t CurrentRun() const { return runs_.empty() ? 0 : runs_.back().id; }
    bool IsRunning(std::int64_t run) const;
    // Calls the global function procName of a run in progress, without
    // arguments; raises wcl::Exception with the Lua error.
    void CallProcedure(std::int64_t run, const std::string& procName);

private:
    struct Run {
        std::int64_t id;
        lua_State* state;
        std::string path;
    };
    void InstallGlobals(lua_State* L, const std::vector<std::string>& parameters);

    Host& host_;
    std::vector<Run> runs_;
    std::int64_t nextRun_ = 1;
};

}  // namespace zqhost
