#pragma once

// What the host does for the plug-ins' own forms: their placement and the
// host's common images on their buttons.

#include <cstdint>

#include <hostapi/PluginApi.h>

namespace wcl {
class TControl;
class TCustomForm;
}  // namespace wcl

namespace hostapi {

// The ids of the host's common images.
enum HostImageId : std::int32_t {
    hiOK = 1,
    hiCancel = 2,  // also Close
    hiUp = 3,
    hiDown = 4,
    hiDelete = 7,
    hiNew = 8,
    hiHelp = 10,
    hiExport = 14
};

// The host restores, or stores, the placement of form under its component name.
void RestoreFormPlacement(wcl::TCustomForm& form);
void SaveFormPlacement(wcl::TCustomForm& form);

// Gives a bitmap button, or any other button as a speed button, the host's
// common image imageId as a glyph of two looks (normal, disabled) side by
// side on a magenta ground, which is the glyph's transparent colour. When
// the host has no such image the button keeps its glyph. The host's image
// list is borrowed and left as it was.
void SetButtonGlyph(wcl::TControl& button, std::int32_t imageId);

}  // namespace hostapi
