/*
 * Checks how the converter sizes buffers, picks its scalers and passes frames through them.
 * Formats, sizes and directions are set first; Convert then builds one scaler, or two joined by an
 * intermediate picture, and keeps them for later frames until a setting changes. Tests that look
 * at the scalers therefore call Convert before fetching them. Flipping belongs to the first scaler
 * alone, and the mask is handed on again with each frame.
 */
#include "zkbase/VideoConverter.h"

#include "VideoTestSupport.h"

namespace {

class VideoConverterTest : public VideoTest {};

TEST_F(VideoConverterTest, BufferSizes)
{
    // RGB24 rows are padded to a multiple of 4 bytes: 321 * 3 = 963 becomes 964, and two rows take
    // 1928. At width 322 the row grows from 966 to 968.
    EXPECT_EQ(CVideoConverter::GetBufferSize(kColorRgb24, 321, 2), 1928u);
    EXPECT_EQ(CVideoConverter::GetBufferSize(kColorRgb24, 322, 2), 1936u);
    // A full luma plane of 256 bytes plus two chroma planes of 4 x 4: 256 + 2 * 16 = 288.
    EXPECT_EQ(CVideoConverter::GetBufferSize(kColorYvu9, 16, 16), 288u);
    EXPECT_EQ(CVideoConverter::GetBufferSize(kColorAyuv, 2, 2), 16u);
    // Packed YUV rows get no padding: 3 pixels * 2 bytes * 2 rows = 12. The 16-bit and 8-bit
    // formats below are not padded either.
    EXPECT_EQ(CVideoConverter::GetBufferSize(kColorYuy2, 3, 2), 12u);
    EXPECT_EQ(CVideoConverter::GetBufferSize(kColorIyuv, 4, 4), 24u);
    EXPECT_EQ(CVideoConverter::GetBufferSize(kColorRgb565, 3, 3), 18u);
    EXPECT_EQ(CVideoConverter::GetBufferSize(kColorGrey, 3, 3), 9u);
    EXPECT_EQ(CVideoConverter::GetBufferSize(kColorPalette8, 3, 3), 9u);
    CVideoConverter c;
    c.SetOutputFormat(kColorRgb32, 4, 2);
    EXPECT_EQ(c.GetOutputBufferSize(), 32u);
    c.SetOutputImageWidth(8);
    EXPECT_EQ(c.GetOutputBufferSize(), 32u);  // only with both image sizes
    // With both image sizes known they replace the target size: 8 * 3 * 4 bytes = 96.
    c.SetOutputImageHeight(3);
    EXPECT_EQ(c.GetOutputBufferSize(), 96u);
}

TEST_F(VideoConverterTest, DefaultsAndSetters)
{
    CVideoConverter c;
    EXPECT_EQ(c.GetTargetWidth(), 320);
    EXPECT_EQ(c.GetOutputHeight(), 240);
    EXPECT_TRUE(c.GetInputTopDown());
    c.SetInputFormat(kColorRgb24, 64, 48);
    c.SetInputX(8);
    // A new original width puts the input rectangle back to x 0 and full width, which discards the
    // 8 set before. A rectangle must therefore be set after the sizes.
    c.SetOriginalWidth(32);
    EXPECT_EQ(c.GetInputX(), 0);
    EXPECT_EQ(c.GetInputWidth(), 32);
    EXPECT_EQ(c.GetInputHeight(), 48);
    c.SetOutputX(4);
    c.SetTargetHeight(100);
    EXPECT_EQ(c.GetOutputX(), 4);
    EXPECT_EQ(c.GetOutputY(), 0);
    EXPECT_EQ(c.GetOutputHeight(), 100);
}

// One conversion request and the scaler chain expected for it. The bridge fields describe the
// picture passed between two scalers and are compared only when a second one is named.
struct Choice {
    EColorFormat in;
    USHORT w, h;
    EColorFormat out;
    USHORT tw, th;
    const char* first;
    const char* second;  // null without a bridge
    EColorFormat bridge;
    USHORT bw, bh;
};

TEST_F(VideoConverterTest, ChoosesOneScalerOrTwoJoinedByABridge)
{
    // Converting between RGB and YUV while enlarging takes two scalers: the first converts and
    // shrinks, the second enlarges. The bridge has the smaller of original and target on each
    // axis, so 100 x 200 to 200 x 100 meets at 100 x 100. Conversions within one family, or
    // without enlargement, need a single scaler.
    const Choice cases[] = {
        {kColorRgb24, 320, 240, kColorYuy2, 640, 480, "CRgbtoYuvVideoScaler", "CYuvVideoScaler", kColorYuy2, 320, 240},
        {kColorRgb24, 320, 240, kColorYuy2, 160, 120, "CRgbtoYuvVideoScaler", nullptr, kColorNone, 0, 0},
        {kColorYuy2, 320, 240, kColorRgb24, 320, 240, "CYuvtoRgbVideoScaler", nullptr, kColorNone, 0, 0},
        {kColorRgb24, 320, 240, kColorRgb32, 640, 480, "CRgbVideoScaler", nullptr, kColorNone, 0, 0},
        {kColorRgb24, 320, 240, kColorRgb32, 100, 50, "CRgbVideoScaler", nullptr, kColorNone, 0, 0},
        // Wider but lower: the bridge keeps the original width and the lower height.
        {kColorIyuv, 100, 200, kColorRgb24, 200, 100, "CYuvtoRgbVideoScaler", "CRgbVideoScaler", kColorRgb24, 100,
         100},
        // Only taller: target width, original height.
        {kColorYuy2, 200, 100, kColorRgb32, 150, 300, "CYuvtoRgbVideoScaler", "CRgbVideoScaler", kColorRgb32, 150,
         100},
        {kColorRgb565, 8, 8, kColorYuy2, 16, 8, "CRgb16toYuvVideoScaler", "CYuvVideoScaler", kColorYuy2, 8, 8},
        {kColorYuy2, 8, 8, kColorRgb555, 4, 4, "CYuvtoRgb16VideoScaler", nullptr, kColorNone, 0, 0},
        {kColorRgb24, 8, 8, kColorRgb555, 16, 16, "CRgbtoRgb16VideoScaler", nullptr, kColorNone, 0, 0},
        {kColorRgb565, 8, 8, kColorRgb32, 16, 16, "CRgb16toRgbVideoScaler", nullptr, kColorNone, 0, 0},
        {kColorRgb565, 8, 8, kColorRgb555, 16, 16, "CRgb16VideoScaler", nullptr, kColorNone, 0, 0},
        {kColorGrey, 8, 8, kColorRgb32, 4, 4, "CYuvtoRgbVideoScaler", nullptr, kColorNone, 0, 0},
        // The palette always goes through AYUV at the target size.
        {kColorRgb24, 8, 8, kColorPalette8, 4, 2, "CRgbtoYuvVideoScaler", "CYuvtoPaletteVideoScaler", kColorAyuv, 4,
         2},
        {kColorYuy2, 8, 8, kColorPalette8, 16, 16, "CYuvVideoScaler", "CYuvtoPaletteVideoScaler", kColorAyuv, 16, 16},
    };
    for (const Choice& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in << " " << c.w << "x" << c.h << " -> " << c.out << " " << c.tw << "x"
                                        << c.th);
        CVideoConverter conv;
        Configure(conv, c.in, c.w, c.h, c.out, c.tw, c.th);
        Frame src(c.in, c.w, c.h), dst(c.out, c.tw, c.th);
        // The scalers exist only once a frame has been converted, so this call has to precede the
        // getters.
        conv.Convert(src.get(), dst.get(), 0);
        CVideoScaler* first = conv.GetFirstScaler();
        CVideoScaler* second = conv.GetSecondScaler();
        EXPECT_TRUE(IsA(first, c.first)) << ClassName(first);
        if (!c.second) {
            EXPECT_EQ(second, nullptr);
            continue;
        }
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(IsA(second, c.second)) << ClassName(second);
        EXPECT_EQ(first->GetOutputColor(), c.bridge);
        EXPECT_EQ(first->GetTargetWidth(), c.bw);
        EXPECT_EQ(first->GetTargetHeight(), c.bh);
        EXPECT_EQ(second->GetInputColor(), c.bridge);
        EXPECT_EQ(second->GetOriginalWidth(), c.bw);
        EXPECT_EQ(second->GetOriginalHeight(), c.bh);
        EXPECT_EQ(second->GetTargetWidth(), c.tw);
        // The second scaler reads the very buffer the first one writes. It must not flip, or it
        // would undo or repeat the flip of the first.
        EXPECT_EQ(second->GetInputData(), first->GetOutputData());
        EXPECT_FALSE(second->GetFlip());
    }
}

TEST_F(VideoConverterTest, BuildScalerByFormatClass)
{
    // The choice rests on the two formats alone. Palette output has its own scaler whatever the
    // input, and a pair without any format falls back to the YUV scaler.
    struct Pair {
        EColorFormat in, out;
        const char* name;
    } pairs[] = {
        {kColorPalette8, kColorRgb24, "CYuvtoRgbVideoScaler"},  // the palette reads as YUV
        {kColorRgb32, kColorPalette8, "CYuvtoPaletteVideoScaler"},
        {kColorRgb555, kColorPalette8, "CYuvtoPaletteVideoScaler"},
        {kColorRgbx32, kColorAyuv, "CRgbtoYuvVideoScaler"},
        {kColorNone, kColorNone, "CYuvVideoScaler"},
        {kColorRgb24, kColorGrey, "CRgbtoYuvVideoScaler"},
    };
    for (const Pair& p : pairs) {
        // The caller owns the scaler that BuildScaler returns, so the smart pointer deletes it.
        std::unique_ptr<CVideoScaler> s(CVideoConverter::BuildScaler(p.in, p.out));
        EXPECT_TRUE(IsA(s.get(), p.name)) << p.in << " " << p.out << " " << ClassName(s.get());
    }
}

TEST_F(VideoConverterTest, EnlargingAcrossFamiliesMatchesConvertingFirst)
{
    // RGB24 2 x 1 to YUY2 4 x 2 converts at 2 x 1, then doubles in YUY2.
    CVideoConverter c;
    Configure(c, kColorRgb24, 2, 1, kColorYuy2, 4, 2);
    // Comes after Configure, which sets the same flag from the format.
    c.SetInputTopDown(true);
    Frame src(kColorRgb24, 2, 1), dst(kColorYuy2, 4, 2, 0xEE);
    // Pixels are stored blue, green, red: the first is red, the second blue. The last two bytes
    // pad the 6-byte row to 8.
    const BYTE rgb[8] = {0, 0, 255, 255, 0, 0, 0, 0};
    std::memcpy(src.get(), rgb, 8);
    const BYTE* input = src.get(); // a read-only input frame
    c.Convert(input, dst.get(), 0);
    EXPECT_EQ(std::memcmp(input, rgb, 8), 0);
    const BYTE y0 = UColorSpace::RGBtoY(255, 0, 0), y1 = UColorSpace::RGBtoY(0, 0, 255);
    // Chroma comes from the red pixel alone, not from an average of the pair.
    const BYTE u = UColorSpace::RGBtoCb(255, 0, 0), v = UColorSpace::RGBtoCr(255, 0, 0);
    // The bridge pair (y0 u y1 v) is one chroma sample over four pixels.
    const std::vector<BYTE> want = {y0, u, y0, v, y1, u, y1, v, y0, u, y0, v, y1, u, y1, v};
    EXPECT_EQ(dst.bytes(), want);
}

TEST_F(VideoConverterTest, OrientationChangesRebuildAndOnlyTheFirstScalerFlips)
{
    CVideoConverter c;
    c.SetInputFormat(kColorRgb24, 4, 4);
    c.SetOutputFormat(kColorYuy2, 8, 8);
    c.SetInputTopDown(true);
    c.SetOutputTopDown(true);
    Frame src(kColorRgb24, 4, 4), dst(kColorYuy2, 8, 8);
    c.Convert(src.get(), dst.get(), 0);
    CVideoScaler* first = c.GetFirstScaler();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->GetFlip());
    c.Convert(src.get(), dst.get(), 0);
    EXPECT_EQ(c.GetFirstScaler(), first);  // kept between frames
    c.SetTargetWidth(8);                    // same value: kept
    EXPECT_EQ(c.GetFirstScaler(), first);
    c.SetInputTopDown(false);
    EXPECT_EQ(c.GetFirstScaler(), first);  // takes effect at the next frame
    c.Convert(src.get(), dst.get(), 0);
    // The picture is flipped when input and output directions differ, here bottom-up to top-down.
    EXPECT_TRUE(c.GetFlip());
    // The scalers are fetched anew because the rebuild may have ended the life of the one held in
    // first.
    ASSERT_NE(c.GetFirstScaler(), nullptr);
    EXPECT_TRUE(c.GetFirstScaler()->GetFlip());
    EXPECT_FALSE(c.GetSecondScaler()->GetFlip());
    // Unlike a change of direction, a change of output colour drops the scalers at once.
    c.SetOutputColor(kColorRgb32);
    EXPECT_EQ(c.GetFirstScaler(), nullptr);
}

TEST_F(VideoConverterTest, MaskReachesTheSingleScalerEveryFrame)
{
    // One byte per pixel: where it is 0, the output keeps what it held, here the 0xEE fill.
    BYTE mask[4] = {1, 0, 0, 1};
    CVideoConverter c;
    Configure(c, kColorGrey, 2, 2, kColorGrey, 2, 2);
    c.SetMask(mask);
    Frame src(kColorGrey, 2, 2, 9), dst(kColorGrey, 2, 2, 0xEE);
    c.Convert(src.get(), dst.get(), 0);
    EXPECT_EQ(dst.bytes(), (std::vector<BYTE>{9, 0xEE, 0xEE, 9}));
    mask[1] = 1;  // the scaler copies the mask at each frame
    c.Convert(src.get(), dst.get(), 0);
    EXPECT_EQ(dst.bytes(), (std::vector<BYTE>{9, 9, 0xEE, 9}));
    // Without a mask the whole picture is drawn, so pixel 2 is finally overwritten.
    c.SetMask(nullptr);
    c.Convert(src.get(), dst.get(), 0);
    EXPECT_EQ(dst.bytes(), (std::vector<BYTE>{9, 9, 9, 9}));
}

}  // namespace
