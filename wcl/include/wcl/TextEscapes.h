#pragma once

// Texts that must stay on one readable line: names in messages, captions in
// listings, values in the settings file. They share one way of writing a byte
// that has no place there, the settings file's escapes, so that a name reads
// the same wherever it is shown and a reader can take it back.

#include <string>
#include <string_view>

#include <wcl/Export.h>

namespace wcl {

// A byte below 20h, or DEL.
WCL_API bool IsControlByte(unsigned char byte);
WCL_API bool HasControlByte(std::string_view text);

// The text with the settings file's escapes, without quotes around it:
// \\ and \" for the backslash and the double quote, \r \n \t for CR, LF and
// TAB, \xHH (upper-case digits) for every other control byte, the NUL
// included. Every other byte stays, so UTF-8 stays UTF-8.
WCL_API std::string EscapedText(std::string_view text);

// A name for a message: as it is, unless it holds a control byte (a NUL, a
// line break) or a backslash; then EscapedText of it, so that the message
// stays one line, is not cut at a NUL where C strings take it, and a
// backslash of the name cannot be taken for the start of an escape. A shown
// name that holds a backslash is thus always in the escapes.
WCL_API std::string ShownName(std::string_view name);

}  // namespace wcl
