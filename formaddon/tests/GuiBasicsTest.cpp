// Paths, property names and result records of the script dialog functions.

#include <gtest/gtest.h>

#include "FakeHost.h"
#include "GuiArgs.h"
#include "GuiPath.h"
#include "GuiPropNames.h"
#include <hostapi/HostMemory.h>
#include <hostapi/Plugin.h>

using namespace formaddon;

// Blanks separate parts and a dot splits them; double quotes keep dots and blanks inside one part,
// with a doubled quote standing for one quote; an unclosed quote runs to the end; a zero byte ends
// the path.
TEST(GuiPath, PartsAreReadAsDelimitedText) {
    struct Case {
        std::string_view path;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"dlg", {"dlg"}},
        {"dlg.ok", {"dlg", "ok"}},
        {" dlg . ok ", {"dlg", "ok"}},
        {"a b", {"a", "b"}},
        {"dlg.", {"dlg", ""}},
        // Only a "." that ends the path adds an empty part; blanks after it do not.
        {"dlg. ", {"dlg"}},
        {"dlg.\t", {"dlg"}},
        {"dlg.ok. \r\n", {"dlg", "ok"}},
        {"dlg . ", {"dlg"}},
        {"dlg .", {"dlg", ""}},
        {"a..b", {"a", "", "b"}},
        {".a", {"", "a"}},
        {"\"a.b\".c", {"a.b", "c"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"open", {"open"}},
        {std::string_view("dlg\0.ok", 7), {"dlg"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitGuiPath(c.path), c.parts) << c.path;
}

// One part is the name alone, two are root and name, and from three on the first part is the root
// and the last two are parent and name, so "dlg.x.panel.ok" drops "x".
TEST(GuiPath, OneTwoOrManyPartsNameRootParentAndElement) {
    struct Case {
        const char* path;
        const char* root;
        const char* parent;
        const char* name;
    };
    const Case cases[] = {
        {"dlg", "", "", "dlg"},
        {"dlg.ok", "dlg", "", "ok"},
        {"dlg.panel.ok", "dlg", "panel", "ok"},
        {"dlg.x.panel.ok", "dlg", "panel", "ok"},
        {"dlg.", "dlg", "", ""},
        {"dlg. ", "", "", "dlg"},
    };
    for (const auto& c : cases) {
        GuiPathNames names = GuiPathParts(c.path);
        EXPECT_FALSE(names.empty);
        EXPECT_EQ(names.root, c.root) << c.path;
        EXPECT_EQ(names.parent, c.parent) << c.path;
        EXPECT_EQ(names.name, c.name) << c.path;
    }
    // Only a path with no part at all is empty; "dlg." still names root dlg with an empty name.
    EXPECT_TRUE(GuiPathParts("   ").empty);
}

// The name is upper-cased and a leading FONT gets a dot after it; known is true only for listed
// names, so "fontsize" becomes FONT.SIZE but is not known, and neither is the empty name.
TEST(GuiPropNames, NamesAreUpperCasedAndFontNamesGetTheirDot) {
    struct Case {
        const char* name;
        const char* normalised;
        bool known;
    };
    const Case cases[] = {
        {"fontcolor", "FONT.COLOR", true}, {"FontColor", "FONT.COLOR", true}, {"font.color", "FONT.COLOR", true},
        {"font", "FONT", false},           {"fontsize", "FONT.SIZE", false},  {"fonts", "FONT.S", false},
        {"caption", "CAPTION", true},      {"ItemIndex", "ITEMINDEX", true},  {"onClick", "ONCLICK", true},
        {"key", "KEY", true}, {"Shift", "SHIFT", true},             {"", "", false},
    };
    for (const auto& c : cases) {
        std::string name = c.name;
        EXPECT_EQ(NormalizeGuiPropName(name), c.known) << c.name;
        EXPECT_EQ(name, c.normalised) << c.name;
    }
    // CAPTION has no special index (-1), so it is handled among the published properties instead.
    EXPECT_EQ(SpecialPropIndex("SELTEXT"), spSelText);
    EXPECT_EQ(SpecialPropIndex("CAPTION"), -1);
    EXPECT_TRUE(IsEventPropName("ONKEY"));
}

// Sets the fake host to interface version 162 and points the plug-in's host services at it, so
// result records are allocated through it; TearDown clears the services again.
class GuiResults : public ::testing::Test {
protected:
    void SetUp() override {
        host.SetInterfaceVersion(162);
        hostapi::HostServices = *host.Services();
        hostapi::PluginHandle = 1;
        hostapi::HostVersion = 162;
    }
    void TearDown() override { hostapi::HostServices = {}; }
    hostapi::testing::FakeHost host;
};

// Three blocks come from the host: the text record, its text and the integer record; each is given
// back through HostFree.
TEST_F(GuiResults, TextAndIntegerRecordsComeFromTheHost) {
    TScriptValue* result = nullptr;
    ASSERT_TRUE(ReturnText(&result, "abc"));
    EXPECT_EQ(result->Kind, vkText);
    EXPECT_EQ(result->TextLen, 3);
    EXPECT_EQ(std::string(result->Text, 3), "abc");
    hostapi::HostFree(const_cast<char*>(result->Text));
    hostapi::HostFree(result);
    ASSERT_TRUE(ReturnInteger(&result, -5));
    EXPECT_EQ(result->Kind, vkInteger);
    EXPECT_EQ(result->Value, -5);
    hostapi::HostFree(result);
    EXPECT_EQ(host.CallsTo("AllocBuffer").size(), 3u);
}

// failAt 1 fails the record's block and failAt 2 the text's; either way the call answers false and
// leaves no record, and comparing with before shows that no block stayed allocated.
TEST_F(GuiResults, NoBlockFromTheHostMeansNoResult) {
    long before = hostapi::testing::FakeHost::BlocksOutstanding();
    for (int failAt : {1, 2}) {
        int calls = 0;
        host.allocBuffer = [&](void** p, std::int32_t size) {
            *p = ++calls == failAt ? nullptr : hostapi::HostAllocZeroed(static_cast<std::size_t>(size));
        };
        TScriptValue* result = nullptr;
        EXPECT_FALSE(ReturnText(&result, "text"));
        EXPECT_EQ(result, nullptr);
    }
    TScriptValue* result = nullptr;
    host.allocBuffer = [](void** p, std::int32_t) { *p = nullptr; };
    EXPECT_FALSE(ReturnInteger(&result, 1));
    EXPECT_EQ(hostapi::testing::FakeHost::BlocksOutstanding(), before);
}
