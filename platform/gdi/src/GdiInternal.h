// Internal model of the graphics objects: the handle table, surfaces,
// bitmaps, pens, brushes, fonts, regions, icons and DCs.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Region.h"
#include "plat/gdi.h"

namespace platgdi {

// Pixels travel as 0xAARRGGBB words (the byte order of a BGRA framebuffer).
inline uint32_t FromColorRef(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF ToColorRef(uint32_t p) { return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16); }

// Pixel memory in one of the DIB formats. Row 0 is the top row.
struct Surface {
  BYTE* bits = nullptr;
  LONG width = 0;
  LONG height = 0;
  int bpp = 32;
  LONG stride = 0;
  bool topDown = true;
  bool is565 = false;
  bool monoDdb = false;  // a monochrome device-dependent bitmap
  std::vector<RGBQUAD> palette;

  BYTE* Row(LONG y) const { return bits + (size_t)(topDown ? y : height - 1 - y) * (size_t)stride; }
  uint32_t Get(LONG x, LONG y) const;
  void Put(LONG x, LONG y, uint32_t rgb);
  // Reads or writes n pixels of row y from x as 0x00RRGGBB (32-bit: as stored).
  void ReadRow(LONG x, LONG y, LONG n, uint32_t* out) const;
  void WriteRow(LONG x, LONG y, LONG n, const uint32_t* in);
  // Palette formats: the raw colour indices of a row.
  void ReadIndices(LONG x, LONG y, LONG n, uint32_t* out) const;
  void WriteIndices(LONG x, LONG y, LONG n, const uint32_t* in);
  int Nearest(uint32_t rgb) const;
  RECT Bounds() const { return RECT{0, 0, width, height}; }
};

struct Object {
  explicit Object(DWORD t) : type(t) {}
  virtual ~Object() = default;
  DWORD type;
  bool stock = false;
  std::atomic<int> uses{0};  // selections in DCs and saved DC states (stock objects are shared)
  bool deleted = false;  // deleted while still selected
};

struct Bitmap : Object {
  Bitmap() : Object(OBJ_BITMAP) {}
  ~Bitmap() override;
  Surface s;
  bool dib = false;
  BITMAPINFOHEADER header{};
  DWORD masks[3] = {0, 0, 0};
  struct Dc* selectedIn = nullptr;
  SIZE dimension{0, 0};
};

struct Pen : Object {
  Pen() : Object(OBJ_PEN) {}
  LOGPEN log{};
};

struct Brush : Object {
  Brush() : Object(OBJ_BRUSH) {}
  LOGBRUSH log{};
  // Pattern brushes: the pattern's pixels; a monochrome pattern keeps 0 or 1.
  LONG pw = 0, ph = 0;
  bool mono = false;
  std::vector<uint32_t> pattern;
  bool dcBrush = false;
};

struct FontInstance;
struct Font : Object {
  Font() : Object(OBJ_FONT) {}
  LOGFONTA log{};
  std::atomic<FontInstance*> instance{nullptr};  // realised on first use, shared; read without a lock
};

struct Region : Object {
  Region() : Object(OBJ_REGION) {}
  RegionData data;
};

struct Icon : Object {
  Icon() : Object(0x1C0) {}
  ~Icon() override;
  BOOL isIcon = TRUE;
  DWORD hotX = 0, hotY = 0;
  Bitmap* mask = nullptr;
  Bitmap* color = nullptr;
  LONG width = 0, height = 0;
};

struct DcState {
  Pen* pen = nullptr;
  Brush* brush = nullptr;
  Font* font = nullptr;
  Bitmap* bitmap = nullptr;
  bool hasClip = false;
  RegionData clip;  // device coordinates
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  int polyFill = ALTERNATE;
  int mapMode = MM_TEXT;
  UINT textAlign = 0;
  int charExtra = 0;
  POINT viewportOrg{0, 0};
  POINT windowOrg{0, 0};
  POINT brushOrg{0, 0};
  POINT pos{0, 0};
  COLORREF dcBrushColor = 0xFFFFFF;
  COLORREF dcPenColor = 0;
};

enum class DcKind { Memory, Screen, Window };

struct Dc : Object {
  Dc() : Object(OBJ_DC) {}
  ~Dc() override;
  DcKind kind = DcKind::Memory;
  HWND hwnd = nullptr;
  DWORD flags = 0;
  Surface windowSurface;  // screen and window DCs
  POINT origin{0, 0};     // where device (0, 0) lies on the surface
  bool hasVisible = false;
  RegionData visible;  // surface coordinates
  DcState st;
  std::vector<DcState> saved;

  Surface* Target() { return kind == DcKind::Memory ? (st.bitmap ? &st.bitmap->s : nullptr) : &windowSurface; }
  // The drawable area in surface coordinates.
  const RegionData& Clip();
  void Invalidate() { clipValid = false; }
  // Coordinates saturate at +-2^30, far outside any surface, so that sums
  // of them never overflow.
  static LONG Saturate(int64_t v) {
    constexpr int64_t kMax = (int64_t(1) << 30) - 1;
    return LONG(v < -kMax ? -kMax : v > kMax ? kMax : v);
  }
  POINT ToDevice(LONG x, LONG y) const {
    return POINT{Saturate(int64_t(x) - st.windowOrg.x + st.viewportOrg.x),
                 Saturate(int64_t(y) - st.windowOrg.y + st.viewportOrg.y)};
  }
  POINT ToSurface(LONG x, LONG y) const {
    return POINT{Saturate(int64_t(x) - st.windowOrg.x + st.viewportOrg.x + origin.x),
                 Saturate(int64_t(y) - st.windowOrg.y + st.viewportOrg.y + origin.y)};
  }

 private:
  bool clipValid = false;
  RegionData clipCache;
};

// Handle table.
HGDIOBJ Register(Object* o);
Object* Lookup(HGDIOBJ h);
template <typename T>
T* LookupAs(HGDIOBJ h, DWORD type) {
  Object* o = Lookup(h);
  return o && o->type == type ? static_cast<T*>(o) : nullptr;
}
Dc* LookupDc(HDC h);
// Drops one use; frees an object deleted while it was in use.
void Release(Object* o);
void Use(Object* o);
void Unregister(Object* o);

Bitmap* NewBitmap(LONG w, LONG h, int bpp, bool mono);
Bitmap* NewDibBitmap(const BITMAPINFO* bmi, UINT usage, const Dc* dc);
Bitmap* CopyBitmap(const Bitmap* b);
Font* StockFont(int index);
Brush* StockBrush(int index);
Pen* StockPen(int index);
Bitmap* DefaultBitmap();

// A pattern ready to paint: 0x00RRGGBB pixels tiled from the brush origin;
// `masked` pixels (hatch background in transparent mode) are left alone.
struct Pattern {
  bool solid = true;
  uint32_t color = 0;
  LONG w = 1, h = 1;
  LONG ox = 0, oy = 0;  // surface coordinates of the pattern's (0, 0)
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> mask;  // 1: paint; empty: paint all
  bool empty = false;         // the null brush
};
Pattern MakePattern(Dc* dc, Brush* brush);
Pattern SolidPattern(uint32_t rgb);

// Raster operations on rows.
uint32_t Rop3(BYTE code, uint32_t p, uint32_t s, uint32_t d);
BYTE Rop2ToRop3(int rop2);
bool RopUsesSource(BYTE code);
bool RopUsesPattern(BYTE code);
bool RopUsesDest(BYTE code);

// Paints the part of `rect` (surface coordinates) that the DC may draw in
// with a pattern-and-destination operation.
void PaintRect(Dc* dc, const RECT& rect, const Pattern& pat, BYTE rop);
// Paints a region given in surface coordinates.
void PaintRegion(Dc* dc, const RegionData& rgn, const Pattern& pat, BYTE rop);
void PlotPixel(Dc* dc, LONG x, LONG y, const Pattern& pat, BYTE rop);
// A ternary blit from `src` (surface coordinates) onto `dest` (surface
// coordinates of dc); the source rectangle may differ in size (nearest
// sampling) and be mirrored by negative sizes.
struct BlitSource {
  const Surface* s = nullptr;
  COLORREF bkColor = 0xFFFFFF;  // of the source DC, for colour to mono
  LONG x = 0, y = 0, w = 0, h = 0;
};
bool Blit(Dc* dc, LONG x, LONG y, LONG w, LONG h, const BlitSource* src, DWORD rop, const UINT* transparent = nullptr);

void DestroyAllIconsOf(Bitmap* b);

}  // namespace platgdi
