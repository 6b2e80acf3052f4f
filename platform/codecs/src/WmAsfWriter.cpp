/*
 * Turns PCM from one input pin into an ASF file. ConfigureFilterUsingProfile creates the pin and
 * fixes its format, SetFileName gives the path, and Pause needs both before it opens the file.
 * From then on the pin's Receive passes data to Samples, until the end of the stream, a failed
 * write, Stop or the destructor closes the file through FinishFile. mLock guards the configuration
 * and the filter's state, mWriteLock the open file and its counters; code that holds both takes
 * mLock first.
 */
#include "WmAsfWriter.h"

#include "Backend.h"

#include "wm/WmProfile.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace platcodecs {

CAsfInputPin::CAsfInputPin(CWmAsfWriter* writer, const StreamData& stream, HRESULT* phr, LPCWSTR name)
    : CBaseInputPin(NAME("ASF input"), writer, &writer->mLock, phr, name), mWriter(writer), mStream(stream)
{
    // The copy stops at the shorter of the two sizes, so extra codec bytes after the structure are
    // left out and a short format leaves zeros.
    std::memcpy(&mFormat, stream.format.data(), std::min(stream.format.size(), sizeof mFormat));
}

HRESULT CAsfInputPin::CheckMediaType(const CMediaType* pmt)
{
    // A PCM format may come without the trailing cbSize field, so the length test allows for that
    // and the copy goes into a zeroed structure.
    if (*pmt->Type() != MEDIATYPE_Audio || *pmt->FormatType() != FORMAT_WaveFormatEx ||
        pmt->FormatLength() < sizeof(WAVEFORMATEX) - sizeof(WORD))
        return VFW_E_TYPE_NOT_ACCEPTED;
    WAVEFORMATEX in{};
    std::memcpy(&in, pmt->Format(), std::min<size_t>(pmt->FormatLength(), sizeof in));
    // The block size must agree with the channels, for example 4 bytes for stereo, because Samples
    // works out its frames from the channel count alone.
    if (in.wFormatTag != WAVE_FORMAT_PCM || in.wBitsPerSample != 16 || in.nChannels != mFormat.nChannels ||
        in.nSamplesPerSec != mFormat.nSamplesPerSec || in.nBlockAlign != in.nChannels * 2)
        return VFW_E_TYPE_NOT_ACCEPTED;
    return S_OK;
}

// Offers a single type, the PCM form of the profile's format: 44100 Hz stereo gives blocks of 4
// bytes and 176400 bytes a second.
HRESULT CAsfInputPin::GetMediaType(int iPosition, CMediaType* pmt)
{
    if (iPosition < 0)
        return E_INVALIDARG;
    if (iPosition > 0)
        return VFW_S_NO_MORE_ITEMS;
    WAVEFORMATEX w{};
    w.wFormatTag = WAVE_FORMAT_PCM;
    w.nChannels = mFormat.nChannels;
    w.nSamplesPerSec = mFormat.nSamplesPerSec;
    w.wBitsPerSample = 16;
    w.nBlockAlign = static_cast<WORD>(w.nChannels * 2);
    w.nAvgBytesPerSec = w.nBlockAlign * w.nSamplesPerSec;
    pmt->InitMediaType();
    pmt->SetType(&MEDIATYPE_Audio);
    pmt->SetSubtype(&MEDIASUBTYPE_PCM);
    pmt->SetFormatType(&FORMAT_WaveFormatEx);
    pmt->SetFormat(reinterpret_cast<const BYTE*>(&w), sizeof w);
    pmt->SetSampleSize(w.nBlockAlign);
    return S_OK;
}

STDMETHODIMP CAsfInputPin::Receive(IMediaSample* pSample)
{
    HRESULT hr = CBaseInputPin::Receive(pSample);
    // S_FALSE from the base class means that the pin takes no data now, as during a flush, so
    // anything but S_OK goes back to the sender unchanged.
    if (hr != S_OK)
        return hr;
    BYTE* data = nullptr;
    pSample->GetPointer(&data);
    return mWriter->Samples(this, data, static_cast<size_t>(std::max<LONG>(pSample->GetActualDataLength(), 0)));
}

STDMETHODIMP CAsfInputPin::EndOfStream()
{
    HRESULT hr = CheckStreaming();
    return hr == S_OK ? mWriter->EndStream() : hr;
}

CWmAsfWriter::CWmAsfWriter(LPUNKNOWN pUnk, HRESULT*) : CBaseFilter(NAME("WM ASF Writer"), pUnk, &mLock, CLSID_WMAsfWriter)
{
}

CWmAsfWriter::~CWmAsfWriter()
{
    FinishFile();
    for (CAsfInputPin* pin : mPins)
        delete pin;
    for (CAsfInputPin* pin : mOldPins)
        delete pin;
}

CUnknown* CWmAsfWriter::CreateInstance(LPUNKNOWN pUnk, HRESULT* phr)
{
    if (!BackendReady(phr))
        return nullptr;
    return new (std::nothrow) CWmAsfWriter(pUnk, phr);
}

HRESULT CWmAsfWriter::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IFileSinkFilter)
        return GetInterface(static_cast<IFileSinkFilter*>(this), ppv);
    // IConfigAsfWriter2 derives from IConfigAsfWriter, so one pointer answers for both.
    if (riid == IID_IConfigAsfWriter || riid == IID_IConfigAsfWriter2)
        return GetInterface(static_cast<IConfigAsfWriter2*>(this), ppv);
    if (riid == IID_IMediaSeeking)
        return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
    return CBaseFilter::NonDelegatingQueryInterface(riid, ppv);
}

int CWmAsfWriter::GetPinCount()
{
    CAutoLock lock(&mLock);
    return static_cast<int>(mPins.size());
}

CBasePin* CWmAsfWriter::GetPin(int n)
{
    CAutoLock lock(&mLock);
    return n >= 0 && n < static_cast<int>(mPins.size()) ? mPins[static_cast<size_t>(n)] : nullptr;
}

STDMETHODIMP CWmAsfWriter::Pause()
{
    CAutoLock lock(&mLock);
    // The file is opened only when leaving the stopped state; pausing a running graph keeps the
    // file that is already open.
    if (m_State == State_Stopped) {
        CAutoLock write(&mWriteLock);
        if (!mConfigured || mPins.empty())
            return VFW_E_WRONG_STATE;
        if (mPath.empty())
            return E_FAIL;
        const CAsfInputPin* pin = mPins.front();
        const WAVEFORMATEX& f = pin->Format();
        std::string error;
        const std::string path = ToUtf8(mPath);
        // The profile counts bytes and the encoder bits: 16000 bytes a second become 128000.
        DWORD bitrate = f.nAvgBytesPerSec * 8;
        mFile = CreateAsfAudioFile(path, f.nSamplesPerSec, f.nChannels, bitrate, error);
        if (!mFile)
            return E_FAIL;
        // mRate outlives the file, since WrittenPosition needs it after the end. Clearing mEnded
        // lets a stopped filter write again.
        mRate = f.nSamplesPerSec;
        mEnded = false;
    }
    return CBaseFilter::Pause();
}

STDMETHODIMP CWmAsfWriter::Stop()
{
    {
        // Waits for a write in progress, then closes the file, so samples that still arrive get
        // S_FALSE. The lock is released before mLock is taken, which keeps the order used in Pause
        // and avoids a deadlock.
        CAutoLock write(&mWriteLock);
        FinishFile();
    }
    CAutoLock lock(&mLock);
    return CBaseFilter::Stop();
}

// Returns true when no file is open, so closing twice does no harm. Callers other than the
// destructor hold mWriteLock.
bool CWmAsfWriter::FinishFile()
{
    if (!mFile)
        return true;
    bool ok = mFile->Finish();
    // The position stays readable after the file is done.
    mFinishedFrames = mFile->Frames();
    mFile.reset();
    return ok;
}

HRESULT CWmAsfWriter::Samples(CAsfInputPin* pin, const BYTE* data, size_t bytes)
{
    CAutoLock write(&mWriteLock);
    if (!mFile || mEnded)
        return S_FALSE;
    // Whole frames only: 4096 bytes of 16-bit stereo are 1024 frames, and bytes of an incomplete
    // last frame are dropped.
    const size_t frames = bytes / pin->Format().nChannels / 2;
    // The copy gives the encoder properly aligned 16-bit samples, whatever the alignment of the
    // sample's buffer.
    std::vector<int16_t> pcm(frames * pin->Format().nChannels);
    if (!pcm.empty())
        std::memcpy(pcm.data(), data, pcm.size() * 2);
    // With mEnded set, later samples get S_FALSE and a later EndStream returns without sending
    // EC_COMPLETE after the abort.
    if (!mFile->Write(pcm.data(), frames)) {
        // What was written stays: the file is closed as it is.
        mEnded = true;
        FinishFile();
        NotifyEvent(EC_ERRORABORT, E_FAIL, 0);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CWmAsfWriter::EndStream()
{
    bool ok = true;
    {
        CAutoLock write(&mWriteLock);
        // Covers a second end of stream and one after a failed write; neither sends another event.
        if (mEnded)
            return S_OK;
        mEnded = true;
        ok = FinishFile();
    }
    // The result is kept in ok so that the event goes out after mWriteLock is released.
    if (!ok) {
        NotifyEvent(EC_ERRORABORT, E_FAIL, 0);
        return E_FAIL;
    }
    NotifyEvent(EC_COMPLETE, S_OK, reinterpret_cast<LONG_PTR>(static_cast<IBaseFilter*>(this)));
    return S_OK;
}

// Gives time in units of 100 ns: 88200 frames at 44100 Hz are 20000000, or two seconds.
// Multiplying first keeps the fraction of a second. Before the first file mRate is 0 and so is the
// position.
REFERENCE_TIME CWmAsfWriter::WrittenPosition()
{
    CAutoLock write(&mWriteLock);
    const long long frames = mFile ? mFile->Frames() : mFinishedFrames;
    return mRate ? frames * UNITS / mRate : 0;
}

STDMETHODIMP CWmAsfWriter::SetFileName(LPCOLESTR pszFileName, const AM_MEDIA_TYPE*)
{
    CheckPointer(pszFileName, E_POINTER);
    CAutoLock lock(&mLock);
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    // An empty name replaces the earlier one too, and Pause then fails until a name is set.
    mPath = pszFileName;
    return mPath.empty() ? E_INVALIDARG : S_OK;
}

STDMETHODIMP CWmAsfWriter::GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt)
{
    CheckPointer(ppszFileName, E_POINTER);
    CAutoLock lock(&mLock);
    *ppszFileName = nullptr;
    if (pmt)
        std::memset(pmt, 0, sizeof *pmt);
    if (mPath.empty())
        return E_FAIL;
    // The caller owns the copy and frees it with CoTaskMemFree; the extra character is the
    // terminator.
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((mPath.size() + 1) * sizeof(WCHAR)));
    if (!copy)
        return E_OUTOFMEMORY;
    std::memcpy(copy, mPath.c_str(), (mPath.size() + 1) * sizeof(WCHAR));
    *ppszFileName = copy;
    return S_OK;
}

STDMETHODIMP CWmAsfWriter::ConfigureFilterUsingProfileId(DWORD) { return E_NOTIMPL; }
STDMETHODIMP CWmAsfWriter::GetCurrentProfileId(DWORD*) { return E_NOTIMPL; }
STDMETHODIMP CWmAsfWriter::ConfigureFilterUsingProfileGuid(REFGUID) { return E_NOTIMPL; }
STDMETHODIMP CWmAsfWriter::GetCurrentProfileGuid(GUID*) { return E_NOTIMPL; }

// The checks come before any change to the pins, so a refused profile leaves the current
// configuration in place.
STDMETHODIMP CWmAsfWriter::ConfigureFilterUsingProfile(IWMProfile* pProfile)
{
    CheckPointer(pProfile, E_POINTER);
    CAutoLock lock(&mLock);
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    // The streams are read through this project's own interface, so a profile object that lacks it
    // is refused.
    IPlatWmProfileData* data = nullptr;
    if (FAILED(pProfile->QueryInterface(IID_IPlatWmProfileData, reinterpret_cast<void**>(&data))))
        return E_INVALIDARG;
    ProfileData profile = data->Data();
    data->Release();
    // One Windows Media Audio stream, in a form the encoder takes.
    if (profile.streams.size() != 1)
        return NS_E_INVALID_PROFILE;
    const StreamData& s = profile.streams.front();
    if (s.majortype != MEDIATYPE_Audio || s.formattype != FORMAT_WaveFormatEx ||
        s.format.size() < sizeof(WAVEFORMATEX))
        return NS_E_INVALID_PROFILE;
    WAVEFORMATEX w;
    std::memcpy(&w, s.format.data(), sizeof w);
    if (w.wFormatTag != WAVE_FORMAT_WMAUDIO2 || w.nChannels < 1 || w.nChannels > 2 || w.nSamplesPerSec < 8000 ||
        w.nSamplesPerSec > 48000 || w.nAvgBytesPerSec == 0)
        return NS_E_INVALID_PROFILE;
    for (CAsfInputPin* pin : mPins) {
        if (pin->IsConnected())
            return VFW_E_ALREADY_CONNECTED;
    }
    // The old pins leave the list that GetPin serves but are not deleted, so pointers to them
    // obtained earlier stay valid.
    mOldPins.insert(mOldPins.end(), mPins.begin(), mPins.end());
    mPins.clear();
    HRESULT hr = S_OK;
    auto* pin = new (std::nothrow) CAsfInputPin(this, s, &hr, u"Audio Input 01");
    if (!pin)
        return E_OUTOFMEMORY;
    mPins.push_back(pin);
    mProfile = profile;
    mConfigured = true;
    // Tells open pin enumerators that their list is out of date.
    IncrementPinVersion();
    return S_OK;
}

STDMETHODIMP CWmAsfWriter::GetCurrentProfile(IWMProfile** ppProfile)
{
    CheckPointer(ppProfile, E_POINTER);
    CAutoLock lock(&mLock);
    *ppProfile = nullptr;
    if (!mConfigured)
        return E_FAIL;
    *ppProfile = NewProfile(mProfile);
    return *ppProfile ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP CWmAsfWriter::SetIndexMode(BOOL bIndexFile)
{
    CAutoLock lock(&mLock);
    mIndex = bIndexFile;
    return S_OK;
}

STDMETHODIMP CWmAsfWriter::GetIndexMode(BOOL* pbIndexFile)
{
    CheckPointer(pbIndexFile, E_POINTER);
    *pbIndexFile = mIndex;
    return S_OK;
}

STDMETHODIMP CWmAsfWriter::StreamNumFromPin(IPin* pPin, WORD* pwStreamNum)
{
    CheckPointer(pwStreamNum, E_POINTER);
    CAutoLock lock(&mLock);
    for (CAsfInputPin* pin : mPins) {
        // Compares addresses as IPin, so a pin of an earlier profile, no longer in mPins, gives
        // E_INVALIDARG.
        if (static_cast<IPin*>(pin) == pPin) {
            *pwStreamNum = pin->StreamNumber();
            return S_OK;
        }
    }
    return E_INVALIDARG;
}

STDMETHODIMP CWmAsfWriter::SetParam(DWORD, DWORD, DWORD) { return E_NOTIMPL; }
STDMETHODIMP CWmAsfWriter::GetParam(DWORD, DWORD*, DWORD*) { return E_NOTIMPL; }
STDMETHODIMP CWmAsfWriter::ResetMultiPassState() { return S_OK; }

} // namespace platcodecs
