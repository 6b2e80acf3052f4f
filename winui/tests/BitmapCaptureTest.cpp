// Frames turned into 32-bit bitmaps: colours, row order and sizes.
#include "zkwinui/BitmapCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

// The bitmap's pixels, top row first, as 0x00RRGGBB.
std::vector<DWORD> Pixels(CBitmap& bitmap)
{
    // The size comes from the bitmap itself. At 32 bits a row needs no padding, so width times
    // height times 4 bytes covers the whole picture.
    BITMAP info{};
    bitmap.GetBitmap(&info);
    EXPECT_EQ(32, info.bmBitsPixel);
    std::vector<DWORD> pixels(static_cast<size_t>(info.bmWidth) * info.bmHeight);
    bitmap.GetBitmapBits(static_cast<DWORD>(pixels.size() * 4), pixels.data());
    // The top byte is not a colour and is masked out, so its content cannot affect a comparison.
    for (DWORD& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

// Compares each channel separately and allows a difference of 3 for rounding in the colour
// conversion: 0x82 against 0x80 differs by 2 and passes.
void ExpectNear(DWORD want, DWORD got)
{
    for (int shift : {0, 8, 16}) {
        int a = static_cast<int>((want >> shift) & 0xFF);
        int b = static_cast<int>((got >> shift) & 0xFF);
        EXPECT_LE(std::abs(a - b), 3) << std::hex << want << " against " << got;
    }
}

TEST(BitmapCaptureTest, Rgb24FrameKeepsItsColoursAndRows)
{
    // Two rows of two pixels, blue, green, red bytes, each row padded to 8.
    unsigned char frame[] = {
        0, 0, 255, 0, 255, 0, 0, 0,       // red, green
        255, 0, 0, 255, 255, 255, 0, 0,   // blue, white
    };
    CBitmapCapture capture;
    // The caller owns the returned bitmap, hence the unique_ptr.
    std::unique_ptr<CBitmap> bitmap(capture.MakeBitmap(frame, kColorRgb24, 2, 2));
    ASSERT_NE(nullptr, bitmap);
    BITMAP info{};
    bitmap->GetBitmap(&info);
    EXPECT_EQ(2, info.bmWidth);
    EXPECT_EQ(2, info.bmHeight);
    // Expected in the frame's own order, so a picture turned upside down or with red and blue
    // swapped fails.
    EXPECT_EQ(std::vector<DWORD>({0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}), Pixels(*bitmap));
    EXPECT_EQ(kColorRgba32, capture.GetOutputColor());
    EXPECT_EQ(2, capture.GetTargetWidth());
    EXPECT_EQ(2, capture.GetOutputHeight());
}

TEST(BitmapCaptureTest, Yuy2FrameAndAnotherSizeAfterIt)
{
    CBitmapCapture capture;
    // A single pixel's row is padded to 4 bytes, so the 255 lies beyond it and must not show in
    // the result.
    unsigned char small[] = {0, 0, 0, 0, 255, 0, 0, 0};
    std::unique_ptr<CBitmap> first(capture.MakeBitmap(small, kColorRgb24, 1, 1));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(std::vector<DWORD>({0x000000}), Pixels(*first));

    // Y0 U Y1 V: white and black, then two mid greys.
    unsigned char frame[] = {235, 128, 16, 128, 126, 128, 126, 128};
    // The same capture object goes from 1 by 1 to 2 by 2 and to another format, so it has to adapt
    // its output between calls.
    std::unique_ptr<CBitmap> bitmap(capture.MakeBitmap(frame, kColorYuy2, 2, 2));
    ASSERT_NE(nullptr, bitmap);
    std::vector<DWORD> pixels = Pixels(*bitmap);
    ASSERT_EQ(4u, pixels.size());
    // Chroma 128 is neutral, so only brightness counts: 235 is full white, 16 is black and 126
    // comes out near 128.
    ExpectNear(0xFFFFFF, pixels[0]);
    ExpectNear(0x000000, pixels[1]);
    ExpectNear(0x828282, pixels[2]);
    // Equal brightness and shared chroma must give exactly the same colour, so no tolerance is
    // needed.
    EXPECT_EQ(pixels[2], pixels[3]);
    EXPECT_EQ(2, capture.GetOutputWidth());
}

TEST(BitmapCaptureTest, NothingToMakeGivesNoBitmap)
{
    CBitmapCapture capture;
    unsigned char frame[16] = {};
    // A null frame, a zero width and a zero height are tried one at a time, so each has to be
    // refused by itself.
    EXPECT_EQ(nullptr, capture.MakeBitmap(nullptr, kColorRgb24, 2, 2));
    EXPECT_EQ(nullptr, capture.MakeBitmap(frame, kColorRgb24, 0, 2));
    EXPECT_EQ(nullptr, capture.MakeBitmap(frame, kColorRgb24, 2, 0));
}

} // namespace
