/*
 * Checks how a picture of one aspect ratio is placed on a target of another, first as rectangles
 * computed by the ratio converter and then as the placement the video converter ends up with. Each
 * test sets the source and target first and asks for rectangles afterwards, comparing them as
 * plain Area values. The fixture adds a scaling mode to those settings and reads the placement
 * back after Initialize or Convert has run. The last tests also look at the drawn pixels and at a
 * frame with no size.
 */
#include "zkbase/AspectRatioConverter.h"
#include "zkbase/AutoVideoConverter.h"

#include "VideoTestSupport.h"

namespace {

struct Area {
    // The order left, top, width, height matters: the brace lists in the tests fill these fields
    // by position.
    USHORT left, top, width, height;
    bool operator==(const Area& o) const
    {
        return left == o.left && top == o.top && width == o.width && height == o.height;
    }
};

// Lives in the same namespace as Area so that gtest finds it by argument lookup and prints the
// four numbers when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Area& a)
{
    return os << "(" << a.left << ", " << a.top << ", " << a.width << ", " << a.height << ")";
}

Area Of(const CArea& a)
{
    return {a.GetLeft(), a.GetTop(), a.GetWidth(), a.GetHeight()};
}

CArea Make(Area a)
{
    CArea r;
    r.SetLeft(a.left);
    r.SetTop(a.top);
    r.SetWidth(a.width);
    r.SetHeight(a.height);
    return r;
}

// a, w, h describe the source and b, tw, th the target; the two areas are the answers for that
// pair. In the first case pan and scan keeps 480 x (4/3) / (16/9) = 360 source rows from row (480
// - 360) / 2 = 60, while letter box shrinks the output width to 640 x 3/4 = 480 and starts it at
// 80.
struct Placement {
    double a;
    USHORT w, h;
    double b;
    USHORT tw, th;
    Area panScanInput;
    Area letterBoxOutput;
};

TEST(AspectRatioTest, PanScanAndLetterBoxRectangles)
{
    const Placement cases[] = {
        {4.0 / 3, 640, 480, 16.0 / 9, 640, 360, {0, 60, 640, 360}, {80, 0, 480, 360}},
        {16.0 / 9, 640, 360, 4.0 / 3, 320, 240, {80, 0, 480, 360}, {0, 30, 320, 180}},
        {4.0 / 3, 640, 480, 4.0 / 3, 320, 240, {0, 0, 640, 480}, {0, 0, 320, 240}},
        // Odd halvings: W / 2 is an integer halving; (TH - height) / 2 too.
        {2.0, 101, 50, 1.0, 99, 99, {25, 0, 51, 50}, {0, 24, 99, 50}},
    };
    for (const Placement& c : cases) {
        CAspectRatioConverter conv;
        conv.SetOriginalRect(c.a, c.w, c.h);
        conv.SetTargetRect(c.b, c.tw, c.th);
        CArea input, output;
        ASSERT_TRUE(conv.GetPanScanInputRect(input));
        ASSERT_TRUE(conv.GetLetterBoxOutputRect(output));
        EXPECT_EQ(Of(input), c.panScanInput) << c.a << " -> " << c.b;
        EXPECT_EQ(Of(output), c.letterBoxOutput) << c.a << " -> " << c.b;
    }
}

// Three calls fail on the zero source width before a is checked. b goes through the inclusive call
// here and the letter-box call on a zero target width below, so its check covers both failures.
TEST(AspectRatioTest, ZeroWidthsAnswerFalseAndTouchNothing)
{
    CAspectRatioConverter conv;
    conv.SetOriginalRect(4.0 / 3, 0, 480);
    conv.SetTargetRect(16.0 / 9, 640, 360);
    CArea a = Make({1, 2, 3, 4}), b = Make({5, 6, 7, 8});
    EXPECT_FALSE(conv.GetPanScanInputRect(a));
    EXPECT_FALSE(conv.GetLetterBoxOutputRect(a));
    EXPECT_FALSE(conv.GetInclusiveIoRect(Make({0, 0, 1, 1}), a, b));
    EXPECT_EQ(Of(a), (Area{1, 2, 3, 4}));
    conv.SetOriginalRect(4.0 / 3, 640, 480);
    conv.SetTargetRect(16.0 / 9, 0, 360);
    EXPECT_FALSE(conv.GetLetterBoxOutputRect(b));
    EXPECT_EQ(Of(b), (Area{5, 6, 7, 8}));
}

TEST(AspectRatioTest, InclusiveRectanglesFrameTheWantedRegion)
{
    CAspectRatioConverter conv;
    conv.SetOriginalRect(4.0 / 3, 640, 480);
    conv.SetTargetRect(4.0 / 3, 320, 240);
    CArea input, output;
    ASSERT_TRUE(conv.GetInclusiveIoRect(Make({0, 0, 640, 480}), input, output));
    EXPECT_EQ(Of(input), (Area{0, 0, 640, 480}));
    EXPECT_EQ(Of(output), (Area{0, 0, 320, 240}));

    // A quarter-size region centred at (320, 240).
    ASSERT_TRUE(conv.GetInclusiveIoRect(Make({160, 120, 320, 240}), input, output));
    // The region is already 4:3, so the input is the region itself, with no widening or shifting.
    EXPECT_EQ(Of(input), (Area{160, 120, 320, 240}));

    // A tall region is widened to the output's ratio: fx 0.5 from fy 0.5.
    ASSERT_TRUE(conv.GetInclusiveIoRect(Make({300, 0, 100, 240}), input, output));
    // The centre stays at x = 350 while the width grows from 100 to 320, so left becomes 350 - 160
    // = 190.
    EXPECT_EQ(Of(input), (Area{190, 0, 320, 240}));

    // A region over the bottom-right corner: the input stays inside the frame.
    ASSERT_TRUE(conv.GetInclusiveIoRect(Make({570, 430, 80, 60}), input, output));
    // The wanted right edge is 570 + 80 = 650 and the bottom 490, both past the 640 x 480 frame.
    // The size is kept and the corner moves back to 640 - 80 = 560 and 480 - 60 = 420.
    EXPECT_EQ(Of(input), (Area{560, 420, 80, 60}));

    // Wider than the frame after widening: the whole input, the output
    // narrowed to 320 / (4/3) and centred.
    conv.SetTargetRect(16.0 / 9, 320, 180);
    ASSERT_TRUE(conv.GetInclusiveIoRect(Make({0, 0, 640, 480}), input, output));
    EXPECT_EQ(Of(input), (Area{0, 0, 640, 480}));
    EXPECT_EQ(Of(output), (Area{40, 0, 240, 180}));

    // Taller than the frame after raising fy to the square output's ratio
    // (fy 4/3): the whole input height, the output shortened to 320 * 3/4
    // and centred vertically.
    conv.SetTargetRect(1.0, 320, 320);
    ASSERT_TRUE(conv.GetInclusiveIoRect(Make({0, 0, 640, 480}), input, output));
    EXPECT_EQ(Of(input), (Area{0, 0, 640, 480}));
    EXPECT_EQ(Of(output), (Area{0, 40, 320, 240}));
}

TEST(AspectRatioTest, AreaCentres)
{
    const CArea a = Make({10, 20, 7, 9});
    // Halving drops the fraction: 10 + 7 / 2 = 13 and 20 + 9 / 2 = 24.
    EXPECT_EQ(a.GetXCenter(), 13);
    EXPECT_EQ(a.GetYCenter(), 24);
    CArea b;
    b = a;
    EXPECT_EQ(Of(b), Of(a));
}

class AutoVideoConverterTest : public VideoTest {
protected:
    // Fixes the frame sizes so that only the mode and the two ratios vary between calls.
    // Initialize comes last because the placement is worked out from all the settings before it;
    // no frame has to be converted to read it.
    void Place(TVideoScaling mode, double in, double out)
    {
        c.SetInputFormat(kColorRgb32, 640, 480);
        c.SetOutputFormat(kColorRgb32, 640, 360);
        c.SetVideoScaling(mode);
        c.SetInputAspectRatio(in);
        c.SetOutputAspectRatio(out);
        c.Initialize();
    }
    Area Input() const { return {c.GetInputX(), c.GetInputY(), c.GetInputWidth(), c.GetInputHeight()}; }
    Area Output() const { return {c.GetOutputX(), c.GetOutputY(), c.GetOutputWidth(), c.GetOutputHeight()}; }

    CAutoVideoConverter c;
};

TEST_F(AutoVideoConverterTest, PlacesByScalingMode)
{
    // These two checks must come before the first Place, which overwrites the defaults they look
    // at.
    EXPECT_EQ(c.GetVideoScaling(), kVideoLetterBox);
    EXPECT_DOUBLE_EQ(c.GetInputAspectRatio(), 4.0 / 3);

    Place(kVideoScaleToFit, 4.0 / 3, 16.0 / 9);
    EXPECT_EQ(Input(), (Area{0, 0, 640, 480}));
    EXPECT_EQ(Output(), (Area{0, 0, 640, 360}));

    Place(kVideoPanAndScan, 4.0 / 3, 16.0 / 9);
    EXPECT_EQ(Input(), (Area{0, 60, 640, 360}));
    EXPECT_EQ(Output(), (Area{0, 0, 640, 360}));

    Place(kVideoLetterBox, 4.0 / 3, 16.0 / 9);
    EXPECT_EQ(Input(), (Area{0, 0, 640, 480}));
    EXPECT_EQ(Output(), (Area{80, 0, 480, 360}));

    // A mode value cast from a bare number gets the same output rectangle as letter box.
    Place(static_cast<TVideoScaling>(5), 4.0 / 3, 16.0 / 9);
    EXPECT_EQ(Output(), (Area{80, 0, 480, 360}));

    // Equal ratios: the whole input over the whole output in any mode.
    Place(kVideoPanAndScan, 16.0 / 9, 16.0 / 9);
    // The ratios given decide here, not the pixel sizes: 640 x 480 is declared as 16:9, so nothing
    // is cropped although the frame's own shape is 4:3.
    EXPECT_EQ(Input(), (Area{0, 0, 640, 480}));
    EXPECT_EQ(Output(), (Area{0, 0, 640, 360}));
}

TEST_F(AutoVideoConverterTest, LetterBoxFrameHasBlackBars)
{
    c.SetInputFormat(kColorRgb32, 4, 3);
    c.SetOutputFormat(kColorRgb32, 8, 3);
    c.SetInputAspectRatio(4.0 / 3);
    c.SetOutputAspectRatio(8.0 / 3);
    // The target starts at 0xEE so that bars left unwritten would show up; the source is a flat
    // 0x55, which tells picture from bar.
    Frame src(kColorRgb32, 4, 3, 0x55), dst(kColorRgb32, 8, 3, 0xEE);
    c.Convert(src.get(), dst.get(), 0);
    // The picture takes 8 x (4/3) / (8/3) = 4 of the 8 columns, leaving (8 - 4) / 2 = 2 black ones
    // on either side. Convert did this placement without a separate Initialize call.
    EXPECT_EQ(Output(), (Area{2, 0, 4, 3}));
    for (int row = 0; row < 3; ++row) {
        for (int x = 0; x < 8; ++x) {
            const BYTE want = (x >= 2 && x < 6) ? 0x55 : 0;
            // Four bytes make a pixel, and the first byte of each is enough to tell the two values
            // apart.
            EXPECT_EQ(dst[(row * 8 + x) * 4], want) << row << "," << x;
        }
    }
    // A new mode resets the converter; the next frame places again.
    ASSERT_NE(c.GetFirstScaler(), nullptr);
    c.SetVideoScaling(kVideoPanAndScan);
    EXPECT_EQ(c.GetFirstScaler(), nullptr);
    c.Convert(src.get(), dst.get(), 0);
    // top = Round((1 - 0.5) x (3 / 2)) = 1, height 3 - 2.
    EXPECT_EQ(Input(), (Area{0, 1, 4, 1}));
    EXPECT_EQ(Output(), (Area{0, 0, 8, 3}));
}

TEST_F(AutoVideoConverterTest, ZeroSizedFrameGivesAnEmptyRectangle)
{
    c.SetInputFormat(kColorRgb32, 0, 0);
    c.SetOutputFormat(kColorRgb32, 8, 3);
    c.SetInputAspectRatio(2.0);
    c.Initialize();
    // The output frame is 8 x 3, yet a 0 x 0 source yields an all-zero rectangle.
    EXPECT_EQ(Output(), (Area{0, 0, 0, 0}));
}

}  // namespace
