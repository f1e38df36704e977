#pragma once

// The custom character translation table of the library: 256 bytes typed
// character to data byte, then 256 bytes data byte to shown character. The
// host keeps the table in use; this copy is what the library exchanges with
// it whole (PushCustomTable, PullCustomTable) and stores in its settings. It
// is the hex editor control's own table, so that the library's editors show
// what the library holds.

#include <KXHCharTables.h>

namespace mainaddon {

using kxcontrol::CustomCharTable;
using kxcontrol::InitCustomCharTable;
using kxcontrol::kCustomCharTableSize;
using kxcontrol::TCharTable;

}  // namespace mainaddon
