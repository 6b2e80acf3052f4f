#pragma once

#include "zkbase/ColorSpace.h"
#include "zkbase/PointerList.h"

// One output format a video pin may offer.
struct ZKBASE_API SColorPreference {
    EColorFormat mFormat;
    bool mTopDown;     // offered with a negative bitmap height, top row first
    bool mVideoInfo2;  // offered with the extended video-info header
};

// Which output formats a video pin offers, and in which order, for media
// type negotiation. Static only; the lists are filled once and read-only
// afterwards. The lists hold pointers into sColorPreference.
class ZKBASE_API UColorPreference {
public:
    UColorPreference() = delete;

    static SColorPreference sColorPreference[40];
    static CPointerList sForRgb555, sForRgb565, sForRgb24, sForRgba32, sForRgb32;
    static CPointerList sForAyuv, sForUyvy, sForY411, sForY211, sForYuy2, sForYvyu;
    static CPointerList sForIf09, sForIyuv, sForYv12, sForYvu9;
    static CPointerList sForQuickTime, sForScreenCapture, sForScreenCapture24, sForScreenCapture32;
    static bool sInitialized;

    // Fills the lists once; true.
    static bool Initialize();

    // The index-th candidate output format; false (outputs untouched) when
    // there is none. The input matters only when wanted is kColorNone.
    static bool GetPreferedColor(EColorFormat wanted, EColorFormat input, int index, EColorFormat& format,
                                 bool& topDown, bool& videoInfo2);
    static bool GetQuickTimePreferedColor(EColorFormat wanted, EColorFormat input, int index,
                                          EColorFormat& format, bool& topDown, bool& videoInfo2);
    static bool GetScreenCapturePreferedColor(int index, EColorFormat& format, bool& topDown, bool& videoInfo2);
};
