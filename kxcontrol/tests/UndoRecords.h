/*
 * Parses the undo records in a TKXHUndoStorage, each either narrow (4-byte fields) or wide (8-byte
 * fields, the first four bytes holding kWideMarker). ParseRecord decodes one record from its
 * start. RecordsForward walks the records from offset 0 by each head length. RecordsBackward walks
 * them from the end by each trailing length. Both depend on Size() ending exactly at a record
 * boundary.
 */
#pragma once

// Reads the editor's undo records back, in both forms and in both
// directions, the way a consumer of the records would.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "KXHUndoStorage.h"

namespace kxtest {

// Length counts the whole record, head and tail included, so adding it to a record's start gives
// the next record's start.
struct UndoRecord {
    std::int64_t Length = 0;
    std::uint32_t Flags = 0;
    std::int64_t Caret = 0, Position = 0, Count = 0, Replaced = 0;
    std::uint8_t Translation = 0;
    std::uint32_t BytesPerUnit = 0;
    std::vector<std::uint8_t> Data;
    std::string Text;
    std::int64_t SelBegin = 0, SelEnd = 0, SelStart = 0;
};

// Little-endian read of up to 8 bytes: {0x34, 0x12} with bytes 2 gives 0x1234.
inline std::uint64_t ReadLE(const std::uint8_t* at, int bytes) {
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | at[i];
    return v;
}

// The record that starts at r; its data runs up to where the tail begins.
inline UndoRecord ParseRecord(const std::uint8_t* r) {
    using namespace kxcontrol;
    UndoRecord rec;
    const bool wide = ReadLE(r, 4) == kWideMarker;
    const int w = wide ? 8 : 4;
    // Narrow values are signed 32-bit, so 0xFFFFFFFF becomes -1 rather than 4294967295.
    const auto sign = [w](std::uint64_t v) {
        return w == 4 ? static_cast<std::int64_t>(static_cast<std::int32_t>(v)) : static_cast<std::int64_t>(v);
    };
    rec.Length = static_cast<std::int64_t>(wide ? ReadLE(r + 8, 8) : ReadLE(r, 4));
    rec.Flags = static_cast<std::uint32_t>(ReadLE(r + 4, 4));
    // Four w-byte fields follow the length and flags, then one translation byte, then a 4-byte
    // bytes-per-unit.
    const std::uint8_t* f = r + (wide ? 16 : 8);
    rec.Caret = sign(ReadLE(f, w));
    rec.Position = sign(ReadLE(f + w, w));
    rec.Count = sign(ReadLE(f + 2 * w, w));
    rec.Replaced = sign(ReadLE(f + 3 * w, w));
    rec.Translation = f[4 * w];
    rec.BytesPerUnit = static_cast<std::uint32_t>(ReadLE(f + 4 * w + 1, 4));
    const std::int64_t head = wide ? kWideUndoHeadSize : kUndoHeadSize;
    // The trailing length takes 4 bytes when narrow and 12 when wide (8-byte length, then the
    // marker). The tail is read from there inward: selection first, then description.
    std::int64_t tailStart = rec.Length - (wide ? 12 : 4);
    if (rec.Flags & rfSelection) {
        tailStart -= 3 * w;
        rec.SelBegin = sign(ReadLE(r + tailStart, w));
        rec.SelEnd = sign(ReadLE(r + tailStart + w, w));
        rec.SelStart = sign(ReadLE(r + tailStart + 2 * w, w));
    }
    if (rec.Flags & rfDescription) {
        // The description's 4-byte length lies just before the selection or trailing length, and
        // its text before that. Narrow, Length 60, d 5, no selection: tailStart 56, d read at 52,
        // text 47..52.
        const auto d = static_cast<std::int64_t>(ReadLE(r + tailStart - 4, 4));
        tailStart -= 4 + d;
        rec.Text.assign(reinterpret_cast<const char*>(r + tailStart), static_cast<std::size_t>(d));
    }
    // The data is whatever remains between the head and the first tail part.
    rec.Data.assign(r + head, r + tailStart);
    return rec;
}

inline std::vector<UndoRecord> RecordsForward(const kxcontrol::TKXHUndoStorage& s) {
    std::vector<UndoRecord> out;
    for (std::int64_t at = 0; at < s.Size();) {
        out.push_back(ParseRecord(s.Memory() + at));
        at += out.back().Length;
    }
    return out;
}

// Newest first, from the trailing lengths.
inline std::vector<UndoRecord> RecordsBackward(const kxcontrol::TKXHUndoStorage& s) {
    std::vector<UndoRecord> out;
    // A wide record ends with the marker, so its 8-byte length sits 12 bytes back.
    for (std::int64_t end = s.Size(); end > 0;) {
        const std::uint8_t* e = s.Memory() + end;
        const bool wide = ReadLE(e - 4, 4) == kxcontrol::kWideMarker;
        const auto length = static_cast<std::int64_t>(wide ? ReadLE(e - 12, 8) : ReadLE(e - 4, 4));
        out.push_back(ParseRecord(e - length));
        end -= length;
    }
    return out;
}

}  // namespace kxtest
