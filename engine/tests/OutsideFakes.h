// Stand-ins for the outside filters (the DVD navigator, the maker's CD
// track reader), registered under their class ids by the tests: each logs
// the calls it is given, in order, into gCalls.
#pragma once

#include "EngineTestSupport.h"

#include <new>
#include <string>
#include <vector>

#include "zkengine/OutsideFilters.h"

namespace enginetest {

// What the stand-in filters were asked, in order.
inline std::vector<std::string> gCalls;
// The answer CFakeAudioTrack::Load gives once it has logged its call; E_FAIL plays a file the
// reader cannot open. It is one variable for the whole process, so a test that changes it relies
// on SetUp to put S_OK back for the next.
inline HRESULT gLoadResult = S_OK;

// Cuts each UTF-16 unit down to one char, so only ASCII text comes through unchanged, which is
// enough for the paths the tests pass. A null pointer gives an empty string.
inline std::string Narrow(LPCWSTR text)
{
    std::string out;
    for (; text != nullptr && *text != 0; ++text)
        out += char(*text);
    return out;
}

// 16-bit stereo PCM of the given rate.
inline CMediaType StereoType(DWORD rate)
{
    CMediaType mt = AudioType(rate);
    auto* wfx = reinterpret_cast<WAVEFORMATEX*>(mt.Format());
    // The header is edited in place, and the dependent fields have to follow the channel count:
    // two channels of 2 bytes make a 4-byte block, so 44100 Hz gives 176400 bytes per second. The
    // media type's sample size must agree with that block.
    wfx->nChannels = 2;
    wfx->nBlockAlign = 4;
    wfx->nAvgBytesPerSec = rate * 4;
    mt.SetSampleSize(4);
    return mt;
}

// What the stand-in navigator's pins offer.
inline std::vector<CMediaType> gDvdVideoTypes;
// Both lists are copied into the pins when a CFakeDvdNavigator is constructed, so a test fills
// them before the filter is created. An empty list leaves the pin in place with nothing to offer.
inline std::vector<CMediaType> gDvdAudioTypes;

// An output of the given name that offers the given types and sends one
// sample of 4 bytes, then the end of the stream.
class CNamedStream : public CSourceStream {
public:
    CNamedStream(HRESULT* hr, CSource* source, LPCWSTR name, const std::vector<CMediaType>& types)
        : CSourceStream(NAME("Stand-in stream"), hr, source, name), mTypes(types)
    {
    }
    HRESULT GetMediaType(int position, CMediaType* mt) override
    {
        // Negative positions go first, as the cast below would turn them into huge numbers.
        // Running past the list is no error but the success code that ends an enumeration: with
        // two types, position 2 ends it.
        if (position < 0)
            return E_INVALIDARG;
        if (size_t(position) >= mTypes.size())
            return VFW_S_NO_MORE_ITEMS;
        *mt = mTypes[size_t(position)];
        return S_OK;
    }
    HRESULT CheckMediaType(const CMediaType* mt) override
    {
        // The pin may offer several types, while the CSourceStream version of this check compares
        // with a single one. A type has to equal an offered one in full, format block included.
        // S_FALSE is the refusal; as it is a success code, SUCCEEDED would not notice it.
        for (const CMediaType& t : mTypes) {
            if (t == *mt)
                return S_OK;
        }
        return S_FALSE;
    }
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override
    {
        // Starts from the downstream request, so its alignment and prefix stay as asked, and only
        // raises the count and the size: a request of zeros becomes one buffer of 4096 bytes,
        // while 3 buffers of 8192 bytes are kept.
        ALLOCATOR_PROPERTIES want = *request;
        want.cBuffers = want.cBuffers > 1 ? want.cBuffers : 1;
        want.cbBuffer = want.cbBuffer > 4096 ? want.cbBuffer : 4096;
        ALLOCATOR_PROPERTIES actual{};
        return allocator->SetProperties(&want, &actual);
    }
    HRESULT FillBuffer(IMediaSample* sample) override
    {
        // The first call finds 0 and sends; the second finds 1 and returns S_FALSE, on which the
        // CSourceStream worker delivers the end of the stream. The count is not put back, so a pin
        // that has run once goes straight to the end on another run.
        if (mSent++ > 0)
            return S_FALSE;
        sample->SetActualDataLength(4);
        return S_OK;
    }

private:
    std::vector<CMediaType> mTypes;
    int mSent = 0;
};

class CFakeAudioTrack : public CTestSource, public IAudioTrackReader, public IFileSourceFilter {
public:
    // It offers 16-bit stereo at 44.1 kHz.
    explicit CFakeAudioTrack(HRESULT* hr) : CTestSource(hr)
    {
        if (Stream() != nullptr)
            Stream()->types = {StereoType(44100)};
    }
    // Each interface base declares the IUnknown methods again; this macro implements them once for
    // all by passing them to the filter's owner, which ends in NonDelegatingQueryInterface below.
    DECLARE_IUNKNOWN
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IAudioTrackReader)
            return GetInterface(static_cast<IAudioTrackReader*>(this), ppv);
        if (riid == IID_IFileSourceFilter)
            return GetInterface(static_cast<IFileSourceFilter*>(this), ppv);
        return CTestSource::NonDelegatingQueryInterface(riid, ppv);
    }
    // to_string promotes the BYTE to int, so adapter 1 is logged as "adapter 1" and not as the
    // character with code 1.
    STDMETHODIMP SetAdapterId(BYTE id) override { return Log("adapter " + std::to_string(id)); }
    STDMETHODIMP GetAdapterId(BYTE*) override { return E_NOTIMPL; }
    STDMETHODIMP SetScsiId(BYTE id) override { return Log("scsi " + std::to_string(id)); }
    STDMETHODIMP GetScsiId(BYTE*) override { return E_NOTIMPL; }
    STDMETHODIMP SetTrackNumber(BYTE track) override { return Log("track " + std::to_string(track)); }
    STDMETHODIMP Load(LPCOLESTR path, const AM_MEDIA_TYPE*) override
    {
        // Logged before the result is given, so a load that fails still shows in gCalls.
        Log("load " + Narrow(path));
        return gLoadResult;
    }
    STDMETHODIMP GetCurFile(LPOLESTR*, AM_MEDIA_TYPE*) override { return E_NOTIMPL; }

private:
    static HRESULT Log(const std::string& call)
    {
        gCalls.push_back(call);
        return S_OK;
    }
};

// The navigator's two interfaces live on a part of their own: their Stop
// and Pause must not stand in for the filter's.
// Its outputs are "Video" and "AC3", offering the types of gDvdVideoTypes
// and gDvdAudioTypes.
class CFakeDvdNavigator : public CSource {
public:
    explicit CFakeDvdNavigator(HRESULT* hr)
        : CSource(NAME("Stand-in DVD navigator"), nullptr, CLSID_DVDNavigator, hr), mPart(this)
    {
        // The pointers need not be kept: the CSourceStream constructor adds each pin to the
        // source, which owns it from then on and deletes it in its destructor. The order here is
        // the order of the pins on the filter, Video before AC3.
        new (std::nothrow) CNamedStream(hr, this, u"Video", gDvdVideoTypes);
        new (std::nothrow) CNamedStream(hr, this, u"AC3", gDvdAudioTypes);
    }
    STDMETHODIMP NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IDvdControl2)
            return GetInterface(static_cast<IDvdControl2*>(&mPart), ppv);
        if (riid == IID_IDvdInfo2)
            return GetInterface(static_cast<IDvdInfo2*>(&mPart), ppv);
        return CSource::NonDelegatingQueryInterface(riid, ppv);
    }

private:
    // The part has no reference count of its own. Its IUnknown goes to the filter's owner, so the
    // DVD interfaces and the filter share one identity, and the filter lives as long as either
    // interface is held.
    class CPart : public IDvdControl2, public IDvdInfo2 {
    public:
        explicit CPart(CFakeDvdNavigator* owner) : mOwner(owner) {}
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override { return mOwner->GetOwner()->QueryInterface(riid, ppv); }
        STDMETHODIMP_(ULONG) AddRef() override { return mOwner->GetOwner()->AddRef(); }
        STDMETHODIMP_(ULONG) Release() override { return mOwner->GetOwner()->Release(); }
        STDMETHODIMP SetDVDDirectory(LPCWSTR path) override
        {
            // The call is logged and then refused, so a wrapper that opens on this navigator is
            // shown to carry on without the navigator's consent.
            gCalls.push_back("folder " + Narrow(path));
            return E_FAIL; // the answer does not matter
        }
        // IDvdControl2
        STDMETHODIMP PlayTitle(ULONG ulTitle, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        // This and the other commands are present because a class with pure virtual methods left
        // over cannot be created. They write no out parameter, so a caller must look at the result
        // first.
        STDMETHODIMP PlayChapterInTitle(ULONG ulTitle, ULONG ulChapter, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP PlayAtTimeInTitle(ULONG ulTitle, DVD_HMSF_TIMECODE* pStartTime, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP Stop() override { return E_NOTIMPL; }
        STDMETHODIMP ReturnFromSubmenu(DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP PlayAtTime(DVD_HMSF_TIMECODE* pTime, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP PlayChapter(ULONG ulChapter, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP PlayPrevChapter(DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP ReplayChapter(DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP PlayNextChapter(DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP PlayForwards(double dSpeed, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP PlayBackwards(double dSpeed, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP ShowMenu(DVD_MENU_ID MenuID, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP Resume(DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP SelectRelativeButton(LONG buttonDir) override { return E_NOTIMPL; }
        STDMETHODIMP ActivateButton() override { return E_NOTIMPL; }
        STDMETHODIMP SelectButton(ULONG ulButton) override { return E_NOTIMPL; }
        STDMETHODIMP SelectAndActivateButton(ULONG ulButton) override { return E_NOTIMPL; }
        STDMETHODIMP StillOff() override { return E_NOTIMPL; }
        STDMETHODIMP Pause(BOOL bState) override { return E_NOTIMPL; }
        STDMETHODIMP SelectAudioStream(ULONG ulAudio, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP SelectSubpictureStream(ULONG ulSubPicture, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP SetSubpictureState(BOOL bState, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP SelectAngle(ULONG ulAngle, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP SelectParentalLevel(ULONG ulParentalLevel) override { return E_NOTIMPL; }
        STDMETHODIMP SelectParentalCountry(BYTE bCountry[2]) override { return E_NOTIMPL; }
        STDMETHODIMP SelectKaraokeAudioPresentationMode(ULONG ulMode) override { return E_NOTIMPL; }
        STDMETHODIMP SelectVideoModePreference(ULONG ulPreferredDisplayMode) override { return E_NOTIMPL; }
        STDMETHODIMP ActivateAtPosition(POINT point) override { return E_NOTIMPL; }
        STDMETHODIMP SelectAtPosition(POINT point) override { return E_NOTIMPL; }
        STDMETHODIMP PlayChaptersAutoStop(ULONG ulTitle, ULONG ulChapter, ULONG ulChaptersToPlay, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP AcceptParentalLevelChange(BOOL bAccept) override { return E_NOTIMPL; }
        STDMETHODIMP SetOption(LONG flag, BOOL fState) override { return E_NOTIMPL; }
        STDMETHODIMP SetState(IDvdState* pState, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP PlayPeriodInTitleAutoStop(ULONG ulTitle, DVD_HMSF_TIMECODE* pStartTime, DVD_HMSF_TIMECODE* pEndTime, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP SetGPRM(ULONG ulIndex, WORD wValue, DWORD dwFlags, IDvdCmd** ppCmd) override { return E_NOTIMPL; }
        STDMETHODIMP SelectDefaultMenuLanguage(LCID Language) override { return E_NOTIMPL; }
        STDMETHODIMP SelectDefaultAudioLanguage(LCID Language, LONG audioExtension) override { return E_NOTIMPL; }
        STDMETHODIMP SelectDefaultSubpictureLanguage(LCID Language, LONG subpictureExtension) override { return E_NOTIMPL; }
        // IDvdInfo2
        STDMETHODIMP GetCurrentDomain(DVD_DOMAIN* pDomain) override { return E_NOTIMPL; }
        // None of these queries gives an answer, so a picture size or sample rate that a chain
        // reports for this navigator has to come from the pins' media types.
        STDMETHODIMP GetCurrentLocation(DVD_PLAYBACK_LOCATION2* pLocation) override { return E_NOTIMPL; }
        STDMETHODIMP GetTotalTitleTime(DVD_HMSF_TIMECODE* pTotalTime, ULONG* ulTimeCodeFlags) override { return E_NOTIMPL; }
        STDMETHODIMP GetCurrentButton(ULONG* pulButtonsAvailable, ULONG* pulCurrentButton) override { return E_NOTIMPL; }
        STDMETHODIMP GetCurrentAngle(ULONG* pulAnglesAvailable, ULONG* pulCurrentAngle) override { return E_NOTIMPL; }
        STDMETHODIMP GetCurrentAudio(ULONG* pulStreamsAvailable, ULONG* pulCurrentStream) override { return E_NOTIMPL; }
        STDMETHODIMP GetCurrentSubpicture(ULONG* pulStreamsAvailable, ULONG* pulCurrentStream, BOOL* pbIsDisabled) override { return E_NOTIMPL; }
        STDMETHODIMP GetCurrentUOPS(ULONG* pulUOPs) override { return E_NOTIMPL; }
        STDMETHODIMP GetAllSPRMs(WORD* pRegisterArray) override { return E_NOTIMPL; }
        STDMETHODIMP GetAllGPRMs(WORD* pRegisterArray) override { return E_NOTIMPL; }
        STDMETHODIMP GetAudioLanguage(ULONG ulStream, LCID* pLanguage) override { return E_NOTIMPL; }
        STDMETHODIMP GetSubpictureLanguage(ULONG ulStream, LCID* pLanguage) override { return E_NOTIMPL; }
        STDMETHODIMP GetTitleAttributes(ULONG ulTitle, DVD_MenuAttributes* pMenu, DVD_TitleAttributes* pTitle) override { return E_NOTIMPL; }
        STDMETHODIMP GetVMGAttributes(DVD_MenuAttributes* pATR) override { return E_NOTIMPL; }
        STDMETHODIMP GetCurrentVideoAttributes(DVD_VideoAttributes* pATR) override { return E_NOTIMPL; }
        STDMETHODIMP GetAudioAttributes(ULONG ulStream, DVD_AudioAttributes* pATR) override { return E_NOTIMPL; }
        STDMETHODIMP GetKaraokeAttributes(ULONG ulStream, void* pAttributes) override { return E_NOTIMPL; }
        STDMETHODIMP GetSubpictureAttributes(ULONG ulStream, void* pATR) override { return E_NOTIMPL; }
        STDMETHODIMP GetDVDVolumeInfo(ULONG* pulNumOfVolumes, ULONG* pulVolume, DVD_DISC_SIDE* pSide, ULONG* pulNumOfTitles) override { return E_NOTIMPL; }
    private:
        // A plain pointer without a reference: a counted one would be held by the filter on itself
        // and keep it from being deleted. The part lives inside the filter, so the pointer stays
        // valid.
        CFakeDvdNavigator* mOwner;
    };
    CPart mPart;
};

// Each instantiation is a plain function of the signature that Provide registers. The outer
// unknown is ignored, so the object is not aggregated.
template <class T> HRESULT CreateFake(IUnknown*, REFIID riid, void** ppv)
{
    HRESULT hr = S_OK;
    return Hand(new (std::nothrow) T(&hr), hr, riid, ppv);
}

} // namespace enginetest
