// Interfaces of capture devices, compressors, multiplexers, decoders, the DV
// encoder, the DVD navigator and the Windows Media writer. The system has
// no filters behind some of them; they are declared so that callers build.
#pragma once

#include "plat/dshow/interfaces.h"

// Audio lines of a capture filter.
#define AMF_AUTOMATICGAIN -1.0

// The declaration order of the methods fixes their vtable slots, which callers and implementations
// must agree on. Inserting, removing or swapping a method shifts the ones after it, and a caller
// built earlier then calls the wrong function.
struct IAMAudioInputMixer : public IUnknown {
    STDMETHOD(put_Enable)(BOOL fEnable) = 0;
    STDMETHOD(get_Enable)(BOOL* pfEnable) = 0;
    STDMETHOD(put_Mono)(BOOL fMono) = 0;
    STDMETHOD(get_Mono)(BOOL* pfMono) = 0;
    // A linear level from 0.0 (silent) to 1.0 (full). AMF_AUTOMATICGAIN lies outside that range on
    // purpose, so -1.0 can ask for automatic gain without clashing with a real level.
    STDMETHOD(put_MixLevel)(double Level) = 0;
    STDMETHOD(get_MixLevel)(double* pLevel) = 0;
    // Runs from -1.0 (left) through 0.0 (centre) to 1.0 (right), unlike the mix level, which
    // starts at 0.
    STDMETHOD(put_Pan)(double Pan) = 0;
    STDMETHOD(get_Pan)(double* pPan) = 0;
    STDMETHOD(put_Loudness)(BOOL fLoudness) = 0;
    STDMETHOD(get_Loudness)(BOOL* pfLoudness) = 0;
    STDMETHOD(put_Treble)(double Treble) = 0;
    STDMETHOD(get_Treble)(double* pTreble) = 0;
    // One number describes a symmetric range in decibels: 6.0 means that put_Treble takes -6.0 to
    // 6.0. get_BassRange works the same way for put_Bass.
    STDMETHOD(get_TrebleRange)(double* pRange) = 0;
    STDMETHOD(put_Bass)(double Bass) = 0;
    STDMETHOD(get_Bass)(double* pBass) = 0;
    STDMETHOD(get_BassRange)(double* pRange) = 0;

protected:
    // The destructor is protected so that nobody deletes an object through the interface pointer;
    // lifetime ends through Release. It is not virtual because a virtual one would add vtable
    // slots and break the binary layout. The other interfaces here follow the same pattern.
    ~IAMAudioInputMixer() = default;
};

struct IAMBufferNegotiation : public IUnknown {
    // A suggestion is of use only before the pin connects, since that is when the allocator is
    // settled. A member set to -1 leaves that property to the filter.
    STDMETHOD(SuggestAllocatorProperties)(const ALLOCATOR_PROPERTIES* pprop) = 0;
    // Reports what was really agreed, so ask after the connection is made; the result may differ
    // from the suggestion.
    STDMETHOD(GetAllocatorProperties)(ALLOCATOR_PROPERTIES* pprop) = 0;

protected:
    ~IAMBufferNegotiation() = default;
};

struct IAMStreamConfig : public IUnknown {
    STDMETHOD(SetFormat)(AM_MEDIA_TYPE* pmt) = 0;
    // The filter allocates the media type and the caller frees it with DeleteMediaType, format
    // block included. The same goes for the type from GetStreamCaps.
    STDMETHOD(GetFormat)(AM_MEDIA_TYPE** ppmt) = 0;
    // Call this before GetStreamCaps: piCount bounds its index and piSize gives the bytes its pSCC
    // buffer must hold. With a count of 3 the valid indexes are 0, 1 and 2.
    STDMETHOD(GetNumberOfCapabilities)(int* piCount, int* piSize) = 0;
    // pSCC is an untyped byte buffer because the capability structure differs between video and
    // audio. The method is given no buffer length, so a buffer smaller than piSize would be
    // overrun.
    STDMETHOD(GetStreamCaps)(int iIndex, AM_MEDIA_TYPE** ppmt, BYTE* pSCC) = 0;

protected:
    ~IAMStreamConfig() = default;
};

struct IAMStreamControl : public IUnknown {
    // The cookie comes back with the event that reports the start, which lets a caller match the
    // event to this request. StopAt does the same for the stop.
    STDMETHOD(StartAt)(const REFERENCE_TIME* ptStart, DWORD dwCookie) = 0;
    // bSendExtra asks for one more sample after the stop time. A multiplexer pin that has its own
    // stop time needs it to see that the time has passed; without it that pin could wait for data
    // that never comes.
    STDMETHOD(StopAt)(const REFERENCE_TIME* ptStop, BOOL bSendExtra, DWORD dwCookie) = 0;
    STDMETHOD(GetInfo)(AM_STREAM_INFO* pInfo) = 0;

protected:
    ~IAMStreamControl() = default;
};

// Compressors.
enum CompressionCaps {
    // Single bits, combined in the pCapabilities result of IAMVideoCompression::GetInfo. For
    // example 0x5 means that quality (0x1) and key frame spacing (0x4) can be set, but not the
    // data rate, B frames or window.
    CompressionCaps_CanQuality = 0x1,
    CompressionCaps_CanCrunch = 0x2,
    CompressionCaps_CanKeyFrame = 0x4,
    CompressionCaps_CanBFrame = 0x8,
    CompressionCaps_CanWindow = 0x10,
};

struct IAMVideoCompression : public IUnknown {
    // Counts frames between key frames. Zero makes only the first frame a key frame, and a
    // negative value selects the compressor's default.
    STDMETHOD(put_KeyFrameRate)(LONG KeyFrameRate) = 0;
    STDMETHOD(get_KeyFrameRate)(LONG* pKeyFrameRate) = 0;
    STDMETHOD(put_PFramesPerKeyFrame)(LONG PFramesPerKeyFrame) = 0;
    STDMETHOD(get_PFramesPerKeyFrame)(LONG* pPFramesPerKeyFrame) = 0;
    // Runs from 0.0 to 1.0; a negative value asks for the default quality.
    STDMETHOD(put_Quality)(double Quality) = 0;
    STDMETHOD(get_Quality)(double* pQuality) = 0;
    // The number of frames over which the compressor keeps its average data rate. A larger window
    // lets single frames vary more in size.
    STDMETHOD(put_WindowSize)(ULONGLONG WindowSize) = 0;
    STDMETHOD(get_WindowSize)(ULONGLONG* pWindowSize) = 0;
    // Both strings go into buffers of the caller, and the pcb counts are in bytes, not characters.
    // Passing a character count would understate the space, as a wide character takes more than
    // one byte.
    STDMETHOD(GetInfo)(LPWSTR pszVersion, int* pcbVersion, LPWSTR pszDescription, int* pcbDescription,
                       LONG* pDefaultKeyFrameRate, LONG* pDefaultPFramesPerKey, double* pDefaultQuality,
                       LONG* pCapabilities) = 0;
    STDMETHOD(OverrideKeyFrame)(LONG FrameNumber) = 0;
    STDMETHOD(OverrideFrameSize)(LONG FrameNumber, LONG Size) = 0;

protected:
    ~IAMVideoCompression() = default;
};

enum VfwCompressDialogs {
    // Pick one value per ShowDialog call. The two Query values show nothing and answer through the
    // result whether the matching dialog exists, so ask first and enable a button accordingly.
    VfwCompressDialog_Config = 0x1,
    VfwCompressDialog_About = 0x2,
    VfwCompressDialog_QueryConfig = 0x4,
    VfwCompressDialog_QueryAbout = 0x8,
};

struct IAMVfwCompressDialogs : public IUnknown {
    STDMETHOD(ShowDialog)(int iDialog, HWND hwnd) = 0;
    // The state is a block in the compressor's own format. It has meaning only for SetState of the
    // same compressor, so store it together with the identity of that compressor.
    STDMETHOD(GetState)(LPVOID pState, int* pcbState) = 0;
    STDMETHOD(SetState)(LPVOID pState, int cbState) = 0;
    STDMETHOD(SendDriverMessage)(int uMsg, LONG dw1, LONG dw2) = 0;

protected:
    ~IAMVfwCompressDialogs() = default;
};

// The DV encoder.
enum _DVENCODERRESOLUTION {
    // The three groups of DV encoder constants do not overlap: formats use 2000 and 2001, DV kinds
    // 2007 to 2009, and resolutions 2012 to 2015. A value in the wrong argument can therefore be
    // recognised.
    DVENCODERRESOLUTION_720x480 = 2012,
    DVENCODERRESOLUTION_360x240 = 2013,
    DVENCODERRESOLUTION_180x120 = 2014,
    DVENCODERRESOLUTION_88x60 = 2015,
};
enum _DVENCODERVIDEOFORMAT {
    DVENCODERVIDEOFORMAT_NTSC = 2000,
    DVENCODERVIDEOFORMAT_PAL = 2001,
};
enum _DVENCODERFORMAT {
    DVENCODERFORMAT_DVSD = 2007,
    DVENCODERFORMAT_DVHD = 2008,
    DVENCODERFORMAT_DVSL = 2009,
};

struct IDVEnc : public IUnknown {
    // The first three parameters are plain ints, so the compiler does not catch a swapped order;
    // it is video format, DV format, resolution. fDVInfo tells whether sDVInfo takes part in the
    // call.
    STDMETHOD(get_IFormatResolution)(int* VideoFormat, int* DVFormat, int* Resolution, BYTE fDVInfo,
                                     DVINFO* sDVInfo) = 0;
    STDMETHOD(put_IFormatResolution)(int VideoFormat, int DVFormat, int Resolution, BYTE fDVInfo,
                                     DVINFO* sDVInfo) = 0;

protected:
    ~IDVEnc() = default;
};

// External devices (a camcorder's tape transport).
#define ED_BASE 0x1000L
// Transport modes are offsets from ED_BASE, so this one is 4096 + 200 = 4296. They are the values
// passed to IAMExtTransport::put_Mode and returned by get_Mode.
#define ED_MODE_PLAY (ED_BASE + 200L)
#define ED_MODE_STOP (ED_BASE + 201L)
#define ED_MODE_FREEZE (ED_BASE + 202L)
#define ED_MODE_THAW (ED_BASE + 203L)
#define ED_MODE_FF (ED_BASE + 204L)
#define ED_MODE_REW (ED_BASE + 205L)
#define ED_MODE_RECORD (ED_BASE + 206L)
#define ED_MODE_STEP_FWD (ED_BASE + 208L)
// An alias with the same value as ED_MODE_STEP_FWD. A switch that lists both names as cases does
// not compile.
#define ED_MODE_STEP ED_MODE_STEP_FWD
#define ED_MODE_STEP_REV (ED_BASE + 809L)
#define ED_MODE_PLAY_FASTEST_FWD (ED_BASE + 933L)
#define ED_MODE_PLAY_FASTEST_REV (ED_BASE + 935L)

struct IAMExtDevice : public IUnknown {
    STDMETHOD(GetCapability)(LONG Capability, LONG* pValue, double* pdblValue) = 0;
    // The string is allocated for the caller, who frees it with CoTaskMemFree; the same holds for
    // the version string below.
    STDMETHOD(get_ExternalDeviceID)(LPOLESTR* ppszData) = 0;
    STDMETHOD(get_ExternalDeviceVersion)(LPOLESTR* ppszData) = 0;
    STDMETHOD(put_DevicePower)(LONG PowerMode) = 0;
    STDMETHOD(get_DevicePower)(LONG* pPowerMode) = 0;
    STDMETHOD(Calibrate)(HEVENT hEvent, LONG Mode, LONG* pStatus) = 0;
    STDMETHOD(put_DevicePort)(LONG DevicePort) = 0;
    STDMETHOD(get_DevicePort)(LONG* pDevicePort) = 0;

protected:
    ~IAMExtDevice() = default;
};

struct IAMExtTransport : public IUnknown {
    STDMETHOD(GetCapability)(LONG Capability, LONG* pValue, double* pdblValue) = 0;
    STDMETHOD(put_MediaState)(LONG State) = 0;
    STDMETHOD(get_MediaState)(LONG* pState) = 0;
    STDMETHOD(put_LocalControl)(LONG State) = 0;
    STDMETHOD(get_LocalControl)(LONG* pState) = 0;
    STDMETHOD(GetStatus)(LONG StatusItem, LONG* pValue) = 0;
    // Param decides which output carries the answer: numeric settings come back in pValue, textual
    // ones in ppszData.
    STDMETHOD(GetTransportBasicParameters)(LONG Param, LONG* pValue, LPOLESTR* ppszData) = 0;
    STDMETHOD(SetTransportBasicParameters)(LONG Param, LONG Value, LPCOLESTR pszData) = 0;
    STDMETHOD(GetTransportVideoParameters)(LONG Param, LONG* pValue) = 0;
    STDMETHOD(SetTransportVideoParameters)(LONG Param, LONG Value) = 0;
    STDMETHOD(GetTransportAudioParameters)(LONG Param, LONG* pValue) = 0;
    STDMETHOD(SetTransportAudioParameters)(LONG Param, LONG Value) = 0;
    // Sets the motion of the tape, with the ED_MODE values. put_MediaState is a separate matter
    // and concerns the medium in the device.
    STDMETHOD(put_Mode)(LONG Mode) = 0;
    STDMETHOD(get_Mode)(LONG* pMode) = 0;
    STDMETHOD(put_Rate)(double dblRate) = 0;
    STDMETHOD(get_Rate)(double* pdblRate) = 0;
    STDMETHOD(GetChase)(LONG* pEnabled, LONG* pOffset, HEVENT* phEvent) = 0;
    STDMETHOD(SetChase)(LONG Enable, LONG Offset, HEVENT hEvent) = 0;
    STDMETHOD(GetBump)(LONG* pSpeed, LONG* pDuration) = 0;
    // A bump changes the playback speed for a limited duration, to bring the transport into step
    // with another one.
    STDMETHOD(SetBump)(LONG Speed, LONG Duration) = 0;
    STDMETHOD(get_AntiClogControl)(LONG* pEnabled) = 0;
    STDMETHOD(put_AntiClogControl)(LONG Enable) = 0;
    STDMETHOD(GetEditPropertySet)(LONG EditID, LONG* pState) = 0;
    // The ID is passed by pointer because registering a new edit property set hands its ID back
    // through it. That ID then selects the set in GetEditProperty and SetEditProperty.
    STDMETHOD(SetEditPropertySet)(LONG* pEditID, LONG State) = 0;
    STDMETHOD(GetEditProperty)(LONG EditID, LONG Param, LONG* pValue) = 0;
    STDMETHOD(SetEditProperty)(LONG EditID, LONG Param, LONG Value) = 0;
    STDMETHOD(get_EditStart)(LONG* pValue) = 0;
    STDMETHOD(put_EditStart)(LONG Value) = 0;

protected:
    ~IAMExtTransport() = default;
};

// Multiplexers.
enum InterleavingMode {
    INTERLEAVE_NONE = 0,
    INTERLEAVE_CAPTURE = 1,
    INTERLEAVE_FULL = 2,
    INTERLEAVE_NONE_BUFFERED = 3,
};

struct IConfigInterleaving : public IUnknown {
    STDMETHOD(put_Mode)(InterleavingMode mode) = 0;
    STDMETHOD(get_Mode)(InterleavingMode* pMode) = 0;
    // Both times are in 100-ns units, so half a second is 5,000,000. The interleave is the length
    // of one audio and video group; the preroll is how far audio runs ahead of video.
    STDMETHOD(put_Interleaving)(const REFERENCE_TIME* prtInterleave, const REFERENCE_TIME* prtPreroll) = 0;
    STDMETHOD(get_Interleaving)(REFERENCE_TIME* prtInterleave, REFERENCE_TIME* prtPreroll) = 0;

protected:
    ~IConfigInterleaving() = default;
};

struct IConfigAviMux : public IUnknown {
    // The other streams are adjusted to the timing of the master stream. -1 stands for no master,
    // which is why the parameter is signed.
    STDMETHOD(SetMasterStream)(LONG iStream) = 0;
    STDMETHOD(GetMasterStream)(LONG* pStream) = 0;
    // TRUE also writes the older AVI index for readers that do not know the newer one, at the
    // price of a larger file.
    STDMETHOD(SetOutputCompatibilityIndex)(BOOL fOldIndex) = 0;
    STDMETHOD(GetOutputCompatibilityIndex)(BOOL* pfOldIndex) = 0;

protected:
    ~IConfigAviMux() = default;
};

// Decoders.
#define AM_MPEG_AUDIO_DUAL_MERGE 0
// For a dual-channel stream, often two languages, these choose one channel or a mix of both. They
// are the values of put_DualMode.
#define AM_MPEG_AUDIO_DUAL_LEFT 1
#define AM_MPEG_AUDIO_DUAL_RIGHT 2

struct IMpegAudioDecoder : public IUnknown {
    STDMETHOD(get_FrequencyDivider)(ULONG* pDivider) = 0;
    // Divides the output sample rate to save work: a 44,100 Hz stream with divider 2 is decoded to
    // 22,050 Hz.
    STDMETHOD(put_FrequencyDivider)(ULONG Divider) = 0;
    STDMETHOD(get_DecoderAccuracy)(ULONG* pAccuracy) = 0;
    STDMETHOD(put_DecoderAccuracy)(ULONG Accuracy) = 0;
    STDMETHOD(get_Stereo)(ULONG* pStereo) = 0;
    STDMETHOD(put_Stereo)(ULONG Stereo) = 0;
    STDMETHOD(get_DecoderWordSize)(ULONG* pWordSize) = 0;
    STDMETHOD(put_DecoderWordSize)(ULONG WordSize) = 0;
    STDMETHOD(get_IntegerDecode)(ULONG* pIntDecode) = 0;
    STDMETHOD(put_IntegerDecode)(ULONG IntDecode) = 0;
    // The parameter name repeats that of the integer-decoding pair above, but the value is one of
    // the AM_MPEG_AUDIO_DUAL constants.
    STDMETHOD(get_DualMode)(ULONG* pIntDecode) = 0;
    STDMETHOD(put_DualMode)(ULONG IntDecode) = 0;
    STDMETHOD(get_AudioFormat)(MPEG1WAVEFORMAT* lpFmt) = 0;

protected:
    ~IMpegAudioDecoder() = default;
};

struct IDMOWrapperFilter : public IUnknown {
    // Binds the wrapper to one DMO and its category. It must succeed before the filter joins a
    // graph, since the wrapper has no pins until it knows its DMO.
    STDMETHOD(Init)(REFCLSID clsidDMO, REFCLSID catDMO) = 0;

protected:
    ~IDMOWrapperFilter() = default;
};

// DVD navigation. The structures the engine never reads are left opaque.
struct DVD_HMSF_TIMECODE {
    // Plain binary numbers, not packed decimal: 1 h 2 min 30 s and 4 frames is stored as 1, 2, 30,
    // 4.
    BYTE bHours;
    BYTE bMinutes;
    BYTE bSeconds;
    BYTE bFrames;
};
enum DVD_DOMAIN {
    // Which commands are possible depends on the domain. Title and chapter positions have meaning
    // in DVD_DOMAIN_Title, so check the domain before using a location.
    DVD_DOMAIN_FirstPlay = 1,
    DVD_DOMAIN_VideoManagerMenu = 2,
    DVD_DOMAIN_VideoTitleSetMenu = 3,
    DVD_DOMAIN_Title = 4,
    DVD_DOMAIN_Stop = 5,
};
enum DVD_MENU_ID {
    // The values start at 2, so a zero-initialised variable names no menu.
    DVD_MENU_Title = 2,
    DVD_MENU_Root = 3,
    DVD_MENU_Subpicture = 4,
    DVD_MENU_Audio = 5,
    DVD_MENU_Angle = 6,
    DVD_MENU_Chapter = 7,
};
enum DVD_DISC_SIDE { DVD_SIDE_A = 1, DVD_SIDE_B = 2 };
enum DVD_CMD_FLAGS {
    DVD_CMD_FLAG_None = 0,
    // Bits that may be combined: Flush | Block is 0x5, which drops data already queued and makes
    // the call wait until the command ends. SendEvents is needed for the graph to report the
    // command's progress as events.
    DVD_CMD_FLAG_Flush = 0x1,
    DVD_CMD_FLAG_SendEvents = 0x2,
    DVD_CMD_FLAG_Block = 0x4,
    DVD_CMD_FLAG_StartWhenRendered = 0x8,
    DVD_CMD_FLAG_EndAfterRendered = 0x10,
};
struct DVD_PLAYBACK_LOCATION2 {
    ULONG TitleNum;
    ULONG ChapterNum;
    DVD_HMSF_TIMECODE TimeCode;
    ULONG TimeCodeFlags;
};
// Incomplete types: code can pass pointers to them, but taking their size, creating one or calling
// a method on one does not compile.
struct IDvdCmd;
struct IDvdState;
struct DVD_MenuAttributes;
struct DVD_TitleAttributes;
struct DVD_VideoAttributes;
struct DVD_AudioAttributes;

struct IDvdControl2 : public IUnknown {
    // The command runs asynchronously. A caller that wants to track it passes ppCmd and must
    // release the object it gets; without Block, success here does not mean that playback has
    // arrived.
    STDMETHOD(PlayTitle)(ULONG ulTitle, DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    STDMETHOD(PlayChapterInTitle)(ULONG ulTitle, ULONG ulChapter, DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    STDMETHOD(PlayAtTimeInTitle)(ULONG ulTitle, DVD_HMSF_TIMECODE* pStartTime, DWORD dwFlags,
                                 IDvdCmd** ppCmd) = 0;
    STDMETHOD(Stop)() = 0;
    STDMETHOD(ReturnFromSubmenu)(DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    STDMETHOD(PlayAtTime)(DVD_HMSF_TIMECODE* pTime, DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    STDMETHOD(PlayChapter)(ULONG ulChapter, DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    STDMETHOD(PlayPrevChapter)(DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    STDMETHOD(ReplayChapter)(DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    STDMETHOD(PlayNextChapter)(DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    STDMETHOD(PlayForwards)(double dSpeed, DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    STDMETHOD(PlayBackwards)(double dSpeed, DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    STDMETHOD(ShowMenu)(DVD_MENU_ID MenuID, DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    STDMETHOD(Resume)(DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    // Moves only the highlight. ActivateButton then carries out the highlighted button, while
    // SelectAndActivateButton does both in one step.
    STDMETHOD(SelectRelativeButton)(LONG buttonDir) = 0;
    STDMETHOD(ActivateButton)() = 0;
    STDMETHOD(SelectButton)(ULONG ulButton) = 0;
    STDMETHOD(SelectAndActivateButton)(ULONG ulButton) = 0;
    STDMETHOD(StillOff)() = 0;
    STDMETHOD(Pause)(BOOL bState) = 0;
    STDMETHOD(SelectAudioStream)(ULONG ulAudio, DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    STDMETHOD(SelectSubpictureStream)(ULONG ulSubPicture, DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    STDMETHOD(SetSubpictureState)(BOOL bState, DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    STDMETHOD(SelectAngle)(ULONG ulAngle, DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    STDMETHOD(SelectParentalLevel)(ULONG ulParentalLevel) = 0;
    // An array parameter is really a pointer, so the compiler does not check the length. The code
    // is exactly two bytes and needs no terminating zero.
    STDMETHOD(SelectParentalCountry)(BYTE bCountry[2]) = 0;
    STDMETHOD(SelectKaraokeAudioPresentationMode)(ULONG ulMode) = 0;
    STDMETHOD(SelectVideoModePreference)(ULONG ulPreferredDisplayMode) = 0;
    STDMETHOD(SetDVDDirectory)(LPCWSTR pszwPath) = 0;
    STDMETHOD(ActivateAtPosition)(POINT point) = 0;
    STDMETHOD(SelectAtPosition)(POINT point) = 0;
    // The third number is a count, not a last chapter: start 3 with count 2 plays chapters 3 and 4
    // and then stops.
    STDMETHOD(PlayChaptersAutoStop)(ULONG ulTitle, ULONG ulChapter, ULONG ulChaptersToPlay, DWORD dwFlags,
                                    IDvdCmd** ppCmd) = 0;
    // Answers a disc's request to raise the parental level for a while; playback of the restricted
    // part depends on the answer.
    STDMETHOD(AcceptParentalLevelChange)(BOOL bAccept) = 0;
    STDMETHOD(SetOption)(LONG flag, BOOL fState) = 0;
    STDMETHOD(SetState)(IDvdState* pState, DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    STDMETHOD(PlayPeriodInTitleAutoStop)(ULONG ulTitle, DVD_HMSF_TIMECODE* pStartTime,
                                         DVD_HMSF_TIMECODE* pEndTime, DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    // A disc has 16 general registers, so the index runs from 0 to 15. Disc programs use them too,
    // and changing one can alter their navigation.
    STDMETHOD(SetGPRM)(ULONG ulIndex, WORD wValue, DWORD dwFlags, IDvdCmd** ppCmd) = 0;
    STDMETHOD(SelectDefaultMenuLanguage)(LCID Language) = 0;
    STDMETHOD(SelectDefaultAudioLanguage)(LCID Language, LONG audioExtension) = 0;
    STDMETHOD(SelectDefaultSubpictureLanguage)(LCID Language, LONG subpictureExtension) = 0;

protected:
    ~IDvdControl2() = default;
};

// The leading methods of the DVD information interface, in slot order.
struct IDvdInfo2 : public IUnknown {
    STDMETHOD(GetCurrentDomain)(DVD_DOMAIN* pDomain) = 0;
    STDMETHOD(GetCurrentLocation)(DVD_PLAYBACK_LOCATION2* pLocation) = 0;
    STDMETHOD(GetTotalTitleTime)(DVD_HMSF_TIMECODE* pTotalTime, ULONG* ulTimeCodeFlags) = 0;
    STDMETHOD(GetCurrentButton)(ULONG* pulButtonsAvailable, ULONG* pulCurrentButton) = 0;
    STDMETHOD(GetCurrentAngle)(ULONG* pulAnglesAvailable, ULONG* pulCurrentAngle) = 0;
    STDMETHOD(GetCurrentAudio)(ULONG* pulStreamsAvailable, ULONG* pulCurrentStream) = 0;
    // The flag has the opposite sense of SetSubpictureState: TRUE here means that subpictures are
    // off.
    STDMETHOD(GetCurrentSubpicture)(ULONG* pulStreamsAvailable, ULONG* pulCurrentStream, BOOL* pbIsDisabled) = 0;
    STDMETHOD(GetCurrentUOPS)(ULONG* pulUOPs) = 0;
    // No length is passed, so the array must hold the full set: 24 system registers here and 16
    // general ones for GetAllGPRMs.
    STDMETHOD(GetAllSPRMs)(WORD* pRegisterArray) = 0;
    STDMETHOD(GetAllGPRMs)(WORD* pRegisterArray) = 0;
    STDMETHOD(GetAudioLanguage)(ULONG ulStream, LCID* pLanguage) = 0;
    STDMETHOD(GetSubpictureLanguage)(ULONG ulStream, LCID* pLanguage) = 0;
    STDMETHOD(GetTitleAttributes)(ULONG ulTitle, DVD_MenuAttributes* pMenu, DVD_TitleAttributes* pTitle) = 0;
    STDMETHOD(GetVMGAttributes)(DVD_MenuAttributes* pATR) = 0;
    STDMETHOD(GetCurrentVideoAttributes)(DVD_VideoAttributes* pATR) = 0;
    STDMETHOD(GetAudioAttributes)(ULONG ulStream, DVD_AudioAttributes* pATR) = 0;
    STDMETHOD(GetKaraokeAttributes)(ULONG ulStream, void* pAttributes) = 0;
    STDMETHOD(GetSubpictureAttributes)(ULONG ulStream, void* pATR) = 0;
    // The list may be extended here, in Windows slot order; a method placed earlier would shift
    // the slots above.
    STDMETHOD(GetDVDVolumeInfo)(ULONG* pulNumOfVolumes, ULONG* pulVolume, DVD_DISC_SIDE* pSide,
                                ULONG* pulNumOfTitles) = 0;

protected:
    ~IDvdInfo2() = default;
};

// The Windows Media writer's configuration (profiles come with the Windows
// Media layer).
struct IWMProfile;
DEFINE_GUID(IID_IConfigAsfWriter2, 0x7989ccaa, 0x53f0, 0x44f0, 0x88, 0x4a, 0xf3, 0xb0, 0x3f, 0x6a, 0xe0, 0x66);

struct IConfigAsfWriter : public IUnknown {
    // A profile can be chosen by number, by GUID or as an object; the three ways set the same
    // thing, so the last successful call counts.
    STDMETHOD(ConfigureFilterUsingProfileId)(DWORD dwProfileId) = 0;
    STDMETHOD(GetCurrentProfileId)(DWORD* pdwProfileId) = 0;
    STDMETHOD(ConfigureFilterUsingProfileGuid)(REFGUID guidProfile) = 0;
    STDMETHOD(GetCurrentProfileGuid)(GUID* pProfileGuid) = 0;
    STDMETHOD(ConfigureFilterUsingProfile)(IWMProfile* pProfile) = 0;
    STDMETHOD(GetCurrentProfile)(IWMProfile** ppProfile) = 0;
    STDMETHOD(SetIndexMode)(BOOL bIndexFile) = 0;
    STDMETHOD(GetIndexMode)(BOOL* pbIndexFile) = 0;

protected:
    ~IConfigAsfWriter() = default;
};

// Deriving from IConfigAsfWriter keeps its slots first, so a pointer to this interface also serves
// callers of the older one.
struct IConfigAsfWriter2 : public IConfigAsfWriter {
    STDMETHOD(StreamNumFromPin)(IPin* pPin, WORD* pwStreamNum) = 0;
    STDMETHOD(SetParam)(DWORD dwParam, DWORD dwParam1, DWORD dwParam2) = 0;
    STDMETHOD(GetParam)(DWORD dwParam, DWORD* pdwParam1, DWORD* pdwParam2) = 0;
    STDMETHOD(ResetMultiPassState)() = 0;

protected:
    ~IConfigAsfWriter2() = default;
};

// Property pages.
struct CAUUID {
    // Counts GUIDs, not bytes: three pages give 3 here and an array of 48 bytes.
    ULONG cElems;
    GUID* pElems;
};

struct ISpecifyPropertyPages : public IUnknown {
    // pElems comes from CoTaskMemAlloc; the caller frees it.
    STDMETHOD(GetPages)(CAUUID* pPages) = 0;

protected:
    ~ISpecifyPropertyPages() = default;
};
