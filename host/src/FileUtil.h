#pragma once

#include <string>
#include <string_view>

#include <wcl/FileDescriptor.h>
#include <wcl/TextEscapes.h>

namespace zqhost {

using wcl::FileDescriptor;

std::string AbsolutePath(const std::string& path);

// A name for a message, its control bytes escaped.
using wcl::ShownName;

// The whole of a regular file, or raises wcl::EFOpenError (FIFOs and
// devices included) or wcl::EInOutError.
std::string ReadWholeFile(const std::string& path);

}  // namespace zqhost
