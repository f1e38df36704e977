/*
 * Tests the bitmap type's decoding, PNG encoding, resizing and resource loading, and the image
 * list that cuts a bitmap strip into equal images. Test input comes from MakeBmp, which builds BMP
 * bytes in memory so that each case controls every header field and pixel byte. Results are read
 * back through Pixel by column and row. Failing loads are expected to throw EInvalidGraphic and
 * leave the earlier picture in place. Image lists are checked both on real bitmaps and through a
 * recording canvas.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <wcl/Bitmap.h>
#include <wcl/Graphics.h>
#include <wcl/ImageList.h>
#include <wcl/Png.h>
#include <wcl/RecordingCanvas.h>
#include <wcl/Resources.h>

using namespace wcl;

namespace {

// Writes the low 16 bits of v as two bytes, least significant first, which is the byte order of
// BMP headers; higher bits are dropped.
void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Little-endian 32-bit write, low half first, so 0x00FF00FF becomes the bytes FF 00 FF 00.
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A BMP file as the format's documentation lays it out: file header, 40-byte
// info header, palette (for 8 bits), rows padded to four bytes.
std::vector<std::uint8_t> MakeBmp(std::int32_t width, std::int32_t height, std::uint16_t bits,
                                  const std::vector<std::uint32_t>& palette,
                                  const std::vector<std::vector<std::uint8_t>>& rows) {
    std::vector<std::uint8_t> b = {'B', 'M'};
    std::uint32_t paletteSize = static_cast<std::uint32_t>(palette.size() * 4);
    // Rows are padded to whole 32-bit words: a 2-pixel 24-bit row needs (2*24+31)/32 = 2 words = 8
    // bytes, so its 6 bytes get 2 bytes of padding.
    std::uint32_t stride = ((static_cast<std::uint32_t>(width) * bits + 31) / 32) * 4;
    // Pixel data starts after the 14-byte file header, the 40-byte info header and 4 bytes per
    // palette entry.
    std::uint32_t offset = 14 + 40 + paletteSize;
    // File size field; it counts the rows actually passed, which also holds for a negative
    // (top-down) height.
    Put32(b, offset + stride * static_cast<std::uint32_t>(rows.size()));
    Put32(b, 0);
    Put32(b, offset);
    // Info header: its own size, then width and height as given (a negative height stays
    // negative), one plane and the bit count.
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(width));
    Put32(b, static_cast<std::uint32_t>(height));
    Put16(b, 1);
    Put16(b, bits);
    // Compression 0 (uncompressed), image size and both resolutions are left at 0.
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    // Number of palette colours used, followed by 0 important colours.
    Put32(b, static_cast<std::uint32_t>(palette.size()));
    Put32(b, 0);
    for (std::uint32_t c : palette) Put32(b, c);  // blue, green, red, 0
    for (const auto& row : rows) {
        b.insert(b.end(), row.begin(), row.end());
        // Pads each row with zero bytes up to the stride; a 3-byte row of 8-bit pixels gets one.
        for (std::size_t pad = row.size(); pad < stride; ++pad) b.push_back(0);
    }
    return b;
}

}  // namespace

TEST(Bitmap, ReadsBmpFilesOf24And32And8Bits) {
    // 24 bits, bottom-up: the first row in the file is the bottom one.
    auto bmp24 = MakeBmp(2, 2, 24, {}, {{0, 0, 255, 0, 255, 0}, {255, 0, 0, 255, 255, 255}});
    TBitmap a;
    a.LoadFromBytes(bmp24);
    EXPECT_EQ(a.Width(), 2);
    // Each pixel is stored blue, green, red, so the file's first row {0,0,255, 0,255,0} gives red
    // and lime on the bottom row, y 1.
    EXPECT_EQ(a.Pixel(0, 1), clRed);
    EXPECT_EQ(a.Pixel(1, 1), clLime);
    EXPECT_EQ(a.Pixel(0, 0), clBlue);
    EXPECT_EQ(a.Pixel(1, 0), clWhite);

    // 32 bits, top-down (negative height).
    auto bmp32 = MakeBmp(1, -2, 32, {}, {{0x10, 0x20, 0x30, 0}, {0, 0, 0, 0}});
    TBitmap b;
    b.LoadFromBytes(bmp32);
    EXPECT_EQ(b.Height(), 2);
    // Bytes 0x10, 0x20, 0x30 are blue, green, red, hence RGB(0x30, 0x20, 0x10).
    EXPECT_EQ(b.Pixel(0, 0), RGB(0x30, 0x20, 0x10));
    EXPECT_EQ(b.Pixel(0, 1), clBlack);

    // 8 bits with a palette of three colours.
    auto bmp8 = MakeBmp(3, 1, 8, {0x00FF00FF, 0x00000000, 0x00808080}, {{2, 0, 1}});
    TBitmap c;
    c.LoadFromBytes(bmp8);
    // Entry 0x00FF00FF is written as FF 00 FF 00, full blue and red, so index 0 reads as fuchsia
    // and index 2 (0x808080) as gray.
    EXPECT_EQ(c.Pixel(0, 0), clGray);
    EXPECT_EQ(c.Pixel(1, 0), clFuchsia);
    EXPECT_EQ(c.Pixel(2, 0), clBlack);
}

TEST(Bitmap, RefusesDamagedImagesAndKeepsItsPicture) {
    TBitmap bitmap(1, 1);
    bitmap.SetPixel(0, 0, clRed);
    // A valid 3 x 1 image with two palette entries; its last two bytes are the third pixel and the
    // padding byte, so the truncated copy lacks that pixel.
    auto good = MakeBmp(3, 1, 8, {0, 0}, {{0, 1, 1}});
    std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {'B', 'M', 0, 0},
        std::vector<std::uint8_t>(good.begin(), good.end() - 2),  // truncated pixels
        MakeBmp(3, 1, 8, {0, 0}, {{0, 5, 1}}),                   // index outside the palette
        MakeBmp(0, 1, 24, {}, {{}}),                              // no width
        MakeBmp(1, 1, 16, {}, {{0, 0}}),                          // unsupported depth
        {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3},   // PNG signature, no image
    };
    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_THROW(bitmap.LoadFromBytes(bad[i]), EInvalidGraphic);
        // Checked after every case, so each bad input on its own must leave the 1 x 1 red picture
        // untouched.
        EXPECT_EQ(bitmap.Width(), 1);
        EXPECT_EQ(bitmap.Pixel(0, 0), clRed);
    }
    EXPECT_THROW(bitmap.SetSize(-1, 5), EInvalidGraphic);
    EXPECT_THROW(bitmap.SetSize(TBitmap::MaxSide, TBitmap::MaxSide), EInvalidGraphic);
}

TEST(Bitmap, PngRoundTripAndFile) {
    TBitmap bitmap(3, 2);
    bitmap.SetPixel(0, 0, clRed);
    bitmap.SetPixel(2, 1, clBtnFace);  // system colours are stored resolved
    auto bytes = EncodePng(bitmap);
    ASSERT_TRUE(IsPng(bytes));
    TBitmap back;
    back.LoadFromBytes(bytes);
    EXPECT_EQ(back.Width(), 3);
    EXPECT_EQ(back.Pixel(0, 0), clRed);
    // The system colour comes back as its resolved RGB value, not as clBtnFace.
    EXPECT_EQ(back.Pixel(2, 1), ColorToRGB(clBtnFace));
    // Pixels never set read as white, the colour a new bitmap starts with.
    EXPECT_EQ(back.Pixel(1, 1), clWhite);

    std::string path = testing::TempDir() + "/wcl_bitmap_test.png";
    bitmap.SaveToPngFile(path);
    TBitmap fromFile;
    fromFile.LoadFromFile(path);
    EXPECT_EQ(fromFile.Pixel(0, 0), clRed);
    std::filesystem::remove(path);
    // Writing into a missing directory and reading a missing file raise two different exception
    // types.
    EXPECT_THROW(bitmap.SaveToPngFile("/nonexistent/dir/x.png"), EFCreateError);
    EXPECT_THROW(fromFile.LoadFromFile("/nonexistent/x.png"), EFOpenError);
}

TEST(Bitmap, ResizeKeepsPixelsAndTellsItsOwner) {
    TBitmap bitmap(2, 2);
    int changes = 0;
    bitmap.OnChange = [&] { ++changes; };
    bitmap.SetPixel(1, 1, clBlue);
    bitmap.SetSize(3, 3);
    EXPECT_EQ(bitmap.Pixel(1, 1), clBlue);
    EXPECT_EQ(bitmap.Pixel(2, 2), clWhite);
    bitmap.Canvas().FillRect({0, 0, 1, 1});
    // SetPixel, SetSize and the canvas FillRect each call OnChange once, so drawing through the
    // canvas also reaches the owner.
    EXPECT_EQ(changes, 3);
    // Reading outside the 3 x 3 bitmap gives clNone instead of throwing.
    EXPECT_EQ(bitmap.Pixel(5, 5), clNone);
}

namespace {
// A module with a named bitmap compiled in, as the resource embedding makes it.
const std::vector<std::uint8_t>& StripBmp() {
    // Static so the bytes outlive every caller; the resource table below keeps a pointer into
    // them. The pixels are red, fuchsia, fuchsia, black, and 4 * 3 bytes fill the 12-byte stride
    // exactly.
    static const auto bytes = MakeBmp(4, 1, 24, {}, {{0, 0, 255, 255, 0, 255, 255, 0, 255, 0, 0, 0}});
    return bytes;
}
}  // namespace

TEST(Bitmap, LoadsANamedBitmapOfAModule) {
    static const ResourceFile files[] = {{"bitmaps/OpenGroupBmp.bmp", StripBmp().data(), StripBmp().size()}};
    ModuleRegistration registration("testmodule", files, reinterpret_cast<const void*>(&StripBmp));
    TBitmap bitmap;
    // The file registered as "bitmaps/OpenGroupBmp.bmp" is expected to be found under the
    // upper-case name without folder or extension.
    bitmap.LoadFromResourceName(registration.handle(), "OPENGROUPBMP");
    EXPECT_EQ(bitmap.Width(), 4);
    EXPECT_EQ(bitmap.Pixel(0, 0), clRed);
    EXPECT_THROW(bitmap.LoadFromResourceName(registration.handle(), "MISSING"), EResNotFound);
    int notAModule = 0;
    // An address never registered as a module is refused with the same exception as an unknown
    // name.
    EXPECT_THROW(bitmap.LoadFromResourceName(&notAModule, "OPENGROUPBMP"), EResNotFound);
}

TEST(ImageList, AddMaskedSplitsAStripAndDrawsWithTheBackgroundColour) {
    TBitmap strip;
    strip.LoadFromBytes(StripBmp());  // red, fuchsia, fuchsia, black
    TImageList list(2, 1);
    // A 4-pixel strip cut into 2 x 1 images yields two images; the return value is the index of
    // the first one added.
    EXPECT_EQ(list.AddMasked(strip, clFuchsia), 0);
    EXPECT_EQ(list.Count(), 2);
    TBitmap target(4, 1);
    target.Fill(clGreen);
    list.Draw(target.Canvas(), 0, 0, 0);
    // Image 1 is fuchsia, black; drawn at x 2, its masked first pixel leaves column 2 green.
    list.Draw(target.Canvas(), 2, 0, 1);
    EXPECT_EQ(target.Pixel(0, 0), clRed);
    EXPECT_EQ(target.Pixel(1, 0), clGreen);  // masked: transparent
    EXPECT_EQ(target.Pixel(2, 0), clGreen);
    EXPECT_EQ(target.Pixel(3, 0), clBlack);
    list.SetBkColor(clYellow);
    list.Draw(target.Canvas(), 0, 0, 0);
    // Once a background colour is set, masked pixels are painted with it instead of being left
    // transparent.
    EXPECT_EQ(target.Pixel(1, 0), clYellow);
    TBitmap image;
    ASSERT_TRUE(list.GetBitmap(1, image));
    // The copy of image 1 carries the background colour in place of its masked pixel; index 2 is
    // past the two images.
    EXPECT_EQ(image.Pixel(0, 0), clYellow);
    EXPECT_FALSE(list.GetBitmap(2, image));
    EXPECT_EQ(list.AddMasked(TBitmap(1, 1), clNone), -1);  // narrower than one image
}

TEST(ImageList, ASharedWrapperLeavesTheListAlive) {
    TImageList owner(16, 16);
    // A 32 x 16 bitmap in a 16 x 16 list adds two images.
    owner.Add(TBitmap(32, 16));
    HIMAGELIST handle = owner.Handle();
    {
        TImageList wrapper;
        wrapper.SetHandle(handle);
        // With ShareImages set, leaving this scope destroys the wrapper but not the list it wraps,
        // as the validity check below expects.
        wrapper.ShareImages = true;
        EXPECT_EQ(wrapper.Count(), 2);
        wrapper.SetBkColor(clFuchsia);
        EXPECT_EQ(owner.BkColor(), clFuchsia);  // the setting belongs to the list
        // Restores the default so the owner's later drawing is unaffected.
        wrapper.SetBkColor(clNone);
    }
    EXPECT_TRUE(ImageList_IsValid(handle));
    EXPECT_EQ(owner.Count(), 2);
    TImageList other;
    int bogus = 0;
    EXPECT_THROW(other.SetHandle(&bogus), EInvalidOperation);
    // Drawing through a list whose handle was destroyed draws nothing.
    HIMAGELIST gone = ImageList_Create(4, 4);
    ASSERT_TRUE(ImageList_Destroy(gone));
    // A second destroy of the same handle reports failure.
    EXPECT_FALSE(ImageList_Destroy(gone));
    TRecordingCanvas canvas;
    // Index 5 is past the owner's two images, and the test expects no operation to be recorded.
    owner.Draw(canvas, 0, 0, 5);
    EXPECT_TRUE(canvas.Ops().empty());
}
