#include "zkbase/VideoConverter.h"

#include "VideoTestSupport.h"

#include <set>

namespace {

using Bytes = std::vector<BYTE>;

class ScalerFamilyTest : public VideoTest {
protected:
    // Converts `input` (w x h of `in`) into a `fill`ed frame (tw x th of
    // `out`); the top-down flags default to no flip.
    Bytes Run(EColorFormat in, USHORT w, USHORT h, const Bytes& input, EColorFormat out, USHORT tw, USHORT th,
              BYTE fill = 0xEE, bool inputTopDown = true, bool outputTopDown = true)
    {
        converter.SetInputFormat(in, w, h);
        converter.SetOutputFormat(out, tw, th);
        converter.SetInputTopDown(inputTopDown);
        converter.SetOutputTopDown(outputTopDown);
        Frame src(in, w, h), dst(out, tw, th, fill);
        EXPECT_EQ(input.size(), src.size);
        std::memcpy(src.get(), input.data(), std::min<size_t>(input.size(), src.size));
        converter.Convert(src.get(), dst.get(), 0);
        return dst.bytes();
    }

    CVideoConverter converter;
};

BYTE Y(BYTE r, BYTE g, BYTE b)
{
    return UColorSpace::RGBtoY(r, g, b);
}
BYTE U(BYTE r, BYTE g, BYTE b)
{
    return UColorSpace::RGBtoCb(r, g, b);
}
BYTE V(BYTE r, BYTE g, BYTE b)
{
    return UColorSpace::RGBtoCr(r, g, b);
}

Bytes Word(WORD v)
{
    return Bytes{static_cast<BYTE>(v), static_cast<BYTE>(v >> 8)};
}

struct FrameCase {
    const char* what;
    EColorFormat in;
    USHORT w, h;
    Bytes input;
    EColorFormat out;
    USHORT tw, th;
    Bytes want;  // of an output frame filled with 0xEE
    bool inputTopDown = true;
    bool outputTopDown = true;
};

// Small frames through every kind of scaler, with the exact bytes they give.
TEST_F(ScalerFamilyTest, SmallFramesGiveExactBytes)
{
    const BYTE y = 81, u = 90, v = 240;
    const BYTE r = UColorSpace::YCbCrtoR(y, u, v), g = UColorSpace::YCbCrtoG(y, u, v),
               b = UColorSpace::YCbCrtoB(y, u, v);
    const BYTE grey200 = UColorSpace::GreytoColor(200);
    const Bytes redBlue24 = {0, 0, 255, 255, 0, 0, 0, 0};  // B, G, R: red, then blue
    const Bytes block32 = {0, 0, 200, 0, 0, 200, 0, 0, 200, 0, 0, 0, 50, 50, 50, 0};
    Bytes yvu9(18, 0);  // 4 x 4: V plane at 16, U at 17
    yvu9[0] = 50;
    yvu9[16] = 160;
    yvu9[17] = 90;
    const FrameCase cases[] = {
        // RGB to RGB: bytes reordered, the spare byte kept.
        {"RGB24 to RGB32", kColorRgb24, 2, 1, {1, 2, 3, 4, 5, 6, 0, 0}, kColorRgb32, 2, 1,
         {1, 2, 3, 0xEE, 4, 5, 6, 0xEE}},
        {"RGB32 to R,G,B,x", kColorRgb32, 1, 1, {1, 2, 3, 4}, kColorRgbx32, 1, 1, {3, 2, 1, 0xEE}},
        {"RGB32 to x,B,G,R", kColorRgb32, 1, 1, {1, 2, 3, 4}, kColorXbgr32, 1, 1, {0xEE, 1, 2, 3}},
        {"x,B,G,R to RGB24", kColorXbgr32, 1, 1, {9, 1, 2, 3}, kColorRgb24, 1, 1, {1, 2, 3, 0xEE}},
        {"same format and width: whole rows", kColorRgb32, 1, 1, {1, 2, 3, 4}, kColorRgb32, 1, 1, {1, 2, 3, 4}},
        // Nearest-neighbour geometry.
        {"enlarging repeats", kColorRgb32, 2, 1, {1, 1, 1, 0, 2, 2, 2, 0}, kColorRgb32, 4, 1,
         {1, 1, 1, 0xEE, 1, 1, 1, 0xEE, 2, 2, 2, 0xEE, 2, 2, 2, 0xEE}},
        {"shrinking takes the sample at or before", kColorRgb32, 3, 1, {1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0},
         kColorRgb32, 2, 1, {1, 1, 1, 0xEE, 2, 2, 2, 0xEE}},
        {"rows shrink", kColorGrey, 1, 3, {10, 20, 30}, kColorGrey, 1, 2, {10, 20}},
        {"rows enlarge", kColorGrey, 1, 2, {10, 20}, kColorGrey, 1, 4, {10, 10, 20, 20}},
        // Flips between bottom-up and top-down.
        {"bottom-up to top-down", kColorRgb32, 1, 2, {1, 1, 1, 0, 2, 2, 2, 0}, kColorRgb32, 1, 2,
         {2, 2, 2, 0, 1, 1, 1, 0}, false, true},
        {"both bottom-up", kColorRgb32, 1, 2, {1, 1, 1, 0, 2, 2, 2, 0}, kColorRgb32, 1, 2, {1, 1, 1, 0, 2, 2, 2, 0},
         false, false},
        {"luma rows into a bottom-up frame", kColorGrey, 1, 2, {16, 235}, kColorRgb24, 1, 2,
         {254, 254, 254, 0xEE, 0, 0, 0, 0xEE}, true, false},
        // RGB16 in and out.
        {"RGB555 to RGB565", kColorRgb555, 1, 1, Word(0x7FFF), kColorRgb565, 1, 1, Word(0xFFDF)},
        {"RGB565 white to RGB555", kColorRgb565, 1, 1, Word(0xFFFF), kColorRgb555, 1, 1, Word(0x7FFF)},
        {"RGB565 red to RGB555", kColorRgb565, 1, 1, Word(0xF800), kColorRgb555, 1, 1, Word(0x7C00)},
        {"RGB555 red widened", kColorRgb555, 1, 1, Word(0x7C00), kColorRgb24, 1, 1, {0, 0, 248, 0xEE}},
        {"RGB565 green widened", kColorRgb565, 1, 1, Word(0x07E0), kColorRgb32, 1, 1, {0, 252, 0, 0xEE}},
        {"RGB24 packed to RGB565", kColorRgb24, 1, 1, {0x10, 0x80, 0xF8, 0}, kColorRgb565, 1, 1,
         Word(UColorSpace::MakeRgb565(0xF8, 0x80, 0x10))},
        {"RGB32 packed to RGB555", kColorRgb32, 1, 1, {0x10, 0x80, 0xF8, 0}, kColorRgb555, 1, 1,
         Word(UColorSpace::MakeRgb555(0xF8, 0x80, 0x10))},
        {"RGB555 to YUY2", kColorRgb555, 2, 1, {0x00, 0x7C, 0x1F, 0x00}, kColorYuy2, 2, 1,
         {Y(248, 0, 0), U(248, 0, 0), Y(0, 0, 248), V(248, 0, 0)}},
        {"AYUV to RGB565", kColorAyuv, 1, 1, {0, y, u, v}, kColorRgb565, 1, 1, Word(UColorSpace::MakeRgb565(r, g, b))},
        // RGB to YUV: a pair's chroma from its left pixel.
        {"RGB24 to YUY2", kColorRgb24, 2, 1, redBlue24, kColorYuy2, 2, 1,
         {Y(255, 0, 0), U(255, 0, 0), Y(0, 0, 255), V(255, 0, 0)}},
        {"RGB24 to UYVY", kColorRgb24, 2, 1, redBlue24, kColorUyvy, 2, 1,
         {U(255, 0, 0), Y(255, 0, 0), V(255, 0, 0), Y(0, 0, 255)}},
        {"RGB24 to YVYU", kColorRgb24, 2, 1, redBlue24, kColorYvyu, 2, 1,
         {Y(255, 0, 0), V(255, 0, 0), Y(0, 0, 255), U(255, 0, 0)}},
        {"RGB24 to AYUV", kColorRgb24, 1, 1, {0, 255, 0, 0}, kColorAyuv, 1, 1,
         {0xEE, Y(0, 255, 0), U(0, 255, 0), V(0, 255, 0)}},
        {"RGB24 to luma", kColorRgb24, 2, 1, redBlue24, kColorGrey, 2, 1, {Y(255, 0, 0), Y(0, 0, 255)}},
        {"RGB32 to IYUV: chroma from the top-left pixel", kColorRgb32, 2, 2, block32, kColorIyuv, 2, 2,
         {Y(200, 0, 0), Y(0, 200, 0), Y(0, 0, 200), Y(50, 50, 50), U(200, 0, 0), V(200, 0, 0)}},
        {"RGB32 to YV12: V plane first", kColorRgb32, 2, 2, block32, kColorYv12, 2, 2,
         {Y(200, 0, 0), Y(0, 200, 0), Y(0, 0, 200), Y(50, 50, 50), V(200, 0, 0), U(200, 0, 0)}},
        // YUV to YUV: samples copied plane to plane.
        {"YUY2 rows copied, resampled by height", kColorYuy2, 2, 1, {1, 2, 3, 4}, kColorYuy2, 2, 2,
         {1, 2, 3, 4, 1, 2, 3, 4}},
        {"IYUV chroma over two rows", kColorIyuv, 2, 2, {10, 11, 12, 13, 100, 200}, kColorYuy2, 2, 2,
         {10, 100, 11, 200, 12, 100, 13, 200}},
        {"YUY2 to IYUV: the top row's chroma", kColorYuy2, 2, 2, {10, 100, 11, 200, 12, 101, 13, 201}, kColorIyuv,
         2, 2, {10, 11, 12, 13, 100, 200}},
        {"YV12 to AYUV", kColorYv12, 2, 2, {10, 11, 12, 13, 200, 100}, kColorAyuv, 1, 1, {0xEE, 10, 100, 200}},
        {"AYUV to luma", kColorAyuv, 1, 1, {0, 77, 1, 2}, kColorGrey, 1, 1, {77}},
        {"luma to YUY2: grey chroma", kColorGrey, 2, 1, {5, 6}, kColorYuy2, 2, 1, {5, 128, 6, 128}},
        {"YVU9 to AYUV", kColorYvu9, 4, 4, yvu9, kColorAyuv, 1, 1, {0xEE, 50, 90, 160}},
        // YUV to RGB through the formulas.
        {"AYUV white", kColorAyuv, 1, 1, {0, 235, 128, 128}, kColorRgb32, 1, 1, {254, 254, 254, 0xEE}},
        {"AYUV colour", kColorAyuv, 1, 1, {0, y, u, v}, kColorRgb32, 1, 1, {b, g, r, 0xEE}},
        {"YUY2 pair shares chroma", kColorYuy2, 2, 1, {y, u, y, v}, kColorRgb24, 2, 1, {b, g, r, b, g, r, 0xEE, 0xEE}},
        {"luma: R = G = B", kColorGrey, 2, 1, {16, 200}, kColorRgb32, 2, 1,
         {0, 0, 0, 0xEE, grey200, grey200, grey200, 0xEE}},
        // One RGB format resampled: whole words move, the spare byte of a
        // 32-bit output stays, an RGB24 row ends byte by byte.
        {"RGB32 halved", kColorRgb32, 4, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, kColorRgb32, 2, 1,
         {1, 2, 3, 0xEE, 9, 10, 11, 0xEE}},
        {"RGB32 enlarged", kColorRgb32, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}, kColorRgb32, 3, 1,
         {1, 2, 3, 0xEE, 1, 2, 3, 0xEE, 5, 6, 7, 0xEE}},
        {"RGB24 enlarged", kColorRgb24, 2, 1, {1, 2, 3, 4, 5, 6, 0x77, 0x77}, kColorRgb24, 3, 1,
         {1, 2, 3, 1, 2, 3, 4, 5, 6, 0xEE, 0xEE, 0xEE}},
        {"RGB24 halved", kColorRgb24, 4, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, kColorRgb24, 2, 1,
         {1, 2, 3, 7, 8, 9, 0xEE, 0xEE}},
        // YUV to palette through AYUV: one flat colour is entry 0.
        {"flat RGB32 to palette", kColorRgb32, 2, 2, Bytes(16, 0x60), kColorPalette8, 2, 2, Bytes(4, 0)},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.in, c.w, c.h, c.input, c.out, c.tw, c.th, 0xEE, c.inputTopDown, c.outputTopDown), c.want);
    }
}

TEST_F(ScalerFamilyTest, MaskedSameFormatScaleGoesPixelByPixel)
{
    BYTE mask[2] = {1, 0};
    converter.SetMask(mask);
    EXPECT_EQ(Run(kColorRgb32, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}, kColorRgb32, 2, 1),
              (Bytes{1, 2, 3, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(Run(kColorRgb565, 2, 1, {1, 2, 3, 4}, kColorRgb565, 2, 1), (Bytes{1, 2, 0xEE, 0xEE}));
    EXPECT_EQ(Run(kColorYuy2, 2, 1, {1, 2, 3, 4}, kColorYuy2, 2, 1), (Bytes{1, 2, 0xEE, 4}));
    // The mask is resampled like the picture: each input pixel's mask byte
    // covers the output pixels it becomes.
    EXPECT_EQ(Run(kColorRgb32, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}, kColorRgb32, 4, 1),
              (Bytes{1, 2, 3, 0xEE, 1, 2, 3, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST_F(ScalerFamilyTest, SixteenBitBordersAreZero)
{
    converter.SetInputFormat(kColorRgb565, 1, 1);
    converter.SetOutputFormat(kColorRgb555, 3, 1);
    converter.SetOutputX(2);
    converter.SetOutputWidth(1);
    Frame src(kColorRgb565, 1, 1, 0xFF), dst(kColorRgb555, 3, 1, 0xEE);
    converter.Convert(src.get(), dst.get(), 0);
    EXPECT_EQ(dst.bytes(), (Bytes{0, 0, 0, 0, 0xFF, 0x7F}));
}

TEST_F(ScalerFamilyTest, Rgb24RowCopyStaysInsideTheRectangle)
{
    // A 3-pixel picture at x 2 of a 5-pixel RGB24 frame: the copy takes the
    // 9 pixel bytes, not the 12 of a padded row, so byte 15 (padding) and
    // nothing past the frame is written.
    converter.SetInputFormat(kColorRgb24, 3, 1);
    converter.SetOutputFormat(kColorRgb24, 5, 1);
    converter.SetOutputX(2);
    converter.SetOutputWidth(3);
    Frame src(kColorRgb24, 3, 1, 0x33), dst(kColorRgb24, 5, 1, 0xEE);
    converter.Convert(src.get(), dst.get(), 0);
    const Bytes want = {0, 0, 0, 0, 0, 0, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0xEE};
    EXPECT_EQ(dst.bytes(), want);
}

TEST_F(ScalerFamilyTest, GreyDrawingsIgnoreChroma)
{
    // Build once, then switch the scaler to its grey drawing.
    Run(kColorYuy2, 2, 1, {100, 10, 200, 250}, kColorRgb24, 2, 1);
    ASSERT_NE(converter.GetFirstScaler(), nullptr);
    converter.GetFirstScaler()->SetColor(false);
    Frame src(kColorYuy2, 2, 1), dst(kColorRgb24, 2, 1, 0xEE);
    const Bytes input = {100, 10, 200, 250};
    std::memcpy(src.get(), input.data(), 4);
    converter.Convert(src.get(), dst.get(), 0);
    const BYTE g0 = UColorSpace::GreytoColor(100), g1 = UColorSpace::GreytoColor(200);
    EXPECT_EQ(dst.bytes(), (Bytes{g0, g0, g0, g1, g1, g1, 0xEE, 0xEE}));

    // RGB to YUY2 without colour: chroma grey also where the mask forbids.
    BYTE mask[2] = {0, 1};
    CVideoConverter c;
    c.SetInputFormat(kColorRgb32, 2, 1);
    c.SetOutputFormat(kColorYuy2, 2, 1);
    c.SetMask(mask);
    Frame rgb(kColorRgb32, 2, 1, 0x40), yuv(kColorYuy2, 2, 1, 0xEE);
    c.Convert(rgb.get(), yuv.get(), 0);
    c.GetFirstScaler()->SetColor(false);
    c.Convert(rgb.get(), yuv.get(), 0);
    EXPECT_EQ(yuv.bytes(), (Bytes{0xEE, 128, Y(0x40, 0x40, 0x40), 128}));
    c.GetFirstScaler()->SetGreyU(115);
    c.GetFirstScaler()->SetGreyV(151);
    c.Convert(rgb.get(), yuv.get(), 0);
    EXPECT_EQ(yuv.bytes(), (Bytes{0xEE, 115, Y(0x40, 0x40, 0x40), 151}));
}

TEST_F(ScalerFamilyTest, Yvu9OutputGetsBordersOnly)
{
    // Picture 4 x 4 at (4, 0) of an 8 x 4 YVU9 frame: the left band fills,
    // the picture area keeps what the buffer held.
    converter.SetInputFormat(kColorRgb32, 4, 4);
    converter.SetOutputFormat(kColorYvu9, 8, 4);
    converter.SetOutputX(4);
    converter.SetOutputWidth(4);
    Frame src(kColorRgb32, 4, 4, 0x40), dst(kColorYvu9, 8, 4, 0xEE);
    converter.Convert(src.get(), dst.get(), 0);
    for (int row = 0; row < 4; ++row) {
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(dst[row * 8 + x], 22);
        for (int x = 4; x < 8; ++x)
            EXPECT_EQ(dst[row * 8 + x], 0xEE);
    }
    EXPECT_EQ(dst[32], 128);   // V of the band
    EXPECT_EQ(dst[33], 0xEE);  // V of the picture
    EXPECT_EQ(dst[34], 128);   // U of the band
    EXPECT_EQ(dst[35], 0xEE);
}

TEST_F(ScalerFamilyTest, PaletteOfOneFlatColour)
{
    const Bytes flat(4 * 4 * 4, 0x60);
    EXPECT_EQ(Run(kColorRgb32, 4, 4, flat, kColorPalette8, 4, 4), Bytes(16, 0));
    ASSERT_NE(converter.GetSecondScaler(), nullptr);
    converter.GetFirstScaler()->SetColor(false);  // the bridge keeps colour...
    converter.GetSecondScaler()->SetColor(false);  // ...the palette goes grey
    Frame src(kColorRgb32, 4, 4, 0x60), dst(kColorPalette8, 4, 4, 0xEE);
    converter.Convert(src.get(), dst.get(), 0);
    EXPECT_EQ(dst.bytes(), Bytes(16, Y(0x60, 0x60, 0x60)));
}

TEST_F(ScalerFamilyTest, PaletteKeepsTheMostFrequentClusters)
{
    // 256 clusters of two pixels (Y steps of 12, U steps of 20) and one
    // pixel of its own: the later of equal counts goes first, so cluster k
    // gets index 255 - k and the single pixel is dropped from the palette.
    const USHORT w = 27, h = 19;
    Bytes ayuv(static_cast<size_t>(w) * h * 4, 0);
    for (int k = 0; k < 256; ++k) {
        const BYTE y = static_cast<BYTE>((k % 22) * 12), u = static_cast<BYTE>((k / 22) * 20);
        for (int n = 0; n < 2; ++n) {
            BYTE* p = &ayuv[(2 * k + n) * 4];
            p[1] = y;
            p[2] = u;
            p[3] = 128;
        }
    }
    BYTE* last = &ayuv[512 * 4];
    last[1] = 5;  // 5 from cluster 0 (Y 0), 7 from cluster 1 (Y 12)
    last[2] = 0;
    last[3] = 128;
    const Bytes out = Run(kColorAyuv, w, h, ayuv, kColorPalette8, w, h);
    for (int k = 0; k < 256; ++k) {
        EXPECT_EQ(out[2 * k], 255 - k) << k;
        EXPECT_EQ(out[2 * k + 1], 255 - k) << k;
    }
    // The search stops at the first entry within 10: cluster 1 (index 254)
    // comes before cluster 0 in palette order.
    EXPECT_EQ(out[512], 254);
}

// Wide rows (past the chunk the fast paths work in) and every RGB layout:
// each output pixel equals the formulas applied to the samples the maps pick.
TEST_F(ScalerFamilyTest, WideYuvToRgbRowsMatchTheFormulas)
{
    const USHORT w = 300, h = 2;
    struct Layout {
        EColorFormat format;
        int r, g, b, bpp;
    } layouts[] = {{kColorRgb24, 2, 1, 0, 3}, {kColorRgb32, 2, 1, 0, 4}, {kColorRgba32, 2, 1, 0, 4},
                   {kColorRgbx32, 0, 1, 2, 4}, {kColorXbgr32, 3, 2, 1, 4}};
    for (EColorFormat in : {kColorYuy2, kColorUyvy, kColorIyuv, kColorYv12, kColorAyuv}) {
        Frame src(in, w, h);
        unsigned seed = 7;
        for (ULONG i = 0; i < src.size; ++i) {
            seed = seed * 1103515245u + 12345u;
            src[i] = static_cast<BYTE>(seed >> 16);
        }
        // Each output size: equal, halved, odd.
        for (USHORT tw : {w, static_cast<USHORT>(w / 2), static_cast<USHORT>(263)}) {
            for (const Layout& l : layouts) {
                SCOPED_TRACE(testing::Message() << in << " -> " << l.format << " width " << tw);
                CVideoConverter c;
                c.SetInputFormat(in, w, h);
                c.SetOutputFormat(l.format, tw, h);
                Frame dst(l.format, tw, h, 0xEE);
                c.Convert(src.get(), dst.get(), 0);
                const size_t line = UColorSpace::GetLineSize(l.format, tw);
                for (USHORT row = 0; row < h; ++row) {
                    for (USHORT x = 0; x < tw; ++x) {
                        const int sx = x * w / tw;
                        BYTE y, u, v;
                        switch (in) {
                        case kColorYuy2: {
                            const BYTE* p = src.get() + row * 2 * w + (sx / 2) * 4;
                            y = p[(sx & 1) * 2], u = p[1], v = p[3];
                            break;
                        }
                        case kColorUyvy: {
                            const BYTE* p = src.get() + row * 2 * w + (sx / 2) * 4;
                            y = p[1 + (sx & 1) * 2], u = p[0], v = p[2];
                            break;
                        }
                        case kColorAyuv: {
                            const BYTE* p = src.get() + (row * w + sx) * 4;
                            y = p[1], u = p[2], v = p[3];
                            break;
                        }
                        default: {
                            const size_t f = static_cast<size_t>(w) * h;
                            const size_t chroma = (row / 2) * (w / 2) + sx / 2;
                            y = src[row * w + sx];
                            u = src[(in == kColorIyuv ? f : f * 5 / 4) + chroma];
                            v = src[(in == kColorIyuv ? f * 5 / 4 : f) + chroma];
                            break;
                        }
                        }
                        const BYTE* o = dst.get() + row * line + x * l.bpp;
                        ASSERT_EQ(o[l.r], UColorSpace::YCbCrtoR(y, u, v)) << x;
                        ASSERT_EQ(o[l.g], UColorSpace::YCbCrtoG(y, u, v)) << x;
                        ASSERT_EQ(o[l.b], UColorSpace::YCbCrtoB(y, u, v)) << x;
                        if (l.bpp == 4) {
                            ASSERT_EQ(o[6 - l.r - l.g - l.b], 0xEE) << x;
                        }
                    }
                }
            }
        }
    }
}

// Wide RGB rows into the packed 4:2:2 layouts: every pair equals the
// formulas applied to the pixels the maps pick (chroma from the left one).
TEST_F(ScalerFamilyTest, WideRgbToPackedYuvRowsMatchTheFormulas)
{
    const USHORT w = 600, h = 2;
    struct Layout {
        EColorFormat format;
        int r, g, b, bpp;
    } inputs[] = {{kColorRgb24, 2, 1, 0, 3}, {kColorRgb32, 2, 1, 0, 4}, {kColorRgbx32, 0, 1, 2, 4},
                  {kColorXbgr32, 3, 2, 1, 4}};
    struct Packed {
        EColorFormat format;
        int y, u, v;
    } outputs[] = {{kColorYuy2, 0, 1, 3}, {kColorUyvy, 1, 0, 2}, {kColorYvyu, 0, 3, 1}};
    for (const Layout& l : inputs) {
        Frame src(l.format, w, h);
        unsigned seed = 11;
        for (ULONG i = 0; i < src.size; ++i) {
            seed = seed * 1103515245u + 12345u;
            src[i] = static_cast<BYTE>(seed >> 16);
        }
        const size_t inLine = UColorSpace::GetLineSize(l.format, w);
        for (const Packed& p : outputs) {
            for (USHORT tw : {w, static_cast<USHORT>(w / 2), static_cast<USHORT>(527)}) {
                SCOPED_TRACE(testing::Message() << l.format << " -> " << p.format << " width " << tw);
                CVideoConverter c;
                c.SetInputFormat(l.format, w, h);
                c.SetOutputFormat(p.format, tw, h);
                Frame dst(p.format, tw, h, 0xEE);
                c.Convert(src.get(), dst.get(), 0);
                auto pixel = [&](int row, int x) { return src.get() + row * inLine + (x * w / tw) * l.bpp; };
                for (int row = 0; row < h; ++row) {
                    for (int pair = 0; pair < tw / 2; ++pair) {
                        const BYTE* o = dst.get() + row * 2 * tw + pair * 4;
                        const BYTE* p0 = pixel(row, 2 * pair);
                        const BYTE* p1 = pixel(row, 2 * pair + 1);
                        const BYTE* pc = src.get() + row * inLine + (pair * w / (tw / 2)) * l.bpp;
                        ASSERT_EQ(o[p.y], Y(p0[l.r], p0[l.g], p0[l.b])) << pair;
                        ASSERT_EQ(o[p.y + 2], Y(p1[l.r], p1[l.g], p1[l.b])) << pair;
                        ASSERT_EQ(o[p.u], U(pc[l.r], pc[l.g], pc[l.b])) << pair;
                        ASSERT_EQ(o[p.v], V(pc[l.r], pc[l.g], pc[l.b])) << pair;
                    }
                    if (tw & 1) {
                        ASSERT_EQ(dst[row * 2 * tw + 2 * tw - 2], 0xEE);  // odd last column
                    }
                }
            }
        }
    }
}

// Every input/output pair of the scaler table over the smallest frames and
// rectangles at the frame's edges, in colour and grey, flipped or not, with
// and without a mask. Frames are exactly their format's size, so
// AddressSanitizer reports any access past them: only a sanitizer build can
// fail this test, which asserts nothing of the pixels.
TEST_F(ScalerFamilyTest, EveryFormatPairIsSafeOnTinyFrames)
{
    const EColorFormat formats[] = {kColorNone,  kColorPalette8, kColorRgb555, kColorRgb565, kColorRgb24,
                                    kColorRgbx32, kColorXbgr32,  kColorRgba32, kColorRgb32,  kColorAyuv,
                                    kColorUyvy,  kColorY411,     kColorY211,   kColorYuy2,   kColorYvyu,
                                    kColorIf09,  kColorIyuv,     kColorYv12,   kColorYvu9,   kColorGrey};
    struct Rect {
        USHORT x, y, w, h;
    };
    struct Geometry {
        USHORT width, height;
        Rect rect;
    };
    const Geometry inputs[] = {{1, 1, {0, 0, 1, 1}}, {3, 3, {2, 2, 1, 1}}, {5, 3, {1, 0, 4, 3}},
                               {3, 5, {0, 3, 3, 2}}, {4, 4, {3, 1, 1, 3}}, {2, 1, {0, 0, 2, 1}}};
    const Geometry outputs[] = {{1, 1, {0, 0, 1, 1}}, {3, 3, {2, 2, 1, 1}}, {5, 2, {1, 0, 4, 2}},
                                {7, 5, {0, 1, 7, 4}}, {4, 3, {3, 0, 1, 3}}, {2, 5, {0, 0, 2, 5}}};
    std::vector<BYTE> mask(64, 1);
    mask[0] = 0;
    int runs = 0;
    for (EColorFormat in : formats) {
        for (EColorFormat out : formats) {
            for (const Geometry& gi : inputs) {
                for (const Geometry& go : outputs) {
                    for (int variant = 0; variant < 8; ++variant) {
                        std::unique_ptr<CVideoScaler> s(CVideoConverter::BuildScaler(in, out));
                        ASSERT_NE(s, nullptr);
                        s->SetInputColor(in);
                        s->SetOriginalWidth(gi.width);
                        s->SetOriginalHeight(gi.height);
                        s->SetInputX(gi.rect.x);
                        s->SetInputY(gi.rect.y);
                        s->SetInputWidth(gi.rect.w);
                        s->SetInputHeight(gi.rect.h);
                        s->SetOutputColor(out);
                        s->SetTargetWidth(go.width);
                        s->SetTargetHeight(go.height);
                        s->SetOutputX(go.rect.x);
                        s->SetOutputY(go.rect.y);
                        s->SetOutputWidth(go.rect.w);
                        s->SetOutputHeight(go.rect.h);
                        s->SetFlip(variant & 1);
                        s->SetColor(!(variant & 2));
                        if (variant & 4)
                            s->SetMask(mask.data());
                        Frame src(in, gi.width, gi.height, 0x80), dst(out, go.width, go.height, 0xEE);
                        s->SetInputData(src.get());
                        s->SetOutputData(dst.get());
                        s->Scale();
                        s->Scale();
                        ++runs;
                    }
                }
            }
            // The same pair through a converter, which may bridge.
            CVideoConverter c;
            Configure(c, in, 3, 3, out, 5, 4);
            Frame src(in, 3, 3, 0x80), dst(out, 5, 4);
            c.Convert(src.get(), dst.get(), 0);
        }
    }
    EXPECT_GT(runs, 0);
}

}  // namespace

namespace {

// One scaler of the family run directly on a w x h frame of each side.
struct DirectScale {
    EColorFormat in, out;
    USHORT w, h;
    bool colour = true;
    bool flip = false;
    const BYTE* mask = nullptr;
    BYTE greyU = 128, greyV = 128;

    Bytes Run(const Bytes& input, BYTE fill = 0xEE) const
    {
        std::unique_ptr<CVideoScaler> s(CVideoConverter::BuildScaler(in, out));
        EXPECT_NE(s, nullptr);
        if (!s)
            return {};
        s->SetInputColor(in);
        s->SetOriginalWidth(w);
        s->SetOriginalHeight(h);
        s->SetInputWidth(w);
        s->SetInputHeight(h);
        s->SetOutputColor(out);
        s->SetTargetWidth(w);
        s->SetTargetHeight(h);
        s->SetFlip(flip);
        s->SetColor(colour);
        s->SetGreyU(greyU);
        s->SetGreyV(greyV);
        if (mask)
            s->SetMask(mask);
        Frame src(in, w, h), dst(out, w, h, fill);
        EXPECT_EQ(input.size(), src.size);
        std::memcpy(src.get(), input.data(), std::min<size_t>(input.size(), src.size));
        s->SetInputData(src.get());
        s->SetOutputData(dst.get());
        s->Scale();
        return dst.bytes();
    }
};

// A w x h frame of one colour: (r, g, b) for RGB formats, (y, u, v) for YUV.
Bytes Flat(EColorFormat format, USHORT w, USHORT h, BYTE a, BYTE b, BYTE c)
{
    const size_t n = static_cast<size_t>(w) * h;
    Bytes out;
    switch (format) {
    case kColorRgb24:
        for (size_t i = 0; i < n; ++i)
            out.insert(out.end(), {c, b, a});
        break;
    case kColorRgb32:
        for (size_t i = 0; i < n; ++i)
            out.insert(out.end(), {c, b, a, 0});
        break;
    case kColorRgb565:
        for (size_t i = 0; i < n; ++i) {
            const Bytes word = Word(UColorSpace::MakeRgb565(a, b, c));
            out.insert(out.end(), word.begin(), word.end());
        }
        break;
    case kColorAyuv:
        for (size_t i = 0; i < n; ++i)
            out.insert(out.end(), {0, a, b, c});
        break;
    case kColorYuy2:
        for (size_t i = 0; i < n / 2; ++i)
            out.insert(out.end(), {a, b, a, c});
        break;
    case kColorIyuv:
        out.assign(n, a);
        out.insert(out.end(), n / 4, b);
        out.insert(out.end(), n / 4, c);
        break;
    default: ADD_FAILURE() << "no flat frame for format " << format; break;
    }
    return out;
}

}  // namespace

// With flip the picture's rows are read backwards, and the mask follows the
// input pixel each output row shows: output row 0 shows input row 1, whose
// mask byte is 0.
TEST_F(ScalerFamilyTest, MaskFollowsAFlippedPicture)
{
    const BYTE mask[2] = {1, 0};
    DirectScale s{kColorRgb32, kColorRgb32, 1, 2};
    s.mask = mask;
    const Bytes input = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(s.Run(input), (Bytes{1, 2, 3, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    s.flip = true;
    EXPECT_EQ(s.Run(input), (Bytes{0xEE, 0xEE, 0xEE, 0xEE, 1, 2, 3, 0xEE}));
    // The same for a YUV output, whose rows the flip also reverses.
    DirectScale y{kColorRgb32, kColorAyuv, 1, 2};
    y.mask = mask;
    y.flip = true;
    const Bytes out = y.Run(input);
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[1], 0xEE);
    EXPECT_EQ(out[5], Y(3, 2, 1));
}

// A 2 x 2 block of IYUV output has one chroma sample: from RGB it is written
// under the mask of the block's top-left pixel, from RGB16 and from YUV under
// that of its top-right pixel.
TEST_F(ScalerFamilyTest, WhichPixelsMaskGovernsPlanarChroma)
{
    struct Case {
        const char* what;
        EColorFormat in;
        bool right;  // the top-right pixel's mask governs
    };
    const Case cases[] = {
        {"RGB32", kColorRgb32, false},
        {"RGB565", kColorRgb565, true},
        {"IYUV", kColorIyuv, true},
    };
    const BYTE leftOnly[4] = {1, 0, 1, 1};
    const BYTE rightOnly[4] = {0, 1, 1, 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes input = c.in == kColorIyuv ? Flat(c.in, 2, 2, 120, 60, 200) : Flat(c.in, 2, 2, 200, 40, 60);
        for (const BYTE* mask : {leftOnly, rightOnly}) {
            DirectScale s{c.in, kColorIyuv, 2, 2};
            s.mask = mask;
            const Bytes out = s.Run(input);
            ASSERT_EQ(out.size(), 6u);
            const bool written = (mask == rightOnly) == c.right;
            EXPECT_EQ(out[4] != 0xEE, written) << "U with the " << (mask == leftOnly ? "left" : "right") << " pixel on";
            EXPECT_EQ(out[5] != 0xEE, written) << "V";
            EXPECT_EQ(out[0] != 0xEE, mask[0] != 0) << "Y of the top-left pixel";
        }
    }
}

// Every grey drawing of the family: YUV outputs get the grey chroma at every
// sample (the mask does not apply to it), RGB and RGB16 outputs equal R, G
// and B, the palette the luma as index. The input is a strong colour.
TEST_F(ScalerFamilyTest, EveryGreyDrawingDrawsGrey)
{
    const EColorFormat inputs[] = {kColorRgb32, kColorRgb565, kColorAyuv, kColorYuy2, kColorIyuv};
    const EColorFormat yuvOutputs[] = {kColorAyuv, kColorYuy2, kColorIyuv};
    const BYTE none[16] = {};
    for (EColorFormat in : inputs) {
        const bool rgbIn = in == kColorRgb32 || in == kColorRgb565;
        const Bytes input = rgbIn ? Flat(in, 4, 2, 200, 40, 60) : Flat(in, 4, 2, 120, 60, 200);
        for (EColorFormat out : yuvOutputs) {
            for (const BYTE* mask : {static_cast<const BYTE*>(nullptr), none}) {
                SCOPED_TRACE(testing::Message() << in << " to " << out << (mask ? " masked out" : ""));
                DirectScale s{in, out, 4, 2};
                s.colour = false;
                s.mask = mask;
                s.greyU = 115;
                s.greyV = 151;
                const Bytes got = s.Run(input);
                Bytes chroma;
                if (out == kColorAyuv) {
                    for (size_t i = 0; i + 3 < got.size(); i += 4)
                        chroma.insert(chroma.end(), {got[i + 2], got[i + 3]});
                    EXPECT_EQ(chroma.size(), 16u);
                } else if (out == kColorYuy2) {
                    for (size_t i = 0; i + 3 < got.size(); i += 4)
                        chroma.insert(chroma.end(), {got[i + 1], got[i + 3]});
                    EXPECT_EQ(chroma.size(), 8u);
                } else {
                    chroma.assign(got.begin() + 8, got.end());
                    EXPECT_EQ(chroma.size(), 4u);
                }
                for (size_t i = 0; i < chroma.size(); ++i) {
                    const bool isU = out == kColorIyuv ? i < 2 : i % 2 == 0;
                    EXPECT_EQ(chroma[i], isU ? 115 : 151) << "sample " << i;
                }
            }
        }
    }
    // YUV to RGB, RGB16 and the palette.
    const BYTE g = UColorSpace::GreytoColor(120);
    for (EColorFormat in : {kColorAyuv, kColorYuy2, kColorIyuv}) {
        const Bytes input = Flat(in, 4, 2, 120, 60, 200);
        SCOPED_TRACE(testing::Message() << in);
        EXPECT_EQ((DirectScale{in, kColorRgb24, 4, 2, false}.Run(input)), Bytes(24, g));
        Bytes rgb32;
        for (int i = 0; i < 8; ++i)
            rgb32.insert(rgb32.end(), {g, g, g, 0xEE});
        EXPECT_EQ((DirectScale{in, kColorRgb32, 4, 2, false}.Run(input)), rgb32);
        Bytes rgb16;
        for (int i = 0; i < 8; ++i) {
            const Bytes word = Word(UColorSpace::MakeRgb565(g, g, g));
            rgb16.insert(rgb16.end(), word.begin(), word.end());
        }
        EXPECT_EQ((DirectScale{in, kColorRgb565, 4, 2, false}.Run(input)), rgb16);
    }
    EXPECT_EQ((DirectScale{kColorAyuv, kColorPalette8, 4, 2, false}.Run(Flat(kColorAyuv, 4, 2, 120, 60, 200))),
              Bytes(8, 120));
}
