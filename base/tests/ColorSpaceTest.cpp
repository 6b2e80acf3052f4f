/*
 * Pins the colour arithmetic to exact integers and the format negotiation to exact list positions.
 * The conversion tests share a fixture that initializes UColorSpace once, then compare
 * single-pixel results with worked sums and use those same functions as the reference for buffer
 * conversions and the scalers' row kernel. The preference tests ask for one index at a time
 * through two helpers, one expecting an entry and one expecting the end of the list. Rounding,
 * clipping and list order are all part of what is checked, so changing any of them fails here.
 */
#include "zkbase/ColorPreference.h"
#include "zkbase/ColorSpace.h"

#include "../src/ScalerSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class ColorSpaceTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so the static state of UColorSpace is ready for all
    // tests using this fixture.
    static void SetUpTestSuite() { UColorSpace::sInitialized = UColorSpace::Initialize(); }
};

TEST_F(ColorSpaceTest, RgbToYCbCrEndpointsAndGreys)
{
    EXPECT_EQ(UColorSpace::RGBtoY(0, 0, 0), 16);
    EXPECT_EQ(UColorSpace::RGBtoY(255, 255, 255), 235);
    // Grey must give exactly 128 at every level, which holds only if the three chroma weights
    // cancel out. Rounding each product separately could break this.
    for (int v : {0, 1, 77, 128, 200, 255}) {
        BYTE g = static_cast<BYTE>(v);
        EXPECT_EQ(UColorSpace::RGBtoCb(g, g, g), 128) << v;
        EXPECT_EQ(UColorSpace::RGBtoCr(g, g, g), 128) << v;
    }
    // Pure colours: 16 + floor(w / 256) with arithmetic shifts.
    EXPECT_EQ(UColorSpace::RGBtoY(255, 0, 0), 16 + (66 * 255) / 256);
    // 112 * 255 is 28560, and dividing by 256 drops the fraction to leave 111, so the strongest
    // blue or red reaches 239.
    EXPECT_EQ(UColorSpace::RGBtoCb(0, 0, 255), 128 + (112 * 255) / 256);
    EXPECT_EQ(UColorSpace::RGBtoCr(255, 0, 0), 128 + (112 * 255) / 256);
    // Negative sums floor rather than truncate towards zero.
    EXPECT_EQ(UColorSpace::RGBtoCb(255, 0, 0), 128 + ((-38 * 255) >> 8));
    // -18 * 255 is -4590. The shift gives -18 and so 110, whereas a division would give -17 and so
    // 111.
    EXPECT_EQ(UColorSpace::RGBtoCr(0, 0, 255), 128 + ((-18 * 255) >> 8));
}

TEST_F(ColorSpaceTest, YCbCrToRgbTruncatesAndClips)
{
    EXPECT_EQ(UColorSpace::YCbCrtoR(16, 128, 128), 0);
    EXPECT_EQ(UColorSpace::YCbCrtoG(16, 128, 128), 0);
    EXPECT_EQ(UColorSpace::YCbCrtoB(16, 128, 128), 0);
    // White comes back as 254, not 255: 149 * (235 - 16) is 32631, and shifting right by 7 cuts
    // 254.9 down to 254. A round trip through YCbCr is therefore not lossless.
    EXPECT_EQ(UColorSpace::YCbCrtoR(235, 128, 128), 254);
    EXPECT_EQ(UColorSpace::YCbCrtoG(235, 128, 128), 254);
    EXPECT_EQ(UColorSpace::YCbCrtoB(235, 128, 128), 254);
    EXPECT_EQ(UColorSpace::YCbCrtoR(0, 128, 128), 0);      // clipped from below
    EXPECT_EQ(UColorSpace::YCbCrtoB(255, 255, 0), 255);    // clipped from above
    // R ignores Cb and B ignores Cr.
    EXPECT_EQ(UColorSpace::YCbCrtoR(100, 0, 140), UColorSpace::YCbCrtoR(100, 255, 140));
    EXPECT_EQ(UColorSpace::YCbCrtoB(100, 140, 0), UColorSpace::YCbCrtoB(100, 140, 255));
    // The sum is 12516 + 1900 - 3328 = 11088, which shifts down to 86. Both chroma terms are
    // subtracted, so a Cb below 128 raises green.
    EXPECT_EQ(UColorSpace::YCbCrtoG(100, 90, 160), (149 * 84 - 50 * (90 - 128) - 104 * 32) >> 7);
    EXPECT_EQ(UColorSpace::GreytoColor(16), 0);
    EXPECT_EQ(UColorSpace::GreytoColor(235), 254);
    // With the luma weight of 149, 255 would give 278, so this case depends on the upper clip, as
    // 0 depends on the lower one.
    EXPECT_EQ(UColorSpace::GreytoColor(255), 255);
    EXPECT_EQ(UColorSpace::GreytoColor(0), 0);
}

TEST_F(ColorSpaceTest, ClippingTableCoversItsWholeRange)
{
    // The working pointer sits 384 entries inside the table, so negative sums can index it
    // directly without a branch. The limits tested, -384 and 639, correspond to table positions 0
    // and 1023; an index outside them would leave those 1024 entries.
    EXPECT_EQ(UColorSpace::sCliping, UColorSpace::sClipingTable + 384);
    EXPECT_EQ(UColorSpace::Limit(-384), 0);
    EXPECT_EQ(UColorSpace::Limit(-1), 0);
    EXPECT_EQ(UColorSpace::Limit(0), 0);
    EXPECT_EQ(UColorSpace::Limit(137), 137);
    EXPECT_EQ(UColorSpace::Limit(255), 255);
    EXPECT_EQ(UColorSpace::Limit(256), 255);
    EXPECT_EQ(UColorSpace::Limit(639), 255);
}

TEST_F(ColorSpaceTest, BufferConversionsLeaveTheFourthByte)
{
    // Pixels are four bytes apart with the colour in the first three. The marker values 0xAA and
    // 0xBB show that the fourth byte survives the in-place conversion, and the second pixel shows
    // that the stride is right.
    BYTE px[8] = {255, 0, 0, 0xAA, 10, 200, 30, 0xBB};
    UColorSpace::RGBtoYCbCr(px, 2, 1);
    EXPECT_EQ(px[0], UColorSpace::RGBtoY(255, 0, 0));
    EXPECT_EQ(px[1], UColorSpace::RGBtoCb(255, 0, 0));
    EXPECT_EQ(px[2], UColorSpace::RGBtoCr(255, 0, 0));
    EXPECT_EQ(px[3], 0xAA);
    EXPECT_EQ(px[4], UColorSpace::RGBtoY(10, 200, 30));
    EXPECT_EQ(px[7], 0xBB);

    BYTE yuv[4] = {235, 128, 128, 0x11};
    UColorSpace::YCbCrtoRGB(yuv, 1, 1);
    EXPECT_EQ(yuv[0], 254);
    EXPECT_EQ(yuv[1], 254);
    EXPECT_EQ(yuv[2], 254);
    EXPECT_EQ(yuv[3], 0x11);

    // Two luma samples share one Cb and Cr pair, as in horizontally subsampled video, and produce
    // two four-byte pixels. Luma 16 and 235 give 0 and 254, so a swapped or repeated sample would
    // show.
    BYTE y2[2] = {16, 235}, cb = 128, cr = 128;
    BYTE rgb[8] = {1, 1, 1, 0x77, 1, 1, 1, 0x88};
    UColorSpace::YCbCrtoRGB2(y2, &cb, &cr, rgb);
    EXPECT_EQ(rgb[0], 0);
    EXPECT_EQ(rgb[3], 0x77);
    EXPECT_EQ(rgb[4], 254);
    EXPECT_EQ(rgb[6], 254);
    EXPECT_EQ(rgb[7], 0x88);

    BYTE in[3] = {0, 0, 255};
    // This overload reads a three-byte pixel and writes each component to its own USHORT instead
    // of overwriting the input.
    USHORT y, u, v;
    UColorSpace::RGBtoYCbCr(in, &y, &u, &v);
    EXPECT_EQ(y, UColorSpace::RGBtoY(0, 0, 255));
    EXPECT_EQ(u, UColorSpace::RGBtoCb(0, 0, 255));
    EXPECT_EQ(v, UColorSpace::RGBtoCr(0, 0, 255));
}

TEST_F(ColorSpaceTest, SixteenBitPackingAndUnpacking)
{
    EXPECT_EQ(UColorSpace::MakeRgb555(255, 255, 255), 0x7FFF);
    EXPECT_EQ(UColorSpace::MakeRgb565(255, 255, 255), 0xFFFF);
    EXPECT_EQ(UColorSpace::MakeRgb555(255, 0, 0), 0x7C00);
    EXPECT_EQ(UColorSpace::MakeRgb565(0, 255, 0), 0x07E0);
    // Packing drops the low bits without rounding: 7 >> 3 is 0.
    EXPECT_EQ(UColorSpace::MakeRgb565(0, 0, 7), 0);
    // Unpacking only shifts back and leaves the low bits zero, so full green becomes 63 << 2 = 252
    // and full red or blue 31 << 3 = 248, never 255.
    EXPECT_EQ(UColorSpace::RGB565toG(0xFFFF), 252);
    EXPECT_EQ(UColorSpace::RGB565toR(0xFFFF), 248);
    EXPECT_EQ(UColorSpace::RGB565toB(0xFFFF), 248);
    EXPECT_EQ(UColorSpace::RGB555toR(0x7C00), 248);
    EXPECT_EQ(UColorSpace::RGB555toG(0x7C00), 0);
    EXPECT_EQ(UColorSpace::RGB555toG(0x03E0), 248);
    EXPECT_EQ(UColorSpace::RGB555toB(0x001F), 248);
    EXPECT_EQ(UColorSpace::RGB555toR(0x8000), 0);  // bit 15 unused
    // The packed pixel is widened first, so white is converted as 248, 248, 248.
    EXPECT_EQ(UColorSpace::RGB555toY(0x7FFF), UColorSpace::RGBtoY(248, 248, 248));
    EXPECT_EQ(UColorSpace::RGB565toCb(0x001F), UColorSpace::RGBtoCb(0, 0, 248));
    // After the pixel and the red mask come the mask and shift pairs: red is 0xF800 >> 8 = 248,
    // while the green and blue masks leave zero for this pixel.
    EXPECT_EQ(UColorSpace::RGB16toCr(0xF800, 0xF800, 8, 0x07E0, 3, 0x001F, 3), UColorSpace::RGBtoCr(248, 0, 0));
}

TEST_F(ColorSpaceTest, SizesAndOrientation)
{
    // RGB24 rows are padded to a multiple of four bytes: 3 becomes 4, 6 becomes 8, and 12 stays.
    // The 8-bit and 16-bit rows below get no padding, so 5 palette pixels take 5 bytes.
    EXPECT_EQ(UColorSpace::GetLineSize(kColorRgb24, 1), 4);
    EXPECT_EQ(UColorSpace::GetLineSize(kColorRgb24, 2), 8);
    EXPECT_EQ(UColorSpace::GetLineSize(kColorRgb24, 4), 12);
    EXPECT_EQ(UColorSpace::GetLineSize(kColorPalette8, 5), 5);
    EXPECT_EQ(UColorSpace::GetLineSize(kColorRgb565, 5), 10);
    EXPECT_EQ(UColorSpace::GetLineSize(kColorYuy2, 6), 12);
    // Planar and unspecified formats count as four bytes per pixel, so this is not the length of a
    // luma row.
    EXPECT_EQ(UColorSpace::GetLineSize(kColorIyuv, 6), 24);
    EXPECT_EQ(UColorSpace::GetLineSize(kColorNone, 3), 12);
    // The first argument is bits per pixel. Five 24-bit pixels take 15 bytes, padded to 16, times
    // two rows.
    EXPECT_EQ(UColorSpace::GetImageSize(24, 5, 2), 32u);
    EXPECT_EQ(UColorSpace::GetImageSize(8, 5, 2), 10u);
    EXPECT_EQ(UColorSpace::GetImageSize(16, 3, 3), 18u);
    EXPECT_EQ(UColorSpace::GetPixelSize(kColorNone), 4);
    EXPECT_EQ(UColorSpace::GetPixelSize(kColorPalette8), 1);
    EXPECT_EQ(UColorSpace::GetPixelSize(kColorRgb555), 2);
    EXPECT_EQ(UColorSpace::GetPixelSize(kColorRgb24), 3);
    // YUY2 reports 4 here although its line size above is 2 bytes per pixel, so width times pixel
    // size does not give its row length.
    EXPECT_EQ(UColorSpace::GetPixelSize(kColorYuy2), 4);
    EXPECT_EQ(UColorSpace::GetPixelSize(kColorGrey), 4);
    // For RGB the sign of the height decides, negative meaning top-down. YUY2 is top-down even
    // with a positive height.
    EXPECT_FALSE(UColorSpace::GetTopDown(kColorRgb24, 240));
    EXPECT_TRUE(UColorSpace::GetTopDown(kColorRgb24, -240));
    EXPECT_TRUE(UColorSpace::GetTopDown(kColorYuy2, 240));
    EXPECT_FALSE(UColorSpace::GetTopDown(kColorPalette8, 240));
    EXPECT_TRUE(UColorSpace::GetTopDown(kColorNone, 240));
    EXPECT_FALSE(UColorSpace::GetTopDown(kColorRgb32, 1));
}

struct Pref {
    EColorFormat format;
    bool topDown;
    bool info2;
};

void ExpectPref(EColorFormat wanted, EColorFormat input, int index, Pref want)
{
    EColorFormat f = kColorNone;
    // The flags start as the opposite of what is expected, so an output left unwritten fails. The
    // ASSERT returns from this helper only; the calling test goes on.
    bool td = !want.topDown, v2 = !want.info2;
    ASSERT_TRUE(UColorPreference::GetPreferedColor(wanted, input, index, f, td, v2))
        << wanted << " " << input << " " << index;
    EXPECT_EQ(f, want.format) << wanted << " " << input << " " << index;
    EXPECT_EQ(td, want.topDown) << wanted << " " << input << " " << index;
    EXPECT_EQ(v2, want.info2) << wanted << " " << input << " " << index;
}

void ExpectNone(EColorFormat wanted, EColorFormat input, int index)
{
    EColorFormat f = kColorYvu9;
    bool td = true, v2 = true;
    EXPECT_FALSE(UColorPreference::GetPreferedColor(wanted, input, index, f, td, v2))
        << wanted << " " << input << " " << index;
    EXPECT_EQ(f, kColorYvu9);  // outputs untouched
}

TEST(ColorPreferenceTest, AnyFormatWalksTheInputsList)
{
    ExpectPref(kColorNone, kColorYuy2, 0, {kColorYuy2, true, true});
    ExpectPref(kColorNone, kColorYuy2, 1, {kColorYuy2, true, false});
    ExpectPref(kColorNone, kColorYuy2, 2, {kColorUyvy, true, true});
    // Twenty YUV entries come first for a YUV input, and the RGB formats fill 20 to 39. Valid
    // indexes end at 39, and a negative one is refused as well.
    ExpectPref(kColorNone, kColorYuy2, 20, {kColorRgba32, false, true});
    ExpectPref(kColorNone, kColorYuy2, 39, {kColorRgb565, true, false});
    ExpectNone(kColorNone, kColorYuy2, 40);
    ExpectNone(kColorNone, kColorYuy2, -1);
    ExpectPref(kColorNone, kColorNone, 0, {kColorUyvy, true, true});
    ExpectNone(kColorNone, kColorY411, 0);
    ExpectNone(kColorNone, kColorRgbx32, 0);
    ExpectNone(kColorNone, kColorPalette8, 0);
    ExpectNone(kColorNone, kColorGrey, 0);
    // RGB lists: own format's four entries, then the others, then YUV.
    ExpectPref(kColorNone, kColorRgb24, 0, {kColorRgb24, false, true});
    ExpectPref(kColorNone, kColorRgb24, 3, {kColorRgb24, true, false});
    ExpectPref(kColorNone, kColorRgb24, 4, {kColorRgb32, false, true});
    // Five RGB formats with four entries each occupy 0 to 19, so YUV starts at 20.
    ExpectPref(kColorNone, kColorRgb24, 20, {kColorAyuv, true, true});
    ExpectPref(kColorNone, kColorRgb24, 39, {kColorIf09, true, false});
    ExpectPref(kColorNone, kColorRgb555, 4, {kColorRgb565, false, true});
    ExpectPref(kColorNone, kColorRgb32, 4, {kColorRgba32, false, true});
    // YV12 and IYUV differ only in the order of their chroma planes, and each is the other's first
    // alternative.
    ExpectPref(kColorNone, kColorYv12, 2, {kColorIyuv, true, true});
    ExpectPref(kColorNone, kColorIyuv, 2, {kColorYv12, true, true});
    ExpectPref(kColorNone, kColorIyuv, 12, {kColorYvu9, true, true});
}

TEST(ColorPreferenceTest, EveryPerInputListHoldsFortyDistinctEntries)
{
    // The lists are read directly below, so they must be filled even when this test runs alone.
    UColorPreference::Initialize();
    const CPointerList* lists[] = {&UColorPreference::sForRgb555, &UColorPreference::sForRgb565,
                                   &UColorPreference::sForRgb24,  &UColorPreference::sForRgba32,
                                   &UColorPreference::sForRgb32,  &UColorPreference::sForAyuv,
                                   &UColorPreference::sForUyvy,   &UColorPreference::sForYuy2,
                                   &UColorPreference::sForYvyu,   &UColorPreference::sForYv12,
                                   &UColorPreference::sForIyuv};
    for (const CPointerList* list : lists) {
        // Stops the test on a wrong count before the loops index up to 39. The comparison is of
        // stored pointers, so it shows that no entry object was added twice.
        ASSERT_EQ(list->GetItemCount(), 40);
        for (int i = 0; i < 40; ++i)
            for (int j = i + 1; j < 40; ++j)
                EXPECT_NE(list->GetAt(i), list->GetAt(j));
    }
    EXPECT_EQ(UColorPreference::sForY411.GetItemCount(), 0);
    EXPECT_EQ(UColorPreference::sForYvu9.GetItemCount(), 0);
    // A second Initialize does not append again.
    UColorPreference::Initialize();
    EXPECT_EQ(UColorPreference::sForRgb24.GetItemCount(), 40);
}

TEST(ColorPreferenceTest, WantedFormatsGiveTheirOwnEntries)
{
    // The index flips the orientation fastest and the third flag second, giving four RGB entries.
    // Palette has two, both with that flag false, and YUV has two, both top-down.
    ExpectPref(kColorRgb24, kColorYuy2, 0, {kColorRgb24, false, true});
    ExpectPref(kColorRgb24, kColorYuy2, 1, {kColorRgb24, true, true});
    ExpectPref(kColorRgb24, kColorNone, 2, {kColorRgb24, false, false});
    ExpectPref(kColorRgb32, kColorNone, 3, {kColorRgb32, true, false});
    ExpectNone(kColorRgb24, kColorNone, 4);
    ExpectPref(kColorPalette8, kColorNone, 0, {kColorPalette8, false, false});
    ExpectPref(kColorPalette8, kColorNone, 1, {kColorPalette8, true, false});
    ExpectNone(kColorPalette8, kColorNone, 2);
    ExpectPref(kColorYv12, kColorRgb24, 0, {kColorYv12, true, true});
    ExpectPref(kColorY211, kColorRgb24, 1, {kColorY211, true, false});
    ExpectNone(kColorYuy2, kColorNone, 2);
    ExpectNone(kColorRgbx32, kColorNone, 0);
    ExpectNone(kColorXbgr32, kColorNone, 0);
    ExpectNone(kColorGrey, kColorNone, 0);
}

TEST(ColorPreferenceTest, QuickTimeAndScreenCaptureLists)
{
    EColorFormat f = kColorNone;
    bool td = false, v2 = true;
    const EColorFormat quickTime[] = {kColorRgba32, kColorRgb32, kColorRgb24, kColorRgb555, kColorRgb565};
    // All five entries are top-down with the last flag false, and the order is part of the
    // contract because callers walk it by index.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(UColorPreference::GetQuickTimePreferedColor(kColorYuy2, kColorNone, i, f, td, v2));
        EXPECT_EQ(f, quickTime[i]);
        EXPECT_TRUE(td);
        EXPECT_FALSE(v2);
    }
    EXPECT_FALSE(UColorPreference::GetQuickTimePreferedColor(kColorNone, kColorNone, 5, f, td, v2));

    const Pref screen[] = {
        {kColorRgb32, false, false}, {kColorRgb32, true, false}, {kColorRgb24, false, false}, {kColorRgb24, true, false}};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(UColorPreference::GetScreenCapturePreferedColor(i, f, td, v2));
        EXPECT_EQ(f, screen[i].format);
        EXPECT_EQ(td, screen[i].topDown);
        EXPECT_FALSE(v2);
    }
    EXPECT_FALSE(UColorPreference::GetScreenCapturePreferedColor(4, f, td, v2));
    EXPECT_EQ(UColorPreference::sForScreenCapture24.GetItemCount(), 2);
    EXPECT_EQ(static_cast<SColorPreference*>(UColorPreference::sForScreenCapture32.GetAt(1))->mFormat, kColorRgb32);
}

}  // namespace

namespace {

// The scalers' row kernel gives UColorSpace's results for every input.
TEST_F(ColorSpaceTest, RowKernelMatchesTheTablesEverywhere)
{
    BYTE ys[256], us[256], vs[256], r[256], g[256], b[256];
    for (int i = 0; i < 256; ++i)
        ys[i] = static_cast<BYTE>(i);
    for (int u = 0; u < 256; ++u) {
        for (int v = 0; v < 256; ++v) {
            // Filling whole chroma rows with one value lets a single call cover all 256 luma
            // values, so 65536 calls check all 16777216 combinations.
            std::memset(us, u, sizeof us);
            std::memset(vs, v, sizeof vs);
            zkscaler::ConvertYuvChunk(ys, us, vs, r, g, b, 256);
            for (int y = 0; y < 256; ++y) {
                const BYTE cb = static_cast<BYTE>(u), cr = static_cast<BYTE>(v), yy = static_cast<BYTE>(y);
                // The first mismatch ends the test and prints its y, Cb and Cr.
                if (r[y] != UColorSpace::YCbCrtoR(yy, cb, cr) || g[y] != UColorSpace::YCbCrtoG(yy, cb, cr) ||
                    b[y] != UColorSpace::YCbCrtoB(yy, cb, cr))
                    FAIL() << y << " " << u << " " << v;
            }
        }
    }
}

}  // namespace
