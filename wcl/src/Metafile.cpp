/*
 * Writes and reads a metafile made of 16-bit words. Each record is a 32-bit size in words (low
 * word first), then a function word, then parameter words. Records collect in words_, while
 * maxRecord_ tracks the largest size. Bytes puts a nine-word header in front, appends an end
 * record and writes every word little-endian. ReadMetafile parses such bytes back into header
 * fields and records, and rejects size mismatches and input whose last record is not META_EOF.
 */
#include <wcl/Metafile.h>

#include <algorithm>
#include <limits>

#include <wcl/Graphics.h>

namespace wcl {

namespace {

std::uint16_t Word16(std::int32_t v) {
    // Accepts only the int16 range and stores its two's complement bits: -1 becomes 0xFFFF, while
    // 40000 throws EInvalidGraphic.
    if (v < std::numeric_limits<std::int16_t>::min() || v > std::numeric_limits<std::int16_t>::max())
        throw EInvalidGraphic("Metafile coordinate out of range: " + std::to_string(v));
    return static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
}

constexpr std::uint32_t kHeaderWords = 9;

}  // namespace

void TMetafile::AddRecord(std::uint16_t function, std::span<const std::uint16_t> params) {
    // The size in words counts the three header words of the record: one parameter gives 4.
    std::uint32_t size = static_cast<std::uint32_t>(3 + params.size());
    words_.push_back(static_cast<std::uint16_t>(size & 0xFFFF));
    words_.push_back(static_cast<std::uint16_t>(size >> 16));
    words_.push_back(function);
    words_.insert(words_.end(), params.begin(), params.end());
    maxRecord_ = std::max(maxRecord_, size);
}

void TMetafile::SetMapMode(std::int32_t mode) {
    std::uint16_t params[] = {Word16(mode)};
    AddRecord(META_SETMAPMODE, params);
}

void TMetafile::SetWindowOrg(std::int32_t x, std::int32_t y) {
    // Parameters are stored y first, then x.
    std::uint16_t params[] = {Word16(y), Word16(x)};
    AddRecord(META_SETWINDOWORG, params);
}

void TMetafile::SetWindowExt(std::int32_t x, std::int32_t y) {
    std::uint16_t params[] = {Word16(y), Word16(x)};
    AddRecord(META_SETWINDOWEXT, params);
}

void TMetafile::StretchDraw(const TRect& dest, const TBitmap& bitmap) {
    if (bitmap.Empty()) throw EInvalidGraphic("Cannot draw an empty bitmap into a metafile");
    std::vector<std::uint16_t> params = {
        static_cast<std::uint16_t>(SRCCOPY & 0xFFFF), static_cast<std::uint16_t>(SRCCOPY >> 16), DIB_RGB_COLORS,
        Word16(bitmap.Height()), Word16(bitmap.Width()), 0, 0,
        Word16(dest.Height()), Word16(dest.Width()), Word16(dest.Top), Word16(dest.Left)};
    std::vector<std::uint8_t> dib = EncodeDib24(bitmap);  // rows padded to 4 bytes: an even size
    // Packs bytes into little-endian words. A trailing odd byte would be dropped, which the even
    // DIB size rules out.
    for (std::size_t i = 0; i + 1 < dib.size(); i += 2)
        params.push_back(static_cast<std::uint16_t>(dib[i] | (dib[i + 1] << 8)));
    AddRecord(META_STRETCHDIB, params);
}

std::vector<std::uint8_t> TMetafile::Bytes() const {
    std::vector<std::uint16_t> words;
    // The total counts the header, all records and the three-word end record. Example: one 4-word
    // record gives 9 + 4 + 3 = 16 words, or 32 bytes.
    std::uint32_t total = kHeaderWords + static_cast<std::uint32_t>(words_.size()) + 3;
    words.insert(words.end(), {1, static_cast<std::uint16_t>(kHeaderWords), 0x0300,
                               static_cast<std::uint16_t>(total & 0xFFFF), static_cast<std::uint16_t>(total >> 16), 0,
                               static_cast<std::uint16_t>(maxRecord_ & 0xFFFF),
                               static_cast<std::uint16_t>(maxRecord_ >> 16), 0});
    words.insert(words.end(), words_.begin(), words_.end());
    words.insert(words.end(), {3, 0, META_EOF});
    std::vector<std::uint8_t> bytes;
    bytes.reserve(words.size() * 2);
    for (std::uint16_t w : words) {
        bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    return bytes;
}

TMetafileContents ReadMetafile(std::span<const std::uint8_t> bytes) {
    auto word = [&](std::size_t index) {
        // Reads little-endian words. Each index is within bounds only after the length checks
        // below.
        return static_cast<std::uint16_t>(bytes[2 * index] | (bytes[2 * index + 1] << 8));
    };
    auto dword = [&](std::size_t index) { return word(index) | (static_cast<std::uint32_t>(word(index + 1)) << 16); };
    // The length must be even and hold at least the full header, so the header reads that follow
    // stay in range.
    if (bytes.size() % 2 != 0 || bytes.size() < 2 * kHeaderWords) throw EInvalidGraphic("Invalid metafile: too short");
    std::size_t count = bytes.size() / 2;
    TMetafileContents result;
    TMetafileHeader& h = result.Header;
    h.Type = word(0);
    h.HeaderSize = word(1);
    h.Version = word(2);
    h.Size = dword(3);
    h.NoObjects = word(5);
    h.MaxRecord = dword(6);
    h.NoParameters = word(8);
    if (h.HeaderSize != kHeaderWords) throw EInvalidGraphic("Invalid metafile: header size");
    // The declared size must equal the actual word count exactly.
    if (h.Size != count) throw EInvalidGraphic("Invalid metafile: size does not match");
    std::size_t at = kHeaderWords;
    while (at < count) {
        if (count - at < 3) throw EInvalidGraphic("Invalid metafile: truncated record");
        std::uint32_t size = dword(at);
        // Each record needs at least its three header words and must fit in the words left, so the
        // parameter loop stays in range.
        if (size < 3 || size > count - at) throw EInvalidGraphic("Invalid metafile: record size");
        if (size > h.MaxRecord) throw EInvalidGraphic("Invalid metafile: record larger than the largest");
        TMetaRecord record;
        record.Function = word(at + 2);
        for (std::size_t i = at + 3; i < at + size; ++i) record.Params.push_back(word(i));
        result.Records.push_back(std::move(record));
        at += size;
        // Reading stops at the first META_EOF record.
        if (result.Records.back().Function == META_EOF) break;
    }
    // Words left after the end record make at differ from count, so such input is rejected too.
    if (result.Records.empty() || result.Records.back().Function != META_EOF || at != count)
        throw EInvalidGraphic("Invalid metafile: no end record");
    return result;
}

}  // namespace wcl
