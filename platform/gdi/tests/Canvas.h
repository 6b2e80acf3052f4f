// A memory DC over a 32-bit top-down DIB section, for reading exact pixels.
#pragma once

#include <cstdint>
#include <string>

#include "plat/gdi.h"

struct Canvas {
  Canvas(int w, int h, uint32_t fill = 0) : width(w), height(h) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    // A negative height makes the first row the top one, which bits[y * width + x] relies on;
    // 32-bit rows need no padding.
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* p = nullptr;
    bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
    for (int i = 0; i < w * h; ++i) bits[i] = fill;
  }
  ~Canvas() {
    // The bitmap has to leave the DC before it can be deleted, so the order here matters.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // A copy would release the same DC and bitmap twice.
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // 0x00RRGGBB of a pixel.
  uint32_t At(int x, int y) const { return bits[y * width + x] & 0xFFFFFF; }
  // Writes all 32 bits, top byte included, whereas reads through At ignore that byte.
  void Set(int x, int y, uint32_t v) { bits[y * width + x] = v; }
  // The picture as rows of characters: '.' for `bg`, '#' for anything else.
  std::string Picture(uint32_t bg) const {
    std::string s;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) s += At(x, y) == bg ? '.' : '#';
      s += '\n';
    }
    return s;
  }
  // `v` is compared with the top byte masked off, so it must be given as 0x00RRGGBB.
  int Count(uint32_t v) const {
    int n = 0;
    for (int i = 0; i < width * height; ++i) n += (bits[i] & 0xFFFFFF) == v;
    return n;
  }

  int width, height;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  // Memory of the bitmap, valid until the bitmap is deleted.
  uint32_t* bits = nullptr;
};
