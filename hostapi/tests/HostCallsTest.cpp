// Host blocks, argument blocks, host functions and parameters, script services.

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "FakeHost.h"
#include "TestSupport.h"
#include <hostapi/HostCalls.h>
#include <hostapi/HostMemory.h>
#include <wcl/Exception.h>

using namespace hostapi;
using namespace hostapi::testing;

namespace {

// Each test starts from a plug-in initialised against a fresh FakeHost at interface version 162,
// with the call log emptied after init so that only the test's own calls are seen.
class HostCalls : public ::testing::Test {
protected:
    // ResetPluginState runs before the block count is taken, so the count TearDown compares
    // against already reflects a clean plug-in state.
    void SetUp() override {
        ResetPluginState();
        blocksAtStart = FakeHost::BlocksOutstanding();
        host.SetInterfaceVersion(162);
        // The ASSERT ends SetUp on a wrong answer, and the test body is then skipped, since every
        // test relies on the plug-in being initialised.
        ASSERT_EQ(init(nullptr, 3, nullptr, "", host.Services()), -1);
        host.calls.clear();
    }
    void TearDown() override {
        ResetPluginState();
        // Any host block or argument block a test leaves behind, including on the paths where the
        // host raises, shows up as a difference from the count taken in SetUp.
        EXPECT_EQ(FakeHost::BlocksOutstanding(), blocksAtStart) << "every boundary block is released";
    }
    FakeHost host;
    long blocksAtStart = 0;
};

// Views any pointer as raw bytes, so the tests can check the exact layout of an argument block.
const unsigned char* Bytes(const void* p) { return static_cast<const unsigned char*>(p); }

}  // namespace

TEST_F(HostCalls, AnEmptyListGivesTwentyFourZeroBytes) {
    TScriptArgs* args = BuildScriptArgs({});
    ASSERT_NE(args, nullptr);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(Bytes(args)[i], 0) << "byte " << i;
    FreeScriptArgs(args);
    // FreeScriptArgs takes the pointer by reference and nulls it, so the second call below gets
    // null and must do nothing.
    EXPECT_EQ(args, nullptr);
    FreeScriptArgs(args);  // null is fine
}

TEST_F(HostCalls, ValuesAreLaidOutByteByByte) {
    int object = 0;
    // Eight values of different C++ types go in: a bool, an int, a 64-bit int, an empty text, a
    // text, a pointer, a UTF-16 text and a char.
    TScriptArgs* args = BuildScriptArgs({true, -1, std::int64_t{1} << 40, "", "abc", static_cast<const void*>(&object),
                                         u"\u00e9t\u00e9", 'z'});
    ASSERT_EQ(args->Count, 8);
    EXPECT_EQ(args->Reserved, 0);
    const TScriptValue* v = ScriptArgValues(args);
    // Booleans and integers travel as 64-bit integers, sign-extended.
    EXPECT_EQ(v[0].Kind, vkInteger);
    EXPECT_EQ(v[0].Value, 1);
    EXPECT_EQ(v[1].Kind, vkInteger);
    EXPECT_EQ(v[1].Value, -1);
    EXPECT_EQ(v[2].Value, std::int64_t{1} << 40);
    // Values that are not texts leave TextLen at zero.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v[i].TextLen, 0);
    // The empty text is a one-byte block holding a zero.
    EXPECT_EQ(v[3].Kind, vkText);
    EXPECT_EQ(v[3].TextLen, 0);
    ASSERT_NE(v[3].Text, nullptr);
    EXPECT_EQ(v[3].Text[0], '\0');
    EXPECT_EQ(v[4].TextLen, 3);
    EXPECT_STREQ(v[4].Text, "abc");
    // A pointer is held whole, its low 32 bits repeated in TextLen.
    EXPECT_EQ(v[5].Kind, vkPointer);
    EXPECT_EQ(v[5].Pointer, &object);
    // Both sides are cast to 32 bits, so the check holds whatever TextLen's own width is.
    EXPECT_EQ(static_cast<std::uint32_t>(v[5].TextLen),
              static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&object)));
    // The UTF-16 text is stored as UTF-8. Each é becomes two bytes, so "été" gives 2+1+2 = 5
    // bytes, and TextLen counts bytes without the trailing zero.
    EXPECT_STREQ(v[6].Text, "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(v[6].TextLen, 5);
    // A char becomes a one-character text, not an integer.
    EXPECT_STREQ(v[7].Text, "z");
    // The unused bytes of each record, and the spare record behind the last, are zero.
    for (int i = 0; i < 8; ++i)
        for (int b = 1; b < 4; ++b) EXPECT_EQ(Bytes(&v[i])[b], 0);
    for (int b = 0; b < 16; ++b) EXPECT_EQ(Bytes(&v[8])[b], 0);
    FreeScriptArgs(args);
}

// A double has no script kind, so building must raise EVariantError. The text before it has
// already been copied into a block, and TearDown's count confirms that copy was released on the
// way out.
TEST_F(HostCalls, AValueWithoutScriptKindReleasesEverythingAndRaises) {
    try {
        BuildScriptArgs({"a text that was already copied", 2.5});
        FAIL() << "no exception";
    } catch (const wcl::EVariantError& e) {
        EXPECT_STREQ(e.what(), "Invalid variant type conversion");
    }
}

// In every case the block is released and the caller's pointer nulled. The len argument caps the
// copy: 3 of "abcdef" gives "abc", zero or a negative length gives empty text, and a null block
// gives empty text whatever the length.
TEST_F(HostCalls, TakeHostStringGivesTheBlockBackWhateverItHolds) {
    struct Case {
        const char* bytes;
        bool block;
        std::int32_t len;
        const char* expected;
    };
    const Case cases[] = {
        {"abcdef", true, 3, "abc"},
        {"abc", true, 0, ""},
        {"abc", true, -1, ""},
        {nullptr, false, 5, ""},
    };
    for (const auto& c : cases) {
        void* p = c.block ? FakeHost::NewBlock(c.bytes) : nullptr;
        EXPECT_EQ(TakeHostString(p, c.len), c.expected);
        EXPECT_EQ(p, nullptr);
    }
    // Seven bytes hold three UTF-16LE units and a lone 'd'. Only whole two-byte units are kept.
    void* wide = FakeHost::NewBlock(std::string_view("a\0b\0c\0d", 7));
    EXPECT_EQ(TakeHostWideString(wide, 7), u"abc") << "an odd byte is dropped";
    EXPECT_EQ(wide, nullptr);
}

TEST_F(HostCalls, FreeHostBufferReleasesWhatTheHostLeaves) {
    // Whether the host's FreeBuffer clears the pointer or leaves it set, the block must be freed
    // exactly once and the caller's pointer must end null.
    for (bool leaves : {false, true}) {
        host.freeBufferLeavesPointer = leaves;
        long freedBefore = FakeHost::BlocksFreed();
        void* p = FakeHost::NewBlock("x");
        FreeHostBuffer(p);
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(FakeHost::BlocksFreed(), freedBefore + 1) << (leaves ? "host left it" : "host freed it");
    }
    host.calls.clear();
    // A null pointer must not reach the host at all.
    void* none = nullptr;
    FreeHostBuffer(none);
    EXPECT_TRUE(host.calls.empty()) << "nothing to give back, no call";
}

TEST_F(HostCalls, HostFunctionResultAndArguments) {
    host.callFunction = [](std::string_view name, void** buf, TScriptArgs* args) -> std::int32_t {
        EXPECT_EQ(name, "ASKOPENFILENAME");
        EXPECT_EQ(DescribeArgs(args), (std::vector<std::string>{"Open", "Text files (*.txt)|*.txt"}));
        *buf = FakeHost::NewBlock("/tmp/a.txt");
        return 10;
    };
    // The host answers the length 10 together with its block, and the wrapper returns that block's
    // text. The arguments arrive in the order they were given.
    EXPECT_EQ(CallHostFunction("ASKOPENFILENAME", {"Open", "Text files (*.txt)|*.txt"}), "/tmp/a.txt");
}

// The host's exceptions pass through with their own class (EAbort stays EAbort here).
TEST_F(HostCalls, BlocksAreReleasedWhenTheHostRaises) {
    host.callFunction = [](std::string_view, void**, TScriptArgs*) -> std::int32_t {
        throw wcl::EAbort("cancelled");
    };
    host.executeCommand = [](std::string_view, TScriptArgs*) -> ZqBool { throw wcl::Exception("no file"); };
    EXPECT_THROW(CallHostFunction("INPUT", {"a", "b", "c"}), wcl::EAbort);
    EXPECT_THROW(ExecuteHostCommand("CMD.FILESAVE", {}), wcl::Exception);
    // TearDown checks that the argument blocks and their texts are gone.
}

TEST_F(HostCalls, IntFunctionAndCommandAnswers) {
    host.callIntFunction = [](std::string_view, std::int64_t* value, TScriptArgs*) -> ZqBool {
        *value = 77;
        return 0;  // the value does not count when the host answers 0
    };
    // The host wrote 77 but answered 0, so the wrapper answers 0. With answer 1, the full 64-bit
    // value comes through.
    EXPECT_EQ(CallHostIntFunction("FILE_COUNT", {}), 0);
    host.callIntFunction = [](std::string_view, std::int64_t* value, TScriptArgs*) -> ZqBool {
        *value = std::int64_t{5} << 33;
        return 1;
    };
    EXPECT_EQ(CallHostIntFunction("FILE_COUNT", {}), std::int64_t{5} << 33);
    host.executeCommand = [](std::string_view, TScriptArgs*) -> ZqBool { return 0; };
    EXPECT_FALSE(ExecuteHostCommand("CMD.FILEOPEN", {"a"}));
    host.executeCommand = [](std::string_view, TScriptArgs*) -> ZqBool { return 2; };
    // Any nonzero answer, here 2, reads as true.
    EXPECT_TRUE(ExecuteHostCommand("CMD.FILEOPEN", {"a"}));
}

TEST_F(HostCalls, ParametersAsTextNumberAndBoolean) {
    // Parameters are numbered from 1; index 12, past the last, reads as empty text.
    host.SetParameters({"1", "-1", "2", "0", "256", "yes", "  +42", "$ff", "0x10", "", "9223372036854775808"});
    EXPECT_EQ(GetParameterCount(), 11);
    EXPECT_EQ(GetParameter(6), "yes");
    EXPECT_EQ(GetParameter(12), "");
    // "1", "-1" and "2" read as true; "0" and "256" read as false.
    const bool expected[] = {true, true, true, false, false};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(GetParameterBool(i + 1), expected[i]) << "parameter " << i + 1;
    // Leading spaces and a plus sign are accepted, and "$" or "0x" introduce hexadecimal.
    EXPECT_EQ(GetParameterInt(7), 42);
    EXPECT_EQ(GetParameterInt(8), 255);
    EXPECT_EQ(GetParameterInt(9), 16);
    // "yes", the empty text and 2^63, one past the largest 64-bit value, are all refused with the
    // quoted message.
    for (int index : {6, 10, 11}) {
        try {
            GetParameterInt(index);
            FAIL() << "parameter " << index;
        } catch (const wcl::EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + GetParameter(index) + "' is not a valid integer value");
        }
    }
    EXPECT_THROW(GetParameterBool(6), wcl::EConvertError);
}

TEST_F(HostCalls, ScriptServicesNeedAHostNewerThan160) {
    // At version 160, each of these five services answers its failure value without calling the
    // host.
    HostVersion = 160;
    EXPECT_FALSE(ScriptAttach());
    EXPECT_FALSE(SetScriptError("boom"));
    EXPECT_FALSE(IsSameScript(nullptr, nullptr));
    EXPECT_EQ(GetScriptRef(nullptr), nullptr);
    EXPECT_EQ(AllocBuffer(16), nullptr);
    EXPECT_TRUE(host.calls.empty());

    HostVersion = 161;
    EXPECT_TRUE(ScriptAttach());
    // ScriptAttach sends -1 as its argument.
    EXPECT_EQ(host.calls.back().args, std::vector<std::string>{"-1"});
    EXPECT_TRUE(SetScriptError("boom"));
    EXPECT_EQ(host.calls.back().args, (std::vector<std::string>{"boom", "4"}));
    host.isSameScript = [](void*, void*) { return 0x100; };
    // Only the low byte of the answer counts: 0x100 reads as false and 0x01 as true.
    EXPECT_FALSE(IsSameScript(nullptr, nullptr)) << "only the low byte counts";
    host.isSameScript = [](void*, void*) { return 0x01; };
    EXPECT_TRUE(IsSameScript(nullptr, nullptr));
    void* block = AllocBuffer(16);
    EXPECT_NE(block, nullptr);
    HostFree(block);

    host.scriptAttach = [](std::int32_t) -> std::int32_t { throw std::runtime_error("refused"); };
    // An exception from the host's ScriptAttach becomes a false answer instead of propagating.
    EXPECT_FALSE(ScriptAttach());
}

TEST_F(HostCalls, CallScriptProcRaisesThePlainMessage) {
    // CallScriptProc works even at version 160, unlike the services above.
    HostVersion = 160;  // no version check for this one
    host.callScriptProc = [](void*, std::string_view proc) -> std::int32_t {
        EXPECT_EQ(proc, "OnClick");
        throw wcl::EAbort("attempt to call a nil value");
    };
    // The host raises EAbort, but the caller must get a plain wcl::Exception with the same
    // message. The EAbort handler is listed first so it catches the host's class if that leaks
    // through.
    try {
        CallScriptProc(nullptr, "OnClick");
        FAIL() << "no exception";
    } catch (const wcl::EAbort&) {
        FAIL() << "the host's exception class must not leak through";
    } catch (const wcl::Exception& e) {
        EXPECT_STREQ(e.what(), "attempt to call a nil value");
    }
}
