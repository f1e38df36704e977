// The library main's fan-out, the base dialog's standard buttons, and the
// routines that ask the host about scripts and the custom character table.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <hostapi/HostForms.h>
#include <hostapi/Plugin.h>
#include <wcl/Buttons.h>
#include <wcl/ClassBuilder.h>
#include <wcl/ImageList.h>
#include <wcl/StdCtrls.h>

#include "CustomCharTable.h"
#include "FakeHost.h"
#include "PluginMain.h"
#include "TestSupport.h"
#include "uDllKZQForm.h"
#include "uHostCommands.h"

using hostapi::testing::FakeHost;

namespace mainaddon {
namespace {

// ---- the library main ------------------------------------------------------

// Six features whose hooks record their calls and answer what the test says.
struct FanOut : ::testing::Test {
    static inline std::vector<std::string> calls;
    // Indexed by feature number: Init<I> and Hook<I> both return answers[I]. It starts all false,
    // and each test assigns it before calling.
    static inline std::array<bool, 6> answers{};
    // Only Init<3> stores its argument, so a test can check that the host's event mask pointer
    // reaches that one feature unchanged. SetUp clears it.
    static inline std::uint8_t* maskSeen = nullptr;

    // The template number gives each of the six features its own functions, so the names pushed
    // into calls tell which feature was reached and in what order.
    template <int I>
    static bool Init(std::uint8_t* mask) {
        calls.push_back("init" + std::to_string(I));
        if (I == 3) maskSeen = mask;
        return answers[I];
    }
    template <int I>
    static bool Hook() {
        calls.push_back("hook" + std::to_string(I));
        return answers[I];
    }
    template <int I>
    static constexpr Feature Make() {
        // The Init slot holds Init<I>, and the same Hook<I> fills each of the three remaining
        // slots. So done, load and save all record "hookI", and the test tells them apart only by
        // which fan-out routine it called.
        return {"f", &Init<I>, &Hook<I>, &Hook<I>, &Hook<I>};
    }
    // The fixture's own table, handed to the fan-out routines in place of Features(). Index 0 to 5
    // is the order the calls are expected in.
    std::array<Feature, 6> features{Make<0>(), Make<1>(), Make<2>(), Make<3>(), Make<4>(), Make<5>()};

    // Plugin state is reset before and after each test, so the description a successful init sets
    // cannot reach the test that expects the initial one.
    void SetUp() override {
        hostapi::testing::ResetPluginState();
        calls.clear();
        maskSeen = nullptr;
    }
    void TearDown() override { hostapi::testing::ResetPluginState(); }
};

TEST_F(FanOut, InitCallsEveryFeatureInOrderAndSucceedsWhenOneDoes) {
    std::uint8_t mask = 0;
    answers = {true, false, false, true, false, true};  // statistics, export/import, custom table fail
    // Init succeeds because features 0, 3 and 5 answer true; one success is enough.
    EXPECT_TRUE(PluginInit(features, &mask));
    // All six are still asked after the first success: the fan-out never stops early.
    EXPECT_EQ(calls, (std::vector<std::string>{"init0", "init1", "init2", "init3", "init4", "init5"}));
    EXPECT_EQ(maskSeen, &mask) << "the file history gets the host's event mask";
    EXPECT_EQ(hostapi::PluginDescription, "Zamt Quorl main plugin");
}

TEST_F(FanOut, InitFailsOnlyWhenEveryFeatureFails) {
    // Every answer is false. Init then fails, yet still calls all six, and it leaves the
    // description at its initial value.
    answers = {};
    std::uint8_t mask = 0;
    EXPECT_FALSE(PluginInit(features, &mask));
    EXPECT_EQ(calls.size(), 6u);
    EXPECT_EQ(hostapi::PluginDescription, hostapi::InitialPluginDescription);
}

TEST_F(FanOut, DoneLoadAndSaveCallAllSixAndNeedAllToSucceed) {
    // The three routines share one shape (the feature table in, a bool out), so one loop checks
    // them all.
    for (auto hook : {&PluginDone, &PluginLoadConfig, &PluginSaveConfig}) {
        calls.clear();
        // Only feature 0 fails. The remaining five are still called, but the result is false:
        // these hooks need every feature to succeed, the opposite of init.
        answers = {false, true, true, true, true, true};
        EXPECT_FALSE(hook(features)) << "the first feature failed";
        EXPECT_EQ(calls, (std::vector<std::string>{"hook0", "hook1", "hook2", "hook3", "hook4", "hook5"}));
        answers.fill(true);
        EXPECT_TRUE(hook(features));
    }
}

TEST_F(FanOut, TheLibrarysFeaturesComeInTheirOrder) {
    std::vector<std::string_view> names;
    // Features() is the library's real table. Its order is the order in which the fan-out calls
    // the features.
    for (const auto& feature : Features()) names.push_back(feature.name);
    EXPECT_EQ(names, (std::vector<std::string_view>{"user tools", "file statistics", "export and import",
                                                    "file history", "custom character table",
                                                    "Tools/Scripts menu"}));
}

TEST_F(FanOut, ConfigureWithoutAnAnswerCellDoesNotWriteThroughNull) {
    // With no cell to write the answer into, configure returns ZQ_FALSE and writes nothing.
    EXPECT_EQ(PluginConfigure(nullptr), ZQ_FALSE);
    // A marker value: configure must leave it as it is when nothing was confirmed.
    ZqBool confirmed = 7;
    EXPECT_EQ(PluginConfigure(&confirmed), ZQ_FALSE);
    EXPECT_EQ(confirmed, 7) << "only a confirmation sets the cell";
}

// ---- the base dialog ---------------------------------------------------------

class TdlgButtonsTest : public TKZQForm {
    WCL_CLASS
public:
    explicit TdlgButtonsTest(wcl::TComponent* owner) : TKZQForm(owner) {}
};

// Built once as a function-local static, with TKZQForm's class info as its parent. The help test
// shows that the base dialog takes this name for its help keyword.
const wcl::TClassInfo& TdlgButtonsTest::StaticClassInfo() {
    static const wcl::TClassInfo info(
        wcl::TClassDef<TdlgButtonsTest>("TdlgButtonsTest", TKZQForm::StaticClassInfo()));
    return info;
}
WCL_CLASS_INFO_OF(TdlgButtonsTest)

constexpr std::string_view kButtonsLayout = R"(object dlgButtonsTest: TdlgButtonsTest
  Caption = 'Buttons'
  object btnFont: TBitBtn
    Caption = 'x'
  end
  object btnOK: TButton
    Caption = 'x'
  end
  object btnCancel: TBitBtn
    Caption = 'x'
  end
  object btnHelp: TBitBtn
    Caption = 'x'
  end
  object btnHelp_NoH: TBitBtn
    Caption = 'x'
  end
  object btnClose: TLabel
    Caption = 'x'
  end
  object btnOK_1: TBitBtn
    Caption = 'x'
  end
end
)";

// Each test gets a fresh form read from kButtonsLayout. The layout holds one component under each
// standard button name, plus a label and a button whose names only resemble standard ones.
class StandardButtons : public ::testing::Test {
protected:
    void SetUp() override {
        hostapi::testing::ResetPluginState();
        // The plugin is connected to the fake host before any form is made, because the buttons
        // ask the host for images while the layout is read.
        ASSERT_EQ(init(nullptr, 5, nullptr, "", host.Services()), ZQ_TRUE);
        // Two 16×16 images, red and gray, land at indices 0 and 1 of the host's list. The fake
        // answers every image request with that list and those two indices.
        wcl::TBitmap up(16, 16), disabled(16, 16);
        up.Fill(wcl::clRed);
        disabled.Fill(wcl::clGray);
        hostList.Add(up);
        hostList.Add(disabled);
        // Every image id asked for is recorded, so a test can check which buttons asked and in
        // what order.
        host.getCommonImage = [this](std::int32_t id, TImageListHandle* list, std::int32_t* i1, std::int32_t* i2) {
            imagesAsked.push_back(id);
            *list = hostList.Handle();
            *i1 = 0;
            *i2 = 1;
            return ZQ_TRUE;
        };
        host.showHelp = [](std::string_view, std::string_view) { return 1; };
        // Captions and images are in place once ReadLayout returns: the tests read them with no
        // further step.
        form = wcl::MakeComponent<TdlgButtonsTest>();
        form->ReadLayout(kButtonsLayout);
    }
    void TearDown() override {
        // The form goes first, then done() undoes the init made in SetUp.
        form.reset();
        done();
        hostapi::testing::ResetPluginState();
    }
    template <class T>
    T& Get(std::string_view name) {
        // Throwing instead of returning null makes a missing component fail the test with its
        // name, instead of crashing on a null reference.
        auto* c = wcl::FindComponentAs<T>(*form, name);
        if (!c) throw std::runtime_error("no " + std::string(name));
        return *c;
    }

    FakeHost host;
    wcl::TImageList hostList{16, 16};
    std::vector<std::int32_t> imagesAsked;
    wcl::TComponentPtr<TdlgButtonsTest> form;
};

TEST_F(StandardButtons, EachStandardNameGetsItsCaptionAndImage) {
    struct Row {
        const char* name;
        const char* caption;
        bool glyph;
    };
    // btnFont gets its caption but no image. Cancel and both help buttons also get the host's
    // image.
    for (const Row& row : {Row{"btnFont", "&Font...", false}, Row{"btnCancel", "Cancel", true},
                           Row{"btnHelp", "&Help", true}, Row{"btnHelp_NoH", "&Help", true}}) {
        auto& button = Get<wcl::TBitBtn>(row.name);
        EXPECT_EQ(button.Caption(), row.caption) << row.name;
        EXPECT_EQ(static_cast<bool>(button.Glyph()), row.glyph) << row.name;
        if (row.glyph) {
            // Two glyphs: the host's up and disabled images, from indices 0 and 1.
            EXPECT_EQ(button.NumGlyphs(), 2) << row.name;
        }
    }
    EXPECT_EQ(Get<wcl::TButton>("btnOK").Caption(), "OK") << "a plain push button gets the caption alone";
    // btnHelp_NoH asks for hiHelp too, so the help image is requested twice.
    EXPECT_EQ(imagesAsked, (std::vector<std::int32_t>{hostapi::hiCancel, hostapi::hiHelp, hostapi::hiHelp}))
        << "in the table's order; the plain btnOK asks for no image";
}

TEST_F(StandardButtons, OtherNamesAndNonButtonsAreLeftAlone) {
    // Only exact names count. A label named like a button is not a button, and "btnOK_1" matches
    // no entry, while btnHelp_NoH is an entry of its own.
    EXPECT_EQ(Get<wcl::TLabel>("btnClose").Caption(), "x");
    EXPECT_EQ(Get<wcl::TBitBtn>("btnOK_1").Caption(), "x");
    EXPECT_FALSE(Get<wcl::TBitBtn>("btnOK_1").Glyph());
}

TEST_F(StandardButtons, HelpGoesToTheHostUnderTheClassName) {
    // The keyword is the class name in lower case.
    EXPECT_EQ(form->HelpKeyword(), "tdlgbuttonstest");
    EXPECT_EQ(form->HelpType(), wcl::htKeyword);
    Get<wcl::TBitBtn>("btnHelp").Click();
    auto help = host.CallsTo("ShowHelp");
    ASSERT_EQ(help.size(), 1u);
    // The host gets an empty first argument and the class name with its case as written.
    EXPECT_EQ(help[0].args, (std::vector<std::string>{"", "TdlgButtonsTest"}));
    Get<wcl::TBitBtn>("btnHelp_NoH").Click();
    EXPECT_EQ(host.CallsTo("ShowHelp").size(), 1u) << "btnHelp_NoH is the form's own business";
}

TEST_F(StandardButtons, WithoutTheHostsImageTheCaptionStillComes) {
    // The host now refuses images. A second form is needed because the fixture's form read its
    // layout under the old answer.
    host.getCommonImage = [](std::int32_t, TImageListHandle*, std::int32_t*, std::int32_t*) { return ZQ_FALSE; };
    auto other = wcl::MakeComponent<TdlgButtonsTest>();
    other->ReadLayout(kButtonsLayout);
    auto& help = *wcl::FindComponentAs<wcl::TBitBtn>(*other, "btnHelp");
    EXPECT_EQ(help.Caption(), "&Help");
    EXPECT_FALSE(help.Glyph());
}

// ---- host queries --------------------------------------------------------------

class HostQueries : public ::testing::Test {
protected:
    void SetUp() override {
        hostapi::testing::ResetPluginState();
        ASSERT_EQ(init(nullptr, 5, nullptr, "", host.Services()), ZQ_TRUE);
        // Counted after init, so only blocks handed out during the test itself must come back by
        // TearDown.
        blocksBefore = FakeHost::BlocksOutstanding();
        // The global table is reset before and after each test, so changes in one test cannot
        // reach another.
        InitCustomCharTable();
    }
    void TearDown() override {
        EXPECT_EQ(FakeHost::BlocksOutstanding(), blocksBefore) << "every block the host handed out went back";
        done();
        hostapi::testing::ResetPluginState();
        InitCustomCharTable();
    }
    // The host answers a block of text (nullopt: a null answer) with the given length.
    void AnswerText(std::optional<std::string> text, std::int32_t length) {
        // The fake records the query code and p1 read as a path. It reads p2 as a pointer to an
        // int32 cell, writes the given length into it, and answers a new block, or 0 when no text
        // is given.
        host.hostQuery = [this, text, length](std::int32_t code, std::intptr_t p1, std::intptr_t p2) -> std::intptr_t {
            // -99 marks a query made without a cell.
            asked.push_back({code, reinterpret_cast<const char*>(p1), p2 ? *reinterpret_cast<std::int32_t*>(p2) : -99});
            if (p2) *reinterpret_cast<std::int32_t*>(p2) = length;
            return text ? reinterpret_cast<std::intptr_t>(FakeHost::NewBlock(*text)) : 0;
        };
    }
    struct Asked {
        std::int32_t code;
        std::string path;
        std::int32_t cellIn;
    };
    FakeHost host;
    long blocksBefore = 0;
    std::vector<Asked> asked;
};

TEST_F(HostQueries, ScriptTextsFromNullEmptyAndFilledAnswers) {
    struct Case {
        std::optional<std::string> block;
        std::int32_t length;
        std::string description, field, resolved;
    };
    const Case cases[] = {
        {std::nullopt, 0, "", "", "/s/a.kxs"},           // nothing: the start values
        {std::string(), 0, "", "", "/s/a.kxs"},          // an empty block, given back
        {std::string("abc"), 0, "", "", "/s/a.kxs"},     // a length of 0 counts, not the block
        {std::string("Hex dump"), 8, "Hex dump", "Hex dump", "Hex dump"},
        {std::string("Hex dump"), 3, "Hex", "Hex", "Hex"},
    };
    // Each case runs three queries, so five cases make the 15 recorded calls. The length decides,
    // not the block: 3 cuts "Hex dump" to "Hex", and 0 leaves the start values even with "abc".
    // With no text, resolving gives back the path it was given.
    for (const auto& c : cases) {
        AnswerText(c.block, c.length);
        EXPECT_EQ(GetScriptDescription("/s/a.kxs"), c.description);
        EXPECT_EQ(GetScriptField("/s/a.kxs", 2), c.field);
        EXPECT_EQ(ResolveScriptFile("/s/a.kxs"), c.resolved);
    }
    ASSERT_EQ(asked.size(), 15u);
    EXPECT_EQ(asked[0].code, hqScriptDescription);
    EXPECT_EQ(asked[0].path, "/s/a.kxs");
    // The description query's cell starts at 0 before the host writes the length.
    EXPECT_EQ(asked[0].cellIn, 0);
    EXPECT_EQ(asked[1].code, hqScriptField);
    EXPECT_EQ(asked[1].cellIn, 2) << "the cell carries the number of the field";
    EXPECT_EQ(asked[2].code, hqResolveScriptFile);
}

TEST_F(HostQueries, WithoutTheServiceEveryQueryHasItsStartValue) {
    // With the query service gone, each routine falls back to its start value: 0, the given path,
    // an empty description, and no custom table.
    hostapi::HostServices.HostQuery = nullptr;
    EXPECT_EQ(QueryHost(hqScriptCategory, 0, 0), 0);
    EXPECT_EQ(ResolveScriptFile("x.kxs"), "x.kxs");
    EXPECT_EQ(GetScriptDescription("x.kxs"), "");
    EXPECT_FALSE(PullCustomTable());
}

TEST_F(HostQueries, CategoriesKeepTheHostsAnswer) {
    std::vector<std::string> names;
    // The fake grants id 4 only for "EXPORT" and answers -1 otherwise. A release of 4 answers 0,
    // and any other release answers -1.
    host.hostQuery = [&](std::int32_t code, std::intptr_t p1, std::intptr_t) -> std::intptr_t {
        if (code == hqAcquireCategory) {
            names.emplace_back(reinterpret_cast<const char*>(p1));
            return names.back() == "EXPORT" ? 4 : -1;
        }
        if (code == hqReleaseCategory) return p1 == 4 ? 0 : -1;
        if (code == hqScriptCategory) return 4;
        return 0;
    };
    std::int32_t id = 0;
    EXPECT_TRUE(AcquireScriptCategory("EXPORT", id));
    EXPECT_EQ(id, 4);
    // Releasing 4 gets 0: the routine returns false and still writes that 0 into the id.
    EXPECT_FALSE(ReleaseScriptCategory(id));
    EXPECT_EQ(id, 0) << "the host's answer is stored even when it is not -1";
    EXPECT_FALSE(AcquireScriptCategory("NONE", id));
    EXPECT_EQ(id, -1);
    // Releasing -1 gets -1 back, and the routine returns true.
    EXPECT_TRUE(ReleaseScriptCategory(id));
    EXPECT_EQ(GetScriptCategory("a.kxs"), 4);
}

TEST_F(HostQueries, CustomTableIsTakenOnlyWhenItIsExactly512Bytes) {
    // The host's buffer is 520 bytes of 0xAB. The lengths are tried with 512 last, so only the
    // final round replaces entry 1, which holds 1 after InitCustomCharTable.
    std::vector<std::uint8_t> hostTable(520, 0xAB);
    for (std::int32_t length : {0, 511, 513, 512}) {
        host.hostQuery = [&](std::int32_t code, std::intptr_t p1, std::intptr_t) -> std::intptr_t {
            EXPECT_EQ(code, hqGetCustomTable);
            *reinterpret_cast<std::int32_t*>(p1) = length;
            return reinterpret_cast<std::intptr_t>(hostTable.data());
        };
        EXPECT_EQ(PullCustomTable(), length == 512) << length;
        EXPECT_EQ(CustomCharTable[1], length == 512 ? 0xAB : 1) << length;
    }
    // The 512 round filled the table with 0xAB, so it is reset before the null-table case.
    InitCustomCharTable();
    host.hostQuery = [](std::int32_t, std::intptr_t p1, std::intptr_t) -> std::intptr_t {
        *reinterpret_cast<std::int32_t*>(p1) = 512;
        return 0;
    };
    EXPECT_FALSE(PullCustomTable()) << "a null table is no table";
    EXPECT_EQ(CustomCharTable[1], 1);
    EXPECT_TRUE(std::all_of(hostTable.begin(), hostTable.end(), [](auto b) { return b == 0xAB; }))
        << "the host's table is only read";
}

TEST_F(HostQueries, PushHandsTheWholeTable) {
    // Entry 300 is marked so the pushed copy can be checked. Entry 256 shows the 0 it holds after
    // init.
    CustomCharTable[300] = 7;
    std::vector<std::uint8_t> seen;
    host.hostQuery = [&](std::int32_t code, std::intptr_t p1, std::intptr_t p2) -> std::intptr_t {
        EXPECT_EQ(code, hqSetCustomTable);
        auto* p = reinterpret_cast<const std::uint8_t*>(p2);
        // For a push, the length comes in p1 and the table in p2: the reverse of the pull.
        seen.assign(p, p + p1);
        return 1;
    };
    // The host's answer is returned as it is.
    EXPECT_EQ(PushCustomTable(), 1);
    ASSERT_EQ(seen.size(), 512u);
    EXPECT_EQ(seen[300], 7);
    EXPECT_EQ(seen[256], 0);
}

TEST_F(HostQueries, CommandsGoToTheHostByName) {
    host.executeCommand = [](std::string_view, TScriptArgs*) { return ZQ_TRUE; };
    EXPECT_TRUE(RunScriptCommand("/s/export/html.kxs", "\"out.html\",0,16"));
    EXPECT_TRUE(OpenFileInHost("/tmp/a.bin"));
    auto commands = host.CallsTo("ExecuteCommand");
    ASSERT_EQ(commands.size(), 2u);
    // The script goes out under the execute-script command, with its path and argument text passed
    // unchanged. A file opens under CMD.FileOpen.
    EXPECT_EQ(commands[0].args,
              (std::vector<std::string>{"CMD.TOOLSEXECUTESCRIPT", "/s/export/html.kxs", "\"out.html\",0,16"}));
    EXPECT_EQ(commands[1].args, (std::vector<std::string>{"CMD.FileOpen", "/tmp/a.bin"}));
}

}  // namespace
}  // namespace mainaddon
