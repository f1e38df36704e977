#pragma once

// A small scripted hex view and the streams around it, served through a
// FakeHost as the host's stream and view services answer: one source
// document with the view's properties, row texts and cell colours, and the
// destinations that a plug-in creates (files in memory and the clipboard).
// What the contract leaves to the host is kept as zqhost keeps it: names of
// properties match without regard to case, the clipboard reads as CF_TEXT
// until a format is set, and the handle 0 fails in every service.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "FakeHost.h"

namespace hostapi::testing {

struct NoCaseLess {
    bool operator()(std::string_view a, std::string_view b) const;
    using is_transparent = void;
};

// The texts of one view row, as GetViewRowTexts hands them out.
struct FakeViewRow {
    std::string offsetText;   // block A, 8-bit
    std::string hexText;      // block B, 8-bit, two digits a byte
    std::u16string charText;  // block C, UTF-16LE
};

struct FakeDestination {
    std::string bytes;
    bool clipboard = false;
    std::int64_t format = 1;  // the clipboard format set through "ClipBoard"; CF_TEXT until then
    std::int64_t position = 0;
    std::int64_t written = 0;  // bytes taken, overwrites included
    bool closed = false;
    // What the name held before it was created again; set on "Discard", and
    // then the bytes it holds again once closed.
    std::optional<std::string> before;
    bool discard = false;
    bool discarded = false;
};

class FakeView {
public:
    static constexpr std::int32_t SourceHandle = 1;

    // Wires the stream, view and text-conversion services of host. The view
    // starts as a plain one: 16 bytes a row in groups of 4, no blocks, no
    // ruler, the font and colours of a fresh hex editor control.
    explicit FakeView(FakeHost& host);

    std::string sourceName = "::view.bin";
    std::string data;                   // the document's bytes
    std::optional<std::int64_t> size;   // "Size"; the length of data unless set
    bool sizeKnown = true;              // false: the host does not answer "Size"
    std::map<std::string, std::int64_t, NoCaseLess> intProperties;
    std::map<std::string, std::string, NoCaseLess> textProperties;
    std::int32_t labelDigits = 4;       // hexadecimal digits of the default offset labels, at least
    std::string labelPrefix;            // before the digits ("0x" in the control's default format)

    // The row that starts at position (by default made from data: label,
    // the hex digits and the characters of up to BytesPerRow bytes); the
    // ruler is answered for position -1.
    std::function<FakeViewRow(std::int64_t position)> rowTexts;
    std::string hexRuler, charRuler;
    // The cell's colours (foreground, background); by default as the
    // control paints them: the column group's colour (the first group odd)
    // or the font's colour on the background, both inverted in the selection.
    std::function<std::pair<std::int32_t, std::int32_t>(std::int64_t position, std::int64_t rangeStart,
                                                        bool isChar)>
        cellColors;
    std::int64_t selStart = 0, selCount = 0;

    // Destinations by the name they were created under; "::clipboard" is the clipboard.
    std::map<std::string, FakeDestination> destinations;
    // The bytes each destination takes before its writes come up short
    // (errno EFBIG, as a file size limit gives); -1 no limit.
    std::int64_t writeLimit = -1;
    // Set: closing a destination fails, with errno set to this (0: the host
    // leaves no reason), as a host whose file could not be put in its place answers.
    std::optional<int> closeError;
    // Stream names refused by OpenStream, which leaves refuseError in errno
    // (0: the host gives no reason), as zqhost leaves the system's reason.
    std::function<bool(std::string_view name)> refuse;
    int refuseError = 0;

    std::int64_t Int(std::string_view name) const;
    // The streams opened and not yet closed.
    int OpenStreams() const { return opened_ - closedCount_; }
    const std::string& Output(const std::string& name) const { return destinations.at(name).bytes; }

    FakeViewRow DefaultRow(std::int64_t position) const;
    std::pair<std::int32_t, std::int32_t> DefaultColors(std::int64_t position, bool isChar) const;

private:
    FakeDestination* Destination(std::int32_t handle);
    std::optional<std::int64_t> IntProperty(std::int32_t handle, std::string_view name);

    std::map<std::int32_t, std::string> handles_;  // destination handles to names
    std::int32_t nextHandle_ = 2;
    int opened_ = 0;
    int closedCount_ = 0;
    bool sourceOpen_ = false;
};

// What the host's text conversion mode 0 gives: markup characters and every
// character outside printable ASCII as character references, so the text can
// stand in an HTML page of any declared charset; a character that HTML takes
// no reference to as U+FFFD.
std::string HtmlTextMode0(std::u16string_view text);

}  // namespace hostapi::testing
