/*
 * Builds, combines and queries pixel regions stored as sorted bands of sorted spans. The shape and
 * row builders turn each row into spans and pass them to AppendBand, which drops empty rows and
 * grows the last band when nothing changed. Combine cuts two regions into strips at their band
 * edges, lets Combine1D merge the spans of each strip, and feeds the results through AppendBand as
 * well. The queries stop early or read only the first and last entries, so they depend on that
 * order and on no band having an empty span list.
 */
#include "Region.h"

#include <algorithm>
#include <cmath>

#include "plat/gdi/region.h"

namespace platgdi {

// A rectangle with no width or height, or with swapped edges, leaves the region empty; callers
// that accept corners in any order must sort them first.
void RegionData::SetRect(const RECT& r) {
  mBands.clear();
  if (r.left < r.right && r.top < r.bottom) mBands.push_back(Band{r.top, r.bottom, {Span{r.left, r.right}}});
}

// Works from the stored form alone: a rectangle is one band with one span only because equal
// neighbouring bands are merged.
int RegionData::Complexity() const {
  if (mBands.empty()) return NULLREGION;
  if (mBands.size() == 1 && mBands[0].spans.size() == 1) return SIMPLEREGION;
  return COMPLEXREGION;
}

RECT RegionData::Box() const {
  if (mBands.empty()) return RECT{0, 0, 0, 0};
  // Top and bottom come straight from the first and last band, but the widest row can be anywhere,
  // so left and right need the loop.
  RECT r{mBands.front().spans.front().x1, mBands.front().y1, mBands.front().spans.back().x2, mBands.back().y2};
  for (const Band& b : mBands) {
    r.left = std::min(r.left, b.spans.front().x1);
    r.right = std::max(r.right, b.spans.back().x2);
  }
  return r;
}

bool RegionData::Contains(LONG x, LONG y) const {
  for (const Band& b : mBands) {
    // Bands run downwards, so a row above this one lies in a gap or above the region, and no later
    // band can hold it.
    if (y < b.y1) return false;
    if (y >= b.y2) continue;
    for (const Span& s : b.spans) {
      if (x < s.x1) return false;
      if (x < s.x2) return true;
    }
    return false;
  }
  return false;
}

bool RegionData::Intersects(const RECT& r) const {
  bool hit = false;
  // An empty or inverted rectangle yields no parts, so the answer is false.
  ForEachRectIn(r, [&](const RECT&) { hit = true; });
  return hit;
}

void RegionData::Offset(LONG dx, LONG dy) {
  for (Band& b : mBands) {
    b.y1 += dy;
    b.y2 += dy;
    for (Span& s : b.spans) {
      s.x1 += dx;
      s.x2 += dx;
    }
  }
}

bool RegionData::operator==(const RegionData& o) const {
  if (mBands.size() != o.mBands.size()) return false;
  for (size_t i = 0; i < mBands.size(); ++i) {
    const Band& a = mBands[i];
    const Band& b = o.mBands[i];
    if (a.y1 != b.y1 || a.y2 != b.y2 || a.spans != b.spans) return false;
  }
  return true;
}

// Bands must arrive from top to bottom. Rows 0 to 1 and 1 to 2 that both hold [0, 5) become one
// band 0 to 2; a gap or a different span list starts a new band.
void RegionData::AppendBand(LONG y1, LONG y2, std::vector<Span>&& spans) {
  if (spans.empty() || y1 >= y2) return;
  if (!mBands.empty() && mBands.back().y2 == y1 && mBands.back().spans == spans) {
    mBands.back().y2 = y2;
    return;
  }
  mBands.push_back(Band{y1, y2, std::move(spans)});
}

namespace {

// Each mode gives false when both inputs are false, so nothing is ever opened outside both
// sources.
bool Apply(int mode, bool a, bool b) {
  switch (mode) {
    case RGN_AND: return a && b;
    case RGN_OR: return a || b;
    case RGN_XOR: return a != b;
    case RGN_DIFF: return a && !b;
    default: return a;
  }
}

// A null list counts as empty. Index i stands for an edge, not a span: even values are x1 and odd
// ones x2 of span i / 2. Edges of a and b at the same x are taken in one step, so [0, 5) OR [5, 9)
// stays inside at 5 and gives [0, 9).
std::vector<Span> Combine1D(const std::vector<Span>* a, const std::vector<Span>* b, int mode) {
  static const std::vector<Span> kNone;
  const std::vector<Span>& sa = a ? *a : kNone;
  const std::vector<Span>& sb = b ? *b : kNone;
  std::vector<Span> out;
  size_t ia = 0, ib = 0;
  bool inA = false, inB = false;
  // Walk every span edge of both lists in x order.
  while (ia < sa.size() * 2 || ib < sb.size() * 2) {
    // A finished list reports INT32_MAX, so the other list's edges win the minimum.
    LONG xa = ia < sa.size() * 2 ? ((ia & 1) ? sa[ia / 2].x2 : sa[ia / 2].x1) : INT32_MAX;
    LONG xb = ib < sb.size() * 2 ? ((ib & 1) ? sb[ib / 2].x2 : sb[ib / 2].x1) : INT32_MAX;
    LONG x = std::min(xa, xb);
    bool before = Apply(mode, inA, inB);
    if (xa == x) {
      inA = !inA;
      ++ia;
    }
    if (xb == x) {
      inB = !inB;
      ++ib;
    }
    bool after = Apply(mode, inA, inB);
    if (!before && after) {
      // Needed when one input list has touching spans: for [0, 5) and [5, 9) the first edge at 5
      // closes the span and the second would otherwise start a separate one.
      if (!out.empty() && out.back().x2 == x)
        out.back().x2 = INT32_MIN;  // reopen the span that just ended
      else
        out.push_back(Span{x, INT32_MIN});
    } else if (before && !after) {
      // There is a span to close, because the walk starts outside and can only get inside by
      // pushing or reopening one.
      out.back().x2 = x;
    }
  }
  return out;
}

}  // namespace

// Between two neighbouring band edges each source either covers all rows with one span list or
// none. For rows 0 to 10 with [0, 10) OR rows 5 to 15 with [5, 20), the strips are 0-5 [0, 10),
// 5-10 [0, 20) and 10-15 [5, 20). The result is built apart from both inputs, so a caller may
// assign it back to either.
RegionData RegionData::Combine(const RegionData& a, const RegionData& b, int mode) {
  if (mode == RGN_COPY) return a;
  std::vector<LONG> ys;
  ys.reserve((a.mBands.size() + b.mBands.size()) * 2);
  for (const Band& x : a.mBands) {
    ys.push_back(x.y1);
    ys.push_back(x.y2);
  }
  for (const Band& x : b.mBands) {
    ys.push_back(x.y1);
    ys.push_back(x.y2);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  RegionData out;
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    LONG y1 = ys[i], y2 = ys[i + 1];
    while (ia < a.mBands.size() && a.mBands[ia].y2 <= y1) ++ia;
    while (ib < b.mBands.size() && b.mBands[ib].y2 <= y1) ++ib;
    // A band that has started by y1 and not ended there fills the whole strip, since its own end
    // is also one of the cuts.
    const std::vector<Span>* sa = ia < a.mBands.size() && a.mBands[ia].y1 <= y1 ? &a.mBands[ia].spans : nullptr;
    const std::vector<Span>* sb = ib < b.mBands.size() && b.mBands[ib].y1 <= y1 ? &b.mBands[ib].spans : nullptr;
    if (!sa && !sb) continue;
    out.AppendBand(y1, y2, Combine1D(sa, sb, mode));
  }
  return out;
}

// Row i lands at top + i and an empty row leaves a gap. The span lists are taken as they are, so
// they must already be sorted and merged.
RegionData RegionData::FromRows(LONG top, const std::vector<std::vector<Span>>& rows) {
  RegionData out;
  for (size_t i = 0; i < rows.size(); ++i) {
    std::vector<Span> s = rows[i];
    out.AppendBand(top + LONG(i), top + LONG(i) + 1, std::move(s));
  }
  return out;
}

namespace {

// Half-width of an ellipse of radii (rx, ry) at a vertical distance dy.
double HalfWidth(double rx, double ry, double dy) {
  if (ry <= 0) return 0;
  double t = 1.0 - (dy * dy) / (ry * ry);
  // At or past the tip of the ellipse t is zero or negative, which must not reach the square root.
  return t <= 0 ? 0 : rx * std::sqrt(t);
}

}  // namespace

namespace {

// Shapes are built within +-2^17, outside any surface (at most 65536 wide).
constexpr LONG kLimit = 1 << 17;
// With coordinates held to this range, a difference of two is at most 2^18 and fits a LONG.
LONG Limit(int64_t v) { return LONG(std::clamp<int64_t>(v, -kLimit, kLimit)); }

}  // namespace

RegionData RegionData::Ellipse(LONG left, LONG top, LONG right, LONG bottom, LONG rowFrom, LONG rowTo) {
  left = Limit(left);
  top = Limit(top);
  right = Limit(right);
  bottom = Limit(bottom);
  // An ellipse is a round rectangle whose corner ellipse is as large as its box; abs lets the
  // corners come in any order.
  return RoundRect(left, top, right, bottom, std::abs(right - left), std::abs(bottom - top), rowFrom, rowTo);
}

// Samples each row at its centre. A 4 by 4 circle at the origin has radii 2: in row 0 the distance
// is 1.5, the half-width about 1.32 and the inset rounds to 1, giving [1, 3); rows 1 and 2 round
// to 0 and give [0, 4).
RegionData RegionData::RoundRect(LONG left, LONG top, LONG right, LONG bottom, LONG width, LONG height, LONG rowFrom,
                                 LONG rowTo) {
  left = Limit(left);
  top = Limit(top);
  right = Limit(right);
  bottom = Limit(bottom);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  RegionData out;
  if (left == right || top == bottom) return out;
  // The cap keeps opposite corners from overlapping, and the 64-bit abs also copes with the lowest
  // LONG.
  width = LONG(std::min<int64_t>(std::abs(int64_t(width)), right - left));
  height = LONG(std::min<int64_t>(std::abs(int64_t(height)), bottom - top));
  LONG y0 = std::max(top, rowFrom), y1 = std::min(bottom, rowTo);
  if (y0 >= y1) return out;
  if (width <= 1 || height <= 1) {
    out.AppendBand(y0, y1, std::vector<Span>{Span{left, right}});
    return out;
  }
  double rx = width / 2.0, ry = height / 2.0;
  for (LONG y = y0; y < y1; ++y) {
    double cy = y + 0.5;
    double dy = 0;
    if (cy < top + ry) {
      dy = top + ry - cy;
    } else if (cy > bottom - ry) {
      dy = cy - (bottom - ry);
    } else {
      // The straight middle is one band.
      LONG end = y;
      while (end < y1 && !(end + 0.5 > bottom - ry)) ++end;
      out.AppendBand(y, end, std::vector<Span>{Span{left, right}});
      // Leaves y on the last row of the band, because the loop adds one itself.
      y = end - 1;
      continue;
    }
    double inset = rx - HalfWidth(rx, ry, dy);
    LONG x1 = left + LONG(std::lround(inset));
    LONG x2 = right - LONG(std::lround(inset));
    if (x1 < x2) out.AppendBand(y, y + 1, std::vector<Span>{Span{x1, x2}});
  }
  return out;
}

RegionData RegionData::Polygon(const POINT* points, int count, int fillMode, LONG rowFrom, LONG rowTo) {
  RegionData out;
  if (!points || count < 3) return out;
  std::vector<POINT> pts(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) pts[size_t(i)] = POINT{Limit(points[i].x), Limit(points[i].y)};
  LONG top = pts[0].y, bottom = pts[0].y;
  for (const POINT& p : pts) {
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  struct Cross {
    double x;
    int dir;
  };
  std::vector<Cross> xs;
  for (LONG y = std::max(top, rowFrom); y < std::min(bottom, rowTo); ++y) {
    double cy = y + 0.5;
    xs.clear();
    for (int i = 0; i < count; ++i) {
      const POINT& p = pts[size_t(i)];
      // The modulo joins the last point to the first, so the outline is closed.
      const POINT& q = pts[size_t((i + 1) % count)];
      // A level edge crosses no row centre and would divide by zero below.
      if (p.y == q.y) continue;
      bool down = q.y > p.y;
      double ya = down ? p.y : q.y, yb = down ? q.y : p.y;
      // Points have whole coordinates and cy ends in .5, so a row never passes through a vertex
      // and no crossing is counted twice.
      if (cy < ya || cy >= yb) continue;
      double x = p.x + (cy - p.y) * double(q.x - p.x) / double(q.y - p.y);
      xs.push_back(Cross{x, down ? 1 : -1});
    }
    std::sort(xs.begin(), xs.end(), [](const Cross& a, const Cross& b) { return a.x < b.x; });
    std::vector<Span> row;
    int winding = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      winding += xs[i].dir;
      // Mode 2 fills where the winding is not zero, other values fill alternate gaps. Two nested
      // squares drawn in the same direction wind 1, 2, 1, so mode 2 fills the middle that
      // alternation leaves as a hole.
      bool inside = fillMode == 2 ? winding != 0 : ((i & 1) == 0);
      if (!inside) continue;
      // Pixels whose centres lie inside.
      LONG x1 = LONG(std::ceil(xs[i].x - 0.5));
      // A pixel whose centre is exactly on the right edge stays out: crossings at 0 and 3.5 give
      // [0, 3).
      LONG x2 = LONG(std::ceil(xs[i + 1].x - 0.5));
      if (x1 >= x2) continue;
      // With winding fill, neighbouring gaps can both be inside; joining them keeps the spans from
      // touching.
      if (!row.empty() && row.back().x2 >= x1)
        row.back().x2 = std::max(row.back().x2, x2);
      else
        row.push_back(Span{x1, x2});
    }
    out.AppendBand(y, y + 1, std::move(row));
  }
  return out;
}

RegionData RegionData::FromRowMap(const std::map<LONG, std::vector<Span>>& rows) {
  RegionData out;
  // The map yields rows in rising y, the order AppendBand needs; missing rows become gaps.
  for (const auto& [y, spans] : rows) {
    std::vector<Span> s = spans;
    out.AppendBand(y, y + 1, std::move(s));
  }
  return out;
}

}  // namespace platgdi
