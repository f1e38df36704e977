/*
 * Simulates an open hex view and its output streams by replacing the FakeHost's stream, view and
 * text-conversion services with lambdas over this object. The source document opens read-only
 * under sourceName as SourceHandle, and only one such open can exist at a time. Mode "c" creates
 * named destinations that collect written bytes and keep their earlier content for a discard; each
 * is reached through a handle number until it is closed. Row texts and cell colours come from the
 * replaceable rowTexts and cellColors functions, which by default render data. The lambdas capture
 * this, so the view must outlive every host call made through them.
 */
#include "FakeView.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <wcl/CodePages.h>
#include <wcl/Color.h>
#include <wcl/SysUtils.h>

namespace hostapi::testing {

// Orders names by wcl::CompareText, which ignores case.
bool NoCaseLess::operator()(std::string_view a, std::string_view b) const { return wcl::CompareText(a, b) < 0; }

// Mode 0 of ConvertText. It escapes the four HTML-special characters and passes printable ASCII
// through. Every other code point becomes a decimal reference, or the replacement reference
// &#65533; when wcl::HtmlMayReference rejects it.
std::string HtmlTextMode0(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // A high surrogate followed by a low one becomes one code point. For example, D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as "&#128512;". An unpaired
        // surrogate is passed on as it is.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
        else if (!wcl::HtmlMayReference(c)) out += "&#65533;";
        else out += "&#" + std::to_string(static_cast<std::uint32_t>(c)) + ";";
    }
    return out;
}

namespace {

// Hands the bytes out as a new host block and returns their length, the convention shared by all
// the buffer-returning services.
std::int32_t Hand(void** buf, std::string_view bytes) {
    *buf = FakeHost::NewBlock(bytes);
    return static_cast<std::int32_t>(bytes.size());
}

// Produces uppercase digits, zero-padded to at least digits places. The do loop makes 0 give "0"
// even when digits is 0. For example, Hex(0x1A, 4) gives "001A".
std::string Hex(std::uint64_t value, int digits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    do {
        out.insert(out.begin(), kDigits[value & 15]);
        value >>= 4;
    } while (value != 0 || static_cast<int>(out.size()) < digits);
    return out;
}

}  // namespace

FakeView::FakeView(FakeHost& host) {
    intProperties = {{"BytesPerRow", 16},
                     {"BytesPerColumn", 4},
                     {"BytesPerBlock", -1},
                     {"ShowRuler", 0},
                     {"UnicodeChars", 0},
                     {"Col", 0},
                     {"Row", 0},
                     {"DrawGridLines", 0},
                     // The font and colour set of a newly made hex editor control.
                     {"Font.Size", 11},
                     {"Font.Height", -15},
                     {"Font.Color", wcl::clWindowText},
                     {"Colors.Background", wcl::clWindow},
                     {"Colors.Grid", wcl::clBtnFace},
                     {"Colors.EvenColumn", wcl::clNavy},
                     {"Colors.OddColumn", wcl::clBlue},
                     {"Colors.Offset", wcl::clBlack},
                     {"Colors.OffsetBackground", wcl::clBtnFace},
                     {"Colors.CurrentOffset", wcl::clBtnHighlight},
                     {"Colors.CurrentOffsetBackground", wcl::clBtnShadow}};
    textProperties = {{"FileName", "/data/view.bin"}, {"Font.Name", "Courier New"}};
    // The defaults read data and intProperties at call time, so a test may change those after
    // construction.
    rowTexts = [this](std::int64_t position) { return DefaultRow(position); };
    cellColors = [this](std::int64_t position, std::int64_t, bool isChar) { return DefaultColors(position, isChar); };

    host.openStream = [this](std::string_view name, std::string_view mode) -> std::int32_t {
        // The refuse predicate simulates a failed open: errno is set to refuseError and the handle
        // is 0.
        if (refuse && refuse(name)) {
            errno = refuseError;
            return 0;
        }
        if (mode == "r") {
            // The source opens only under sourceName, and only while it is not already open.
            if (name != sourceName || sourceOpen_) return 0;
            sourceOpen_ = true;
            ++opened_;
            return SourceHandle;
        }
        if (mode != "c") return 0;
        FakeDestination fresh;
        fresh.clipboard = wcl::SameText(name, "::clipboard");
        // Reopening a name keeps its earlier bytes in before, so a discard on close restores them.
        // A name never opened before has no before, so a discard leaves it empty.
        if (auto old = destinations.find(std::string(name)); old != destinations.end())
            fresh.before = old->second.bytes;
        destinations[std::string(name)] = fresh;  // created empty, as "c" does
        handles_[nextHandle_] = std::string(name);
        ++opened_;
        // Handles count up from nextHandle_ and are never reused.
        return nextHandle_++;
    };
    host.closeStream = [this](std::int32_t stream) -> ZqBool {
        if (stream == SourceHandle && sourceOpen_) {
            sourceOpen_ = false;
        } else if (FakeDestination* d = Destination(stream)) {
            d->closed = true;
            handles_.erase(stream);
            if (d->discard) {
                d->bytes = d->before.value_or(std::string());
                d->discarded = true;
            } else if (closeError) {
                ++closedCount_;
                errno = *closeError;
                return ZQ_FALSE;
            }
        } else {
            // An unknown or already-closed handle fails and is not counted.
            return ZQ_FALSE;
        }
        ++closedCount_;
        return ZQ_TRUE;
    };
    host.seekStream = [this](std::int32_t stream, std::int64_t offset, std::int32_t origin) -> std::int64_t {
        FakeDestination* d = Destination(stream);
        if (!d) return -1;
        // Only destinations are seekable. For example, with 10 bytes held, seeking -3 from the end
        // lands on 7. An unknown origin or a negative target answers -1 and leaves the position
        // unchanged.
        const std::int64_t base = origin == SeekFromStart     ? 0
                                  : origin == SeekFromCurrent ? d->position
                                                              : static_cast<std::int64_t>(d->bytes.size());
        if (origin < SeekFromStart || origin > SeekFromEnd || base + offset < 0) return -1;
        return d->position = base + offset;
    };
    host.writeStream = [this](std::int32_t stream, const void* buffer, std::int32_t count) -> std::int32_t {
        FakeDestination* d = Destination(stream);
        if (!d || !buffer || count <= 0) return 0;
        std::int64_t n = count;
        // A null buffer or a count of zero or less writes nothing and answers 0. A writeLimit of
        // zero or more caps the bytes a destination accepts over its life. For example, with a
        // limit of 5 and 3 bytes already written, a write of 4 stores 2, returns 2 and sets errno
        // to EFBIG.
        if (writeLimit >= 0) n = std::clamp<std::int64_t>(writeLimit - d->written, 0, count);
        const auto end = static_cast<std::size_t>(d->position + n);
        // Writing past the end after a seek fills the gap with zero bytes.
        if (end > d->bytes.size()) d->bytes.resize(end, '\0');
        std::memcpy(d->bytes.data() + d->position, buffer, static_cast<std::size_t>(n));
        d->position += n;
        d->written += n;
        if (n < count) errno = EFBIG;  // as a file size limit cuts a write short
        return static_cast<std::int32_t>(n);
    };
    host.getStreamIntProperty = [this](std::int32_t stream, std::string_view name, std::int64_t* value) -> ZqBool {
        auto answer = IntProperty(stream, name);
        if (!answer) return ZQ_FALSE;
        *value = *answer;
        return ZQ_TRUE;
    };
    host.setStreamIntProperty = [this](std::int32_t stream, std::string_view name, std::int64_t value) -> ZqBool {
        FakeDestination* d = Destination(stream);
        // Discard can be set on any destination. The clipboard format can be set only on a
        // destination opened as "::clipboard", and only to a value from 1 to 0xFFFF.
        if (d && wcl::SameText(name, "Discard")) {
            d->discard = value != 0;
            return ZQ_TRUE;
        }
        if (!d || !d->clipboard || !wcl::SameText(name, "Clipboard") || value <= 0 || value > 0xFFFF)
            return ZQ_FALSE;
        d->format = value;
        return ZQ_TRUE;
    };
    host.getStreamProperty = [this](std::int32_t stream, std::string_view name, void** buf) -> std::int32_t {
        // Text properties exist only for the open source, and every integer property is also
        // readable as decimal text. When neither answers, the result is 0 and buf is untouched.
        if (stream == SourceHandle && sourceOpen_) {
            auto text = textProperties.find(name);
            if (text != textProperties.end()) return Hand(buf, text->second);
        }
        auto number = IntProperty(stream, name);
        return number ? Hand(buf, std::to_string(*number)) : 0;
    };
    host.getViewRowTexts = [this](std::int32_t stream, std::int64_t position, void** a, void** b, void** c,
                                  std::int32_t* la, std::int32_t* lb, std::int32_t* lc) -> ZqBool {
        if (stream != SourceHandle || !sourceOpen_) return ZQ_FALSE;
        // Position -1 asks for the rulers: the two ruler texts, plus an empty third with c left
        // unset.
        if (position == -1) {
            *la = Hand(a, hexRuler);
            *lb = Hand(b, charRuler);
            *lc = 0;
            return ZQ_TRUE;
        }
        FakeViewRow row = rowTexts(position);
        *la = Hand(a, row.offsetText);
        *lb = Hand(b, row.hexText);
        // The character text goes out as UTF-16 little-endian bytes, so lc is twice the character
        // count.
        std::string wide(row.charText.size() * 2, '\0');
        for (std::size_t i = 0; i < row.charText.size(); ++i) {
            wide[2 * i] = static_cast<char>(row.charText[i] & 0xFF);
            wide[2 * i + 1] = static_cast<char>(row.charText[i] >> 8);
        }
        *lc = Hand(c, wide);
        return ZQ_TRUE;
    };
    host.getViewCellColors = [this](std::int32_t stream, std::int64_t position, std::int64_t rangeStart,
                                    ZqBool isChar, std::int32_t* fg, std::int32_t* bg) -> ZqBool {
        if (stream != SourceHandle || !sourceOpen_) return ZQ_FALSE;
        std::tie(*fg, *bg) = cellColors(position, rangeStart, isChar != 0);
        return ZQ_TRUE;
    };
    host.convertText = [](const void* text, std::int32_t byteLen, std::int32_t isWide, std::int32_t mode,
                          void** buf) -> std::int32_t {
        // Only mode 0 is handled. Wide input is read as little-endian byte pairs, with a trailing
        // odd byte dropped. Narrow input is read as code page 1252.
        if (!text || byteLen <= 0 || mode != 0) return 0;
        std::u16string units;
        if (isWide) {
            for (std::int32_t i = 0; i + 1 < byteLen; i += 2) {
                const auto* p = static_cast<const unsigned char*>(text) + i;
                units.push_back(static_cast<char16_t>(p[0] | (p[1] << 8)));
            }
        } else {
            units = wcl::Cp1252ToUtf16(std::string_view(static_cast<const char*>(text), byteLen));
        }
        return Hand(buf, HtmlTextMode0(units));
    };
}

std::int64_t FakeView::Int(std::string_view name) const {
    auto it = intProperties.find(name);
    // A missing name answers -1.
    return it == intProperties.end() ? -1 : it->second;
}

std::optional<std::int64_t> FakeView::IntProperty(std::int32_t handle, std::string_view name) {
    if (handle == SourceHandle && sourceOpen_) {
        if (wcl::SameText(name, "Size")) {
            // Size stays unknown until sizeKnown is set. After that, size, when present, overrides
            // the length of data.
            if (!sizeKnown) return std::nullopt;
            return size ? *size : static_cast<std::int64_t>(data.size());
        }
        if (wcl::SameText(name, "Clipboard")) return 0;
        auto it = intProperties.find(name);
        if (it != intProperties.end()) return it->second;
        return std::nullopt;
    }
    if (FakeDestination* d = Destination(handle)) {
        if (wcl::SameText(name, "Clipboard")) return d->clipboard ? d->format : 0;
        if (wcl::SameText(name, "Size")) return static_cast<std::int64_t>(d->bytes.size());
    }
    return std::nullopt;
}

FakeDestination* FakeView::Destination(std::int32_t handle) {
    auto it = handles_.find(handle);
    // Finds only open handles, then looks up the destination record by name.
    return it == handles_.end() ? nullptr : &destinations[it->second];
}

FakeViewRow FakeView::DefaultRow(std::int64_t position) const {
    FakeViewRow row;
    const auto total = static_cast<std::int64_t>(data.size());
    // Positions outside data give an empty row. For example, for data "AB\x01" at position 0 with
    // 16 bytes per row, the hex text is "414201" and the characters are "AB.".
    if (position < 0 || position >= total) return row;
    row.offsetText = labelPrefix + Hex(static_cast<std::uint64_t>(position), labelDigits);
    // A row width below 1, including the -1 of a missing property, is taken as 1.
    const std::int64_t perRow = std::max<std::int64_t>(Int("BytesPerRow"), 1);
    const std::int64_t end = std::min(total, position + perRow);
    for (std::int64_t p = position; p < end; ++p)
        row.hexText += Hex(static_cast<unsigned char>(data[static_cast<std::size_t>(p)]), 2);
    if (Int("UnicodeChars") != 0) {
        // In Unicode mode each byte pair forms one little-endian character, and an odd last byte
        // is left out. Otherwise control bytes show as '.' and the rest go through code page 1252.
        for (std::int64_t p = position; p + 1 < end; p += 2)
            row.charText.push_back(static_cast<char16_t>(static_cast<unsigned char>(data[static_cast<std::size_t>(p)]) |
                                                         static_cast<unsigned char>(data[static_cast<std::size_t>(p + 1)])
                                                             << 8));
    } else {
        for (std::int64_t p = position; p < end; ++p) {
            const auto byte = static_cast<unsigned char>(data[static_cast<std::size_t>(p)]);
            row.charText += byte < 0x20 ? u'.' : wcl::Cp1252Char(byte);
        }
    }
    return row;
}

std::pair<std::int32_t, std::int32_t> FakeView::DefaultColors(std::int64_t position, bool isChar) const {
    const std::int64_t perRow = std::max<std::int64_t>(Int("BytesPerRow"), 1);
    const std::int64_t perColumn = std::max<std::int64_t>(Int("BytesPerColumn"), 1);
    const auto background = static_cast<std::int32_t>(Int("Colors.Background"));
    // Hex digits in the colour of their column group, the first group of a
    // row being the odd one; characters in the font's colour.
    const bool oddGroup = ((position % perRow) / perColumn) % 2 == 0;
    const auto text = static_cast<std::int32_t>(
        Int(isChar ? "Font.Color" : oddGroup ? "Colors.OddColumn" : "Colors.EvenColumn"));
    // A selected cell shows both colours inverted, system colours resolved first.
    if (position >= selStart && position < selStart + selCount) {
        // XOR with 0xFFFFFF flips the red, green and blue bytes. The selection runs from selStart
        // up to but not including selStart + selCount.
        auto invert = [](std::int32_t color) { return static_cast<std::int32_t>(wcl::ColorToRGB(color) ^ 0xFFFFFF); };
        return {invert(text), invert(background)};
    }
    return {text, background};
}

}  // namespace hostapi::testing
