/*
 * Checks the block transfers and bitmap formats: raster operations, copies with clipping, overlap
 * and stretching, conversion between monochrome and colour, pattern brushes, and
 * device-independent bitmaps from 1 to 32 bits per pixel. Bitmaps are filled with known values,
 * run through one call and read back through Canvas, GetPixel or the raw memory. Two parameterised
 * suites run one body over a table, of operation codes and of DIB formats. Row order matters
 * throughout: a positive DIB height stores the bottom row first, a negative one the top row first,
 * and Canvas memory is top-down.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Canvas.h"

namespace {

struct RopCase {
  // Shown when a check fails, and also the source of the generated test name.
  const char* name;
  DWORD rop;
  uint32_t expected;  // from P = 0x00F0F0F0 brush, S = 0x00CCCCCC, D = 0x00AAAAAA
};

// With these three inputs every bit of the result spells the ROP's own
// truth table, so one pixel checks the whole operation.
class RopTest : public ::testing::TestWithParam<RopCase> {};

// Bit n of the result is the outcome for the inputs P, S and D that spell n in binary. SRCPAINT, S
// or D, gives 0xCC | 0xAA = 0xEE. The transfer covers the middle 2 x 2 pixels, so that the corners
// of the 4 x 4 canvas show whether it strays outside.
TEST_P(RopTest, OnePixelShowsTheTruthTable) {
  const RopCase& c = GetParam();
  Canvas dst(4, 4, 0x00AAAAAA);
  Canvas src(4, 4, 0x00CCCCCC);
  HBRUSH brush = CreateSolidBrush(RGB(0xF0, 0xF0, 0xF0));
  HGDIOBJ oldBrush = SelectObject(dst.dc, brush);
  ASSERT_TRUE(BitBlt(dst.dc, 1, 1, 2, 2, src.dc, 0, 0, c.rop));
  EXPECT_EQ(dst.At(1, 1), c.expected) << c.name;
  EXPECT_EQ(dst.At(2, 2), c.expected) << c.name;
  EXPECT_EQ(dst.At(0, 0), 0xAAAAAAu) << "outside the rectangle";
  EXPECT_EQ(dst.At(3, 3), 0xAAAAAAu) << "right and bottom edges are excluded";
  SelectObject(dst.dc, oldBrush);
  DeleteObject(brush);
}

// Repeats a byte in the three colour channels, so 0xCC becomes 0xCCCCCC. With equal channels the
// differing byte orders of COLORREF and pixels make no difference.
uint32_t Spread(BYTE b) { return (uint32_t(b) << 16) | (uint32_t(b) << 8) | b; }

// Bits 16 to 23 of an operation code hold its truth table, which is why 0x00E20746 must produce
// 0xE2. The last two entries have no named constant and show that arbitrary codes work too.
INSTANTIATE_TEST_SUITE_P(
    Codes, RopTest,
    ::testing::Values(RopCase{"SRCCOPY", SRCCOPY, Spread(0xCC)}, RopCase{"SRCPAINT", SRCPAINT, Spread(0xEE)},
                      RopCase{"SRCAND", SRCAND, Spread(0x88)}, RopCase{"SRCINVERT", SRCINVERT, Spread(0x66)},
                      RopCase{"SRCERASE", SRCERASE, Spread(0x44)}, RopCase{"NOTSRCCOPY", NOTSRCCOPY, Spread(0x33)},
                      RopCase{"NOTSRCERASE", NOTSRCERASE, Spread(0x11)},
                      RopCase{"MERGECOPY", MERGECOPY, Spread(0xC0)}, RopCase{"MERGEPAINT", MERGEPAINT, Spread(0xBB)},
                      RopCase{"PATCOPY", PATCOPY, Spread(0xF0)}, RopCase{"PATPAINT", PATPAINT, Spread(0xFB)},
                      RopCase{"PATINVERT", PATINVERT, Spread(0x5A)}, RopCase{"DSTINVERT", DSTINVERT, Spread(0x55)},
                      RopCase{"BLACKNESS", BLACKNESS, 0}, RopCase{"WHITENESS", WHITENESS, 0xFFFFFF},
                      RopCase{"DPSao 0xE2", 0x00E20746, Spread(0xE2)}, RopCase{"PDSxxn 0x69", 0x00690000 | 0x0145, Spread(0x69)}),
    [](const auto& info) {
      std::string n = info.param.name;
      // Test names may not contain spaces, so "DPSao 0xE2" becomes "DPSao_0xE2". The cast keeps a
      // negative char from reaching isalnum, for which it would be undefined.
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST(PatBlt, RefusesSourceOperationsAndDrawsPatternOnes) {
  Canvas c(4, 4, 0x00AAAAAA);
  // PatBlt has no source bitmap, so an operation that reads one cannot be carried out and the call
  // fails.
  EXPECT_FALSE(PatBlt(c.dc, 0, 0, 4, 4, SRCCOPY));
  HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
  HGDIOBJ old = SelectObject(c.dc, b);
  EXPECT_TRUE(PatBlt(c.dc, 0, 0, 2, 4, PATCOPY));
  EXPECT_TRUE(PatBlt(c.dc, 2, 0, 2, 4, DSTINVERT));
  EXPECT_EQ(c.At(1, 3), 0x010203u);
  // Inverting 0xAA gives 0x55 in each channel.
  EXPECT_EQ(c.At(2, 0), 0x555555u);
  SelectObject(c.dc, old);
  DeleteObject(b);
}

TEST(BitBlt, OverlappingCopyWithinOneBitmapReadsTheSourceFirst) {
  Canvas c(6, 1);
  for (int x = 0; x < 6; ++x) c.Set(x, 0, uint32_t(x + 1));
  // Source and destination share five pixels less one. The row 1 2 3 4 5 6 must become 1 1 2 3 4
  // 5; a plain left-to-right copy would read pixels it had just written and spread the 1 across
  // the row.
  ASSERT_TRUE(BitBlt(c.dc, 1, 0, 5, 1, c.dc, 0, 0, SRCCOPY));
  for (int x = 1; x < 6; ++x) EXPECT_EQ(c.At(x, 0), uint32_t(x)) << x;
}

TEST(BitBlt, SourceOutsideItsBitmapLeavesTheDestination) {
  Canvas dst(4, 1, 7);
  Canvas src(2, 1, 9);
  // Destination x reads source x - 1. Columns 0 and 3 ask for source -1 and 2, which do not exist,
  // and keep their 7.
  ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 4, 1, src.dc, -1, 0, SRCCOPY));
  EXPECT_EQ(dst.At(0, 0), 7u);
  EXPECT_EQ(dst.At(1, 0), 9u);
  EXPECT_EQ(dst.At(2, 0), 9u);
  EXPECT_EQ(dst.At(3, 0), 7u);
}

TEST(BitBlt, ViewportOriginMovesDrawing) {
  Canvas dst(4, 4, 0);
  Canvas src(1, 1, 5);
  // Logical (0, 0) now lands on device pixel (2, 1); LPtoDP has to apply the same shift as the
  // drawing calls.
  SetViewportOrgEx(dst.dc, 2, 1, nullptr);
  BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.At(2, 1), 5u);
  POINT p{0, 0};
  LPtoDP(dst.dc, &p, 1);
  EXPECT_EQ(p.x, 2);
  EXPECT_EQ(p.y, 1);
}

TEST(Mono, MonochromeSourceTakesTextAndBackgroundColours) {
  // 1 bit per pixel, rows padded to 16 bits: 1010 0000.
  const BYTE bits[2] = {0xA0, 0};
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, bits);
  HDC monoDc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(monoDc, mono);
  Canvas dst(4, 1);
  // The colours are taken from the destination DC, not from the one that holds the monochrome
  // bitmap.
  SetTextColor(dst.dc, RGB(255, 0, 0));
  SetBkColor(dst.dc, RGB(0, 0, 255));
  ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 4, 1, monoDc, 0, 0, SRCCOPY));
  EXPECT_EQ(dst.At(0, 0), 0x0000FFu) << "1 bits take the background colour";
  EXPECT_EQ(dst.At(1, 0), 0xFF0000u) << "0 bits take the text colour";
  EXPECT_EQ(dst.At(2, 0), 0x0000FFu);
  SelectObject(monoDc, old);
  DeleteDC(monoDc);
  DeleteObject(mono);
}

TEST(Mono, ColourToMonochromeMarksTheSourceBackground) {
  Canvas src(3, 1, 0x00112233);
  src.Set(1, 0, 0x00FFFFFF);
  // In this direction the source DC decides: a pixel equal to its background colour becomes 1,
  // another becomes 0.
  SetBkColor(src.dc, RGB(0x11, 0x22, 0x33));
  HBITMAP mono = CreateBitmap(3, 1, 1, 1, nullptr);
  HDC monoDc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(monoDc, mono);
  ASSERT_TRUE(BitBlt(monoDc, 0, 0, 3, 1, src.dc, 0, 0, SRCCOPY));
  BYTE out[2] = {0, 0};
  ASSERT_EQ(GetBitmapBits(mono, 2, out), 2);
  // Three pixels occupy the top three bits, hence the mask 0xE0. Background, white, background
  // reads 101, which is 0xA0.
  EXPECT_EQ(out[0] & 0xE0, 0xA0) << "pixels of the background colour become 1";
  SelectObject(monoDc, old);
  DeleteDC(monoDc);
  DeleteObject(mono);
}

TEST(Mono, CompatibleBitmapOfAFreshMemoryDcIsMonochrome) {
  // A new memory DC holds a 1 x 1 monochrome bitmap until another is selected, and compatible
  // bitmaps take their format from it. The screen DC gives 32 bits instead, with 8 * 4 = 32 bytes
  // a row.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP b = CreateCompatibleBitmap(dc, 8, 8);
  BITMAP bm{};
  ASSERT_EQ(GetObject(b, sizeof(bm), &bm), int(sizeof(bm)));
  EXPECT_EQ(bm.bmBitsPixel, 1);
  HDC screen = GetDC(nullptr);
  HBITMAP c = CreateCompatibleBitmap(screen, 8, 8);
  GetObject(c, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(bm.bmWidthBytes, 32);
  ReleaseDC(nullptr, screen);
  DeleteObject(b);
  DeleteObject(c);
  DeleteDC(dc);
}

TEST(StretchBlt, NearestSamplingDownAndUp) {
  Canvas src(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) src.Set(x, y, uint32_t(y * 10 + x));
  Canvas down(2, 1);
  SetStretchBltMode(down.dc, COLORONCOLOR);
  ASSERT_TRUE(StretchBlt(down.dc, 0, 0, 2, 1, src.dc, 0, 0, 4, 2, SRCCOPY));
  // Centres of destination pixels sample source columns 1 and 3, row 1.
  EXPECT_EQ(down.At(0, 0), 11u);
  EXPECT_EQ(down.At(1, 0), 13u);
  Canvas up(8, 4);
  // No stretch mode is set here, as enlarging has nothing to combine. Destination (2, 1) falls in
  // source column 1, row 0, and (7, 3) in column 3, row 1.
  ASSERT_TRUE(StretchBlt(up.dc, 0, 0, 8, 4, src.dc, 0, 0, 4, 2, SRCCOPY));
  EXPECT_EQ(up.At(0, 0), 0u);
  EXPECT_EQ(up.At(1, 0), 0u);
  EXPECT_EQ(up.At(2, 1), 1u);
  EXPECT_EQ(up.At(7, 3), 13u);
}

TEST(StretchBlt, ShrinkingCombinesByTheStretchMode) {
  // One destination pixel over 2 x 2 source pixels.
  Canvas src(4, 2);
  const uint32_t px[8] = {0x00F0F0F0, 0x00CCCCCC, 0x00000010, 0x00000020,
                          0x000F0F0F, 0x00AAAAAA, 0x00000030, 0x00000050};
  // The eight values fill two rows of four, so the left box holds entries 0, 1, 4 and 5 and the
  // right box entries 2, 3, 6 and 7.
  for (int i = 0; i < 8; ++i) src.Set(i % 4, i / 4, px[i]);
  struct {
    int mode;
    uint32_t left, right;
  } cases[] = {
      {BLACKONWHITE, 0xF0F0F0 & 0xCCCCCC & 0x0F0F0F & 0xAAAAAA, 0x10 & 0x20 & 0x30 & 0x50},
      {WHITEONBLACK, 0xF0F0F0 | 0xCCCCCC | 0x0F0F0F | 0xAAAAAA, 0x10 | 0x20 | 0x30 | 0x50},
      {HALFTONE, 0x9D9D9D, 0x00002C},  // channel averages, rounded
      {COLORONCOLOR, 0xAAAAAA, 0x000050},
  };
  for (const auto& c : cases) {
    Canvas down(2, 1);
    // SetStretchBltMode returns the previous mode, which on a new DC is the default.
    EXPECT_EQ(SetStretchBltMode(down.dc, c.mode), BLACKONWHITE) << "the default mode";
    ASSERT_TRUE(StretchBlt(down.dc, 0, 0, 2, 1, src.dc, 0, 0, 4, 2, SRCCOPY));
    EXPECT_EQ(down.At(0, 0), c.left) << c.mode;
    EXPECT_EQ(down.At(1, 0), c.right) << c.mode;
    // Combining four pixels gives the same value in either direction. This mode keeps one pixel of
    // the box, and which one may change when the box is mirrored.
    if (c.mode == COLORONCOLOR) continue;
    // Mirrored, the same boxes land the other way round.
    ASSERT_TRUE(StretchBlt(down.dc, 2, 0, -2, 1, src.dc, 0, 0, 4, 2, SRCCOPY));
    EXPECT_EQ(down.At(0, 0), c.right) << c.mode;
    EXPECT_EQ(down.At(1, 0), c.left) << c.mode;
  }
  // Monochrome shrinks keep black with BLACKONWHITE: one black bit of four.
  const WORD rows[2] = {0x40, 0xC0};  // 01 / 11
  HBITMAP mono = CreateBitmap(2, 2, 1, 1, rows);
  HDC monoDc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(monoDc, mono);
  // The starting colour is neither black nor white, so an untouched pixel cannot pass for a
  // result. Text and background colours keep their defaults of black and white.
  Canvas one(1, 1, 0x00123456);
  StretchBlt(one.dc, 0, 0, 1, 1, monoDc, 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(one.At(0, 0), 0u) << "the text colour, black";
  // The bits are now combined with OR, so the three 1 bits win over the single 0.
  SetStretchBltMode(one.dc, WHITEONBLACK);
  StretchBlt(one.dc, 0, 0, 1, 1, monoDc, 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(one.At(0, 0), 0xFFFFFFu) << "the background colour, white";
  SelectObject(monoDc, old);
  DeleteDC(monoDc);
  DeleteObject(mono);
}

TEST(StretchBlt, NegativeWidthMirrors) {
  Canvas src(3, 1);
  for (int x = 0; x < 3; ++x) src.Set(x, 0, uint32_t(x + 1));
  Canvas dst(3, 1);
  // The destination starts at x = 3 and runs left over columns 2 to 0, so 1 2 3 arrives as 3 2 1.
  ASSERT_TRUE(StretchBlt(dst.dc, 3, 0, -3, 1, src.dc, 0, 0, 3, 1, SRCCOPY));
  EXPECT_EQ(dst.At(0, 0), 3u);
  EXPECT_EQ(dst.At(1, 0), 2u);
  EXPECT_EQ(dst.At(2, 0), 1u);
}

TEST(TransparentBlt, KeyColourIsNotCopied) {
  Canvas src(3, 1, 0x00FF00FF);
  src.Set(1, 0, 0x00123456);
  Canvas dst(3, 1, 0x00000001);
  // The key is a COLORREF and is matched against the source. The two key pixels leave the
  // destination's 1 in place, the middle one is copied.
  ASSERT_TRUE(TransparentBlt(dst.dc, 0, 0, 3, 1, src.dc, 0, 0, 3, 1, RGB(255, 0, 255)));
  EXPECT_EQ(dst.At(0, 0), 1u);
  EXPECT_EQ(dst.At(1, 0), 0x123456u);
  EXPECT_EQ(dst.At(2, 0), 1u);
}

TEST(Brush, HatchHonoursBackgroundModeAndPatternBrushUsesTextColours) {
  Canvas c(8, 8, 0x00000007);
  HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, RGB(255, 0, 0));
  SetBkMode(c.dc, TRANSPARENT);
  RECT all{0, 0, 8, 8};
  FillRect(c.dc, &all, hatch);
  // The hatch pattern repeats over 8 x 8 pixels and has one full row set, so the other 7 * 8 = 56
  // pixels are background.
  EXPECT_EQ(c.Count(0xFF0000), 8) << "one hatch line";
  EXPECT_EQ(c.Count(0x000007), 56) << "transparent background left alone";
  SetBkMode(c.dc, OPAQUE);
  SetBkColor(c.dc, RGB(0, 255, 0));
  FillRect(c.dc, &all, hatch);
  // In opaque mode the gaps are painted with the background colour.
  EXPECT_EQ(c.Count(0x00FF00), 56);
  DeleteObject(hatch);

  // The halftone brush: a checker of 0 and 1 bits.
  const WORD checker[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  HBITMAP pat = CreateBitmap(8, 8, 1, 1, checker);
  HBRUSH half = CreatePatternBrush(pat);
  SetTextColor(c.dc, RGB(0, 0, 0));
  SetBkColor(c.dc, RGB(255, 255, 255));
  FillRect(c.dc, &all, half);
  EXPECT_EQ(c.Count(0xFFFFFF), 32);
  // 0x55 is 01010101, so the first pixel is a 0 bit and takes the text colour. Alternate rows hold
  // 0xAA, which makes 32 of the 64 bits 1.
  EXPECT_EQ(c.At(0, 0), 0u);
  EXPECT_EQ(c.At(1, 0), 0xFFFFFFu);
  // PATINVERT twice restores the picture.
  PatBlt(c.dc, 0, 0, 8, 8, PATCOPY);
  HGDIOBJ old = SelectObject(c.dc, half);
  // Saved after the plain fill, so that two XOR passes with the pattern have to cancel out
  // exactly.
  std::vector<uint32_t> before(c.bits, c.bits + 64);
  PatBlt(c.dc, 0, 0, 8, 8, PATINVERT);
  PatBlt(c.dc, 0, 0, 8, 8, PATINVERT);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), c.bits));
  SelectObject(c.dc, old);
  DeleteObject(half);
  DeleteObject(pat);
}

struct DibCase {
  int bpp;
  DWORD compression;
  // Red, green and blue masks, read just for BI_BITFIELDS. The first one also goes into the test
  // name.
  DWORD masks[3];
  int stride;  // for a width of 3
};

class DibFormatTest : public ::testing::TestWithParam<DibCase> {};

// Colours that every format keeps exactly.
const COLORREF kColours[3] = {RGB(255, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255)};

// Creates a 3 x 2 section in the given format, writes the top row in colour and the bottom row in
// black, then reads the pixels back three ways: through GetPixel, from the raw memory, and through
// GetDIBits.
TEST_P(DibFormatTest, RowOrderPaddingAndColours) {
  const DibCase& c = GetParam();
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[256];
  } info{};
  info.h.biSize = sizeof(BITMAPINFOHEADER);
  info.h.biWidth = 3;
  info.h.biHeight = 2;  // bottom-up
  info.h.biPlanes = 1;
  info.h.biBitCount = WORD(c.bpp);
  info.h.biCompression = c.compression;
  // With BI_BITFIELDS the three masks follow the header directly, in the place where the colour
  // table would start.
  if (c.compression == BI_BITFIELDS) std::memcpy(info.colors, c.masks, sizeof(c.masks));
  // RGBQUAD stores blue first, so entry 2 is red. A 1-bit bitmap has room for two entries and does
  // without it. Entry 0 must be black, because the memory check below expects a black row to be
  // zero bytes.
  if (c.bpp <= 8) {
    info.colors[0] = RGBQUAD{0, 0, 0, 0};
    info.colors[1] = RGBQUAD{255, 255, 255, 0};
    if (c.bpp > 1) info.colors[2] = RGBQUAD{0, 0, 255, 0};
  }
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  DIBSECTION ds{};
  ASSERT_EQ(GetObject(dib, sizeof(ds), &ds), int(sizeof(ds)));
  // The reported row length includes the padding.
  EXPECT_EQ(ds.dsBm.bmWidthBytes, c.stride);
  EXPECT_EQ(ds.dsBm.bmBits, bits);
  EXPECT_EQ(ds.dsBmih.biHeight, 2);

  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  // One bit per pixel cannot hold red, so that format skips the first colour and cycles black,
  // white, black. The others use red, black, white.
  int n = c.bpp == 1 ? 2 : 3;
  for (int x = 0; x < 3; ++x) SetPixel(dc, x, 0, kColours[(x % n) + (c.bpp == 1 ? 1 : 0)]);
  for (int x = 0; x < 3; ++x) SetPixel(dc, x, 1, RGB(0, 0, 0));
  for (int x = 0; x < 3; ++x) EXPECT_EQ(GetPixel(dc, x, 0), kColours[(x % n) + (c.bpp == 1 ? 1 : 0)]) << x;
  // Bottom-up: the top row is the last row in memory, the first is all black.
  const BYTE* mem = static_cast<const BYTE*>(bits);
  for (int i = 0; i < c.stride; ++i) EXPECT_EQ(mem[i], 0) << "first row in memory is the bottom row";

  // GetDIBits into a 32-bit top-down buffer gives the same pixels.
  BITMAPINFO out{};
  out.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  out.bmiHeader.biWidth = 3;
  // The negative height puts the top row first, so px[0] to px[2] are row 0 and px[3] to px[5] are
  // row 1.
  out.bmiHeader.biHeight = -2;
  out.bmiHeader.biPlanes = 1;
  out.bmiHeader.biBitCount = 32;
  uint32_t px[6] = {};
  EXPECT_EQ(GetDIBits(dc, dib, 0, 2, px, &out, DIB_RGB_COLORS), 2);
  for (int x = 0; x < 3; ++x) {
    COLORREF cr = kColours[(x % n) + (c.bpp == 1 ? 1 : 0)];
    // COLORREF keeps red in the low byte and the 32-bit pixel keeps blue there, so the expected
    // value is put together channel by channel.
    EXPECT_EQ(px[x] & 0xFFFFFF, (uint32_t(GetRValue(cr)) << 16) | (uint32_t(GetGValue(cr)) << 8) | GetBValue(cr));
    EXPECT_EQ(px[3 + x] & 0xFFFFFF, 0u);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);
}

// Rows are padded to a multiple of 4 bytes. Three pixels of 16 bits take 6 bytes and become 8, and
// three of 24 bits take 9 and become 12. The two BI_BITFIELDS cases give green five bits and six
// bits.
INSTANTIATE_TEST_SUITE_P(Formats, DibFormatTest,
                         ::testing::Values(DibCase{1, BI_RGB, {}, 4}, DibCase{4, BI_RGB, {}, 4},
                                           DibCase{8, BI_RGB, {}, 4}, DibCase{16, BI_RGB, {}, 8},
                                           DibCase{16, BI_BITFIELDS, {0x7C00, 0x03E0, 0x001F}, 8},
                                           DibCase{16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, 8},
                                           DibCase{24, BI_RGB, {}, 12}, DibCase{32, BI_RGB, {}, 12}),
                         [](const auto& info) {
                           // Names must differ within a suite. The two 16-bit mask cases are told
                           // apart by the decimal red mask, 31744 for 0x7C00 and 63488 for 0xF800.
                           return std::to_string(info.param.bpp) + (info.param.compression == BI_RGB ? "rgb" : "fields") +
                                  std::to_string(info.param.masks[0]);
                         });

// Each step puts the previous fault right and introduces the next: an odd bit depth, run-length
// compression, a zero width, and an excessive width.
TEST(Dib, RefusesBadFormats) {
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = 4;
  bmi.bmiHeader.biHeight = 4;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 7;
  // A non-null start value shows that a failed call clears the pointer.
  void* bits = reinterpret_cast<void*>(1);
  EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RLE8;
  EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  bmi.bmiHeader.biCompression = BI_RGB;
  bmi.bmiHeader.biWidth = 0;
  EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  // Four rows of this width would need just 1600000 bytes, and the call must still fail.
  bmi.bmiHeader.biWidth = 100000;
  EXPECT_EQ(CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(Dib, SetDIBitsAndStretchDIBitsCountRowsFromTheBottom) {
  // A bottom-up 24-bit DIB of 2 x 2: rows in memory bottom first, padded to 8 bytes.
  BYTE bits[16] = {};
  // Blue is the first byte of a 24-bit pixel. A row is 2 * 3 = 6 bytes plus 2 of padding, so the
  // top row starts at offset 8 and its second pixel at 8 + 3.
  bits[0] = 1;       // bottom-left blue 1
  bits[8 + 3] = 2;   // top-right blue 2
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = 2;
  bmi.bmiHeader.biHeight = 2;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 24;
  Canvas c(2, 2, 0x00FFFFFF);
  EXPECT_EQ(SetDIBits(c.dc, c.bitmap, 0, 2, bits, &bmi, DIB_RGB_COLORS), 2);
  // The first row in memory ends up in the lowest canvas row, y = 1.
  EXPECT_EQ(c.At(0, 1), 1u);
  EXPECT_EQ(c.At(1, 0), 2u);
  Canvas d(2, 2, 0x00FFFFFF);
  // The bottom row alone, by source y 0 counted from the bottom.
  EXPECT_EQ(StretchDIBits(d.dc, 0, 0, 2, 1, 0, 0, 2, 1, bits, &bmi, DIB_RGB_COLORS, SRCCOPY), 1);
  EXPECT_EQ(d.At(0, 0), 1u);
  // A single row was requested and one was reported, so the second canvas row keeps its white.
  EXPECT_EQ(d.At(0, 1), 0xFFFFFFu);
  // With both rows the image stands upright: the 2 is at the top right and the 1 at the bottom
  // left, where the canvas was still white.
  EXPECT_EQ(SetDIBitsToDevice(d.dc, 0, 0, 2, 2, 0, 0, 0, 2, bits, &bmi, DIB_RGB_COLORS), 2);
  EXPECT_EQ(d.At(1, 0), 2u);
  EXPECT_EQ(d.At(0, 1), 1u);
}

TEST(Dib, GetDIBitsDescribesTheBitmap) {
  HBITMAP b = CreateBitmap(5, 3, 1, 32, nullptr);
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  HDC dc = GetDC(nullptr);
  // With no buffer and a biBitCount of 0 the call copies no pixels and fills in the header
  // instead.
  EXPECT_NE(GetDIBits(dc, b, 0, 0, nullptr, &bmi, DIB_RGB_COLORS), 0);
  EXPECT_EQ(bmi.bmiHeader.biWidth, 5);
  EXPECT_EQ(bmi.bmiHeader.biHeight, 3);
  EXPECT_EQ(bmi.bmiHeader.biBitCount, 32);
  // Three rows of 5 * 4 = 20 bytes.
  EXPECT_EQ(bmi.bmiHeader.biSizeImage, 60u);
  ReleaseDC(nullptr, dc);
  DeleteObject(b);
}

TEST(BitmapBits, RowsArePaddedTo16Bits) {
  HBITMAP b = CreateBitmap(9, 2, 1, 1, nullptr);
  // A count of 0 with no buffer asks for the size: 9 pixels need 9 bits, padded to 2 bytes, for 2
  // rows.
  EXPECT_EQ(GetBitmapBits(b, 0, nullptr), 4);
  // Pixel 8 is the top bit of a row's second byte. Row 0 has all nine bits set, and row 1 has
  // pixel 7 alone.
  const BYTE in[4] = {0xFF, 0x80, 0x01, 0x00};
  EXPECT_EQ(SetBitmapBits(b, 4, in), 4);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  EXPECT_EQ(GetPixel(dc, 8, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 7, 1), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 8, 1), RGB(0, 0, 0));
  SelectObject(dc, old);
  DeleteDC(dc);
  BYTE out[4] = {};
  EXPECT_EQ(GetBitmapBits(b, 4, out), 4);
  EXPECT_EQ(std::memcmp(in, out, 4), 0);
  DeleteObject(b);
}

}  // namespace

namespace {

// Makes a bottom-up section for a positive h and stores the address of its pixels in bits. That
// memory belongs to the bitmap and goes away with it. At most 256 colours fit the table; with
// ncolors 0 the biClrUsed field means the full table for the depth.
HBITMAP MakeDib(int w, int h, int bpp, void** bits, const RGBQUAD* colors = nullptr, int ncolors = 0) {
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[256];
  } info{};
  info.h.biSize = sizeof(BITMAPINFOHEADER);
  info.h.biWidth = w;
  info.h.biHeight = h;
  info.h.biPlanes = 1;
  info.h.biBitCount = WORD(bpp);
  info.h.biClrUsed = DWORD(ncolors);
  for (int i = 0; i < ncolors; ++i) info.c[i] = colors[i];
  return CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, bits, nullptr, 0);
}

TEST(PaletteTarget, RasterOperationsWorkOnColourIndices) {
  RGBQUAD pal[256] = {};
  // Blue equals the index, so no two entries are alike and the nearest match for entry 77 is entry
  // 77 itself.
  for (int i = 0; i < 256; ++i) pal[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
  void* bits = nullptr;
  HBITMAP dib = MakeDib(4, 1, 8, &bits, pal, 256);
  ASSERT_NE(dib, nullptr);
  BYTE* px = static_cast<BYTE*>(bits);
  px[0] = 1;
  px[1] = 0x0F;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  PatBlt(dc, 0, 0, 2, 1, DSTINVERT);
  // The index 1 is inverted to 0xFE and 0x0F to 0xF0, whatever colours those entries hold.
  EXPECT_EQ(px[0], 0xFE);
  EXPECT_EQ(px[1], 0xF0);
  // A solid brush takes the index of its nearest palette colour.
  HBRUSH b = CreateSolidBrush(RGB(pal[77].rgbRed, pal[77].rgbGreen, pal[77].rgbBlue));
  SelectObject(dc, b);
  PatBlt(dc, 2, 0, 2, 1, PATCOPY);
  EXPECT_EQ(px[2], 77);
  EXPECT_EQ(GetPixel(dc, 3, 0), RGB(pal[77].rgbRed, pal[77].rgbGreen, pal[77].rgbBlue));
  SelectObject(dc, old);
  DeleteObject(b);
  DeleteDC(dc);
  DeleteObject(dib);
}

TEST(RowOrder, BottomUpSourceBlitsUprightAndStretches) {
  void* bits = nullptr;
  HBITMAP dib = MakeDib(2, 3, 32, &bits);
  uint32_t* px = static_cast<uint32_t*>(bits);
  // Memory holds 1 2 for the bottom row, 3 4 for the middle and 5 6 for the top, so the upright
  // copy starts with 5 and has 2 at its lower right.
  for (int i = 0; i < 6; ++i) px[i] = uint32_t(i + 1);  // memory rows: bottom first
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  Canvas c(2, 3);
  ASSERT_TRUE(BitBlt(c.dc, 0, 0, 2, 3, dc, 0, 0, SRCCOPY));
  EXPECT_EQ(c.At(0, 0), 5u);
  EXPECT_EQ(c.At(1, 2), 2u);
  // And the other way round, into the bottom-up bitmap.
  for (int i = 0; i < 6; ++i) c.bits[i] = uint32_t(0x10 + i);
  ASSERT_TRUE(BitBlt(dc, 0, 0, 2, 3, c.dc, 0, 0, SRCCOPY));
  // The canvas's last row, 0x14 0x15, has to come first in the section's memory, and its first
  // row, 0x10 0x11, last.
  EXPECT_EQ(px[0] & 0xFFFFFF, 0x14u);
  EXPECT_EQ(px[5] & 0xFFFFFF, 0x11u);
  Canvas wide(4, 3);
  ASSERT_TRUE(StretchBlt(wide.dc, 0, 0, 4, 3, dc, 0, 0, 2, 3, SRCCOPY));
  EXPECT_EQ(wide.At(0, 0), 0x10u);
  EXPECT_EQ(wide.At(1, 0), 0x10u);
  // Columns are doubled and rows kept, so column 3 reads source column 1 in the bottom row.
  EXPECT_EQ(wide.At(3, 2), 0x15u);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);
}

TEST(SixteenBit, BlitsPackAndUnpack565) {
  // Laid out as CreateDIBSection reads it for BI_BITFIELDS: the header with the red, green and
  // blue masks straight behind it.
  struct {
    BITMAPINFOHEADER h;
    DWORD masks[3];
  } info{};
  info.h.biSize = sizeof(BITMAPINFOHEADER);
  info.h.biWidth = 2;
  info.h.biHeight = -1;
  info.h.biPlanes = 1;
  info.h.biBitCount = 16;
  info.h.biCompression = BI_BITFIELDS;
  info.masks[0] = 0xF800;
  info.masks[1] = 0x07E0;
  info.masks[2] = 0x001F;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  Canvas src(2, 1, 0x00FF0000);
  src.Set(1, 0, 0x0000FF00);
  BitBlt(dc, 0, 0, 2, 1, src.dc, 0, 0, SRCCOPY);
  const WORD* px = static_cast<const WORD*>(bits);
  // Full red fills the upper five bits and full green the six in the middle.
  EXPECT_EQ(px[0], 0xF800);
  EXPECT_EQ(px[1], 0x07E0);
  Canvas back(2, 1);
  BitBlt(back.dc, 0, 0, 2, 1, dc, 0, 0, SRCCOPY);
  // Unpacking has to stretch the largest 5- or 6-bit value back to 255, not merely shift it, or
  // full red would return as 0xF8.
  EXPECT_EQ(back.At(0, 0), 0xFF0000u);
  EXPECT_EQ(back.At(1, 0), 0x00FF00u);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);
}

}  // namespace

namespace {

TEST(Dib, CreateDIBitmapTakesTheDcFormatAndTheBits) {
  // A 1-bit DIB, 2 x 1, palette red and blue, pixels 0 1.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[2];
  } info{};
  info.h.biSize = sizeof(BITMAPINFOHEADER);
  info.h.biWidth = 2;
  info.h.biHeight = 1;
  info.h.biPlanes = 1;
  info.h.biBitCount = 1;
  info.c[0] = RGBQUAD{0, 0, 255, 0};
  info.c[1] = RGBQUAD{255, 0, 0, 0};
  // 0x40 is 01 in the top two bits: the first pixel takes entry 0, red, and the second entry 1,
  // blue. The row is padded to 4 bytes.
  const BYTE bits[4] = {0x40, 0, 0, 0};
  HDC screen = GetDC(nullptr);
  // The screen DC sets the format of the new bitmap, the DIB describes the data, and CBM_INIT has
  // the bits converted into it.
  HBITMAP b = CreateDIBitmap(screen, &info.h, CBM_INIT, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  ASSERT_NE(b, nullptr);
  BITMAP bm{};
  GetObject(b, sizeof(bm), &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 255));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(b);
}

}  // namespace

namespace {

TEST(Dib, GetDIBitsToOneBitFillsTheColourTable) {
  Canvas c(3, 2, 0x00FFFFFF);
  c.Set(1, 0, 0);
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colors[2];
  } info{};
  info.h.biSize = sizeof(BITMAPINFOHEADER);
  info.h.biWidth = 3;
  info.h.biHeight = 2;  // bottom-up: the first row out is the bottom row
  info.h.biPlanes = 1;
  info.h.biBitCount = 1;
  BYTE out[8] = {};
  // GDI expects the bitmap not to be selected into a DC during GetDIBits.
  SelectObject(c.dc, c.old);  // not selected while read
  EXPECT_EQ(GetDIBits(c.dc, c.bitmap, 0, 2, out, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 2);
  // Selecting the canvas bitmap returns the earlier one, so c.old again holds what has to be put
  // back later.
  c.old = SelectObject(c.dc, c.bitmap);
  // The colour table started out as zeros, so the white in entry 1 was written by the call.
  EXPECT_EQ(info.colors[0].rgbRed, 0);
  EXPECT_EQ(info.colors[1].rgbRed, 255);
  EXPECT_EQ(info.h.biSizeImage, 8u) << "two rows of 4 bytes";
  EXPECT_EQ(out[0] & 0xE0, 0xE0) << "bottom row all white";
  EXPECT_EQ(out[4] & 0xE0, 0xA0) << "top row white, black, white";
}

}  // namespace

namespace {

TEST(Dib, PaletteIndicesReferToTheDefaultPalette) {
  // With DIB_PAL_COLORS the table after the header holds 16-bit palette indices instead of RGBQUAD
  // colours.
  struct {
    BITMAPINFOHEADER h;
    WORD indices[2];
  } info{};
  info.h.biSize = sizeof(BITMAPINFOHEADER);
  info.h.biWidth = 2;
  info.h.biHeight = -1;
  info.h.biPlanes = 1;
  info.h.biBitCount = 1;
  info.indices[0] = 13;  // red
  info.indices[1] = 9;   // sky blue
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_PAL_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  // The bits 01 choose table entry 0 for the first pixel and entry 1 for the second, which lead to
  // palette entries 13 and 9.
  static_cast<BYTE*>(bits)[0] = 0x40;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, dib);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(166, 202, 240));
  BITMAPINFO out{};
  out.bmiHeader = info.h;
  BYTE outBits[4];
  // Reading pixels back with palette indices is refused, and the call reports 0 rows.
  EXPECT_EQ(GetDIBits(dc, dib, 0, 1, outBits, &out, DIB_PAL_COLORS), 0);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(dib);
}

}  // namespace
