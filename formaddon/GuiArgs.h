#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <hostapi/PluginApi.h>

namespace formaddon {

// TextLen bytes at Text; a negative length or a null pointer reads as empty.
std::string ValueText(const TScriptValue& value);

// The host's argument block of a script function call, read only.
class GuiArgs {
public:
    explicit GuiArgs(const TScriptArgs* args) : args_(args) {}
    std::int32_t Count() const { return args_ ? args_->Count : 0; }
    const TScriptValue& Value(std::int32_t index) const { return ScriptArgValues(args_)[index]; }
    bool IsText(std::int32_t index) const { return index < Count() && Value(index).Kind == vkText; }
    bool IsInteger(std::int32_t index) const { return index < Count() && Value(index).Kind == vkInteger; }
    std::string Text(std::int32_t index) const { return ValueText(Value(index)); }
    std::int64_t Integer(std::int32_t index) const { return Value(index).Value; }

private:
    const TScriptArgs* args_;
};

// A new result record through the host's AllocBuffer. False when the host
// gave no block: the caller then fails the call instead of writing through null.
bool ReturnInteger(TScriptValue** result, std::int64_t value);
bool ReturnText(TScriptValue** result, std::string_view text);

}  // namespace formaddon
