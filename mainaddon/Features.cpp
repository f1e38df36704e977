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

// Features still to come: until they have their own units, each takes part
// as one that has nothing to add, so the library starts and stops whole.
bool CustomTableInit() { return true; }
bool CustomTableDone() { return true; }
bool CustomTableLoadConfig() { return true; }
bool CustomTableSaveConfig() { return true; }

}  // namespace mainaddon
