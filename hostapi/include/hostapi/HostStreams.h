#pragma once

// Documents, files and the clipboard as the host's streams, their properties
// by name, the texts and colours of the host's hex view, and the host's text
// conversion. Every routine adds PluginHandle; a host that lacks a service
// answers as it would for a refused stream.

#include <cstdint>
#include <string>
#include <string_view>

#include <hostapi/Plugin.h>
#include <hostapi/PluginApi.h>

namespace hostapi {

// ---- streams ----------------------------------------------------------------
// Names: "::CURRENT", "::" + a document name, a file path, or what a script
// passes. Modes: "r" reads an existing stream, "c" creates one for writing.
// A refused open answers 0 (so does a name with a NUL byte, which the host
// would read only up to it); every stream service answers the handle 0 as a
// failure, so callers may go on with it.

std::int32_t OpenStream(std::string_view name, std::string_view mode);
bool CloseStream(std::int32_t stream);
// The new position; a seek of 0 from the end answers the stream's size.
std::int64_t SeekStream(std::int32_t stream, std::int64_t offset, TSeekOrigin origin);
// The number of bytes read or written; less than count is a short read or write.
std::int32_t ReadStream(std::int32_t stream, void* buffer, std::int32_t count);
std::int32_t WriteStream(std::int32_t stream, const void* buffer, std::int32_t count);

// Properties by name, matched by the host without regard to case.
// The host's text; empty when it has none.
std::string GetStreamProperty(std::int32_t stream, std::string_view name);
// -1 when the host does not know the name.
std::int64_t GetStreamIntProperty(std::int32_t stream, std::string_view name);
bool SetStreamIntProperty(std::int32_t stream, std::string_view name, std::int64_t value);

// ---- document properties --------------------------------------------------

// A property of the open document named editor ("::" + editor), or of the
// current document when editor is empty; the stream is closed again however
// the read ends.
std::string GetEditorProperty(std::string_view propName, std::string_view editor);
// The same read as a number (decimal, or hexadecimal after "$" or "0x"); any
// other text, the empty one included, raises wcl::EConvertError
// "'%s' is not a valid integer value".
std::int64_t GetEditorPropertyInt(std::string_view propName, std::string_view editor);

// ---- the host's hex view ----------------------------------------------------

struct ViewRowTexts {
    std::string offsetText;    // the row's offset label
    std::string hexText;       // two hex digits a byte
    std::u16string charText;   // the row's characters as the view shows them
};
// The row that starts at byte offset position; all empty when the host does
// not answer. Every block the host hands out is given back.
ViewRowTexts GetViewRowTexts(std::int32_t stream, std::int64_t position);
// The same into texts, whose room is used again: for a loop over many rows.
void GetViewRowTexts(std::int32_t stream, std::int64_t position, ViewRowTexts& texts);

struct ViewRulerTexts {
    std::string hexRuler;
    std::string charRuler;
};
ViewRulerTexts GetViewRulerTexts(std::int32_t stream);

// The colours with which the view paints the cell at position, in the hex or
// the character column; rangeStart is the first offset of the range being
// exported. Colours are Windows colour values (negative: a system colour by
// the index in the low byte). What the host leaves unset keeps its value.
// Inline: an export asks it for every cell.
inline void GetViewCellColors(std::int32_t stream, std::int64_t position, std::int64_t rangeStart, bool isCharColumn,
                              std::int32_t& foreground, std::int32_t& background) {
    if (!HostServices.GetViewCellColors) return;
    HostServices.GetViewCellColors(PluginHandle, stream, position, rangeStart, isCharColumn ? ZQ_TRUE : ZQ_FALSE,
                                   &foreground, &background);
}

// ---- text conversion ------------------------------------------------------
// Mode 0 gives text that can stand inside HTML. An empty text is converted
// without asking the host.

std::string ConvertText(std::string_view text, std::int32_t mode);
std::string ConvertWideText(std::u16string_view text, std::int32_t mode);

}  // namespace hostapi
