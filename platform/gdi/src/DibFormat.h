// Reading the format of a device-independent bitmap from its BITMAPINFO.
#pragma once

#include <vector>

#include "GdiInternal.h"

namespace platgdi {

struct DibFormat {
  LONG width = 0;
  LONG height = 0;  // always positive
  bool topDown = false;
  int bpp = 0;
  bool is565 = false;
  DWORD masks[3] = {0, 0, 0};
  std::vector<RGBQUAD> palette;
  LONG stride = 0;
};

// FALSE for formats we do not draw: compressed, odd depths, odd masks. With
// DIB_PAL_COLORS the colour table holds WORD indices into the DC's palette,
// which is always the default palette.
bool ReadDibFormat(const BITMAPINFO* bmi, DibFormat* f, UINT usage = DIB_RGB_COLORS);
// The 20 colours of the default palette.
const RGBQUAD* DefaultPaletteColors();
std::vector<RGBQUAD> DefaultPalette(int bpp);
// A surface over caller-owned DIB bits (not freed).
Surface WrapDib(const DibFormat& f, const void* bits);

}  // namespace platgdi
