/*
 * Turns a font's LOGFONTA into a FreeType face at one pixel size, with its metrics, and renders
 * glyph coverage from it on demand. Realise maps the face name, asks fontconfig for a file through
 * Resolve, lets Build open and measure it, and caches the result for fonts with the same key.
 * RenderGlyph then fills the glyph cache of that instance. One mutex covers both functions, since
 * they share the FreeType library and the caches; DecodeUtf8 stands apart and touches no shared
 * state.
 */
#include "FontEngine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace platgdi {

namespace {

std::mutex& EngineLock() {
  static std::mutex m;
  return m;
}

FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

struct ConfigHolder {
  ConfigHolder() : config(FcInitLoadConfigAndFonts()) {}
  ~ConfigHolder() {
    if (config) FcConfigDestroy(config);
    config = nullptr;
  }
  FcConfig* config;
};

bool EqualNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return *a == *b;
}

struct Resolved {
  std::string file;
  int index = 0;
  std::string family;
  bool bold = false;    // the face itself is bold
  bool italic = false;  // the face itself slants
  bool fixed = false;
};

// Fontconfig returns its closest match, which may be another family or lack the requested style,
// so the result records what the face really has and Build can synthesise the rest.
bool Resolve(const std::string& family, bool bold, bool italic, Resolved* out) {
  FcPattern* pat = FcPatternCreate();
  if (!pat) return false;
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(FontConfig(), pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(FontConfig(), pat, &result);
  FcPatternDestroy(pat);
  if (!match) return false;
  FcChar8* file = nullptr;
  FcChar8* fam = nullptr;
  int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, spacing = FC_PROPORTIONAL;
  bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
  if (ok) {
    // The strings belong to the match pattern, so they are copied before it is destroyed.
    out->file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    FcPatternGetInteger(match, FC_SPACING, 0, &spacing);
    if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch) out->family = reinterpret_cast<const char*>(fam);
    out->index = index;
    out->bold = weight >= FC_WEIGHT_DEMIBOLD;
    out->italic = slant != FC_SLANT_ROMAN;
    out->fixed = spacing == FC_MONO || spacing == FC_CHARCELL;
  }
  FcPatternDestroy(match);
  return ok;
}

LONG Scale(long units, LONG ppem, long upem) { return LONG(std::lround(double(units) * ppem / double(upem))); }

FontInstance* Build(const Resolved& r, const LOGFONTA& lf, bool wantBold, bool wantItalic) {
  FT_Face face = nullptr;
  if (!Library() || FT_New_Face(Library(), r.file.c_str(), r.index, &face) != 0) return nullptr;
  FontInstance* fi = new (std::nothrow) FontInstance();
  if (!fi) {
    FT_Done_Face(face);
    return nullptr;
  }
  long upem = face->units_per_EM ? face->units_per_EM : 2048;
  long winAscent = face->ascender, winDescent = -face->descender, lineGap = 0;
  long avgWidth = 0;
  TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // FreeType marks an absent OS/2 table with version 0xFFFF. Then, or when both values are zero,
  // the ascender and descender above stay in use.
  if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
    winAscent = os2->usWinAscent;
    winDescent = os2->usWinDescent;
    avgWidth = os2->xAvgCharWidth;
  }
  TT_HoriHeader* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  // The Windows ascent and descent may already include part of the gap, so their excess over the
  // hhea height is taken off: gap 100, 2400 against 2350, leaves 50.
  if (hhea) lineGap = std::max<long>(0, hhea->Line_Gap - ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender)));
  // A positive height is the cell height, a negative one the em height.
  int64_t h = lf.lfHeight == 0 ? 16 : lf.lfHeight;
  double cell = double(std::max<long>(1, winAscent + winDescent));
  // With 2048 units per em and a cell of 2384 units, height 16 gives 16 * 2048 / 2384, rounded to
  // an em of 14 pixels. The 64-bit type lets the lowest 32-bit height be negated without overflow.
  int64_t em = h < 0 ? -h : std::max<int64_t>(1, std::llround(double(h) * double(upem) / cell));
  LONG ppem = LONG(std::min<int64_t>(em, 2048));
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem));
  fi->face = face;
  fi->family = r.family;
  fi->ppem = ppem;
  fi->synthBold = wantBold && !r.bold;
  fi->synthItalic = wantItalic && !r.italic;
  fi->mono = lf.lfQuality == NONANTIALIASED_QUALITY;
  fi->fixedPitch = r.fixed;
  fi->familyBits = r.fixed ? FF_MODERN : FF_SWISS;

  TEXTMETRICA& tm = fi->tm;
  tm.tmAscent = Scale(winAscent, ppem, upem);
  tm.tmDescent = Scale(winDescent, ppem, upem);
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - ppem);
  tm.tmExternalLeading = Scale(lineGap, ppem, upem);
  tm.tmAveCharWidth = avgWidth ? std::max<LONG>(1, Scale(avgWidth, ppem, upem)) : std::max<LONG>(1, ppem / 2);
  tm.tmMaxCharWidth = Scale(face->max_advance_width, ppem, upem);
  if (fi->synthBold) {
    tm.tmAveCharWidth += 1;
    tm.tmMaxCharWidth += 1;
  }
  tm.tmWeight = wantBold ? std::max<LONG>(lf.lfWeight, FW_BOLD) : (lf.lfWeight ? lf.lfWeight : FW_NORMAL);
  tm.tmOverhang = 0;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmFirstChar = 30;
  tm.tmLastChar = 255;
  tm.tmDefaultChar = 31;
  tm.tmBreakChar = 32;
  tm.tmItalic = lf.lfItalic ? 1 : 0;
  tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
  tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
  // The TMPF_FIXED_PITCH bit set means a variable-pitch font.
  tm.tmPitchAndFamily = BYTE((r.fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE | fi->familyBits);
  tm.tmCharSet = ANSI_CHARSET;
  fi->underlinePos = std::max<LONG>(1, Scale(-face->underline_position, ppem, upem));
  fi->underlineSize = std::max<LONG>(1, Scale(face->underline_thickness, ppem, upem));
  fi->strikePos = std::max<LONG>(1, tm.tmAscent / 3);
  return fi;
}

}  // namespace

FcConfig* FontConfig() {
  static ConfigHolder holder;
  return holder.config;
}

std::string MapFaceName(const char* face, BYTE pitchAndFamily) {
  static const char* const kSans[] = {"MS Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "Tahoma", "Arial",
                                      "System", "Microsoft Sans Serif", "Helv"};
  static const char* const kMono[] = {"Courier New", "Courier", "Fixedsys", "Terminal"};
  // The low two bits hold the pitch and the high four the family, so 0x31 (FIXED_PITCH |
  // FF_MODERN) selects the monospaced face.
  if (!face || !*face) return (pitchAndFamily & 3) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN ? "DejaVu Sans Mono" : "DejaVu Sans";
  for (const char* n : kSans)
    if (EqualNoCase(face, n)) return "DejaVu Sans";
  for (const char* n : kMono)
    if (EqualNoCase(face, n)) return "DejaVu Sans Mono";
  return face;
}

FontInstance* Realise(Font* font) {
  if (!font) return nullptr;
  // Pairs with the release store below, so a thread that sees the pointer also sees the finished
  // instance.
  if (FontInstance* fi = font->instance.load(std::memory_order_acquire)) return fi;
  std::lock_guard<std::mutex> lock(EngineLock());
  if (FontInstance* fi = font->instance.load(std::memory_order_relaxed)) return fi;
  const LOGFONTA& lf = font->log;
  bool bold = lf.lfWeight >= FW_SEMIBOLD;
  bool italic = lf.lfItalic != 0;
  std::string family = MapFaceName(lf.lfFaceName, lf.lfPitchAndFamily);
  using Key = std::tuple<std::string, bool, bool, LONG, bool>;
  // These maps are never deleted, so instance pointers held by fonts stay valid even during static
  // destruction.
  static std::map<Key, FontInstance*>* cache = new std::map<Key, FontInstance*>();
  static std::map<std::tuple<std::string, bool, bool>, Resolved>* resolved =
      new std::map<std::tuple<std::string, bool, bool>, Resolved>();
  auto rk = std::make_tuple(family, bold, italic);
  auto rit = resolved->find(rk);
  if (rit == resolved->end()) {
    Resolved r;
    if (!Resolve(family, bold, italic, &r) && !Resolve("DejaVu Sans", bold, italic, &r)) return nullptr;
    rit = resolved->emplace(rk, r).first;
  }
  // Keyed by file and index rather than by name, so names that resolve to one face can share an
  // instance. Heights are compared as given: 0 and 16 get separate entries though both mean 16.
  Key key{rit->second.file + "#" + std::to_string(rit->second.index), bold, italic, lf.lfHeight,
          lf.lfQuality == NONANTIALIASED_QUALITY};
  auto it = cache->find(key);
  if (it == cache->end()) {
    FontInstance* fi = Build(rit->second, lf, bold, italic);
    if (!fi) return nullptr;
    it = cache->emplace(key, fi).first;
  }
  font->instance.store(it->second, std::memory_order_release);
  return it->second;
}

// A glyph that fails to load or render is stored too and is not tried again.
const Glyph& RenderGlyph(FontInstance* fi, uint32_t cp) {
  std::lock_guard<std::mutex> lock(EngineLock());
  auto it = fi->glyphs.find(cp);
  if (it != fi->glyphs.end()) return it->second;
  Glyph g;
  FT_Face face = static_cast<FT_Face>(fi->face);
  bool control = cp < 0x20 || cp == 0x7F;
  FT_Int32 flags = FT_LOAD_DEFAULT | (fi->mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
  // The shear works on outlines, so embedded bitmaps are refused.
  if (fi->synthItalic) flags |= FT_LOAD_NO_BITMAP;
  if (!control && FT_Load_Char(face, cp, flags) == 0) {
    FT_GlyphSlot slot = face->glyph;
    if (fi->synthItalic && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
      // In 16.16 fixed point 0x366A is about 0.21, so a point 10 pixels above the baseline moves
      // right by about 2.
      FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
      FT_Outline_Transform(&slot->outline, &shear);
    }
    if (fi->synthBold) FT_GlyphSlot_Embolden(slot);
    if (FT_Render_Glyph(slot, fi->mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bm = slot->bitmap;
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
      g.width = LONG(bm.width);
      g.height = LONG(bm.rows);
      g.coverage.resize(size_t(g.width) * size_t(g.height));
      for (LONG y = 0; y < g.height; ++y) {
        const unsigned char* row = bm.buffer + y * bm.pitch;
        for (LONG x = 0; x < g.width; ++x) {
          // Monochrome rows pack eight pixels to a byte, leftmost in the top bit: x = 10 is bit 5
          // of byte 1.
          uint8_t v = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x / 8] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
          g.coverage[size_t(y * g.width + x)] = v;
        }
      }
    }
    // The advance is in 1/64 pixel, and adding 32 rounds to nearest: 480 (7.5 pixels) becomes 8.
    // It is read after emboldening, which can widen it.
    g.advance = LONG((slot->advance.x + 32) >> 6);
  }
  const Glyph& stored = fi->glyphs.emplace(cp, std::move(g)).first->second;
  // Publish only the stored element, once it is complete; the lock-free acquire load in GlyphOf
  // relies on this order.
  if (cp < FontInstance::kDirect) fi->direct[cp].store(&stored, std::memory_order_release);
  return stored;
}

// byteEnds gets, per character, the offset just past its bytes: a two-byte character followed by
// an ASCII one gives 2 and 3.
std::u32string DecodeUtf8(const char* text, size_t n, std::vector<size_t>* byteEnds) {
  std::u32string out;
  out.reserve(n);
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  if (!byteEnds) {
    // A run of ASCII, the usual text, in one go.
    while (i < n && s[i] < 0x80) ++i;
    out.resize(i);
    for (size_t k = 0; k < i; ++k) out[k] = s[k];
  }
  while (i < n) {
    unsigned char c = s[i];
    uint32_t cp = 0xFFFD;
    size_t len = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
    }
    if (len > 1) {
      bool ok = i + len <= n;
      // Keeps the payload bits of the lead byte: 0x1F for length 2, 0x0F for 3, 0x07 for 4.
      uint32_t v = c & (0x7F >> len);
      // Testing ok first keeps a sequence cut off by the end of the text from being read past n.
      for (size_t k = 1; ok && k < len; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) ok = false;
        v = (v << 6) | (s[i + k] & 0x3F);
      }
      static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
      // Rejects overlong forms (C0 80 yields 0, below 0x80), surrogates and values above 0x10FFFF.
      if (ok && v >= kMin[len] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
        cp = v;
      } else {
        // Only the bad lead byte is consumed, so E2 followed by the letter A gives U+FFFD and then
        // A.
        len = 1;
      }
    }
    out.push_back(cp);
    i += len;
    if (byteEnds) byteEnds->push_back(i);
  }
  return out;
}

}  // namespace platgdi
