/*
 * Checks that MakeMonochrome turns bright pixels into grey, keeps dark ones and works in place.
 * One table of input and expected pixels serves the 32-bit and 24-bit tests; the 16-bit test has
 * packed values of its own. Each test fills a bitmap, converts it and compares the bytes,
 * including those that must stay untouched.
 */
#include "zksystem/BitmapUtils.h"

#include <gtest/gtest.h>

#include <cstring>

#include "plat/gdi.h"

namespace {

// Pixels as B, G, R bytes; the expected looks are BT.601 luma, raised to at
// least 128, as neutral grey.
struct Case {
    BYTE in[3];
    BYTE out[3];
};
// The grey is the luma stretched back to full range: Y 235 gives (235 - 16) * 1.164 = 254.9, cut
// to 254, and the minimum of 128 gives 130. The two entries at 18 and 17 pin the border between
// changed and kept pixels.
const Case kCases[] = {
    {{255, 255, 255}, {254, 254, 254}},  // Y 235
    {{200, 200, 200}, {199, 199, 199}},  // Y 187
    {{0, 0, 255}, {130, 130, 130}},      // red, Y 81: raised to 128
    {{18, 18, 18}, {130, 130, 130}},     // Y 31
    {{17, 17, 17}, {17, 17, 17}},        // Y 30 keeps its colour
    {{0, 0, 0}, {0, 0, 0}},
    {{40, 0, 5}, {40, 0, 5}},  // dark blue, Y 20
};
constexpr int kCount = int(sizeof kCases / sizeof kCases[0]);

TEST(BitmapUtilsTest, MakeMonochromeGreysBrightPixelsOf32BitBitmaps)
{
    BYTE bits[kCount * 4];
    for (int i = 0; i < kCount; ++i) {
        std::memcpy(bits + i * 4, kCases[i].in, 3);
        bits[i * 4 + 3] = 0x77;
    }
    HBITMAP bitmap = CreateBitmap(kCount, 1, 1, 32, bits);
    ASSERT_NE(bitmap, nullptr);
    // The conversion must keep the handle, since other holders of the bitmap would otherwise still
    // refer to the old one.
    HBITMAP same = bitmap;
    UBitmapUtils::MakeMonochrome(bitmap);
    EXPECT_EQ(bitmap, same);
    ASSERT_EQ(GetBitmapBits(bitmap, sizeof bits, bits), LONG(sizeof bits));
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(0, std::memcmp(bits + i * 4, kCases[i].out, 3));
        EXPECT_EQ(bits[i * 4 + 3], 0x77);  // the fourth byte is left alone
    }
    DeleteObject(bitmap);
}

TEST(BitmapUtilsTest, MakeMonochromeWorksOnPaddedRowsOf24BitSections)
{
    // Three pixels a row: rows of 9 bytes, padded by the DIB to 12.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 3;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* raw = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    BYTE* dib = static_cast<BYTE*>(raw);
    // The second row starts at byte 12, not 9. Only the first six table entries fit into the 3 x 2
    // picture.
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 3; ++x)
            std::memcpy(dib + row * 12 + x * 3, kCases[row * 3 + x].in, 3);
    std::memset(dib + 9, 0xEE, 3);  // padding
    UBitmapUtils::MakeMonochrome(bitmap);
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(0, std::memcmp(dib + row * 12 + x * 3, kCases[row * 3 + x].out, 3)) << row << "," << x;
    DeleteObject(bitmap);
}

TEST(BitmapUtilsTest, MakeMonochromePacks16BitPixelsAs565)
{
    const WORD in[4] = {0xFFFF, 0xF800, 0x0821, 0x0000};
    // The grey 130 becomes 16, 32, 16 in the 5, 6 and 5-bit fields, which packs to 0x8410. The
    // dark 0x0821 is below the limit and stays.
    const WORD out[4] = {0xFFDF, 0x8410, 0x0821, 0x0000};
    HBITMAP bitmap = CreateBitmap(2, 2, 1, 16, nullptr);
    ASSERT_EQ(SetBitmapBits(bitmap, sizeof in, in), LONG(sizeof in));
    UBitmapUtils::MakeMonochrome(bitmap);
    WORD got[4];
    ASSERT_EQ(GetBitmapBits(bitmap, sizeof got, got), LONG(sizeof got));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(got[i], out[i]) << i;
    DeleteObject(bitmap);
}

TEST(BitmapUtilsTest, MakeMonochromeLeavesOtherDepthsAndNullAlone)
{
    // Values on both sides of the middle show that bright bytes are not touched either when the
    // depth is unsupported; GetBytesPerPixel reports such a depth as 0.
    const BYTE in[4] = {0xFF, 0x80, 0x7F, 0x01};
    HBITMAP bitmap = CreateBitmap(4, 1, 1, 8, nullptr);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(SetBitmapBits(bitmap, sizeof in, in), LONG(sizeof in));
    UBitmapUtils::MakeMonochrome(bitmap);
    BYTE got[4];
    ASSERT_EQ(GetBitmapBits(bitmap, sizeof got, got), LONG(sizeof got));
    EXPECT_EQ(0, std::memcmp(got, in, sizeof in));
    DeleteObject(bitmap);
    EXPECT_EQ(UBitmapUtils::GetBytesPerPixel(8), 0);

    HBITMAP none = nullptr;
    UBitmapUtils::MakeMonochrome(none);
    EXPECT_EQ(none, nullptr);
}

}  // namespace
