#pragma once
// The window's message texts: templates that may come from the update
// information, so they are filled by a substituter that knows "%s" and nothing
// else, never by a printf-style formatter.

#include <span>
#include <string>
#include <string_view>

namespace freshwell {

// Template with each "%s" replaced by the next of Args, in order. Every other
// "%" (also "%%" and a "%s" for which no argument is left) stays as it stands;
// arguments without a "%s" are not shown.
std::string FormatMessageText(std::string_view templateText, std::span<const std::string> args);

// Text with every "|" replaced by a line break (CR LF): how texts of the update
// information write their line breaks.
std::string BarsToLineBreaks(std::string_view text);

}  // namespace freshwell
