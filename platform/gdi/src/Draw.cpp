// Rectangles, lines, shapes, focus rectangles, edges and frame controls.
#include <algorithm>
#include <cmath>
#include <map>

#include "GdiInternal.h"

using namespace platgdi;

namespace platgdi {

// Row-wise spans collected before painting, so overlapping stamps of a wide
// pen paint each pixel once.
class SpanCollector {
 public:
  explicit SpanCollector(const RECT& within) : mWithin(within) {}
  // Takes a half-open box and clips it to the bounds, so a row gets an entry only when some of its
  // pixels remain.
  void Add(LONG x1, LONG y1, LONG x2, LONG y2) {
    x1 = std::max(x1, mWithin.left);
    x2 = std::min(x2, mWithin.right);
    if (x1 >= x2) return;
    for (LONG y = std::max(y1, mWithin.top); y < std::min(y2, mWithin.bottom); ++y) mRows[y].push_back(Span{x1, x2});
  }
  // Sorts each row by left edge and joins spans that overlap or touch, since FromRowMap is handed
  // the rows as finished spans. Spans 2-5, 4-7 and 7-9 become one span, 2-9.
  RegionData Build() {
    for (auto& [y, spans] : mRows) {
      std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.x1 < b.x1; });
      std::vector<Span> merged;
      for (const Span& s : spans) {
        if (!merged.empty() && s.x1 <= merged.back().x2)
          merged.back().x2 = std::max(merged.back().x2, s.x2);
        else
          merged.push_back(s);
      }
      spans.swap(merged);
    }
    return RegionData::FromRowMap(mRows);
  }

 private:
  RECT mWithin;
  // Keyed by y, so rows come out from top to bottom whatever order the stamps arrived in.
  std::map<LONG, std::vector<Span>> mRows;
};

}  // namespace platgdi

namespace {

uint32_t PenColor(Dc* dc) {
  Pen* p = dc->st.pen;
  // The stock DC_PEN is one shared object, so its colour is kept per DC instead of in the pen.
  if (p && p == StockPen(DC_PEN)) return FromColorRef(dc->st.dcPenColor);
  return p ? FromColorRef(p->log.lopnColor) : 0;
}

// A missing pen counts as a null pen, which lets callers read the pen's log once this has returned
// false.
bool PenNull(Dc* dc) { return !dc->st.pen || (dc->st.pen->log.lopnStyle & PS_STYLE_MASK) == PS_NULL; }
LONG PenWidth(Dc* dc) {
  // Zero is reserved for "no pen"; a real pen of width 0 becomes 1 pixel wide, and very wide pens
  // stop at 1024.
  return PenNull(dc) ? 0 : std::clamp<LONG>(dc->st.pen->log.lopnWidth.x, 1, 1024);
}

// Dash patterns of cosmetic pens: on, off, on, off...
const std::vector<int>& DashPattern(UINT style) {
  // The lists are static because a reference to them is returned. Each holds an even number of
  // entries, so after wrapping round an even index still means "on".
  static const std::vector<int> solid{};
  static const std::vector<int> dash{18, 6};
  static const std::vector<int> dot{3, 3};
  static const std::vector<int> dashDot{9, 6, 3, 6};
  static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
  switch (style & PS_STYLE_MASK) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return solid;
  }
}

// A line in surface coordinates from (x0, y0) to (x1, y1), the end excluded.
void DrawLine(Dc* dc, LONG x0, LONG y0, LONG x1, LONG y1) {
  if (PenNull(dc)) return;
  BYTE rop = Rop2ToRop3(dc->st.rop2);
  Pattern pen = SolidPattern(PenColor(dc));
  Pattern gap = SolidPattern(FromColorRef(dc->st.bkColor));
  LONG w = PenWidth(dc);
  // Dashes apply to one-pixel pens; wider pens are drawn solid whatever their style.
  const std::vector<int>& dashes = w == 1 ? DashPattern(dc->st.pen->log.lopnStyle) : DashPattern(PS_SOLID);
  const RegionData& clip = dc->Clip();
  if (clip.IsEmpty()) return;
  // Counts the steps cut off the start of a long line, so the dash pattern can resume where it
  // would have been.
  int64_t skipped = 0;
  if (std::max(std::abs(int64_t(x1) - x0), std::abs(int64_t(y1) - y0)) > 4096) {
    // A long line is cut to the drawable box (widened by the pen) first.
    RECT box = clip.Box();
    // The margin keeps parts of the line whose centre is outside the box but whose pen width still
    // reaches into it.
    double m = w + 2;
    double bx0 = box.left - m, bx1 = box.right + m, by0 = box.top - m, by1 = box.bottom + m;
    double ddx = double(x1) - x0, ddy = double(y1) - y0, t0 = 0, t1 = 1;
    // One step of Liang-Barsky clipping: the part of the line inside a side satisfies p * t <= q.
    // A negative p means the line is entering and raises t0, a positive p means it is leaving and
    // lowers t1. False means nothing of the line is left. A line parallel to the side is kept if
    // it lies on the inner side.
    auto cut = [&](double p, double q) {
      if (p == 0) return q >= 0;
      double r = q / p;
      if (p < 0) {
        if (r > t1) return false;
        t0 = std::max(t0, r);
      } else {
        if (r < t0) return false;
        t1 = std::min(t1, r);
      }
      return true;
    };
    // With a one-pixel pen and a box from 0 to 800, a level line from x 0 to 10000 meets the right
    // limit 803 at t = 0.0803, so it ends at x 803.
    if (!cut(-ddx, x0 - bx0) || !cut(ddx, bx1 - x0) || !cut(-ddy, y0 - by0) || !cut(ddy, by1 - y0)) return;
    LONG nx0 = LONG(x0 + std::lround(t0 * ddx)), ny0 = LONG(y0 + std::lround(t0 * ddy));
    LONG nx1 = LONG(x0 + std::lround(t1 * ddx)), ny1 = LONG(y0 + std::lround(t1 * ddy));
    // The loop below takes one step per pixel of the longer axis, so the larger offset equals the
    // number of steps left out.
    skipped = std::max(std::abs(int64_t(nx0) - x0), std::abs(int64_t(ny0) - y0));
    x0 = nx0;
    y0 = ny0;
    x1 = nx1;
    y1 = ny1;
  }
  // Bresenham's algorithm with dy held negative, so a single error term serves all directions and
  // slopes.
  LONG dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  LONG stepX = x0 < x1 ? 1 : -1, stepY = y0 < y1 ? 1 : -1;
  LONG err = dx + dy;
  LONG x = x0, y = y0;
  size_t dashIndex = 0;
  int dashLeft = dashes.empty() ? 0 : dashes[0];
  if (!dashes.empty() && skipped) {
    int64_t total = 0;
    for (int d : dashes) total += d;
    // Whole pattern cycles cancel out. For PS_DASH, 18 on and 6 off, 50 skipped steps leave 50 %
    // 24 = 2, so the first dash has 16 pixels to go.
    for (int64_t k = skipped % total; k > 0; --k)
      if (--dashLeft == 0) {
        dashIndex = (dashIndex + 1) % dashes.size();
        dashLeft = dashes[dashIndex];
      }
  }
  SpanCollector wide(clip.Box());
  // The test comes before painting, which leaves out the end point; a line of zero length paints
  // nothing.
  while (x != x1 || y != y1) {
    bool on = dashes.empty() || (dashIndex % 2 == 0);
    if (w > 1) {
      // Stamps a w by w square around the point: for w = 3 and x = 10 it covers columns 9 to 11.
      wide.Add(x - w / 2, y - w / 2, x - w / 2 + w, y - w / 2 + w);
    } else if (on) {
      PlotPixel(dc, x, y, pen, rop);
    } else if (dc->st.bkMode == OPAQUE) {
      // Gaps take the background colour in OPAQUE mode and are left untouched otherwise.
      PlotPixel(dc, x, y, gap, rop);
    }
    if (!dashes.empty() && --dashLeft == 0) {
      dashIndex = (dashIndex + 1) % dashes.size();
      dashLeft = dashes[dashIndex];
    }
    // Taken once before both tests, as the first one changes err. When both pass, the step is
    // diagonal.
    LONG e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += stepX;
    }
    if (e2 <= dx) {
      err += dx;
      y += stepY;
    }
  }
  // Painting the union in one go matters for raster operations such as XOR, where overlapping
  // stamps would cancel each other.
  if (w > 1) PaintRegion(dc, wide.Build(), pen, rop);
}

// Sorts the corners after conversion, so swapped arguments or a flipped mapping still give left <=
// right and top <= bottom.
RECT SurfaceRect(Dc* dc, int l, int t, int r, int b) {
  POINT a = dc->ToSurface(l, t), c = dc->ToSurface(r, b);
  if (a.x > c.x) std::swap(a.x, c.x);
  if (a.y > c.y) std::swap(a.y, c.y);
  return RECT{a.x, a.y, c.x, c.y};
}

// Expects surface coordinates. 0xF0 is the GDI pattern copy operation, so the DC's own drawing
// mode plays no part here.
void FillSolid(Dc* dc, const RECT& surf, COLORREF color) { PaintRect(dc, surf, SolidPattern(FromColorRef(color)), 0xF0); }

// Fills an outlined shape: `outer` is the whole shape, `inner` what the
// brush paints; the ring between them takes the pen.
void PaintShape(Dc* dc, const RegionData& outer, const RegionData& inner) {
  BYTE rop = Rop2ToRop3(dc->st.rop2);
  Pattern brush = MakePattern(dc, dc->st.brush);
  // An empty pattern leaves the interior as it was.
  if (!brush.empty) PaintRegion(dc, inner, brush, rop);
  // The ring excludes the inner region, so no pixel receives both brush and pen; that matters when
  // the drawing mode combines with what is already there.
  if (!PenNull(dc)) PaintRegion(dc, RegionData::Combine(outer, inner, RGN_DIFF), SolidPattern(PenColor(dc)), rop);
}

// A closed shape: `shape(rect, inset, clipBox)` gives the shape inset by
// `inset` pixels, built on the clip box's rows only.
template <typename Shape>
BOOL DrawShape(HDC hdc, int left, int top, int right, int bottom, Shape shape) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return FALSE;
  RECT r = SurfaceRect(dc, left, top, right, bottom);
  // The width is 0 just for a null pen, and the inner and outer shapes are then the same.
  LONG w = PenWidth(dc);
  if (w == 0) {
    // Without a pen the shape is one pixel smaller to the right and below.
    --r.right;
    --r.bottom;
  }
  // An empty shape counts as success with nothing to draw.
  if (r.left >= r.right || r.top >= r.bottom) return TRUE;
  RECT box = dc->Clip().Box();
  // The pen lies wholly inside the rectangle: the outer shape has no inset and the inner one is
  // inset by the full pen width.
  PaintShape(dc, shape(r, 0, box), shape(r, w, box));
  return TRUE;
}

// Draws a one-pixel frame in surface coordinates. The left and top strips stop one pixel short, so
// the top-right and bottom-left corners belong to rb. In a 4 by 4 box, lt covers rows and columns
// 0 to 2, rb the whole of row 3 and column 3.
void Edge(Dc* dc, const RECT& r, COLORREF lt, COLORREF rb) {
  if (r.right - r.left <= 0 || r.bottom - r.top <= 0) return;
  FillSolid(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, lt);
  FillSolid(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, lt);
  FillSolid(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, rb);
  FillSolid(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, rb);
}

// Points are already in surface coordinates; the vector is taken by value so callers can pass a
// braced list.
void FillPolygonSurf(Dc* dc, std::vector<POINT> pts, COLORREF color) {
  PaintRegion(dc, RegionData::Polygon(pts.data(), int(pts.size()), ALTERNATE), SolidPattern(FromColorRef(color)), 0xF0);
}

}  // namespace

extern "C" {

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  Dc* dc = LookupDc(hdc);
  if (!dc || !rect) return 0;
  // A small number stands for a system colour: COLOR_ index + 1.
  Brush* b = LookupAs<Brush>(brush, OBJ_BRUSH);
  // A real brush handle is tried first. The value COLOR_WINDOW + 1, for instance, is 6 and leads
  // to system colour 5; numbers above 31 are not treated this way.
  if (!b && reinterpret_cast<uintptr_t>(brush) > 0 && reinterpret_cast<uintptr_t>(brush) <= 31)
    b = LookupAs<Brush>(GetSysColorBrush(int(reinterpret_cast<uintptr_t>(brush) - 1)), OBJ_BRUSH);
  if (!b) return 0;
  PaintRect(dc, SurfaceRect(dc, rect->left, rect->top, rect->right, rect->bottom), MakePattern(dc, b), 0xF0);
  return 1;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  Dc* dc = LookupDc(hdc);
  Brush* b = LookupAs<Brush>(brush, OBJ_BRUSH);
  // Unlike FillRect, this needs a real brush handle and does not accept system colour numbers.
  if (!dc || !rect || !b) return 0;
  RECT r = SurfaceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
  if (r.left >= r.right || r.top >= r.bottom) return 1;
  Pattern p = MakePattern(dc, b);
  // The frame is one surface pixel thick whatever the mapping, because the inset is applied after
  // conversion.
  RegionData frame = RegionData::Combine(RegionData(r), RegionData(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}), RGN_DIFF);
  PaintRegion(dc, frame, p, 0xF0);
  return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
  Dc* dc = LookupDc(hdc);
  if (!dc || !rect) return FALSE;
  // 0x55 inverts the destination and ignores the pattern, so the colour passed here has no effect.
  PaintRect(dc, SurfaceRect(dc, rect->left, rect->top, rect->right, rect->bottom), SolidPattern(0), 0x55);
  return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  Dc* dc = LookupDc(hdc);
  if (!dc || !rect) return FALSE;
  RECT r = SurfaceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
  if (r.left >= r.right || r.top >= r.bottom) return TRUE;
  // Every other pixel inverted, so drawing it twice removes it.
  Pattern dots;
  dots.solid = false;
  dots.w = dots.h = 2;
  // A 2 by 2 checkerboard: under the XOR operation below, white flips a pixel and 0 leaves it
  // alone.
  dots.pixels = {0xFFFFFF, 0, 0, 0xFFFFFF};
  // Anchoring the pattern to the rectangle's corner makes a second call with the same rectangle
  // hit the same pixels.
  dots.ox = r.left;
  dots.oy = r.top;
  RegionData frame = RegionData::Combine(RegionData(r), RegionData(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}), RGN_DIFF);
  PaintRegion(dc, frame, dots, 0x5A);
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  return DrawShape(hdc, left, top, right, bottom, [](const RECT& r, LONG in, const RECT&) {
    // With a 2-pixel pen, a rectangle 0,0 to 10,10 has the inner part 2,2 to 8,8.
    return RegionData(RECT{r.left + in, r.top + in, r.right - in, r.bottom - in});
  });
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
  return DrawShape(hdc, left, top, right, bottom, [&](const RECT& r, LONG in, const RECT& box) {
    // The corner ellipse loses the inset on both sides, keeping the inner arc concentric with the
    // outer one: a corner width of 20 with a 2-pixel pen becomes 16.
    return RegionData::RoundRect(r.left + in, r.top + in, r.right - in, r.bottom - in, width - 2 * in,
                                 height - 2 * in, box.top, box.bottom);
  });
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  return DrawShape(hdc, left, top, right, bottom, [](const RECT& r, LONG in, const RECT& box) {
    // The box's top and bottom limit how many rows are built, which matters for shapes far larger
    // than the clip.
    return RegionData::Ellipse(r.left + in, r.top + in, r.right - in, r.bottom - in, box.top, box.bottom);
  });
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
  Dc* dc = LookupDc(hdc);
  if (!dc || !points || count < 2) return FALSE;
  // Converted once up front, since both the fill and the outline use the surface points.
  std::vector<POINT> pts(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) pts[size_t(i)] = dc->ToSurface(points[i].x, points[i].y);
  Pattern brush = MakePattern(dc, dc->st.brush);
  BYTE rop = Rop2ToRop3(dc->st.rop2);
  RECT box = dc->Clip().Box();
  if (!brush.empty)
    PaintRegion(dc, RegionData::Polygon(pts.data(), count, dc->st.polyFill, box.top, box.bottom), brush, rop);
  // The outline goes over the fill, and the modulo joins the last point back to the first. As each
  // side leaves out its end point, the next side paints that vertex, so one-pixel sides do not
  // paint a shared corner twice.
  for (int i = 0; i < count; ++i) {
    const POINT& a = pts[size_t(i)];
    const POINT& b = pts[size_t((i + 1) % count)];
    DrawLine(dc, a.x, a.y, b.x, b.y);
  }
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
  Dc* dc = LookupDc(hdc);
  if (!dc || !points || count < 2) return FALSE;
  // Each segment is a separate line, so dashes start afresh at every point, and the final point is
  // not painted by its own segment. The DC's current position is neither used nor moved.
  for (int i = 0; i + 1 < count; ++i) {
    POINT a = dc->ToSurface(points[i].x, points[i].y), b = dc->ToSurface(points[i + 1].x, points[i + 1].y);
    DrawLine(dc, a.x, a.y, b.x, b.y);
  }
  return TRUE;
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return FALSE;
  // The old position is saved before it is overwritten; it is in logical units, as passed in.
  if (old) *old = dc->st.pos;
  dc->st.pos = POINT{x, y};
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return FALSE;
  // The stored position is converted now, so a mapping changed since MoveToEx applies to the start
  // point too.
  POINT a = dc->ToSurface(dc->st.pos.x, dc->st.pos.y), b = dc->ToSurface(x, y);
  DrawLine(dc, a.x, a.y, b.x, b.y);
  // The position advances even if a null pen or an empty clip meant nothing was drawn.
  dc->st.pos = POINT{x, y};
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT pos) {
  Dc* dc = LookupDc(hdc);
  if (!dc || !pos) return FALSE;
  *pos = dc->st.pos;
  return TRUE;
}

BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags) {
  Dc* dc = LookupDc(hdc);
  // Diagonal edges are not drawn, and say so.
  if (!dc || !rect || (flags & BF_DIAGONAL)) return FALSE;
  RECT r = SurfaceRect(dc, rect->left, rect->top, rect->right, rect->bottom);
  COLORREF outerLt = 0, outerRb = 0, innerLt = 0, innerRb = 0;
  // Each of the two edges is present if either its raised or its sunken bit is set; colours worked
  // out for an absent edge go unused.
  bool outer = edge & BDR_OUTER, inner = edge & BDR_INNER;
  // BF_MONO takes precedence over BF_FLAT, and both ignore whether the edge is raised or sunken.
  if (flags & BF_MONO) {
    outerLt = outerRb = GetSysColor(COLOR_WINDOWFRAME);
    innerLt = innerRb = GetSysColor(COLOR_WINDOW);
  } else if (flags & BF_FLAT) {
    outerLt = outerRb = GetSysColor(COLOR_BTNSHADOW);
    innerLt = innerRb = GetSysColor(COLOR_BTNFACE);
  } else {
    // The raised bit wins if the sunken one is set as well. Raised edges are light at the upper
    // left and dark at the lower right, sunken ones the other way round.
    if (edge & BDR_RAISEDOUTER) {
      outerLt = GetSysColor(COLOR_3DLIGHT);
      outerRb = GetSysColor(COLOR_3DDKSHADOW);
    } else {
      outerLt = GetSysColor(COLOR_BTNSHADOW);
      outerRb = GetSysColor(COLOR_BTNHIGHLIGHT);
    }
    if (edge & BDR_RAISEDINNER) {
      innerLt = GetSysColor(COLOR_BTNHIGHLIGHT);
      innerRb = GetSysColor(COLOR_BTNSHADOW);
    } else {
      innerLt = GetSysColor(COLOR_3DDKSHADOW);
      innerRb = GetSysColor(COLOR_3DLIGHT);
    }
  }
  // Shares corners as Edge does, but paints just the sides asked for.
  auto side = [&](const RECT& rr, COLORREF lt, COLORREF rb) {
    if (flags & BF_LEFT) FillSolid(dc, RECT{rr.left, rr.top, rr.left + 1, rr.bottom - 1}, lt);
    if (flags & BF_TOP) FillSolid(dc, RECT{rr.left, rr.top, rr.right - 1, rr.top + 1}, lt);
    if (flags & BF_RIGHT) FillSolid(dc, RECT{rr.right - 1, rr.top, rr.right, rr.bottom}, rb);
    if (flags & BF_BOTTOM) FillSolid(dc, RECT{rr.left, rr.bottom - 1, rr.right, rr.bottom}, rb);
  };
  // Moves in only the sides that were painted, so the next edge or the middle reaches the border
  // on the others.
  auto shrink = [&](RECT& rr) {
    if (flags & BF_LEFT) ++rr.left;
    if (flags & BF_TOP) ++rr.top;
    if (flags & BF_RIGHT) --rr.right;
    if (flags & BF_BOTTOM) --rr.bottom;
  };
  RECT cur = r;
  if (outer) {
    side(cur, outerLt, outerRb);
    shrink(cur);
  }
  if (inner) {
    side(cur, innerLt, innerRb);
    shrink(cur);
  }
  // By now cur has shrunk past the drawn edges, so the fill cannot cover them.
  if (flags & BF_MIDDLE) FillSolid(dc, cur, GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
  if (flags & BF_ADJUST) {
    // One unit per edge drawn: with both edges and BF_RECT, 0,0 to 75,23 becomes 2,2 to 73,21.
    int n = (outer ? 1 : 0) + (inner ? 1 : 0);
    if (flags & BF_LEFT) rect->left += n;
    if (flags & BF_TOP) rect->top += n;
    if (flags & BF_RIGHT) rect->right -= n;
    if (flags & BF_BOTTOM) rect->bottom -= n;
  }
  return TRUE;
}

BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT type, UINT state) {
  Dc* dc = LookupDc(hdc);
  if (!dc || !rect) return FALSE;
  // A copy, because raisedBox may write the caller's rectangle.
  RECT lr = *rect;
  RECT r = SurfaceRect(dc, lr.left, lr.top, lr.right, lr.bottom);
  bool pushed = state & DFCS_PUSHED;
  bool inactive = state & DFCS_INACTIVE;
  COLORREF glyph = GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  // DrawEdge adjusts a copy, and the caller's rectangle changes only if DFCS_ADJUSTRECT is set.
  auto raisedBox = [&](RECT* logical) {
    UINT edge = pushed ? EDGE_SUNKEN : EDGE_RAISED;
    UINT flags = BF_RECT | BF_MIDDLE | ((state & DFCS_FLAT) ? BF_FLAT : 0) | ((state & DFCS_MONO) ? BF_MONO : 0);
    RECT copy = *logical;
    DrawEdge(hdc, &copy, edge, flags | BF_ADJUST);
    if (state & DFCS_ADJUSTRECT) *rect = copy;
  };
  LONG w = r.right - r.left, h = r.bottom - r.top;
  // The centre moves one pixel right and down when pushed, so glyphs based on it follow the
  // button.
  LONG cx = r.left + w / 2 + (pushed ? 1 : 0), cy = r.top + h / 2 + (pushed ? 1 : 0);
  LONG s = std::max<LONG>(2, std::min(w, h) / 4);
  switch (type) {
    case DFC_BUTTON: {
      UINT kind = state & 0xFF;
      if (kind & DFCS_BUTTONPUSH) {
        raisedBox(&lr);
        return TRUE;
      }
      LONG size = std::min<LONG>(13, std::min(w, h));
      // The box sits at the left and is centred vertically: in a 20-pixel-high area, a 13-pixel
      // box starts at row 3.
      RECT box{r.left, r.top + (h - size) / 2, r.left + size, r.top + (h - size) / 2 + size};
      COLORREF face = GetSysColor((pushed || inactive) ? COLOR_BTNFACE : COLOR_WINDOW);
      if (kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
        // The sunken ring: each of its two rings dark on the upper-left
        // half and light on the lower-right one.
        POINT half[] = {{box.left, box.top}, {box.right, box.top}, {box.left, box.bottom}};
        RegionData upperLeft = RegionData::Polygon(half, 3, ALTERNATE);
        // Paints the full disc light, then its upper-left half dark. The next, smaller disc covers
        // all but a one-pixel rim, so the calls must run from the outside in.
        auto ring = [&](LONG inset, COLORREF dark, COLORREF light) {
          RegionData e = RegionData::Ellipse(box.left + inset, box.top + inset, box.right - inset, box.bottom - inset);
          PaintRegion(dc, e, SolidPattern(FromColorRef(light)), 0xF0);
          PaintRegion(dc, RegionData::Combine(e, upperLeft, RGN_AND), SolidPattern(FromColorRef(dark)), 0xF0);
        };
        ring(0, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        ring(1, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
        PaintRegion(dc, RegionData::Ellipse(box.left + 2, box.top + 2, box.right - 2, box.bottom - 2),
                    SolidPattern(FromColorRef(face)), 0xF0);
        if (state & DFCS_CHECKED) {
          LONG m = (size - 4) / 2 - 1;
          LONG c = box.left + size / 2;
          LONG d = box.top + size / 2;
          // For a 13-pixel button m is 3, and the dot spans offsets 4 to 8 of the box, four pixels
          // across.
          PaintRegion(dc, RegionData::Ellipse(c - m / 2 - 1, d - m / 2 - 1, c + m / 2 + 1, d + m / 2 + 1),
                      SolidPattern(FromColorRef(glyph)), 0xF0);
        }
        return TRUE;
      }
      Edge(dc, box, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
      RECT in{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
      Edge(dc, in, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
      RECT well{in.left + 1, in.top + 1, in.right - 1, in.bottom - 1};
      // Indeterminate: a grey mark on a well of the face colour.
      const bool indeterminate = (state & DFCS_BUTTON3STATE) != 0;
      FillSolid(dc, well, indeterminate ? GetSysColor(COLOR_BTNFACE) : face);
      if (state & (DFCS_CHECKED | DFCS_BUTTON3STATE)) {
        // A check mark: a short stroke down and a long stroke up, 3 pixels thick.
        LONG x0 = well.left + 2, y0 = well.top + (well.bottom - well.top) / 2 - 1;
        // Tops of the columns relative to y0 are 0, 1, 2, 1, 0, -1, -2. The second condition keeps
        // the mark off the last column of a narrow well.
        for (LONG i = 0; i < 7 && x0 + i < well.right - 1; ++i) {
          LONG y = i < 3 ? y0 + i : y0 + 2 - (i - 2);
          FillSolid(dc, RECT{x0 + i, y, x0 + i + 1, y + 3}, indeterminate ? GetSysColor(COLOR_BTNSHADOW) : glyph);
        }
      }
      return TRUE;
    }
    case DFC_CAPTION: {
      raisedBox(&lr);
      UINT kind = state & 0xFF;
      // Glyphs are drawn in the glyph colour, or embossed when inactive.
      const LONG off = pushed ? 1 : 0;
      // The highlight copy is shifted by one pixel and goes first, so the shadow copy stays whole
      // on top of it.
      auto glyphs = [&](auto&& draw) {
        if (inactive) {
          draw(1, GetSysColor(COLOR_BTNHIGHLIGHT));
          draw(0, GetSysColor(COLOR_BTNSHADOW));
        } else {
          draw(0, glyph);
        }
      };
      // The buttons' face inside their 2-pixel edges.
      const LONG fw = w - 4, fh = h - 4;
      if (kind == DFCS_CAPTIONCLOSE) {
        // Two strokes two pixels wide, mirror images of each other.
        LONG n = std::max<LONG>(3, std::min(fh - 1, fw - 2));
        n = std::min<LONG>(n, 8);
        // The strokes are two pixels wide, so the cross is n + 1 wide but n high. A 16 by 14
        // button has a 12 by 10 face, giving n = 8 and an offset of 3 both ways.
        LONG x0 = r.left + 2 + (fw - (n + 1)) / 2 + off, y0 = r.top + 2 + (fh - n) / 2 + off;
        glyphs([&](LONG d, COLORREF c) {
          for (LONG k = 0; k < n; ++k) {
            FillSolid(dc, RECT{x0 + d + k, y0 + d + k, x0 + d + k + 2, y0 + d + k + 1}, c);
            FillSolid(dc, RECT{x0 + d + n - 1 - k, y0 + d + k, x0 + d + n + 1 - k, y0 + d + k + 1}, c);
          }
        });
      } else if (kind == DFCS_CAPTIONMIN) {
        LONG bw = std::max<LONG>(3, fw / 2), x0 = r.left + 2 + (fw - bw) / 2 + off - 1;
        // The bar is two pixels high and leaves one row of face below it when not pushed.
        LONG y0 = r.top + 2 + fh - 3 + off;
        glyphs([&](LONG d, COLORREF c) { FillSolid(dc, RECT{x0 + d, y0 + d, x0 + d + bw, y0 + d + 2}, c); });
      } else if (kind == DFCS_CAPTIONMAX) {
        // A window: a box with a thick top.
        LONG b = std::max<LONG>(4, std::min(fw, fh) - 1);
        LONG x0 = r.left + 2 + (fw - b) / 2 + off, y0 = r.top + 2 + (fh - b) / 2 + off;
        glyphs([&](LONG d, COLORREF c) {
          RECT box{x0 + d, y0 + d, x0 + d + b, y0 + d + b};
          // Passing one colour for both sides turns the edge into a plain frame, and the next fill
          // thickens its top to two rows.
          Edge(dc, box, c, c);
          FillSolid(dc, RECT{box.left, box.top, box.right, box.top + 2}, c);
        });
      } else if (kind == DFCS_CAPTIONRESTORE) {
        // Two windows, the front one lower left of the back one.
        LONG b = std::max<LONG>(4, std::min(fw, fh) - 1);
        LONG small = std::max<LONG>(3, b - 3);
        LONG x0 = r.left + 2 + (fw - b) / 2 + off, y0 = r.top + 2 + (fh - b) / 2 + off;
        glyphs([&](LONG d, COLORREF c) {
          RECT back{x0 + d + b - small, y0 + d, x0 + d + b, y0 + d + small};
          RECT front{x0 + d, y0 + d + b - small, x0 + d + small, y0 + d + b};
          Edge(dc, back, c, c);
          FillSolid(dc, RECT{back.left, back.top, back.right, back.top + 2}, c);
          // Blanks out the part of the back window that lies behind the front one, so it must come
          // between the two.
          FillSolid(dc, front, GetSysColor(COLOR_BTNFACE));
          Edge(dc, front, c, c);
          FillSolid(dc, RECT{front.left, front.top, front.right, front.top + 2}, c);
        });
      } else {
        glyphs([&](LONG d, COLORREF c) {
          // Other kinds get a two-pixel square below an upright bar. The pushed shift is already
          // in cx and cy, so off is not added.
          FillSolid(dc, RECT{cx - 1 + d, cy + s - 2 + d, cx + 1 + d, cy + s + d}, c);
          FillSolid(dc, RECT{cx - 1 + d, cy - s + d, cx + 1 + d, cy + d}, c);
        });
      }
      return TRUE;
    }
    case DFC_SCROLL: {
      UINT kind = state & 0xFF;
      if (kind == DFCS_SCROLLSIZEGRIP) {
        FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
        // Diagonals four pixels apart grow from the lower-right corner. For i = 4 one runs from
        // the last column, 4 rows above the bottom, to the bottom row, 4 columns to the left; its
        // shadow lies one row higher.
        for (LONG i = 0; i < std::min(w, h); i += 4) {
          for (LONG k = 0; k < 2; ++k) {
            COLORREF c = k == 0 ? GetSysColor(COLOR_BTNHIGHLIGHT) : GetSysColor(COLOR_BTNSHADOW);
            for (LONG t = 0; t <= i; ++t)
              FillSolid(dc, RECT{r.right - 1 - t, r.bottom - 1 - (i - t) - k, r.right - t, r.bottom - (i - t) - k}, c);
          }
        }
        return TRUE;
      }
      raisedBox(&lr);
      // A solid triangle with a one-pixel apex: rows of 1, 3, 5... pixels.
      // Inactive arrows are embossed.
      const LONG m = std::min(w, h);
      // The smaller side sets the size: 17 pixels give half = 3 and depth = 4, so the rows are 1,
      // 3, 5 and 7 wide.
      const LONG half = std::max<LONG>(1, std::min<LONG>(m <= 12 ? 2 : (m - 3) / 4, 6));
      const LONG depth = half + 1;
      const bool across = kind == DFCS_SCROLLLEFT || kind == DFCS_SCROLLRIGHT;
      // Means the apex comes first, as for up and left. Kinds other than up, left and right come
      // out as a down arrow.
      const bool back = kind == DFCS_SCROLLUP || kind == DFCS_SCROLLLEFT;
      const LONG ox = r.left + (w - (across ? depth : 2 * half + 1)) / 2 + (pushed ? 1 : 0);
      const LONG oy = r.top + (h - (across ? 2 * half + 1 : depth)) / 2 + (pushed ? 1 : 0);
      auto arrow = [&](LONG d, COLORREF c) {
        for (LONG i = 0; i < depth; ++i) {
          // Up and left widen as i grows, while down and right start at the widest row and end at
          // the apex.
          LONG k = back ? i : depth - 1 - i; // half-width of this row
          if (across)
            FillSolid(dc, RECT{ox + d + i, oy + d + half - k, ox + d + i + 1, oy + d + half + k + 1}, c);
          else
            FillSolid(dc, RECT{ox + d + half - k, oy + d + i, ox + d + half + k + 1, oy + d + i + 1}, c);
        }
      };
      if (inactive) {
        // Same order as for the caption glyphs: the shifted highlight goes underneath the shadow.
        arrow(1, GetSysColor(COLOR_BTNHIGHLIGHT));
        arrow(0, GetSysColor(COLOR_BTNSHADOW));
      } else {
        arrow(0, glyph);
      }
      return TRUE;
    }
    case DFC_MENU:
    case DFC_POPUPMENU: {
      // Menu glyphs are drawn black on white, as masks.
      FillSolid(dc, r, RGB(255, 255, 255));
      UINT kind = state & 0xFF;
      if (kind == DFCS_MENUBULLET) {
        PaintRegion(dc, RegionData::Ellipse(cx - s / 2 - 1, cy - s / 2 - 1, cx + s / 2 + 1, cy + s / 2 + 1),
                    SolidPattern(0), 0xF0);
      } else if (kind == DFCS_MENUCHECK) {
        for (LONG i = 0; i < 7; ++i) {
          // The same column heights as the button's check mark, here centred on cx and without a
          // clipping bound.
          LONG y = i < 3 ? cy - 1 + i : cy + 1 - (i - 2);
          FillSolid(dc, RECT{cx - 3 + i, y, cx - 2 + i, y + 3}, 0);
        }
      } else {
        // A triangle pointing right, used for the remaining menu kinds; with s = 4 it runs from cx
        // - 2 to its tip at cx + 3.
        FillPolygonSurf(dc, {{cx - s / 2, cy - s}, {cx - s / 2, cy + s}, {cx + s / 2 + 1, cy}}, 0);
      }
      return TRUE;
    }
    default:
      // An unknown type paints nothing and leaves the rectangle alone.
      return FALSE;
  }
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}
BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }
BOOL CopyRect(LPRECT dest, const RECT* src) {
  if (!dest || !src) return FALSE;
  *dest = *src;
  return TRUE;
}
// A null pointer counts as empty, and so does a rectangle with swapped sides.
BOOL IsRectEmpty(const RECT* r) { return !r || r->left >= r->right || r->top >= r->bottom; }
// Compares coordinates, so two empty rectangles at different places are not equal, and a null on
// either side gives FALSE.
BOOL EqualRect(const RECT* a, const RECT* b) {
  return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
// The right and bottom edges are outside: 0,0 to 10,10 contains (9, 9) but not (10, 10).
BOOL PtInRect(const RECT* r, POINT p) { return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom; }
BOOL OffsetRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}
// The width changes by twice dx. Negative values shrink the rectangle and may swap its sides,
// which IsRectEmpty then reports as empty.
BOOL InflateRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return TRUE;
}
BOOL IntersectRect(LPRECT d, const RECT* a, const RECT* b) {
  if (!d || !a || !b) return FALSE;
  // Built in a local first, so d may be the same rectangle as a or b. Rectangles that merely
  // touch, such as 0-10 and 10-20, give zero width and so count as not meeting.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right), std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *d = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *d = r;
  return TRUE;
}
BOOL UnionRect(LPRECT d, const RECT* a, const RECT* b) {
  if (!d || !a || !b) return FALSE;
  // Empty inputs are left out, or their coordinates would stretch the bounding box.
  if (IsRectEmpty(a)) {
    if (IsRectEmpty(b)) {
      *d = RECT{0, 0, 0, 0};
      return FALSE;
    }
    *d = *b;
    return TRUE;
  }
  if (IsRectEmpty(b)) {
    *d = *a;
    return TRUE;
  }
  *d = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right), std::max(a->bottom, b->bottom)};
  return TRUE;
}
BOOL SubtractRect(LPRECT d, const RECT* a, const RECT* b) {
  if (!d || !a || !b) return FALSE;
  RECT r = *a;
  RECT i;
  // Cuts only if the overlap spans the full height or width of a and reaches one of its sides, as
  // otherwise the rest is not a single rectangle. Taking 6,0 to 12,10 from 0,0 to 10,10 leaves 0,0
  // to 6,10, while a strip through the middle leaves a whole.
  if (IntersectRect(&i, a, b)) {
    if (i.top == r.top && i.bottom == r.bottom) {
      if (i.left == r.left) r.left = i.right;
      else if (i.right == r.right) r.right = i.left;
    } else if (i.left == r.left && i.right == r.right) {
      if (i.top == r.top) r.top = i.bottom;
      else if (i.bottom == r.bottom) r.bottom = i.top;
    }
  }
  *d = r;
  // FALSE when b covers a completely, since the left side has then moved up to the right one.
  return !IsRectEmpty(&r);
}
}
