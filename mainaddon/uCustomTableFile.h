#pragma once

// Character table files (".tbl"): INI text with the section "From_ANSI" (the
// typing half of a table) and then "To_ANSI" (the display half), each with
// one key a byte, "0x41=0x61", and the predefined tables that the table
// dialog starts from.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "CustomCharTable.h"

namespace mainaddon {

// Both halves as the text of a table file: for every index i from 0 to 255
// the key "0x" and two upper-case hexadecimal digits of i with the entry
// written the same way, section "From_ANSI" first.
std::string CharTableText(const TCharTable& table);

// The table that a file's text gives. Every entry is read on its own: a
// missing key, or a value that is no integer, gives the index itself (the
// identity); of an integer only the low 8 bits count. Any text gives a table.
TCharTable ReadCharTableText(std::string_view text);

// The same, with the number of entries the text holds: the keys of the two
// sections that name an index, each counted once (0 to 512). A text without
// any (an empty file, a picture, any file that is no table) holds no table.
struct TCharTableText {
    TCharTable table;
    std::size_t entries = 0;
};
TCharTableText ParseCharTableText(std::string_view text);

// A value of a table file as an integer: leading blanks, an optional sign,
// then decimal digits, or hexadecimal digits after "0x", "x" or "$". Nothing
// else may follow; a number beyond 64 bits is none.
std::optional<std::int64_t> TableEntryValue(std::string_view text);

// The table in the file at path. Raises wcl::EFOpenError when the file
// cannot be opened or is no regular file (a FIFO, a device, a folder) and
// wcl::EInOutError when reading fails or the file holds no table entry at
// all; the caller's tables are then untouched because nothing is handed back.
TCharTable LoadCharTableFile(const std::string& path);

// Replaces the file at path by the table's text, through a temporary file
// beside it, so a failed save leaves the old file whole. Raises
// wcl::EFCreateError when it cannot.
void SaveCharTableFile(const std::string& path, const TCharTable& table);

// Typing half: each Windows character converted to the OEM code page; display
// half: each OEM character converted to the Windows code page.
TCharTable OemCharTable();

}  // namespace mainaddon
