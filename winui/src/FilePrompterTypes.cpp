/*
 * Fills a file prompter with file type filters, for opening and for saving, out of two constant
 * tables. For opening, the list number and media type are turned into one flag, and the rows
 * carrying that flag are added in table order. For saving, the pair of media type and splitter
 * type picks a single row. Nothing is kept between calls, and a null prompter or a request that
 * matches no row adds nothing.
 */
#include "zkwinui/FilePrompterTypes.h"

#include "zkwinui/FilePrompter.h"

namespace {

// The lists a filter belongs to; each list takes its filters in table order.
enum : unsigned {
    kVideoAll = 1,   // list 1
    kVideo = 2,      // list 2, media type 1
    kAudio = 4,      // list 2, media type 2
    kEvery = 8,      // list 2, any other media type
};

// One row of the open table. A filter can stand in several lists at once, so lists holds a union
// of the flags above.
struct SOpenFilter
{
    const char* pattern;
    const char* description;
    unsigned lists;
};

// A pattern whose wording or extensions differ between lists has one row for each version. The
// QuickTime pair reads "MOV/QT" under kVideoAll and kVideo but "MOV" under kEvery; as the two rows
// share no flag, no list shows it twice. Row order is the order the user sees.
constexpr SOpenFilter kOpenFilters[] = {
    {"*.aa", "AA - Audible (*.aa)", kAudio | kEvery},
    {"*.3gp;*.3g2", "3GPP/3GPP2 - Mobile Phone Video (*.3gp;*.3g2)", kVideoAll | kVideo | kEvery},
    {"*.ac3", "AC3 - Dolby Digital (*.ac3)", kAudio | kEvery},
    {"*.aif;*.aifc;*.aiff", "AIFF/AIFC - MacOS AIFF (*.aif;*.aifc;*.aiff)", kAudio | kEvery},
    {"*.asf", "ASF - Advanced Streaming Format (*.asf)", kVideoAll | kVideo | kEvery},
    {"*.au", "AU - Sun Microsystems and NeXT Audio (*.au)", kAudio | kEvery},
    {"*.avi", "AVI - Audio Visual Interleave (*.avi)", kVideoAll | kVideo | kEvery},
    {"*.dat", "DAT - VCD Media File (*.dat)", kVideoAll | kVideo | kEvery},
    {"*.divx", "DIVX - DivX Video (*.divx)", kVideoAll | kVideo | kEvery},
    {"*.dv", "DV - Digital Video (*.dv)", kVideoAll | kVideo | kEvery},
    {"*.flc;*.fli", "FLC/FLI - Autodesk Animator Flic Files (*.flc;*.fli)", kVideoAll},
    {"*.gif", "GIF - Animated GIF (*.gif)", kVideoAll},
    {"*.ivf", "IVF - Intel Video Technology (*.ivf)", kVideoAll | kEvery},
    {"*.mkv", "MKV - Matroska (*.mkv)", kVideoAll | kVideo | kEvery},
    {"*.mov;*.qt", "MOV/QT - QuickTime (*.mov;*.qt)", kVideoAll | kVideo},
    {"*.mov;*.qt", "MOV - QuickTime (*.mov;*.qt)", kEvery},
    {"*.mp3", "MP3 - MPEG Layer-3 Audio(*.mp3)", kAudio | kEvery},
    {"*.mp4", "MP4 - MPEG-4 (*.mp4)", kVideoAll | kVideo | kEvery},
    {"*.mpa;*.mp1;*.mp2", "MPA - MPEG Audio(*.mpa;*.mp1;*mp2)", kAudio | kEvery},
    {"*.mpg;*.mpeg;*.mp1;*.mpe", "MPG - MPEG Video (*.mpg;*.mpeg;*.mp1;*.mp2;*.mpv;*.mpe)", kVideoAll | kEvery},
    {"*.mpg;*.mpeg;*.mp1;*.mpe;*.mpe", "MPG - MPEG Video (*.mpg;*.mpeg;*.mp1;*.mp2;*.mpv;*.mpe;*.mpe)", kVideo},
    {"*.ogg", "OGG - OGG Vorbis (*.ogg)", kAudio | kEvery},
    {"*.ogm", "OGM - OGG Media (*.ogm)", kVideoAll | kVideo | kEvery},
    {"*.ra;*.ram", "RA - RealAudio (*.ra;*.ram)", kAudio | kEvery},
    {"*.rm;*.rmvb;*.rpx;*.smi;*.smil", "RM - RealMedia (*.rm;*.rmvb;*.rpx;*.smi;*.smil)", kVideoAll | kVideo | kEvery},
    {"*.sd2", "SD2 - Sound Designer 2 (*.sd2)", kAudio | kEvery},
    {"*.snd", "SND - Sound File (*.snd)", kAudio | kEvery},
    {"*.vob", "VOB - DVD Media File (*.vob)", kVideo | kEvery},
    {"*.wav", "WAV - Audio for Windows (*.wav)", kAudio | kEvery},
    {"*.wma", "WMA - Windows Media Audio (*.wma)", kAudio | kEvery},
    {"*.wmv", "WMV - Windows Media Video (*.wmv)", kVideoAll | kVideo | kEvery},
    {"*.xvid", "XVID - XviD Video (*.xvid)", kVideoAll | kVideo | kEvery},
};

// One row of the save table; mediaType and splitterType together are the key.
struct SSaveFilter
{
    LONG mediaType;
    LONG splitterType;
    const char* pattern;
    const char* description;
};

// The splitter type alone does not decide the filter: (1, 4) gives *.wmv while (2, 4) gives *.wma.
// No pair occurs twice.
constexpr SSaveFilter kSaveFilters[] = {
    {1, 1, "*.avi", "Audio Visual Interleave (*.avi)"},
    {1, 2, "*.mpg", "MPEG Video (*.mpg)"},
    {1, 3, "*.mpg", "MPEG Video (*.mpg)"},
    {1, 4, "*.wmv", "Windows Media Video (*.wmv)"},
    {1, 15, "*.dv", "Digital video (*.dv)"},
    {1, 1000, "*.ogm", "OGG Media (*.ogm)"},
    {1, 2000, "*.divx", "DivX Video (*.divx)"},
    {1, 2001, "*.xvid", "XviD Video (*.xvid)"},
    {2, 1, "*.avi", "Audio Visual Interleave (*.avi)"},
    {2, 2, "*.mp3", "MPEG Layer-3 Audio(*.mp3)"},
    {2, 4, "*.wma", "Windows Media Audio (*.wma)"},
    {2, 5, "*.wav", "Audio for Windows (*.wav)"},
    {2, 1000, "*.ogg", "OGG Vorbis (*.ogg)"},
};

} // namespace

void UFilePrompterTypes::FillOpenPrompter(CFilePrompter* prompter, LONG mediaType, LONG list)
{
    if (!prompter)
        return;
    unsigned wanted = 0;
    // The media type counts for list 2 alone. There 1 gives kVideo, 2 gives kAudio and another
    // value, such as 0, gives kEvery. A list number other than 1 or 2 leaves the prompter as it
    // was.
    if (list == 1)
        wanted = kVideoAll;
    else if (list == 2)
        wanted = mediaType == 1 ? kVideo : (mediaType == 2 ? kAudio : kEvery);
    else
        return;
    // For list 2 with media type 2, wanted is 4: the *.aa row holds 4 + 8 = 12 and is added, while
    // the *.avi row holds 1 + 2 + 8 = 11, shares no bit with 4 and is skipped.
    for (const SOpenFilter& filter : kOpenFilters)
        if (filter.lists & wanted)
            prompter->AddFilter(filter.pattern, filter.description);
}

void UFilePrompterTypes::FillSavePrompter(CFilePrompter* prompter, LONG mediaType, LONG splitterType)
{
    if (!prompter)
        return;
    for (const SSaveFilter& filter : kSaveFilters) {
        if (filter.mediaType == mediaType && filter.splitterType == splitterType) {
            prompter->AddFilter(filter.pattern, filter.description);
            // The pairs are unique, so the search can end at the first match.
            return;
        }
    }
}
