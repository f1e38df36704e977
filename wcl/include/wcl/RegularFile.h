#pragma once

#include <string>
#include <string_view>

#include <wcl/Export.h>

namespace wcl {

// Every file that a path from outside names is opened through these: a FIFO
// would block the open or the read for ever and a device such as /dev/zero
// would be read until memory runs out, so anything that is not a regular file
// is refused before a byte is read.

// Opens path with flags (O_RDONLY, O_RDWR ...; O_CLOEXEC is added) without
// blocking, checks that it is a regular file, then makes the descriptor
// blocking again. Answers the descriptor, or -1 with error set to a sentence
// that names the path ("Cannot open file "x". Not a regular file") and errno
// to the system's code, EINVAL for a name with a NUL byte or a file that is
// not a regular file.
WCL_API int OpenRegularFile(const std::string& path, int flags, std::string& error);

// The whole of a regular file; raises EFOpenError when it cannot be opened or
// is no regular file, EInOutError when reading fails.
WCL_API std::string ReadRegularFile(const std::string& path);

// Replaces the file at path by bytes so that a failure at any point leaves
// the file that was there: a temporary file in the same folder (mode 0666
// less the umask), written, flushed to disk, then renamed over path. Raises
// EFCreateError ("Cannot create file "x". reason") when it cannot.
WCL_API void WriteFileReplacing(const std::string& path, std::string_view bytes);

}  // namespace wcl
