/*
 * Draws small figures with the GDI calls on an off-screen Canvas and compares the resulting pixels
 * with values worked out by hand. The tests select pens and brushes into the canvas's DC, draw,
 * then read back single pixels, a count of one colour, or a text picture in which a dot stands for
 * the given colour. Pixels read as 0xRRGGBB, while RGB() builds the COLORREF that GDI takes.
 * Created pens and brushes are deselected before they are deleted. The last test feeds coordinates
 * near the 32-bit limits, where the arithmetic must not wrap.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Canvas.h"

namespace {

TEST(Line, ExcludesTheEndPointAndKeepsThePosition) {
  Canvas c(6, 4, 0);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HGDIOBJ old = SelectObject(c.dc, pen);
  MoveToEx(c.dc, 0, 0, nullptr);
  LineTo(c.dc, 5, 0);
  // The corner (5, 0) is lit by this second line, not by the first, which stops at x = 4. This one
  // in turn leaves out (5, 3), so the bottom row stays empty although the current position ends
  // there.
  LineTo(c.dc, 5, 3);
  POINT p;
  GetCurrentPositionEx(c.dc, &p);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 3);
  EXPECT_EQ(c.Picture(0),
            "######\n"
            ".....#\n"
            ".....#\n"
            "......\n");
  MoveToEx(c.dc, 0, 1, nullptr);
  LineTo(c.dc, 3, 3);  // a diagonal of two steps
  EXPECT_EQ(c.At(0, 1), 0xFFFFFFu);
  EXPECT_EQ(c.At(3, 3), 0u);
  SelectObject(c.dc, old);
  DeleteObject(pen);
}

// XOR with white flips all 24 colour bits: 0x123456 becomes 0xEDCBA9, and a second pass over the
// same pixels brings it back.
TEST(Line, XorPenDrawnTwiceVanishesAndNullPenDrawsNothing) {
  Canvas c(8, 1, 0x00123456);
  SetROP2(c.dc, R2_XORPEN);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HGDIOBJ old = SelectObject(c.dc, pen);
  MoveToEx(c.dc, 0, 0, nullptr);
  LineTo(c.dc, 8, 0);
  EXPECT_EQ(c.At(3, 0), 0xEDCBA9u);
  MoveToEx(c.dc, 0, 0, nullptr);
  LineTo(c.dc, 8, 0);
  EXPECT_EQ(c.Count(0x123456), 8);
  // Back in copy mode a line that was really drawn would show, so the unchanged count is down to
  // the null pen.
  SetROP2(c.dc, R2_COPYPEN);
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  LineTo(c.dc, 0, 0);
  EXPECT_EQ(c.Count(0x123456), 8);
  SelectObject(c.dc, old);
  DeleteObject(pen);
}

TEST(Line, DotsLeaveGapsInTransparentModeAndFillThemWhenOpaque) {
  Canvas c(12, 1, 0);
  HPEN pen = CreatePen(PS_DOT, 1, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(c.dc, pen);
  SetBkMode(c.dc, TRANSPARENT);
  MoveToEx(c.dc, 0, 0, nullptr);
  LineTo(c.dc, 12, 0);
  // A dot is three pixels on and three off. The opaque pass below therefore puts the background
  // colour in 6 of the 12 pixels.
  EXPECT_EQ(c.Picture(0), "###...###...\n");
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(0, 255, 0));
  MoveToEx(c.dc, 0, 0, nullptr);
  LineTo(c.dc, 12, 0);
  EXPECT_EQ(c.Count(0x00FF00), 6);
  SelectObject(c.dc, old);
  DeleteObject(pen);
}

TEST(Rectangle, PenFramesAndBrushFillsInside) {
  Canvas c(6, 5, 0);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ op = SelectObject(c.dc, pen);
  HGDIOBJ ob = SelectObject(c.dc, brush);
  // Right and bottom are excluded, so the shape covers 5 x 4 = 20 pixels: a frame of 2 * 5 + 2 * 2
  // = 14 and an inside of 3 x 2 = 6.
  Rectangle(c.dc, 0, 0, 5, 4);
  EXPECT_EQ(c.Count(0xFF0000), 14);
  EXPECT_EQ(c.Count(0x0000FF), 6);
  EXPECT_EQ(c.At(4, 3), 0xFF0000u);
  EXPECT_EQ(c.At(5, 4), 0u);
  // A null pen leaves the shape a pixel smaller to the right and below.
  PatBlt(c.dc, 0, 0, 6, 5, BLACKNESS);
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  Rectangle(c.dc, 0, 0, 5, 4);
  // The blue brush is still selected and now fills 4 x 3 = 12 pixels.
  EXPECT_EQ(c.Count(0x0000FF), 12);
  // A null brush leaves the inside alone.
  PatBlt(c.dc, 0, 0, 6, 5, BLACKNESS);
  SelectObject(c.dc, pen);
  SelectObject(c.dc, GetStockObject(NULL_BRUSH));
  Rectangle(c.dc, 0, 0, 5, 4);
  // Of the 30 canvas pixels just the 14 of the frame change.
  EXPECT_EQ(c.Count(0), 30 - 14);
  SelectObject(c.dc, op);
  SelectObject(c.dc, ob);
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST(Shapes, EllipseAndPolygonStayInsideTheirBounds) {
  Canvas c(12, 12, 0);
  SelectObject(c.dc, GetStockObject(WHITE_PEN));
  SelectObject(c.dc, GetStockObject(GRAY_BRUSH));
  // The bounds run from 1 up to but not including 11, so the outline touches row 1 and column 1,
  // while row 11 and column 11 must stay black.
  Ellipse(c.dc, 1, 1, 11, 11);
  EXPECT_EQ(c.At(6, 6), 0x808080u);
  EXPECT_EQ(c.At(1, 1), 0u);
  EXPECT_EQ(c.At(6, 1), 0xFFFFFFu);
  EXPECT_EQ(c.At(1, 6), 0xFFFFFFu);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(c.At(i, 11), 0u);
    EXPECT_EQ(c.At(11, i), 0u);
    EXPECT_EQ(c.At(i, 0), 0u);
  }
  PatBlt(c.dc, 0, 0, 12, 12, BLACKNESS);
  SelectObject(c.dc, GetStockObject(NULL_PEN));
  // The slanted edge is the line x + y = 8. Pixel (1, 5) has its centre at 1.5 + 5.5 = 7 and is
  // filled; (1, 6) has it at 1.5 + 6.5 = 8, exactly on the edge, and is not.
  const POINT tri[3] = {{0, 0}, {8, 0}, {0, 8}};
  Polygon(c.dc, tri, 3);
  EXPECT_EQ(c.At(0, 0), 0x808080u);
  EXPECT_EQ(c.At(1, 5), 0x808080u);
  EXPECT_EQ(c.At(1, 6), 0u) << "the slanted edge's pixel centres decide";
  EXPECT_EQ(c.At(7, 7), 0u);
  EXPECT_EQ(c.At(8, 0), 0u);
}

TEST(Rects, FillFrameInvertAndFocus) {
  Canvas c(5, 4, 0);
  RECT r{0, 0, 5, 4};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  EXPECT_EQ(FrameRect(c.dc, &r, red), 1);
  EXPECT_EQ(c.Picture(0),
            "#####\n"
            "#...#\n"
            "#...#\n"
            "#####\n");
  EXPECT_TRUE(InvertRect(c.dc, &r));
  EXPECT_EQ(c.At(2, 2), 0xFFFFFFu);
  // The red frame 0xFF0000 inverts to its complement, 0x00FFFF.
  EXPECT_EQ(c.At(0, 0), 0x00FFFFu);
  // The focus rectangle inverts every other frame pixel, and again undoes it.
  std::vector<uint32_t> before(c.bits, c.bits + 20);
  DrawFocusRect(c.dc, &r);
  EXPECT_NE(c.bits[0], before[0]);
  EXPECT_EQ(c.bits[1], before[1]);
  EXPECT_EQ(c.At(2, 2), 0xFFFFFFu) << "inside untouched";
  DrawFocusRect(c.dc, &r);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), c.bits));
  // FillRect takes a system colour as COLOR_ index + 1.
  FillRect(c.dc, &r, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  EXPECT_EQ(c.At(1, 1), 0xD4D0C8u);
  DeleteObject(red);
}

TEST(Edges, RaisedAndSunkenUseTheClassicColours) {
  Canvas c(6, 6, 0x00010101);
  RECT r{0, 0, 6, 6};
  // The raised edge is two pixels wide, an outer and an inner ring. BF_MIDDLE fills what is left
  // with the face colour and BF_ADJUST shrinks r to it, from 0..6 to 2..4.
  EXPECT_TRUE(DrawEdge(c.dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST));
  EXPECT_EQ(c.At(0, 0), 0xD4D0C8u) << "3D light";
  EXPECT_EQ(c.At(5, 5), 0x404040u) << "dark shadow";
  EXPECT_EQ(c.At(1, 1), 0xFFFFFFu) << "highlight";
  EXPECT_EQ(c.At(4, 4), 0x808080u) << "shadow";
  EXPECT_EQ(c.At(2, 2), 0xD4D0C8u) << "face";
  RECT want{2, 2, 4, 4};
  EXPECT_TRUE(EqualRect(&r, &want));
  RECT s{0, 0, 6, 6};
  DrawEdge(c.dc, &s, EDGE_SUNKEN, BF_RECT);
  // Sunken swaps the light: shadow and dark shadow lie at the top left, the highlight at the
  // bottom right.
  EXPECT_EQ(c.At(0, 0), 0x808080u);
  EXPECT_EQ(c.At(5, 5), 0xFFFFFFu);
  EXPECT_EQ(c.At(1, 1), 0x404040u);
  EXPECT_FALSE(DrawEdge(c.dc, &s, EDGE_RAISED, BF_DIAGONAL | BF_TOP | BF_RIGHT)) << "not drawn";
}

TEST(FrameControl, PushButtonAndCheckBox) {
  Canvas c(20, 20, 0);
  RECT r{0, 0, 20, 20};
  EXPECT_TRUE(DrawFrameControl(c.dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH));
  EXPECT_EQ(c.At(10, 10), 0xD4D0C8u);
  EXPECT_EQ(c.At(19, 19), 0x404040u);
  RECT box{0, 0, 13, 13};
  PatBlt(c.dc, 0, 0, 20, 20, BLACKNESS);
  DrawFrameControl(c.dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK);
  int white = c.Count(0xFFFFFF);
  // The two-pixel edge leaves a well of 13 - 4 = 9 pixels a side. The highlight adds a side of 13
  // and one of 12, as the shared corner counts once.
  EXPECT_EQ(white, 9 * 9 + 13 + 12) << "well plus the outer highlight";
  DrawFrameControl(c.dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  EXPECT_LT(c.Count(0xFFFFFF), white) << "the check mark covers part of the well";
  EXPECT_FALSE(DrawFrameControl(c.dc, &box, 99, 0));
}

TEST(RectHelpers, IntersectUnionSubtract) {
  RECT a{0, 0, 10, 10}, b{5, 5, 15, 15}, out;
  EXPECT_TRUE(IntersectRect(&out, &a, &b));
  RECT i{5, 5, 10, 10};
  EXPECT_TRUE(EqualRect(&out, &i));
  EXPECT_TRUE(UnionRect(&out, &a, &b));
  RECT u{0, 0, 15, 15};
  EXPECT_TRUE(EqualRect(&out, &u));
  RECT far{20, 20, 30, 30};
  // Rectangles that do not meet also overwrite out with an empty one, rather than leaving the
  // union in it.
  EXPECT_FALSE(IntersectRect(&out, &a, &far));
  EXPECT_TRUE(IsRectEmpty(&out));
  // The subtracted part spans the full height of a, so what remains is still a rectangle.
  RECT right{5, 0, 10, 10};
  EXPECT_TRUE(SubtractRect(&out, &a, &right));
  RECT left{0, 0, 5, 10};
  EXPECT_TRUE(EqualRect(&out, &left));
  EXPECT_FALSE(PtInRect(&a, POINT{10, 5}));
  EXPECT_TRUE(PtInRect(&a, POINT{0, 9}));
}

}  // namespace

namespace {

TEST(ExtremeInput, HugeCoordinatesAreClippedNotOverflowed) {
  Canvas c(10, 10, 0);
  Canvas src(4, 4, 0x00FF0000);
  // Destination (0, 0) reads source (2, 2). Destination (2, 2) would read (4, 4), which the 4 x 4
  // source does not have.
  EXPECT_TRUE(BitBlt(c.dc, -2, -2, INT32_MAX, INT32_MAX, src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(c.At(0, 0), 0xFF0000u);
  EXPECT_EQ(c.At(2, 2), 0u) << "beyond the source";
  // The right edge is INT32_MIN + INT32_MAX = -1, just off the canvas; the call still succeeds.
  EXPECT_TRUE(StretchBlt(c.dc, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, src.dc, 0, 0, 4, 4, SRCCOPY));
  EXPECT_TRUE(PatBlt(c.dc, INT32_MAX - 1, 0, INT32_MAX, 5, WHITENESS));
  SetViewportOrgEx(c.dc, INT32_MAX, INT32_MAX, nullptr);
  // Origin plus coordinate is about twice INT32_MAX, so the sum does not fit in 32 bits.
  EXPECT_TRUE(PatBlt(c.dc, INT32_MAX, INT32_MAX, 5, 5, WHITENESS));
  SetViewportOrgEx(c.dc, 0, 0, nullptr);

  PatBlt(c.dc, 0, 0, 10, 10, BLACKNESS);
  HPEN dots = CreatePen(PS_DOT, 1, RGB(255, 255, 255));
  SetBkMode(c.dc, TRANSPARENT);
  SelectObject(c.dc, dots);
  MoveToEx(c.dc, -1000000000, 2, nullptr);
  LineTo(c.dc, 1000000000, 2);
  // x = 0 lies 1000000000 pixels into the line, which is 4 modulo the period of 6, so in a gap.
  // Lit are x = 2 to 4 and 8 to 9, five in all; a pattern restarted at the canvas edge would light
  // six.
  EXPECT_EQ(c.Count(0xFFFFFF), 5) << "a long dotted line is cut but keeps its dots";
  HPEN fat = CreatePen(PS_SOLID, 1000000, RGB(255, 255, 255));
  SelectObject(c.dc, fat);
  MoveToEx(c.dc, INT32_MIN, INT32_MIN, nullptr);
  LineTo(c.dc, INT32_MAX, INT32_MAX);
  EXPECT_TRUE(Ellipse(c.dc, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
  const POINT far[3] = {{INT32_MIN, INT32_MIN}, {INT32_MAX, 0}, {0, INT32_MAX}};
  EXPECT_TRUE(Polygon(c.dc, far, 3));
  // The wide pen is still selected here and has to leave the DC before it is deleted.
  SelectObject(c.dc, GetStockObject(BLACK_PEN));
  DeleteObject(dots);
  DeleteObject(fat);
  HRGN r = CreateRoundRectRgn(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(PtInRegion(r, 0, 0));
  DeleteObject(r);
}

}  // namespace
