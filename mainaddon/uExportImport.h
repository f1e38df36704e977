#pragma once

// File/Export... and the File/Import submenu: the user picks a host script
// of the export or import category and the file, range or clipboard to work
// on; the script does the conversion, started with a parameter text of a
// fixed form.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <hostapi/PluginApi.h>

namespace mainaddon {

// The menu item ids of the feature.
enum ExportImportItem : std::int32_t {
    idImport = 201,
    idExport = 202,
    idSeparator = 203,
    idImportCurrent = 204,
    idImportSubmenu = 205,
    idImportFromClipboard = 206,
    idImportCurrentFromClipboard = 207
};

// The host's category ids of "EXPORT" and "IMPORT" scripts; -1: none.
extern std::int32_t ExportCategory;
extern std::int32_t ImportCategory;

bool ExportImportInit();
bool ExportImportDone();
bool ExportImportLoadConfig();
bool ExportImportSaveConfig();

// The update callback of the items.
ZqBool ExportImportEnabled(const TEditorState* state, std::int32_t id);
// The click callbacks: Export... (202), and the four import items.
ZqBool ExportClick(const TEditorState* state, std::int32_t id);
ZqBool ImportClick(const TEditorState* state, std::int32_t id);

// The parameter texts handed to the scripts. A double quote in any of the
// quoted texts would end its item early and shift the script's parameters:
// they raise instead.
std::string ExportParameterText(std::string_view target, std::int64_t start, std::int64_t count,
                                 const std::vector<std::string>& extras);
std::string ImportParameterText(std::string_view source, std::string_view targetKeyword,
                                const std::vector<std::string>& extras);

}  // namespace mainaddon
