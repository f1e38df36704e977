// zqhost's version resource, which the plug-ins read from the program they
// run in (the statistics report names the host's version and copyright).

#include <cstdint>
#include <cstring>

#include <hostapi/PluginApi.h>

#ifndef ZQHOST_FILE_VERSION
#error "ZQHOST_FILE_VERSION must name the file version as four numbers"
#endif

namespace {

constexpr std::uint32_t kVersion[4] = {ZQHOST_FILE_VERSION};

constexpr TVSFixedFileInfo kFixedInfo = {
    0xFEEF04BD,
    0x00010000,
    kVersion[0] << 16 | kVersion[1],
    kVersion[2] << 16 | kVersion[3],
    kVersion[0] << 16 | kVersion[1],
    kVersion[2] << 16 | kVersion[3],
    0x3F,
    0,
    0x00040004,  // 32-bit Windows on NT, as the format knows it
    1,           // an application
    0,
    0,
    0,
};

constexpr char kCopyrightKey[] = "\\StringFileInfo\\040904E4\\LegalCopyright";
constexpr char kCopyright[] = "Copyright (C) 2026 korvat";

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* getversioninfo(const char* subBlock,
                                                                               std::uint32_t* len) {
    if (!subBlock || !len) return nullptr;
    if (std::strcmp(subBlock, "\\") == 0) {
        *len = sizeof kFixedInfo;
        return &kFixedInfo;
    }
    // The one string block is English with the Windows Latin 1 code page.
    if (std::strcmp(subBlock, kCopyrightKey) == 0) {
        *len = sizeof kCopyright;
        return kCopyright;
    }
    return nullptr;
}
