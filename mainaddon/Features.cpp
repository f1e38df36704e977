/*
 * Lists the library's six features, each with its init, done, load and save hooks, in the order
 * the library calls them. The init hooks that take no argument are wrapped by WithoutMask, which
 * ignores the mask pointer, so every entry has the signature that takes one; only the file
 * history's init uses it. The array is built on the first call.
 */
#include "Features.h"

#include "fdlgStats.h"
#include "uExportImport.h"

namespace mainaddon {

namespace {

template <bool (*Init)()>
bool WithoutMask(std::uint8_t*) {
    return Init();
}

}  // namespace

const std::array<Feature, 6>& Features() {
    static const std::array<Feature, 6> features{{
        {"user tools", &WithoutMask<&ToolsInit>, &ToolsDone, &ToolsLoadConfig, &ToolsSaveConfig},
        {"file statistics", &WithoutMask<&StatisticsInit>, &StatisticsDone, &StatisticsLoadConfig,
         &StatisticsSaveConfig},
        {"export and import", &WithoutMask<&ExportImportInit>, &ExportImportDone, &ExportImportLoadConfig,
         &ExportImportSaveConfig},
        {"file history", &MRUInit, &MRUDone, &MRULoadConfig, &MRUSaveConfig},
        {"custom character table", &WithoutMask<&CustomTableInit>, &CustomTableDone, &CustomTableLoadConfig,
         &CustomTableSaveConfig},
        {"Tools/Scripts menu", &WithoutMask<&ScriptsMenuInit>, &ScriptsMenuDone, &ScriptsMenuLoadConfig,
         &ScriptsMenuSaveConfig},
    }};
    return features;
}

}  // namespace mainaddon
