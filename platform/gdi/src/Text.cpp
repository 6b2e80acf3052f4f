// Text output and measurement: TextOut, ExtTextOut, DrawText, extents,
// metrics and font enumeration.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "FontEngine.h"

namespace platgdi {

namespace {

using Glyphs = std::vector<const Glyph*>;

// Pen positions of every character from the run's start; pos[n] is the width.
// With `glyphs` (and a font), each character's glyph is kept there too, so
// that drawing looks none up again.
std::vector<LONG> Positions(FontInstance* fi, const std::u32string& text, int extra, const std::vector<LONG>* dx,
                            LONG tabWidth, Glyphs* glyphs = nullptr) {
  // One entry more than there are characters, so the width of character i is pos[i + 1] - pos[i],
  // even for the last one, and an empty run still has pos.back() == 0.
  std::vector<LONG> pos(text.size() + 1, 0);
  if (glyphs) glyphs->assign(text.size(), nullptr);
  LONG x = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    pos[i] = x;
    // The glyph is looked up only when it is needed, either because the caller keeps glyphs or
    // because the advance comes from the font. Explicit widths and expanded tabs need no lookup,
    // and without a font the pointer stays null and the character counts as zero wide. The kept
    // pointers are borrowed, so they have to outlive the drawing of the run.
    const Glyph* g = fi && (glyphs || (!dx && (text[i] != U'\t' || tabWidth <= 0))) ? &GlyphOf(fi, text[i]) : nullptr;
    if (glyphs) (*glyphs)[i] = g;
    if (dx) {
      // Caller widths replace the advance entirely, so `extra` is not added to them.
      x += (*dx)[i];
    } else if (text[i] == U'\t' && tabWidth > 0) {
      // A tab moves to the next stop strictly beyond x. With tabWidth 40, x = 45 goes to 80, and x
      // = 40, already on a stop, also goes to 80. Stops count from the run's start, which is why a
      // line has to be measured from its beginning.
      x = (x / tabWidth + 1) * tabWidth;
    } else {
      x += (g ? g->advance : 0) + extra;
    }
  }
  pos[text.size()] = x;
  return pos;
}

// Mixes one colour channel at a time in proportion to coverage a (0 to 255) and keeps the pixel's
// top byte. Adding 127 before dividing rounds to nearest: white over black at a = 128 gives (255 *
// 128 + 127) / 255 = 128.
inline void BlendPixel(uint32_t* d, uint32_t color, unsigned a) {
  uint32_t v = *d;
  unsigned r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
  unsigned cr = (color >> 16) & 0xFF, cg = (color >> 8) & 0xFF, cb = color & 0xFF;
  r = (cr * a + r * (255 - a) + 127) / 255;
  g = (cg * a + g * (255 - a) + 127) / 255;
  b = (cb * a + b * (255 - a) + 127) / 255;
  *d = (v & 0xFF000000) | (r << 16) | (g << 8) | b;
}

// Blends w x h coverage values into 32-bit pixels; rows are `step` bytes
// apart. Everything comes by value, so the stores cannot alias the colour or
// the counts and the loop keeps them in registers.
inline __attribute__((always_inline)) void BlendBox32(BYTE* first, ptrdiff_t step, const uint8_t* __restrict cov, size_t pitch, LONG w, LONG h,
                uint32_t color) {
  for (LONG y = 0; y < h; ++y, first += step, cov += pitch) {
    uint32_t* __restrict row = reinterpret_cast<uint32_t*>(first);
    for (LONG x = 0; x < w; ++x) {
      // Full coverage is stored without mixing and zero coverage leaves the pixel untouched. The
      // store ORs `color` into the kept top byte, so `color` must have its own top byte clear.
      unsigned a = cov[x];
      if (a == 255)
        row[x] = (row[x] & 0xFF000000) | color;
      else if (a)
        BlendPixel(&row[x], color, a);
    }
  }
}

// Where glyphs go: the surface, and the DC's clip as one rectangle when it
// is one (the usual case), else the region.
struct GlyphTarget {
  // The surface and the region are borrowed from the DC, so a target is good for one run and must
  // not be kept across a change of the DC's clip or bitmap.
  Surface* s;
  const RegionData* region;
  // When true, `limit` alone decides what is visible. When false, `limit` holds just the run's
  // clip and the region still has to be walked.
  bool simple;
  RECT limit;  // the rectangle glyphs are cut to: the run's clip, and the DC's when it is one rectangle
};

// Rectangles that do not meet give left >= right or top >= bottom, so callers must test for that
// before using the result.
RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// Reduces the DC's clip to a single rectangle where possible, once per run, so that each glyph
// then needs just one intersection.
GlyphTarget TargetOf(Dc* dc, const RECT* clip) {
  // Stands for "no clip": bounds this far out leave ordinary coordinates uncut, and 2^30 still
  // fits a 32-bit LONG.
  constexpr LONG kFar = LONG(1) << 30;
  GlyphTarget t{dc->Target(), &dc->Clip(), false, clip ? *clip : RECT{-kFar, -kFar, kFar, kFar}};
  const auto& bands = t.region->Bands();
  // An empty clip becomes an empty limit, so DrawGlyph drops every glyph before touching the
  // surface.
  if (bands.empty()) {
    t.simple = true;
    t.limit = RECT{0, 0, 0, 0};
  } else if (bands.size() == 1 && bands[0].spans.size() == 1) {
    // One band with one span is exactly a rectangle, so it can be folded into the limit and the
    // region is not consulted again.
    t.simple = true;
    t.limit = Intersect(t.limit, RECT{bands[0].spans[0].x1, bands[0].y1, bands[0].spans[0].x2, bands[0].y2});
  }
  return t;
}

// Glyphs cut by a complex clip, or on surfaces of other depths.
void DrawGlyphSlow(const GlyphTarget& t, const Glyph& g, LONG left, LONG top, const RECT& area, uint32_t color) {
  Surface* s = t.s;
  // One-bit surfaces cannot hold blended colours, so coverage is thresholded: 128 and above sets
  // the pixel, less leaves it alone.
  const bool mono = s->bpp == 1;
  const uint8_t* coverage = g.coverage.data();
  const size_t pitch = size_t(g.width);
  // Draws the part of the glyph inside r. `left` and `top` are the glyph's uncut corner, so
  // subtracting them from a pixel position gives its place in the coverage array; r must therefore
  // lie within the glyph's box.
  auto draw = [&](const RECT& r) {
    if (s->bpp == 32) {
      // Rows of a bottom-up surface lie in reverse order in memory, so going one row down the
      // picture means going back by one stride.
      const ptrdiff_t step = s->topDown ? ptrdiff_t(s->stride) : -ptrdiff_t(s->stride);
      BlendBox32(s->Row(r.top) + size_t(r.left) * 4, step, coverage + size_t(r.top - top) * pitch + (r.left - left),
                 pitch, r.right - r.left, r.bottom - r.top, color);
      return;
    }
    for (LONG y = r.top; y < r.bottom; ++y) {
      const uint8_t* cov = coverage + size_t(y - top) * pitch;
      for (LONG x = r.left; x < r.right; ++x) {
        unsigned a = cov[x - left];
        if (!a || (mono && a < 128)) continue;
        // Other depths go through Get and Put, which lets BlendPixel work on a local copy whatever
        // the pixel layout is. The old value matters just for partial coverage.
        uint32_t v = s->Get(x, y);
        if (mono || a == 255)
          v = color;
        else
          BlendPixel(&v, color, a);
        s->Put(x, y, v);
      }
    }
  };
  // A complex clip calls `draw` for the pieces of the region inside `area`, so one glyph may be
  // drawn in several parts.
  if (t.simple)
    draw(area);
  else
    t.region->ForEachRectIn(area, draw);
}

inline void DrawGlyph(const GlyphTarget& t, const Glyph& g, LONG penX, LONG baseline, uint32_t color) {
  // Surface y grows downwards while g.top counts upwards from the baseline: with baseline 20 and
  // g.top 12 the first row is 8.
  const LONG left = penX + g.left, top = baseline - g.top;
  // A glyph 8 wide at left = -3 with the limit starting at 0 keeps columns 0 to 4, and the
  // coverage pointer below then starts at column 3.
  const RECT area = Intersect(RECT{left, top, left + g.width, top + g.height}, t.limit);
  if (area.left >= area.right || area.top >= area.bottom) return;
  const Surface* s = t.s;
  // The direct path needs both a one-rectangle clip and 32-bit pixels; it is the same blend as in
  // DrawGlyphSlow without the region walk.
  if (!t.simple || s->bpp != 32) {
    DrawGlyphSlow(t, g, left, top, area, color);
    return;
  }
  const ptrdiff_t step = s->topDown ? ptrdiff_t(s->stride) : -ptrdiff_t(s->stride);
  const size_t pitch = size_t(g.width);
  BlendBox32(s->Row(area.top) + size_t(area.left) * 4, step,
             g.coverage.data() + size_t(area.top - top) * pitch + (area.left - left), pitch, area.right - area.left,
             area.bottom - area.top, color);
}

// Both r and clip are in surface coordinates, while `color` is still a COLORREF and is converted
// here. The DC's own clip is not applied here, as the DC is handed on to PaintRect.
void FillSurface(Dc* dc, RECT r, COLORREF color, const RECT* clip) {
  if (clip) {
    r.left = std::max(r.left, clip->left);
    r.top = std::max(r.top, clip->top);
    r.right = std::min(r.right, clip->right);
    r.bottom = std::min(r.bottom, clip->bottom);
  }
  PaintRect(dc, r, SolidPattern(FromColorRef(color)), 0xF0);
}

// Draws a run whose pen starts at (x, baseline) in surface coordinates.
// `glyphs` holds the glyph of each character (from Positions).
void RenderRun(Dc* dc, FontInstance* fi, LONG x, LONG baseline, const std::u32string& text,
               const std::vector<LONG>& pos, const Glyphs& glyphs, const std::vector<bool>* underlined, bool draw,
               const RECT* clip) {
  // Converted once for the glyphs; the lines below pass the COLORREF instead, because FillSurface
  // does its own conversion.
  uint32_t color = FromColorRef(dc->st.textColor);
  // With `draw` false the glyphs are left out but the underline and strikeout bars still appear,
  // which is how DT_PREFIXONLY shows just the marks.
  if (draw && dc->Target()) {
    const GlyphTarget target = TargetOf(dc, clip);
    // Control characters, such as a tab, take up their width in `pos` but show no glyph.
    for (size_t i = 0; i < text.size() && i < glyphs.size(); ++i)
      if (text[i] >= 0x20 && glyphs[i]) DrawGlyph(target, *glyphs[i], x + pos[i], baseline, color);
  }
  // Centres the bar on the font's underline position: baseline 20, underlinePos 3 and
  // underlineSize 2 give rows 22 and 23.
  LONG uy = baseline + fi->underlinePos - fi->underlineSize / 2;
  const LOGFONTA& lf = dc->st.font->log;
  // These attributes are read from the DC's font and not from the instance, since an instance can
  // serve fonts that differ in them. The bar spans the whole width, spaces included.
  if (lf.lfUnderline)
    FillSurface(dc, RECT{x, uy, x + pos.back(), uy + fi->underlineSize}, dc->st.textColor, clip);
  if (lf.lfStrikeOut)
    FillSurface(dc, RECT{x, baseline - fi->strikePos, x + pos.back(), baseline - fi->strikePos + fi->underlineSize},
                dc->st.textColor, clip);
  // Marks are drawn one character at a time, from its pen position to the next one, so
  // neighbouring marked characters join without a gap.
  if (underlined)
    for (size_t i = 0; i < text.size() && i < underlined->size(); ++i)
      if ((*underlined)[i]) FillSurface(dc, RECT{x + pos[i], uy, x + pos[i + 1], uy + fi->underlineSize}, dc->st.textColor, clip);
}

// Converts two opposite corners and sorts them, so the result is ordered even when the mapping or
// the caller's rectangle has its sides swapped.
RECT ToSurfaceRect(Dc* dc, const RECT& r) {
  POINT a = dc->ToSurface(r.left, r.top), b = dc->ToSurface(r.right, r.bottom);
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// One output line. `text` and `underlined` must stay equally long, and `pos` and `glyphs` are
// valid only until `text` changes, after which Measure has to run again.
struct Line {
  std::u32string text;
  std::vector<bool> underlined;
  std::vector<LONG> pos;
  Glyphs glyphs;
  LONG width() const { return pos.empty() ? 0 : pos.back(); }
};

// Refreshes both the positions and the glyphs, so that RenderRun can draw the line without further
// lookups.
void Measure(FontInstance* fi, Line& l, int extra, LONG tab) {
  l.pos = Positions(fi, l.text, extra, nullptr, tab, &l.glyphs);
}

// Shortens a line with "..." until it fits `width`: at the end (by whole
// words for DT_WORD_ELLIPSIS), or for DT_PATH_ELLIPSIS before the last path
// part, which is kept whole while it fits.
void Ellipsize(FontInstance* fi, Line& l, LONG width, int extra, LONG tab, UINT flags) {
  if (l.width() <= width) return;
  // Tries head + "..." + tail and replaces the line only on success. Every try is measured from
  // the start because a tab's width depends on what precedes it. The dots are never underlined,
  // but the marks of the kept characters move along with them.
  auto fits = [&](const std::u32string& head, const std::vector<bool>& headMarks, const std::u32string& tail,
                  const std::vector<bool>& tailMarks) {
    Line probe;
    probe.text = head + U"..." + tail;
    probe.underlined = headMarks;
    probe.underlined.insert(probe.underlined.end(), 3, false);
    probe.underlined.insert(probe.underlined.end(), tailMarks.begin(), tailMarks.end());
    Measure(fi, probe, extra, tab);
    if (probe.width() > width) return false;
    l = probe;
    return true;
  };
  // For a path the split falls before the last separator: "dir/sub/file" becomes "dir/sub" and
  // "/file", and shortening gives "dir/su.../file". Otherwise, or with no separator, the tail is
  // empty and the dots end the line.
  size_t split = l.text.size();
  if (flags & DT_PATH_ELLIPSIS) {
    size_t p = l.text.find_last_of(U"/\\");
    if (p != std::u32string::npos) split = p;
  }
  std::u32string head = l.text.substr(0, split), tail = l.text.substr(split);
  std::vector<bool> headMarks(l.underlined.begin(), l.underlined.begin() + long(split));
  std::vector<bool> tailMarks(l.underlined.begin() + long(split), l.underlined.end());
  while (!head.empty()) {
    head.pop_back();
    headMarks.pop_back();
    // Whole words are dropped back to a space, which itself stays: "one two three" becomes "one
    // two ...". Path mode takes precedence and shortens the head by single characters.
    if ((flags & DT_WORD_ELLIPSIS) && !(flags & DT_PATH_ELLIPSIS))
      while (!head.empty() && head.back() != U' ') {
        head.pop_back();
        headMarks.pop_back();
      }
    if (fits(head, headMarks, tail, tailMarks)) return;
  }
  // Even "..." and the last part do not fit: the last part is cut at its end.
  std::u32string t = tail;
  // Now the dots go last, so "/file" turns into "/fil...", then "/fi..." and so on, down to the
  // bare dots.
  std::vector<bool> m = tailMarks;
  while (!t.empty()) {
    t.pop_back();
    m.pop_back();
    if (fits(t, m, U"", {})) return;
  }
  // The dots are kept even where they are wider than `width`, so a shortened line is not left
  // blank.
  l.text = U"...";
  l.underlined.assign(3, false);
  Measure(fi, l, extra, tab);
}

// Common path of DrawTextA and DrawTextExA. It decodes the text, strips prefixes, splits and wraps
// lines, measures and shortens them, then either reports the size or draws. Everything up to
// drawing is in logical units; ToSurface is applied per line at the end.
int DrawTextCore(Dc* dc, const char* text, int count, LPRECT rect, UINT format, DRAWTEXTPARAMS* params) {
  if (!rect) return 0;
  FontInstance* fi = Realise(dc->st.font);
  if (!fi) return 0;
  // A negative count means the text ends at its NUL. A null text counts as empty, whatever the
  // count says.
  size_t n = count < 0 ? (text ? std::strlen(text) : 0) : size_t(count);
  if (!text) n = 0;
  UINT flags = format;
  int tabChars = 8;
  // With DT_TABSTOP bits 8 to 15 carry the tab length, so 0x0400 there means 4 characters. Other
  // DT_ flags, DT_NOCLIP and DT_CALCRECT among them, live in the same bits, so these are cleared
  // before `flags` is tested for them.
  if (format & DT_TABSTOP) {
    tabChars = int((format >> 8) & 0xFF);
    flags &= ~0xFF00u;
  }
  if (params && params->iTabLength > 0) tabChars = params->iTabLength;
  // Zero tells Positions not to expand tabs. At least one character is used otherwise, so a tab
  // length of 0 cannot turn expansion off; 8 characters averaging 7 units give stops every 56.
  LONG tab = (flags & DT_EXPANDTABS) ? std::max<LONG>(1, tabChars) * fi->tm.tmAveCharWidth : 0;
  int extra = dc->st.charExtra;
  LONG leftMargin = params ? params->iLeftMargin : 0, rightMargin = params ? params->iRightMargin : 0;

  // Characters, with '&' prefixes turned into underlines.
  std::u32string all = DecodeUtf8(text, n);
  std::u32string chars;
  std::vector<bool> marks;
  // The usual text without '&' is moved over whole, and clearing `all` then makes the loop below
  // do nothing.
  bool prefixes = !(flags & DT_NOPREFIX) && all.find(U'&') != std::u32string::npos;
  if (!prefixes) {
    chars = std::move(all);
    marks.assign(chars.size(), false);
    all.clear();
  }
  for (size_t i = 0; i < all.size(); ++i) {
    // "&File" gives "File" with the F marked, "a&&b" gives "a&b" with no mark, and a lone '&' at
    // the end vanishes. DT_HIDEPREFIX still removes the '&' but leaves the character unmarked.
    if (prefixes && all[i] == U'&') {
      if (i + 1 < all.size() && all[i + 1] == U'&') {
        chars.push_back(U'&');
        marks.push_back(false);
        ++i;
      } else if (i + 1 < all.size()) {
        chars.push_back(all[++i]);
        marks.push_back(!(flags & DT_HIDEPREFIX));
      }
      continue;
    }
    chars.push_back(all[i]);
    marks.push_back(false);
  }

  LONG boxWidth = (rect->right - rect->left) - leftMargin - rightMargin;
  std::vector<Line> lines;
  auto startLine = [&]() -> Line& {
    lines.emplace_back();
    return lines.back();
  };
  // Must be refreshed after each startLine call, since growing the vector can move the lines.
  // There is always at least one line, so empty text still has the height of one.
  Line* cur = &startLine();
  if (chars.find_first_of(U"\r\n") == std::u32string::npos) {
    cur->text = std::move(chars);
    cur->underlined = std::move(marks);
    chars.clear();
  }
  for (size_t i = 0; i < chars.size(); ++i) {
    char32_t c = chars[i];
    if (c == U'\r' || c == U'\n') {
      // On a single line, break characters are dropped and the text continues. Otherwise CR, LF
      // and the pair CR LF each count as one break.
      if (flags & DT_SINGLELINE) continue;
      if (c == U'\r' && i + 1 < chars.size() && chars[i + 1] == U'\n') ++i;
      cur = &startLine();
      continue;
    }
    cur->text.push_back(c);
    cur->underlined.push_back(marks[i]);
  }
  // Each line is cut repeatedly: the remainder is measured afresh, as its tab stops start again at
  // the new line, then the part that fits is split off. Marks are sliced in step with the text.
  if ((flags & DT_WORDBREAK) && !(flags & DT_SINGLELINE)) {
    std::vector<Line> wrapped;
    for (Line& l : lines) {
      size_t start = 0;
      while (true) {
        Line rest;
        rest.text = l.text.substr(start);
        rest.underlined.assign(l.underlined.begin() + long(start), l.underlined.end());
        Measure(fi, rest, extra, tab);
        if (rest.width() <= boxWidth || rest.text.empty()) {
          wrapped.push_back(rest);
          break;
        }
        // The last break opportunity that fits; else the first one.
        size_t cut = std::u32string::npos;
        // A space counts if the text before it fits, even when the space itself sticks out. With
        // 10-unit characters and a box of 70, "aaa bbb ccc" is cut at index 7, giving "aaa bbb".
        // The index k + 1 is valid because `pos` has one extra entry.
        for (size_t k = 1; k < rest.text.size(); ++k) {
          if (rest.text[k] == U' ' && rest.pos[k] <= boxWidth) cut = k;
          if (rest.pos[k + 1] > boxWidth && cut != std::u32string::npos) break;
        }
        if (cut == std::u32string::npos) {
          // DT_EDITCONTROL splits inside a word too long for the box. At least one character is
          // taken even if it does not fit, because a cut of 0 would never advance.
          if (flags & DT_EDITCONTROL) {
            cut = 1;
            while (cut + 1 < rest.text.size() && rest.pos[cut + 1] <= boxWidth) ++cut;
          } else {
            // Without that flag the long word stays whole and sticks out, and the line breaks at
            // the first space after it. With no space left the remainder is the last line.
            cut = rest.text.find(U' ');
            if (cut == std::u32string::npos) {
              wrapped.push_back(rest);
              break;
            }
          }
        }
        Line head;
        head.text = rest.text.substr(0, cut);
        head.underlined.assign(rest.underlined.begin(), rest.underlined.begin() + long(cut));
        // Spaces around the break belong to neither line: they are trimmed here, so that centring
        // and right alignment ignore them, and skipped below before the next line starts.
        while (!head.text.empty() && head.text.back() == U' ') {
          head.text.pop_back();
          head.underlined.pop_back();
        }
        Measure(fi, head, extra, tab);
        wrapped.push_back(head);
        start += cut;
        while (start < l.text.size() && l.text[start] == U' ') ++start;
        if (start >= l.text.size()) break;
      }
    }
    lines.swap(wrapped);
  }
  LONG maxWidth = 0;
  for (Line& l : lines) {
    Measure(fi, l, extra, tab);
    // DT_CALCRECT wants the room the full text needs, so lines are not shortened for it.
    if ((flags & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) && !(flags & DT_CALCRECT))
      Ellipsize(fi, l, boxWidth, extra, tab, flags);
    maxWidth = std::max(maxWidth, l.width());
  }
  LONG lineHeight = fi->tm.tmHeight + ((flags & DT_EXTERNALLEADING) ? fi->tm.tmExternalLeading : 0);
  LONG total = lineHeight * LONG(lines.size());
  if (params) params->uiLengthDrawn = UINT(n);

  // Only the right and bottom edges change, and nothing is drawn. The margins are added back
  // because boxWidth had them taken off.
  if (flags & DT_CALCRECT) {
    rect->right = rect->left + maxWidth + leftMargin + rightMargin;
    rect->bottom = rect->top + total;
    return total;
  }
  LONG y = rect->top;
  bool single = flags & DT_SINGLELINE;
  // Vertical alignment applies to single lines only. For top 10, bottom 40 and a line height of
  // 16, centring gives y = 17, and the value returned at the end is 17 + 16 - 10 = 23, the
  // distance from the top edge to the end of the text.
  if (single && (flags & DT_VCENTER))
    y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
  else if (single && (flags & DT_BOTTOM))
    y = rect->bottom - lineHeight;
  RECT clip = ToSurfaceRect(dc, *rect);
  const RECT* clipPtr = (flags & DT_NOCLIP) ? nullptr : &clip;
  bool onlyPrefix = flags & DT_PREFIXONLY;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    LONG x = rect->left + leftMargin;
    // Centring wins if DT_CENTER and DT_RIGHT are both set. A line wider than the box gets an x
    // left of the margin and relies on the clip.
    if (flags & DT_CENTER)
      x = rect->left + leftMargin + (boxWidth - l.width()) / 2;
    else if (flags & DT_RIGHT)
      x = rect->right - rightMargin - l.width();
    LONG ly = y + LONG(i) * lineHeight;
    POINT p = dc->ToSurface(x, ly);
    // The background is tmHeight high, so external leading between lines stays unpainted. It has
    // to come before the glyphs, which blend with what lies beneath.
    if (dc->st.bkMode == OPAQUE && !onlyPrefix)
      FillSurface(dc, RECT{p.x, p.y, p.x + l.width(), p.y + fi->tm.tmHeight}, dc->st.bkColor, clipPtr);
    // Without prefixes no character is underlined on its own.
    RenderRun(dc, fi, p.x, p.y + fi->tm.tmAscent, l.text, l.pos, l.glyphs, prefixes ? &l.underlined : nullptr,
              !onlyPrefix, clipPtr);
  }
  if (single && (flags & (DT_VCENTER | DT_BOTTOM))) return y + lineHeight - rect->top;
  return total;
}

}  // namespace

}  // namespace platgdi

using namespace platgdi;

extern "C" {

// Coordinates are logical and `count` is in bytes of UTF-8. The order is fixed: rectangle, text
// background, then glyphs and lines, each over the one before.
BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx) {
  Dc* dc = LookupDc(hdc);
  if (!dc || (count && !text)) return FALSE;
  FontInstance* fi = Realise(dc->st.font);
  RECT clip{};
  if (rect) clip = ToSurfaceRect(dc, *rect);
  // Filled before the font is checked, so a call with ETO_OPAQUE and no text works as a plain
  // rectangle fill even when no font can be realised.
  if ((options & ETO_OPAQUE) && rect) FillSurface(dc, clip, dc->st.bkColor, nullptr);
  if (!fi) return count == 0;
  std::vector<size_t> ends;
  std::u32string chars = DecodeUtf8(text, count, &ends);
  std::vector<LONG> widths;
  // `dx` has one entry per byte, while drawing goes by character, so the entries of a character's
  // bytes are summed. A two-byte character with entries 5 and 3 is 8 wide. ends[i] is the byte
  // offset just after character i.
  if (dx) {
    size_t b = 0;
    for (size_t i = 0; i < chars.size(); ++i) {
      LONG w = 0;
      for (; b < ends[i]; ++b) w += dx[b];
      widths.push_back(w);
    }
  }
  Glyphs glyphs;
  std::vector<LONG> pos = Positions(fi, chars, dc->st.charExtra, dx ? &widths : nullptr, 0, &glyphs);
  LONG width = pos.back();
  UINT align = dc->st.textAlign;
  // With TA_UPDATECP the DC's current position replaces the x and y passed in.
  if (align & TA_UPDATECP) {
    x = dc->st.pos.x;
    y = dc->st.pos.y;
  }
  LONG left = x;
  // TA_CENTER contains the TA_RIGHT bit, so it needs the full comparison and must be tested first;
  // TA_BASELINE and TA_BOTTOM below are related in the same way.
  if ((align & TA_CENTER) == TA_CENTER)
    left = x - width / 2;
  else if (align & TA_RIGHT)
    left = x - width;
  LONG top = y;
  if ((align & TA_BASELINE) == TA_BASELINE)
    top = y - fi->tm.tmAscent;
  else if (align & TA_BOTTOM)
    top = y - fi->tm.tmHeight;
  // The position moves to where the next run should join: right for left-aligned text, left for
  // right-aligned, and not at all for centred. y stays as it is.
  if (align & TA_UPDATECP) dc->st.pos.x = ((align & TA_CENTER) == TA_CENTER) ? x : (align & TA_RIGHT) ? x - width : x + width;
  POINT p = dc->ToSurface(left, top);
  const RECT* clipPtr = (options & ETO_CLIPPED) && rect ? &clip : nullptr;
  // With ETO_OPAQUE the caller's rectangle serves as background, so the text's own box is not
  // filled as well.
  if (!(options & ETO_OPAQUE) && dc->st.bkMode == OPAQUE)
    FillSurface(dc, RECT{p.x, p.y, p.x + width, p.y + fi->tm.tmHeight}, dc->st.bkColor, clipPtr);
  RenderRun(dc, fi, p.x, p.y + fi->tm.tmAscent, chars, pos, glyphs, nullptr, true, clipPtr);
  return TRUE;
}

// Negative counts are refused before the cast, which would turn them into huge unsigned lengths.
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count) {
  if (count < 0) return FALSE;
  return ExtTextOutA(hdc, x, y, 0, nullptr, text, UINT(count), nullptr);
}

int DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return 0;
  return DrawTextCore(dc, text, count, rect, format, nullptr);
}

int DrawTextExA(HDC hdc, LPSTR text, int count, LPRECT rect, UINT format, DRAWTEXTPARAMS* params) {
  Dc* dc = LookupDc(hdc);
  // The size is checked before any other field of the structure is used.
  if (!dc || (params && params->cbSize != sizeof(DRAWTEXTPARAMS))) return 0;
  return DrawTextCore(dc, text, count, rect, format, params);
}

// Passes no glyph list to Positions, since only advances matter here. `dx`, if given, needs room
// for `count` entries.
BOOL GetTextExtentExPointA(HDC hdc, LPCSTR text, int count, int maxExtent, LPINT fit, LPINT dx, LPSIZE size) {
  Dc* dc = LookupDc(hdc);
  if (!dc || count < 0 || (count && !text) || !size) return FALSE;
  FontInstance* fi = Realise(dc->st.font);
  if (!fi) return FALSE;
  std::vector<size_t> ends;
  std::u32string chars = DecodeUtf8(text, size_t(count), &ends);
  std::vector<LONG> pos = Positions(fi, chars, dc->st.charExtra, nullptr, 0);
  size->cx = pos.back();
  size->cy = fi->tm.tmHeight;
  // Byte counts, as the ANSI functions count: every byte of a character
  // reports the extent after the whole character.
  int fitted = 0;
  size_t b = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    for (; b < ends[i]; ++b)
      if (dx) dx[b] = pos[i + 1];
    // Keeps the byte offset after the last character that fits, so a multi-byte character is never
    // split. For a one-byte and a two-byte character, each 6 wide, a limit of 8 gives fit = 1 and
    // dx = 6, 12, 12.
    if (pos[i + 1] <= maxExtent) fitted = int(ends[i]);
  }
  if (fit) *fit = fitted;
  return TRUE;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, LPSIZE size) {
  return GetTextExtentExPointA(hdc, text, count, 0, nullptr, nullptr, size);
}

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA metrics) {
  Dc* dc = LookupDc(hdc);
  if (!dc || !metrics) return FALSE;
  FontInstance* fi = Realise(dc->st.font);
  if (!fi) return FALSE;
  *metrics = fi->tm;
  const LOGFONTA& lf = dc->st.font->log;
  // Instances are shared between fonts that draw alike; these come from the font itself.
  if (lf.lfWeight) metrics->tmWeight = lf.lfWeight;
  metrics->tmItalic = lf.lfItalic ? 1 : 0;
  metrics->tmUnderlined = lf.lfUnderline ? 1 : 0;
  metrics->tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  return TRUE;
}

int GetTextFaceA(HDC hdc, int count, LPSTR face) {
  Dc* dc = LookupDc(hdc);
  if (!dc) return 0;
  std::string name = dc->st.font->log.lfFaceName;
  if (name.empty()) {
    FontInstance* fi = Realise(dc->st.font);
    if (fi) name = fi->family;
  }
  // Without a buffer the result is the size needed, terminator included. With one, the name is cut
  // to fit: "Arial" into 4 bytes gives "Ari" and returns 4.
  if (!face) return int(name.size() + 1);
  if (count <= 0) return 0;
  size_t n = std::min(name.size(), size_t(count - 1));
  std::memcpy(face, name.data(), n);
  face[n] = 0;
  return int(n + 1);
}

int GetTextCharset(HDC hdc) {
  return LookupDc(hdc) ? ANSI_CHARSET : DEFAULT_CHARSET;
}

// Collects the matching faces first and calls `proc` afterwards, when the fontconfig objects are
// already freed. The result is the last callback's value, or 1 if there was nothing to report.
int EnumFontFamiliesExA(HDC hdc, LPLOGFONTA font, FONTENUMPROCA proc, LPARAM param, DWORD flags) {
  if (!LookupDc(hdc) || !font || !proc) return 0;
  if (font->lfCharSet != DEFAULT_CHARSET && font->lfCharSet != ANSI_CHARSET) return 1;
  struct Face {
    std::string family, style;
    int weight, slant, spacing;
  };
  std::vector<Face> faces;
  {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    std::string wanted;
    if (font->lfFaceName[0]) {
      wanted = MapFaceName(font->lfFaceName, 0);
      FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.c_str()));
    }
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_WEIGHT, FC_SLANT, FC_SPACING, nullptr);
    FcFontSet* set = FcFontList(FontConfig(), pat, os);
    if (set) {
      for (int i = 0; i < set->nfont; ++i) {
        FcChar8* fam = nullptr;
        FcChar8* style = nullptr;
        // These defaults stand wherever the font lacks a property, as a failed lookup leaves its
        // output alone. Only a missing family rules a font out.
        Face f{"", "Regular", FC_WEIGHT_REGULAR, FC_SLANT_ROMAN, FC_PROPORTIONAL};
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &fam) != FcResultMatch) continue;
        f.family = reinterpret_cast<const char*>(fam);
        if (FcPatternGetString(set->fonts[i], FC_STYLE, 0, &style) == FcResultMatch) f.style = reinterpret_cast<const char*>(style);
        FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &f.weight);
        FcPatternGetInteger(set->fonts[i], FC_SLANT, 0, &f.slant);
        FcPatternGetInteger(set->fonts[i], FC_SPACING, 0, &f.spacing);
        // A longer name would be cut in lfFaceName and could not be used to ask for the font
        // again.
        if (f.family.size() >= LF_FACESIZE) continue;
        faces.push_back(f);
      }
      FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
  }
  // Sorting groups families and puts the lightest, most upright face first, which is the one that
  // represents its family when duplicates are dropped below.
  std::sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) {
    return std::tie(a.family, a.weight, a.slant, a.style) < std::tie(b.family, b.weight, b.slant, b.style);
  });
  // A named family is listed style by style; without a name each family is reported once.
  bool perStyle = font->lfFaceName[0] != 0;
  std::set<std::string> seen;
  int last = 1;
  for (const Face& f : faces) {
    std::string key = perStyle ? f.family + "/" + f.style : f.family;
    if (!seen.insert(key).second) continue;
    // Zeroed first, so the strncpy calls, which leave the last byte alone, always end in a NUL.
    ENUMLOGFONTEXA elf{};
    LOGFONTA& lf = elf.elfLogFont;
    lf.lfHeight = -12;
    lf.lfWeight = f.weight >= FC_WEIGHT_BOLD ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = f.slant != FC_SLANT_ROMAN;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    bool fixed = f.spacing == FC_MONO || f.spacing == FC_CHARCELL;
    lf.lfPitchAndFamily = BYTE((fixed ? FIXED_PITCH : VARIABLE_PITCH) | (fixed ? FF_MODERN : FF_SWISS));
    // Reports the name that was asked for, even where MapFaceName led to another family, so the
    // caller recognises its own request.
    std::string name = perStyle ? std::string(font->lfFaceName) : f.family;
    std::strncpy(lf.lfFaceName, name.c_str(), LF_FACESIZE - 1);
    std::string full = perStyle ? name + " " + f.style : name;
    std::strncpy(reinterpret_cast<char*>(elf.elfFullName), full.c_str(), sizeof(elf.elfFullName) - 1);
    std::strncpy(reinterpret_cast<char*>(elf.elfStyle), f.style.c_str(), sizeof(elf.elfStyle) - 1);
    std::strncpy(reinterpret_cast<char*>(elf.elfScript), "Western", sizeof(elf.elfScript) - 1);
    NEWTEXTMETRICEXA ntm{};
    Font probe;
    probe.log = lf;
    if (FontInstance* fi = Realise(&probe)) {
      // NEWTEXTMETRIC starts with the fields of TEXTMETRIC, so they can be copied as a block. If
      // the face cannot be realised the metrics stay zero and the face is still reported.
      std::memcpy(&ntm.ntmTm, &fi->tm, sizeof(TEXTMETRICA));
      ntm.ntmTm.ntmSizeEM = UINT(fi->ppem);
      ntm.ntmTm.ntmCellHeight = UINT(fi->tm.tmHeight);
      ntm.ntmTm.ntmAvgWidth = UINT(fi->tm.tmAveCharWidth);
    }
    ntm.ntmFontSig.fsCsb[0] = 1;  // Latin 1
    last = proc(&elf.elfLogFont, reinterpret_cast<const TEXTMETRICA*>(&ntm), TRUETYPE_FONTTYPE, param);
    // A zero from the callback stops the listing and becomes the result.
    if (last == 0) break;
  }
  return last;
}
}
