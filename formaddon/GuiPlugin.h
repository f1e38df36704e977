#pragma once

// The library's hooks into the plug-in exports.

#include <cstdint>
#include <string>

#include <hostapi/PluginApi.h>

namespace formaddon {

// Subscribes to host event 7 alone, attaches to the host's scripts, sets the
// description and registers the element classes. False when the host cannot
// run script functions.
bool GuiPluginInit(std::uint8_t* eventMask);
// Frees every element and releases every handler entry.
bool GuiPluginDone();
// Event 7 with sub-code 3 brings the form shown modally to the front.
void GuiPluginEvent(std::uint8_t code, const std::string& data, std::int32_t param);
// The host's window becomes the class library's application window.
void GuiSetApplicationWindow(TWindowHandle window);

}  // namespace formaddon
