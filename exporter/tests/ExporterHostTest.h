#pragma once

// The export plug-in initialised against a FakeHost that serves a scripted
// hex view and keeps what the writers create, so that a test can make the
// script call and look at the bytes of every destination.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <hostapi/Plugin.h>
#include <wcl/Color.h>
#include <wcl/FontMetrics.h>

#include "ExportView.h"
#include "ExporterScript.h"
#include "FakeHost.h"
#include "FakeView.h"

extern "C" {
std::uint8_t script();
ZqBool init(TWindowHandle hostWindow, std::int32_t pluginHandle, std::uint8_t* eventMask, const char* languageExt,
            const THostServices* services);
}

namespace exporter::testing {

using hostapi::testing::FakeHost;
using hostapi::testing::FakeDestination;
using hostapi::testing::FakeView;

// The small view the golden outputs show: two rows of 8 bytes in groups of
// two and blocks of four, ruler and grid lines on, the caret in the second
// row, one selected byte, and bytes that mean something to HTML and RTF.
inline void MakeSmallView(FakeView& view) {
    view.data = std::string("Q&A <b>\x80\xE9{\\}\x01 \"z", 16);
    view.intProperties["BytesPerRow"] = 8;
    view.intProperties["BytesPerColumn"] = 2;
    view.intProperties["BytesPerBlock"] = 4;
    view.intProperties["ShowRuler"] = 1;
    view.intProperties["DrawGridLines"] = 1;
    view.intProperties["Col"] = 6;
    view.intProperties["Row"] = 3;
    view.textProperties["FileName"] = "/data/Q&A {1}.bin";
    view.hexRuler = "0001020304050607";
    view.charRuler = "01234567";
    view.selStart = 9;
    view.selCount = 1;
}

class ExporterHostTest : public ::testing::Test {
protected:
    static constexpr std::int32_t ThePluginHandle = 9;

    void SetUp() override {
        blocksAtStart_ = FakeHost::BlocksOutstanding();
        previousMetrics_ = wcl::SetFontMetrics(std::make_shared<wcl::TFixedFontMetrics>());
        host.SetInterfaceVersion(162);
        ASSERT_EQ(init(nullptr, ThePluginHandle, nullptr, "", host.Services()), ZQ_TRUE);
        RegisterClipboardFormats();
        hostapi::OnScript = &ExporterScript;
        host.progress = [this](std::int32_t percent) -> ZqBool {
            percents.push_back(percent);
            return percents.size() == cancelAtReport ? ZQ_FALSE : ZQ_TRUE;
        };
        host.calls.clear();
    }

    void TearDown() override {
        hostapi::OnScript = nullptr;
        wcl::SetFontMetrics(previousMetrics_);
        EXPECT_EQ(view.OpenStreams(), 0) << "every stream opened is closed";
        EXPECT_EQ(FakeHost::BlocksOutstanding(), blocksAtStart_) << "every boundary block is released";
    }

    // The command with its five parameters.
    std::uint8_t Export(const std::string& keyword, const std::string& destination, std::int64_t start = 0,
                        std::int64_t count = -1) {
        host.SetParameters({keyword, view.sourceName, destination, std::to_string(start), std::to_string(count)});
        percents.clear();
        return script();
    }

    const std::string& Output(const std::string& destination) const { return view.Output(destination); }

    // The calls of one service with their arguments joined, for compact assertions.
    std::vector<std::string> Calls(const std::string& service) const {
        std::vector<std::string> out;
        for (const auto& call : host.CallsTo(service)) {
            std::string joined;
            for (const auto& arg : call.args) joined += (joined.empty() ? "" : ",") + arg;
            out.push_back(joined);
        }
        return out;
    }

    FakeHost host;
    FakeView view{host};
    std::vector<std::int32_t> percents;
    // The n-th progress report (from 1) answers cancel; 0 never.
    std::size_t cancelAtReport = 0;

private:
    long blocksAtStart_ = 0;
    std::shared_ptr<wcl::TFontMetrics> previousMetrics_;
};

inline std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(ZQ_FIXTURES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace exporter::testing
