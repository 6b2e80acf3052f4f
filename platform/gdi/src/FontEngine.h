// Realised fonts: a FreeType face at one pixel size, its metrics, and a cache
// of rendered glyphs. Faces are found through fontconfig by the font mapping.
#pragma once

#include <array>
#include <atomic>
#include <string>
#include <unordered_map>
#include <vector>

#include "GdiInternal.h"

struct _FcConfig;

namespace platgdi {

struct Glyph {
  LONG left = 0;     // from the pen position to the bitmap's left edge
  LONG top = 0;      // from the baseline up to the bitmap's top row
  LONG width = 0;
  LONG height = 0;
  LONG advance = 0;  // whole pixels
  std::vector<uint8_t> coverage;  // width x height, 0..255
};

struct FontInstance {
  void* face = nullptr;  // FT_Face
  std::string family;
  LONG ppem = 0;
  bool synthBold = false;
  bool synthItalic = false;
  bool mono = false;
  bool fixedPitch = false;
  int familyBits = FF_SWISS;
  TEXTMETRICA tm{};
  LONG underlinePos = 0;  // below the baseline
  LONG underlineSize = 1;
  LONG strikePos = 0;     // above the baseline
  std::unordered_map<uint32_t, Glyph> glyphs;
  // Latin-1 glyphs once rendered, read without the engine lock: entries of
  // `glyphs` never move or go while the instance lives.
  static constexpr uint32_t kDirect = 256;
  std::array<std::atomic<const Glyph*>, kDirect> direct{};
};

// The instance for a font object (realised once and shared); null when no
// face can be found. Every call into FontInstance glyphs goes through
// GlyphOf, which serialises FreeType (in RenderGlyph); a glyph already
// rendered of the first 256 code points is found without the lock.
FontInstance* Realise(Font* font);
const Glyph& RenderGlyph(FontInstance* fi, uint32_t codepoint);
inline const Glyph& GlyphOf(FontInstance* fi, uint32_t codepoint) {
  if (codepoint < FontInstance::kDirect)
    if (const Glyph* g = fi->direct[codepoint].load(std::memory_order_acquire)) return *g;
  return RenderGlyph(fi, codepoint);
}
// The fontconfig configuration every lookup uses: loaded once, destroyed at
// exit (the implicit default configuration never is).
::_FcConfig* FontConfig();
// Maps a Windows face name to the family fontconfig is asked for.
std::string MapFaceName(const char* face, BYTE pitchAndFamily);
// Decodes UTF-8; bad bytes become U+FFFD.
std::u32string DecodeUtf8(const char* text, size_t bytes, std::vector<size_t>* byteEnds = nullptr);

}  // namespace platgdi
