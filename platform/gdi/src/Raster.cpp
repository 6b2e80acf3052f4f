// Raster operations: patterns, painting spans, blits and stretches.
#include <pixman.h>

#include <algorithm>
#include <vector>

#include "GdiInternal.h"

namespace platgdi {

// Bit i of the code is the result for P = bit 2, S = bit 1 and D = bit 0 of i. Each set bit adds
// the positions where that combination occurs, all 32 at once. 0xCC has bits 2, 3, 6 and 7,
// exactly those with S = 1, so it yields S.
uint32_t Rop3(BYTE code, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(code & (1 << i))) continue;
    uint32_t t = (i & 4) ? p : ~p;
    t &= (i & 2) ? s : ~s;
    t &= (i & 1) ? d : ~d;
    r |= t;
  }
  return r;
}

// Spreads a pen and destination table over the eight ternary entries, giving the same result for
// either source value. R2_COPYPEN is 13, so t is binary 1100, set where the pen is 1, and the code
// becomes 0xF0.
BYTE Rop2ToRop3(int rop2) {
  int t = (rop2 - 1) & 0xF;  // truth table over (pen, dest)
  BYTE code = 0;
  for (int i = 0; i < 8; ++i) {
    int p = (i >> 2) & 1, d = i & 1;
    if (t & (1 << ((p << 1) | d))) code |= BYTE(1 << i);
  }
  return code;
}

// An operand matters if flipping it changes the result, so each test compares the half of the
// table where it is 1 with the half where it is 0. For 0xCC the source halves are 0x33 and 0x00,
// which differ; for 0xF0 both are 0x30.
bool RopUsesSource(BYTE code) { return ((code >> 2) & 0x33) != (code & 0x33); }
bool RopUsesPattern(BYTE code) { return ((code >> 4) & 0x0F) != (code & 0x0F); }
bool RopUsesDest(BYTE code) { return ((code >> 1) & 0x55) != (code & 0x55); }

// The top byte is cleared, so pixel values written from it carry zero there.
Pattern SolidPattern(uint32_t rgb) {
  Pattern p;
  p.solid = true;
  p.color = rgb & 0xFFFFFF;
  return p;
}

namespace {

// One byte per row with the highest bit as the leftmost column. The first index is lbHatch itself,
// so the row order must follow the hatch style constants and the style must be 0 to 5.
const BYTE kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

}  // namespace

// Takes a snapshot of the brush with the DC's present colours, so a pattern must be made anew
// after those change. A null brush gives an empty pattern, which PaintRect and Blit treat as
// nothing to paint.
Pattern MakePattern(Dc* dc, Brush* brush) {
  Pattern p;
  if (!brush || brush->log.lbStyle == BS_NULL) {
    p.empty = true;
    return p;
  }
  // The brush origin is turned into surface coordinates, because PatternRow and PlotPixel look
  // pixels up by surface position.
  p.ox = dc->origin.x + dc->st.brushOrg.x;
  p.oy = dc->origin.y + dc->st.brushOrg.y;
  if (brush->log.lbStyle == BS_SOLID) {
    p.color = FromColorRef(brush->dcBrush ? dc->st.dcBrushColor : brush->log.lbColor);
    return p;
  }
  p.solid = false;
  uint32_t text = FromColorRef(dc->st.textColor), bk = FromColorRef(dc->st.bkColor);
  if (brush->log.lbStyle == BS_HATCHED) {
    p.w = p.h = 8;
    p.pixels.resize(64);
    bool transparent = dc->st.bkMode == TRANSPARENT;
    // The mask exists only in transparent mode, where gaps between hatch lines keep the
    // destination. In opaque mode they are painted in the background colour.
    if (transparent) p.mask.resize(64);
    uint32_t fg = FromColorRef(brush->log.lbColor);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        bool on = (kHatch[brush->log.lbHatch][y] >> (7 - x)) & 1;
        p.pixels[size_t(y * 8 + x)] = on ? fg : bk;
        if (transparent) p.mask[size_t(y * 8 + x)] = on ? 1 : 0;
      }
    return p;
  }
  p.w = brush->pw;
  p.h = brush->ph;
  p.pixels = brush->pattern;
  // A monochrome pattern takes its colours from the DC: zero becomes the text colour, anything
  // else the background colour. Only the pattern's own copy is recoloured, so the brush can serve
  // another DC.
  if (brush->mono)
    for (uint32_t& v : p.pixels) v = v ? bk : text;
  return p;
}

namespace {

// The % operator follows the sign of `a`, so -3 % 8 is -3; adding 8 gives column 5. Positions left
// of or above the brush origin need this.
inline LONG Mod(LONG a, LONG m) {
  LONG r = a % m;
  return r < 0 ? r + m : r;
}

// Fills `out` with n pattern pixels of surface row y from surface column x.
void PatternRow(const Pattern& pat, LONG x, LONG y, LONG n, uint32_t* out, uint8_t* mask) {
  // The mask is left unwritten here; RunRow and RunIndexRow pass one only when the pattern has a
  // mask.
  if (pat.solid) {
    std::fill_n(out, n, pat.color);
    return;
  }
  LONG py = Mod(y - pat.oy, pat.h);
  const uint32_t* row = &pat.pixels[size_t(py) * size_t(pat.w)];
  const uint8_t* mrow = pat.mask.empty() ? nullptr : &pat.mask[size_t(py) * size_t(pat.w)];
  // The remainder is taken once, then the column steps and wraps, which repeats the pattern
  // without a division for each pixel.
  LONG px = Mod(x - pat.ox, pat.w);
  for (LONG i = 0; i < n; ++i) {
    out[i] = row[px];
    if (mask) mask[i] = mrow ? mrow[px] : 1;
    if (++px == pat.w) px = 0;
  }
}

// D = op(P, S, D) over n pixels; S or P may be null when the code ignores them.
void ApplyRow(BYTE code, LONG n, const uint32_t* P, const uint32_t* S, uint32_t* D) {
  // The listed codes are shortcuts that must agree with Rop3 for the same code. The memcpy cases
  // need rows that do not overlap, which Blit ensures by copying a source that shares the
  // destination's bits.
  switch (code) {
    case 0xCC: std::memcpy(D, S, size_t(n) * 4); return;
    case 0x33: for (LONG i = 0; i < n; ++i) D[i] = ~S[i]; return;
    case 0x88: for (LONG i = 0; i < n; ++i) D[i] &= S[i]; return;
    case 0xEE: for (LONG i = 0; i < n; ++i) D[i] |= S[i]; return;
    case 0x66: for (LONG i = 0; i < n; ++i) D[i] ^= S[i]; return;
    case 0x44: for (LONG i = 0; i < n; ++i) D[i] = S[i] & ~D[i]; return;
    case 0x11: for (LONG i = 0; i < n; ++i) D[i] = ~(S[i] | D[i]); return;
    case 0xC0: for (LONG i = 0; i < n; ++i) D[i] = P[i] & S[i]; return;
    case 0xBB: for (LONG i = 0; i < n; ++i) D[i] = ~S[i] | D[i]; return;
    case 0xF0: std::memcpy(D, P, size_t(n) * 4); return;
    case 0x0F: for (LONG i = 0; i < n; ++i) D[i] = ~P[i]; return;
    case 0x5A: for (LONG i = 0; i < n; ++i) D[i] ^= P[i]; return;
    case 0x55: for (LONG i = 0; i < n; ++i) D[i] = ~D[i]; return;
    case 0x00: std::fill_n(D, n, 0u); return;
    case 0xFF: std::fill_n(D, n, 0xFFFFFFFFu); return;
    case 0xAA: return;
    default:
      // A null operand is replaced by 0, which cannot affect the result as long as the code
      // ignores it.
      for (LONG i = 0; i < n; ++i) D[i] = Rop3(code, P ? P[i] : 0, S ? S[i] : 0, D[i]);
  }
}

// Scratch rows reused from one row to the next: p for the pattern, s for the source, d for a
// destination not edited in place, keep for the destination before the operation, and m for the
// pattern mask. Each must hold the widest row passed to RunRow.
struct RowBuffers {
  std::vector<uint32_t> p, s, d, keep;
  std::vector<uint8_t> m;
  void Reserve(LONG n) {
    p.resize(size_t(n));
    s.resize(size_t(n));
    d.resize(size_t(n));
    keep.resize(size_t(n));
    m.resize(size_t(n));
  }
};

// Runs the operation on one row segment of the destination.
// Colours to the destination's palette indices, remembering the last match.
void ToIndices(const Surface* dst, LONG n, const uint32_t* in, uint32_t* out) {
  // The starting value has bits above the 24 of a colour, so the first pixel always causes a
  // lookup. After that a run of one colour costs a single Nearest call.
  uint32_t last = 0xFFFFFFFF, idx = 0;
  for (LONG i = 0; i < n; ++i) {
    uint32_t c = in[i] & 0xFFFFFF;
    if (c != last) {
      last = c;
      idx = uint32_t(dst->Nearest(c));
    }
    out[i] = idx;
  }
}

// Palette destinations: the operation works on colour indices, as it does
// on a palette device.
void RunIndexRow(Surface* dst, LONG x, LONG y, LONG n, BYTE code, const Pattern* pat, const uint32_t* S,
                 const uint8_t* smask, RowBuffers& b) {
  uint32_t* D = b.d.data();
  dst->ReadIndices(x, y, n, D);
  std::memcpy(b.keep.data(), D, size_t(n) * 4);
  const uint32_t* P = nullptr;
  const uint8_t* pmask = nullptr;
  std::vector<uint32_t> pidx, sidx;
  // Pattern and source are matched to palette indices first, because the operation combines
  // indices and not colours. The masks need no such step.
  if (pat && RopUsesPattern(code)) {
    bool masked = !pat->mask.empty();
    PatternRow(*pat, x, y, n, b.p.data(), masked ? b.m.data() : nullptr);
    pidx.resize(size_t(n));
    ToIndices(dst, n, b.p.data(), pidx.data());
    P = pidx.data();
    if (masked) pmask = b.m.data();
  }
  if (S) {
    sidx.resize(size_t(n));
    ToIndices(dst, n, S, sidx.data());
    S = sidx.data();
  }
  ApplyRow(code, n, P, S, D);
  // Inverting codes set bits above the index width. On a 4-bit surface ~3 is 0xFFFFFFFC, and
  // masking with 15 leaves index 12.
  uint32_t bits = (1u << dst->bpp) - 1;
  for (LONG i = 0; i < n; ++i) {
    if ((pmask && !pmask[i]) || (smask && !smask[i]))
      D[i] = b.keep[i];
    else
      D[i] &= bits;
  }
  dst->WriteIndices(x, y, n, D);
}

// The caller must have clipped the segment to the surface. S may point into b.s, which is not
// written here.
void RunRow(Surface* dst, LONG x, LONG y, LONG n, BYTE code, const Pattern* pat, const uint32_t* S,
            const uint8_t* smask, RowBuffers& b) {
  if (dst->bpp <= 8) {
    RunIndexRow(dst, x, y, n, code, pat, S, smask, b);
    return;
  }
  // A 32-bit row is edited in place; other depths are read into b.d, changed there and written
  // back.
  bool direct = dst->bpp == 32;
  uint32_t* D = direct ? reinterpret_cast<uint32_t*>(dst->Row(y)) + x : b.d.data();
  if (!direct) dst->ReadRow(x, y, n, D);
  const uint32_t* P = nullptr;
  const uint8_t* pmask = nullptr;
  if (pat && RopUsesPattern(code)) {
    bool masked = !pat->mask.empty();
    PatternRow(*pat, x, y, n, b.p.data(), masked ? b.m.data() : nullptr);
    P = b.p.data();
    if (masked) pmask = b.m.data();
  }
  if (pmask || smask) {
    // ApplyRow knows nothing of masks and changes the whole row, so pixels masked out by the
    // pattern or the source are put back from this copy.
    std::memcpy(b.keep.data(), D, size_t(n) * 4);
    ApplyRow(code, n, P, S, D);
    for (LONG i = 0; i < n; ++i)
      if ((pmask && !pmask[i]) || (smask && !smask[i])) D[i] = b.keep[i];
  } else {
    ApplyRow(code, n, P, S, D);
  }
  if (!direct) dst->WriteRow(x, y, n, D);
}

}  // namespace

// Runs once for each visible piece of `rect`, which is in surface coordinates. No source row is
// passed, so the code must be one that ignores the source.
void PaintRect(Dc* dc, const RECT& rect, const Pattern& pat, BYTE rop) {
  Surface* dst = dc->Target();
  if (!dst || pat.empty) return;
  // 0xAA leaves the destination as it is, so there is no need to visit the clip.
  if (rop == 0xAA) return;
  RowBuffers b;
  bool reserved = false;
  dc->Clip().ForEachRectIn(rect, [&](const RECT& r) {
    LONG n = r.right - r.left;
    if (dst->bpp == 32 && rop == 0xF0 && pat.solid) {
      // pixman counts the stride in 32-bit words and expects the top row first. If it declines by
      // returning false, the loop below fills the same rectangle.
      if (dst->topDown && dst->stride % 4 == 0 &&
          pixman_fill(reinterpret_cast<uint32_t*>(dst->bits), dst->stride / 4, 32, r.left, r.top, n, r.bottom - r.top,
                      pat.color))
        return;
      for (LONG y = r.top; y < r.bottom; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(dst->Row(y)) + r.left, n, pat.color);
      return;
    }
    // Buffers are made only when a piece first needs RunRow, so plain solid fills allocate none.
    // Sizing them to the surface width lets later pieces reuse them.
    if (!reserved || b.p.size() < size_t(n)) {
      b.Reserve(std::max<LONG>(n, dst->width));
      reserved = true;
    }
    for (LONG y = r.top; y < r.bottom; ++y) RunRow(dst, r.left, y, n, rop, &pat, nullptr, nullptr, b);
  });
}

// With an XOR or inverting code the rectangles must not overlap, since a pixel painted twice would
// return to its old value.
void PaintRegion(Dc* dc, const RegionData& rgn, const Pattern& pat, BYTE rop) {
  rgn.ForEachRect([&](const RECT& r) { PaintRect(dc, r, pat, rop); });
}

// One-pixel counterpart of PaintRect: the clip test, the pattern lookup and the choice between
// indices and colours happen here without row buffers.
void PlotPixel(Dc* dc, LONG x, LONG y, const Pattern& pat, BYTE rop) {
  Surface* dst = dc->Target();
  if (!dst || !dc->Clip().Contains(x, y)) return;
  uint32_t p = pat.color;
  if (!pat.solid) {
    LONG px = Mod(x - pat.ox, pat.w), py = Mod(y - pat.oy, pat.h);
    p = pat.pixels[size_t(py * pat.w + px)];
    // A gap in a transparent hatch leaves the pixel alone whatever the code.
    if (!pat.mask.empty() && !pat.mask[size_t(py * pat.w + px)]) return;
  }
  if (dst->bpp <= 8) {
    uint32_t d, pi = uint32_t(dst->Nearest(p & 0xFFFFFF));
    dst->ReadIndices(x, y, 1, &d);
    d = Rop3(rop, pi, 0, d) & ((1u << dst->bpp) - 1);
    dst->WriteIndices(x, y, 1, &d);
    return;
  }
  uint32_t d = dst->Get(x, y);
  dst->Put(x, y, Rop3(rop, p, 0, d));
}

// Returns false only when the destination or a needed source is missing. A blit that is empty,
// clipped away or wholly off the source counts as success.
bool Blit(Dc* dc, LONG x, LONG y, LONG w, LONG h, const BlitSource* src, DWORD rop, const UINT* transparent) {
  Surface* dst = dc->Target();
  if (!dst) return false;
  // The ternary code is the third byte of the value: SRCCOPY, 0x00CC0020, gives 0xCC.
  BYTE code = BYTE(rop >> 16);
  // A colour key needs the source even if the code ignores it, because the key is compared with
  // source pixels.
  bool needSrc = RopUsesSource(code) || transparent;
  if (needSrc && (!src || !src->s)) return false;
  Pattern pat;
  if (RopUsesPattern(code)) {
    pat = MakePattern(dc, dc->st.brush);
    if (pat.empty) return true;  // the null brush paints nothing
  }

  // Normalised rectangles in 64 bits: sizes may be negative (mirroring) or
  // far larger than any surface.
  int64_t X = x, Y = y, W = w, H = h, SX = 0, SY = 0, SW = w, SH = h;
  if (needSrc) {
    SX = src->x;
    SY = src->y;
    SW = src->w;
    SH = src->h;
  }
  // Every negative extent toggles its flag, so mirroring both source and destination along an axis
  // cancels out. With x = 10 and w = -4 the span becomes X = 6, W = 4, covering columns 6 to 9.
  bool flipX = false, flipY = false;
  if (W < 0) {
    X += W;
    W = -W;
    flipX = !flipX;
  }
  if (H < 0) {
    Y += H;
    H = -H;
    flipY = !flipY;
  }
  if (SW < 0) {
    SX += SW;
    SW = -SW;
    flipX = !flipX;
  }
  if (SH < 0) {
    SY += SH;
    SH = -SH;
    flipY = !flipY;
  }
  if (W == 0 || H == 0 || (needSrc && (SW == 0 || SH == 0))) return true;
  const RegionData& clip = dc->Clip();
  if (clip.IsEmpty()) return true;
  RECT box = clip.Box();
  // Only the part of the destination that can be drawn is mapped.
  int64_t vx0 = std::max<int64_t>(X, box.left), vx1 = std::min<int64_t>(X + W, box.right);
  int64_t vy0 = std::max<int64_t>(Y, box.top), vy1 = std::min<int64_t>(Y + H, box.bottom);
  if (vx0 >= vx1 || vy0 >= vy1) return true;

  // A source that is the destination itself is read from a copy, so
  // overlapping copies behave as if the source were read first.
  Surface copy;
  std::vector<uint32_t> copyBits;
  const Surface* s = needSrc ? src->s : nullptr;
  if (s && s->bits == dst->bits) {
    // Only the part of the source rectangle that lies on the surface is copied; if nothing does,
    // there is nothing to draw.
    RECT r{LONG(std::max<int64_t>(SX, 0)), LONG(std::max<int64_t>(SY, 0)), LONG(std::min<int64_t>(SX + SW, s->width)),
           LONG(std::min<int64_t>(SY + SH, s->height))};
    if (r.left >= r.right || r.top >= r.bottom) return true;
    copyBits.resize(size_t(r.right - r.left) * size_t(r.bottom - r.top));
    copy = *s;
    // The copy's pixels belong to `copyBits`, declared in the same scope so that both last until
    // the blit ends.
    copy.bits = reinterpret_cast<BYTE*>(copyBits.data());
    copy.width = r.right - r.left;
    copy.height = r.bottom - r.top;
    copy.bpp = 32;
    copy.stride = copy.width * 4;
    copy.topDown = true;
    copy.palette.clear();
    for (LONG yy = r.top; yy < r.bottom; ++yy)
      s->ReadRow(r.left, yy, copy.width, copyBits.data() + size_t(yy - r.top) * size_t(copy.width));
    // Moves the source origin into the copy's coordinates. A start of 30 becomes 0, while -5 stays
    // -5 because the copy then begins at column 0, so off-surface pixels remain off it.
    SX -= r.left;
    SY -= r.top;
    s = &copy;
  }

  // Source column and row of every visible destination column and row
  // (nearest: the source pixel under the destination pixel's centre).
  LONG ox = LONG(vx0), oy = LONG(vy0);
  LONG vw = LONG(vx1 - vx0), vh = LONG(vy1 - vy0);
  std::vector<LONG> xmap, ymap;
  // Identity means that neighbouring destination pixels take neighbouring source pixels, so a row
  // can be read in one go without the map.
  bool identityX = !needSrc || (SW == W && !flipX);
  bool identityY = !needSrc || (SH == H && !flipY);
  LONG i0 = 0, i1 = vw, j0 = 0, j1 = vh;
  if (needSrc) {
    xmap.resize(size_t(vw));
    ymap.resize(size_t(vh));
    for (LONG i = 0; i < vw; ++i) {
      int64_t di = vx0 - X + i;
      // Integer form of (di + 0.5) * SW / W. Shrinking 4 columns to 2 picks columns 1 and 3;
      // enlarging 2 to 4 picks 0, 0, 1, 1.
      int64_t si = ((2 * di + 1) * SW) / (2 * W);
      int64_t v = SX + (flipX ? SW - 1 - si : si);
      // Every position off the source collapses to -1 or the width, which marks it as outside and
      // keeps the value within a LONG.
      xmap[size_t(i)] = LONG(std::clamp<int64_t>(v, -1, int64_t(s->width)));
    }
    for (LONG j = 0; j < vh; ++j) {
      int64_t dj = vy0 - Y + j;
      int64_t sj = ((2 * dj + 1) * SH) / (2 * H);
      int64_t v = SY + (flipY ? SH - 1 - sj : sj);
      ymap[size_t(j)] = LONG(std::clamp<int64_t>(v, -1, int64_t(s->height)));
    }
    // Only destination pixels whose source lies on the source surface.
    auto inX = [&](LONG i) { return xmap[size_t(i)] >= 0 && xmap[size_t(i)] < s->width; };
    // Trimming from both ends is enough: the maps run in one direction, so everything between two
    // inside positions is inside too.
    auto inY = [&](LONG j) { return ymap[size_t(j)] >= 0 && ymap[size_t(j)] < s->height; };
    while (i0 < vw && !inX(i0)) ++i0;
    while (i1 > i0 && !inX(i1 - 1)) --i1;
    while (j0 < vh && !inY(j0)) ++j0;
    while (j1 > j0 && !inY(j1 - 1)) --j1;
    if (i0 >= i1 || j0 >= j1) return true;
  }

  // A monochrome source is coloured by the destination DC: black becomes the text colour, the rest
  // the background colour. In the other direction a pixel equal to the source's background colour
  // becomes white and all others black.
  bool monoToColor = s && s->monoDdb && dst->bpp != 1;
  bool colorToMono = s && s->bpp != 1 && dst->bpp == 1;
  uint32_t textRgb = FromColorRef(dc->st.textColor), bkRgb = FromColorRef(dc->st.bkColor);
  uint32_t srcBk = src ? FromColorRef(src->bkColor) : 0;

  RECT area{ox + i0, oy + j0, ox + i1, oy + j1};
  RowBuffers b;
  b.Reserve(std::max<LONG>(vw, 1));
  // As wide as the whole source surface, since one stretched row may span all of it.
  std::vector<uint32_t> srow(s ? size_t(s->width) : 0);
  std::vector<uint8_t> smask(transparent ? size_t(vw) : 0);
  // Shrinking in any mode but COLORONCOLOR combines all the source pixels
  // under a destination pixel: AND (BLACKONWHITE), OR (WHITEONBLACK) or
  // their average (HALFTONE). Each destination pixel covers a box of source
  // pixels; along an axis that does not shrink the box is the nearest pixel.
  int stretchMode = dc->st.stretchMode;
  // Decided separately for each axis, so a blit can combine along one and repeat pixels along the
  // other.
  bool combineX = needSrc && stretchMode != COLORONCOLOR && SW > W;
  bool combineY = needSrc && stretchMode != COLORONCOLOR && SH > H;
  std::vector<LONG> xlo, xhi, ylo, yhi;
  auto boxes = [&](bool combine, int64_t v0, int64_t origin, int64_t size, int64_t srcOrigin, int64_t srcSize,
                   bool flip, LONG count, LONG limit, const std::vector<LONG>& nearest, std::vector<LONG>& lo,
                   std::vector<LONG>& hi) {
    lo.resize(size_t(count));
    hi.resize(size_t(count));
    for (LONG i = 0; i < count; ++i) {
      if (!combine) {
        // Entries may be off the surface here, but only those inside the trimmed area are used
        // later.
        lo[size_t(i)] = nearest[size_t(i)];
        hi[size_t(i)] = nearest[size_t(i)] + 1;
        continue;
      }
      int64_t d = v0 - origin + i;
      // Each box begins where the one before it ends, so no source pixel is skipped: 5 columns
      // into 2 gives 0 to 1 and 2 to 4. The maximum keeps every box at least one pixel wide.
      int64_t a = (d * srcSize) / size, b = std::max(a + 1, ((d + 1) * srcSize) / size);
      // Mirrors the box within the source: with 5 columns, the box over 0 and 1 becomes the one
      // over 3 and 4.
      if (flip) {
        int64_t t = srcSize - b;
        b = srcSize - a;
        a = t;
      }
      // Clamping keeps at least one source pixel in each box, so the average below never divides
      // by zero.
      lo[size_t(i)] = LONG(std::clamp<int64_t>(srcOrigin + a, 0, limit - 1));
      hi[size_t(i)] = LONG(std::clamp<int64_t>(srcOrigin + b, lo[size_t(i)] + 1, limit));
    }
  };
  if (combineX || combineY) {
    boxes(combineX, vx0, X, W, SX, SW, flipX, vw, s->width, xmap, xlo, xhi);
    boxes(combineY, vy0, Y, H, SY, SH, flipY, vh, s->height, ymap, ylo, yhi);
  }
  std::vector<uint32_t> sums;
  // True when a source pixel can be stored as it is, which is what the two shortcuts below depend
  // on.
  bool plainCopy = s && code == 0xCC && s->bpp == 32 && dst->bpp == 32 && !transparent && !colorToMono &&
                   !combineX && !combineY;
  clip.ForEachRectIn(area, [&](const RECT& r) {
    LONG n = r.right - r.left;
    // Shifted so that entry 0 belongs to the left edge of this clip piece, as do the output rows.
    const LONG* map = needSrc ? &xmap[size_t(r.left - ox)] : nullptr;
    if (plainCopy && identityX && identityY && s->topDown && dst->topDown && s->stride % 4 == 0 &&
        dst->stride % 4 == 0) {
      // A straight copy: pixman copies exactly as SRCCOPY defines it.
      if (pixman_blt(reinterpret_cast<uint32_t*>(s->bits), reinterpret_cast<uint32_t*>(dst->bits), s->stride / 4,
                     dst->stride / 4, 32, 32, map[0], ymap[size_t(r.top - oy)], r.left, r.top, n, r.bottom - r.top))
        return;
    }
    if (plainCopy && !identityX) {
      // A nearest stretch between 32-bit surfaces: gather straight into the
      // destination, and copy a row that samples the same source row again.
      for (LONG yy = r.top; yy < r.bottom; ++yy) {
        uint32_t* D = reinterpret_cast<uint32_t*>(dst->Row(yy)) + r.left;
        LONG srcY = ymap[size_t(yy - oy)];
        // Looks back only within this clip piece, where the row above has already been written
        // from the same source row.
        if (yy > r.top && ymap[size_t(yy - 1 - oy)] == srcY) {
          std::memcpy(D, reinterpret_cast<uint32_t*>(dst->Row(yy - 1)) + r.left, size_t(n) * 4);
          continue;
        }
        const uint32_t* S = reinterpret_cast<const uint32_t*>(s->Row(srcY));
        for (LONG i = 0; i < n; ++i) D[i] = S[map[i]];
      }
      return;
    }
    for (LONG yy = r.top; yy < r.bottom; ++yy) {
      const uint32_t* S = nullptr;
      if (s) {
        LONG srcY = ymap[size_t(yy - oy)];
        LONG first = map[0];
        if (combineX || combineY) {
          uint32_t* out = b.s.data();
          size_t base = size_t(r.left - ox);
          // The boxes move one way along the row (backwards when mirrored).
          size_t last = base + size_t(n) - 1;
          // The boxes at the two ends bound all the others, so this span covers every source
          // column the row needs.
          LONG lo = std::min(xlo[base], xlo[last]), hi = std::max(xhi[base], xhi[last]);
          bool average = stretchMode == HALFTONE;
          // The neutral value of the operation: all ones for AND, all zeros for OR. An average
          // overwrites it.
          uint32_t start = stretchMode == WHITEONBLACK ? 0u : 0xFFFFFFFFu;
          // Five totals for each destination pixel, one for each byte of the colour and one for
          // the number of pixels added. They restart at zero for every row.
          if (average) sums.assign(size_t(n) * 5, 0u);
          for (LONG i = 0; i < n; ++i) out[i] = start;
          for (LONG sy = ylo[size_t(yy - oy)]; sy < yhi[size_t(yy - oy)]; ++sy) {
            s->ReadRow(lo, sy, hi - lo, srow.data());
            for (LONG i = 0; i < n; ++i) {
              for (LONG sx = xlo[base + size_t(i)]; sx < xhi[base + size_t(i)]; ++sx) {
                uint32_t v = srow[size_t(sx - lo)];
                if (average) {
                  uint32_t* acc = &sums[size_t(i) * 5];
                  acc[0] += v & 0xFF;
                  acc[1] += (v >> 8) & 0xFF;
                  acc[2] += (v >> 16) & 0xFF;
                  acc[3] += v >> 24;
                  acc[4] += 1;
                } else if (stretchMode == WHITEONBLACK) {
                  out[i] |= v;
                } else {
                  out[i] &= v;
                }
              }
            }
          }
          if (average)
            for (LONG i = 0; i < n; ++i) {
              const uint32_t* acc = &sums[size_t(i) * 5];
              uint32_t c = acc[4], half = c / 2;
              // Adding half the count rounds to nearest: a sum of 5 over 2 pixels gives 3 where
              // plain division would give 2.
              out[i] = ((acc[0] + half) / c) | (((acc[1] + half) / c) << 8) | (((acc[2] + half) / c) << 16) |
                       (((acc[3] + half) / c) << 24);
            }
          // Applied to the combined value, so one that is not fully black takes the background
          // colour.
          if (monoToColor)
            for (LONG i = 0; i < n; ++i) out[i] = (out[i] & 0xFFFFFF) ? bkRgb : textRgb;
          else if (colorToMono)
            for (LONG i = 0; i < n; ++i) out[i] = (out[i] & 0xFFFFFF) == srcBk ? 0xFFFFFF : 0;
          if (transparent) {
            uint32_t key = FromColorRef(*transparent);
            // The key is compared after combining and recolouring, so a key-coloured pixel blended
            // with others no longer counts as transparent. Zero in the mask keeps the destination.
            for (LONG i = 0; i < n; ++i) smask[size_t(i)] = (out[i] & 0xFFFFFF) != key;
          }
          S = out;
        } else if (identityX && s->bpp == 32 && !colorToMono && !transparent) {
          // The source row is used where it lies, since nothing here has to change it or derive a
          // mask from it.
          S = reinterpret_cast<const uint32_t*>(s->Row(srcY)) + first;
        } else {
          uint32_t* out = b.s.data();
          if (identityX) {
            s->ReadRow(first, srcY, n, out);
          } else {
            // A mirrored map runs backwards, so either end may be the lowest column. The span
            // between them is read once and the pixels are then picked from it.
            LONG lo = std::min(first, map[n - 1]);
            LONG hi = std::max(first, map[n - 1]);
            s->ReadRow(lo, srcY, hi - lo + 1, srow.data());
            for (LONG i = 0; i < n; ++i) out[i] = srow[size_t(map[i] - lo)];
          }
          if (monoToColor)
            for (LONG i = 0; i < n; ++i) out[i] = (out[i] & 0xFFFFFF) ? bkRgb : textRgb;
          else if (colorToMono)
            for (LONG i = 0; i < n; ++i) out[i] = (out[i] & 0xFFFFFF) == srcBk ? 0xFFFFFF : 0;
          if (transparent) {
            uint32_t key = FromColorRef(*transparent);
            for (LONG i = 0; i < n; ++i) smask[size_t(i)] = (out[i] & 0xFFFFFF) != key;
          }
          S = out;
        }
      }
      // The source row and its mask both start at r.left, the same pixel as entry 0 of the
      // destination row.
      RunRow(dst, r.left, yy, n, code, pat.empty ? nullptr : &pat, S, transparent ? smask.data() : nullptr, b);
    }
  });
  return true;
}

}  // namespace platgdi
