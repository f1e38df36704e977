// Feeds any bytes as a character table file to the table reader and checks
// what it promises: every text gives a table; the table's own file text reads
// back as the same table; a second reading of that text changes nothing; and
// whatever follows a complete table's text cannot change it, since of a key
// given twice the first value counts.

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
    const mainaddon::TCharTable table = mainaddon::ReadCharTableText(text);
    Require(mainaddon::ReadCharTableText(text) == table);
    const std::string written = mainaddon::CharTableText(table);
    Require(mainaddon::ReadCharTableText(written) == table);
    Require(mainaddon::ReadCharTableText(written + std::string(text)) == table);
    return 0;
}
