#pragma once
// The update information as the window reads it: INI text held in memory,
// read by the window class library's INI reader.

#include <wcl/IniFiles.h>

namespace freshwell {

using wcl::ForEachIniEntry;
using wcl::SameIniName;
using wcl::TMemIniFile;
using wcl::TrimmedIniText;

}  // namespace freshwell
