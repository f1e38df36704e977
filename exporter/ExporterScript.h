#pragma once

// The plug-in's script command: format keyword, source document, destination,
// start and count; the keyword picks the writer.

#include <cstdint>

namespace exporter {

// A TScriptResult. Exceptions of the writers leave through it to the host's
// script engine.
std::uint8_t ExporterScript();

}  // namespace exporter
