/*
 * Stores and reads the plug-in's settings in the host under a section and a name. Values are kept
 * as text, as raw data, or as integers written as decimal text. Every read goes through
 * ReadSetting, which tells a missing value from an empty one. Every write goes through
 * WriteSetting, which also deletes when given skDelete. Without the host's services, reads return
 * the default and writes do nothing.
 */
#include <hostapi/HostSettings.h>

#include <optional>

#include <hostapi/Plugin.h>
#include <wcl/SysUtils.h>

#include "HostBuffer.h"

namespace hostapi {

namespace {

// The stored value, or nothing when the host has none (-1; no other
// negative length means anything either).
std::optional<std::string> ReadSetting(TSettingKind kind, std::string_view section, std::string_view name) {
    if (!HostServices.ReadSetting) return std::nullopt;
    HostBuffer buf;
    std::int32_t len = HostServices.ReadSetting(PluginHandle, static_cast<std::uint8_t>(kind),
                                                std::string(section).c_str(), std::string(name).c_str(),
                                                buf.Address());
    // A negative length means there is no value, so the caller's default applies rather than empty
    // text.
    if (len < 0) return std::nullopt;
    return buf.Take(len);
}

void WriteSetting(TSettingKind kind, std::string_view section, std::string_view name, const void* data,
                  std::int32_t len) {
    if (!HostServices.WriteSetting) return;
    HostServices.WriteSetting(PluginHandle, static_cast<std::uint8_t>(kind), std::string(section).c_str(),
                              std::string(name).c_str(), data, len);
}

void WriteSettingBytes(TSettingKind kind, std::string_view section, std::string_view name, std::string_view value) {
    // Terminated, so that even an empty value is a pointer to a zero byte.
    const std::string terminated(value);
    WriteSetting(kind, section, name, terminated.c_str(), BoundaryLength(terminated.size()));
}

}  // namespace

std::string ReadSettingString(std::string_view name, std::string_view defaultValue, std::string_view section) {
    return ReadSetting(skText, section, name).value_or(std::string(defaultValue));
}

void WriteSettingString(std::string_view name, std::string_view value, std::string_view section) {
    WriteSettingBytes(skText, section, name, value);
}

std::string ReadSettingData(std::string_view name, std::string_view section) {
    return ReadSetting(skData, section, name).value_or(std::string());
}

void WriteSettingData(std::string_view name, std::string_view value, std::string_view section) {
    WriteSettingBytes(skData, section, name, value);
}

std::int64_t ReadSettingInt(std::string_view name, std::string_view section, std::int64_t defaultValue) {
    // The default crosses as text too: a missing value yields its decimal form, which converts
    // back, and stored text that is not a number, such as "12x", also gives defaultValue.
    return wcl::StrToInt64Def(ReadSettingString(name, wcl::IntToStr(defaultValue), section), defaultValue);
}

void WriteSettingInt(std::string_view name, std::string_view section, std::int64_t value) {
    WriteSettingString(name, wcl::IntToStr(value), section);
}

void DeleteSetting(std::string_view section, std::string_view name) {
    // Deleting is a write with kind skDelete, no data and zero length.
    WriteSetting(skDelete, section, name, nullptr, 0);
}

}  // namespace hostapi
