// One font of a font combo: the font as enumerated and its type flags
// (RASTER_FONTTYPE, DEVICE_FONTTYPE, TRUETYPE_FONTTYPE).
#pragma once

#include "zkwinui/ZkWinuiExport.h"

#include "plat/afx.h"

class ZKWINUI_API CFontEntry {
public:
    CFontEntry(ENUMLOGFONTEX& font, unsigned long type);
    CFontEntry(const CFontEntry&) = default;
    CFontEntry& operator=(const CFontEntry&) = default;
    virtual ~CFontEntry();

    LOGFONT* GetFontInfo() { return &mFont.elfLogFont; }
    // "Face (Script)", e.g. "Arial (Western)".
    CString GetFontName() const;
    unsigned long GetFontType() const { return mFontType; }

private:
    ENUMLOGFONTEX mFont;
    unsigned long mFontType;
};
