/*
 * Tests the plain feeder, the feeder backed by a GDI DIB, and the bitmap copier. Color and
 * geometry are set first; GetBuffer then allocates on demand, and ResetBuffer lets the feeder
 * start over. The DIB tests compare the settings with what GDI itself reports about the bitmap,
 * including row order, color masks and padding.
 */
#include "zksystem/BitmapFeeder.h"

#include <gtest/gtest.h>

#include "zksystem/DcBitmap.h"

namespace {

TEST(BitmapFeederTest, DepthAndBufferSizeFollowTheFormatAndGeometry)
{
    // The size is the row in bytes, rounded up to a multiple of 4, times the height: 5 pixels of
    // 24 bits take 15 bytes, padded to 16, and two rows make 32.
    struct {
        EColorFormat color;
        int depth;
        USHORT width, height;
        ULONG size;
    } cases[] = {
        {kColorRgb555, 16, 100, 10, 2000}, {kColorRgb565, 16, 100, 10, 2000},
        {kColorRgb24, 24, 5, 2, 32},       // rows padded to 4 bytes
        {kColorRgb32, 32, 5, 2, 40},       {kColorYuy2, 32, 4, 4, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        CBitmapFeeder feeder;
        feeder.SetColor(c.color);
        feeder.SetBitmapWidth(c.width);
        feeder.SetBitmapHeight(c.height);
        EXPECT_EQ(feeder.GetColorDepth(), c.depth);
        EXPECT_EQ(feeder.GetBufferSize(), c.size);
    }
}

TEST(BitmapFeederTest, BufferIsMadeOnceAndOutlivesTheSetters)
{
    CBitmapFeeder feeder;
    EXPECT_EQ(feeder.GetColor(), kColorRgb32);
    EXPECT_EQ(feeder.GetBufferSize(), 0u);
    EXPECT_EQ(feeder.GetBuffer(), nullptr);  // nothing to hold
    feeder.SetColor(kColorRgb24);
    feeder.SetBitmapWidth(5);
    feeder.SetBitmapHeight(2);
    // An explicit size wins over the 32 bytes that the geometry would give.
    feeder.SetBufferSize(7);
    EXPECT_EQ(feeder.GetBufferSize(), 7u);
    BYTE* buffer = feeder.GetBuffer();
    ASSERT_NE(buffer, nullptr);
    buffer[6] = 0xAB;  // the explicit size is what was allocated
    // A geometry change after allocation must not move the buffer, as callers may hold the
    // pointer.
    feeder.SetBitmapWidth(50);
    EXPECT_EQ(feeder.GetBuffer(), buffer);
    feeder.ResetBuffer();
    EXPECT_EQ(feeder.GetBufferSize(), 7u);  // the plain feeder keeps it
    // Zero withdraws the explicit size, so the geometry counts again, with the width of 50 set
    // above.
    feeder.SetBufferSize(0);
    EXPECT_EQ(feeder.GetBufferSize(), 304u);  // 150-byte rows padded to 152
}

// The DIB a DC feeder builds, as GDI describes it.
DIBSECTION Describe(HBITMAP dib)
{
    DIBSECTION ds{};
    // GDI fills a whole DIBSECTION only for a DIB section; for other bitmaps it returns a smaller
    // size, which fails here.
    EXPECT_EQ(GetObjectA(dib, sizeof ds, &ds), int(sizeof ds));
    return ds;
}

TEST(DcBitmapFeederTest, SixteenBitDibsCarryTheMasksOfTheirFormat)
{
    struct {
        EColorFormat color;
        bool negative;
        DWORD red, green;
    } cases[] = {
        {kColorRgb565, false, 0xF800, 0x07E0},
        {kColorRgb565, true, 0xF800, 0x07E0},
        {kColorRgb555, false, 0x7C00, 0x03E0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.color);
        CDcBitmapFeeder feeder;
        feeder.SetColor(c.color);
        feeder.SetBitmapWidth(100);
        feeder.SetBitmapHeight(10);
        feeder.SetNegativeHeight(c.negative);
        EXPECT_EQ(feeder.GetBufferSize(), 2000u);
        // Asking for the bitmap does not create it; the GetBuffer call below does.
        EXPECT_EQ(feeder.GetBitmap(), nullptr);
        BYTE* bits = feeder.GetBuffer();
        ASSERT_NE(bits, nullptr);
        DIBSECTION ds = Describe(feeder.GetBitmap());
        // The buffer is the DIB's own pixel memory, not a copy, so bytes written there are what
        // GDI draws.
        EXPECT_EQ(ds.dsBm.bmBits, bits);
        EXPECT_EQ(ds.dsBmih.biWidth, 100);
        // A negative height is how a DIB states that its top row comes first.
        EXPECT_EQ(ds.dsBmih.biHeight, c.negative ? -10 : 10);
        EXPECT_EQ(ds.dsBmih.biBitCount, 16);
        // Plain BI_RGB at 16 bits means 5-5-5, so 5-6-5 can only be told apart by explicit masks.
        // The green mask shows the difference: 0x07E0 has six bits, 0x03E0 five.
        EXPECT_EQ(ds.dsBmih.biCompression, DWORD(BI_BITFIELDS));
        EXPECT_EQ(ds.dsBitfields[0], c.red);
        EXPECT_EQ(ds.dsBitfields[1], c.green);
        EXPECT_EQ(ds.dsBitfields[2], 0x001Fu);
        // The memory DC is made, the DIB is not selected into it.
        ASSERT_NE(feeder.GetDc(), nullptr);
        EXPECT_NE(GetCurrentObject(feeder.GetDc(), OBJ_BITMAP), feeder.GetBitmap());
        EXPECT_EQ(feeder.GetBuffer(), bits);
    }
}

TEST(DcBitmapFeederTest, OtherDepthsArePlainRgbAndResetClearsTheExplicitSize)
{
    CDcBitmapFeeder feeder;
    feeder.SetColor(kColorRgb24);
    feeder.SetBitmapWidth(5);
    feeder.SetBitmapHeight(2);
    feeder.SetBufferSize(64);
    EXPECT_EQ(feeder.GetBufferSize(), 64u);
    ASSERT_NE(feeder.GetBuffer(), nullptr);
    DIBSECTION ds = Describe(feeder.GetBitmap());
    EXPECT_EQ(ds.dsBmih.biBitCount, 24);
    EXPECT_EQ(ds.dsBmih.biCompression, DWORD(BI_RGB));
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 16);  // rows padded to 4 bytes
    // The DIB can be drawn into through the memory DC.
    HGDIOBJ old = SelectObject(feeder.GetDc(), feeder.GetBitmap());
    RECT all = {0, 0, 5, 2};
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    FillRect(feeder.GetDc(), &all, brush);
    DeleteObject(brush);
    // The old bitmap goes back in before ResetBuffer, because a bitmap should not be deleted while
    // selected into a DC.
    SelectObject(feeder.GetDc(), old);
    // Pixels are stored as blue, green, red, so byte 0 holds the 30 and byte 2 the 10 of RGB(10,
    // 20, 30).
    EXPECT_EQ(feeder.GetBuffer()[0], 30);
    EXPECT_EQ(feeder.GetBuffer()[2], 10);

    feeder.ResetBuffer();
    EXPECT_EQ(feeder.GetBitmap(), nullptr);
    EXPECT_EQ(feeder.GetDc(), nullptr);
    // The explicit 64 is gone: two rows of 16 bytes count again, unlike in the plain feeder, which
    // keeps its size.
    EXPECT_EQ(feeder.GetBufferSize(), 32u);
    EXPECT_NE(feeder.GetDesktopDc(), nullptr);

    CDcBitmapFeeder empty;
    EXPECT_EQ(empty.GetBuffer(), nullptr);  // zero size: no DIB
    EXPECT_EQ(empty.GetBitmap(), nullptr);
}

TEST(DcBitmapTest, CopiesASourceOnceInto32BitsOfEitherRowOrder)
{
    // A 3 x 2 source, top row red, bottom row blue.
    HBITMAP source = CreateBitmap(3, 2, 1, 32, nullptr);
    // Each value reads 0xRRGGBB, and SetBitmapBits takes the top row first.
    const DWORD pixels[6] = {0xFF0000, 0xFF0000, 0xFF0000, 0x0000FF, 0x0000FF, 0x0000FF};
    ASSERT_EQ(SetBitmapBits(source, sizeof pixels, pixels), LONG(sizeof pixels));
    for (int height : {2, -2}) {
        SCOPED_TRACE(height);
        CDcBitmap copy;
        EXPECT_EQ(copy.GetBuffer(), nullptr);
        // The sign of the height only chooses the row order of the copy; the source is the same
        // both times.
        copy.CopyBitmap(source, 3, height);
        const DWORD* bits = reinterpret_cast<const DWORD*>(copy.GetBuffer());
        ASSERT_NE(bits, nullptr);
        DIBSECTION ds = Describe(copy.GetBitmap());
        EXPECT_EQ(ds.dsBmih.biBitCount, 32);
        EXPECT_EQ(ds.dsBmih.biHeight, height);
        DWORD first = height > 0 ? 0x0000FF : 0xFF0000;  // the bottom row leads a bottom-up DIB
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(bits[i] & 0xFFFFFF, first);
            // The XOR swaps red and blue: 0x0000FF becomes 0xFF0000 and the reverse. The mask
            // leaves out the top byte, which carries no color.
            EXPECT_EQ(bits[3 + i] & 0xFFFFFF, first ^ 0xFF00FF);
        }
        EXPECT_NE(GetCurrentObject(copy.GetDc(), OBJ_BITMAP), copy.GetBitmap());  // deselected again

        // Its size differs from 3 by 2, so the copy made after ResetBuffer can be recognized by
        // its width of 4.
        HBITMAP other = CreateBitmap(4, 4, 1, 32, nullptr);
        copy.CopyBitmap(other, 4, 4);  // holds bits already: nothing
        EXPECT_EQ(reinterpret_cast<const DWORD*>(copy.GetBuffer()), bits);
        copy.ResetBuffer();
        EXPECT_EQ(copy.GetBuffer(), nullptr);
        copy.CopyBitmap(other, 4, 4);
        EXPECT_EQ(Describe(copy.GetBitmap()).dsBmih.biWidth, 4);
        DeleteObject(other);
    }
    DeleteObject(source);
}

}  // namespace
