// A region as bands of spans: sorted, non-overlapping bands of rows, each
// with sorted, non-touching [x1, x2) spans. Adjacent bands with equal spans
// are merged, so equal areas have one form.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "plat/gdi/types.h"

namespace platgdi {

struct Span {
  LONG x1;
  LONG x2;
  bool operator==(const Span&) const = default;
};

struct Band {
  LONG y1;
  LONG y2;
  std::vector<Span> spans;
};

class RegionData {
 public:
  RegionData() = default;
  explicit RegionData(const RECT& r) { SetRect(r); }

  void SetRect(const RECT& r);
  void Clear() { mBands.clear(); }
  bool IsEmpty() const { return mBands.empty(); }
  // NULLREGION, SIMPLEREGION or COMPLEXREGION.
  int Complexity() const;
  RECT Box() const;
  bool Contains(LONG x, LONG y) const;
  bool Intersects(const RECT& r) const;
  void Offset(LONG dx, LONG dy);
  bool operator==(const RegionData& o) const;

  // Combines with the RGN_ modes (RGN_COPY copies a).
  static RegionData Combine(const RegionData& a, const RegionData& b, int mode);
  // Builds from one span list per row starting at `top`.
  static RegionData FromRows(LONG top, const std::vector<std::vector<Span>>& rows);
  // Shapes; only rows in [rowFrom, rowTo) are built (drawing passes the
  // clip box).
  static RegionData Ellipse(LONG left, LONG top, LONG right, LONG bottom, LONG rowFrom = INT32_MIN,
                            LONG rowTo = INT32_MAX);
  static RegionData RoundRect(LONG left, LONG top, LONG right, LONG bottom, LONG width, LONG height,
                              LONG rowFrom = INT32_MIN, LONG rowTo = INT32_MAX);
  static RegionData Polygon(const POINT* pts, int count, int fillMode, LONG rowFrom = INT32_MIN,
                            LONG rowTo = INT32_MAX);
  // Builds from sorted rows of sorted, merged spans.
  static RegionData FromRowMap(const std::map<LONG, std::vector<Span>>& rows);

  // Calls f(RECT) for every rectangle, top band first.
  template <typename F>
  void ForEachRect(F&& f) const {
    for (const Band& b : mBands)
      for (const Span& s : b.spans) f(RECT{s.x1, b.y1, s.x2, b.y2});
  }
  // Calls f(RECT) for every part of `clip` inside the region.
  template <typename F>
  void ForEachRectIn(const RECT& clip, F&& f) const {
    if (clip.left >= clip.right || clip.top >= clip.bottom) return;
    for (const Band& b : mBands) {
      if (b.y2 <= clip.top) continue;
      if (b.y1 >= clip.bottom) break;
      LONG y1 = b.y1 > clip.top ? b.y1 : clip.top;
      LONG y2 = b.y2 < clip.bottom ? b.y2 : clip.bottom;
      for (const Span& s : b.spans) {
        if (s.x2 <= clip.left) continue;
        if (s.x1 >= clip.right) break;
        f(RECT{s.x1 > clip.left ? s.x1 : clip.left, y1, s.x2 < clip.right ? s.x2 : clip.right, y2});
      }
    }
  }
  const std::vector<Band>& Bands() const { return mBands; }

 private:
  void AppendBand(LONG y1, LONG y2, std::vector<Span>&& spans);
  std::vector<Band> mBands;
};

}  // namespace platgdi
