#pragma once
// The hand-off list of a self-update: the window writes it beside the temporary
// copy of the program, and the stages "/3x" and "/2c" read it. Lines, each ended
// by CR LF: the updater setup, the installed program, the temporary folder (with
// a trailing "/"), the product name, the installed version, the mutex name, the
// product's folder, and the signature block of the updater setup.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace freshwell {

inline constexpr std::size_t kHandOffLines = 7;
// The eighth line: the signature block of the updater setup.
inline constexpr std::size_t kHandOffSignatureLine = 7;

// The lines of a list's text, split at CR, LF or CR LF. Nothing when a line that
// names a path (the setup, the installed program, the temporary folder or the
// product's folder) holds a NUL or another control byte: such a list is not one
// that the window wrote, and the stages refuse it as they refuse one that cannot
// be read.
std::optional<std::vector<std::string>> ParseHandOffList(std::string_view text);

}  // namespace freshwell
