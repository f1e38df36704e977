/*
 * Converts between the host's script values and C++ values: ValueText copies a text argument into
 * a std::string, and ReturnInteger and ReturnText build result records in blocks from the host's
 * AllocBuffer, storing them in *result only once they are complete.
 */
#include "GuiArgs.h"

#include <climits>
#include <cstring>

#include <hostapi/HostCalls.h>
#include <hostapi/HostMemory.h>

namespace formaddon {

std::string ValueText(const TScriptValue& value) {
    if (!value.Text || value.TextLen <= 0) return {};
    return std::string(value.Text, static_cast<std::size_t>(value.TextLen));
}

bool ReturnInteger(TScriptValue** result, std::int64_t value) {
    if (!result) return false;
    auto* record = static_cast<TScriptValue*>(hostapi::AllocBuffer(sizeof(TScriptValue)));
    if (!record) return false;
    record->Kind = vkInteger;
    record->Value = value;
    *result = record;
    return true;
}

bool ReturnText(TScriptValue** result, std::string_view text) {
    if (!result) return false;
    // The record keeps its length as a signed 32-bit count, so a longer text is refused before
    // anything is allocated.
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    auto* record = static_cast<TScriptValue*>(hostapi::AllocBuffer(sizeof(TScriptValue)));
    if (!record) return false;
    auto* bytes = static_cast<char*>(hostapi::AllocBuffer(static_cast<std::int32_t>(text.size())));
    // A null block is only an error when there are bytes to copy; an empty text keeps whatever
    // pointer came back and a length of 0.
    if (!bytes && !text.empty()) {
        // Nobody would free a record that never reached the host.
        hostapi::HostFree(record);
        return false;
    }
    if (!text.empty()) std::memcpy(bytes, text.data(), text.size());
    record->Kind = vkText;
    record->TextLen = static_cast<std::int32_t>(text.size());
    record->Text = bytes;
    *result = record;
    return true;
}

}  // namespace formaddon
