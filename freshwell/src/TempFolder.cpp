#include "TempFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include <wcl/FileDescriptor.h>

#include "ProgramFile.h"

namespace freshwell {
namespace {

using wcl::FileDescriptor;

struct DirClose {
  void operator()(DIR* dir) const { closedir(dir); }
};

// The names of an absolute path; nothing for a relative path or one holding "." or "..".
std::optional<std::vector<std::string>> PathNames(std::string_view path) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view name = path.substr(start, end - start);
    if (name == "." || name == "..") return std::nullopt;
    if (!name.empty()) names.emplace_back(name);
    start = end + 1;
  }
  return names;
}

std::string JoinedPath(const std::vector<std::string>& names, std::size_t count) {
  std::string path;
  for (std::size_t i = 0; i < count; ++i) path += "/" + names[i];
  return path.empty() ? "/" : path;
}

std::optional<std::string> CanonicalPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

// A folder directly in the temporary folder: the temporary folder held open and
// the folder's name in it. Everything after this works relative to the open
// folder, so a path swapped for a link on the way cannot redirect it.
struct TTempChild {
  FileDescriptor Parent;
  std::string Name;
};

std::optional<TTempChild> FindTempChild(std::string_view dir) {
  if (HasControlByte(dir)) return std::nullopt;
  const auto names = PathNames(dir);
  if (!names || names->empty()) return std::nullopt;
  const std::string parent = JoinedPath(*names, names->size() - 1);

  const std::string temp = TempFolderPath();
  const auto tempNames = PathNames(temp);
  const auto tempCanonical = CanonicalPath(temp);
  // With the root as temporary folder every top-level folder would qualify.
  if (!tempNames || !tempCanonical || *tempCanonical == "/") return std::nullopt;
  if (parent != JoinedPath(*tempNames, tempNames->size()) && parent != *tempCanonical) return std::nullopt;

  TTempChild child{FileDescriptor(open(tempCanonical->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
                   names->back()};
  if (child.Parent.get() < 0) return std::nullopt;
  struct stat info {};
  // Another user's folder is never ours to empty, whatever its name.
  if (fstatat(child.Parent.get(), child.Name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
    return std::nullopt;
  }
  return child;
}

}  // namespace

std::string ExpandEnvPath(std::string_view text) {
  std::string result;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('%', at);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('%', open + 1);
    if (close == std::string_view::npos) break;
    result.append(text.substr(at, open - at));
    const std::string name(text.substr(open + 1, close - open - 1));
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    if (value != nullptr) {
      result.append(value);
      at = close + 1;
    } else {
      // The closing "%" may open the next reference.
      result.append(text.substr(open, close - open));
      at = close;
    }
  }
  result.append(text.substr(at));
  return result;
}

std::string TempFolderPath() {
  const char* value = std::getenv("TMPDIR");
  std::string path = value != nullptr && *value != '\0' && !HasControlByte(value) ? value : "/tmp";
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Folders directly in the root are never ours to remove (every top-level
  // folder would qualify), so a run there could not clean up after itself.
  if (path == "/" || CanonicalPath(path) == "/") return "/tmp";
  return path;
}

void ResolveTempFolder() {
  const std::string temp = TempFolderPath();
  if (PathNames(temp)) return;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(temp, error);
  if (error) return;
  // The folder may not exist yet: what exists is resolved, the rest made plain.
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
  if (error || HasControlByte(resolved.native())) return;
  setenv("TMPDIR", resolved.c_str(), 1);
}

bool IsTempSubdir(std::string_view dir) { return FindTempChild(dir).has_value(); }

void RemoveTempDir(std::string_view dir) {
  auto child = FindTempChild(dir);
  if (!child) return;
  FileDescriptor folder(
      openat(child->Parent.get(), child->Name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.get() < 0) return;
  const int listFd = dup(folder.get());
  if (listFd < 0) return;
  std::unique_ptr<DIR, DirClose> listing(fdopendir(listFd));
  if (!listing) {
    close(listFd);
    return;
  }
  std::vector<std::string> files;
  while (const dirent* entry = readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (fstatat(folder.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
      files.emplace_back(name);
    }
  }
  // A file that cannot be deleted stays, and the folder with it.
  for (const std::string& name : files) unlinkat(folder.get(), name.c_str(), 0);
  unlinkat(child->Parent.get(), child->Name.c_str(), AT_REMOVEDIR);
}

}  // namespace freshwell
