#include <gtest/gtest.h>

#include <wcl/Bitmap.h>
#include <wcl/Graphics.h>
#include <wcl/Metafile.h>

using namespace wcl;

// The structure as the Windows metafile format documents it: an 18-byte
// header (type 1, 9 header words, version 0x300, sizes in 16-bit words),
// then records of size (32 bits, in words), function and parameters.
TEST(Metafile, PictureOfAStretchedBitmap) {
    TBitmap bitmap(3, 2);
    bitmap.SetPixel(0, 0, clRed);    // top-left
    bitmap.SetPixel(2, 1, clBlue);   // bottom-right
    TMetafile mf;
    mf.SetMapMode(MM_ANISOTROPIC);
    mf.SetWindowOrg(0, 0);
    mf.SetWindowExt(3, 2);
    mf.StretchDraw({0, 0, 3, 2}, bitmap);
    std::vector<std::uint8_t> bytes = mf.Bytes();

    TMetafileContents contents = ReadMetafile(bytes);
    const TMetafileHeader& h = contents.Header;
    EXPECT_EQ(h.Type, 1);
    EXPECT_EQ(h.HeaderSize, 9);
    EXPECT_EQ(h.Version, 0x0300);
    EXPECT_EQ(h.Size * 2, bytes.size());
    EXPECT_EQ(h.NoObjects, 0);

    ASSERT_EQ(contents.Records.size(), 5u);
    EXPECT_EQ(contents.Records[0].Function, META_SETMAPMODE);
    EXPECT_EQ(contents.Records[0].Params, (std::vector<std::uint16_t>{8}));
    EXPECT_EQ(contents.Records[1].Function, META_SETWINDOWORG);
    EXPECT_EQ(contents.Records[1].Params, (std::vector<std::uint16_t>{0, 0}));
    EXPECT_EQ(contents.Records[2].Function, META_SETWINDOWEXT);
    EXPECT_EQ(contents.Records[2].Params, (std::vector<std::uint16_t>{2, 3}));  // y first
    const TMetaRecord& dib = contents.Records[3];
    EXPECT_EQ(dib.Function, META_STRETCHDIB);
    // rop (low, high), usage, source height, width, y, x, dest height, width, y, x
    EXPECT_EQ(std::vector<std::uint16_t>(dib.Params.begin(), dib.Params.begin() + 11),
              (std::vector<std::uint16_t>{0x0020, 0x00CC, 0, 2, 3, 0, 0, 2, 3, 0, 0}));
    // The largest record is this one: 3 words of size and function, 11 parameters, the DIB.
    std::size_t dibBytes = 40 + 2 * 12;  // header, two rows of 9 bytes padded to 12
    EXPECT_EQ(dib.Params.size(), 11 + dibBytes / 2);
    EXPECT_EQ(h.MaxRecord, 3 + dib.Params.size());
    // The DIB header: 40 bytes, 3 x 2, one plane, 24 bits.
    EXPECT_EQ(dib.Params[11], 40);
    EXPECT_EQ(dib.Params[13], 3);
    EXPECT_EQ(dib.Params[15], 2);
    EXPECT_EQ(dib.Params[17], 1);
    EXPECT_EQ(dib.Params[18], 24);
    // Rows from the bottom up, blue-green-red: the first pixel is the bottom-left one (white),
    // the last of the first row the blue one; the second row starts with red.
    auto byteAt = [&](std::size_t i) {
        std::uint16_t w = dib.Params[11 + 20 + i / 2];
        return static_cast<std::uint8_t>(i % 2 ? w >> 8 : w & 0xFF);
    };
    EXPECT_EQ(byteAt(0), 0xFF);
    EXPECT_EQ(byteAt(6), 0xFF);  // blue of the blue pixel
    EXPECT_EQ(byteAt(7), 0x00);
    EXPECT_EQ(byteAt(8), 0x00);
    EXPECT_EQ(byteAt(12 + 2), 0xFF);  // red of the red pixel
    EXPECT_EQ(byteAt(12 + 0), 0x00);
    EXPECT_EQ(contents.Records[4].Function, META_EOF);
    EXPECT_TRUE(contents.Records[4].Params.empty());
}

TEST(Metafile, RefusesWhatTheFormatCannotHoldOrDoesNotAddUp) {
    TMetafile mf;
    EXPECT_THROW(mf.SetWindowExt(40000, 1), EInvalidGraphic);
    EXPECT_THROW(mf.StretchDraw({0, 0, 1, 1}, TBitmap()), EInvalidGraphic);
    std::vector<std::uint8_t> good = TMetafile().Bytes();
    EXPECT_EQ(good.size(), 18u + 6u);
    EXPECT_NO_THROW(ReadMetafile(good));
    auto broken = good;
    broken[6] = 99;  // size in the header
    EXPECT_THROW(ReadMetafile(broken), EInvalidGraphic);
    broken = good;
    broken[18] = 200;  // a record larger than the file
    EXPECT_THROW(ReadMetafile(broken), EInvalidGraphic);
    EXPECT_THROW(ReadMetafile(std::vector<std::uint8_t>(good.begin(), good.end() - 2)), EInvalidGraphic);
}
