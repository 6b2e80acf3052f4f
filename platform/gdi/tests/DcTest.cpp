/*
 * Exercises object lifetime, saved state, device capabilities and window DCs through GDI calls,
 * judging results by return values and by pixels read back. Drawing goes either to a Canvas or to
 * FakeWindow, whose static framebuffer, region and counters are shared by the window tests. Those
 * tests install hooks first and remove them at the end, so that no later test sees them.
 */
#include <gtest/gtest.h>

#include "Canvas.h"

namespace {

// Walks a pen through selection, deselection and deletion; the deselection must come first so that
// the pen is free when it is deleted.
TEST(Objects, SelectReturnsThePreviousObjectAndStockObjectsSurviveDelete) {
  HDC dc = CreateCompatibleDC(nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HGDIOBJ old = SelectObject(dc, pen);
  EXPECT_EQ(old, GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(dc, old), pen);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(GetObjectType(pen), 0u) << "gone";
  // Deleting a stock object reports success but has no effect, as the type query on the next line
  // shows.
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), DWORD(OBJ_BRUSH));
  EXPECT_EQ(GetObjectType(dc), DWORD(OBJ_MEMDC));
  // A value that is no handle is refused with null.
  EXPECT_EQ(SelectObject(dc, reinterpret_cast<HGDIOBJ>(0x1234)), nullptr);
  DeleteDC(dc);
}

// DeleteObject succeeds at once while the brush is still selected, yet the DC can go on painting
// with it until another brush replaces it.
TEST(Objects, DeletingASelectedBrushWaitsForTheDc) {
  Canvas c(2, 1);
  HBRUSH b = CreateSolidBrush(RGB(9, 9, 9));
  HGDIOBJ old = SelectObject(c.dc, b);
  EXPECT_TRUE(DeleteObject(b));
  // Still drawable through the DC, never through the handle.
  PatBlt(c.dc, 0, 0, 1, 1, PATCOPY);
  EXPECT_EQ(c.At(0, 0), 0x090909u);
  SelectObject(c.dc, old);
}

// Unlike a brush, a selected bitmap refuses deletion. It becomes free again either by selecting
// another bitmap in its place or by deleting the DC that holds it.
TEST(Objects, ABitmapSelectsIntoOneDcAtATimeAndCannotBeDeletedThere) {
  HBITMAP b = CreateBitmap(2, 2, 1, 32, nullptr);
  HDC a = CreateCompatibleDC(nullptr);
  HDC other = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(a, b);
  EXPECT_NE(old, nullptr);
  EXPECT_EQ(SelectObject(other, b), nullptr);
  EXPECT_FALSE(DeleteObject(b));
  SelectObject(a, old);
  EXPECT_NE(SelectObject(other, b), nullptr);
  DeleteDC(other);  // deselects
  EXPECT_TRUE(DeleteObject(b));
  DeleteDC(a);
}

TEST(Objects, GetObjectReportsLogicalForms) {
  HPEN pen = CreatePen(PS_DOT, 1, RGB(4, 5, 6));
  LOGPEN lp{};
  EXPECT_EQ(GetObject(pen, sizeof(lp), &lp), int(sizeof(lp)));
  EXPECT_EQ(lp.lopnStyle, UINT(PS_DOT));
  EXPECT_EQ(lp.lopnColor, RGB(4, 5, 6));
  HBRUSH br = CreateHatchBrush(HS_CROSS, RGB(7, 8, 9));
  LOGBRUSH lb{};
  EXPECT_EQ(GetObject(br, sizeof(lb), &lb), int(sizeof(lb)));
  EXPECT_EQ(lb.lbStyle, UINT(BS_HATCHED));
  EXPECT_EQ(lb.lbHatch, ULONG_PTR(HS_CROSS));
  // With no buffer the call reports the size it would need.
  EXPECT_EQ(GetObject(pen, 0, nullptr), int(sizeof(LOGPEN)));
  // A style number outside the accepted hatches yields no brush.
  EXPECT_EQ(CreateHatchBrush(9, 0), nullptr);
  DeleteObject(pen);
  DeleteObject(br);
}

// Saves two levels with different text colours, then unwinds them one at a time to show that each
// level keeps its own values.
TEST(SaveDC, RestoresAttributesObjectsAndClipping) {
  Canvas c(4, 4);
  int saved = SaveDC(c.dc);
  EXPECT_EQ(saved, 1);
  SetTextColor(c.dc, RGB(1, 1, 1));
  SetBkMode(c.dc, TRANSPARENT);
  HBRUSH b = CreateSolidBrush(RGB(3, 3, 3));
  SelectObject(c.dc, b);
  // The brush is deleted while selected, so restoring must cope with dropping it and bringing the
  // stock brush back.
  DeleteObject(b);
  IntersectClipRect(c.dc, 0, 0, 1, 1);
  EXPECT_EQ(SaveDC(c.dc), 2);
  SetTextColor(c.dc, RGB(2, 2, 2));
  // A negative level is relative, so -1 undoes just the second save and the colour set between the
  // two saves returns. The positive value used next names the level itself.
  EXPECT_TRUE(RestoreDC(c.dc, -1));
  EXPECT_EQ(GetTextColor(c.dc), RGB(1, 1, 1));
  EXPECT_TRUE(RestoreDC(c.dc, saved));
  EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 0));
  EXPECT_EQ(GetBkMode(c.dc), OPAQUE);
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  RECT box;
  EXPECT_EQ(GetClipBox(c.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 4);
  // Restoring level 1 also used it up, so the same number is no longer valid.
  EXPECT_FALSE(RestoreDC(c.dc, 1)) << "nothing left to restore";
}

TEST(DeviceCaps, ScreenAndMemoryDcs) {
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), GetSystemMetrics(SM_CXSCREEN));
  // RASTERCAPS is a set of bits, so only the one of interest is tested.
  EXPECT_TRUE(GetDeviceCaps(screen, RASTERCAPS) & RC_STRETCHBLT);
  EXPECT_EQ(GetObjectType(screen), DWORD(OBJ_DC));
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

// A window DC over a framebuffer the test owns, as the windowing layer gives it.
struct FakeWindow {
  // An 8 x 8 picture of 32-bit pixels; window position (x, y) is pixels[y * 8 + x].
  static inline uint32_t pixels[8 * 8];
  static inline HRGN visible = nullptr;
  static inline int released = 0;
  // The client area starts at (2, 2), the whole window at (0, 0), so a test can tell from the
  // pixels which origin a DC was given.
  static BOOL Describe(HWND, DWORD flags, PlatWindowDCInfo* info) {
    info->surface = PlatSurface{reinterpret_cast<BYTE*>(pixels), 8, 8, 32};
    info->origin = (flags & DCX_WINDOW) ? POINT{0, 0} : POINT{2, 2};
    info->visible = visible;
    return TRUE;
  }
  static BOOL Begin(HWND, PlatWindowDCInfo*, RECT* paint, BOOL* erase) {
    *paint = RECT{0, 0, 2, 2};
    *erase = TRUE;
    return TRUE;
  }
  static void Released(HWND) { ++released; }
  static inline HDC erasedWith = nullptr;
  static inline BOOL erases = FALSE;
  // Records the DC it was called with and answers with whatever the test put in `erases`.
  static BOOL Erase(HWND, HDC hdc) {
    erasedWith = hdc;
    return erases;
  }
};

// Follows three kinds of window DC over the same framebuffer: a client DC, a whole-window DC with
// an excluded region, and a paint DC.
TEST(WindowDc, DrawsAtTheWindowOriginInsideTheVisibleArea) {
  PlatWindowDCHooks hooks{&FakeWindow::Describe, &FakeWindow::Begin, nullptr, &FakeWindow::Released, nullptr};
  PlatSetWindowDCHooks(&hooks);
  HWND hwnd = reinterpret_cast<HWND>(0x10);
  FakeWindow::visible = CreateRectRgn(0, 0, 5, 8);
  HDC dc = GetDC(hwnd);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(WindowFromDC(dc), hwnd);
  // Client columns 0 to 5 are window columns 2 to 7, and the visible region ends before column 5,
  // so only columns 2, 3 and 4 of row 2 turn white.
  PatBlt(dc, 0, 0, 6, 1, WHITENESS);
  EXPECT_EQ(FakeWindow::pixels[2 * 8 + 1] & 0xFFFFFF, 0u);
  EXPECT_EQ(FakeWindow::pixels[2 * 8 + 2] & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(FakeWindow::pixels[2 * 8 + 4] & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(FakeWindow::pixels[2 * 8 + 5] & 0xFFFFFF, 0u) << "outside the visible area";
  EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
  EXPECT_EQ(FakeWindow::released, 1);

  // GetDCEx with an excluded region, and BeginPaint limited to the paint rectangle.
  HRGN ex = CreateRectRgn(0, 0, 1, 1);
  dc = GetDCEx(hwnd, ex, DCX_WINDOW | DCX_EXCLUDERGN);
  // Everything is made white so that the black drawing below stands out.
  for (uint32_t& px : FakeWindow::pixels) px = 0xFFFFFF;
  PatBlt(dc, 0, 0, 2, 1, BLACKNESS);
  EXPECT_EQ(FakeWindow::pixels[0] & 0xFFFFFF, 0xFFFFFFu) << "excluded";
  EXPECT_EQ(FakeWindow::pixels[1] & 0xFFFFFF, 0u);
  ReleaseDC(hwnd, dc);
  PAINTSTRUCT ps{};
  dc = BeginPaint(hwnd, &ps);
  ASSERT_NE(dc, nullptr);
  EXPECT_TRUE(ps.fErase);
  // The 2 x 2 paint rectangle covers window pixels (2, 2) to (3, 3), so a 4 x 4 fill reaches (3,
  // 3) but not (4, 4).
  PatBlt(dc, 0, 0, 4, 4, BLACKNESS);
  EXPECT_EQ(FakeWindow::pixels[3 * 8 + 3] & 0xFFFFFF, 0u);
  EXPECT_EQ(FakeWindow::pixels[4 * 8 + 4] & 0xFFFFFF, 0xFFFFFFu) << "outside the paint rectangle";
  int releasedBefore = FakeWindow::released;
  EndPaint(hwnd, &ps);
  EXPECT_EQ(FakeWindow::released, releasedBefore) << "EndPaint reports through endPaint only";
  EXPECT_EQ(GetObjectType(ps.hdc), 0u);
  DeleteObject(ex);
  // The region is deleted only after the DCs that were limited by it have been released.
  DeleteObject(FakeWindow::visible);
  PlatSetWindowDCHooks(nullptr);
  EXPECT_EQ(GetDC(hwnd), nullptr) << "no windowing layer, no window DC";
}

// BeginPaint erases through the windowing layer with its own DC; fErase
// stays set only when the window did not erase.
TEST(WindowDc, BeginPaintErasesWithItsDc) {
  PlatWindowDCHooks hooks{&FakeWindow::Describe, &FakeWindow::Begin, nullptr, nullptr, &FakeWindow::Erase};
  PlatSetWindowDCHooks(&hooks);
  HWND hwnd = reinterpret_cast<HWND>(0x10);
  // The region of an earlier test may be gone by now, so the shared pointer is reset.
  FakeWindow::visible = nullptr;
  for (BOOL erases : {TRUE, FALSE}) {
    FakeWindow::erases = erases;
    // Cleared on each pass, so a DC left from the previous pass cannot satisfy the check.
    FakeWindow::erasedWith = nullptr;
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(FakeWindow::erasedWith, dc);
    EXPECT_EQ(ps.fErase, !erases);
    EndPaint(hwnd, &ps);
  }
  PlatSetWindowDCHooks(nullptr);
}

}  // namespace
