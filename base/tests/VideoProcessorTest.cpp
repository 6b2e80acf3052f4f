/*
 * Checks the input side that scalers build on: the setters record format, sizes, rectangle, flip
 * and mask, and the getters derive from them the start address and step of each plane. A new
 * original size resets the rectangle and drops the mask, so the tests set sizes first. Flipping
 * makes line sizes negative and moves the start to the mirrored row, which lets the same loop walk
 * the picture upwards.
 */
#include "zkbase/VideoProcessor.h"

#include "VideoTestSupport.h"

namespace {

// Counts the calls to the virtual hook that setters use to report a real change.
class CountingProcessor : public CVideoProcessor {
public:
    void ResetFlags() override { ++resets; }
    int resets = 0;
};

TEST(VideoProcessorTest, OriginalSizeResetsRectangleAndDropsMask)
{
    CountingProcessor p;
    p.SetOriginalWidth(8);
    p.SetOriginalHeight(4);
    p.SetInputX(2);
    p.SetInputWidth(3);
    // One mask byte per pixel of the original picture: 8 * 4 = 32.
    BYTE mask[32] = {1};
    p.SetMask(mask);
    ASSERT_NE(p.GetMaskData(), nullptr);
    EXPECT_NE(p.GetMaskData(), mask);  // a private copy
    // The setup calls above have already raised the counter, so only the difference from here on
    // is compared.
    const int before = p.resets;
    p.SetOriginalWidth(8);  // same value: nothing changes
    EXPECT_EQ(p.GetInputX(), 2);
    EXPECT_EQ(p.resets, before);
    EXPECT_NE(p.GetMaskData(), nullptr);
    p.SetOriginalWidth(6);
    EXPECT_EQ(p.GetInputX(), 0);
    EXPECT_EQ(p.GetInputWidth(), 6);
    EXPECT_EQ(p.GetMaskData(), nullptr);
    EXPECT_EQ(p.resets, before + 1);
    p.SetInputColor(kColorYuy2);
    p.SetFlip(true);
    // One reset each for the width, the colour and the flip.
    EXPECT_EQ(p.resets, before + 3);
}

TEST(VideoProcessorTest, SignFollowsFlip)
{
    CVideoProcessor p;
    EXPECT_EQ(p.GetSign(), 1);
    EXPECT_EQ(p.AddSign(10), 10);
    p.SetFlip(true);
    // The sign is returned in a byte, so -1 reads as 255; AddSign yields a properly signed value.
    EXPECT_EQ(p.GetSign(), 255);
    EXPECT_EQ(p.AddSign(10), -10);
}

TEST(VideoProcessorTest, FlippedRgb24StartsOnTheLastRowAndWalksUp)
{
    // A row of 321 RGB24 pixels takes 963 bytes, padded to 964.
    std::vector<BYTE> buffer(964 * 240);
    BYTE* frame = buffer.data();
    CVideoProcessor p;
    p.SetInputColor(kColorRgb24);
    p.SetOriginalWidth(321);
    p.SetOriginalHeight(240);
    p.SetInputData(frame);
    EXPECT_EQ(p.GetInputLineSize(), 964);
    EXPECT_EQ(p.GetInputDataStart(), frame);
    p.SetFlip(true);
    EXPECT_EQ(p.GetInputLineSize(), -964);
    EXPECT_EQ(p.GetInputDataStart(), frame + 239 * 964);
    p.SetInputX(5);
    p.SetInputY(10);
    // Row 10 mirrors to 240 - 10 - 1 = 229, while x is not mirrored: 5 * 3 = 15 bytes.
    EXPECT_EQ(p.GetInputDataStart(), frame + 229 * 964 + 15);
    p.SetInputWidth(3);
    // The rectangle's own row is padded as well: 3 * 3 = 9 becomes 12, with the sign of the flip.
    EXPECT_EQ(p.GetInputProcessingAreaLineSize(), -12);
    p.SetInputImageWidth(400);
    // The image width overrides the original width for the row step: 400 * 3 = 1200 needs no
    // padding.
    EXPECT_EQ(p.GetInputLineSize(), -1200);
}

TEST(VideoProcessorTest, LumaOnlyReadsGreyChroma)
{
    BYTE frame[16] = {};
    CVideoProcessor p;
    p.SetInputColor(kColorGrey);
    p.SetOriginalWidth(4);
    p.SetOriginalHeight(4);
    p.SetInputData(frame);
    // A format without chroma points at a single neutral byte. With a step and line size of 0, a
    // loop over chroma reads that byte again and again.
    EXPECT_EQ(*p.GetInputUDataStart(), 128);
    EXPECT_EQ(*p.GetInputVDataStart(), 128);
    EXPECT_EQ(p.GetInputUBytePerPixel(), 0);
    EXPECT_EQ(p.GetInputULineSize(), 0);
    p.SetFlip(true);
    EXPECT_EQ(p.GetInputULineSize(), 0);  // not signed
    EXPECT_EQ(p.GetInputYLineSize(), -4);
    EXPECT_EQ(p.GetInputYBytePerPixel(), 1);
}

// Expected plane layout of one format. In planar formats the rectangle is scaled down with the
// chroma: for IYUV, row 2 / 2 = 1 and column 4 / 2 = 2 give U at 32 + 4 + 2. YVU9 divides by 4, so
// a height of 2 leaves no chroma row.
struct PlaneCase {
    EColorFormat format;
    USHORT uWidth, uHeight;
    BYTE yBpp, uBpp;
    SHORT yLine, uLine;
    size_t uStart, vStart;  // for an 8 x 4 frame, rectangle at (4, 2)
};

TEST(VideoProcessorTest, PlaneGeometryPerFormat)
{
    // Frame 8 x 4, rectangle (4, 2, 4, 2): F = 32.
    const PlaneCase cases[] = {
        {kColorAyuv, 4, 2, 4, 4, 32, 32, 2 * 32 + 16, 2 * 32 + 16},
        {kColorYuy2, 2, 2, 2, 4, 16, 16, 2 * 16 + 8, 2 * 16 + 8},
        {kColorUyvy, 2, 2, 2, 4, 16, 16, 2 * 16 + 8, 2 * 16 + 8},
        {kColorIyuv, 2, 1, 1, 1, 8, 4, 32 + 4 + 2, 40 + 4 + 2},
        {kColorYv12, 2, 1, 1, 1, 8, 4, 40 + 4 + 2, 32 + 4 + 2},
        {kColorYvu9, 1, 0, 1, 1, 8, 2, 34 + 0 + 1, 32 + 0 + 1},
        {kColorY411, 4, 2, 4, 4, 16, 16, 2 * 16 + 16, 2 * 16 + 16},
    };
    static BYTE frame[256];
    for (const PlaneCase& c : cases) {
        CVideoProcessor p;
        p.SetInputColor(c.format);
        p.SetOriginalWidth(8);
        p.SetOriginalHeight(4);
        // The rectangle follows the original sizes, which would otherwise reset it.
        p.SetInputX(4);
        p.SetInputY(2);
        p.SetInputWidth(4);
        p.SetInputHeight(2);
        p.SetInputData(frame);
        SCOPED_TRACE(c.format);
        EXPECT_EQ(p.GetInputYWidth(), 4);
        EXPECT_EQ(p.GetInputUWidth(), c.uWidth);
        EXPECT_EQ(p.GetInputVHeight(), c.uHeight);
        EXPECT_EQ(p.GetInputYBytePerPixel(), c.yBpp);
        EXPECT_EQ(p.GetInputVBytePerPixel(), c.uBpp);
        EXPECT_EQ(p.GetInputYLineSize(), c.yLine);
        EXPECT_EQ(p.GetInputULineSize(), c.uLine);
        EXPECT_EQ(p.GetInputYDataStart(), frame + 2 * c.yLine + 4 * c.yBpp);
        EXPECT_EQ(p.GetInputUDataStart() - frame, static_cast<ptrdiff_t>(c.uStart));
        EXPECT_EQ(p.GetInputVDataStart() - frame, static_cast<ptrdiff_t>(c.vStart));
    }
}

TEST(VideoProcessorTest, PlanarChromaFollowsTheBufferRows)
{
    // A 4 x 2 IYUV picture in a buffer of 8 x 4 pixels: the luma plane is
    // 32 bytes, so U starts at 32 and V at 40, rows W / 2 = 4 apart.
    static BYTE frame[48];
    CVideoProcessor p;
    p.SetInputColor(kColorIyuv);
    p.SetOriginalWidth(4);
    p.SetOriginalHeight(2);
    p.SetInputImageWidth(8);
    p.SetInputImageHeight(4);
    p.SetInputData(frame);
    // Two luma columns are one chroma column, hence the + 1 below.
    p.SetInputX(2);
    EXPECT_EQ(p.GetInputULineSize(), 4);
    EXPECT_EQ(p.GetInputUDataStart(), frame + 32 + 1);
    EXPECT_EQ(p.GetInputVDataStart(), frame + 40 + 1);
    p.SetInputImageHeight(0);  // the frame's own height: 8 x 2 = 16
    EXPECT_EQ(p.GetInputUDataStart(), frame + 16 + 1);
}

TEST(VideoProcessorTest, FlippedPlanarChromaStaysInsideItsPlane)
{
    // 4 x 3 IYUV: chroma planes of 2 x 1 at 12 and 15; the mirrored row of
    // y = 0 would be (3 - 0 - 1) / 2 = 1, past the one chroma row.
    static BYTE frame[18];
    CVideoProcessor p;
    p.SetInputColor(kColorIyuv);
    p.SetOriginalWidth(4);
    p.SetOriginalHeight(3);
    p.SetInputData(frame);
    p.SetFlip(true);
    // The row is held at 0, the only one. V follows at 15 because the U plane is reckoned as 12 /
    // 4 = 3 bytes, although its samples fill only 2.
    EXPECT_EQ(p.GetInputUDataStart(), frame + 12);
    EXPECT_EQ(p.GetInputVDataStart(), frame + 15);
    // Even height: row (H - y - 1) / 2 as usual.
    p.SetOriginalHeight(4);
    // Luma now takes 16 bytes, and row (4 - 0 - 1) / 2 = 1 adds one chroma line of 2.
    EXPECT_EQ(p.GetInputUDataStart(), frame + 16 + 2);
}

TEST(VideoProcessorTest, MaskStartFollowsTheRectangle)
{
    BYTE mask[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    CVideoProcessor p;
    p.SetOriginalWidth(4);
    p.SetOriginalHeight(3);
    p.SetMask(mask);
    p.SetInputX(1);
    p.SetInputY(2);
    // Each mask byte equals its own index, so the value read shows the offset: 2 * 4 + 1 = 9.
    EXPECT_EQ(*p.GetMaskDataStart(), 9);
    p.SetMask(nullptr);
    EXPECT_EQ(p.GetMaskData(), nullptr);
}

}  // namespace
