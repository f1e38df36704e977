#pragma once
// The program's own file and small file-name helpers.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace freshwell {

// Full path of the running program's file; empty when the system cannot tell.
std::string OwnFilePath();

// Path with the extension of its last component replaced by Extension (which
// includes its dot); added when the name has none.
std::string ChangeFileExt(std::string_view path, std::string_view extension);

// The path up to and including its last "/"; empty when it has none.
std::string ExtractFilePath(std::string_view path);

// True when Text holds a NUL or another control byte (below 0x20, or 0x7F). The
// system reads a name only up to its first NUL, so a path checked as a whole
// could lead elsewhere when it is used; and no name that the updater makes or
// hands on holds a control byte. Paths from outside are refused with one.
bool HasControlByte(std::string_view text);

// Path for a message: its control bytes escaped (wcl::ShownName), so that a
// refused name cannot move the cursor or end the line of the message that
// names it.
std::string PrintablePath(std::string_view path);

// True when Path names an existing file that is not a directory.
bool FileExists(const std::string& path);

// The whole content of a file of at most MaxBytes bytes. Nothing when it cannot
// be read; Error is then the system's error code (EFBIG for a larger file),
// or kErrorNotRegularFile for a FIFO, a device or a folder.
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t maxBytes, int& error);

}  // namespace freshwell
