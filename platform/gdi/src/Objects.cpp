// The handle table, surfaces and pixel formats, bitmaps and DIB sections,
// pens, brushes and stock objects.
#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_set>

#include "DibFormat.h"
#include "GdiInternal.h"

namespace platgdi {

namespace {

// Built on first use, so the lock is ready even if another file's static initialiser registers an
// object.
std::mutex& TableLock() {
  static std::mutex m;
  return m;
}
// The set is allocated and not freed, so objects can still be looked up or unregistered while
// statics are being destroyed at exit. Callers must hold TableLock.
std::unordered_set<Object*>& Table() {
  static std::unordered_set<Object*>* t = new std::unordered_set<Object*>();
  return *t;
}

}  // namespace

// The handle is the object's own address. Null passes straight through, so creators can write
// Register(NewBitmap(...)) and a failed allocation comes out as a null handle.
HGDIOBJ Register(Object* o) {
  if (!o) return nullptr;
  std::lock_guard<std::mutex> lock(TableLock());
  Table().insert(o);
  return o;
}

// Only forgets the handle. Freeing the object stays with the caller.
void Unregister(Object* o) {
  std::lock_guard<std::mutex> lock(TableLock());
  Table().erase(o);
}

// Compares addresses without reading through h, so a stale or foreign handle gives null. The lock
// covers just the search: nothing keeps the object alive after the return.
Object* Lookup(HGDIOBJ h) {
  if (!h) return nullptr;
  std::lock_guard<std::mutex> lock(TableLock());
  auto it = Table().find(static_cast<Object*>(h));
  return it == Table().end() ? nullptr : *it;
}

// The type is checked before the cast, and both DC tags are accepted.
Dc* LookupDc(HDC h) {
  Object* o = Lookup(h);
  return o && (o->type == OBJ_DC || o->type == OBJ_MEMDC) ? static_cast<Dc*>(o) : nullptr;
}

// Counts current users of the object. DeleteObject reads this count to decide whether it may free
// the object now.
void Use(Object* o) {
  if (o) ++o->uses;
}

// Completes a delayed delete. A selected brush has uses 1; DeleteObject marks it deleted, and the
// Release that brings the count to 0 frees it. Without that mark the object stays alive at 0.
void Release(Object* o) {
  if (!o) return;
  if (--o->uses <= 0 && o->deleted) delete o;
}

// --- Surfaces ---------------------------------------------------------------

uint32_t Surface::Get(LONG x, LONG y) const {
  // A single pixel is a run of one, so the decoding of formats stays in ReadRow.
  uint32_t v;
  ReadRow(x, y, 1, &v);
  return v;
}

// Goes through WriteRow, so on a palette surface the colour is matched to the nearest entry.
void Surface::Put(LONG x, LONG y, uint32_t rgb) { WriteRow(x, y, 1, &rgb); }

// Picks the entry with the smallest squared distance in red, green and blue. The first of equal
// entries wins, and an empty palette gives 0. The largest distance, 3 * 255 * 255 = 195075, fits
// an int easily.
int Surface::Nearest(uint32_t rgb) const {
  int best = 0;
  int bestD = INT32_MAX;
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  for (size_t i = 0; i < palette.size(); ++i) {
    int dr = r - palette[i].rgbRed, dg = g - palette[i].rgbGreen, db = b - palette[i].rgbBlue;
    int d = dr * dr + dg * dg + db * db;
    if (d < bestD) {
      bestD = d;
      best = int(i);
      // Nothing can beat an exact match, so the search stops.
      if (d == 0) break;
    }
  }
  return best;
}

namespace {

// Repeats the top bits at the bottom so that the full range is reached: 31 becomes 248 | 7 = 255,
// where a plain shift would stop at 248.
inline uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
// The same for six bits: 63 becomes 252 | 3 = 255.
inline uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }
inline uint32_t PaletteRgb(const std::vector<RGBQUAD>& pal, size_t i) {
  // A pixel may hold an index past the end of a short palette; it reads as black.
  if (i >= pal.size()) return 0;
  return (uint32_t(pal[i].rgbRed) << 16) | (uint32_t(pal[i].rgbGreen) << 8) | pal[i].rgbBlue;
}

}  // namespace

// Turns n pixels into 0xRRGGBB values, whatever the depth. There is no bounds check, so the caller
// must keep x to x + n within the row.
void Surface::ReadRow(LONG x, LONG y, LONG n, uint32_t* out) const {
  const BYTE* row = Row(y);
  switch (bpp) {
    case 32:
      // Copied whole, top byte included. BlendIcon relies on this to find the alpha.
      std::memcpy(out, row + size_t(x) * 4, size_t(n) * 4);
      break;
    case 24:
      for (LONG i = 0; i < n; ++i) {
        const BYTE* p = row + size_t(x + i) * 3;
        // The bytes lie in the order blue, green, red.
        out[i] = (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
      }
      break;
    case 16:
      for (LONG i = 0; i < n; ++i) {
        const BYTE* p = row + size_t(x + i) * 2;
        // Put together from two bytes, low byte first, and then split as 5-6-5 or 5-5-5 according
        // to is565.
        uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8);
        if (is565)
          out[i] = (Expand5(v >> 11) << 16) | (Expand6((v >> 5) & 0x3F) << 8) | Expand5(v & 0x1F);
        else
          out[i] = (Expand5((v >> 10) & 0x1F) << 16) | (Expand5((v >> 5) & 0x1F) << 8) | Expand5(v & 0x1F);
      }
      break;
    case 8:
      for (LONG i = 0; i < n; ++i) out[i] = PaletteRgb(palette, row[x + i]);
      break;
    case 4:
      for (LONG i = 0; i < n; ++i) {
        LONG px = x + i;
        BYTE b = row[px / 2];
        // Even pixels sit in the high half of the byte, odd ones in the low half.
        out[i] = PaletteRgb(palette, (px & 1) ? (b & 0x0F) : (b >> 4));
      }
      break;
    case 1:
      for (LONG i = 0; i < n; ++i) {
        LONG px = x + i;
        // The leftmost pixel is the highest bit. Pixel 10 is in byte 1, shifted down by 7 - 2 = 5.
        out[i] = PaletteRgb(palette, (row[px / 8] >> (7 - (px & 7))) & 1);
      }
      break;
    default:
      // An unsupported depth reads as black, so the output is filled in either way.
      std::fill_n(out, n, 0u);
  }
}

// The reverse of ReadRow, with the same duty on the caller to stay within the row. Below 24 bits
// colours lose precision, so reading back may give a different value.
void Surface::WriteRow(LONG x, LONG y, LONG n, const uint32_t* in) {
  BYTE* row = Row(y);
  switch (bpp) {
    case 32:
      std::memcpy(row + size_t(x) * 4, in, size_t(n) * 4);
      break;
    case 24:
      for (LONG i = 0; i < n; ++i) {
        BYTE* p = row + size_t(x + i) * 3;
        p[0] = BYTE(in[i]);
        p[1] = BYTE(in[i] >> 8);
        p[2] = BYTE(in[i] >> 16);
      }
      break;
    case 16:
      for (LONG i = 0; i < n; ++i) {
        BYTE* p = row + size_t(x + i) * 2;
        uint32_t r = (in[i] >> 16) & 0xFF, g = (in[i] >> 8) & 0xFF, b = in[i] & 0xFF;
        // The low bits are cut off, not rounded. In 5-6-5, 0xFF8000 becomes 31 << 11 | 32 << 5 =
        // 0xFC00.
        uint32_t v = is565 ? ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3) : ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
        p[0] = BYTE(v);
        p[1] = BYTE(v >> 8);
      }
      break;
    case 8: {
      uint32_t last = 0xFFFFFFFF;
      int idx = 0;
      for (LONG i = 0; i < n; ++i) {
        // Nearest may walk 256 entries, so a run of equal pixels searches once and reuses the
        // index.
        if (in[i] != last) {
          last = in[i];
          idx = Nearest(in[i] & 0xFFFFFF);
        }
        row[x + i] = BYTE(idx);
      }
      break;
    }
    case 4:
      for (LONG i = 0; i < n; ++i) {
        LONG px = x + i;
        int idx = Nearest(in[i] & 0xFFFFFF);
        BYTE& b = row[px / 2];
        // Two pixels share the byte, so the neighbour's half must be kept.
        b = (px & 1) ? BYTE((b & 0xF0) | idx) : BYTE((b & 0x0F) | (idx << 4));
      }
      break;
    case 1:
      for (LONG i = 0; i < n; ++i) {
        LONG px = x + i;
        int idx = Nearest(in[i] & 0xFFFFFF);
        // The other seven pixels in the byte keep their bits; just this one is set or cleared.
        BYTE bit = BYTE(0x80 >> (px & 7));
        if (idx)
          row[px / 8] |= bit;
        else
          row[px / 8] &= BYTE(~bit);
      }
      break;
    default:
      break;
  }
}

// Returns the stored palette indices without turning them into colours. Depths other than 8 and 4
// are read as one bit per pixel, so use it for surfaces of 8 bits or less.
void Surface::ReadIndices(LONG x, LONG y, LONG n, uint32_t* out) const {
  const BYTE* row = Row(y);
  for (LONG i = 0; i < n; ++i) {
    LONG px = x + i;
    switch (bpp) {
      case 8: out[i] = row[px]; break;
      case 4: out[i] = (px & 1) ? (row[px / 2] & 0x0F) : (row[px / 2] >> 4); break;
      default: out[i] = (row[px / 8] >> (7 - (px & 7))) & 1; break;
    }
  }
}

// Stores indices as given, with no colour matching. Bits beyond the depth are dropped: 0x12
// written to a 4-bit surface is stored as 2.
void Surface::WriteIndices(LONG x, LONG y, LONG n, const uint32_t* in) {
  BYTE* row = Row(y);
  for (LONG i = 0; i < n; ++i) {
    LONG px = x + i;
    switch (bpp) {
      case 8: row[px] = BYTE(in[i]); break;
      case 4: {
        BYTE& b = row[px / 2];
        b = (px & 1) ? BYTE((b & 0xF0) | (in[i] & 0x0F)) : BYTE((b & 0x0F) | ((in[i] & 0x0F) << 4));
        break;
      }
      default: {
        BYTE bit = BYTE(0x80 >> (px & 7));
        if (in[i] & 1)
          row[px / 8] |= bit;
        else
          row[px / 8] &= BYTE(~bit);
      }
    }
  }
}

// --- Bitmaps ----------------------------------------------------------------

Bitmap::~Bitmap() { std::free(s.bits); }

namespace {

// Works out row length and total size in 64 bits, so large products cannot wrap before they are
// checked. The outputs are written only on success.
bool SaneSize(LONG w, LONG h, int bpp, LONG* stride, size_t* bytes, bool dword) {
  if (w <= 0 || h <= 0 || w > 65536 || h > 65536) return false;
  int64_t bitsPerRow = int64_t(w) * bpp;
  // DIB rows are padded to 32 bits, device bitmaps to 16. Three pixels of 24 bits are 72 bits: 12
  // bytes as a DIB row, 10 otherwise.
  int64_t s = dword ? ((bitsPerRow + 31) / 32) * 4 : ((bitsPerRow + 15) / 16) * 2;
  int64_t total = s * int64_t(h);
  // Two limits within range can still multiply to too much, so the total is capped at 2 GiB.
  if (total > (int64_t(1) << 31)) return false;
  *stride = LONG(s);
  *bytes = size_t(total);
  return true;
}

}  // namespace

// A bitmap with `bytes` of zeroed pixel memory; null when either is short.
static Bitmap* AllocBitmap(size_t bytes) {
  Bitmap* b = new (std::nothrow) Bitmap();
  if (!b) return nullptr;
  b->s.bits = static_cast<BYTE*>(std::calloc(1, bytes));
  if (!b->s.bits) {
    delete b;
    return nullptr;
  }
  return b;
}

// Makes a device-dependent bitmap with rows padded to 16 bits. The result is not in the handle
// table: the caller registers it or owns it directly.
Bitmap* NewBitmap(LONG w, LONG h, int bpp, bool mono) {
  LONG stride;
  size_t bytes;
  if (!SaneSize(w, h, bpp, &stride, &bytes, false)) return nullptr;
  Bitmap* b = AllocBitmap(bytes);
  if (!b) return nullptr;
  b->s.width = w;
  b->s.height = h;
  b->s.bpp = bpp;
  b->s.stride = stride;
  b->s.monoDdb = mono;
  // Depths up to 8 store indices, which would all read as black without a palette.
  if (bpp <= 8) b->s.palette = DefaultPalette(bpp);
  return b;
}

// Makes a bitmap in the DIB's own format with 32-bit row padding. As with NewBitmap, registering
// it is left to the caller.
Bitmap* NewDibBitmap(const BITMAPINFO* bmi, UINT usage, const Dc* dc) {
  DibFormat f;
  if (!ReadDibFormat(bmi, &f, usage)) return nullptr;
  LONG stride;
  size_t bytes;
  if (!SaneSize(f.width, f.height, f.bpp, &stride, &bytes, true)) return nullptr;
  Bitmap* b = AllocBitmap(bytes);
  if (!b) return nullptr;
  b->dib = true;
  b->s.width = f.width;
  b->s.height = f.height;
  b->s.bpp = f.bpp;
  b->s.stride = stride;
  b->s.topDown = f.topDown;
  b->s.is565 = f.is565;
  b->s.palette = f.palette;
  b->header = bmi->bmiHeader;
  // Only the basic header is kept, so its size field must say so even if the caller passed a
  // longer one. The image size is likewise the computed one, not the caller's.
  b->header.biSize = sizeof(BITMAPINFOHEADER);
  b->header.biSizeImage = DWORD(bytes);
  std::memcpy(b->masks, f.masks, sizeof(b->masks));
  return b;
}

// Duplicates pixels, format and DIB details into an unregistered bitmap. Stock state and use count
// are not copied, so the copy has a life of its own.
Bitmap* CopyBitmap(const Bitmap* src) {
  if (!src) return nullptr;
  size_t bytes = size_t(src->s.stride) * size_t(src->s.height);
  Bitmap* b = new (std::nothrow) Bitmap();
  if (!b) return nullptr;
  // This also copies the pointer to the source's pixels. The next line must replace it before
  // anything can delete b, or the destructor would free memory that belongs to src.
  b->s = src->s;
  b->s.bits = static_cast<BYTE*>(std::malloc(bytes));
  if (!b->s.bits) {
    b->s.bits = nullptr;
    delete b;
    return nullptr;
  }
  // Stride and row order came over with the surface, so the pixel memory can be copied as one
  // block.
  std::memcpy(b->s.bits, src->s.bits, bytes);
  b->dib = src->dib;
  b->header = src->header;
  std::memcpy(b->masks, src->masks, sizeof(b->masks));
  return b;
}

// One 1 x 1 monochrome bitmap shared by everyone. It is created once, on the first call, and
// marked stock so that DeleteObject leaves it in place.
Bitmap* DefaultBitmap() {
  static Bitmap* b = [] {
    Bitmap* x = NewBitmap(1, 1, 1, true);
    x->stock = true;
    Register(x);
    return x;
  }();
  return b;
}

// --- Stock objects ------------------------------------------------------------

Brush* StockBrush(int index) {
  static Brush* brushes[7] = {};
  static std::once_flag once;
  std::call_once(once, [] {
    const COLORREF colors[5] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
    // Slots 0 to 5 must follow the order of the WHITE_BRUSH to NULL_BRUSH constants, because the
    // index is used directly below. Slot 6 is the DC brush.
    for (int i = 0; i < 7; ++i) {
      Brush* b = new Brush();
      b->stock = true;
      if (i < 5) {
        b->log = LOGBRUSH{BS_SOLID, colors[i], 0};
      } else if (i == 5) {
        b->log = LOGBRUSH{BS_NULL, 0, 0};
      } else {
        b->log = LOGBRUSH{BS_SOLID, 0xFFFFFF, 0};
        // Marks the brush whose logged colour is only a placeholder; GetObjectA tests this flag.
        b->dcBrush = true;
      }
      brushes[i] = b;
      Register(b);
    }
  });
  if (index >= WHITE_BRUSH && index <= NULL_BRUSH) return brushes[index];
  if (index == DC_BRUSH) return brushes[6];
  return nullptr;
}

Pen* StockPen(int index) {
  static Pen* pens[4] = {};
  static std::once_flag once;
  std::call_once(once, [] {
    const LOGPEN logs[4] = {{PS_SOLID, {0, 0}, 0xFFFFFF}, {PS_SOLID, {0, 0}, 0}, {PS_NULL, {0, 0}, 0},
                            {PS_SOLID, {0, 0}, 0}};
    for (int i = 0; i < 4; ++i) {
      Pen* p = new Pen();
      p->stock = true;
      p->log = logs[i];
      pens[i] = p;
      Register(p);
    }
  });
  // The pen constants do not start at 0, so the first one is subtracted: NULL_PEN gives slot 2.
  // Slot 3 is the DC pen, which has a constant apart from the others.
  if (index >= WHITE_PEN && index <= NULL_PEN) return pens[index - WHITE_PEN];
  if (index == DC_PEN) return pens[3];
  return nullptr;
}

namespace {

// A bare object with just a type tag. It gives callers a valid handle, but there are no palette
// entries behind it.
Object* StockPalette() {
  static Object* p = [] {
    Object* o = new Object(OBJ_PAL);
    o->stock = true;
    Register(o);
    return o;
  }();
  return p;
}

}  // namespace

}  // namespace platgdi

using namespace platgdi;

extern "C" {

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitCount, const void* bits) {
  // An empty size is not an error: it yields a 1 x 1 monochrome bitmap, whatever depth was asked
  // for.
  if (width == 0 || height == 0) return Register(NewBitmap(1, 1, 1, true));
  // Planes are folded into the depth, so 4 planes of 1 bit make a 4-bit bitmap. Zero planes give
  // depth 0, which is refused below.
  if (planes != 1) bitCount *= planes;
  int bpp = int(bitCount);
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Bitmap* b = NewBitmap(width, height, bpp, bpp == 1);
  if (!b) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The caller must supply stride times height bytes, with rows padded to 16 bits. A 10-pixel
  // monochrome row takes 2 bytes.
  if (bits) std::memcpy(b->s.bits, bits, size_t(b->s.stride) * size_t(b->s.height));
  return Register(b);
}

HBITMAP CreateBitmapIndirect(const BITMAP* bm) {
  if (!bm) return nullptr;
  // bmWidthBytes is not passed on, so the rows in bmBits must have the 16-bit padding that
  // CreateBitmap expects.
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return nullptr;
  if (width == 0 || height == 0) return Register(NewBitmap(1, 1, 1, true));
  // A memory DC's bitmaps take the format of the one selected (at first the
  // 1 x 1 monochrome bitmap).
  bool mono = dc->kind == DcKind::Memory && dc->st.bitmap && dc->st.bitmap->s.bpp == 1;
  // The result has 1 or 32 bits per pixel. A memory DC that holds, say, an 8-bit bitmap still
  // gives 32.
  return Register(NewBitmap(width, height, mono ? 1 : 32, mono));
}

HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* bmi, UINT usage, void** bits, HANDLE section, DWORD offset) {
  // Cleared before anything can fail, so the caller does not keep an old pointer after an error.
  if (bits) *bits = nullptr;
  Bitmap* b = NewDibBitmap(bmi, usage, LookupDc(hdc));
  if (!b) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The caller writes straight into the bitmap's own memory. The pointer is valid just as long as
  // the bitmap and must not be freed separately.
  if (bits) *bits = b->s.bits;
  return Register(b);
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* bmi,
                       UINT usage) {
  if (!header) return nullptr;
  // A negative height means rows stored top first. The size needs the plain number; SetDIBits
  // learns the row order from bmi.
  LONG h = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  // The bitmap takes the DC's format, whatever the DIB's.
  HBITMAP bm = hdc ? CreateCompatibleBitmap(hdc, header->biWidth, h) : CreateBitmap(header->biWidth, h, 1, 32, nullptr);
  // Without CBM_INIT or either pointer, the bitmap keeps the zeroed pixels it was created with.
  if (bm && (init & CBM_INIT) && bits && bmi) SetDIBits(hdc, bm, 0, UINT(h), bits, bmi, usage);
  return bm;
}

// Copies out at most count bytes and returns the number copied. A null buffer asks for the full
// size instead.
LONG GetBitmapBits(HBITMAP bitmap, LONG count, LPVOID bits) {
  Bitmap* b = LookupAs<Bitmap>(bitmap, OBJ_BITMAP);
  if (!b || count < 0) return 0;
  // Device-dependent layout: rows top first, padded to 16 bits.
  LONG stride = LONG(((int64_t(b->s.width) * b->s.bpp + 15) / 16) * 2);
  LONG total = stride * b->s.height;
  if (!bits) return total;
  LONG n = std::min(count, total);
  BYTE* out = static_cast<BYTE*>(bits);
  for (LONG y = 0; y < b->s.height && LONG(y * stride) < n; ++y) {
    // The last row may be cut short. With a stride of 2 and a count of 5, rows 0 and 1 are copied
    // whole and row 2 gives one byte.
    LONG len = std::min(stride, n - y * stride);
    // A DIB's rows can be longer than the packed ones, for instance 4 bytes against 2 for 10
    // monochrome pixels, so the rows are copied one by one.
    std::memcpy(out + size_t(y) * size_t(stride), b->s.Row(y), size_t(std::min(len, b->s.stride)));
    if (len > b->s.stride) std::memset(out + size_t(y) * stride + b->s.stride, 0, size_t(len - b->s.stride));
  }
  return n;
}

// The counterpart of GetBitmapBits, with the same packed row layout. A short count changes the
// leading rows and leaves the rest as they were.
LONG SetBitmapBits(HBITMAP bitmap, DWORD count, const void* bits) {
  Bitmap* b = LookupAs<Bitmap>(bitmap, OBJ_BITMAP);
  if (!b || !bits) return 0;
  LONG stride = LONG(((int64_t(b->s.width) * b->s.bpp + 15) / 16) * 2);
  LONG total = stride * b->s.height;
  // The count is capped before the cast, as a value above 0x7FFFFFFF would turn negative.
  LONG n = std::min<LONG>(LONG(std::min<DWORD>(count, 0x7FFFFFFF)), total);
  const BYTE* in = static_cast<const BYTE*>(bits);
  for (LONG y = 0; y < b->s.height && y * stride < n; ++y) {
    LONG len = std::min(std::min(stride, n - y * stride), b->s.stride);
    std::memcpy(b->s.Row(y), in + size_t(y) * size_t(stride), size_t(len));
  }
  return n;
}

BOOL GetBitmapDimensionEx(HBITMAP bitmap, LPSIZE size) {
  Bitmap* b = LookupAs<Bitmap>(bitmap, OBJ_BITMAP);
  if (!b || !size) return FALSE;
  *size = b->dimension;
  return TRUE;
}

HPEN CreatePen(int style, int width, COLORREF color) {
  // The width travels in the x part of a point; y is not used and stays 0.
  LOGPEN lp{UINT(style), {width, 0}, color};
  return CreatePenIndirect(&lp);
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  // The style word can carry other flags, so the style bits are masked out before the comparison.
  if (!pen || (pen->lopnStyle & PS_STYLE_MASK) > PS_INSIDEFRAME) return nullptr;
  Pen* p = new (std::nothrow) Pen();
  if (!p) return nullptr;
  p->log = *pen;
  if (p->log.lopnWidth.x < 0) p->log.lopnWidth.x = 0;
  return Register(p);
}

HBRUSH CreateSolidBrush(COLORREF color) {
  LOGBRUSH lb{BS_SOLID, color, 0};
  return CreateBrushIndirect(&lb);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  // A negative hatch becomes a huge unsigned number here, and the upper limit in
  // CreateBrushIndirect then refuses it.
  LOGBRUSH lb{BS_HATCHED, color, ULONG_PTR(hatch)};
  return CreateBrushIndirect(&lb);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  // For pattern brushes lbHatch carries the bitmap handle.
  LOGBRUSH lb{BS_PATTERN, 0, ULONG_PTR(bitmap)};
  return CreateBrushIndirect(&lb);
}

// All the brush creators above end here, so styles and hatches are checked in one place.
HBRUSH CreateBrushIndirect(const LOGBRUSH* log) {
  if (!log) return nullptr;
  if (log->lbStyle == BS_HATCHED && log->lbHatch > HS_DIAGCROSS) return nullptr;
  if (log->lbStyle != BS_SOLID && log->lbStyle != BS_NULL && log->lbStyle != BS_HATCHED &&
      log->lbStyle != BS_PATTERN && log->lbStyle != BS_PATTERN8X8)
    return nullptr;
  Brush* b = new (std::nothrow) Brush();
  if (!b) return nullptr;
  b->log = *log;
  if (log->lbStyle == BS_PATTERN || log->lbStyle == BS_PATTERN8X8) {
    Bitmap* src = LookupAs<Bitmap>(reinterpret_cast<HGDIOBJ>(log->lbHatch), OBJ_BITMAP);
    if (!src) {
      delete b;
      return nullptr;
    }
    // The brush keeps its own copy of the pattern.
    b->log.lbStyle = BS_PATTERN;
    // The pattern takes the bitmap's full size, for BS_PATTERN8X8 too.
    b->pw = src->s.width;
    b->ph = src->s.height;
    b->mono = src->s.bpp == 1;
    b->pattern.resize(size_t(b->pw) * size_t(b->ph));
    for (LONG y = 0; y < b->ph; ++y) {
      uint32_t* row = &b->pattern[size_t(y) * size_t(b->pw)];
      src->s.ReadRow(0, y, b->pw, row);
      // A monochrome pattern stores flags, 1 for a pixel that is not black and 0 for black. Other
      // patterns store the colour with its top byte cleared.
      for (LONG x = 0; x < b->pw; ++x) row[x] = b->mono ? ((row[x] & 0xFFFFFF) ? 1u : 0u) : (row[x] & 0xFFFFFF);
    }
  }
  return Register(b);
}

// These objects are shared, one instance for each index, and callers do not own them.
HGDIOBJ GetStockObject(int index) {
  switch (index) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH:
    case DC_BRUSH:
      return StockBrush(index);
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN:
    case DC_PEN:
      return StockPen(index);
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case SYSTEM_FIXED_FONT:
    case DEFAULT_GUI_FONT:
      return StockFont(index);
    case DEFAULT_PALETTE:
      return StockPalette();
    default:
      return nullptr;
  }
}

BOOL DeleteObject(HGDIOBJ object) {
  Object* o = Lookup(object);
  if (!o) return FALSE;
  // Deleting a stock object reports success and changes nothing, so the shared instance survives.
  if (o->stock) return TRUE;
  // DCs and icons are not freed here; icons, for example, go through DestroyIcon.
  if (o->type == OBJ_DC || o->type == OBJ_MEMDC || o->type == 0x1C0) return FALSE;
  if (o->uses > 0) {
    // A bitmap selected into a DC cannot go; other objects go once no DC
    // uses them.
    if (o->type == OBJ_BITMAP) return FALSE;
    o->deleted = true;
    // The handle stops working at once, while the memory remains until the last Release.
    Unregister(o);
    return TRUE;
  }
  Unregister(o);
  delete o;
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
  Object* o = Lookup(object);
  if (!o || o->type == 0x1C0) return 0;
  // The DC's kind decides, since an object tagged OBJ_DC may still be a memory DC.
  if (o->type == OBJ_DC) return static_cast<Dc*>(o)->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
  return o->type;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
  Object* o = Lookup(object);
  if (!o) return 0;
  // Copies as much as fits and returns the number of bytes copied. With a null buffer it returns
  // the full size, so callers can ask first how much room they need.
  auto give = [&](const void* data, int n) {
    if (!buffer) return n;
    if (size <= 0) return 0;
    int c = std::min(size, n);
    std::memcpy(buffer, data, size_t(c));
    return c;
  };
  switch (o->type) {
    case OBJ_PEN:
      return give(&static_cast<Pen*>(o)->log, sizeof(LOGPEN));
    case OBJ_BRUSH: {
      Brush* b = static_cast<Brush*>(o);
      LOGBRUSH lb = b->log;
      // The DC brush reports white, whatever its log holds.
      if (b->dcBrush) lb.lbColor = 0xFFFFFF;
      return give(&lb, sizeof(LOGBRUSH));
    }
    case OBJ_FONT:
      return give(&static_cast<Font*>(o)->log, sizeof(LOGFONTA));
    case OBJ_BITMAP: {
      Bitmap* b = static_cast<Bitmap*>(o);
      // A DIBSECTION begins with a BITMAP, so one structure serves both answers.
      DIBSECTION ds{};
      ds.dsBm.bmType = 0;
      ds.dsBm.bmWidth = b->s.width;
      ds.dsBm.bmHeight = b->s.height;
      // A DIB reports its real row length. Other bitmaps report the 16-bit padded length that
      // GetBitmapBits uses.
      ds.dsBm.bmWidthBytes = b->dib ? b->s.stride : LONG(((int64_t(b->s.width) * b->s.bpp + 15) / 16) * 2);
      ds.dsBm.bmPlanes = 1;
      ds.dsBm.bmBitsPixel = WORD(b->s.bpp);
      // Only DIB sections expose their pixel memory; for others the pointer is null.
      ds.dsBm.bmBits = b->dib ? b->s.bits : nullptr;
      // A DIB gets the long form if the buffer can hold it or if only the size is asked for. With
      // a smaller buffer it answers like an ordinary bitmap.
      if (b->dib && (size >= int(sizeof(DIBSECTION)) || !buffer)) {
        ds.dsBmih = b->header;
        std::memcpy(ds.dsBitfields, b->masks, sizeof(ds.dsBitfields));
        if (!buffer) return sizeof(DIBSECTION);
        return give(&ds, sizeof(DIBSECTION));
      }
      return give(&ds.dsBm, sizeof(BITMAP));
    }
    default:
      return 0;
  }
}
}
