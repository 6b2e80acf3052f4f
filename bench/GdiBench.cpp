// Our raster code against pixman on 1920 x 1080 32-bit surfaces (solid fill,
// copy, nearest stretches 2x down and 1.5x up), and DrawText against
// FreeType's own glyph cache (FTC_CMapCache and FTC_SBitCache) with the same
// blend loop. Every row's outputs are compared before the timing; the table
// gives our time / the peer's time over interleaved rounds.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include <pixman.h>

#include "BenchSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plat/gdi.h"

namespace {

// Times four drawing jobs through our GDI calls and through a peer library, each side working on
// its own Dib. A Dib is one block of pixels that GDI reaches through a device context, pixman
// through an image and the FreeType code through a plain pointer. Since new surfaces start with
// the same pattern, a check can draw one job both ways and compare bytes. main ties the two timed
// functions and the check result into a row, then hands the rows to Run.
constexpr int kW = 1920, kH = 1080;

struct Dib {
  Dib(int w, int h) : width(w), height(h) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    // A negative height makes the bitmap top-down, so row 0 comes first in memory, as pixman and
    // the text blender expect.
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* p = nullptr;
    bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
    // The product wraps modulo 2^32 and the mask clears the spare top byte: pixel 1 is 0x9E3779B1,
    // stored as 0x3779B1.
    for (int i = 0; i < w * h; ++i) bits[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    // The image borrows the bitmap's memory instead of copying it, so both APIs draw into the same
    // pixels. The stride is in bytes here.
    image = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, bits, w * 4);
  }
  // The image goes before the memory it points to, and the bitmap is deselected before deletion
  // because GDI does not delete one that a DC still holds. Pass a Dib by reference, since this
  // releases its handles.
  ~Dib() {
    pixman_image_unref(image);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  int width, height;
  HBITMAP bitmap;
  HDC dc;
  HGDIOBJ old;
  uint32_t* bits;
  pixman_image_t* image;
};

void OursFill(benchmark::State& state) {
  Dib d(kW, kH);
  // As a pixel this colour is 0x000A141E (10, 20, 30 in hex, red highest), the literal that the
  // pixman side fills with.
  HBRUSH b = CreateSolidBrush(RGB(10, 20, 30));
  RECT r{0, 0, kW, kH};
  for (auto _ : state) {
    FillRect(d.dc, &r, b);
    benchmark::DoNotOptimize(d.bits[0]);
  }
  DeleteObject(b);
}

void PixmanFill(benchmark::State& state) {
  Dib d(kW, kH);
  for (auto _ : state) {
    // pixman_fill counts its stride in 32-bit words, so it is kW and not kW * 4.
    pixman_fill(d.bits, kW, 32, 0, 0, kW, kH, 0x000A141E);
    benchmark::DoNotOptimize(d.bits[0]);
  }
}

void OursCopy(benchmark::State& state) {
  Dib s(kW, kH), d(kW, kH);
  for (auto _ : state) {
    BitBlt(d.dc, 0, 0, kW, kH, s.dc, 0, 0, SRCCOPY);
    benchmark::DoNotOptimize(d.bits[0]);
  }
}

void PixmanCopy(benchmark::State& state) {
  Dib s(kW, kH), d(kW, kH);
  for (auto _ : state) {
    // With PIXMAN_OP_SRC and no mask the source replaces the destination, as SRCCOPY does.
    pixman_image_composite32(PIXMAN_OP_SRC, s.image, nullptr, d.image, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::DoNotOptimize(d.bits[0]);
  }
}

// Source size for a stretch into 1920 x 1080 (down: 2x larger; up: 1.5x smaller).
void OursStretch(benchmark::State& state, int sw, int sh, int dw, int dh) {
  Dib s(sw, sh), d(dw, dh);
  // COLORONCOLOR picks existing source pixels without averaging, which pairs it with pixman's
  // nearest filter below.
  SetStretchBltMode(d.dc, COLORONCOLOR);
  for (auto _ : state) {
    StretchBlt(d.dc, 0, 0, dw, dh, s.dc, 0, 0, sw, sh, SRCCOPY);
    benchmark::DoNotOptimize(d.bits[0]);
  }
}

void PixmanStretch(benchmark::State& state, int sw, int sh, int dw, int dh) {
  Dib s(sw, sh), d(dw, dh);
  pixman_transform_t t;
  // pixman's transform leads from destination to source, so the factor is source size over
  // destination size: 3840 / 1920 gives 2.0 for the shrink, and 1280 / 1920 gives about 0.667 for
  // the enlargement.
  pixman_transform_init_scale(&t, pixman_double_to_fixed(double(sw) / dw), pixman_double_to_fixed(double(sh) / dh));
  pixman_image_set_transform(s.image, &t);
  pixman_image_set_filter(s.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, s.image, nullptr, d.image, 0, 0, 0, 0, 0, 0, dw, dh);
    benchmark::DoNotOptimize(d.bits[0]);
  }
}

const char kLine[] = "Recording to C:/Music/Take 07.wav at 44100 Hz, 16-bit stereo";  // 60 characters
// Draw also uses kTextW as its row stride and both values as its clip, so a surface handed to it
// must be exactly 800 wide and at least 40 high.
constexpr int kTextW = 800, kTextH = 40;

void OursDrawText(benchmark::State& state) {
  Dib d(kTextW, kTextH);
  // A negative height asks for 12 pixels of character height rather than cell height, to match the
  // 12 given to FreeType.
  HFONT f = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  HGDIOBJ old = SelectObject(d.dc, f);
  SetBkMode(d.dc, TRANSPARENT);
  RECT r{0, 0, kTextW, kTextH};
  for (auto _ : state) {
    // The text lands on itself again and again. The pixels soon settle, but the work stays the
    // same because glyph coverage, not the pixel below, picks the path taken.
    for (int i = 0; i < 1000; ++i) DrawText(d.dc, kLine, 60, &r, DT_SINGLELINE | DT_NOPREFIX);
    benchmark::DoNotOptimize(d.bits[0]);
  }
  SelectObject(d.dc, old);
  DeleteObject(f);
}

// The text as a FreeType program draws it: glyph indexes and rendered
// glyphs from FreeType's cache, blended the way our DrawText blends.
class FreeTypeCachedText {
 public:
  // An early return leaves ok_ false and the later pointers null, so the destructor frees just
  // what was made.
  FreeTypeCachedText() {
    if (FT_Init_FreeType(&lib_) != 0) return;
    if (FTC_Manager_New(lib_, 0, 0, 0, &Requester, nullptr, &manager_) != 0) return;
    if (FTC_CMapCache_New(manager_, &cmaps_) != 0 || FTC_SBitCache_New(manager_, &sbits_) != 0) return;
    // The cache treats the face id as an opaque pointer. Here it is the font's path, which
    // Requester casts back.
    type_.face_id = const_cast<char*>(kFace);
    // A width of 0 takes the height's value.
    type_.width = 0;
    type_.height = 12;
    type_.flags = FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL;
    FT_Face face = nullptr;
    // Looking the face up now opens the font file, so a missing font shows in ok() and not as text
    // with its glyphs skipped.
    ok_ = FTC_Manager_LookupFace(manager_, type_.face_id, &face) == 0;
  }
  // The manager takes its caches and faces with it and needs the library to do so, hence this
  // order.
  ~FreeTypeCachedText() {
    if (manager_) FTC_Manager_Done(manager_);
    if (lib_) FT_Done_FreeType(lib_);
  }
  bool ok() const { return ok_; }

  __attribute__((noinline)) void Draw(uint32_t* bits, const char* text, int n, int baseline, uint32_t color) {
    int pen = 0;
    for (int k = 0; k < n; ++k) {
      // Index -1 keeps the charmap the face already has selected. The cast keeps bytes above 127
      // from becoming huge codes by sign extension.
      FT_UInt index = FTC_CMapCache_Lookup(cmaps_, type_.face_id, -1, FT_UInt32(static_cast<unsigned char>(text[k])));
      FTC_SBit g = nullptr;
      // Without a node to lock, g is good only until the next cache lookup, so it is used up
      // within this pass. A glyph that fails is skipped and the pen stays put.
      if (FTC_SBitCache_Lookup(sbits_, &type_, index, &g, nullptr) != 0 || !g) continue;
      // The glyph's box clipped to the surface, then the blend of our DrawText.
      const int left = pen + g->left, top = baseline - g->top;
      // With left = -1 and width 7, x runs from 0 to 5 and coverage is read from column 1 on.
      const int x0 = std::max(left, 0), x1 = std::min(left + int(g->width), kTextW);
      const int y0 = std::max(top, 0), y1 = std::min(top + int(g->height), kTextH);
      for (int y = y0; y < y1; ++y) {
        // The row is counted from the unclipped top, so rows cut off above the surface skip their
        // coverage too.
        const uint8_t* cov = g->buffer + (y - top) * g->pitch;
        uint32_t* row = bits + y * kTextW;
        for (int x = x0; x < x1; ++x) {
          unsigned a = cov[x - left];
          if (a == 255)
            row[x] = (row[x] & 0xFF000000) | color;
          else if (a)
            Blend(&row[x], color, a);
        }
      }
      // A glyph with an empty box, such as a space, draws no rows but still moves the pen.
      pen += g->xadvance;
    }
  }

 private:
  static constexpr const char* kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // The manager calls this when it needs a face it does not hold, and it then owns the result.
  static FT_Error Requester(FTC_FaceID id, FT_Library lib, FT_Pointer, FT_Face* face) {
    return FT_New_Face(lib, static_cast<const char*>(id), 0, face);
  }
  static inline void Blend(uint32_t* d, uint32_t color, unsigned a) {
    uint32_t v = *d;
    unsigned r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
    unsigned cr = (color >> 16) & 0xFF, cg = (color >> 8) & 0xFF, cb = color & 0xFF;
    // Adding 127 rounds to nearest: colour 0 over 200 at coverage 100 is 31127 / 255 = 122, where
    // plain truncation gives 121.
    r = (cr * a + r * (255 - a) + 127) / 255;
    g = (cg * a + g * (255 - a) + 127) / 255;
    b = (cb * a + b * (255 - a) + 127) / 255;
    *d = (v & 0xFF000000) | (r << 16) | (g << 8) | b;
  }

  FT_Library lib_ = nullptr;
  FTC_Manager manager_ = nullptr;
  FTC_CMapCache cmaps_ = nullptr;
  FTC_SBitCache sbits_ = nullptr;
  FTC_ImageTypeRec type_{};
  bool ok_ = false;
};

void FreeTypeText(benchmark::State& state) {
  Dib d(kTextW, kTextH);
  FreeTypeCachedText ft;
  if (!ft.ok()) {
    state.SkipWithError("DejaVu Sans not found");
    return;
  }
  // The colour is a run-time value, as our DrawText's is.
  uint32_t color = 0;
  // Otherwise the compiler could fold the zero colour into the blend and drop its products.
  benchmark::DoNotOptimize(color);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) ft.Draw(d.bits, kLine, 60, 11, color);
    benchmark::DoNotOptimize(d.bits[0]);
  }
}

// Output checks: both sides draw into surfaces of the same pattern.
bool NoSkip(size_t) { return false; }
// Byte 3 of each little-endian pixel carries no colour, so the sides may differ there.
bool SpareByte(size_t i) { return i % 4 == 3; }

// The defaults demand equal colour bytes. Both surfaces must have the same size, as the length
// comes from a alone.
zkbench::Check Compare(const Dib& a, const Dib& b, int maxDiff = 0, double maxMean = 0) {
  return zkbench::CompareBytes(reinterpret_cast<const unsigned char*>(a.bits),
                               reinterpret_cast<const unsigned char*>(b.bits), size_t(a.width) * a.height * 4, maxDiff,
                               maxMean, SpareByte);
}

zkbench::Check CheckFill() {
  Dib a(kW, kH), b(kW, kH);
  HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
  RECT r{0, 0, kW, kH};
  FillRect(a.dc, &r, brush);
  DeleteObject(brush);
  pixman_fill(b.bits, kW, 32, 0, 0, kW, kH, 0x000A141E);
  return Compare(a, b);
}

zkbench::Check CheckCopy() {
  Dib s(kW, kH), a(kW, kH), b(kW, kH);
  // The source gets a pattern of its own. With the common one, the destinations would match it
  // already and a copy that did nothing would pass.
  for (int i = 0; i < kW * kH; ++i) s.bits[i] = uint32_t(i) * 40503u;
  BitBlt(a.dc, 0, 0, kW, kH, s.dc, 0, 0, SRCCOPY);
  pixman_image_composite32(PIXMAN_OP_SRC, s.image, nullptr, b.image, 0, 0, 0, 0, 0, 0, kW, kH);
  return Compare(a, b);
}

// A smooth picture, so that two nearest rules that sample one pixel apart
// give near outputs.
unsigned Tri(int t) {
  // A triangle wave with period 512: 255 and 256 both give 255, 300 gives 211, 511 gives 0.
  // Neighbours differ by at most 1, even across the wrap.
  t &= 511;
  return unsigned(t < 256 ? t : 511 - t);
}

zkbench::Check CheckStretch(int sw, int sh, int dw, int dh) {
  Dib s(sw, sh), a(dw, dh), b(dw, dh);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x) s.bits[y * sw + x] = (Tri(x + y) << 16) | (Tri(y) << 8) | Tri(x);
  SetStretchBltMode(a.dc, COLORONCOLOR);
  StretchBlt(a.dc, 0, 0, dw, dh, s.dc, 0, 0, sw, sh, SRCCOPY);
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(double(sw) / dw), pixman_double_to_fixed(double(sh) / dh));
  pixman_image_set_transform(s.image, &t);
  pixman_image_set_filter(s.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
  pixman_image_composite32(PIXMAN_OP_SRC, s.image, nullptr, b.image, 0, 0, 0, 0, 0, 0, dw, dh);
  // One pixel off on both axes changes red by up to 2 and green and blue by up to 1, which the
  // limit of 4 admits.
  return Compare(a, b, 4, 2.0);
}

zkbench::Check CheckText() {
  Dib a(kTextW, kTextH), b(kTextW, kTextH);
  HFONT f = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  HGDIOBJ old = SelectObject(a.dc, f);
  SetBkMode(a.dc, TRANSPARENT);
  RECT r{0, 0, kTextW, kTextH};
  DrawText(a.dc, kLine, 60, &r, DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(a.dc, old);
  DeleteObject(f);
  FreeTypeCachedText ft;
  if (!ft.ok()) return zkbench::Check{false, "DejaVu Sans not found"};
  ft.Draw(b.bits, kLine, 60, 11, 0);
  zkbench::Check c = Compare(a, b);
  // An unchanged surface would compare equal too.
  Dib blank(kTextW, kTextH);
  // Equality with an untouched surface overrides whatever the first comparison said.
  if (zkbench::CompareBytes(reinterpret_cast<const unsigned char*>(a.bits),
                            reinterpret_cast<const unsigned char*>(blank.bits), size_t(kTextW) * kTextH * 4, 0, 0,
                            NoSkip).text == "equal")
    c = zkbench::Check{false, "no text drawn"};
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  zkbench::Comparison cmp;
  cmp.Add("Fill", OursFill, {{"pixman", PixmanFill}}, CheckFill());
  cmp.Add("Copy", OursCopy, {{"pixman", PixmanCopy}}, CheckCopy());
  // The sizes are captured by value because the benchmarks run after this call has returned.
  auto stretch = [&](const char* name, int sw, int sh) {
    cmp.Add(
        name, [=](benchmark::State& st) { OursStretch(st, sw, sh, kW, kH); },
        {{"pixman", [=](benchmark::State& st) { PixmanStretch(st, sw, sh, kW, kH); }}}, CheckStretch(sw, sh, kW, kH));
  };
  stretch("StretchDown2x", kW * 2, kH * 2);
  // Both divisions are exact: 1280 x 720.
  stretch("StretchUp1.5x", kW * 2 / 3, kH * 2 / 3);
  cmp.Add("DrawText60x1000", OursDrawText, {{"freetype-cache", FreeTypeText}}, CheckText());
  return cmp.Run(argc, argv, "fills and copies <= 1.2, stretches <= 2, text <= 1.0");
}
