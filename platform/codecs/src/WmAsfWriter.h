// The Windows Media writer (CLSID_WMAsfWriter): configured with a profile,
// it has one input pin per stream of the profile and writes an ASF file
// through FFmpeg. Audio streams only: a profile with a video stream is
// refused. An audio input takes 16-bit PCM at the profile's rate and
// channels (the engine inserts its resampler otherwise). The file is
// finished at the end of the stream or when the graph stops.
#pragma once

#include "WrittenPosition.h"
#include "ffmpeg/AsfAudioFile.h"
#include "wm/ProfileData.h"

#include "plat/codecs/wmsdk.h"
#include "plat/streams.h"

#include <memory>
#include <string>
#include <vector>

namespace platcodecs {

class CWmAsfWriter;

class CAsfInputPin : public CBaseInputPin {
public:
    CAsfInputPin(CWmAsfWriter* writer, const StreamData& stream, HRESULT* phr, LPCWSTR name);
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pmt) override;
    STDMETHODIMP Receive(IMediaSample* pSample) override;
    STDMETHODIMP EndOfStream() override;
    WORD StreamNumber() const { return mStream.number; }
    const WAVEFORMATEX& Format() const { return mFormat; }

private:
    CWmAsfWriter* mWriter;
    StreamData mStream;
    WAVEFORMATEX mFormat{};
};

class CWmAsfWriter : public CBaseFilter, public IFileSinkFilter, public IConfigAsfWriter2, public CWrittenPosition {
public:
    CWmAsfWriter(LPUNKNOWN pUnk, HRESULT* phr);
    ~CWmAsfWriter() override;
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;
    STDMETHODIMP Pause() override;
    STDMETHODIMP Stop() override;

    // IFileSinkFilter
    STDMETHODIMP SetFileName(LPCOLESTR pszFileName, const AM_MEDIA_TYPE* pmt) override;
    STDMETHODIMP GetCurFile(LPOLESTR* ppszFileName, AM_MEDIA_TYPE* pmt) override;

    // IConfigAsfWriter2
    STDMETHODIMP ConfigureFilterUsingProfileId(DWORD dwProfileId) override;
    STDMETHODIMP GetCurrentProfileId(DWORD* pdwProfileId) override;
    STDMETHODIMP ConfigureFilterUsingProfileGuid(REFGUID guidProfile) override;
    STDMETHODIMP GetCurrentProfileGuid(GUID* pProfileGuid) override;
    STDMETHODIMP ConfigureFilterUsingProfile(IWMProfile* pProfile) override;
    STDMETHODIMP GetCurrentProfile(IWMProfile** ppProfile) override;
    STDMETHODIMP SetIndexMode(BOOL bIndexFile) override;
    STDMETHODIMP GetIndexMode(BOOL* pbIndexFile) override;
    STDMETHODIMP StreamNumFromPin(IPin* pPin, WORD* pwStreamNum) override;
    STDMETHODIMP SetParam(DWORD dwParam, DWORD dwParam1, DWORD dwParam2) override;
    STDMETHODIMP GetParam(DWORD dwParam, DWORD* pdwParam1, DWORD* pdwParam2) override;
    STDMETHODIMP ResetMultiPassState() override;

    REFERENCE_TIME WrittenPosition() override;

private:
    friend class CAsfInputPin;
    HRESULT Samples(CAsfInputPin* pin, const BYTE* data, size_t bytes);
    HRESULT EndStream();
    bool FinishFile();

    CCritSec mLock;
    CCritSec mWriteLock;
    std::u16string mPath;
    ProfileData mProfile;
    bool mConfigured = false;
    BOOL mIndex = TRUE;
    std::vector<CAsfInputPin*> mPins;
    std::vector<CAsfInputPin*> mOldPins; // pins of an earlier profile, kept until the filter goes
    std::unique_ptr<AsfAudioFile> mFile;
    DWORD mRate = 0;
    bool mEnded = false;
    long long mFinishedFrames = 0;
};

} // namespace platcodecs
