/*
 * Checks both drag indicators pixel by pixel on a small screen held in memory. SetUp fills the
 * screen, keeps a copy as the original and installs it as the surface that GetDC(NULL) draws into;
 * each test then moves an indicator and compares the screen with that copy. The plain indicator
 * inverts a dotted frame, so drawing it a second time erases it. The obvious one paints green and
 * undraws by putting back a screen copy it took when it was constructed.
 */
#include "zksystem/DragIndicator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

constexpr LONG kW = 64;
constexpr LONG kH = 48;
constexpr uint32_t kGreen = 0x0000C400; // RGB(0, 196, 0) as 0x00RRGGBB

// A small screen of distinct pixels that GetDC(NULL) draws into.
class DragIndicatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen.resize(size_t(kW) * kH);
        // Green depends only on x and blue only on y, so no two pixels are alike. Red can pass
        // 255, as at (63, 47) with 16 + 189 + 94 = 299, and carry into the fourth byte, which the
        // picture helpers mask out.
        for (LONG y = 0; y < kH; ++y)
            for (LONG x = 0; x < kW; ++x)
                At(screen, x, y) = 0x00101010u + uint32_t(x) * 0x30100u + uint32_t(y) * 0x20003u;
        original = screen;
        // The surface points into the vector's memory, so the screen must not be resized while it
        // is installed.
        PlatSurface s{reinterpret_cast<BYTE*>(screen.data()), kW, kH, kW * 4};
        PlatSetScreenSurface(&s);
    }
    void TearDown() override { PlatSetScreenSurface(nullptr); }

    static uint32_t& At(std::vector<uint32_t>& v, LONG x, LONG y) { return v[size_t(y) * kW + size_t(x)]; }
    // Right and bottom are exclusive, as usual for a RECT: with right = 50 the last frame column
    // is 49.
    static bool OnFrame(const RECT& r, LONG x, LONG y)
    {
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom &&
               (x == r.left || x == r.right - 1 || y == r.top || y == r.bottom - 1);
    }
    // The plain indicator's picture: every changed pixel lies on the frame
    // of `r` and is inverted; about half of the frame is (dotted).
    void ExpectFocusFrame(const RECT& r)
    {
        int frame = 0, inverted = 0;
        for (LONG y = 0; y < kH; ++y)
            for (LONG x = 0; x < kW; ++x) {
                uint32_t now = At(screen, x, y) & 0xFFFFFF, was = At(original, x, y) & 0xFFFFFF;
                if (!OnFrame(r, x, y)) {
                    ASSERT_EQ(now, was) << x << "," << y;
                    continue;
                }
                ++frame;
                if (now != was) {
                    ASSERT_EQ(now, was ^ 0xFFFFFFu) << x << "," << y;
                    ++inverted;
                }
            }
        // A frame of 40 x 30 has 136 pixels, so between 66 and 70 inverted ones pass. The slack
        // leaves room for how the dots meet at the corners.
        EXPECT_GE(inverted * 2, frame - 4);
        EXPECT_LE(inverted * 2, frame + 4);
    }
    // Exactly `expected` (pixels where `green` holds are green, the rest as
    // the original).
    void ExpectPicture(const std::function<bool(LONG, LONG)>& green)
    {
        for (LONG y = 0; y < kH; ++y)
            for (LONG x = 0; x < kW; ++x) {
                uint32_t want = green(x, y) ? kGreen : At(original, x, y);
                ASSERT_EQ(At(screen, x, y) & 0xFFFFFF, want & 0xFFFFFF) << x << "," << y;
            }
    }

    std::vector<uint32_t> screen;
    std::vector<uint32_t> original;
};

TEST_F(DragIndicatorTest, ADragSetsTheAnchorThenFollowsTheCorner)
{
    CDragIndicator d(nullptr);
    RECT r;
    EXPECT_FALSE(d.GetDrawRect(r));
    d.Draw();
    EXPECT_EQ(screen, original);

    // The first Drag only fixes the anchor. There is no rectangle yet, so nothing may be drawn.
    d.Drag(10, 10);
    EXPECT_TRUE(d.IsActive());
    EXPECT_FALSE(d.IsDrawn());
    EXPECT_EQ(screen, original);

    d.Drag(50, 40);
    ASSERT_TRUE(d.GetDrawRect(r));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right, 50);
    EXPECT_EQ(r.bottom, 40);
    EXPECT_TRUE(d.IsDrawn());
    ExpectFocusFrame(r);

    // Behind the anchor: the corners swap and the old frame is gone.
    d.Drag(0, 0);
    ASSERT_TRUE(d.GetDrawRect(r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 10);
    EXPECT_EQ(r.bottom, 10);
    ExpectFocusFrame(r);

    // Drawing again while drawn would erase it: nothing happens.
    d.Draw();
    ExpectFocusFrame(r);

    d.Undraw();
    EXPECT_FALSE(d.IsDrawn());
    EXPECT_EQ(screen, original);
    // A second Undraw must do nothing, because inverting the frame again would bring it back.
    d.Undraw();
    EXPECT_EQ(screen, original);
}

TEST_F(DragIndicatorTest, MoveShowsAKnownRectangleAndADrawnOneStaysAfterDestruction)
{
    RECT r;
    {
        CDragIndicator d(nullptr);
        // The corners may come in any order: (30, 20) and (4, 2) are sorted into left 4, top 2,
        // right 30, bottom 20.
        d.Move(30, 20, 4, 2);
        ASSERT_TRUE(d.GetDrawRect(r));
        EXPECT_EQ(r.left, 4);
        EXPECT_EQ(r.top, 2);
        EXPECT_EQ(r.right, 30);
        EXPECT_EQ(r.bottom, 20);
        ExpectFocusFrame(r);
        d.Move(1, 1, 5, 5);
        ASSERT_TRUE(d.GetDrawRect(r));
        ExpectFocusFrame(r);
    }
    // Destroying the indicator does not undraw it, so a caller that wants the frame gone must call
    // Undraw first.
    ExpectFocusFrame(r);
}

TEST_F(DragIndicatorTest, ObviousFrameHasTwoLinesAndCornerSquares)
{
    CObviousDragIndicator d(nullptr);
    ASSERT_TRUE(d.IsCaptured());
    d.Move(10, 8, 40, 30);
    EXPECT_TRUE(d.IsDrawn());
    const RECT r{10, 8, 40, 30};
    // The second line runs one pixel inside the first, and each corner is a solid square of 6 x 6
    // pixels.
    const RECT inner{11, 9, 39, 29};
    ExpectPicture([&](LONG x, LONG y) {
        bool corner = (x < r.left + 6 || x >= r.right - 6) && (y < r.top + 6 || y >= r.bottom - 6) &&
                      x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        return OnFrame(r, x, y) || OnFrame(inner, x, y) || corner;
    });

    // The screen changes meanwhile; undrawing paints the copy back over it.
    At(screen, 60, 44) = 0x00ABCDEF;
    // The changed pixel lies far outside the rectangle, so getting it back shows that the whole
    // screen copy is painted, not just the area drawn on. Anything shown in the meantime is
    // overwritten.
    d.Undraw();
    EXPECT_FALSE(d.IsDrawn());
    EXPECT_EQ(screen, original);
}

TEST_F(DragIndicatorTest, ObviousRectanglesOfSixPixelsOrLessAreFilled)
{
    struct Case {
        short x1, y1, x2, y2;
    };
    // One short side is enough: the bars are 40 x 5, 6 x 37 and 2 x 2. A side of exactly 6 is
    // still filled.
    for (const Case& c : {Case{5, 5, 45, 10}, Case{20, 3, 26, 40}, Case{2, 2, 4, 4}}) {
        SCOPED_TRACE(c.x1);
        // Each round builds a new indicator, which copies the screen again, so the previous round
        // must have restored it.
        CObviousDragIndicator d(nullptr);
        d.Move(c.x1, c.y1, c.x2, c.y2);
        ExpectPicture([&](LONG x, LONG y) { return x >= c.x1 && x < c.x2 && y >= c.y1 && y < c.y2; });
        d.Undraw();
        EXPECT_EQ(screen, original);
    }
}

TEST_F(DragIndicatorTest, ObviousDragErasesTheLastRectangleBeforeDrawing)
{
    CObviousDragIndicator d(nullptr);
    d.Drag(50, 40);
    EXPECT_EQ(screen, original);
    d.Drag(48, 36); // 2 x 4: a bar
    d.Drag(20, 30); // 30 x 10: a frame; the bar is gone
    ExpectPicture([](LONG x, LONG y) {
        const RECT r{20, 30, 50, 40};
        const RECT inner{21, 31, 49, 39};
        bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
        // The frame is only 10 rows high, so the top squares (rows 30 to 35) and the bottom ones
        // (rows 34 to 39) overlap and both ends are solid.
        bool corner = inside && (x < r.left + 6 || x >= r.right - 6) && (y < r.top + 6 || y >= r.bottom - 6);
        return OnFrame(r, x, y) || OnFrame(inner, x, y) || corner;
    });
}

TEST_F(DragIndicatorTest, WithoutAScreenCopyTheObviousIndicatorActsAsThePlainOne)
{
    // A screen of no pixels cannot be copied.
    std::vector<uint32_t> none(1);
    PlatSurface empty{reinterpret_cast<BYTE*>(none.data()), 0, 0, 0};
    PlatSetScreenSurface(&empty);
    CObviousDragIndicator d(nullptr);
    EXPECT_FALSE(d.IsCaptured());
    // Drawn state is still tracked without a copy, so callers can use Move and Undraw as before.
    d.Move(5, 6, 30, 25);
    EXPECT_TRUE(d.IsDrawn());
    d.Undraw();
    EXPECT_FALSE(d.IsDrawn());
    EXPECT_EQ(none[0], 0u);
}

} // namespace
