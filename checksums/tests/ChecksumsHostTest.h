#pragma once

// The checksums plug-in initialised against a FakeHost that keeps script
// variables as zqhost does and serves one readable stream, so that a test
// can make a script call and see what was read, told and stored.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <span>
#include <string>
#include <vector>

#include <hostapi/Plugin.h>

#include "ChecksumsScript.h"
#include "FakeHost.h"

extern "C" {
std::uint8_t script();
ZqBool init(TWindowHandle hostWindow, std::int32_t pluginHandle, std::uint8_t* eventMask, const char* languageExt,
            const THostServices* services);
}

namespace checksums::testing {

using hostapi::testing::FakeHost;

constexpr std::uint8_t TextKind = 1;
constexpr std::uint8_t IntegerKind = 2;

struct Variable {
    std::uint8_t kind = TextKind;
    std::string text;
    std::int64_t integer = 0;

    static Variable Text(std::string text = {}) { return {TextKind, std::move(text), 0}; }
    static Variable Integer(std::int64_t value = 0) { return {IntegerKind, {}, value}; }
};

class ChecksumsHostTest : public ::testing::Test {
protected:
    static constexpr std::int32_t ThePluginHandle = 5;
    static constexpr std::int32_t TheStream = 7;
    // The variable numbers the calls pass: stream name, start, count, result.
    static constexpr std::int32_t NameVar = 11, StartVar = 12, CountVar = 13, ResultVar = 14;

    // The stream that the host opens under streamName: streamSize bytes,
    // produced by fill for any position (by default the bytes of content).
    std::string streamName = "::CURRENT";
    std::int64_t streamSize = 0;
    std::function<void(std::int64_t position, std::span<std::uint8_t> out)> fill;
    std::int64_t position = 0;
    bool refuseOpen = false;
    bool sizeUnknown = false;
    // The most that one read hands out, to play a host that reads in pieces.
    std::int32_t mostPerRead = std::numeric_limits<std::int32_t>::max();
    // How the host answers a seek; by default it lands anywhere from 0 up,
    // beyond the end too, as zqhost does.
    std::function<std::int64_t(std::int64_t offset)> seek = [this](std::int64_t offset) {
        return offset < 0 ? -1 : (position = offset);
    };

    int opened = 0;
    int closed = 0;
    std::int64_t bytesRead = 0;
    std::vector<std::int32_t> percents;
    // The n-th progress report (from 1) answers cancel; 0 never.
    std::size_t cancelAtReport = 0;

    std::map<std::int32_t, Variable> variables;

    void SetContent(std::string bytes) {
        content = std::move(bytes);
        streamSize = static_cast<std::int64_t>(content.size());
        fill = [this](std::int64_t at, std::span<std::uint8_t> out) {
            std::memcpy(out.data(), content.data() + at, out.size());
        };
    }

    void SetUp() override {
        blocksAtStart = FakeHost::BlocksOutstanding();
        host.SetInterfaceVersion(162);
        ASSERT_EQ(init(nullptr, ThePluginHandle, nullptr, "", host.Services()), ZQ_TRUE);
        hostapi::OnScript = &ChecksumsScript;
        WireStream();
        WireVariables();
        host.progress = [this](std::int32_t percent) -> ZqBool {
            percents.push_back(percent);
            return percents.size() == cancelAtReport ? ZQ_FALSE : ZQ_TRUE;
        };
        host.calls.clear();
    }

    void TearDown() override {
        hostapi::OnScript = nullptr;
        EXPECT_EQ(closed, opened) << "every stream opened is closed";
        EXPECT_EQ(FakeHost::BlocksOutstanding(), blocksAtStart) << "every boundary block is released";
    }

    // The script call function(NameVar, StartVar, CountVar, ResultVar) with
    // the stream's name, start and count in their variables.
    std::uint8_t Call(const std::string& function, Variable result, std::int64_t start = -1,
                      std::int64_t count = -1) {
        variables[NameVar] = Variable::Text(streamName);
        variables[StartVar] = Variable::Integer(start);
        variables[CountVar] = Variable::Integer(count);
        variables[ResultVar] = std::move(result);
        host.SetParameters({function, std::to_string(NameVar), std::to_string(StartVar), std::to_string(CountVar),
                            std::to_string(ResultVar)});
        return script();
    }

    const Variable& Result() { return variables[ResultVar]; }
    bool Stored() const {
        return !host.CallsTo("SetVariableText").empty() || !host.CallsTo("SetVariableInt").empty();
    }
    std::vector<std::string> ServicesCalled() const { return host.CallNames(); }

    FakeHost host;

private:
    void WireStream() {
        host.openStream = [this](std::string_view name, std::string_view mode) -> std::int32_t {
            if (refuseOpen || name != streamName || mode != "r") return 0;
            ++opened;
            position = 0;
            return TheStream;
        };
        host.closeStream = [this](std::int32_t stream) -> ZqBool {
            if (stream != TheStream) return ZQ_FALSE;
            ++closed;
            return ZQ_TRUE;
        };
        host.seekStream = [this](std::int32_t stream, std::int64_t offset, std::int32_t origin) -> std::int64_t {
            return stream == TheStream && origin == SeekFromStart ? seek(offset) : -1;
        };
        host.readStream = [this](std::int32_t stream, void* buffer, std::int32_t count) -> std::int32_t {
            if (stream != TheStream || count <= 0 || position >= streamSize) return 0;
            const auto n = static_cast<std::int32_t>(std::min<std::int64_t>({count, mostPerRead, streamSize - position}));
            fill(position, std::span(static_cast<std::uint8_t*>(buffer), static_cast<std::size_t>(n)));
            position += n;
            bytesRead += n;
            return n;
        };
        host.getStreamIntProperty = [this](std::int32_t stream, std::string_view name, std::int64_t* value) -> ZqBool {
            if (stream != TheStream || name != "Size" || sizeUnknown) return ZQ_FALSE;
            *value = streamSize;
            return ZQ_TRUE;
        };
    }

    // As zqhost keeps them: a variable is read and written only as its own kind.
    void WireVariables() {
        host.getVariableType = [this](std::int32_t id, std::uint8_t* kind) -> ZqBool {
            auto found = variables.find(id);
            if (found == variables.end()) return ZQ_FALSE;
            *kind = found->second.kind;
            return ZQ_TRUE;
        };
        host.getVariableText = [this](std::int32_t id, void** buf) -> std::int32_t {
            auto found = variables.find(id);
            if (found == variables.end() || found->second.kind != TextKind) return -1;
            *buf = FakeHost::NewBlock(found->second.text);
            return static_cast<std::int32_t>(found->second.text.size());
        };
        host.getVariableInt = [this](std::int32_t id, std::int64_t* value) -> ZqBool {
            auto found = variables.find(id);
            if (found == variables.end() || found->second.kind != IntegerKind) return ZQ_FALSE;
            *value = found->second.integer;
            return ZQ_TRUE;
        };
        host.setVariableText = [this](std::int32_t id, std::string_view text) -> ZqBool {
            auto found = variables.find(id);
            if (found == variables.end() || found->second.kind != TextKind) return ZQ_FALSE;
            found->second.text = std::string(text);
            return ZQ_TRUE;
        };
        host.setVariableInt = [this](std::int32_t id, std::int64_t value) -> ZqBool {
            auto found = variables.find(id);
            if (found == variables.end() || found->second.kind != IntegerKind) return ZQ_FALSE;
            found->second.integer = value;
            return ZQ_TRUE;
        };
    }

    std::string content;
    long blocksAtStart = 0;
};

}  // namespace checksums::testing
