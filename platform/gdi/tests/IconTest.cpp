/*
 * Builds icons from mask and colour bitmaps, draws them on a Canvas and checks the pixels, then
 * does the same for the built-in cursors and the system colours and metrics. SmallIcon supplies a
 * four-pixel icon whose pixels all differ, so that a wrong position or scale shows up in a single
 * read. Much of the checking concerns ownership: an icon keeps its own copies of the bitmaps,
 * GetIconInfo hands out new ones that the caller deletes, and shared system objects survive being
 * destroyed. The last test installs a process-wide screen surface and must remove it again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Canvas.h"

namespace {

// A 2 x 2 icon: the mask's top-left bit is 1 (screen shows through, or is
// inverted where the colour is white), the rest 0 (the colour is drawn).
struct SmallIcon {
  SmallIcon() {
    // Mask rows are padded to 16 bits and the low byte of a WORD comes first in memory, so 0x80
    // sets the leftmost pixel.
    const WORD maskRows[2] = {0x80, 0x00};  // 1 0 / 0 0
    mask = CreateBitmap(2, 2, 1, 1, maskRows);
    const uint32_t px[4] = {0x000000, 0xFF0000, 0x0000FF, 0x00FF00};
    color = CreateBitmap(2, 2, 1, 32, px);
    ICONINFO info{TRUE, 0, 0, mask, color};
    icon = CreateIconIndirect(&info);
  }
  // The icon does not take over the bitmaps it was made from, so the three handles are released
  // separately.
  ~SmallIcon() {
    DestroyIcon(icon);
    DeleteObject(mask);
    DeleteObject(color);
  }
  HBITMAP mask, color;
  HICON icon;
};

TEST(Icon, MaskShowsTheScreenAndColourCoversIt) {
  SmallIcon s;
  ASSERT_NE(s.icon, nullptr);
  Canvas c(4, 4, 0x00808080);
  SetTextColor(c.dc, RGB(1, 2, 3));  // the DC's colours do not tint the mask
  SetBkColor(c.dc, RGB(4, 5, 6));
  // A width and height of 0 without DI_DEFAULTSIZE mean the icon's own size, so it covers (1, 1)
  // to (2, 2).
  ASSERT_TRUE(DrawIconEx(c.dc, 1, 1, s.icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(c.At(1, 1), 0x808080u) << "transparent";
  EXPECT_EQ(c.At(2, 1), 0xFF0000u);
  EXPECT_EQ(c.At(1, 2), 0x0000FFu);
  EXPECT_EQ(c.At(2, 2), 0x00FF00u);
  EXPECT_EQ(c.At(3, 3), 0x808080u);
  // Stretched to 4 x 4, each pixel doubles.
  ASSERT_TRUE(DrawIconEx(c.dc, 0, 0, s.icon, 4, 4, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(c.At(3, 0), 0xFF0000u);
  EXPECT_EQ(c.At(3, 3), 0x00FF00u);
  // Shrunk, it samples the nearest pixel whatever the DC's stretch mode.
  PatBlt(c.dc, 0, 0, 4, 4, PATCOPY);
  ASSERT_TRUE(DrawIconEx(c.dc, 0, 0, s.icon, 1, 1, 0, nullptr, DI_NORMAL));
  // The centre of the one destination pixel falls on source position (1, 1), the green pixel.
  EXPECT_EQ(c.At(0, 0), 0x00FF00u) << "the bottom-right pixel, not an AND of all four";
  // The mask alone.
  DrawIconEx(c.dc, 0, 0, s.icon, 2, 2, 0, nullptr, DI_MASK);
  // A mask bit of 1 is painted white and a bit of 0 black, despite the text and background colours
  // set above.
  EXPECT_EQ(c.At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(c.At(1, 0), 0u);
}

TEST(Icon, KeepsItsOwnCopiesAndGivesNewOnes) {
  SmallIcon s;
  DeleteObject(s.color);
  // Cleared so that the destructor does not delete the same handle a second time.
  s.color = nullptr;
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(s.icon, &info));
  EXPECT_TRUE(info.fIcon);
  // The hot spot was given as 0 but comes back as 2 / 2 = 1, because fIcon is set.
  EXPECT_EQ(info.xHotspot, 1u) << "an icon's hot spot is its centre";
  ASSERT_NE(info.hbmColor, nullptr);
  BITMAP bm{};
  GetObject(info.hbmColor, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmWidth, 2);
  GetObject(info.hbmMask, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_TRUE(DeleteObject(info.hbmColor));
  EXPECT_TRUE(DeleteObject(info.hbmMask));
  HICON copy = CopyIcon(s.icon);
  Canvas c(40, 40, 0);
  EXPECT_TRUE(DrawIcon(c.dc, 0, 0, copy));
  // At 32 x 32 an icon pixel becomes a 16 x 16 block, so x = 20 falls in the second column. (32,
  // 32) is the first pixel outside.
  EXPECT_EQ(c.At(20, 0), 0xFF0000u) << "drawn at the default size, 32 x 32";
  EXPECT_EQ(c.At(31, 31), 0x00FF00u);
  EXPECT_EQ(c.At(32, 32), 0u);
  EXPECT_TRUE(DestroyIcon(copy));
  // The handle is dead after the first call, so destroying it again reports failure.
  EXPECT_FALSE(DestroyIcon(copy));
  // An icon without a mask is refused.
  ICONINFO none{TRUE, 0, 0, nullptr, nullptr};
  EXPECT_EQ(CreateIconIndirect(&none), nullptr);
}

TEST(Icon, ThirtyTwoBitAlphaIsBlended) {
  const uint32_t px[1] = {0x80FF0000};
  HBITMAP color = CreateBitmap(1, 1, 1, 32, px);
  const WORD m[1] = {0};
  HBITMAP mask = CreateBitmap(1, 1, 1, 1, m);
  ICONINFO info{TRUE, 0, 0, mask, color};
  HICON icon = CreateIconIndirect(&info);
  Canvas c(1, 1, 0x000000FF);
  DrawIconEx(c.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
  // The alpha of 0x80 is 128 of 255. Red gives 255 * 128 / 255 = 0x80 and the blue beneath keeps
  // 255 * 127 / 255 = 0x7F. The stored red is thus not yet multiplied by alpha.
  EXPECT_EQ(c.At(0, 0), 0x80007Fu);
  DestroyIcon(icon);
  DeleteObject(color);
  DeleteObject(mask);
}

TEST(StandardCursors, SharedDrawnAndNeverDestroyed) {
  HCURSOR arrow = PlatGetStandardCursor(IDC_ARROW);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(PlatGetStandardCursor(IDC_ARROW), arrow);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(arrow, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 0u);
  EXPECT_EQ(info.yHotspot, 0u);
  // These bitmaps are copies made for the caller, even though the cursor itself is shared.
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  // Destroying a shared cursor reports success but has no effect: the drawing below still uses the
  // same handle.
  EXPECT_TRUE(DestroyCursor(arrow));
  Canvas c(32, 32, 0x00808080);
  EXPECT_TRUE(DrawIconEx(c.dc, 0, 0, arrow, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(c.At(0, 0), 0u) << "black outline at the tip";
  EXPECT_EQ(c.At(2, 6), 0xFFFFFFu) << "white inside";
  EXPECT_EQ(c.At(31, 31), 0x808080u) << "transparent elsewhere";
  for (LPCSTR id : {IDC_IBEAM, IDC_WAIT, IDC_CROSS, IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL, IDC_NO, IDC_HAND})
    EXPECT_NE(PlatGetStandardCursor(id), nullptr);
  for (LPCSTR id : {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK})
    EXPECT_NE(PlatGetStandardIcon(id), nullptr);
  // Neither an unknown number nor a name given as a string finds a standard object.
  EXPECT_EQ(PlatGetStandardCursor(MAKEINTRESOURCE(1)), nullptr);
  EXPECT_EQ(PlatGetStandardIcon("named"), nullptr);
}

TEST(System, ClassicColoursAndMetrics) {
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(10, 36, 106));
  EXPECT_EQ(GetSysColor(99), 0u);
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  LOGBRUSH lb{};
  GetObject(face, sizeof(lb), &lb);
  EXPECT_EQ(lb.lbColor, GetSysColor(COLOR_BTNFACE));
  EXPECT_TRUE(DeleteObject(face));
  // The deletion above reported success, yet the same brush comes back, since system brushes are
  // shared.
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);
  EXPECT_EQ(GetSysColorBrush(-1), nullptr);
  EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
  EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 16);
  EXPECT_EQ(GetSystemMetrics(SM_CXEDGE), 2);

  std::vector<uint32_t> fb(640 * 480);
  // The last member is the row length in bytes, 640 pixels of 4 bytes.
  PlatSurface s{reinterpret_cast<BYTE*>(fb.data()), 640, 480, 640 * 4};
  PlatSetScreenSurface(&s);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
  HDC screen = GetDC(nullptr);
  PatBlt(screen, 0, 0, 1, 1, WHITENESS);
  // The top byte of a screen pixel carries no colour and is masked off.
  EXPECT_EQ(fb[0] & 0xFFFFFF, 0xFFFFFFu);
  ReleaseDC(nullptr, screen);
  // The surface points into fb, so it has to be removed before the vector goes out of scope. The
  // metrics then return to their defaults.
  PlatSetScreenSurface(nullptr);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
}

}  // namespace
