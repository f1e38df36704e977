#pragma once

// Element properties by name: the special names with handling of their own,
// every other listed name among the element's published properties (by its
// type kind), and events bound to script procedures.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <hostapi/PluginApi.h>
#include <wcl/Component.h>

#include "GuiArgs.h"

namespace formaddon {

// Sets the property name of element to value. Answers sfOk, sfArgKind (a
// value of the wrong kind; errorText empty) or sfFailed with errorText; never
// raises. context is the calling script's, for event bindings.
std::int32_t SetGuiProperty(void* context, wcl::TComponent& element, std::string_view name,
                            const TScriptValue& value, std::string& errorText);

// Applies the name and value pairs of args from index first on, one after
// the other; stops at the first pair whose name is no text (sfArgKind, empty
// errorText) or that fails.
std::int32_t SetGuiPropertyPairs(void* context, wcl::TComponent& element, const GuiArgs& args,
                                 std::string& errorText, std::int32_t first);

using GuiValue = std::variant<std::int64_t, std::string>;
// The value of the property normalisedName of element; nothing when the
// element has no such property or its type cannot be read. Errors of the
// class library pass as exceptions.
std::optional<GuiValue> GetGuiProperty(wcl::TComponent& element, const std::string& normalisedName);

// "No property "%s" for GUI element "%s" available".
std::string NoPropertyText(const std::string& normalisedName, const wcl::TComponent& element);

}  // namespace formaddon
