// The nine exports and init's steps, driven as the host drives them.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "FakeHost.h"
#include "TestSupport.h"
#include <hostapi/HostMemory.h>
#include <wcl/Exception.h>
#include <wcl/SysUtils.h>

using namespace hostapi;
using namespace hostapi::testing;

namespace {

// The plug-in's globals and hooks are reset both before and after each test so that none leak into
// the next one; every test gets a fresh fake host.
class PluginExports : public ::testing::Test {
protected:
    void SetUp() override { ResetPluginState(); }
    void TearDown() override { ResetPluginState(); }
    FakeHost host;
};

// Shared with the init hooks below, which can only report through globals; tests that read them
// reset hookCalls first.
int hookCalls = 0;
std::uint8_t* seenMask = nullptr;

bool RefusingInit(std::uint8_t* mask) {
    ++hookCalls;
    seenMask = mask;
    return false;
}

bool AcceptingInit(std::uint8_t* mask) {
    ++hookCalls;
    seenMask = mask;
    *mask = 0x80;  // subscribe to event 7 only, as the script dialog plug-in does
    return true;
}

}  // namespace

// version() answers 162 without any earlier init.
TEST_F(PluginExports, VersionIsTheInterfaceVersionEvenBeforeInit) { EXPECT_EQ(version(), 162); }

// The return is always the full length 17; a size of 0 or less writes nothing, a size of 1 writes
// only the terminator, and a size of 5 writes 4 characters and a NUL.
TEST_F(PluginExports, InfoCopiesWhatFitsAndAlwaysAnswersTheLength) {
    struct Case {
        std::int32_t size;
        const char* expected;  // null: the buffer stays untouched
    };
    const Case cases[] = {
        {0, nullptr}, {-1, nullptr}, {1, ""}, {5, "Zamt"}, {17, "Zamt Quorl Plugi"}, {18, "Zamt Quorl Plugin"},
    };
    for (const auto& c : cases) {
        char buffer[32];
        // Filling with '#' first makes a buffer that info left alone detectable.
        std::fill(std::begin(buffer), std::end(buffer), '#');
        EXPECT_EQ(info(buffer, c.size), 17) << "size " << c.size;
        if (c.expected)
            EXPECT_STREQ(buffer, c.expected) << "size " << c.size;
        else
            EXPECT_EQ(buffer[0], '#') << "size " << c.size;
    }
    EXPECT_EQ(info(nullptr, 10), 17);
}

// A zero handle or a null service table makes init return 0 before any step: no hook call, no
// stored handle or extension, and no host call.
TEST_F(PluginExports, InitRefusesWithoutHandleOrServicesAndCallsNoHook) {
    hookCalls = 0;
    OnPluginInit = &AcceptingInit;
    std::uint8_t mask = 0;
    EXPECT_EQ(init(nullptr, 0, &mask, ".lng", host.Services()), 0);
    EXPECT_EQ(init(nullptr, 7, &mask, ".lng", nullptr), 0);
    EXPECT_EQ(hookCalls, 0);
    EXPECT_EQ(PluginHandle, 0);
    EXPECT_TRUE(LanguageExt.empty());
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(PluginExports, InitStoresCopiesAsksTheVersionAndCallsTheHookLast) {
    host.SetInterfaceVersion(161);
    hookCalls = 0;
    OnPluginInit = &AcceptingInit;
    std::uint8_t mask = 0x08;
    int window = 0;
    {
        // The host's table need not outlive the call.
        THostServices table = *host.Services();
        EXPECT_EQ(init(&window, 42, &mask, "", &table), -1);
        table = {};
    }
    EXPECT_EQ(PluginHandle, 42);
    EXPECT_EQ(HostWindow, &window);
    EXPECT_EQ(HostVersion, 161);
    EXPECT_EQ(HostServices.OpenStream, host.Services()->OpenStream);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_EQ(seenMask, &mask);
    EXPECT_EQ(mask, 0x80);
    // The only host call is the version query, HostQuery with arguments 8, 0, 0, whose scripted
    // answer 161 becomes HostVersion.
    ASSERT_EQ(host.CallNames(), std::vector<std::string>{"HostQuery"});
    EXPECT_EQ(host.calls[0].args, (std::vector<std::string>{"8", "0", "0"}));
}

TEST_F(PluginExports, HostVersionFallsBackTo160) {
    struct Case {
        const char* name;
        std::function<std::intptr_t(std::int32_t, std::intptr_t, std::intptr_t)> answer;
        std::int32_t expected;
    };
    // An answer of 0 or a raised exception both leave HostVersion at 160; 161 and 162 are taken as
    // given.
    const Case cases[] = {
        {"answer 0", [](auto, auto, auto) -> std::intptr_t { return 0; }, 160},
        {"raises", [](auto, auto, auto) -> std::intptr_t { throw std::runtime_error("no"); }, 160},
        {"answer 161", [](auto, auto, auto) -> std::intptr_t { return 161; }, 161},
        {"answer 162", [](auto, auto, auto) -> std::intptr_t { return 162; }, 162},
    };
    for (const auto& c : cases) {
        host.hostQuery = c.answer;
        // HostVersion is set to 0 before each case, so each case shows that init itself set the
        // value; a null mask and a null extension are also accepted.
        HostVersion = 0;
        EXPECT_EQ(init(nullptr, 1, nullptr, nullptr, host.Services()), -1) << c.name;
        EXPECT_EQ(HostVersion, c.expected) << c.name;
    }
}

// A refusing hook makes init return 0, yet the handle, the extension and the version stored before
// the hook stay in place.
TEST_F(PluginExports, RefusingHookFailsInitButKeepsWhatWasStored) {
    hookCalls = 0;
    OnPluginInit = &RefusingInit;
    EXPECT_EQ(init(nullptr, 9, nullptr, ".xx", host.Services()), 0);
    EXPECT_EQ(hookCalls, 1);
    EXPECT_NE(seenMask, nullptr) << "a null event mask reaches the hook as a byte of its own";
    EXPECT_EQ(PluginHandle, 9);
    EXPECT_EQ(LanguageExt, ".xx");
    EXPECT_EQ(HostVersion, 160);
}

// Without hooks, script gives srNotHandled, loadcfg and savecfg give 0, done gives -1, conf query
// 1 gives 0, and conf query 0 gives -1.
TEST_F(PluginExports, ExportsWithoutHooksGiveTheirDefaultAnswers) {
    EXPECT_EQ(script(), srNotHandled);
    EXPECT_EQ(loadcfg(), 0);
    EXPECT_EQ(savecfg(), 0);
    EXPECT_EQ(done(), -1);
    EXPECT_EQ(conf(1, nullptr), 0);
    EXPECT_EQ(conf(0, nullptr), -1);
    event(3, nullptr, 0);  // nothing happens
}

namespace {
std::string lastEventData = "unset";
std::uint8_t lastEventCode = 0;
std::int32_t lastEventParam = 0;
// Writes -1 through p and returns 5, so the test can see both the pointer passing through and the
// answer coming back.
ZqBool ConfigureAnswer(void* p) {
    *static_cast<ZqBool*>(p) = -1;
    return 5;
}
}  // namespace

// Boolean hook answers come back as -1 for true and 0 for false; with a hook, conf query 1 gives
// -1, while query 0 hands p to the hook and returns its answer.
TEST_F(PluginExports, ExportsPassHookAnswersOnAsBoundaryValues) {
    OnLoadConfig = [] { return true; };
    OnSaveConfig = [] { return false; };
    OnPluginDone = [] { return true; };
    OnScript = []() -> std::uint8_t { return srCancelled; };
    OnConfigure = &ConfigureAnswer;
    OnEvent = [](std::uint8_t code, const std::string& data, std::int32_t param) {
        lastEventCode = code;
        lastEventData = data;
        lastEventParam = param;
    };
    EXPECT_EQ(loadcfg(), -1);
    EXPECT_EQ(savecfg(), 0);
    EXPECT_EQ(done(), -1);
    EXPECT_EQ(script(), srCancelled);
    EXPECT_EQ(conf(1, nullptr), -1);
    ZqBool confirmed = 0;
    EXPECT_EQ(conf(0, &confirmed), 5) << "the hook's 32-bit answer passes unchanged";
    EXPECT_EQ(confirmed, -1);

    // A null data pointer reaches the hook as an empty string, and 0x107 reaches it as 7, its low
    // byte.
    event(3, nullptr, 0);
    EXPECT_EQ(lastEventCode, 3);
    EXPECT_EQ(lastEventData, "");
    event(0x107, "/tmp/a.bin", 9);
    EXPECT_EQ(lastEventCode, 7) << "the hooks read the code as a byte";
    EXPECT_EQ(lastEventData, "/tmp/a.bin");
    EXPECT_EQ(lastEventParam, 9);
}

TEST_F(PluginExports, ExceptionOfTheInitHookReachesTheHost) {
    OnPluginInit = [](std::uint8_t*) -> bool { throw wcl::Exception("hook failed"); };
    // The exception is not caught inside init.
    EXPECT_THROW(init(nullptr, 1, nullptr, "", host.Services()), wcl::Exception);
}

TEST_F(PluginExports, TheHostHeapIsSharedFromLoadOn) {
    // The checks run without any init, so the shared memory manager and host heap are in place
    // from load on; HostAlloc is counted by FakeHost.
    EXPECT_TRUE(MemoryManagerShared());
    EXPECT_TRUE(HostHeapInstalled());
    long before = FakeHost::BlocksAllocated();
    void* block = HostAlloc(10);
    EXPECT_EQ(FakeHost::BlocksAllocated(), before + 1);
    HostFree(block);
}

// ---- resources and the language module -----------------------------------

class LanguageModule : public PluginExports {
protected:
    // Gives the library's own file name with its extension replaced, which is where init looks for
    // a language module.
    std::string PathFor(const char* ext) { return wcl::ChangeFileExt(ThisModule()->FileName(), ext); }
    // Every written path is recorded so that TearDown deletes it before resetting the plug-in
    // state.
    void Write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
        written.push_back(path);
    }
    void TearDown() override {
        for (auto& path : written) std::remove(path.c_str());
        PluginExports::TearDown();
    }
    std::vector<std::string> written;
};

TEST_F(LanguageModule, OwnStringsAreCompiledIn) {
    EXPECT_EQ(ResourceString("sGreeting"), "Hello from the library");
    EXPECT_EQ(ResourceString("sTwoLines"), "first\r\nsecond");
    // A name that the compiled-in strings lack raises EResNotFound.
    EXPECT_THROW(ResourceString("sMissing"), wcl::EResNotFound);
}

TEST_F(LanguageModule, InitLoadsTheModuleBesideTheLibraryAndAnEmptyExtensionReleasesIt) {
    // The module overrides sGreeting in [Strings] and brings a form layout under [Form TdlgDemo].
    Write(PathFor(".lngtest"), "[Strings]\nsGreeting=Hallo aus der Bibliothek\n[Form TdlgDemo]\nobject dlgDemo: TdlgDemo\nend\n");
    ASSERT_EQ(init(nullptr, 1, nullptr, ".lngtest", host.Services()), -1);
    EXPECT_EQ(ResourceString("sGreeting"), "Hallo aus der Bibliothek");
    EXPECT_EQ(ResourceString("sTwoLines"), "first\r\nsecond") << "texts the module lacks come from the library";
    // The layout is asked for by the upper-case name TDLGDEMO, although the module writes
    // TdlgDemo.
    EXPECT_EQ(ThisModule()->FindLayout("TDLGDEMO").value_or(""), "object dlgDemo: TdlgDemo\nend\n");

    // A second init with an empty extension releases the module, so the compiled-in strings answer
    // again.
    ASSERT_EQ(init(nullptr, 1, nullptr, "", host.Services()), -1);
    EXPECT_EQ(ThisModule()->ResourceModule(), nullptr);
    EXPECT_EQ(ResourceString("sGreeting"), "Hello from the library");
}

TEST_F(LanguageModule, MissingModuleKeepsTheResourcesInUse) {
    Write(PathFor(".lngone"), "[Strings]\nsGreeting=one\n");
    ASSERT_EQ(init(nullptr, 1, nullptr, ".lngone", host.Services()), -1);
    // An extension with no file beside the library leaves the module loaded earlier in use.
    ASSERT_EQ(init(nullptr, 1, nullptr, ".doesnotexist", host.Services()), -1);
    EXPECT_EQ(ResourceString("sGreeting"), "one");
}

TEST_F(LanguageModule, LongPathsAreFine) {
    // The extension is the host's: nothing limits its length.
    std::string ext = "." + std::string(300, 'x');
    // A 300-character extension is accepted and stored in full.
    EXPECT_EQ(init(nullptr, 1, nullptr, ext.c_str(), host.Services()), -1);
    EXPECT_EQ(LanguageExt, ext);
}
