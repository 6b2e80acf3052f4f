// Font objects and the stock fonts.
#include <cstring>
#include <mutex>
#include <new>

#include "GdiInternal.h"

namespace platgdi {

namespace {

// The struct starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the face name
// stays terminated. A negative height is the em size in pixels, a positive one the cell height.
LOGFONTA MakeLog(LONG height, LONG weight, BYTE pitch, const char* face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = ANSI_CHARSET;
  lf.lfPitchAndFamily = pitch;
  std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return lf;
}

}  // namespace

// The table is built under call_once on the first call, whichever index is asked for, so
// concurrent first callers wait and then see the same eight shared objects. An index outside the
// switch yields null.
Font* StockFont(int index) {
  static Font* fonts[8] = {};
  static std::once_flag once;
  std::call_once(once, [] {
    // Positions here must match the numbers in the switch below: entry 1 is what DEFAULT_GUI_FONT
    // returns.
    const LOGFONTA logs[8] = {
        MakeLog(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System"),              // SYSTEM_FONT
        MakeLog(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Shell Dlg"),     // DEFAULT_GUI_FONT
        MakeLog(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"),    // ANSI_VAR_FONT
        MakeLog(-13, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier New"),        // ANSI_FIXED_FONT
        MakeLog(-13, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier New"),        // OEM_FIXED_FONT
        MakeLog(-13, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier New"),        // SYSTEM_FIXED_FONT
        MakeLog(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System"),              // DEVICE_DEFAULT_FONT
        MakeLog(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System"),
    };
    for (int i = 0; i < 8; ++i) {
      Font* f = new Font();
      f->stock = true;
      f->log = logs[i];
      fonts[i] = f;
      Register(f);
    }
  });
  switch (index) {
    case SYSTEM_FONT: return fonts[0];
    case DEFAULT_GUI_FONT: return fonts[1];
    case ANSI_VAR_FONT: return fonts[2];
    case ANSI_FIXED_FONT: return fonts[3];
    case OEM_FIXED_FONT: return fonts[4];
    case SYSTEM_FIXED_FONT: return fonts[5];
    case DEVICE_DEFAULT_FONT: return fonts[6];
    default: return nullptr;
  }
}

}  // namespace platgdi

using namespace platgdi;

extern "C" {

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR face) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // Testing for nonzero before narrowing matters: a flag of 0x100 cast straight to BYTE would
  // become 0.
  lf.lfItalic = BYTE(italic ? 1 : 0);
  lf.lfUnderline = BYTE(underline ? 1 : 0);
  lf.lfStrikeOut = BYTE(strikeOut ? 1 : 0);
  lf.lfCharSet = BYTE(charSet);
  lf.lfOutPrecision = BYTE(outPrecision);
  lf.lfClipPrecision = BYTE(clipPrecision);
  lf.lfQuality = BYTE(quality);
  lf.lfPitchAndFamily = BYTE(pitchAndFamily);
  // A null face leaves the name empty, and MapFaceName then chooses a family from the pitch bits.
  if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectA(&lf);
}

HFONT CreateFontIndirectA(const LOGFONTA* log) {
  if (!log) return nullptr;
  Font* f = new (std::nothrow) Font();
  if (!f) return nullptr;
  f->log = *log;
  // The caller's name may fill the array with no terminator, while MapFaceName reads it as a C
  // string.
  f->log.lfFaceName[LF_FACESIZE - 1] = 0;
  return Register(f);
}
}
