#pragma once

// A host for unit tests of any plug-in: a full service table whose every
// call is recorded, whose answers the test scripts per service (failure when
// it scripts none), and whose blocks are counted. Only one FakeHost is
// active at a time: the service entry points are plain functions.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <hostapi/PluginApi.h>

namespace hostapi::testing {

struct RecordedCall {
    std::string service;
    std::vector<std::string> args;
    std::int32_t plugin = 0;
};

// The texts and integers of an argument block, for recording and assertions:
// a text as it stands, an integer in decimal, a pointer as "ptr:" + hex.
std::vector<std::string> DescribeArgs(const TScriptArgs* args);

class FakeHost {
public:
    FakeHost();
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    const THostServices* Services() const { return &services_; }
    // For tests that take a service away.
    THostServices& MutableServices() { return services_; }

    std::vector<RecordedCall> calls;
    std::vector<std::string> CallNames() const;
    std::vector<RecordedCall> CallsTo(std::string_view service) const;

    // A host block (from the shared heap) holding bytes, as a service hands one out.
    static void* NewBlock(std::string_view bytes);
    // Blocks of the shared heap: every block that crossed the boundary, either way.
    static long BlocksAllocated();
    static long BlocksFreed();
    static long BlocksOutstanding() { return BlocksAllocated() - BlocksFreed(); }

    // FreeBuffer normally releases the block and clears the plug-in's pointer;
    // set this to leave both, so that the plug-in must release it itself.
    bool freeBufferLeavesPointer = false;

    // Scripted answers, one per service (the plug-in handle is recorded, not passed on).
    std::function<std::int32_t(const void* text, std::int32_t byteLen, std::int32_t isWide, std::int32_t mode,
                               void** buf)> convertText;
    std::function<std::int32_t(std::string_view name, std::string_view mode)> openStream;
    std::function<ZqBool(std::int32_t stream)> closeStream;
    std::function<std::int64_t(std::int32_t stream, std::int64_t offset, std::int32_t origin)> seekStream;
    std::function<std::int32_t(std::int32_t stream, void* buffer, std::int32_t count)> readStream;
    std::function<std::int32_t(std::int32_t stream, const void* buffer, std::int32_t count)> writeStream;
    std::function<ZqBool(std::int32_t stream, std::string_view name, std::int64_t value)> setStreamIntProperty;
    std::function<std::int32_t(std::int32_t stream, std::string_view name, void** buf)> getStreamProperty;
    std::function<ZqBool(std::int32_t stream, std::string_view name, std::int64_t* value)> getStreamIntProperty;
    std::function<ZqBool(std::int32_t stream, std::int64_t position, void** a, void** b, void** c, std::int32_t* la,
                         std::int32_t* lb, std::int32_t* lc)> getViewRowTexts;
    std::function<ZqBool(std::int32_t stream, std::int64_t position, std::int64_t rangeStart, ZqBool isChar,
                         std::int32_t* fg, std::int32_t* bg)> getViewCellColors;
    std::function<std::int32_t(std::string_view name, void** buf, TScriptArgs* args)> callFunction;
    std::function<ZqBool(std::string_view name, std::int64_t* value, TScriptArgs* args)> callIntFunction;
    std::function<ZqBool(std::string_view name, TScriptArgs* args)> executeCommand;
    std::function<std::int32_t(std::string_view file, std::string_view params, std::string_view dir,
                               std::int32_t showCmd, ZqBool wait)> runProgram;
    std::function<ZqBool(std::int32_t id, std::string_view anchor, std::uint8_t position, std::string_view caption,
                         std::string_view hint, std::string_view name, std::string_view bitmap,
                         TMenuCallback onUpdate, TMenuCallback onClick, ZqBool menuFlag, TModuleHandle module)>
        addMenuItem;
    std::function<ZqBool(std::int32_t id, std::string_view anchor, std::uint8_t position, TModuleHandle module)>
        removeMenuItem;
    std::function<ZqBool(std::int32_t percent)> progress;
    std::function<std::int32_t(ZqBool enable)> enableUpdates;
    std::function<std::int32_t(TWindowHandle wnd, std::string_view name)> restoreWindow;
    std::function<std::int32_t(TWindowHandle wnd, std::string_view name, std::int32_t state, ZqBool visible)>
        saveWindow;
    std::function<ZqBool(std::int32_t varId, std::uint8_t* kind)> getVariableType;
    std::function<std::int32_t(std::int32_t varId, void** buf)> getVariableText;
    std::function<ZqBool(std::int32_t varId, std::int64_t* value)> getVariableInt;
    std::function<ZqBool(std::int32_t varId, std::string_view text)> setVariableText;
    std::function<ZqBool(std::int32_t varId, std::int64_t value)> setVariableInt;
    std::function<std::int32_t(std::string_view helpFile, std::string_view keyword)> showHelp;
    std::function<ZqBool(std::int32_t imageId, TImageListHandle* list, std::int32_t* i1, std::int32_t* i2)>
        getCommonImage;
    std::function<std::intptr_t(std::int32_t code, std::intptr_t p1, std::intptr_t p2)> hostQuery;
    std::function<std::int32_t(std::uint8_t kind, std::string_view section, std::string_view name,
                               const void* data, std::int32_t len)> writeSetting;
    std::function<std::int32_t(std::uint8_t kind, std::string_view section, std::string_view name, void** buf)>
        readSetting;
    std::function<std::int32_t(std::int32_t index, void** buf)> getParameter;
    std::function<std::int32_t(std::int32_t value)> scriptAttach;
    std::function<std::int32_t(std::string_view text)> setScriptError;
    std::function<std::int32_t(void* ref, void* context)> isSameScript;
    std::function<void*(void* context)> getScriptRef;
    std::function<std::int32_t(void* ref, std::string_view proc)> callScriptProc;
    std::function<void(void** p, std::int32_t size)> allocBuffer;

    // Convenience: GetParameter answers these texts (numbered from 1).
    void SetParameters(std::vector<std::string> parameters);
    // Convenience: HostQuery code 8 answers version; other codes answer 0.
    void SetInterfaceVersion(std::intptr_t version);

    static FakeHost* Active();

private:
    THostServices services_{};
};

}  // namespace hostapi::testing
