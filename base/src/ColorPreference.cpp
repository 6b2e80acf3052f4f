/*
 * Answers which colour format to offer at a given rank, together with its row order and header
 * kind. Initialize fills lists with pointers into one static table, and the lookup functions pick
 * from them by index; a caller can count up from 0 until false comes back. When one particular
 * format is wanted, GetPreferedColor derives the answer from the index alone, without a list. The
 * lists do not own their entries, so these must not be deleted through them.
 */
#include "zkbase/ColorPreference.h"

#include <initializer_list>

namespace {

// Index of each format's first entry in sColorPreference. RGB formats have
// four entries (bottom-up info2, bottom-up, top-down info2, top-down), YUV
// formats two (top-down info2, top-down).
enum : int {
    kRgb555At = 0,
    kRgb565At = 4,
    kRgb24At = 8,
    kRgba32At = 12,
    kAyuvAt = 16,
    kUyvyAt = 18,
    kYuy2At = 20,
    kYvyuAt = 22,
    kIyuvAt = 24,
    kYv12At = 26,
    kYvu9At = 28,
    kY411At = 30,
    kY211At = 32,
    kIf09At = 34,
    // Stands after the YUV formats, apart from the other RGB ones: 16 + 10 * 2 = 36.
    kRgb32At = 36,
};

// Keeps the table's order, so within one format bottom-up comes before top-down, and info2 before
// the plain header.
void AddRgb(CPointerList& list, int at)
{
    for (int i = 0; i < 4; ++i)
        list.Add(&UColorPreference::sColorPreference[at + i]);
}

void AddYuv(CPointerList& list, int at)
{
    for (int i = 0; i < 2; ++i)
        list.Add(&UColorPreference::sColorPreference[at + i]);
}

// The ten YUV formats in the order the RGB lists name them.
void AddYuvTail(CPointerList& list)
{
    for (int at : {kAyuvAt, kUyvyAt, kYuy2At, kYvyuAt, kIyuvAt, kYv12At, kYvu9At, kY411At, kY211At, kIf09At})
        AddYuv(list, at);
}

// RGBA32, RGB32, RGB24, RGB555, RGB565: the tail of the YUV lists.
void AddRgbTail(CPointerList& list)
{
    for (int at : {kRgba32At, kRgb32At, kRgb24At, kRgb555At, kRgb565At})
        AddRgb(list, at);
}

// Ten YUV formats with two entries and five RGB formats with four make 40. In sForUyvy, index 0 is
// UYVY with info2 and index 20 is the first RGBA32 entry.
void AddYuvList(CPointerList& list, std::initializer_list<int> yuv)
{
    for (int at : yuv)
        AddYuv(list, at);
    AddRgbTail(list);
}

// Here the RGB formats take indexes 0 to 19 and the YUV tail 20 to 39, so index 4 of sForRgb555 is
// the first RGB565 entry and index 20 is AYUV with info2.
void AddRgbList(CPointerList& list, std::initializer_list<int> rgb)
{
    for (int at : rgb)
        AddRgb(list, at);
    AddYuvTail(list);
}

bool Copy(const SColorPreference* entry, EColorFormat& format, bool& topDown, bool& videoInfo2)
{
    if (!entry)
        return false;
    format = entry->mFormat;
    topDown = entry->mTopDown;
    videoInfo2 = entry->mVideoInfo2;
    return true;
}

// An index outside the list gives false and leaves the three outputs untouched, which marks the
// end for a caller that counts upwards.
bool Pick(const CPointerList& list, int index, EColorFormat& format, bool& topDown, bool& videoInfo2)
{
    if (index < 0 || index >= list.GetItemCount())
        return false;
    return Copy(static_cast<const SColorPreference*>(list.GetAt(index)), format, topDown, videoInfo2);
}

}  // namespace

// The flags after the format are top-down and info2, in that order.
#define ZK_RGB4(f) {f, false, true}, {f, false, false}, {f, true, true}, {f, true, false}
#define ZK_YUV2(f) {f, true, true}, {f, true, false}

// The order must match the At constants, since the lists are built from those indexes. For
// example, kYv12At = 26 has to find the info2 entry of YV12, and 27 its plain one. A format added
// in the middle shifts all the constants after it.
SColorPreference UColorPreference::sColorPreference[40] = {
    ZK_RGB4(kColorRgb555), ZK_RGB4(kColorRgb565), ZK_RGB4(kColorRgb24), ZK_RGB4(kColorRgba32),
    ZK_YUV2(kColorAyuv),   ZK_YUV2(kColorUyvy),   ZK_YUV2(kColorYuy2),  ZK_YUV2(kColorYvyu),
    ZK_YUV2(kColorIyuv),   ZK_YUV2(kColorYv12),   ZK_YUV2(kColorYvu9),  ZK_YUV2(kColorY411),
    ZK_YUV2(kColorY211),   ZK_YUV2(kColorIf09),   ZK_RGB4(kColorRgb32),
};

#undef ZK_RGB4
#undef ZK_YUV2

// CPointerList is constant-initialised, so the lists exist before the
// library's start-up fills them, whatever the order of the files.
CPointerList UColorPreference::sForRgb555;
CPointerList UColorPreference::sForRgb565;
CPointerList UColorPreference::sForRgb24;
CPointerList UColorPreference::sForRgba32;
CPointerList UColorPreference::sForRgb32;
CPointerList UColorPreference::sForAyuv;
CPointerList UColorPreference::sForUyvy;
CPointerList UColorPreference::sForY411;
CPointerList UColorPreference::sForY211;
CPointerList UColorPreference::sForYuy2;
CPointerList UColorPreference::sForYvyu;
CPointerList UColorPreference::sForIf09;
CPointerList UColorPreference::sForIyuv;
CPointerList UColorPreference::sForYv12;
CPointerList UColorPreference::sForYvu9;
CPointerList UColorPreference::sForQuickTime;
CPointerList UColorPreference::sForScreenCapture;
CPointerList UColorPreference::sForScreenCapture24;
CPointerList UColorPreference::sForScreenCapture32;
bool UColorPreference::sInitialized = false;

bool UColorPreference::Initialize()
{
    // A second run would append every entry again, so later calls stop here.
    if (sInitialized)
        return true;
    // The format itself comes first in its list, followed by the others in order of preference.
    AddRgbList(sForRgb555, {kRgb555At, kRgb565At, kRgb24At, kRgb32At, kRgba32At});
    AddRgbList(sForRgb565, {kRgb565At, kRgb555At, kRgb24At, kRgb32At, kRgba32At});
    AddRgbList(sForRgb24, {kRgb24At, kRgb32At, kRgba32At, kRgb555At, kRgb565At});
    AddRgbList(sForRgba32, {kRgba32At, kRgb32At, kRgb24At, kRgb555At, kRgb565At});
    AddRgbList(sForRgb32, {kRgb32At, kRgba32At, kRgb24At, kRgb555At, kRgb565At});
    AddYuvList(sForAyuv, {kAyuvAt, kUyvyAt, kYuy2At, kYvyuAt, kIyuvAt, kYv12At, kYvu9At, kY411At, kY211At, kIf09At});
    AddYuvList(sForUyvy, {kUyvyAt, kYuy2At, kYvyuAt, kAyuvAt, kIyuvAt, kYv12At, kYvu9At, kY411At, kY211At, kIf09At});
    AddYuvList(sForYuy2, {kYuy2At, kUyvyAt, kYvyuAt, kAyuvAt, kIyuvAt, kYv12At, kYvu9At, kY411At, kY211At, kIf09At});
    AddYuvList(sForYvyu, {kYvyuAt, kUyvyAt, kYuy2At, kAyuvAt, kIyuvAt, kYv12At, kYvu9At, kY411At, kY211At, kIf09At});
    AddYuvList(sForYv12, {kYv12At, kIyuvAt, kUyvyAt, kYuy2At, kYvyuAt, kAyuvAt, kYvu9At, kY411At, kY211At, kIf09At});
    AddYuvList(sForIyuv, {kIyuvAt, kYv12At, kUyvyAt, kYuy2At, kYvyuAt, kAyuvAt, kYvu9At, kY411At, kY211At, kIf09At});
    // Top-down, plain header: the fourth entry of each RGB format.
    for (int at : {kRgba32At, kRgb32At, kRgb24At, kRgb555At, kRgb565At})
        sForQuickTime.Add(&sColorPreference[at + 3]);
    // Offsets 1 and 3 are the plain-header entries, bottom-up and then top-down. RGB32 gives 37
    // and 39, RGB24 gives 9 and 11, so the ranks run from 0 to 3.
    for (int at : {kRgb32At, kRgb24At}) {
        sForScreenCapture.Add(&sColorPreference[at + 1]);
        sForScreenCapture.Add(&sColorPreference[at + 3]);
    }
    sForScreenCapture24.Add(&sColorPreference[kRgb24At + 1]);
    sForScreenCapture24.Add(&sColorPreference[kRgb24At + 3]);
    sForScreenCapture32.Add(&sColorPreference[kRgb32At + 1]);
    sForScreenCapture32.Add(&sColorPreference[kRgb32At + 3]);
    sInitialized = true;
    return true;
}

// With kColorNone as wanted, the input format selects the list; otherwise input is ignored and
// only variants of the wanted format are offered. The outputs are written only when the result is
// true.
bool UColorPreference::GetPreferedColor(EColorFormat wanted, EColorFormat input, int index, EColorFormat& format,
                                        bool& topDown, bool& videoInfo2)
{
    Initialize();
    if (wanted == kColorNone) {
        const CPointerList* list = nullptr;
        switch (input) {
        // An unknown input falls through to the UYVY list.
        case kColorNone:
        case kColorUyvy: list = &sForUyvy; break;
        case kColorRgb555: list = &sForRgb555; break;
        case kColorRgb565: list = &sForRgb565; break;
        case kColorRgb24: list = &sForRgb24; break;
        case kColorRgba32: list = &sForRgba32; break;
        case kColorRgb32: list = &sForRgb32; break;
        case kColorAyuv: list = &sForAyuv; break;
        case kColorY411: list = &sForY411; break;
        case kColorY211: list = &sForY211; break;
        case kColorYuy2: list = &sForYuy2; break;
        case kColorYvyu: list = &sForYvyu; break;
        case kColorIf09: list = &sForIf09; break;
        case kColorIyuv: list = &sForIyuv; break;
        case kColorYv12: list = &sForYv12; break;
        case kColorYvu9: list = &sForYvu9; break;
        default: return false;
        }
        return Pick(*list, index, format, topDown, videoInfo2);
    }
    // The palette format is in none of the lists. It has two variants, both with the plain header:
    // index 0 bottom-up, index 1 top-down.
    if (wanted == kColorPalette8) {
        if (index < 0 || index > 1)
            return false;
        format = wanted;
        topDown = index == 1;
        videoInfo2 = false;
        return true;
    }
    switch (wanted) {
    case kColorRgb555:
    case kColorRgb565:
    case kColorRgb24:
    case kColorRgba32:
    case kColorRgb32:
        if (index < 0 || index > 3)
            return false;
        format = wanted;
        // Index 0 is bottom-up and 1 top-down, both with info2; 2 and 3 repeat this with the plain
        // header. The table orders its four variants differently, so an index here is not an
        // offset into it.
        topDown = (index & 1) != 0;
        videoInfo2 = index < 2;
        return true;
    default:
        break;
    }
    // Relies on the numeric order of the enum: a YUV format must have a value between kColorAyuv
    // and kColorYvu9 to be accepted.
    if (wanted >= kColorAyuv && wanted <= kColorYvu9) {
        if (index < 0 || index > 1)
            return false;
        format = wanted;
        // YUV is offered top-down only, so the index chooses just the header: 0 for info2, 1 for
        // plain.
        topDown = true;
        videoInfo2 = index == 0;
        return true;
    }
    return false;
}

// The two formats are ignored. Indexes 0 to 4 give the RGB formats, top-down with the plain
// header.
bool UColorPreference::GetQuickTimePreferedColor(EColorFormat, EColorFormat, int index, EColorFormat& format,
                                                 bool& topDown, bool& videoInfo2)
{
    Initialize();
    return Pick(sForQuickTime, index, format, topDown, videoInfo2);
}

// Index 0 is RGB32 bottom-up, 1 RGB32 top-down, 2 and 3 the same for RGB24.
bool UColorPreference::GetScreenCapturePreferedColor(int index, EColorFormat& format, bool& topDown,
                                                     bool& videoInfo2)
{
    Initialize();
    return Pick(sForScreenCapture, index, format, topDown, videoInfo2);
}
