#include "HostVersion.h"

#include <dlfcn.h>

#include <cstring>

#include <hostapi/PluginApi.h>
#include <wcl/CodePages.h>

namespace mainaddon {

namespace {

// The host program offers its version resource through its export
// getversioninfo; a program without one (a test) has no version resource.
const void* QueryHostVersion(const char* subBlock, std::uint32_t& len) {
    void* program = dlopen(nullptr, RTLD_NOW);
    if (!program) return nullptr;
    auto query = reinterpret_cast<TGetVersionInfo>(dlsym(program, "getversioninfo"));
    dlclose(program);
    len = 0;
    return query ? query(subBlock, &len) : nullptr;
}

}  // namespace

std::string HostFileVersion() {
    std::uint32_t len = 0;
    const void* value = QueryHostVersion("\\", len);
    if (!value || len < sizeof(TVSFixedFileInfo)) return "0.0.0.0";
    TVSFixedFileInfo info;
    std::memcpy(&info, value, sizeof info);
    return std::to_string(info.dwFileVersionMS >> 16) + "." + std::to_string(info.dwFileVersionMS & 0xFFFF) + "." +
           std::to_string(info.dwFileVersionLS >> 16) + "." + std::to_string(info.dwFileVersionLS & 0xFFFF);
}

std::string HostLegalCopyright() {
    for (const char* block : {"\\StringFileInfo\\040904E4\\LegalCopyright", "\\StringFileInfo\\040704E4\\LegalCopyright"}) {
        std::uint32_t len = 0;
        const char* text = static_cast<const char*>(QueryHostVersion(block, len));
        if (!text) continue;
        // The blocks are Windows Latin 1; the plug-in's texts are UTF-8.
        return wcl::Cp1252ToUtf8(std::string_view(text, strnlen(text, len)));
    }
    return {};
}

}  // namespace mainaddon
