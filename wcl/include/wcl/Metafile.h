#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <wcl/Bitmap.h>
#include <wcl/Export.h>
#include <wcl/Geometry.h>

namespace wcl {

// Windows metafiles: a writer for the records a picture of a bitmap needs,
// and a reader that takes any metafile apart into its records.
constexpr std::int16_t MM_TEXT = 1;
constexpr std::int16_t MM_ANISOTROPIC = 8;

constexpr std::uint16_t META_EOF = 0x0000;
constexpr std::uint16_t META_SETMAPMODE = 0x0103;
constexpr std::uint16_t META_SETWINDOWORG = 0x020B;
constexpr std::uint16_t META_SETWINDOWEXT = 0x020C;
constexpr std::uint16_t META_STRETCHDIB = 0x0F43;
constexpr std::uint32_t SRCCOPY = 0x00CC0020;
constexpr std::uint16_t DIB_RGB_COLORS = 0;

// A memory metafile under construction. Coordinates are 16-bit in the
// format: a value that does not fit raises EInvalidGraphic.
class WCL_API TMetafile {
public:
    void SetMapMode(std::int32_t mode);
    void SetWindowOrg(std::int32_t x, std::int32_t y);
    void SetWindowExt(std::int32_t x, std::int32_t y);
    // The whole bitmap stretched to dest, as a 24-bit device-independent
    // bitmap (META_STRETCHDIB, SRCCOPY).
    void StretchDraw(const TRect& dest, const TBitmap& bitmap);
    // The metafile: its 18-byte header, the records, and the end record.
    std::vector<std::uint8_t> Bytes() const;

private:
    void AddRecord(std::uint16_t function, std::span<const std::uint16_t> params);
    std::vector<std::uint16_t> words_;  // the records so far
    std::uint32_t maxRecord_ = 3;       // in words; the end record has 3
};

struct TMetafileHeader {
    std::uint16_t Type = 0;        // 1: in memory
    std::uint16_t HeaderSize = 0;  // in words: 9
    std::uint16_t Version = 0;     // 0x0300
    std::uint32_t Size = 0;        // the whole metafile, in words
    std::uint16_t NoObjects = 0;
    std::uint32_t MaxRecord = 0;  // the largest record, in words
    std::uint16_t NoParameters = 0;
};

struct TMetaRecord {
    std::uint16_t Function = 0;
    std::vector<std::uint16_t> Params;  // the record's words after its size and function
};

struct TMetafileContents {
    TMetafileHeader Header;
    std::vector<TMetaRecord> Records;  // the end record included
};

// Raises EInvalidGraphic for a metafile whose sizes do not add up.
WCL_API TMetafileContents ReadMetafile(std::span<const std::uint8_t> bytes);

}  // namespace wcl
