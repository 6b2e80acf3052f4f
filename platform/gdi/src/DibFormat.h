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

// FALSE for formats we do not draw: compressed, odd depths, odd masks.
bool ReadDibFormat(const BITMAPINFO* bmi, DibFormat* f);
std::vector<RGBQUAD> DefaultPalette(int bpp);
// A surface over caller-owned DIB bits (not freed).
Surface WrapDib(const DibFormat& f, const void* bits);

}  // namespace platgdi
