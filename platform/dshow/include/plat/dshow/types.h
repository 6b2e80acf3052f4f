// DirectShow structures with their Windows layouts (64-bit), and reference
// time. The sizes are what files and peers see; each is checked below.
#pragma once

#include "plat/kernel/types.h"
#include "plat/com/unknown.h"
#include "plat/kernel/mmsystem.h"
#include "plat/gdi/types.h"
#include "plat/gdi/objects.h"

// Plain data records that filters, pins and the graph pass to one another, with the constants and
// macros that go with them. AM_MEDIA_TYPE is the centre: its formattype says which structure
// pbFormat points at, often one of the wave or video headers below. Several of those headers are
// only the start of a longer block, so a byte count travels with them. The size checks at the end
// stop the build when a layout shifts.
struct IPin;
struct IBaseFilter;
struct IFilterGraph;

typedef LONGLONG REFERENCE_TIME;
typedef double REFTIME;
typedef LONG_PTR OAEVENT;
typedef LONG_PTR OAHWND;
typedef LONG OAFilterState;

// Automation's true has all bits set, so test a value against OAFALSE; a comparison with TRUE (1)
// fails.
#define OATRUE (-1)
#define OAFALSE (0)

// 100-nanosecond units.
#define UNITS 10000000
// 10,000 units to the millisecond, so 40 ms is 400,000. UNITS is a plain int: 215 * UNITS already
// overflows 32 bits, so widen to REFERENCE_TIME before multiplying.
#define MILLISECONDS (UNITS / 1000)
#define MAX_TIME 0x7FFFFFFFFFFFFFFFLL

// A plain assignment copies only the pointers, leaving two structures with the same format block
// and the same pUnk. An independent copy needs its own block and its own reference.
struct AM_MEDIA_TYPE {
    GUID majortype;
    GUID subtype;
    BOOL bFixedSizeSamples;
    BOOL bTemporalCompression;
    ULONG lSampleSize;
    GUID formattype;
    IUnknown* pUnk;
    // Bytes at pbFormat; check it along with formattype before casting the block to a header.
    ULONG cbFormat;
    BYTE* pbFormat;
};
typedef AM_MEDIA_TYPE* PAM_MEDIA_TYPE;

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

#define MAX_PIN_NAME 128
#define MAX_FILTER_NAME 128

struct PIN_INFO {
    // QueryPinInfo hands this out with a reference added, so its caller must release it when it is
    // not null.
    IBaseFilter* pFilter;
    PIN_DIRECTION dir;
    WCHAR achName[MAX_PIN_NAME];
};

struct FILTER_INFO {
    WCHAR achName[MAX_FILTER_NAME];
    // Null outside a graph; otherwise QueryFilterInfo's caller owns a reference and releases it.
    IFilterGraph* pGraph;
};

enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

struct ALLOCATOR_PROPERTIES {
    LONG cBuffers;
    LONG cbBuffer;
    LONG cbAlign;
    LONG cbPrefix;
};

// Filter registration records (IFilterMapper2 and the module frame).
struct REGPINTYPES {
    // These records hold pointers, not copies, so the GUIDs, strings and nested arrays must
    // outlive the use of the table.
    const CLSID* clsMajorType;
    const CLSID* clsMinorType;
};

struct REGFILTERPINS {
    LPWSTR strName;
    BOOL bRendered;
    BOOL bOutput;
    BOOL bZero;
    BOOL bMany;
    const CLSID* clsConnectsToFilter;
    const WCHAR* strConnectsToPin;
    UINT nMediaTypes;
    const REGPINTYPES* lpMediaType;
};

struct REGPINMEDIUM {
    CLSID clsMedium;
    DWORD dw1;
    DWORD dw2;
};

#define REG_PINFLAG_B_ZERO 0x1
#define REG_PINFLAG_B_RENDERER 0x2
#define REG_PINFLAG_B_MANY 0x4
#define REG_PINFLAG_B_OUTPUT 0x8

struct REGFILTERPINS2 {
    DWORD dwFlags;
    UINT cInstances;
    UINT nMediaTypes;
    const REGPINTYPES* lpMediaType;
    UINT nMediums;
    const REGPINMEDIUM* lpMedium;
    const CLSID* clsPinCategory;
};

struct REGFILTER2 {
    DWORD dwVersion;
    DWORD dwMerit;
    // dwVersion picks the arm: 1 for rgPins, 2 for rgPins2. Both arms lie over the same bytes, so
    // reading the wrong one takes one record type for the other.
    union {
        struct {
            ULONG cPins;
            const REGFILTERPINS* rgPins;
        };
        struct {
            ULONG cPins2;
            const REGFILTERPINS2* rgPins2;
        };
    };
};

typedef REGPINTYPES AMOVIESETUP_MEDIATYPE;
typedef REGFILTERPINS AMOVIESETUP_PIN;
struct AMOVIESETUP_FILTER {
    const CLSID* clsID;
    const WCHAR* strName;
    DWORD dwMerit;
    UINT nPins;
    const AMOVIESETUP_PIN* lpPin;
};
typedef AMOVIESETUP_MEDIATYPE* PAMOVIESETUP_MEDIATYPE;
typedef AMOVIESETUP_PIN* PAMOVIESETUP_PIN;
typedef AMOVIESETUP_FILTER* PAMOVIESETUP_FILTER;
typedef const AMOVIESETUP_FILTER* LPAMOVIESETUP_FILTER;

enum {
    // Higher merit is tried first when the graph picks filters by itself, and MERIT_DO_NOT_USE or
    // less keeps a filter out of that choice. Both compressor values lie below that limit.
    MERIT_PREFERRED = 0x800000,
    MERIT_NORMAL = 0x600000,
    MERIT_UNLIKELY = 0x400000,
    MERIT_DO_NOT_USE = 0x200000,
    MERIT_SW_COMPRESSOR = 0x100000,
    MERIT_HW_COMPRESSOR = 0x100050,
};

// Wave formats beyond WAVEFORMATEX (packed as the files store them).
#pragma pack(push, 1)
struct WAVEFORMATEXTENSIBLE {
    // Format takes 18 bytes and the rest 22, which is the cbSize to store in it.
    WAVEFORMATEX Format;
    union {
        WORD wValidBitsPerSample;
        WORD wSamplesPerBlock;
        WORD wReserved;
    } Samples;
    DWORD dwChannelMask;
    GUID SubFormat;
};

struct MPEGLAYER3WAVEFORMAT {
    WAVEFORMATEX wfx;
    WORD wID;
    // Sits at offset 20 and the fields end at 30. Without the packing, this DWORD's alignment
    // would round the size up to 32.
    DWORD fdwFlags;
    WORD nBlockSize;
    WORD nFramesPerBlock;
    WORD nCodecDelay;
};

struct MPEG1WAVEFORMAT {
    WAVEFORMATEX wfx;
    WORD fwHeadLayer;
    DWORD dwHeadBitrate;
    WORD fwHeadMode;
    WORD fwHeadModeExt;
    WORD wHeadEmphasis;
    WORD fwHeadFlags;
    DWORD dwPTSLow;
    DWORD dwPTSHigh;
};
#pragma pack(pop)
typedef WAVEFORMATEXTENSIBLE* PWAVEFORMATEXTENSIBLE;
typedef MPEGLAYER3WAVEFORMAT* LPMPEGLAYER3WAVEFORMAT;

#define WAVE_FORMAT_UNKNOWN 0x0000
#define WAVE_FORMAT_ADPCM 0x0002
#define WAVE_FORMAT_ALAW 0x0006
#define WAVE_FORMAT_MULAW 0x0007
#define WAVE_FORMAT_DSPGROUP_TRUESPEECH 0x0022
#define WAVE_FORMAT_GSM610 0x0031
#define WAVE_FORMAT_MSG723 0x0042
#define WAVE_FORMAT_MPEG 0x0050
#define WAVE_FORMAT_MPEGLAYER3 0x0055
#define WAVE_FORMAT_DOLBY_AC3_SPDIF 0x0092
#define WAVE_FORMAT_WMAUDIO2 0x0161
#define WAVE_FORMAT_WMAUDIO3 0x0162
#define WAVE_FORMAT_WMSPEECH 0x000A
// As the format tag, this says that the real format is in WAVEFORMATEXTENSIBLE::SubFormat.
#define WAVE_FORMAT_EXTENSIBLE 0xFFFE

// The cbSize for MPEGLAYER3WAVEFORMAT: 30 bytes less the 18 of WAVEFORMATEX.
#define MPEGLAYER3_WFX_EXTRA_BYTES 12
#define MPEGLAYER3_ID_UNKNOWN 0
#define MPEGLAYER3_ID_MPEG 1
#define MPEGLAYER3_ID_CONSTANTFRAMESIZE 2
#define MPEGLAYER3_FLAG_PADDING_ISO 0x00000000
#define MPEGLAYER3_FLAG_PADDING_ON 0x00000001
#define MPEGLAYER3_FLAG_PADDING_OFF 0x00000002

// Bits of dwChannelMask; channels are interleaved from the lowest set bit up. Front left and right
// make 0x3, all six here 0x3F.
#define SPEAKER_FRONT_LEFT 0x1
#define SPEAKER_FRONT_RIGHT 0x2
#define SPEAKER_FRONT_CENTER 0x4
#define SPEAKER_LOW_FREQUENCY 0x8
#define SPEAKER_BACK_LEFT 0x10
#define SPEAKER_BACK_RIGHT 0x20

// Video formats.
struct VIDEOINFOHEADER {
    RECT rcSource;
    RECT rcTarget;
    DWORD dwBitRate;
    DWORD dwBitErrorRate;
    REFERENCE_TIME AvgTimePerFrame;
    // Stays last, at offset 48, because a colour table or bit masks may follow it directly in the
    // format block.
    BITMAPINFOHEADER bmiHeader;
};

struct VIDEOINFOHEADER2 {
    RECT rcSource;
    RECT rcTarget;
    DWORD dwBitRate;
    DWORD dwBitErrorRate;
    REFERENCE_TIME AvgTimePerFrame;
    // From here the layout leaves VIDEOINFOHEADER: bmiHeader moves from offset 48 to 72, so the
    // two headers cannot be cast to each other.
    DWORD dwInterlaceFlags;
    DWORD dwCopyProtectFlags;
    DWORD dwPictAspectRatioX;
    DWORD dwPictAspectRatioY;
    union {
        DWORD dwControlFlags;
        DWORD dwReserved1;
    };
    DWORD dwReserved2;
    BITMAPINFOHEADER bmiHeader;
};

#define iPALETTE_COLORS 256
#define iMASK_COLORS 3

struct TRUECOLORINFO {
    DWORD dwBitMasks[iMASK_COLORS];
    RGBQUAD bmiColors[iPALETTE_COLORS];
};

// The video header with room for a colour table or the bit masks.
struct VIDEOINFO {
    RECT rcSource;
    RECT rcTarget;
    DWORD dwBitRate;
    DWORD dwBitErrorRate;
    REFERENCE_TIME AvgTimePerFrame;
    BITMAPINFOHEADER bmiHeader;
    // The arms all start at offset 88, so bmiColors and dwBitMasks overlap; only TrueColorInfo
    // holds masks and a palette together. It is the largest at 1036 bytes, and 1124 rounds up to
    // 1128 for 8-byte alignment.
    union {
        RGBQUAD bmiColors[iPALETTE_COLORS];
        DWORD dwBitMasks[iMASK_COLORS];
        TRUECOLORINFO TrueColorInfo;
    };
};

struct MPEG1VIDEOINFO {
    VIDEOINFOHEADER hdr;
    DWORD dwStartTimeCode;
    DWORD cbSequenceHeader;
    // First byte of cbSequenceHeader bytes that run on past the structure. Size the block from
    // this field's offset plus that count, not from sizeof.
    BYTE bSequenceHeader[1];
};

struct MPEG2VIDEOINFO {
    VIDEOINFOHEADER2 hdr;
    DWORD dwStartTimeCode;
    DWORD cbSequenceHeader;
    DWORD dwProfile;
    DWORD dwLevel;
    DWORD dwFlags;
    // Declared in DWORDs, though cbSequenceHeader counts bytes.
    DWORD dwSequenceHeader[1];
};

// DV stream description (FORMAT_DvInfo).
struct DVINFO {
    DWORD dwDVAAuxSrc;
    DWORD dwDVAAuxCtl;
    DWORD dwDVAAuxSrc1;
    DWORD dwDVAAuxCtl1;
    DWORD dwDVVAuxSrc;
    DWORD dwDVVAuxCtl;
    DWORD dwDVReserved[2];
};

#define SIZE_PREHEADER (offsetof(VIDEOINFOHEADER, bmiHeader))
#define SIZE_MASKS (iMASK_COLORS * sizeof(DWORD))
#define SIZE_VIDEOHEADER (sizeof(VIDEOINFOHEADER))
#define SIZE_PALETTE (iPALETTE_COLORS * sizeof(RGBQUAD))
// Only for blocks that begin like VIDEOINFOHEADER. On a VIDEOINFOHEADER2 it would point at
// dwInterlaceFlags.
#define HEADER(pVideoInfo) (&(((VIDEOINFOHEADER*)(pVideoInfo))->bmiHeader))
// Reads the 12 bytes after each header, so both blocks must reach at least 100 bytes.
#define BIT_MASKS_MATCH(pbmi1, pbmi2) \
    (memcmp(((VIDEOINFO*)(pbmi1))->dwBitMasks, ((VIDEOINFO*)(pbmi2))->dwBitMasks, SIZE_MASKS) == 0)
// Takes a video header, not a bitmap header, and is also true for a bit count of 0.
#define PALETTISED(pbmi) (HEADER(pbmi)->biBitCount <= 8)
// Rounds a row up to whole DWORDs: 101 pixels of 24 bits are 2424 bits, which round to 2432, or
// 304 bytes.
#define WIDTHBYTES(bits) ((DWORD)(((bits) + 31) & (~31)) / 8)
#define DIBWIDTHBYTES(bi) (DWORD)WIDTHBYTES((DWORD)(bi).biWidth * (DWORD)(bi).biBitCount)
#define _DIBSIZE(bi) (DIBWIDTHBYTES(bi) * (DWORD)(bi).biHeight)
// A top-down bitmap has a negative height. For 304-byte rows and height -2 the unsigned product
// wraps to 2^32 - 608, and the factor -1 wraps it back to 608. The argument is evaluated more than
// once.
#define DIBSIZE(bi) ((bi).biHeight < 0 ? (-1) * (_DIBSIZE(bi)) : _DIBSIZE(bi))


#ifndef MAKEFOURCC
// The first character lands in the lowest byte, so 'YUY2' gives 0x32595559. The BYTE casts keep a
// negative char from setting the higher bits.
#define MAKEFOURCC(ch0, ch1, ch2, ch3) \
    ((DWORD)(BYTE)(ch0) | ((DWORD)(BYTE)(ch1) << 8) | ((DWORD)(BYTE)(ch2) << 16) | ((DWORD)(BYTE)(ch3) << 24))
#endif
#ifndef mmioFOURCC
#define mmioFOURCC(ch0, ch1, ch2, ch3) MAKEFOURCC(ch0, ch1, ch2, ch3)
#endif

// Seeking.
enum AM_SEEKING_SEEKING_FLAGS {
    AM_SEEKING_NoPositioning = 0,
    AM_SEEKING_AbsolutePositioning = 0x1,
    AM_SEEKING_RelativePositioning = 0x2,
    // The low two bits are one field, not two flags: this value contains both bits of the others.
    // Mask with AM_SEEKING_PositioningBitsMask and compare the result.
    AM_SEEKING_IncrementalPositioning = 0x3,
    AM_SEEKING_PositioningBitsMask = 0x3,
    AM_SEEKING_SeekToKeyFrame = 0x4,
    AM_SEEKING_ReturnTime = 0x8,
    AM_SEEKING_Segment = 0x10,
    AM_SEEKING_NoFlush = 0x20,
};

enum AM_SEEKING_SEEKING_CAPABILITIES {
    AM_SEEKING_CanSeekAbsolute = 0x1,
    AM_SEEKING_CanSeekForwards = 0x2,
    AM_SEEKING_CanSeekBackwards = 0x4,
    AM_SEEKING_CanGetCurrentPos = 0x8,
    AM_SEEKING_CanGetStopPos = 0x10,
    AM_SEEKING_CanGetDuration = 0x20,
    AM_SEEKING_CanPlayBackwards = 0x40,
    AM_SEEKING_CanDoSegments = 0x80,
    AM_SEEKING_Source = 0x100,
};

// Sample properties (IMediaSample2).
struct AM_SAMPLE2_PROPERTIES {
    DWORD cbData;
    DWORD dwTypeSpecificFlags;
    DWORD dwSampleFlags;
    // Bytes of valid data, as against cbBuffer, the room in the buffer.
    LONG lActual;
    REFERENCE_TIME tStart;
    REFERENCE_TIME tStop;
    DWORD dwStreamId;
    AM_MEDIA_TYPE* pMediaType;
    BYTE* pbBuffer;
    LONG cbBuffer;
};

enum AM_SAMPLE_PROPERTY_FLAGS {
    AM_SAMPLE_SPLICEPOINT = 0x1,
    AM_SAMPLE_PREROLL = 0x2,
    AM_SAMPLE_DATADISCONTINUITY = 0x4,
    AM_SAMPLE_TYPECHANGED = 0x8,
    // tStart means something only with this flag, and tStop only with AM_SAMPLE_STOPVALID; a
    // sample with both times carries 0x110.
    AM_SAMPLE_TIMEVALID = 0x10,
    AM_SAMPLE_TIMEDISCONTINUITY = 0x40,
    AM_SAMPLE_FLUSH_ON_PAUSE = 0x80,
    AM_SAMPLE_STOPVALID = 0x100,
    AM_SAMPLE_ENDOFSTREAM = 0x200,
};

#define AM_STREAM_MEDIA 0
#define AM_STREAM_CONTROL 0x80000000

// GetBuffer flags.
#define AM_GBF_PREVFRAMESKIPPED 1
#define AM_GBF_NOTASYNCPOINT 2
#define AM_GBF_NOWAIT 4
#define AM_GBF_NODDSURFACELOCK 8

// Stream control (IAMStreamControl).
struct AM_STREAM_INFO {
    // Meaningful only when dwFlags has AM_STREAM_INFO_START_DEFINED; tStop likewise needs
    // AM_STREAM_INFO_STOP_DEFINED.
    REFERENCE_TIME tStart;
    REFERENCE_TIME tStop;
    DWORD dwStartCookie;
    DWORD dwStopCookie;
    DWORD dwFlags;
};
enum AM_STREAM_INFO_FLAGS {
    AM_STREAM_INFO_START_DEFINED = 0x1,
    AM_STREAM_INFO_STOP_DEFINED = 0x2,
    AM_STREAM_INFO_DISCARDING = 0x4,
    AM_STREAM_INFO_STOP_SEND_EXTRA = 0x10,
};

// Capture configuration (IAMStreamConfig).
struct VIDEO_STREAM_CONFIG_CAPS {
    GUID guid;
    ULONG VideoStandard;
    SIZE InputSize;
    SIZE MinCroppingSize;
    SIZE MaxCroppingSize;
    int CropGranularityX;
    int CropGranularityY;
    int CropAlignX;
    int CropAlignY;
    SIZE MinOutputSize;
    SIZE MaxOutputSize;
    // Widths go from the minimum in steps of this: from 160 by 16 come 160, 176, 192 and so on up
    // to the maximum.
    int OutputGranularityX;
    int OutputGranularityY;
    int StretchTapsX;
    int StretchTapsY;
    int ShrinkTapsX;
    int ShrinkTapsY;
    // The shortest interval is the highest frame rate: 333,333 units is about 30 frames a second.
    LONGLONG MinFrameInterval;
    LONGLONG MaxFrameInterval;
    LONG MinBitsPerSecond;
    LONG MaxBitsPerSecond;
};

struct AUDIO_STREAM_CONFIG_CAPS {
    GUID guid;
    ULONG MinimumChannels;
    ULONG MaximumChannels;
    ULONG ChannelsGranularity;
    ULONG MinimumBitsPerSample;
    ULONG MaximumBitsPerSample;
    ULONG BitsPerSampleGranularity;
    ULONG MinimumSampleFrequency;
    ULONG MaximumSampleFrequency;
    ULONG SampleFrequencyGranularity;
};

// Counts 8-byte pointers and the padding before pUnk and pbFormat, so a 32-bit build stops here.
static_assert(sizeof(AM_MEDIA_TYPE) == 88, "AM_MEDIA_TYPE");
static_assert(sizeof(PIN_INFO) == 272, "PIN_INFO");
static_assert(sizeof(FILTER_INFO) == 264, "FILTER_INFO");
static_assert(sizeof(ALLOCATOR_PROPERTIES) == 16, "ALLOCATOR_PROPERTIES");
static_assert(sizeof(REGPINTYPES) == 16, "REGPINTYPES");
static_assert(sizeof(REGFILTER2) == 24, "REGFILTER2");
static_assert(sizeof(WAVEFORMATEX) == 18, "WAVEFORMATEX");
static_assert(sizeof(WAVEFORMATEXTENSIBLE) == 40, "WAVEFORMATEXTENSIBLE");
static_assert(sizeof(MPEGLAYER3WAVEFORMAT) == 30, "MPEGLAYER3WAVEFORMAT");
static_assert(sizeof(MPEG1WAVEFORMAT) == 40, "MPEG1WAVEFORMAT");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER");
static_assert(sizeof(VIDEOINFOHEADER) == 88, "VIDEOINFOHEADER");
static_assert(sizeof(VIDEOINFOHEADER2) == 112, "VIDEOINFOHEADER2");
static_assert(sizeof(VIDEOINFO) == 1128, "VIDEOINFO");
static_assert(sizeof(DVINFO) == 32, "DVINFO");
