// "Ogg Mux": Vorbis streams into Ogg pages (libogg). Inputs come and go:
// there is always one free input. The output is a byte stream whose
// samples carry their byte offsets in the file as times, for a writer that
// places samples by their times. IMediaSeeking tells the position written.
//
// Pages of several streams are written in the order their packets arrive;
// every stream's first page goes out before any stream's later pages only
// when the streams start together.
#pragma once

#include "plat/streams.h"

#include <ogg/ogg.h>

#include <memory>
#include <vector>

namespace platcodecs {

class COggMux;

class COggInputPin : public CBaseInputPin {
public:
    COggInputPin(COggMux* mux, int index, HRESULT* phr, LPCWSTR name);
    ~COggInputPin() override;
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pmt) override;
    HRESULT CompleteConnect(IPin* pReceivePin) override;
    HRESULT Active() override;
    STDMETHODIMP Receive(IMediaSample* pSample) override;
    STDMETHODIMP EndOfStream() override;

private:
    friend class COggMux;
    COggMux* mMux;
    int mIndex;
    // Stream state, under the mux's write lock.
    ogg_stream_state mStream{};
    bool mStreamOpen = false;
    int mHeaders = 0;
    bool mEnded = false;
    std::vector<BYTE> mHeld; // the last packet, sent when the next comes
    LONGLONG mHeldGranule = 0;
    bool mHaveHeld = false;
    LONGLONG mPacketNo = 0;
    LONGLONG mGranule = 0;
    DWORD mRate = 0;
};

class COggOutputPin : public CBaseOutputPin {
public:
    COggOutputPin(COggMux* mux, HRESULT* phr);
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pmt) override;
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pProps) override;
};

class COggMux : public CBaseFilter, public IMediaSeeking {
public:
    COggMux(LPUNKNOWN pUnk, HRESULT* phr);
    ~COggMux() override;
    static CUnknown* CreateInstance(LPUNKNOWN pUnk, HRESULT* phr);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    int GetPinCount() override;
    CBasePin* GetPin(int n) override;
    STDMETHODIMP Stop() override;
    STDMETHODIMP Pause() override;

    // IMediaSeeking: the position written, in media time.
    STDMETHODIMP GetCapabilities(DWORD* pCapabilities) override;
    STDMETHODIMP CheckCapabilities(DWORD* pCapabilities) override;
    STDMETHODIMP IsFormatSupported(const GUID* pFormat) override;
    STDMETHODIMP QueryPreferredFormat(GUID* pFormat) override;
    STDMETHODIMP GetTimeFormat(GUID* pFormat) override;
    STDMETHODIMP IsUsingTimeFormat(const GUID* pFormat) override;
    STDMETHODIMP SetTimeFormat(const GUID* pFormat) override;
    STDMETHODIMP GetDuration(LONGLONG* pDuration) override;
    STDMETHODIMP GetStopPosition(LONGLONG* pStop) override;
    STDMETHODIMP GetCurrentPosition(LONGLONG* pCurrent) override;
    STDMETHODIMP ConvertTimeFormat(LONGLONG* pTarget, const GUID* pTargetFormat, LONGLONG Source,
                                   const GUID* pSourceFormat) override;
    STDMETHODIMP SetPositions(LONGLONG* pCurrent, DWORD dwCurrentFlags, LONGLONG* pStop, DWORD dwStopFlags) override;
    STDMETHODIMP GetPositions(LONGLONG* pCurrent, LONGLONG* pStop) override;
    STDMETHODIMP GetAvailable(LONGLONG* pEarliest, LONGLONG* pLatest) override;
    STDMETHODIMP SetRate(double dRate) override;
    STDMETHODIMP GetRate(double* pdRate) override;
    STDMETHODIMP GetPreroll(LONGLONG* pllPreroll) override;

private:
    friend class COggInputPin;
    friend class COggOutputPin;
    void AddFreeInput();
    HRESULT Packet(COggInputPin* pin, const BYTE* data, size_t size, LONGLONG granule, bool last);
    HRESULT Write(const ogg_page& page);
    HRESULT WriteBytes(const BYTE* data, size_t size);
    HRESULT EndStream(COggInputPin* pin);
    void CheckAllEnded();
    REFERENCE_TIME Position();

    CCritSec mLock;      // the filter's state
    CCritSec mWriteLock; // streams and the output, taken by streaming threads
    std::vector<COggInputPin*> mInputs;
    COggOutputPin* mOutput = nullptr;
    LONGLONG mOffset = 0; // bytes written
    bool mStopping = false;
    bool mEndSent = false;
    bool mFailed = false;
};

} // namespace platcodecs
