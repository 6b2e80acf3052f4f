// "Ogg Mux": Vorbis streams into Ogg pages (libogg). Inputs come and go:
// there is always one free input. The output is a byte stream whose
// samples carry their byte offsets in the file as times, for a writer that
// places samples by their times. IMediaSeeking tells the position written.
//
// Pages of several streams are written in the order their packets arrive;
// every stream's first page goes out before any stream's later pages only
// when the streams start together.
#pragma once

#include "WrittenPosition.h"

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

class COggMux : public CBaseFilter, public CWrittenPosition {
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

    REFERENCE_TIME WrittenPosition() override;

private:
    friend class COggInputPin;
    friend class COggOutputPin;
    void AddFreeInput();
    HRESULT Packet(COggInputPin* pin, const BYTE* data, size_t size, LONGLONG granule, bool last);
    HRESULT Write(const ogg_page& page);
    HRESULT WriteBytes(const BYTE* data, size_t size);
    HRESULT Deliver(const BYTE* data, size_t size);
    HRESULT WriteThroughStream(const BYTE* data, size_t size);
    HRESULT EndStream(COggInputPin* pin);
    void CheckAllEnded();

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
