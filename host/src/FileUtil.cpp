/*
 * Turns a path into a normalized absolute path, or returns it unchanged on error, and reads whole
 * regular files.
 */
#include "FileUtil.h"

#include <filesystem>
#include <system_error>

#include <wcl/RegularFile.h>

namespace zqhost {

std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute.lexically_normal().string();
}

std::string ReadWholeFile(const std::string& path) { return wcl::ReadRegularFile(path); }

}  // namespace zqhost
