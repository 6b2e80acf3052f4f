/*
 * Checks that reading from the screen DC fetches live pixels through an installed grabber, and
 * that the pointer and its cursor come through the same hook. A fake display supplies pixels
 * computed from their position and records each area it is asked for. The fixture registers a
 * framebuffer of one flat colour beside it, so a pixel's value tells which source it came from.
 * Blits go into a 16x8 memory bitmap that the tests read directly. The fake's state is static and
 * outlives each test, so a change to it must be reset or undone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plat/gdi.h"
#include "plat/gdi/screengrab.h"

namespace {

// A fake display of 64 x 32 whose pixels tell where they are, and a cursor
// image the test changes.
struct FakeDisplay {
  static constexpr LONG kW = 64, kH = 32;
  // Green holds x and blue holds y, so At(10, 4) is 0x00800A04. Red is 0x80 throughout, which
  // keeps these values apart from the framebuffer's 0x123456.
  static uint32_t At(LONG x, LONG y) { return 0x00800000u | (uint32_t(x) << 8) | uint32_t(y); }

  static inline std::vector<RECT> asked;
  static inline bool readable = true;
  static inline LONG cursorW = 2, cursorH = 2;
  // Alpha is in the top byte, row by row: opaque blue, two transparent pixels, opaque green. There
  // are four entries, so cursorW * cursorH must not exceed 4.
  static inline DWORD cursorPixels[4] = {0xFF0000FFu, 0x00000000u, 0x00000000u, 0xFF00FF00u};

  static BOOL Grab(const RECT* area, BYTE* bits, LONG stride) {
    // Recorded before the readable check, so a refused request is counted too.
    asked.push_back(*area);
    if (!readable) return FALSE;
    // The area is in screen coordinates but `bits` begins at its top left corner, and the stride
    // is in bytes. For an area starting at (10,4), screen pixel (12,5) goes to row 1, column 2.
    for (LONG y = area->top; y < area->bottom; ++y)
      for (LONG x = area->left; x < area->right; ++x)
        reinterpret_cast<uint32_t*>(bits + size_t(y - area->top) * size_t(stride))[x - area->left] = At(x, y);
    return TRUE;
  }
  static BOOL Cursor(POINT* pos, POINT* hot, LONG* w, LONG* h, DWORD* pixels, LONG capacity) {
    *pos = POINT{20, 10};
    *hot = POINT{1, 0};
    *w = cursorW;
    *h = cursorH;
    // The size is reported even when no pixels are copied, so a caller can learn it with a null or
    // too small buffer.
    if (pixels && cursorW * cursorH <= capacity)
      for (LONG i = 0; i < cursorW * cursorH; ++i) pixels[i] = cursorPixels[i];
    return TRUE;
  }
};

class ScreenGrabTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The value that shows a pixel came from the framebuffer and not from the grabber.
    framebuffer.assign(size_t(FakeDisplay::kW) * FakeDisplay::kH, 0x00123456u);
    PlatSurface s{reinterpret_cast<BYTE*>(framebuffer.data()), FakeDisplay::kW, FakeDisplay::kH,
                  FakeDisplay::kW * 4};
    PlatSetScreenSurface(&s);
    PlatScreenGrabber g{FakeDisplay::Grab, FakeDisplay::Cursor};
    PlatSetScreenGrabber(&g);
    screen = GetDC(nullptr);
    memory = CreateCompatibleDC(screen);
    BITMAPINFO bmi{};
    // The negative height makes the bitmap top-down, which is why Px can index rows directly as y
    // * 16 + x.
    bmi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 16, -8, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* b = nullptr;
    dib = CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &b, nullptr, 0);
    bits = static_cast<uint32_t*>(b);
    old = SelectObject(memory, dib);
    // The cursor fields are not reset here, so a test that changes them has to put them back.
    FakeDisplay::asked.clear();
    FakeDisplay::readable = true;
  }
  void TearDown() override {
    // The bitmap must leave the DC before it is deleted.
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // The hook and the surface are process-wide, and the surface points into this fixture's
    // vector, so both are withdrawn before that memory goes.
    PlatSetScreenGrabber(nullptr);
    PlatSetScreenSurface(nullptr);
  }
  uint32_t Px(LONG x, LONG y) const { return bits[y * 16 + x] & 0xFFFFFF; }

  std::vector<uint32_t> framebuffer;
  HDC screen = nullptr, memory = nullptr;
  HBITMAP dib = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* bits = nullptr;
};

TEST_F(ScreenGrabTest, BlitsFromTheScreenReadTheDisplay) {
  ASSERT_TRUE(BitBlt(memory, 0, 0, 16, 8, screen, 10, 4, SRCCOPY));
  // The whole area {10,4,26,12} is fetched in one request, not row by row.
  ASSERT_EQ(FakeDisplay::asked.size(), 1u);
  EXPECT_EQ(FakeDisplay::asked[0].left, 10);
  EXPECT_EQ(FakeDisplay::asked[0].bottom, 12);
  for (LONG y = 0; y < 8; ++y)
    for (LONG x = 0; x < 16; ++x) ASSERT_EQ(Px(x, y), FakeDisplay::At(10 + x, 4 + y)) << x << "," << y;
}

TEST_F(ScreenGrabTest, OnlyThePartOnTheScreenIsAskedForAndTheRestIsLeftAlone) {
  PatBlt(memory, 0, 0, 16, 8, WHITENESS);
  // The source spans x 56 to 72 and y -2 to 6. Cut to the 64x32 screen, that leaves {56,0,64,6}.
  ASSERT_TRUE(BitBlt(memory, 0, 0, 16, 8, screen, 56, -2, SRCCOPY));
  ASSERT_EQ(FakeDisplay::asked.size(), 1u);
  RECT r = FakeDisplay::asked[0];
  EXPECT_EQ(r.left, 56);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 64);
  EXPECT_EQ(r.bottom, 6);
  for (LONG y = 0; y < 8; ++y)
    for (LONG x = 0; x < 16; ++x) {
      // The cut shifts nothing: two rows missing at the top mean destination row 2 receives screen
      // row 0, and rows 0 and 1 keep their white.
      bool on = x < 8 && y >= 2;
      ASSERT_EQ(Px(x, y), on ? FakeDisplay::At(56 + x, y - 2) : 0xFFFFFFu) << x << "," << y;
    }
  // Wholly off the screen: the display is not asked.
  FakeDisplay::asked.clear();
  BitBlt(memory, 0, 0, 16, 8, screen, 100, 0, SRCCOPY);
  EXPECT_TRUE(FakeDisplay::asked.empty());
}

TEST_F(ScreenGrabTest, AnUnreadableDisplayLeavesTheFramebuffer) {
  FakeDisplay::readable = false;
  // A grabber that refuses does not fail the blit; the registered framebuffer supplies the pixels
  // instead.
  ASSERT_TRUE(BitBlt(memory, 0, 0, 16, 8, screen, 0, 0, SRCCOPY));
  EXPECT_EQ(Px(3, 3), 0x123456u);
  PlatSetScreenGrabber(nullptr);
  FakeDisplay::asked.clear();
  ASSERT_TRUE(BitBlt(memory, 0, 0, 16, 8, screen, 0, 0, SRCCOPY));
  EXPECT_TRUE(FakeDisplay::asked.empty());
  EXPECT_EQ(Px(3, 3), 0x123456u);
  POINT p;
  HCURSOR c;
  EXPECT_FALSE(PlatGetScreenPointer(&p, &c));
}

TEST_F(ScreenGrabTest, ThePointerComesWithACursorKeptWhileItsImageStays) {
  POINT p{};
  HCURSOR c = nullptr;
  ASSERT_TRUE(PlatGetScreenPointer(&p, &c));
  // The position is the one the grabber gave, with the hotspot of (1,0) not subtracted from it.
  EXPECT_EQ(p.x, 20);
  EXPECT_EQ(p.y, 10);
  ASSERT_NE(c, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(c, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 1u);
  EXPECT_EQ(info.yHotspot, 0u);
  // GetIconInfo creates both bitmaps for the caller, who has to delete them.
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);

  // Drawn at its own size: opaque pixels cover, transparent ones show through.
  PatBlt(memory, 0, 0, 16, 8, BLACKNESS);
  ASSERT_TRUE(DrawIconEx(memory, 0, 0, c, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(Px(0, 0), 0x0000FFu);
  EXPECT_EQ(Px(1, 0), 0u);
  EXPECT_EQ(Px(1, 1), 0x00FF00u);

  HCURSOR again = nullptr;
  ASSERT_TRUE(PlatGetScreenPointer(&p, &again));
  // An unchanged image must give the same handle, so callers can compare handles to see whether
  // the cursor changed.
  EXPECT_EQ(again, c);

  // Changing one pixel, with size and hotspot untouched, is enough to need a new cursor.
  FakeDisplay::cursorPixels[0] = 0xFFFF0000u;
  ASSERT_TRUE(PlatGetScreenPointer(&p, &again));
  EXPECT_NE(again, nullptr);
  EXPECT_NE(again, c);
  FakeDisplay::cursorPixels[0] = 0xFF0000FFu;

  // A hidden cursor.
  FakeDisplay::cursorW = FakeDisplay::cursorH = 0;
  // A cursor of zero size means hidden: the call still succeeds and gives the position, but the
  // handle is null.
  ASSERT_TRUE(PlatGetScreenPointer(&p, &again));
  EXPECT_EQ(again, nullptr);
  FakeDisplay::cursorW = FakeDisplay::cursorH = 2;
}

}  // namespace
