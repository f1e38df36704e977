// Feeds any bytes as a character table file to the table reader and checks
// what it promises: every text gives a table and a count of entries from 0
// (no table file: the loader refuses it) to 512; the table's own file text
// reads back as the same table with all 512 entries; a second reading of
// that text changes nothing; and whatever follows a complete table's text
// cannot change it, since of a key given twice the first value counts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../uCustomTableFile.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const mainaddon::TCharTableText read = mainaddon::ParseCharTableText(text);
    const mainaddon::TCharTable& table = read.table;
    Require(read.entries <= 512);
    Require(mainaddon::ReadCharTableText(text) == table);
    const std::string written = mainaddon::CharTableText(table);
    const mainaddon::TCharTableText again = mainaddon::ParseCharTableText(written);
    Require(again.table == table && again.entries == 512);
    Require(mainaddon::ReadCharTableText(written + std::string(text)) == table);
    return 0;
}
