// Icons and cursors: creation from a mask and a colour bitmap, drawing, and
// the standard cursors and icons drawn by the platform itself.
#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <new>

#include "GdiInternal.h"

namespace platgdi {

// The icon owns both bitmaps. CopyBitmap makes them without entering them in the handle table, so
// a plain delete is enough. A monochrome icon has a null colour bitmap, which delete accepts.
Icon::~Icon() {
  delete mask;
  delete color;
}

}  // namespace platgdi

using namespace platgdi;

namespace {

// The tag 0x1C0 marks icon objects. DeleteObject and GetObjectType test for the same value, so it
// must change in all these places together.
Icon* IconOf(HICON h) { return LookupAs<Icon>(h, 0x1C0); }

// Scales the source to w by h and mixes it over the target with the source's top byte as alpha.
// The colour parts are taken as not yet multiplied by alpha.
void BlendIcon(Dc* dc, const Surface& src, LONG x, LONG y, LONG w, LONG h) {
  Surface* dst = dc->Target();
  if (!dst) return;
  // Clip rectangles and pixel access work in surface coordinates, so the logical corner is
  // converted once and later offsets are taken from o.
  POINT o = dc->ToSurface(x, y);
  RECT area{o.x, o.y, o.x + w, o.y + h};
  dc->Clip().ForEachRectIn(area, [&](const RECT& r) {
    for (LONG yy = r.top; yy < r.bottom; ++yy) {
      // Samples at the centre of the target pixel. Shrinking 32 rows to 16 maps row 0 to 1*32/32 =
      // 1 and row 15 to 31*32/32 = 31. As 2k+1 stays below 2h, the result stays below src.height.
      LONG sy = LONG((int64_t(2 * (yy - o.y) + 1) * src.height) / (2 * int64_t(h)));
      for (LONG xx = r.left; xx < r.right; ++xx) {
        LONG sx = LONG((int64_t(2 * (xx - o.x) + 1) * src.width) / (2 * int64_t(w)));
        uint32_t s = src.Get(sx, sy);
        unsigned a = s >> 24;
        // Alpha 0 leaves the target pixel as it is and saves a read and a write.
        if (!a) continue;
        uint32_t d = dst->Get(xx, yy);
        uint32_t out = 0;
        for (int sh = 0; sh < 24; sh += 8) {
          unsigned sc = (s >> sh) & 0xFF, dcomp = (d >> sh) & 0xFF;
          // Adding 127 rounds the division by 255 to the nearest value. With sc 200, a 128 and
          // dcomp 100 this is (25600 + 12700 + 127) / 255 = 150.
          out |= ((sc * a + dcomp * (255 - a) + 127) / 255) << sh;
        }
        // The target keeps its own top byte; the icon's alpha is not stored there.
        dst->Put(xx, yy, out | (d & 0xFF000000));
      }
    }
  });
}

// One pixel with a nonzero top byte is enough. A 32-bit bitmap whose top bytes are all zero counts
// as having no alpha, and DrawIconEx then draws it through the mask.
bool HasAlpha(const Surface& s) {
  if (s.bpp != 32) return false;
  for (LONG y = 0; y < s.height; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(s.Row(y));
    for (LONG x = 0; x < s.width; ++x)
      if (row[x] >> 24) return true;
  }
  return false;
}

// Works on copies of both bitmaps, so the caller still owns the ones named in info and may delete
// them afterwards. The mask is required, the colour bitmap optional.
HICON MakeIcon(const ICONINFO& info, bool stock) {
  Bitmap* mask = LookupAs<Bitmap>(info.hbmMask, OBJ_BITMAP);
  Bitmap* color = LookupAs<Bitmap>(info.hbmColor, OBJ_BITMAP);
  if (!mask) return nullptr;
  Icon* icon = new (std::nothrow) Icon();
  if (!icon) return nullptr;
  icon->isIcon = info.fIcon;
  icon->mask = CopyBitmap(mask);
  icon->color = color ? CopyBitmap(color) : nullptr;
  // A null copy is a failure only if there was something to copy. Deleting the icon also frees the
  // copy that did succeed.
  if (!icon->mask || (color && !icon->color)) {
    delete icon;
    return nullptr;
  }
  icon->width = mask->s.width;
  // Without a colour bitmap the mask holds two images, one above the other, so a 32 x 64 mask
  // makes an icon 32 high.
  icon->height = color ? color->s.height : mask->s.height / 2;
  if (color) icon->width = color->s.width;
  // Icons keep their hot spot at the centre; cursors take the given one.
  icon->hotX = info.fIcon ? DWORD(icon->width / 2) : info.xHotspot;
  icon->hotY = info.fIcon ? DWORD(icon->height / 2) : info.yHotspot;
  // A stock icon is shared through the cache in Standard, and this flag makes DestroyIcon leave it
  // alone.
  icon->stock = stock;
  // Registration comes last, so the failure path above can delete the icon without taking it out
  // of the table.
  return static_cast<HICON>(Register(icon));
}

}  // namespace

extern "C" {

HICON CreateIconIndirect(PICONINFO info) {
  if (!info) return nullptr;
  return MakeIcon(*info, false);
}

// Makes a deep copy with its own bitmaps. The stock flag is not carried over, so a copy of a
// standard icon does not inherit its protection from DestroyIcon.
HICON CopyIcon(HICON h) {
  Icon* icon = IconOf(h);
  if (!icon) return nullptr;
  Icon* copy = new (std::nothrow) Icon();
  if (!copy) return nullptr;
  copy->isIcon = icon->isIcon;
  copy->hotX = icon->hotX;
  copy->hotY = icon->hotY;
  copy->width = icon->width;
  copy->height = icon->height;
  copy->mask = CopyBitmap(icon->mask);
  copy->color = icon->color ? CopyBitmap(icon->color) : nullptr;
  if (!copy->mask || (icon->color && !copy->color)) {
    delete copy;
    return nullptr;
  }
  return static_cast<HICON>(Register(copy));
}

// Hands out fresh copies of the bitmaps. They belong to the caller, who has to free them with
// DeleteObject.
BOOL GetIconInfo(HICON h, PICONINFO info) {
  Icon* icon = IconOf(h);
  if (!icon || !info) return FALSE;
  Bitmap* mask = CopyBitmap(icon->mask);
  Bitmap* color = icon->color ? CopyBitmap(icon->color) : nullptr;
  // Both copies are checked before info is written, so a failure leaves the caller's structure
  // untouched.
  if (!mask || (icon->color && !color)) {
    delete mask;
    delete color;
    return FALSE;
  }
  info->fIcon = icon->isIcon;
  info->xHotspot = icon->hotX;
  info->yHotspot = icon->hotY;
  // The copies become handles only here, once nothing can fail any more.
  info->hbmMask = Register(mask);
  info->hbmColor = color ? Register(color) : nullptr;
  return TRUE;
}

BOOL DestroyIcon(HICON h) {
  Icon* icon = IconOf(h);
  if (!icon) return FALSE;
  // Destroying a standard icon reports success but does nothing, because other callers hold the
  // same handle.
  if (icon->stock) return TRUE;
  // The table must drop the pointer before the memory goes, or Lookup could hand out a dead
  // object.
  Unregister(icon);
  delete icon;
  return TRUE;
}

// Icons and cursors are the same kind of object and differ only in isIcon, so one routine destroys
// both.
BOOL DestroyCursor(HCURSOR h) { return DestroyIcon(h); }

// Fills in the size, paints the optional background, then draws either by alpha or by the classic
// pair of mask and image operations.
BOOL DrawIconEx(HDC hdc, int x, int y, HICON h, int width, int height, UINT step, HBRUSH flickerFree, UINT flags) {
  Dc* dc = LookupDc(hdc);
  Icon* icon = IconOf(h);
  if (!dc || !icon) return FALSE;
  // Width and height are defaulted separately, so a caller may give one and leave the other at 0.
  if (width == 0) width = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : icon->width;
  if (height == 0) height = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : icon->height;
  if (width < 0 || height < 0) return FALSE;
  // DI_NORMAL is DI_MASK and DI_IMAGE together. Flags with neither bit set would draw nothing, so
  // they are taken to mean both.
  if ((flags & DI_NORMAL) == 0) flags |= DI_NORMAL;
  // With a brush, the background is painted first and the icon goes over it. Otherwise the present
  // contents of the DC show through.
  if (Brush* b = LookupAs<Brush>(flickerFree, OBJ_BRUSH)) {
    RECT r{x, y, x + width, y + height};
    FillRect(hdc, &r, b);
  }
  // Blit takes surface coordinates, while BlendIcon is given the logical x and y and converts them
  // itself.
  POINT p = dc->ToSurface(x, y);
  // The mask's 0 bits are black and 1 bits white, whatever the DC's colours.
  // Sizes change by the nearest pixel.
  COLORREF text = dc->st.textColor, bk = dc->st.bkColor;
  int stretchMode = dc->st.stretchMode;
  dc->st.textColor = RGB(0, 0, 0);
  dc->st.bkColor = RGB(255, 255, 255);
  dc->st.stretchMode = COLORONCOLOR;
  const Surface& ms = icon->mask->s;
  // AND and XOR make sense only as a pair. When one part is drawn alone it is copied as it stands.
  bool both = (flags & DI_NORMAL) == DI_NORMAL;
  // Alpha replaces the mask entirely. A call with DI_MASK alone still takes the other branch and
  // shows the mask.
  if ((flags & DI_IMAGE) && icon->color && HasAlpha(icon->color->s)) {
    BlendIcon(dc, icon->color->s, x, y, width, height);
  } else {
    if (flags & DI_MASK) {
      // Reading just icon->height rows picks the upper half of a monochrome icon's double-height
      // mask.
      BlitSource src{&ms, RGB(255, 255, 255), 0, 0, ms.width, icon->height};
      // The AND step clears the target to black where the mask is black and keeps it where the
      // mask is white. It has to run before the image step, which relies on those cleared pixels.
      Blit(dc, p.x, p.y, width, height, &src, both ? SRCAND : SRCCOPY);
    }
    if (flags & DI_IMAGE) {
      // A monochrome icon's image is the lower half of its mask: rows 32 to 63 of a 32 x 64 mask.
      BlitSource src = icon->color ? BlitSource{&icon->color->s, RGB(255, 255, 255), 0, 0, icon->width, icon->height}
                                   : BlitSource{&ms, RGB(255, 255, 255), 0, icon->height, ms.width, icon->height};
      // XOR onto a cleared pixel gives the image colour. Where the mask was white, black image
      // pixels leave the target alone and white ones invert it.
      Blit(dc, p.x, p.y, width, height, &src, both ? SRCINVERT : SRCCOPY);
    }
  }
  // The DC's own settings go back here. Both drawing branches reach this point, and an early
  // return added above would skip it.
  dc->st.textColor = text;
  dc->st.bkColor = bk;
  dc->st.stretchMode = stretchMode;
  return TRUE;
}

// Zero sizes with DI_DEFAULTSIZE select the system icon size, whatever the icon's own dimensions.
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
  return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}
}

namespace {

// Draws a standard image: `paint` draws the shape twice, once into the
// mask (black where opaque) and once into the colour bitmap.
struct Art {
  // Used for cursors. For icons MakeIcon puts the centre in its place.
  DWORD hotX, hotY;
  std::function<void(HDC dc, bool mask)> paint;
};

// The polygon is closed by GDI, so the points need not repeat the first one.
void Poly(HDC dc, std::initializer_list<POINT> pts, COLORREF fill, COLORREF line) {
  HBRUSH b = CreateSolidBrush(fill);
  HPEN p = CreatePen(PS_SOLID, 1, line);
  HGDIOBJ ob = SelectObject(dc, b), op = SelectObject(dc, p);
  std::vector<POINT> v(pts);
  Polygon(dc, v.data(), int(v.size()));
  // The old objects go back first, because DeleteObject can free at once only what is no longer in
  // use.
  SelectObject(dc, ob);
  SelectObject(dc, op);
  DeleteObject(b);
  DeleteObject(p);
}

// FillRect leaves out the right and bottom edges, so a box from 15 to 17 covers columns 15 and 16.
void Box(HDC dc, int l, int t, int r, int b, COLORREF c) {
  HBRUSH br = CreateSolidBrush(c);
  RECT rc{l, t, r, b};
  FillRect(dc, &rc, br);
  DeleteObject(br);
}

void Round(HDC dc, int l, int t, int r, int b, COLORREF fill, COLORREF line) {
  HBRUSH br = CreateSolidBrush(fill);
  HPEN p = CreatePen(PS_SOLID, 1, line);
  HGDIOBJ ob = SelectObject(dc, br), op = SelectObject(dc, p);
  Ellipse(dc, l, t, r, b);
  SelectObject(dc, ob);
  SelectObject(dc, op);
  DeleteObject(br);
  DeleteObject(p);
}

// In the mask every drawn colour becomes black (opaque).
COLORREF M(bool mask, COLORREF c) { return mask ? RGB(0, 0, 0) : c; }

// Runs the painter twice on one memory DC, then lets MakeIcon copy the two bitmaps into a stock
// icon.
HICON Build(const Art& art, bool isIcon) {
  HBITMAP mask = CreateBitmap(32, 32, 1, 1, nullptr);
  HBITMAP color = CreateBitmap(32, 32, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, mask);
  // White means transparent, so the mask starts fully transparent and the painter blackens what it
  // covers.
  PatBlt(dc, 0, 0, 32, 32, WHITENESS);
  art.paint(dc, true);
  SelectObject(dc, color);
  // The colour bitmap must be black outside the shape, or the XOR step would alter the background
  // there.
  PatBlt(dc, 0, 0, 32, 32, BLACKNESS);
  art.paint(dc, false);
  // Both bitmaps must be out of the DC before the deletes below, since DeleteObject refuses a
  // bitmap in use.
  SelectObject(dc, old);
  DeleteDC(dc);
  ICONINFO info{isIcon ? TRUE : FALSE, art.hotX, art.hotY, mask, color};
  HICON icon = MakeIcon(info, true);
  DeleteObject(mask);
  DeleteObject(color);
  return icon;
}

const COLORREF kW = RGB(255, 255, 255), kB = RGB(0, 0, 0);

Art ArrowArt() {
  return Art{0, 0, [](HDC dc, bool m) {
               Poly(dc, {{0, 0}, {0, 16}, {4, 12}, {7, 19}, {9, 18}, {6, 11}, {11, 11}}, M(m, kW), M(m, kB));
             }};
}

// Keyed by the numeric resource id. Painters pass their colours through M, so both passes cover
// the same pixels.
std::map<uintptr_t, Art> CursorArts() {
  std::map<uintptr_t, Art> a;
  a[32512] = ArrowArt();
  a[32513] = Art{15, 15, [](HDC dc, bool m) {
                   Box(dc, 12, 6, 19, 8, M(m, kB));
                   Box(dc, 15, 7, 17, 25, M(m, kB));
                   Box(dc, 12, 24, 19, 26, M(m, kB));
                 }};
  a[32514] = Art{15, 15, [](HDC dc, bool m) {
                   Poly(dc, {{8, 4}, {23, 4}, {16, 15}, {23, 27}, {8, 27}, {15, 15}}, M(m, kW), M(m, kB));
                 }};
  // The bars cover columns 15 and 16 and rows 15 and 16, so the hot spot (15, 15) lies where they
  // cross.
  a[32515] = Art{15, 15, [](HDC dc, bool m) {
                   Box(dc, 15, 4, 17, 28, M(m, kB));
                   Box(dc, 4, 15, 28, 17, M(m, kB));
                 }};
  a[32516] = Art{15, 0, [](HDC dc, bool m) {
                   Poly(dc, {{15, 0}, {23, 8}, {18, 8}, {18, 24}, {13, 24}, {13, 8}, {8, 8}}, M(m, kW), M(m, kB));
                 }};
  a[32644] = Art{15, 15, [](HDC dc, bool m) {
                   Poly(dc, {{4, 15}, {10, 9}, {10, 13}, {21, 13}, {21, 9}, {27, 15}, {21, 21}, {21, 17}, {10, 17}, {10, 21}},
                        M(m, kW), M(m, kB));
                 }};
  a[32645] = Art{15, 15, [](HDC dc, bool m) {
                   Poly(dc, {{15, 4}, {21, 10}, {17, 10}, {17, 21}, {21, 21}, {15, 27}, {9, 21}, {13, 21}, {13, 10}, {9, 10}},
                        M(m, kW), M(m, kB));
                 }};
  a[32642] = Art{15, 15, [](HDC dc, bool m) {
                   Poly(dc, {{5, 5}, {13, 5}, {10, 8}, {23, 21}, {26, 18}, {26, 26}, {18, 26}, {21, 23}, {8, 10}, {5, 13}},
                        M(m, kW), M(m, kB));
                 }};
  a[32643] = Art{15, 15, [](HDC dc, bool m) {
                   Poly(dc, {{26, 5}, {26, 13}, {23, 10}, {10, 23}, {13, 26}, {5, 26}, {5, 18}, {8, 21}, {21, 8}, {18, 5}},
                        M(m, kW), M(m, kB));
                 }};
  a[32646] = Art{15, 15, [](HDC dc, bool m) {
                   Poly(dc, {{15, 2}, {20, 7}, {17, 7}, {17, 14}, {24, 14}, {24, 11}, {29, 16}, {24, 21}, {24, 18}, {17, 18},
                             {17, 25}, {20, 25}, {15, 30}, {10, 25}, {13, 25}, {13, 18}, {6, 18}, {6, 21}, {1, 16}, {6, 11},
                             {6, 14}, {13, 14}, {13, 7}, {10, 7}},
                        M(m, kW), M(m, kB));
                 }};
  // Later shapes cover earlier ones: a red disc, a white disc 4 pixels further in, then the red
  // bar. In the mask the whole disc turns black, so the white centre is opaque too.
  a[32648] = Art{15, 15, [](HDC dc, bool m) {
                   Round(dc, 4, 4, 28, 28, M(m, RGB(255, 0, 0)), M(m, kB));
                   Round(dc, 8, 8, 24, 24, M(m, kW), M(m, kB));
                   Poly(dc, {{9, 11}, {11, 9}, {23, 21}, {21, 23}}, M(m, RGB(255, 0, 0)), M(m, RGB(255, 0, 0)));
                 }};
  // These ids reuse the arrow, so its entry must already be filled in.
  a[32649] = a[32512];
  a[32650] = a[32512];
  a[32651] = a[32512];
  return a;
}

// A separate table is needed because the same numbers name different images: 32513 is two short
// bars joined by a stem among the cursors and a red disc here.
std::map<uintptr_t, Art> IconArts() {
  std::map<uintptr_t, Art> a;
  // The black box is drawn first and the others start one pixel inside it, which leaves a
  // one-pixel frame.
  auto window = [](HDC dc, bool m) {
    Box(dc, 2, 4, 30, 28, M(m, kB));
    Box(dc, 3, 5, 29, 9, M(m, RGB(10, 36, 106)));
    Box(dc, 3, 9, 29, 27, M(m, kW));
  };
  a[32512] = Art{16, 16, window};
  a[32517] = Art{16, 16, window};
  a[32513] = Art{16, 16, [](HDC dc, bool m) {
                   Round(dc, 1, 1, 31, 31, M(m, RGB(255, 0, 0)), M(m, RGB(128, 0, 0)));
                   Poly(dc, {{9, 11}, {11, 9}, {23, 21}, {21, 23}}, M(m, kW), M(m, kW));
                   Poly(dc, {{21, 9}, {23, 11}, {11, 23}, {9, 21}}, M(m, kW), M(m, kW));
                 }};
  a[32514] = Art{16, 16, [](HDC dc, bool m) {
                   Round(dc, 1, 1, 31, 31, M(m, RGB(0, 0, 255)), M(m, RGB(0, 0, 128)));
                   Box(dc, 14, 8, 18, 18, M(m, kW));
                   Box(dc, 14, 21, 18, 25, M(m, kW));
                 }};
  a[32515] = Art{16, 16, [](HDC dc, bool m) {
                   Poly(dc, {{16, 1}, {31, 29}, {1, 29}}, M(m, RGB(255, 255, 0)), M(m, kB));
                   Box(dc, 14, 10, 18, 20, M(m, kB));
                   Box(dc, 14, 22, 18, 26, M(m, kB));
                 }};
  a[32516] = Art{16, 16, [](HDC dc, bool m) {
                   Round(dc, 1, 1, 31, 31, M(m, RGB(0, 0, 255)), M(m, RGB(0, 0, 128)));
                   Box(dc, 14, 7, 18, 11, M(m, kW));
                   Box(dc, 14, 13, 18, 25, M(m, kW));
                 }};
  return a;
}

// Builds an image the first time its id is asked for and returns the same shared handle from then
// on. Names given as strings are refused.
HICON Standard(LPCSTR id, bool cursor) {
  if (!IS_INTRESOURCE(id)) return nullptr;
  static std::mutex lock;
  static std::map<uintptr_t, HICON> cursors, icons;
  // Held through Build as well, so two threads asking for the same id cannot both create it.
  std::lock_guard<std::mutex> guard(lock);
  uintptr_t key = reinterpret_cast<uintptr_t>(id);
  auto& cache = cursor ? cursors : icons;
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  static const std::map<uintptr_t, Art> cursorArt = CursorArts();
  static const std::map<uintptr_t, Art> iconArt = IconArts();
  const auto& arts = cursor ? cursorArt : iconArt;
  auto art = arts.find(key);
  // An unknown id is not cached, so it goes through the search again next time.
  if (art == arts.end()) return nullptr;
  HICON icon = Build(art->second, !cursor);
  cache[key] = icon;
  return icon;
}

}  // namespace

extern "C" {

// The handle is shared stock, so callers need not destroy it.
HCURSOR PlatGetStandardCursor(LPCSTR id) { return Standard(id, true); }
HICON PlatGetStandardIcon(LPCSTR id) { return Standard(id, false); }
}
