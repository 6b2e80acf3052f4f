/*
 * Turns a BITMAPINFO into a checked DibFormat and lays a Surface over the matching pixel bits.
 * ReadDibFormat validates the header, derives row stride and channel masks, and loads the colour
 * table that follows the header. WrapDib then combines that result with a bits pointer, so the
 * format has to be read successfully first. DefaultPalette builds stand-alone colour tables by
 * depth.
 */
#include "DibFormat.h"

namespace platgdi {

const RGBQUAD* DefaultPaletteColors() {
  static const RGBQUAD kColors[20] = {
      {0, 0, 0, 0},       {0, 0, 128, 0},     {0, 128, 0, 0},     {0, 128, 128, 0},   {128, 0, 0, 0},
      {128, 0, 128, 0},   {128, 128, 0, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {240, 202, 166, 0},
      {240, 251, 255, 0}, {164, 160, 160, 0}, {128, 128, 128, 0}, {0, 0, 255, 0},     {0, 255, 0, 0},
      {0, 255, 255, 0},   {255, 0, 0, 0},     {255, 0, 255, 0},   {255, 255, 0, 0},   {255, 255, 255, 0},
  };
  return kColors;
}

bool ReadDibFormat(const BITMAPINFO* bmi, DibFormat* f, UINT usage) {
  // The biSize test also keeps out the shorter BITMAPCOREHEADER, whose fields are laid out
  // differently.
  if (!bmi || bmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return false;
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  // INT32_MIN is refused because negating it for a top-down height would overflow.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN || h.biPlanes != 1) return false;
  // Fields are filled before the compression check, so f may be partly written when the result is
  // false.
  f->width = h.biWidth;
  f->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  f->topDown = h.biHeight < 0;
  f->bpp = h.biBitCount;
  const BYTE* after = reinterpret_cast<const BYTE*>(bmi) + h.biSize;
  switch (h.biCompression) {
    case BI_RGB:
      if (f->bpp != 1 && f->bpp != 4 && f->bpp != 8 && f->bpp != 16 && f->bpp != 24 && f->bpp != 32) return false;
      if (f->bpp == 16) {
        f->masks[0] = 0x7C00;
        f->masks[1] = 0x03E0;
        f->masks[2] = 0x001F;
      } else if (f->bpp == 32) {
        f->masks[0] = 0xFF0000;
        f->masks[1] = 0xFF00;
        f->masks[2] = 0xFF;
      }
      break;
    case BI_BITFIELDS: {
      DWORD m[3];
      std::memcpy(m, after, sizeof(m));
      if (f->bpp == 16 && m[0] == 0x7C00 && m[1] == 0x03E0 && m[2] == 0x001F) {
      } else if (f->bpp == 16 && m[0] == 0xF800 && m[1] == 0x07E0 && m[2] == 0x001F) {
        f->is565 = true;
      } else if (f->bpp == 32 && m[0] == 0xFF0000 && m[1] == 0xFF00 && m[2] == 0xFF) {
      } else {
        return false;
      }
      std::memcpy(f->masks, m, sizeof(m));
      break;
    }
    default:
      return false;
  }
  // Rows are padded to 32 bits: 5 pixels at 24 bpp are 120 bits, which round up to 128, or 16
  // bytes. The 64-bit product keeps large widths from overflowing.
  f->stride = LONG(((int64_t(f->width) * f->bpp + 31) / 32) * 4);
  if (f->bpp <= 8) {
    // A zero biClrUsed means a full table, 256 entries at 8 bpp; larger counts are cut to that
    // size.
    DWORD n = h.biClrUsed ? h.biClrUsed : (1u << f->bpp);
    if (n > (1u << f->bpp)) n = 1u << f->bpp;
    if (usage == DIB_PAL_COLORS) {
      const BYTE* idx = after;
      for (DWORD i = 0; i < n; ++i) {
        WORD v;
        std::memcpy(&v, idx + i * 2, 2);
        // Indices past the 20 default colours fall back to entry 0.
        f->palette.push_back(DefaultPaletteColors()[v < 20 ? v : 0]);
      }
    } else {
      const RGBQUAD* colors = reinterpret_cast<const RGBQUAD*>(after);
      f->palette.assign(colors, colors + n);
    }
  }
  return true;
}

std::vector<RGBQUAD> DefaultPalette(int bpp) {
  std::vector<RGBQUAD> p;
  if (bpp == 1) {
    p.push_back(RGBQUAD{0, 0, 0, 0});
    p.push_back(RGBQUAD{255, 255, 255, 0});
  } else if (bpp == 4) {
    // The 16 colours of VGA.
    static const BYTE c[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                  {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                  {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                  {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    // The table is in red, green, blue order, while RGBQUAD starts with blue.
    for (auto& x : c) p.push_back(RGBQUAD{x[2], x[1], x[0], 0});
  } else if (bpp == 8) {
    // A colour cube of 6 x 6 x 6 and a ramp of greys.
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b) p.push_back(RGBQUAD{BYTE(b * 51), BYTE(g * 51), BYTE(r * 51), 0});
    for (int i = 0; i < 40; ++i) {
      // 216 cube colours and 40 greys make 256; the greys run from 0 through 6 up to 255.
      BYTE v = BYTE(i * 255 / 39);
      p.push_back(RGBQUAD{v, v, v, 0});
    }
  }
  return p;
}

Surface WrapDib(const DibFormat& f, const void* bits) {
  Surface s;
  // Surface takes a writable pointer, so callers with read-only bits must not paint on it.
  s.bits = static_cast<BYTE*>(const_cast<void*>(bits));
  s.width = f.width;
  s.height = f.height;
  s.bpp = f.bpp;
  s.stride = f.stride;
  s.topDown = f.topDown;
  s.is565 = f.is565;
  s.palette = f.palette;
  return s;
}

}  // namespace platgdi
