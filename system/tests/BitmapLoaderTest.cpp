/*
 * Checks that the bitmap loaders turn picture files into exact 32-bit pixels and refuse damaged
 * input. The fixture writes generated or built-in file bytes into a temporary folder, a loader
 * reads them by path, and the tests compare size, colour format and pixels with what went in.
 * CDcBitmapLoader is held to a bottom-up DIB section whose bits it exposes directly, CBitmapLoader
 * to top-first copies and a negative height. The damage cases cut or patch copies of good files,
 * and the last test decodes a DIB straight from memory.
 */
#include "zksystem/BitmapLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "PictureFiles.h"
#include "TempFolder.h"
#include "plat/gdi/picture.h"

using namespace picture_files;

namespace {

// A pattern where every pixel differs; y = 0 is the top row.
TestRgb Pattern(int x, int y)
{
    // The factors keep each channel within a byte for the 5 x 3 pictures used here: at x = 4, y =
    // 2 the pixel is 170, 120, 100. Larger pictures could wrap.
    return TestRgb{uint8_t(10 + x * 40), uint8_t(20 + y * 50), uint8_t(200 - x * 15 - y * 20)};
}

// Keeps the top five bits and repeats their upper three below them, as widening a 5-bit channel to
// 8 bits does: 70 becomes 8 in five bits, then 64 | 2 = 66. Widen6 does the same with six bits: 70
// becomes 17, then 68 | 1 = 69.
uint8_t Widen5(uint8_t v) { return uint8_t(((v >> 3) << 3) | ((v >> 3) >> 2)); }
uint8_t Widen6(uint8_t v) { return uint8_t(((v >> 2) << 2) | ((v >> 2) >> 4)); }

// The pixel of a 32-bit top-first or bottom-up buffer.
TestRgb At(const BYTE* bits, int width, int height, bool bottomUp, int x, int y)
{
    // In a bottom-up buffer the top row is stored last: pixel (1, 0) of a 5 x 3 picture is at (2 *
    // 5 + 1) * 4 = 44. Pixels are stored as B, G, R, so red is p[2]. Rows of 32-bit pixels need no
    // padding.
    const BYTE* p = bits + (size_t(bottomUp ? height - 1 - y : y) * size_t(width) + size_t(x)) * 4;
    return TestRgb{p[2], p[1], p[0]};
}

class BitmapLoaderTest : public ::testing::Test {
protected:
    // Returns the full path, so a test can write a file and load it in one expression. Writing the
    // same name again replaces the earlier picture.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        mFolder.Write(name, bytes);
        return mFolder / name;
    }
    TempFolder mFolder;
};

// One file and the colour it must show at (x, y), with y = 0 the top row whatever the file's own
// row order.
struct DepthCase {
    const char* name;
    std::string file;
    std::function<TestRgb(int, int)> expected;
};

TEST_F(BitmapLoaderTest, FilesOfEveryDepthLoadToExactPixelsInTheDcBitmap)
{
    // A width of 5 forces row padding at each depth below 32 bits: 24-bit rows take 15 bytes
    // padded to 16, 1-bit rows one byte padded to 4. A loader that ignores padding shifts the rows
    // after the first.
    const int w = 5, h = 3;
    std::vector<TestRgb> palette2 = {{0, 0, 0}, {250, 240, 230}};
    std::vector<TestRgb> palette16;
    for (int i = 0; i < 16; ++i)
        palette16.push_back(TestRgb{uint8_t(i * 16), uint8_t(255 - i * 16), uint8_t(i * 3)});
    std::vector<TestRgb> palette256;
    for (int i = 0; i < 256; ++i)
        palette256.push_back(TestRgb{uint8_t(i), uint8_t(i ^ 0x5A), uint8_t(255 - i)});
    auto index2 = [](int x, int y) { return (x + y) % 2; };
    auto index16 = [](int x, int y) { return (x * 3 + y * 5) % 16; };
    // Runs past the palette and wraps once: at x = 4, y = 2 it is 148 + 142 = 290, which gives
    // index 34.
    auto index256 = [](int x, int y) { return (x * 37 + y * 71) % 256; };
    // The palette lambdas hold references to the palettes and index functions above, so those must
    // outlive this table.
    DepthCase cases[] = {
        {"1 bit", MakePaletteBmp(w, h, 1, palette2, index2), [&](int x, int y) { return palette2[size_t(index2(x, y))]; }},
        {"4 bits", MakePaletteBmp(w, h, 4, palette16, index16),
         [&](int x, int y) { return palette16[size_t(index16(x, y))]; }},
        {"8 bits", MakePaletteBmp(w, h, 8, palette256, index256),
         [&](int x, int y) { return palette256[size_t(index256(x, y))]; }},
        {"16 bits 555", MakeBmp(w, h, Layout::Rgb555, Pattern),
         [](int x, int y) {
             TestRgb c = Pattern(x, y);
             return TestRgb{Widen5(c.r), Widen5(c.g), Widen5(c.b)};
         }},
        {"16 bits 565 masks", MakeBmp(w, h, Layout::Rgb565Fields, Pattern),
         [](int x, int y) {
             TestRgb c = Pattern(x, y);
             // Green has six bits here and five in the 555 case, so the same source value 70 must
             // come back as 69 here and 66 there.
             return TestRgb{Widen5(c.r), Widen6(c.g), Widen5(c.b)};
         }},
        {"24 bits", MakeBmp(w, h, Layout::Rgb24, Pattern), Pattern},
        {"24 bits top-down", MakeBmp(w, h, Layout::Rgb24, Pattern, true), Pattern},
        {"32 bits", MakeBmp(w, h, Layout::Rgb32, Pattern), Pattern},
    };
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.name);
        CDcBitmapLoader loader;
        ASSERT_TRUE(loader.Load(Write("p.bmp", c.file).c_str()));
        EXPECT_EQ(loader.GetWidth(), w);
        EXPECT_EQ(loader.GetHeight(), h);
        EXPECT_EQ(loader.GetColor(), kColorRgb32);
        DIBSECTION ds{};
        // GetObjectA fills a whole DIBSECTION only for a DIB section, so the returned size also
        // proves what kind of bitmap this is.
        ASSERT_EQ(GetObjectA(loader.GetBitmap(), sizeof ds, &ds), int(sizeof ds));
        EXPECT_EQ(ds.dsBmih.biBitCount, 32);
        EXPECT_EQ(ds.dsBmih.biHeight, h);  // bottom-up
        // The data pointer is the section's own memory, so unlike CBitmapLoader's buffers it must
        // not be freed by the caller.
        ASSERT_EQ(loader.GetData(), ds.dsBm.bmBits);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                EXPECT_EQ(At(loader.GetData(), w, h, true, x, y), c.expected(x, y)) << x << "," << y;
    }
}

TEST_F(BitmapLoaderTest, PlainLoaderGivesTopFirstRowsOfItsOwnAndANegativeHeight)
{
    CBitmapLoader loader;
    ASSERT_TRUE(loader.Load(Write("p.bmp", MakeBmp(4, 3, Layout::Rgb24, Pattern)).c_str()));
    EXPECT_EQ(loader.GetWidth(), 4);
    EXPECT_EQ(loader.GetHeight(), -3);
    EXPECT_EQ(loader.GetColor(), kColorRgb32);
    // The array form matters: each buffer is handed over to the caller and released with delete[].
    std::unique_ptr<BYTE[]> data(loader.GetData());
    ASSERT_TRUE(data);
    std::unique_ptr<BYTE[]> again(loader.GetData());
    EXPECT_NE(data.get(), again.get());  // a new buffer each time, the caller's
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(data.get(), 4, 3, false, x, y), Pattern(x, y));

    // After Detach the loader reports itself as empty through all five getters, while the two
    // buffers fetched earlier stay with their unique_ptrs.
    loader.Detach();
    EXPECT_EQ(loader.GetBitmap(), nullptr);
    EXPECT_EQ(loader.GetWidth(), 0);
    EXPECT_EQ(loader.GetHeight(), 0);
    EXPECT_EQ(loader.GetColor(), kColorNone);
    EXPECT_EQ(loader.GetData(), nullptr);
}

TEST_F(BitmapLoaderTest, ALoadReplacesThePreviousPicture)
{
    CDcBitmapLoader loader;
    ASSERT_TRUE(loader.Load(Write("a.bmp", MakeBmp(4, 3, Layout::Rgb24, Pattern)).c_str()));
    ASSERT_TRUE(loader.Load(Write("b.bmp", MakeBmp(2, 2, Layout::Rgb32, [](int, int) {
                                       return TestRgb{1, 2, 3};
                                   })).c_str()));
    EXPECT_EQ(loader.GetWidth(), 2);
    EXPECT_EQ(loader.GetHeight(), 2);
    EXPECT_EQ(At(loader.GetData(), 2, 2, true, 1, 1), (TestRgb{1, 2, 3}));
    // A failed load also drops the picture held before it, so the loader ends up empty and not
    // with the old 2 x 2 bitmap.
    EXPECT_FALSE(loader.Load((mFolder / "missing.bmp").c_str()));
    EXPECT_EQ(loader.GetBitmap(), nullptr);
    EXPECT_EQ(loader.GetData(), nullptr);
    EXPECT_EQ(loader.GetWidth(), 0);
}

TEST_F(BitmapLoaderTest, JpegAndGifFilesDecode)
{
    CDcBitmapLoader jpeg;
    ASSERT_TRUE(jpeg.Load(Write("p.jpg", Bytes(kJpeg16x8, sizeof kJpeg16x8)).c_str()));
    EXPECT_EQ(jpeg.GetWidth(), 16);
    EXPECT_EQ(jpeg.GetHeight(), 8);
    for (int y = 0; y < 8; ++y) {
        // The picture changes from red to blue at x = 8. The columns next to that edge are left
        // out, and the three channel differences may add up to 12, because JPEG is lossy.
        for (int x : {0, 3, 12, 15}) {
            TestRgb c = At(jpeg.GetData(), 16, 8, true, x, y);
            TestRgb want = x < 8 ? TestRgb{255, 0, 0} : TestRgb{0, 0, 255};
            EXPECT_LE(std::abs(c.r - want.r) + std::abs(c.g - want.g) + std::abs(c.b - want.b), 12) << x << "," << y;
        }
    }

    CDcBitmapLoader gif;
    ASSERT_TRUE(gif.Load(Write("p.gif", Bytes(kGif5x3, sizeof kGif5x3)).c_str()));
    EXPECT_EQ(gif.GetWidth(), 5);
    EXPECT_EQ(gif.GetHeight(), 3);
    const TestRgb table[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {10, 20, 30}};
    const int indices[15] = {1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(At(gif.GetData(), 5, 3, true, x, y), table[indices[y * 5 + x]]) << x << "," << y;

    // An interlaced GIF of eight rows stores them in the order 0, 4, 2, 6, 1, 3, 5, 7. A decoder
    // that kept the stored order would show row 4 as row 1, with index 0 at x = 0 where 1 is
    // expected.
    CDcBitmapLoader interlaced;
    ASSERT_TRUE(interlaced.Load(Write("i.gif", Bytes(kGifInterlaced3x8, sizeof kGifInterlaced3x8)).c_str()));
    EXPECT_EQ(interlaced.GetHeight(), 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(At(interlaced.GetData(), 3, 8, true, x, y), table[(x + y) % 4]) << x << "," << y;
}

// The patch helpers take the string by value, so the good file stays intact for the next case. The
// offset must lie inside the string.
std::string WithByte(std::string s, size_t at, char value)
{
    s[at] = value;
    return s;
}

// BMP and GIF fields are little-endian, JPEG fields big-endian: the value 5 is written as 05 00 or
// as 00 05.
std::string With16(std::string s, size_t at, uint16_t value, bool bigEndian = false)
{
    s[at] = char(bigEndian ? value >> 8 : value & 0xFF);
    s[at + 1] = char(bigEndian ? value & 0xFF : value >> 8);
    return s;
}

std::string With32(std::string s, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        s[at + size_t(i)] = char((value >> (8 * i)) & 0xFF);
    return s;
}

TEST_F(BitmapLoaderTest, DamagedOrUnknownFilesAreRefused)
{
    std::string bmp = MakeBmp(5, 3, Layout::Rgb24, Pattern);  // 54-byte headers, rows of 16 bytes
    std::string pal = MakePaletteBmp(5, 3, 8, {{1, 2, 3}, {4, 5, 6}}, [](int, int) { return 1; });
    std::string jpeg = Bytes(kJpeg16x8, sizeof kJpeg16x8);
    std::string gif = Bytes(kGif5x3, sizeof kGif5x3);
    size_t sof = jpeg.find("\xFF\xC0");
    // Without this check a missing marker would make sof + 5 wrap round to a small offset and
    // patch the wrong bytes. In the frame header the height sits five bytes after the marker's
    // start and the width seven.
    ASSERT_NE(sof, std::string::npos);
    struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"unknown format", "hello, this is text"},
        {"bmp cut in the header", bmp.substr(0, 30)},
        {"bmp cut in the bits", bmp.substr(0, bmp.size() - 1)},
        {"bmp bits offset past the end", With32(bmp, 10, uint32_t(bmp.size()))},
        {"bmp bits offset inside the header", With32(bmp, 10, 20)},
        {"bmp width lies", With32(bmp, 18, 5000)},
        {"bmp height lies", With32(bmp, 22, 0x7FFFFFFF)},
        {"bmp negative width", With32(bmp, 18, 0xFFFFFFFB)},
        {"bmp zero height", With32(bmp, 22, 0)},
        {"bmp two planes", WithByte(bmp, 26, 2)},
        {"bmp 7 bits", WithByte(bmp, 28, 7)},
        {"bmp rle", With32(pal, 30, 1)},
        {"bmp header size lies", With32(bmp, 14, 0x10000)},
        {"bmp palette count lies", With32(pal, 46, 100000)},
        {"bmp palette longer than the file", With32(pal, 46, 256)},
        {"jpeg header only", jpeg.substr(0, 20)},
        {"jpeg cut in the data", jpeg.substr(0, jpeg.size() * 2 / 3)},
        {"jpeg size lies", With16(With16(jpeg, sof + 5, 0xFFFF, true), sof + 7, 0xFFFF, true)},
        {"jpeg zero width", With16(jpeg, sof + 7, 0, true)},
        {"gif header only", gif.substr(0, 10)},
        {"gif cut in the image", gif.substr(0, gif.size() - 6)},
        {"gif image outside the screen", WithByte(gif, 0x1F, 4)},
        {"gif screen and image sizes lie",
         With16(With16(With16(With16(gif, 6, 0xFFFF), 8, 0xFFFF), 0x1E, 0xFFFF), 0x20, 0xFFFF)},
        {"gif without an image", gif.substr(0, 0x19) + ";"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The name has no extension, so the contents alone decide the outcome.
        std::string path = Write("bad", c.bytes);
        CBitmapLoader plain;
        EXPECT_FALSE(plain.Load(path.c_str()));
        EXPECT_EQ(plain.GetBitmap(), nullptr);
        EXPECT_EQ(plain.GetData(), nullptr);
        CDcBitmapLoader dc;
        EXPECT_FALSE(dc.Load(path.c_str()));
        EXPECT_EQ(dc.GetBitmap(), nullptr);
        EXPECT_EQ(dc.GetData(), nullptr);
        EXPECT_EQ(dc.GetWidth(), 0);
        EXPECT_EQ(dc.GetHeight(), 0);
    }
    CBitmapLoader loader;
    EXPECT_FALSE(loader.Load((mFolder / "missing.bmp").c_str()));
    EXPECT_FALSE(loader.Load(mFolder.Dir().c_str()));  // a folder
}

TEST_F(BitmapLoaderTest, PackedDibsOfResourcesDecodeWithoutAFileHeader)
{
    std::string file = MakeBmp(3, 2, Layout::Rgb24, Pattern);
    // A packed DIB is a BMP file without its 14-byte file header. The caller owns the returned
    // bitmap and deletes it below.
    HBITMAP bitmap = PlatLoadPackedDib(file.data() + 14, DWORD(file.size() - 14));
    ASSERT_NE(bitmap, nullptr);
    BYTE bits[3 * 2 * 4];
    ASSERT_EQ(GetBitmapBits(bitmap, sizeof bits, bits), LONG(sizeof bits));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(At(bits, 3, 2, false, x, y), Pattern(x, y));
    DeleteObject(bitmap);
    // One byte less than the DIB needs is enough for a refusal.
    EXPECT_EQ(PlatLoadPackedDib(file.data() + 14, DWORD(file.size() - 15)), nullptr);

    CBitmapLoader loader;
    // A module that cannot be found and a number that has no picture both fail and leave the
    // loader empty.
    EXPECT_FALSE(loader.Load("no-such-module.so", 1));
    EXPECT_FALSE(loader.Load(nullptr, 4242));
    EXPECT_EQ(loader.GetBitmap(), nullptr);
}

}  // namespace
