#pragma once
// The temporary folder and the updater's folders inside it.

#include <string>
#include <string_view>

namespace freshwell {

// Text with its %name% references replaced by the values of those environment
// variables; a reference to an unset variable stays as it is.
std::string ExpandEnvPath(std::string_view text);

// The user's temporary folder: $TMPDIR when set, not empty and free of control
// bytes, else /tmp (as given, without a trailing "/").
std::string TempFolderPath();

// Called once at the start of the program: a relative $TMPDIR, or one with "."
// or ".." in it, is replaced by its canonical absolute path, so that the folders
// made in it pass IsTempSubdir and are removed again, and so that every stage
// started later finds the same folder whatever its current directory.
void ResolveTempFolder();

// True when Dir (a trailing "/" is allowed) is an absolute path, with no "." or
// ".." in it, of a directory (not a link to one) that lies directly in the
// temporary folder, named either as TempFolderPath gives it or canonically.
bool IsTempSubdir(std::string_view dir);

// When Dir passes IsTempSubdir: deletes the regular files directly in it, then
// the directory itself. Links, subdirectories and what they lead to are left
// alone (and the directory with them); failures are ignored.
void RemoveTempDir(std::string_view dir);

}  // namespace freshwell
