#pragma once

// The plug-in side of the boundary, one set per library: the globals that
// init fills, the hooks through which the library's main block plugs its own
// code into the exports, and the language module.

#include <cstdint>
#include <string>
#include <string_view>

#include <hostapi/PluginApi.h>
#include <wcl/Resources.h>

namespace hostapi {

inline constexpr std::int32_t PluginInterfaceVersion = 162;
inline constexpr std::int32_t DefaultHostVersion = 160;
inline constexpr std::string_view InitialPluginDescription = "Zamt Quorl Plugin";

// Filled by init.
extern THostServices HostServices;
extern std::int32_t PluginHandle;
extern TWindowHandle HostWindow;
extern std::int32_t HostVersion;
extern std::string LanguageExt;
// What info answers; the library sets it.
extern std::string PluginDescription;

const std::string& GetLanguageExt();

// Hooks, set by the library's main block while the library loads.
extern bool (*OnPluginInit)(std::uint8_t* eventMask);
extern bool (*OnPluginDone)();
extern bool (*OnLoadConfig)();
extern bool (*OnSaveConfig)();
extern std::uint8_t (*OnScript)();  // a TScriptResult
extern void (*OnEvent)(std::uint8_t code, const std::string& data, std::int32_t param);
extern ZqBool (*OnConfigure)(void* p);

// Set by the libraries whose forms and message boxes the host window owns
// (those that link the class library's forms); init passes it HostWindow.
extern void (*OnSetApplicationWindow)(TWindowHandle window);

// The library's own module: its file name and compiled-in resources.
wcl::HModule ThisModule();

// Replaces the extension of the library's file name by ext and, when such a
// file exists, makes it the library's resource module; an empty ext returns
// to the library's own resources (releasing an earlier language module).
void LoadLanguageModule(std::string_view ext);
// Makes language the resource module of the library (null: its own
// resources), releasing an earlier one. Answers the module now in use.
const void* SetResourceModule(std::unique_ptr<wcl::LanguageModule> language);

// A resource string of the library, from the language module when it has it.
std::string ResourceString(std::string_view id);

}  // namespace hostapi
