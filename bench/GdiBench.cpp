// Our raster code against pixman on 1920 x 1080 32-bit surfaces (solid fill,
// copy, nearest stretches 2x down and 1.5x up), and DrawText against
// rendering the same glyphs straight from FreeType every time. Prints our
// time / the anchor's time for each pair.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "plat/gdi.h"

namespace {

constexpr int kW = 1920, kH = 1080;

struct Dib {
  Dib(int w, int h) : width(w), height(h) {
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* p = nullptr;
    bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
    for (int i = 0; i < w * h; ++i) bits[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    image = pixman_image_create_bits(PIXMAN_x8r8g8b8, w, h, bits, w * 4);
  }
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
    pixman_image_composite32(PIXMAN_OP_SRC, s.image, nullptr, d.image, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::DoNotOptimize(d.bits[0]);
  }
}

// Source size for a stretch into 1920 x 1080 (down: 2x larger; up: 1.5x smaller).
void OursStretch(benchmark::State& state, int sw, int sh, int dw, int dh) {
  Dib s(sw, sh), d(dw, dh);
  SetStretchBltMode(d.dc, COLORONCOLOR);
  for (auto _ : state) {
    StretchBlt(d.dc, 0, 0, dw, dh, s.dc, 0, 0, sw, sh, SRCCOPY);
    benchmark::DoNotOptimize(d.bits[0]);
  }
}

void PixmanStretch(benchmark::State& state, int sw, int sh, int dw, int dh) {
  Dib s(sw, sh), d(dw, dh);
  pixman_transform_t t;
  pixman_transform_init_scale(&t, pixman_double_to_fixed(double(sw) / dw), pixman_double_to_fixed(double(sh) / dh));
  pixman_image_set_transform(s.image, &t);
  pixman_image_set_filter(s.image, PIXMAN_FILTER_NEAREST, nullptr, 0);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, s.image, nullptr, d.image, 0, 0, 0, 0, 0, 0, dw, dh);
    benchmark::DoNotOptimize(d.bits[0]);
  }
}

const char kLine[] = "Recording to C:/Music/Take 07.wav at 44100 Hz, 16-bit stereo";  // 60 characters

void OursDrawText(benchmark::State& state) {
  Dib d(800, 40);
  HFONT f = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  SelectObject(d.dc, f);
  SetBkMode(d.dc, TRANSPARENT);
  RECT r{0, 0, 800, 40};
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) DrawText(d.dc, kLine, 60, &r, DT_SINGLELINE | DT_NOPREFIX);
    benchmark::DoNotOptimize(d.bits[0]);
  }
  SelectObject(d.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

void FreeTypeText(benchmark::State& state) {
  Dib d(800, 40);
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  if (FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face) != 0) {
    state.SkipWithError("DejaVu Sans not found");
    FT_Done_FreeType(lib);
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, 12);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      int pen = 0;
      for (int k = 0; k < 60; ++k) {
        if (FT_Load_Char(face, FT_ULong(kLine[k]), FT_LOAD_RENDER) != 0) continue;
        FT_GlyphSlot g = face->glyph;
        for (unsigned y = 0; y < g->bitmap.rows; ++y) {
          int dy = 11 - g->bitmap_top + int(y);
          if (dy < 0 || dy >= 40) continue;
          for (unsigned x = 0; x < g->bitmap.width; ++x) {
            int dx = pen + g->bitmap_left + int(x);
            unsigned a = g->bitmap.buffer[y * unsigned(g->bitmap.pitch) + x];
            if (dx < 0 || dx >= 800 || !a) continue;
            uint32_t& p = d.bits[dy * 800 + dx];
            uint32_t out = 0;
            for (int sh = 0; sh < 24; sh += 8) out |= ((((p >> sh) & 0xFF) * (255 - a) + 127) / 255) << sh;
            p = out;
          }
        }
        pen += int((g->advance.x + 32) >> 6);
      }
    }
    benchmark::DoNotOptimize(d.bits[0]);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

// Keeps each run's time per iteration to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("Fill/ours", OursFill)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Fill/pixman", PixmanFill)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Copy/ours", OursCopy)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Copy/pixman", PixmanCopy)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("StretchDown2x/ours", OursStretch, kW * 2, kH * 2, kW, kH)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("StretchDown2x/pixman", PixmanStretch, kW * 2, kH * 2, kW, kH)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("StretchUp1.5x/ours", OursStretch, kW * 2 / 3, kH * 2 / 3, kW, kH)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("StretchUp1.5x/pixman", PixmanStretch, kW * 2 / 3, kH * 2 / 3, kW, kH)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("DrawText60x1000/ours", OursDrawText)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("DrawText60x1000/freetype", FreeTypeText)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nour time / anchor's time (goal: fills and copies <= 1.2, stretches <= 2, text well below 1)\n");
  const char* pairs[][3] = {{"Fill", "ours", "pixman"},
                            {"Copy", "ours", "pixman"},
                            {"StretchDown2x", "ours", "pixman"},
                            {"StretchUp1.5x", "ours", "pixman"},
                            {"DrawText60x1000", "ours", "freetype"}};
  for (auto& p : pairs) {
    std::string a = std::string(p[0]) + "/" + p[1], b = std::string(p[0]) + "/" + p[2];
    auto ia = reporter.times.find(a), ib = reporter.times.find(b);
    if (ia == reporter.times.end() || ib == reporter.times.end() || ib->second <= 0) continue;
    std::printf("  %-16s %6.2f\n", p[0], ia->second / ib->second);
  }
  benchmark::Shutdown();
  return 0;
}
