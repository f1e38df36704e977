#include "uExportImport.h"

namespace mainaddon {

std::int32_t ExportCategory = -1;
std::int32_t ImportCategory = -1;

bool ExportImportInit() { return true; }
bool ExportImportDone() { return true; }
bool ExportImportLoadConfig() { return true; }
bool ExportImportSaveConfig() { return true; }

}  // namespace mainaddon
