#pragma once

// The script dialog functions initialised against a FakeHost that behaves as
// a script host does: it identifies scripts by their context, runs their
// procedures (C++ functions of the test) when a bound event fires, and keeps
// the error texts that the library hands over.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <hostapi/HostCalls.h>
#include <hostapi/HostMemory.h>
#include <hostapi/Plugin.h>
#include <wcl/Exception.h>
#include <wcl/Forms.h>
#include <wcl/Messages.h>

#include "FakeHost.h"
#include "GuiFunctions.h"
#include "GuiHandlers.h"
#include "GuiPlugin.h"
#include "GuiTree.h"

extern "C" {
ZqBool init(TWindowHandle hostWindow, std::int32_t pluginHandle, std::uint8_t* eventMask, const char* languageExt,
            const THostServices* services);
ZqBool done();
ZqBool addfunction(std::int32_t index, char* nameBuf, std::int32_t nameBufSize, std::int32_t* minArgs,
                   std::int32_t* maxArgs, std::uint8_t* flag, TScriptProc* proc, void** reserved,
                   std::uint8_t* resultKind);
}

namespace formaddon::testing {

using hostapi::ScriptArg;
using hostapi::testing::FakeHost;

// What a script function answered: the status, the result (when there was
// one) and the last error text handed to the host during the call.
struct GuiCallResult {
    std::int32_t status = -1;
    std::optional<std::variant<std::int64_t, std::string>> value;
    std::optional<std::string> error;

    std::int64_t Integer() const { return std::get<std::int64_t>(value.value()); }
    const std::string& Text() const { return std::get<std::string>(value.value()); }
};

// The two scripts of the tests: the contexts under which they call.
inline void* const ScriptA = reinterpret_cast<void*>(std::uintptr_t{0xA1});
inline void* const ScriptB = reinterpret_cast<void*>(std::uintptr_t{0xB2});

// An argument block as the host builds one, from values typed as the script
// wrote them: the same layout that the plug-ins build for the host.
class ArgsBlock {
public:
    explicit ArgsBlock(const std::vector<ScriptArg>& args) : block_(hostapi::BuildScriptArgs(args)) {}
    ~ArgsBlock() { hostapi::FreeScriptArgs(block_); }
    ArgsBlock(const ArgsBlock&) = delete;
    ArgsBlock& operator=(const ArgsBlock&) = delete;
    TScriptArgs* get() const { return block_; }

private:
    TScriptArgs* block_;
};

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        blocksBefore = FakeHost::BlocksOutstanding();
        host.SetInterfaceVersion(162);
        host.scriptAttach = [](std::int32_t) { return 1; };
        host.setScriptError = [this](std::string_view text) {
            lastError = std::string(text);
            return 1;
        };
        // A script reference is a host block holding the script's context.
        host.getScriptRef = [](void* context) {
            return FakeHost::NewBlock(std::string_view(reinterpret_cast<const char*>(&context), sizeof context));
        };
        host.isSameScript = [](void* ref, void* context) {
            if (!ref) return 0;
            void* stored = nullptr;
            std::memcpy(&stored, ref, sizeof stored);
            return stored == context ? 1 : 0;
        };
        host.callScriptProc = [this](void* ref, std::string_view name) {
            void* context = nullptr;
            if (ref) std::memcpy(&context, ref, sizeof context);
            ran.push_back(std::string(name));
            auto it = procedures.find(std::string(name));
            if (it == procedures.end()) throw wcl::Exception("The script has no procedure " + std::string(name));
            it->second(context);
            return 1;
        };
        ASSERT_NE(hostapi::testing::FakeHost::Active(), nullptr);
        ASSERT_NE(init(nullptr, 1, &eventMask, "", host.Services()), 0);
    }

    void TearDown() override {
        EXPECT_NE(done(), 0);
        EXPECT_TRUE(GuiRoots.empty());
        EXPECT_TRUE(GuiHandlers.empty());
        wcl::ClearMessageQueue();
        wcl::Application->ResetTerminated();
        hostapi::HostServices = {};
        // Every result record and script reference went back.
        EXPECT_EQ(FakeHost::BlocksOutstanding(), blocksBefore);
    }

    // Calls the script function name as a script does.
    GuiCallResult Gui(std::string_view name, std::initializer_list<ScriptArg> args, void* context = ScriptA) {
        return Gui(name, std::vector<ScriptArg>(args), context);
    }
    GuiCallResult Gui(std::string_view name, const std::vector<ScriptArg>& args, void* context = ScriptA) {
        const TFuncRec* function = nullptr;
        for (const TFuncRec& row : GuiFunctions)
            if (row.Name == name) function = &row;
        if (!function) throw std::logic_error("no script function " + std::string(name));
        ArgsBlock block(args);
        TScriptValue* result = nullptr;
        lastError.reset();
        GuiCallResult answer;
        answer.status = function->Proc(nullptr, context, block.get(), &result);
        answer.error = lastError;
        if (result) {
            if (result->Kind == vkText) {
                answer.value = std::string(result->Text ? result->Text : "", static_cast<std::size_t>(result->TextLen));
                hostapi::HostFree(const_cast<char*>(result->Text));
            } else {
                answer.value = result->Value;
            }
            hostapi::HostFree(result);
        }
        return answer;
    }

    // As a script host does: a failing call stops the calling procedure.
    GuiCallResult MustGui(std::string_view name, std::initializer_list<ScriptArg> args, void* context = ScriptA) {
        GuiCallResult answer = Gui(name, args, context);
        if (answer.status != sfOk)
            throw wcl::Exception(answer.error.value_or(std::string(name) + " answered " +
                                                      std::to_string(answer.status)));
        return answer;
    }

    // Makes a form with the given elements (kind, name) placed on it.
    void MakeForm(const std::string& name, std::initializer_list<std::pair<const char*, const char*>> elements = {}) {
        ASSERT_EQ(Gui("GUICREATE", {"FORM", name}).status, sfOk);
        for (auto [kind, element] : elements)
            ASSERT_EQ(Gui("GUICREATE", {kind, name + "." + element}).status, sfOk) << element;
    }

    FakeHost host;
    std::uint8_t eventMask = 0;
    long blocksBefore = 0;
    std::optional<std::string> lastError;
    // The scripts' procedures by name, and the names in the order they ran.
    std::map<std::string, std::function<void(void* context)>> procedures;
    std::vector<std::string> ran;
};

}  // namespace formaddon::testing
