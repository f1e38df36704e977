#pragma once

// Settings in the plug-in's area of the host's settings store, by section
// and name. The empty section is the area's root; a section that begins with
// a backslash is absolute in the host's store. Integers and Booleans are
// stored as decimal text (Booleans 1 or 0, read back as nonzero = true).

#include <cstdint>
#include <string>
#include <string_view>

namespace hostapi {

// The stored text, or defaultValue when there is none.
std::string ReadSettingString(std::string_view name, std::string_view defaultValue, std::string_view section);
void WriteSettingString(std::string_view name, std::string_view value, std::string_view section);
// Raw bytes; empty when there are none.
std::string ReadSettingData(std::string_view name, std::string_view section);
void WriteSettingData(std::string_view name, std::string_view value, std::string_view section);
// The stored number, or defaultValue when nothing is stored or the text is no number.
std::int64_t ReadSettingInt(std::string_view name, std::string_view section, std::int64_t defaultValue);
void WriteSettingInt(std::string_view name, std::string_view section, std::int64_t value);
// Deletes name in section; an empty name deletes the whole section.
void DeleteSetting(std::string_view section, std::string_view name);

}  // namespace hostapi
