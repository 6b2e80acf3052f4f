/*
 * Checks GDI regions and clipping by comparing what the calls report with shapes whose pixels are
 * known beforehand. The region tests combine rectangles, then ask about the result in several ways
 * that must agree: return code, bounding box, point membership and equality with a region built by
 * another route. One test repeats this on pseudo-random shapes, keeping a grid of booleans in step
 * with each region. The clip tests and the fill and frame test draw on a small canvas and read its
 * pixels back. Regions are half-open, so a right or bottom edge names the first pixel outside.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Canvas.h"

namespace {

// Two overlapping squares: A = [0,4)x[0,4), B = [2,6)x[2,6).
struct CombineCase {
  // Passed to CombineRgn, and also used by ModeName as an index into its name table.
  int mode;
  // Expected from both CombineRgn and GetRgnBox, so the stored region must be classified as it was
  // when it was combined.
  int complexity;
  RECT box;
  int area;
  // Probes at (1,1), (3,3) and (5,5), which lie in A alone, in both squares and in B alone.
  bool in11, in33, in55;
};

class CombineTest : public ::testing::TestWithParam<CombineCase> {};

// Counts pixels by testing each point from -1 to 7 on both axes. The squares end at 6, so the
// margin lets a region that spills over its edges show up as a larger count.
int Area(HRGN rgn) {
  int n = 0;
  for (int y = -1; y < 8; ++y)
    for (int x = -1; x < 8; ++x) n += PtInRegion(rgn, x, y) ? 1 : 0;
  return n;
}

TEST_P(CombineTest, EveryMode) {
  const CombineCase& c = GetParam();
  HRGN a = CreateRectRgn(0, 0, 4, 4);
  HRGN b = CreateRectRgn(2, 2, 6, 6);
  // CombineRgn replaces the content of an existing region, so the destination has to be created
  // first, even if empty.
  HRGN d = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(d, a, b, c.mode), c.complexity);
  RECT box;
  EXPECT_EQ(GetRgnBox(d, &box), c.complexity);
  EXPECT_TRUE(EqualRect(&box, &c.box)) << box.left << "," << box.top << "," << box.right << "," << box.bottom;
  EXPECT_EQ(Area(d), c.area);
  EXPECT_EQ(bool(PtInRegion(d, 1, 1)), c.in11);
  EXPECT_EQ(bool(PtInRegion(d, 3, 3)), c.in33);
  EXPECT_EQ(bool(PtInRegion(d, 5, 5)), c.in55);
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(d);
}

std::string ModeName(const ::testing::TestParamInfo<CombineCase>& info) {
  static const char* const kNames[] = {"", "And", "Or", "Xor", "Diff", "Copy"};
  // The mode constants run from RGN_AND = 1 to RGN_COPY = 5, so slot 0 is a filler that no case
  // selects. The names become part of the test names and must stay unique and alphanumeric.
  return kNames[info.param.mode];
}

// The areas follow from two 16-pixel squares sharing a 2x2 overlap: AND 4, OR 16 + 16 - 4 = 28,
// XOR 28 - 4 = 24, DIFF 16 - 4 = 12, COPY 16. XOR and DIFF lose (3,3) because it belongs to both
// squares.
INSTANTIATE_TEST_SUITE_P(Modes, CombineTest,
                         ::testing::Values(CombineCase{RGN_AND, SIMPLEREGION, {2, 2, 4, 4}, 4, false, true, false},
                                           CombineCase{RGN_OR, COMPLEXREGION, {0, 0, 6, 6}, 28, true, true, true},
                                           CombineCase{RGN_XOR, COMPLEXREGION, {0, 0, 6, 6}, 24, true, false, true},
                                           CombineCase{RGN_DIFF, COMPLEXREGION, {0, 0, 4, 4}, 12, true, false, false},
                                           CombineCase{RGN_COPY, SIMPLEREGION, {0, 0, 4, 4}, 16, true, true, false}),
                         ModeName);

// Regions built from random rectangles against a plain grid of booleans.
TEST(Region, CombinesAgreeWithAPixelModel) {
  constexpr int N = 16;
  // A fixed seed makes each run produce the same shapes, so a failing round can be repeated.
  uint32_t seed = 12345;
  auto next = [&](int n) {
    // The unsigned arithmetic wraps by definition. The result is taken from the upper half because
    // the low bits of such a generator repeat quickly.
    seed = seed * 1103515245u + 12345u;
    return int((seed >> 16) % uint32_t(n));
  };
  for (int round = 0; round < 60; ++round) {
    bool ga[N][N] = {}, gb[N][N] = {};
    HRGN a = CreateRectRgn(0, 0, 0, 0), b = CreateRectRgn(0, 0, 0, 0);
    // The pairs hold pointers to the grids, so the writes below land in ga and gb and not in
    // copies.
    for (auto [rgn, grid] : {std::pair{a, &ga}, std::pair{b, &gb}}) {
      for (int k = 0; k < 4; ++k) {
        // The edges keep each rectangle non-empty and inside the grid: next(N - l) is at most N -
        // l - 1, so r is at most N. With l = 15 it can yield just 0, giving r = 16.
        int l = next(N), t = next(N), r = l + 1 + next(N - l), btm = t + 1 + next(N - t);
        HRGN piece = CreateRectRgn(l, t, r, btm);
        // The fourth piece is XORed, which cuts holes where it overlaps the first three. The grid
        // below must apply the same rule, flipping cells instead of setting them.
        CombineRgn(rgn, rgn, piece, k == 3 ? RGN_XOR : RGN_OR);
        DeleteObject(piece);
        for (int y = t; y < btm; ++y)
          for (int x = l; x < r; ++x) (*grid)[y][x] = k == 3 ? !(*grid)[y][x] : true;
      }
    }
    // Relies on AND, OR, XOR and DIFF having consecutive values.
    for (int mode = RGN_AND; mode <= RGN_DIFF; ++mode) {
      HRGN d = CreateRectRgn(0, 0, 0, 0);
      int kind = CombineRgn(d, a, b, mode);
      int count = 0;
      // Starts inside out so that the first wanted pixel sets all four edges: a lone pixel at
      // (3,5) turns {16,16,0,0} into {3,5,4,6}.
      RECT box{N, N, 0, 0};
      for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
          bool want = mode == RGN_AND ? ga[y][x] && gb[y][x]
                    : mode == RGN_OR  ? ga[y][x] || gb[y][x]
                    : mode == RGN_XOR ? ga[y][x] != gb[y][x]
                                      : ga[y][x] && !gb[y][x];
          ASSERT_EQ(bool(PtInRegion(d, x, y)), want) << "round " << round << " mode " << mode << " at " << x << "," << y;
          if (want) {
            ++count;
            box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                       std::max<LONG>(box.bottom, y + 1)};
          }
        }
      RECT got;
      GetRgnBox(d, &got);
      // Whether a non-empty result is simple or complex depends on the random shape, so the return
      // code is checked just for empty against non-empty.
      if (count == 0) {
        EXPECT_EQ(kind, NULLREGION);
      } else {
        EXPECT_NE(kind, NULLREGION);
        EXPECT_TRUE(EqualRect(&got, &box));
      }
      // The same area built pixel by pixel has the same form.
      HRGN rebuilt = CreateRectRgn(0, 0, 0, 0);
      for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x)
          if (PtInRegion(d, x, y)) {
            HRGN px = CreateRectRgn(x, y, x + 1, y + 1);
            CombineRgn(rebuilt, rebuilt, px, RGN_OR);
            DeleteObject(px);
          }
      // Holds only if the stored rectangles depend on the area and not on how it was built: up to
      // 256 single-pixel unions must merge into the form one combine gave.
      EXPECT_TRUE(EqualRgn(rebuilt, d));
      DeleteObject(rebuilt);
      DeleteObject(d);
    }
    DeleteObject(a);
    DeleteObject(b);
  }
}

TEST(Region, DisjointAndEmptyResults) {
  HRGN a = CreateRectRgn(0, 0, 2, 2);
  HRGN b = CreateRectRgn(5, 5, 7, 7);
  HRGN d = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(d, a, b, RGN_AND), NULLREGION);
  RECT box;
  EXPECT_EQ(GetRgnBox(d, &box), NULLREGION);
  EXPECT_TRUE(IsRectEmpty(&box));
  // Both sources are the same region, so each pixel is in both and XOR leaves nothing.
  EXPECT_EQ(CombineRgn(d, a, a, RGN_XOR), NULLREGION);
  // Removing the one pixel of a union of touching rectangles, as a skin
  // cut-out does pixel by pixel.
  HRGN whole = CreateRectRgn(0, 0, 3, 1);
  HRGN px = CreateRectRgn(1, 0, 2, 1);
  // The destination is also a source here. Taking [1,2) out of [0,3) leaves the spans [0,1) and
  // [2,3), hence a complex region.
  EXPECT_EQ(CombineRgn(whole, whole, px, RGN_XOR), COMPLEXREGION);
  EXPECT_FALSE(PtInRegion(whole, 1, 0));
  EXPECT_EQ(CombineRgn(whole, whole, px, RGN_XOR), SIMPLEREGION) << "adjacent spans merge back";
  // OR needs a second source and fails without one, while COPY ignores that argument and takes the
  // first source alone.
  EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_OR), ERROR);
  EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_COPY), SIMPLEREGION);
  // After the copy d covers [0,2) on both axes, so the offset moves it to [10,12), which is what
  // the region `same` describes.
  EXPECT_EQ(OffsetRgn(d, 10, 10), SIMPLEREGION);
  EXPECT_TRUE(PtInRegion(d, 10, 10));
  HRGN same = CreateRectRgn(10, 10, 12, 12);
  EXPECT_TRUE(EqualRgn(d, same));
  for (HRGN r : {a, b, d, whole, px, same}) DeleteObject(r);
}

TEST(Region, RoundRectAndEllipseCutTheCorners) {
  // The last two arguments are the full width and height of the corner ellipse, so each corner
  // curves over 4 pixels. The straight parts between them still touch all four sides, which keeps
  // the bounding box at 20x10.
  HRGN rr = CreateRoundRectRgn(0, 0, 20, 10, 8, 8);
  EXPECT_FALSE(PtInRegion(rr, 0, 0));
  EXPECT_FALSE(PtInRegion(rr, 19, 9));
  EXPECT_TRUE(PtInRegion(rr, 10, 0));
  EXPECT_TRUE(PtInRegion(rr, 0, 5));
  EXPECT_TRUE(PtInRegion(rr, 19, 5));
  RECT box;
  EXPECT_EQ(GetRgnBox(rr, &box), COMPLEXREGION);
  RECT want{0, 0, 20, 10};
  EXPECT_TRUE(EqualRect(&box, &want));
  HRGN e = CreateEllipticRgn(0, 0, 10, 10);
  EXPECT_TRUE(PtInRegion(e, 5, 5));
  // The centre of this pixel is 4.5 and 3.5 away from the ellipse's centre, and 20.25 + 12.25 =
  // 32.5 exceeds the squared radius of 25.
  EXPECT_FALSE(PtInRegion(e, 0, 1));
  EXPECT_FALSE(PtInRegion(e, 0, 0));
  // Symmetric left to right and top to bottom.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(PtInRegion(e, x, y), PtInRegion(e, 9 - x, 9 - y)) << x << "," << y;
  DeleteObject(rr);
  DeleteObject(e);
}

TEST(Clip, SelectedRegionLimitsEveryDrawingCall) {
  Canvas c(6, 6, 0);
  HRGN rgn = CreateRectRgn(0, 0, 6, 6);
  HRGN hole = CreateRectRgn(2, 2, 4, 4);
  CombineRgn(rgn, rgn, hole, RGN_DIFF);
  EXPECT_EQ(SelectClipRgn(c.dc, rgn), COMPLEXREGION);
  DeleteObject(rgn);  // the DC keeps its own copy
  Canvas src(6, 6, 0x00FF0000);
  BitBlt(c.dc, 0, 0, 6, 6, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(c.Picture(0),
            "######\n"
            "######\n"
            "##..##\n"
            "##..##\n"
            "######\n"
            "######\n");
  // The pixel exists on the surface, but reading is clipped as well as drawing.
  EXPECT_EQ(GetPixel(c.dc, 2, 2), CLR_INVALID);
  EXPECT_FALSE(PtVisible(c.dc, 3, 3));
  // Clip regions are in device coordinates: the viewport origin does not move them.
  SetViewportOrgEx(c.dc, 1, 0, nullptr);
  HRGN probe = CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn copies into a region that must already exist. It returns 1 when a clip is set and 0
  // when there is none, as the later call shows.
  EXPECT_EQ(GetClipRgn(c.dc, probe), 1);
  EXPECT_FALSE(PtInRegion(probe, 2, 2));
  // ExcludeClipRect takes logical coordinates, so the origin must be back at 0 or it would remove
  // column 1 instead of column 0.
  SetViewportOrgEx(c.dc, 0, 0, nullptr);
  ExcludeClipRect(c.dc, 0, 0, 1, 6);
  RECT r{0, 0, 6, 6};
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(c.dc, &r, blue);
  // Three outcomes of the blue fill: column 0 is now excluded and keeps the red from the blit,
  // (1,0) turns blue, and the hole has never been painted.
  EXPECT_EQ(c.At(0, 0), 0xFF0000u);
  EXPECT_EQ(c.At(1, 0), 0x0000FFu);
  EXPECT_EQ(c.At(2, 2), 0u);
  // A null region removes the clip altogether, so the next fill reaches all 6 x 6 = 36 pixels.
  SelectClipRgn(c.dc, nullptr);
  EXPECT_EQ(GetClipRgn(c.dc, probe), 0);
  FillRect(c.dc, &r, blue);
  EXPECT_EQ(c.Count(0x0000FF), 36);
  DeleteObject(blue);
  DeleteObject(probe);
  DeleteObject(hole);
}

TEST(Clip, IntersectClipRectAndClipBox) {
  Canvas c(10, 10);
  EXPECT_EQ(IntersectClipRect(c.dc, 2, 3, 8, 9), SIMPLEREGION);
  // Each call narrows the clip already in force: [2,8)x[3,9) cut by [0,5)x[0,5) leaves
  // [2,5)x[3,5).
  EXPECT_EQ(IntersectClipRect(c.dc, 0, 0, 5, 5), SIMPLEREGION);
  RECT box;
  EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
  RECT want{2, 3, 5, 5};
  EXPECT_TRUE(EqualRect(&box, &want));
  // An empty clip is still a clip. It blocks all output and must not be taken for having none.
  EXPECT_EQ(IntersectClipRect(c.dc, 6, 6, 7, 7), NULLREGION);
  PatBlt(c.dc, 0, 0, 10, 10, WHITENESS);
  EXPECT_EQ(c.Count(0xFFFFFF), 0);
}

TEST(Region, RectangleDataRoundTrips) {
  HRGN a = CreateRectRgn(0, 0, 4, 2);
  HRGN b = CreateRectRgn(2, 1, 6, 3);
  CombineRgn(a, a, b, RGN_OR);
  // With no buffer the call returns the number of bytes needed.
  DWORD need = GetRegionData(a, 0, nullptr);
  // The union splits where its width changes: row 0 spans [0,4), row 1 spans [0,6) and row 2 spans
  // [2,6). That makes 32 + 3 * 16 = 80 bytes.
  EXPECT_EQ(need, sizeof(RGNDATAHEADER) + 3 * sizeof(RECT)) << "three bands of one span each";
  std::vector<BYTE> buf(need);
  RGNDATA* data = reinterpret_cast<RGNDATA*>(buf.data());
  EXPECT_EQ(GetRegionData(a, need - 1, data), 0u);
  EXPECT_EQ(GetRegionData(a, need, data), need);
  EXPECT_EQ(data->rdh.nCount, 3u);
  RECT box{0, 0, 6, 3};
  EXPECT_TRUE(EqualRect(&data->rdh.rcBound, &box));
  HRGN copy = ExtCreateRegion(nullptr, need, data);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(EqualRgn(copy, a));
  // The count now promises 16000 bytes of rectangles where the buffer holds 48, so it has to be
  // checked against the size passed in.
  data->rdh.nCount = 1000;
  EXPECT_EQ(ExtCreateRegion(nullptr, need, data), nullptr) << "more rectangles than bytes";
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(copy);
}

TEST(Region, FillFrameAndInvert) {
  Canvas c(6, 6, 0);
  HRGN r = CreateRectRgn(1, 1, 5, 5);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  EXPECT_TRUE(FrameRgn(c.dc, r, red, 1, 1));
  EXPECT_EQ(c.Picture(0),
            "......\n"
            ".####.\n"
            ".#..#.\n"
            ".#..#.\n"
            ".####.\n"
            "......\n");
  // Two pixels wide around an L shape, inside corner included.
  Canvas l(12, 12, 0);
  HRGN shape = CreateRectRgn(0, 0, 12, 6);
  HRGN leg = CreateRectRgn(0, 6, 6, 12);
  CombineRgn(shape, shape, leg, RGN_OR);
  // The pixels at (4,4) to (5,5) have region two steps to the right and two steps below; just the
  // diagonal leaves the shape. They are framed all the same, so the frame must take diagonal
  // neighbours into account.
  FrameRgn(l.dc, shape, red, 2, 2);
  EXPECT_EQ(l.Picture(0),
            "############\n"
            "############\n"
            "##........##\n"
            "##........##\n"
            "##..########\n"
            "##..########\n"
            "##..##......\n"
            "##..##......\n"
            "##..##......\n"
            "##..##......\n"
            "######......\n"
            "######......\n");
  DeleteObject(shape);
  DeleteObject(leg);
  EXPECT_TRUE(InvertRgn(c.dc, r));
  // The interior was still black and inverts to white, while the red frame 0xFF0000 inverts to
  // 0x00FFFF.
  EXPECT_EQ(c.At(2, 2), 0xFFFFFFu);
  EXPECT_EQ(c.At(1, 1), 0x00FFFFu);
  EXPECT_TRUE(FillRgn(c.dc, r, red));
  EXPECT_EQ(c.Count(0xFF0000), 16);
  DeleteObject(r);
  DeleteObject(red);
}

}  // namespace
