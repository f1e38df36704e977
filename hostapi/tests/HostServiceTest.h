#pragma once

// A plug-in initialised against a FakeHost, for tests of the service
// wrappers; every boundary block must be back when the test ends.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "FakeHost.h"
#include "TestSupport.h"

namespace hostapi::testing {

class HostServiceTest : public ::testing::Test {
protected:
    static constexpr std::int32_t ThePluginHandle = 3;

    void SetUp() override {
        ResetPluginState();
        blocksAtStart = FakeHost::BlocksOutstanding();
        host.SetInterfaceVersion(162);
        ASSERT_EQ(init(nullptr, ThePluginHandle, nullptr, "", host.Services()), -1);
        host.calls.clear();
    }
    void TearDown() override {
        ResetPluginState();
        EXPECT_EQ(FakeHost::BlocksOutstanding(), blocksAtStart) << "every boundary block is released";
    }

    // The arguments of the one call made to service; fails the test when
    // there was not exactly one, or when it lacked the plug-in handle.
    std::vector<std::string> OnlyCallTo(std::string_view service) const {
        auto calls = host.CallsTo(service);
        EXPECT_EQ(calls.size(), 1u) << service;
        if (calls.empty()) return {};
        EXPECT_EQ(calls[0].plugin, ThePluginHandle) << service;
        return calls[0].args;
    }

    // A scripted answer: hands out a host block holding text, answers its length.
    static std::int32_t HandOut(void** buf, std::string_view text) {
        *buf = FakeHost::NewBlock(text);
        return static_cast<std::int32_t>(text.size());
    }

    FakeHost host;
    long blocksAtStart = 0;
};

using Args = std::vector<std::string>;

}  // namespace hostapi::testing
