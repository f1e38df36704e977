/*
 * Keeps a picture as a row-major array of 24-bit colours, red in the low byte and blue in bits
 * 16..23. It turns BMP files into that form and turns that form back into a DIB with a 40-byte
 * header. Loading picks PNG or BMP by the bytes, decodes into a separate bitmap and takes only its
 * size and pixels, so the target's transparency settings and canvas stay as they were. Each change
 * to size, pixels or the whole picture ends in Changed, which calls OnChange when one is set.
 */
#include <wcl/Bitmap.h>

#include <fstream>
#include <iterator>

#include <wcl/Exception.h>
#include <wcl/Graphics.h>
#include <wcl/Png.h>
#include <wcl/RasterCanvas.h>
#include <wcl/RegularFile.h>
#include <wcl/Resources.h>

namespace wcl {

namespace {

// The colour of pixels that SetSize adds; all three channels are full, so the value is white
// whatever the channel order.
constexpr std::uint32_t kWhite = 0xFFFFFF;

// Little-endian reads through span indexing, which checks no bounds; callers must first make sure
// the bytes reach that far.
std::uint32_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// Every decode failure becomes EInvalidGraphic, and its message starts with "Invalid bitmap: ".
[[noreturn]] void BadBitmap(const char* why) { throw EInvalidGraphic(std::string("Invalid bitmap: ") + why); }

// The value of a channel under a bit mask, scaled to 0..255.
std::uint32_t Channel(std::uint32_t pixel, std::uint32_t mask) {
    // A zero mask gives 0 and also keeps the loop below from running forever. Example: mask
    // 0x0000F800 gives shift 11 and max 31, so a field of 16 scales to 16*255/31 = 131.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    std::uint32_t max = mask >> shift;
    return ((pixel & mask) >> shift) * 255 / max;
}

}  // namespace

TBitmap::TBitmap() = default;

// Goes through SetSize, so the size limits apply and all pixels start white.
TBitmap::TBitmap(std::int32_t width, std::int32_t height) { SetSize(width, height); }

// Copies the pixels and the transparency settings but not other's canvas or OnChange, so the copy
// makes its own canvas on first use.
TBitmap::TBitmap(const TBitmap& other)
    : Transparent(other.Transparent),
      TransparentMode(other.TransparentMode),
      width_(other.width_),
      height_(other.height_),
      pixels_(other.pixels_),
      transparentColor_(other.transparentColor_) {}

// Keeps this bitmap's own canvas and OnChange and then reports the change through them.
// Self-assignment returns at once, without calling Changed.
TBitmap& TBitmap::operator=(const TBitmap& other) {
    if (this == &other) return *this;
    width_ = other.width_;
    height_ = other.height_;
    pixels_ = other.pixels_;
    Transparent = other.Transparent;
    TransparentMode = other.TransparentMode;
    transparentColor_ = other.transparentColor_;
    Changed();
    return *this;
}

TBitmap::~TBitmap() = default;

// A width or height of zero is allowed, which gives an empty picture. Resizing keeps the top-left
// overlap and fills the rest with white. Example: going from 4×3 to 2×5 copies rows 0..2 at
// columns 0..1 and leaves rows 3..4 white. The same size returns without calling Changed.
void TBitmap::SetSize(std::int32_t width, std::int32_t height) {
    if (width < 0 || height < 0 || width > MaxSide || height > MaxSide ||
        static_cast<std::int64_t>(width) * height > MaxPixels)
        throw EInvalidGraphic("Invalid bitmap size " + std::to_string(width) + " x " + std::to_string(height));
    if (width == width_ && height == height_) return;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), kWhite);
    for (std::int32_t y = 0; y < std::min(height, height_); ++y)
        for (std::int32_t x = 0; x < std::min(width, width_); ++x)
            pixels[static_cast<std::size_t>(y) * width + x] = pixels_[static_cast<std::size_t>(y) * width_ + x];
    pixels_ = std::move(pixels);
    width_ = width;
    height_ = height;
    Changed();
}

// A point outside the picture answers clNone instead of raising an error.
TColor TBitmap::Pixel(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return clNone;
    return static_cast<TColor>(pixels_[static_cast<std::size_t>(y) * width_ + x]);
}

void TBitmap::SetPixel(std::int32_t x, std::int32_t y, TColor color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    // The colour goes through ColorToRGB and keeps only its low 24 bits. A point outside the
    // picture changes nothing and does not call Changed.
    pixels_[static_cast<std::size_t>(y) * width_ + x] = static_cast<std::uint32_t>(ColorToRGB(color)) & 0xFFFFFF;
    Changed();
}

void TBitmap::Fill(TColor color) {
    std::fill(pixels_.begin(), pixels_.end(), static_cast<std::uint32_t>(ColorToRGB(color)) & 0xFFFFFF);
    Changed();
}

TCanvas& TBitmap::Canvas() { return RasterCanvas(); }

TRasterCanvas& TBitmap::RasterCanvas() {
    if (!canvas_) canvas_ = std::make_unique<TRasterCanvas>(*this);
    return *canvas_;
}

// In tmFixed the colour set last is used. Otherwise the bottom-left pixel is used (x 0, y
// height-1), and a picture with no pixels gives clNone.
TColor TBitmap::TransparentColor() const {
    if (TransparentMode == tmFixed) return transparentColor_;
    if (Empty()) return clNone;
    return Pixel(0, height_ - 1);
}

// Setting a colour also switches the mode to tmFixed, so the colour takes effect at once.
void TBitmap::SetTransparentColor(TColor color) {
    transparentColor_ = color;
    TransparentMode = tmFixed;
}

void TBitmap::Changed() {
    if (OnChange) OnChange();
}

// The decode finishes before any field is written, so bytes that fail to decode raise an error and
// leave this bitmap unchanged.
void TBitmap::LoadFromBytes(std::span<const std::uint8_t> bytes) {
    TBitmap loaded = IsPng(bytes) ? DecodePng(bytes) : DecodeBmp(bytes);
    width_ = loaded.width_;
    height_ = loaded.height_;
    pixels_ = std::move(loaded.pixels_);
    Changed();
}

void TBitmap::LoadFromFile(const std::string& fileName) {
    std::string bytes = ReadRegularFile(fileName);
    // The whole file is read as a string, and its characters are reinterpreted as bytes.
    LoadFromBytes(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

void TBitmap::LoadFromResourceName(const void* module, std::string_view name) {
    HModule found = FindModule(module);
    // A missing module and a missing bitmap raise the same EResNotFound message.
    if (!found) throw EResNotFound("Resource " + std::string(name) + " not found");
    auto bytes = found->FindBitmap(name);
    if (!bytes) throw EResNotFound("Resource " + std::string(name) + " not found");
    LoadFromBytes(*bytes);
}

void TBitmap::SaveToPngFile(const std::string& fileName) const { WritePngFile(*this, fileName); }

TBitmap DecodeBmp(std::span<const std::uint8_t> bytes) {
    // The 14-byte file header plus a 40-byte info header must be present, so the fixed reads up to
    // offset 53 stay inside the bytes.
    if (bytes.size() < 14 + 40 || bytes[0] != 'B' || bytes[1] != 'M') BadBitmap("not a BMP file");
    std::uint32_t dataOffset = Le32(bytes, 10);
    std::uint32_t headerSize = Le32(bytes, 14);
    if (headerSize != 40 && headerSize != 108 && headerSize != 124) BadBitmap("unsupported header");
    if (14 + static_cast<std::uint64_t>(headerSize) > bytes.size()) BadBitmap("truncated header");
    auto width = static_cast<std::int32_t>(Le32(bytes, 18));
    auto rawHeight = static_cast<std::int32_t>(Le32(bytes, 22));
    std::uint32_t bits = Le16(bytes, 28);
    std::uint32_t compression = Le32(bytes, 30);
    std::uint32_t colorsUsed = Le32(bytes, 46);
    // A negative height means the rows run top-down. INT32_MIN is rejected because negating it
    // would overflow.
    bool topDown = rawHeight < 0;
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) BadBitmap("bad size");
    std::int32_t height = topDown ? -rawHeight : rawHeight;
    if (width > TBitmap::MaxSide || height > TBitmap::MaxSide ||
        static_cast<std::int64_t>(width) * height > TBitmap::MaxPixels)
        BadBitmap("too large");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) BadBitmap("unsupported bit count");
    bool bitfields = compression == 3;
    // Only BI_RGB is read, plus bitfields at 32 bits; every other compression raises an error.
    if (compression != 0 && !(bitfields && bits == 32)) BadBitmap("compressed bitmaps are not supported");

    // These are the channel masks of plain 32-bit data, whose Le32 value reads 0xXXRRGGBB;
    // masks[0] is red, and red lands in the low byte.
    std::uint32_t masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    std::size_t paletteAt = 14 + headerSize;
    if (bitfields) {
        // The masks follow a 40-byte header; the larger headers hold them.
        std::size_t at = headerSize == 40 ? paletteAt : 14 + 40;
        if (at + 12 > bytes.size()) BadBitmap("truncated masks");
        for (int i = 0; i < 3; ++i) masks[i] = Le32(bytes, at + 4 * static_cast<std::size_t>(i));
        if (headerSize == 40) paletteAt += 12;
    }
    std::vector<std::uint32_t> palette;
    if (bits <= 8) {
        // A colour count of 0 means the full 2^bits entries. Each entry is B, G, R and a spare
        // byte, and it is stored with red in the low byte.
        std::uint32_t count = colorsUsed ? colorsUsed : (1u << bits);
        if (count > (1u << bits)) BadBitmap("bad palette size");
        if (paletteAt + 4ull * count > bytes.size()) BadBitmap("truncated palette");
        for (std::uint32_t i = 0; i < count; ++i) {
            std::size_t at = paletteAt + 4ull * i;
            palette.push_back(static_cast<std::uint32_t>(bytes[at + 2] | (bytes[at + 1] << 8) | (bytes[at] << 16)));
        }
    }
    // Rows are padded to 4 bytes; for example, width 5 at 24 bits uses 15 bytes and takes a
    // 16-byte stride. The check runs in 64 bits, and dataOffset is tested first so that the
    // subtraction cannot wrap.
    std::uint64_t stride = ((static_cast<std::uint64_t>(width) * bits + 31) / 32) * 4;
    if (dataOffset > bytes.size() || stride * static_cast<std::uint64_t>(height) > bytes.size() - dataOffset)
        BadBitmap("truncated pixel data");

    TBitmap bitmap(width, height);
    auto pixels = bitmap.Pixels();
    for (std::int32_t row = 0; row < height; ++row) {
        std::size_t at = dataOffset + static_cast<std::size_t>(stride) * static_cast<std::size_t>(row);
        // A bottom-up file stores the last row first, so file row 0 goes to y height-1.
        std::int32_t y = topDown ? row : height - 1 - row;
        std::uint32_t* out = pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint32_t value;
            if (bits == 24) {
                std::size_t p = at + 3ull * static_cast<std::size_t>(x);
                value = static_cast<std::uint32_t>(bytes[p + 2] | (bytes[p + 1] << 8) | (bytes[p] << 16));
            } else if (bits == 32) {
                std::uint32_t raw = Le32(bytes, at + 4ull * static_cast<std::size_t>(x));
                value = Channel(raw, masks[0]) | (Channel(raw, masks[1]) << 8) | (Channel(raw, masks[2]) << 16);
            } else {
                // Indices are packed with the most significant bits first. Example at 4 bits, x=3:
                // bitIndex 12 reads byte at+1 with shift 0, which is the low nibble. An index that
                // a short palette lacks raises an error.
                std::size_t bitIndex = static_cast<std::size_t>(x) * bits;
                std::uint32_t byte = bytes[at + bitIndex / 8];
                std::uint32_t index = (byte >> (8 - bits - bitIndex % 8)) & ((1u << bits) - 1);
                if (index >= palette.size()) BadBitmap("colour index outside the palette");
                value = palette[index];
            }
            out[x] = value;
        }
    }
    return bitmap;
}

// Writes a 40-byte BITMAPINFOHEADER and then the pixels, without the 14-byte file header. The
// sizes are computed in 32-bit arithmetic.
std::vector<std::uint8_t> EncodeDib24(const TBitmap& bitmap) {
    std::uint32_t width = static_cast<std::uint32_t>(bitmap.Width());
    std::uint32_t height = static_cast<std::uint32_t>(bitmap.Height());
    std::uint32_t stride = ((width * 24 + 31) / 32) * 4;
    std::uint32_t imageSize = stride * height;
    std::vector<std::uint8_t> out;
    out.reserve(40 + imageSize);
    auto put16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put32(40);
    put32(width);
    put32(height);  // positive: rows from the bottom up
    put16(1);       // planes
    put16(24);      // bits a pixel
    put32(0);       // BI_RGB
    put32(imageSize);
    put32(3780);  // 96 pixels an inch, in pixels a metre
    put32(3780);
    // A colours-used value of 0 and a colours-important value of 0; at 24 bits no palette follows.
    put32(0);
    put32(0);
    for (std::uint32_t row = 0; row < height; ++row) {
        std::int32_t y = static_cast<std::int32_t>(height - 1 - row);
        for (std::uint32_t x = 0; x < width; ++x) {
            auto c = static_cast<std::uint32_t>(bitmap.Pixel(static_cast<std::int32_t>(x), y));
            out.push_back(static_cast<std::uint8_t>(c >> 16));  // blue
            out.push_back(static_cast<std::uint8_t>(c >> 8));   // green
            out.push_back(static_cast<std::uint8_t>(c));        // red
        }
        // Pads each row with zeros up to the stride; for example, width 5 gets 15 colour bytes and
        // 1 zero.
        for (std::uint32_t pad = width * 3; pad < stride; ++pad) out.push_back(0);
    }
    return out;
}

}  // namespace wcl
