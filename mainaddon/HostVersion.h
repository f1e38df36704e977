#pragma once

// The version resource of the host program that the plug-in runs in.

#include <string>

namespace mainaddon {

// The host's fixed file version as "a.b.c.d"; "0.0.0.0" when it has none.
std::string HostFileVersion();
// The host's "LegalCopyright" text, from its English block, else its German
// one (both Windows Latin 1); empty when neither has one.
std::string HostLegalCopyright();

}  // namespace mainaddon
