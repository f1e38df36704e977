#pragma once

// The script functions FILE4MD5, FILE4CRC32 and FILE4CRC16: a checksum over a
// byte range of a stream that the host opens by name, stored in a variable of
// the calling script.

#include <cstdint>

namespace checksums {

// The script hook (a TScriptResult). The five parameters of the call are the
// function name and the numbers of four script variables: the stream name
// (text), the first offset (-1: 0), the byte count (-1: to the end) and the
// result (text, or integer for the CRCs).
//   srDone        the checksum was stored
//   srNotHandled  not one of ours, the wrong number of parameters, a stream
//                 that cannot be opened, a start it cannot be positioned at,
//                 a count that needs a size the stream does not tell, or a
//                 stream that ended before the range did; nothing is stored
// A cancel through the progress display raises the silent abort
// (wcl::EAbort "Operation Cancelled"); nothing is stored. A variable the host refuses, or a result variable of a kind the function
// cannot store, raises wcl::EVariantError "Invalid variant type conversion";
// the stream is closed on every way out.
std::uint8_t ChecksumsScript();

}  // namespace checksums
