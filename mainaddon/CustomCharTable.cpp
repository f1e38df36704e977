/*
 * Fills the custom character table with the identity mapping (entry i holds i modulo 256, so entry
 * 300 holds 44), both at startup and on reset.
 */
#include "CustomCharTable.h"

namespace mainaddon {

namespace {

TCharTable IdentityTable() {
    TCharTable table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i % 256);
    return table;
}

}  // namespace

TCharTable CustomCharTable = IdentityTable();

void InitCustomCharTable() { CustomCharTable = IdentityTable(); }

}  // namespace mainaddon
