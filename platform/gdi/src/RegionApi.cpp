// Region objects and clipping.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "GdiInternal.h"

using namespace platgdi;

namespace {

// A failed allocation gives a null handle instead of an exception.
HRGN NewRegion(RegionData&& d) {
  Region* r = new (std::nothrow) Region();
  if (!r) return nullptr;
  r->data = std::move(d);
  return Register(r);
}

Region* RgnOf(HRGN h) { return LookupAs<Region>(h, OBJ_REGION); }

// Sorts the corners, since SetRect would turn a swapped rectangle into an empty region: left 10
// and right 2 become 2 to 10.
RECT Ordered(int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return RECT{l, t, r, b};
}

// Transforms a region in logical coordinates of the DC to surface coordinates.
RegionData ToSurface(Dc* dc, const RegionData& d) {
  // Works on a copy, so painting never moves the caller's region. Only the position of logical (0,
  // 0) is applied; the region is shifted, not scaled.
  RegionData r = d;
  POINT o = dc->ToSurface(0, 0);
  r.Offset(o.x, o.y);
  return r;
}

// Having no clip counts as one rectangle, although st.clip itself may be empty then.
int ClipResult(Dc* dc) {
  if (!dc->st.hasClip) return SIMPLEREGION;
  return dc->st.clip.Complexity();
}

}  // namespace

extern "C" {

// Corners may be swapped. Equal edges still produce a region object, just an empty one.
HRGN CreateRectRgn(int left, int top, int right, int bottom) { return NewRegion(RegionData(Ordered(left, top, right, bottom))); }
HRGN CreateRectRgnIndirect(const RECT* r) { return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : nullptr; }

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
  return NewRegion(RegionData::RoundRect(left, top, right, bottom, width, height));
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  return NewRegion(RegionData::Ellipse(left, top, right, bottom));
}
HRGN CreateEllipticRgnIndirect(const RECT* r) {
  return r ? CreateEllipticRgn(r->left, r->top, r->right, r->bottom) : nullptr;
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  // Counts of 0 to 2 pass this test and give a handle to an empty region, not null.
  if (!points || count < 0 || (fillMode != ALTERNATE && fillMode != WINDING)) return nullptr;
  return NewRegion(RegionData::Polygon(points, count, fillMode));
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom) {
  Region* r = RgnOf(rgn);
  if (!r) return FALSE;
  r->data.SetRect(Ordered(left, top, right, bottom));
  return TRUE;
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode) {
  Region* d = RgnOf(dest);
  Region* a = RgnOf(src1);
  // RGN_COPY never looks at src2; pointing b at a lets the shared null check pass.
  Region* b = mode == RGN_COPY ? a : RgnOf(src2);
  if (!d || !a || !b || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  // The destination may also be one of the sources, because Combine finishes its result before the
  // assignment replaces the old data.
  d->data = RegionData::Combine(a->data, b->data, mode);
  return d->data.Complexity();
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  Region* r = RgnOf(rgn);
  if (!r) return ERROR;
  r->data.Offset(dx, dy);
  return r->data.Complexity();
}

BOOL EqualRgn(HRGN a, HRGN b) {
  Region* x = RgnOf(a);
  Region* y = RgnOf(b);
  // ERROR is zero, so a bad handle reads as not equal.
  if (!x || !y) return ERROR;
  return x->data == y->data;
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  Region* r = RgnOf(rgn);
  return r && r->data.Contains(x, y);
}

BOOL RectInRegion(HRGN rgn, const RECT* rect) {
  Region* r = RgnOf(rgn);
  if (!r || !rect) return FALSE;
  return r->data.Intersects(Ordered(rect->left, rect->top, rect->right, rect->bottom));
}

int GetRgnBox(HRGN rgn, LPRECT rect) {
  Region* r = RgnOf(rgn);
  if (!r || !rect) return ERROR;
  *rect = r->data.Box();
  // An empty region succeeds with NULLREGION and an all-zero box, which differs from the ERROR of
  // a bad handle.
  return r->data.Complexity();
}

// Meant to be called twice: with null data it returns the bytes needed, then it fills a buffer of
// at least that size. Two rectangles need 32 + 2 * 16 = 64 bytes. A smaller count returns 0 and
// writes nothing; success returns the count passed in.
DWORD GetRegionData(HRGN rgn, DWORD count, LPRGNDATA data) {
  Region* r = RgnOf(rgn);
  if (!r) return 0;
  std::vector<RECT> rects;
  r->data.ForEachRect([&](const RECT& x) { rects.push_back(x); });
  DWORD need = DWORD(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
  if (!data) return need;
  if (count < need) return 0;
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = DWORD(rects.size());
  data->rdh.nRgnSize = DWORD(rects.size() * sizeof(RECT));
  data->rdh.rcBound = r->data.Box();
  // An empty vector may have a null data pointer, which memcpy must not get even for zero bytes.
  if (!rects.empty()) std::memcpy(data->Buffer, rects.data(), rects.size() * sizeof(RECT));
  return count;
}

HRGN ExtCreateRegion(const XFORM* xform, DWORD count, const RGNDATA* data) {
  if (xform || !data || count < sizeof(RGNDATAHEADER) || data->rdh.iType != RDH_RECTANGLES) return nullptr;
  if (data->rdh.dwSize < sizeof(RGNDATAHEADER) ||
      uint64_t(data->rdh.nCount) * sizeof(RECT) > uint64_t(count) - data->rdh.dwSize)
    return nullptr;
  const RECT* rects = reinterpret_cast<const RECT*>(reinterpret_cast<const BYTE*>(data) + data->rdh.dwSize);
  // Rows of spans merged per row, then joined into bands.
  RegionData out;
  for (DWORD i = 0; i < data->rdh.nCount; ++i) {
    RECT x;
    std::memcpy(&x, rects + i, sizeof(RECT));
    // Adding the rectangles one by one lets them overlap and come in any order. Each step rebuilds
    // the region so far, so the cost grows quickly with their number.
    out = RegionData::Combine(out, RegionData(Ordered(x.left, x.top, x.right, x.bottom)), RGN_OR);
  }
  return NewRegion(std::move(out));
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH brush) {
  Dc* dc = LookupDc(hdc);
  Region* r = RgnOf(rgn);
  Brush* b = LookupAs<Brush>(brush, OBJ_BRUSH);
  if (!dc || !r || !b) return FALSE;
  // Raster code 0xF0 takes the pattern alone, so neither the old pixels nor the DC's drawing mode
  // matter.
  PaintRegion(dc, ToSurface(dc, r->data), MakePattern(dc, b), 0xF0);
  return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN rgn) {
  Dc* dc = LookupDc(hdc);
  Region* r = RgnOf(rgn);
  if (!dc || !r) return FALSE;
  // Unlike FillRgn, this uses the brush selected in the DC and honours its drawing mode.
  PaintRegion(dc, ToSurface(dc, r->data), MakePattern(dc, dc->st.brush), Rop2ToRop3(dc->st.rop2));
  return TRUE;
}

BOOL InvertRgn(HDC hdc, HRGN rgn) {
  Dc* dc = LookupDc(hdc);
  Region* r = RgnOf(rgn);
  if (!dc || !r) return FALSE;
  // Raster code 0x55 inverts the destination and ignores the pattern, so the solid 0 only fills
  // the argument.
  PaintRegion(dc, ToSurface(dc, r->data), SolidPattern(0), 0x55);
  return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH brush, int width, int height) {
  Dc* dc = LookupDc(hdc);
  Region* r = RgnOf(rgn);
  Brush* b = LookupAs<Brush>(brush, OBJ_BRUSH);
  if (!dc || !r || !b || width <= 0 || height <= 0) return FALSE;
  // The frame is what is left when the region is shrunk by the widths: a
  // pixel stays inside when the region holds it moved by every offset up to
  // the widths.
  width = std::min(width, 64);
  // The caps bound the work: each loop below makes at most 129 combines.
  height = std::min(height, 64);
  RegionData inner = r->data;
  // For a span [0, 10) and width 2, the moves by -2 and 2 give [-2, 8) and [2, 12), which leave
  // [2, 8).
  for (int dx = -width; dx <= width; ++dx) {
    RegionData moved = r->data;
    moved.Offset(dx, 0);
    inner = RegionData::Combine(inner, moved, RGN_AND);
  }
  // The vertical pass must move a fixed copy of the horizontal result; moving inner itself would
  // shrink it again at each step. Together the two passes cover every pair of dx and dy.
  RegionData across = inner;
  for (int dy = -height; dy <= height; ++dy) {
    RegionData moved = across;
    moved.Offset(0, dy);
    inner = RegionData::Combine(inner, moved, RGN_AND);
  }
  // In the example above this leaves [0, 2) and [8, 10) on the middle rows.
  RegionData frame = RegionData::Combine(r->data, inner, RGN_DIFF);
  PaintRegion(dc, ToSurface(dc, frame), MakePattern(dc, b), 0xF0);
  return TRUE;
}

// A null region therefore removes the clip.
int SelectClipRgn(HDC hdc, HRGN rgn) { return ExtSelectClipRgn(hdc, rgn, RGN_COPY); }

int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return ERROR;
  Region* r = RgnOf(rgn);
  if (!r) {
    // Only RGN_COPY has a meaning without a region: it drops the clip, and the DC then reports
    // SIMPLEREGION.
    if (mode != RGN_COPY) return ERROR;
    dc->st.hasClip = false;
    dc->st.clip.Clear();
    dc->Invalidate();
    return SIMPLEREGION;
  }
  if (mode == RGN_COPY) {
    dc->st.clip = r->data;
  } else {
    if (mode < RGN_AND || mode > RGN_DIFF) return ERROR;
    // With no clip set, a huge rectangle stands for the unlimited area, so the modes have a first
    // operand to work on.
    RegionData current = dc->st.hasClip ? dc->st.clip : RegionData(RECT{-0x7FFFFFF, -0x7FFFFFF, 0x7FFFFFF, 0x7FFFFFF});
    dc->st.clip = RegionData::Combine(current, r->data, mode);
  }
  // Reached only on success, so a bad mode leaves the old clip in force. Each path here that
  // changes the clip calls Invalidate afterwards.
  dc->st.hasClip = true;
  dc->Invalidate();
  return ClipResult(dc);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return ERROR;
  // The clip is kept in device coordinates, so the corners are mapped first, then sorted in case
  // the mapping flips an axis.
  POINT a = dc->ToDevice(left, top), b = dc->ToDevice(right, bottom);
  RegionData rect(Ordered(a.x, a.y, b.x, b.y));
  // Without a clip the rectangle becomes the clip as it is.
  dc->st.clip = dc->st.hasClip ? RegionData::Combine(dc->st.clip, rect, RGN_AND) : rect;
  dc->st.hasClip = true;
  dc->Invalidate();
  return ClipResult(dc);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return ERROR;
  POINT a = dc->ToDevice(left, top), b = dc->ToDevice(right, bottom);
  RegionData rect(Ordered(a.x, a.y, b.x, b.y));
  if (!dc->st.hasClip) {
    Surface* s = dc->Target();
    RECT all = s ? s->Bounds() : RECT{0, 0, 0, 0};
    // Subtraction needs a finite start, so the target's bounds are moved into the clip's
    // coordinates: a 100 by 100 surface with origin (10, 20) starts as (-10, -20, 90, 80). With no
    // target the start, and so the result, is empty.
    OffsetRect(&all, -dc->origin.x, -dc->origin.y);
    dc->st.clip = RegionData(all);
  }
  dc->st.clip = RegionData::Combine(dc->st.clip, rect, RGN_DIFF);
  dc->st.hasClip = true;
  dc->Invalidate();
  return ClipResult(dc);
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return ERROR;
  // With no clip there is nothing to move, and the call still succeeds.
  if (dc->st.hasClip) dc->st.clip.Offset(dx, dy);
  dc->Invalidate();
  return ClipResult(dc);
}

int GetClipBox(HDC hdc, LPRECT rect) {
  Dc* dc = LookupDc(hdc);
  if (!dc || !rect) return ERROR;
  const RegionData& c = dc->Clip();
  // Clip() is in surface coordinates, so the surface position of logical (0, 0) is taken off each
  // edge.
  RECT b = c.Box();
  POINT o = dc->ToSurface(0, 0);
  *rect = RECT{b.left - o.x, b.top - o.y, b.right - o.x, b.bottom - o.y};
  // Without this an empty clip would return the shifted zero box, such as (-10, -20, -10, -20) for
  // an offset of (10, 20).
  if (c.IsEmpty()) *rect = RECT{0, 0, 0, 0};
  return c.Complexity();
}

// Returns -1 for a bad handle, 0 when no clip is set, in which case rgn is left alone, and 1 after
// copying the clip in its device coordinates.
int GetClipRgn(HDC hdc, HRGN rgn) {
  Dc* dc = LookupDc(hdc);
  Region* r = RgnOf(rgn);
  if (!dc || !r) return -1;
  if (!dc->st.hasClip) return 0;
  r->data = dc->st.clip;
  return 1;
}

BOOL PtVisible(HDC hdc, int x, int y) {
  Dc* dc = LookupDc(hdc);
  // The -1 for a bad DC is distinct from 0 and 1 but also non-zero, so a plain truth test takes it
  // as visible.
  if (!dc) return -1;
  POINT p = dc->ToSurface(x, y);
  return dc->Clip().Contains(p.x, p.y);
}

BOOL RectVisible(HDC hdc, const RECT* rect) {
  Dc* dc = LookupDc(hdc);
  if (!dc || !rect) return FALSE;
  POINT a = dc->ToSurface(rect->left, rect->top), b = dc->ToSurface(rect->right, rect->bottom);
  // Mapping can flip an axis, and an inverted rectangle would never intersect, hence the sorting.
  return dc->Clip().Intersects(Ordered(a.x, a.y, b.x, b.y));
}
}
