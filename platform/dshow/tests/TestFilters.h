// Small filters of our own for the graph tests: a source, an in-place
// transform, a transform, an untimed sink and a timed renderer.
#pragma once

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "plat/streams.h"

// The ids differ only in their last byte, so a further filter needs a new value there.
DEFINE_GUID(CLSID_ZkTestSource, 0x7a10c001, 0x51e2, 0x4b7d, 0x9e, 0x11, 0x3c, 0x55, 0x10, 0x00, 0x00, 0x01);
DEFINE_GUID(CLSID_ZkTestInPlace, 0x7a10c001, 0x51e2, 0x4b7d, 0x9e, 0x11, 0x3c, 0x55, 0x10, 0x00, 0x00, 0x02);
DEFINE_GUID(CLSID_ZkTestTransform, 0x7a10c001, 0x51e2, 0x4b7d, 0x9e, 0x11, 0x3c, 0x55, 0x10, 0x00, 0x00, 0x03);
DEFINE_GUID(CLSID_ZkTestSink, 0x7a10c001, 0x51e2, 0x4b7d, 0x9e, 0x11, 0x3c, 0x55, 0x10, 0x00, 0x00, 0x04);
DEFINE_GUID(CLSID_ZkTestRenderer, 0x7a10c001, 0x51e2, 0x4b7d, 0x9e, 0x11, 0x3c, 0x55, 0x10, 0x00, 0x00, 0x05);

// An audio type of the given rate (PCM, 16-bit mono) and subtype.
inline CMediaType AudioType(DWORD rate, const GUID& subtype = MEDIASUBTYPE_PCM)
{
    CMediaType mt;
    mt.SetType(&MEDIATYPE_Audio);
    mt.SetSubtype(&subtype);
    mt.SetFormatType(&FORMAT_WaveFormatEx);
    WAVEFORMATEX wfx{};
    // Stays PCM whatever subtype is passed; only the subtype in the media type changes.
    wfx.wFormatTag = WAVE_FORMAT_PCM;
    wfx.nChannels = 1;
    wfx.nSamplesPerSec = rate;
    wfx.wBitsPerSample = 16;
    // One channel of 16 bits makes 2 bytes per frame, so a rate of 8000 gives 16000 bytes per
    // second.
    wfx.nBlockAlign = 2;
    wfx.nAvgBytesPerSec = rate * 2;
    mt.SetFormat(reinterpret_cast<const BYTE*>(&wfx), sizeof(wfx));
    mt.SetSampleSize(2);
    return mt;
}

// The source: offers its types in order, sends `count` samples of 100 ms
// (bytes 0, 1, 2, ... from the sample's number), then end of stream. Its
// output pin answers IMediaSeeking with a duration of count * 100 ms and
// keeps the last position it was given.
class CTestSourceStream : public CSourceStream, public IMediaSeeking {
public:
    CTestSourceStream(HRESULT* phr, CSource* pSource)
        : CSourceStream(NAME("Test source stream"), phr, pSource, u"Out")
    {
    }

    // Both bases bring in IUnknown; the macro gives the class one set of its methods, which pass
    // on to the owner.
    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        // Only this interface is added here; the other ids go to the base class.
        if (riid == IID_IMediaSeeking)
            return GetInterface(static_cast<IMediaSeeking*>(this), ppv);
        return CSourceStream::NonDelegatingQueryInterface(riid, ppv);
    }

    // Serves both as the list offered, in order of preference, and as the list accepted. While it
    // is empty the pin can agree on no type.
    std::vector<CMediaType> types;
    bool frames = false; // also seeks in frames
    // Only stored and reported: durations and positions stay in media time whatever is set here.
    GUID timeFormat = TIME_FORMAT_MEDIA_TIME;
    // Also fixes the duration: 3 samples are 0.3 s.
    int count = 3;
    LONG bufferSize = 64;
    BOOL readOnly = FALSE;
    // Number of the next sample, atomic because the streaming thread raises it while a test may
    // read it. Nothing in this class sets it back, so a second run goes on from here.
    std::atomic<int> sent{0};
    // Buffer address of each sample filled, in order. Comparing it with the sink's receivedBuffers
    // shows whether a filter passed buffers on or copied them. Its mutex is private, so read it
    // once streaming has stopped.
    std::vector<BYTE*> filledBuffers;
    LONGLONG position = 0;
    // Counts every SetPositions call, even one that leaves the position alone.
    std::atomic<int> seeks{0};

    HRESULT GetMediaType(int iPosition, CMediaType* pmt) override
    {
        if (iPosition < 0)
            return E_INVALIDARG;
        // The end of the list is a success code, so a caller must compare with S_OK and not use
        // SUCCEEDED.
        if (size_t(iPosition) >= types.size())
            return VFW_S_NO_MORE_ITEMS;
        *pmt = types[size_t(iPosition)];
        return S_OK;
    }
    HRESULT CheckMediaType(const CMediaType* pmt) override
    {
        for (const CMediaType& t : types) {
            if (t == *pmt)
                return S_OK;
        }
        // S_FALSE refuses the type although it is a success code; the type must equal an entry in
        // full, format block included.
        return S_FALSE;
    }
    // Raises the request to at least two buffers of bufferSize bytes and keeps anything larger. A
    // request of 1 buffer of 16 bytes becomes 2 of 64 with the default size.
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override
    {
        ALLOCATOR_PROPERTIES want = *pRequest;
        want.cBuffers = want.cBuffers > 2 ? want.cBuffers : 2;
        want.cbBuffer = want.cbBuffer > bufferSize ? want.cbBuffer : bufferSize;
        ALLOCATOR_PROPERTIES actual{};
        HRESULT hr = pAlloc->SetProperties(&want, &actual);
        if (FAILED(hr))
            return hr;
        // An allocator may succeed and still grant less than asked, so the size is checked again.
        return actual.cbBuffer >= want.cbBuffer ? S_OK : E_FAIL;
    }
    // Writable buffers take the base class's way. Read-only ones always use the allocator of the
    // downstream pin, with no fallback to one of our own.
    HRESULT DecideAllocator(IMemInputPin* pPin, IMemAllocator** ppAlloc) override
    {
        if (!readOnly)
            return CSourceStream::DecideAllocator(pPin, ppAlloc);
        // Announce the buffers as read-only.
        ALLOCATOR_PROPERTIES props{};
        HRESULT hr = pPin->GetAllocator(ppAlloc);
        if (SUCCEEDED(hr))
            hr = DecideBufferSize(*ppAlloc, &props);
        // Comes after the sizes are settled, since the peer may look at the allocator's properties
        // when it is notified.
        if (SUCCEEDED(hr))
            hr = pPin->NotifyAllocator(*ppAlloc, TRUE);
        // On failure the reference is dropped and the pointer cleared, so the caller is not left
        // with an allocator that was not agreed on.
        if (FAILED(hr) && *ppAlloc != nullptr) {
            (*ppAlloc)->Release();
            *ppAlloc = nullptr;
        }
        return hr;
    }
    HRESULT FillBuffer(IMediaSample* pSample) override
    {
        int n = sent.load();
        // S_FALSE makes the base class send end of stream and leave its loop.
        if (n >= count)
            return S_FALSE;
        BYTE* p = nullptr;
        pSample->GetPointer(&p);
        // At most 16 bytes are written, fewer if the buffer is smaller. Sample 1 holds 16 to 31;
        // the byte value wraps, so sample 16 starts at 0 again.
        LONG len = pSample->GetSize() < 16 ? pSample->GetSize() : 16;
        for (LONG i = 0; i < len; ++i)
            p[i] = BYTE(n * 16 + i);
        pSample->SetActualDataLength(len);
        // UNITS is one second, 10000000. Sample 2 runs from 2000000 to 3000000, where sample 3
        // begins, so there are no gaps.
        REFERENCE_TIME start = REFERENCE_TIME(n) * UNITS / 10;
        REFERENCE_TIME stop = start + UNITS / 10;
        pSample->SetTime(&start, &stop);
        {
            std::lock_guard<std::mutex> lock(mutex);
            filledBuffers.push_back(p);
        }
        // Raised last, so whoever sees the new count finds the buffer's address already recorded.
        // The sample itself is delivered only after this method returns.
        sent++;
        return S_OK;
    }

    // IMediaSeeking
    STDMETHODIMP GetCapabilities(DWORD* p) override
    {
        *p = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards |
             AM_SEEKING_CanGetDuration | AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetCurrentPos;
        return S_OK;
    }
    // Agrees to whatever is asked and does not narrow the flags.
    STDMETHODIMP CheckCapabilities(DWORD*) override { return S_OK; }
    STDMETHODIMP IsFormatSupported(const GUID* f) override
    {
        return *f == TIME_FORMAT_MEDIA_TIME || (frames && *f == TIME_FORMAT_FRAME) ? S_OK : S_FALSE;
    }
    STDMETHODIMP QueryPreferredFormat(GUID* f) override
    {
        *f = TIME_FORMAT_MEDIA_TIME;
        return S_OK;
    }
    STDMETHODIMP GetTimeFormat(GUID* f) override
    {
        *f = timeFormat;
        return S_OK;
    }
    STDMETHODIMP IsUsingTimeFormat(const GUID* f) override { return *f == timeFormat ? S_OK : S_FALSE; }
    // A refused format leaves the current one in place.
    STDMETHODIMP SetTimeFormat(const GUID* f) override
    {
        if (IsFormatSupported(f) != S_OK)
            return E_FAIL;
        timeFormat = *f;
        return S_OK;
    }
    STDMETHODIMP GetDuration(LONGLONG* d) override
    {
        *d = LONGLONG(count) * UNITS / 10;
        return S_OK;
    }
    // The stop position is the end of the stream; SetPositions cannot move it.
    STDMETHODIMP GetStopPosition(LONGLONG* s) override { return GetDuration(s); }
    STDMETHODIMP GetCurrentPosition(LONGLONG* c) override
    {
        *c = position;
        return S_OK;
    }
    // With `frames`, a frame is a sample of 100 ms.
    STDMETHODIMP ConvertTimeFormat(LONGLONG* t, const GUID* tf, LONGLONG s, const GUID* sf) override
    {
        // Null format pointers are turned away here, not read as the current format.
        if (!frames || tf == nullptr || sf == nullptr)
            return E_NOTIMPL;
        // 3 frames become 3000000; the other way the division cuts off, so 1500000 becomes frame
        // 1. Two equal formats fall through to E_INVALIDARG.
        if (*tf == TIME_FORMAT_MEDIA_TIME && *sf == TIME_FORMAT_FRAME)
            *t = s * UNITS / 10;
        else if (*tf == TIME_FORMAT_FRAME && *sf == TIME_FORMAT_MEDIA_TIME)
            *t = s * 10 / UNITS;
        else
            return E_INVALIDARG;
        return S_OK;
    }
    // Stores an absolute current position and ignores the stop position and other kinds of move.
    // The samples sent are not affected, as FillBuffer goes by its own count.
    STDMETHODIMP SetPositions(LONGLONG* pCurrent, DWORD flags, LONGLONG*, DWORD) override
    {
        if (pCurrent != nullptr && (flags & AM_SEEKING_PositioningBitsMask) == AM_SEEKING_AbsolutePositioning)
            position = *pCurrent;
        seeks++;
        return S_OK;
    }
    // Either pointer may be null when the caller wants just one value.
    STDMETHODIMP GetPositions(LONGLONG* c, LONGLONG* s) override
    {
        if (c != nullptr)
            *c = position;
        if (s != nullptr)
            GetDuration(s);
        return S_OK;
    }
    STDMETHODIMP GetAvailable(LONGLONG* e, LONGLONG* l) override
    {
        *e = 0;
        return GetDuration(l);
    }
    STDMETHODIMP SetRate(double) override { return S_OK; }
    STDMETHODIMP GetRate(double* r) override
    {
        *r = 1.0;
        return S_OK;
    }
    STDMETHODIMP GetPreroll(LONGLONG* p) override
    {
        *p = 0;
        return S_OK;
    }

private:
    // Guards filledBuffers only.
    std::mutex mutex;
};

class CTestSource : public CSource {
public:
    explicit CTestSource(HRESULT* phr) : CSource(NAME("Test source"), nullptr, CLSID_ZkTestSource, phr)
    {
        // The stream's constructor registers it with this source, and the CSource destructor
        // deletes it. mStream is therefore only a typed shortcut and must not be deleted here.
        mStream = new (std::nothrow) CTestSourceStream(phr, this);
    }
    CTestSourceStream* Stream() { return mStream; }

private:
    CTestSourceStream* mStream;
};

// The in-place transform: adds 1 to every byte when it modifies data.
class CTestInPlace : public CTransInPlaceFilter {
public:
    // The flag reaches the base class, which uses it in choosing allocators: a filter that
    // modifies data must not write into read-only buffers.
    CTestInPlace(HRESULT* phr, bool modifies)
        : CTransInPlaceFilter(NAME("Test in-place"), nullptr, CLSID_ZkTestInPlace, phr, modifies)
    {
    }
    // PCM alone by default; a test changes the list before connecting.
    std::vector<GUID> acceptedSubtypes{MEDIASUBTYPE_PCM};
    std::atomic<int> transformed{0};

    HRESULT CheckInputType(const CMediaType* mt) override
    {
        if (*mt->Type() != MEDIATYPE_Audio)
            return VFW_E_TYPE_NOT_ACCEPTED;
        for (const GUID& g : acceptedSubtypes) {
            if (g == *mt->Subtype())
                return S_OK;
        }
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT Transform(IMediaSample* pSample) override
    {
        if (m_bModifiesData) {
            BYTE* p = nullptr;
            pSample->GetPointer(&p);
            for (LONG i = 0; i < pSample->GetActualDataLength(); ++i)
                p[i] = BYTE(p[i] + 1);
        }
        // Counts samples passed through unmodified as well.
        transformed++;
        return S_OK;
    }
    // The cast relies on the base class's numbering: pin 0 is the input, pin 1 the output.
    CTransformInputPin* In() { return static_cast<CTransformInputPin*>(GetPin(0)); }
    CTransformOutputPin* Out() { return static_cast<CTransformOutputPin*>(GetPin(1)); }
};

// The transform: copies each sample and adds 100 to each byte; its output
// offers the input's type. StopStreaming fails while failStop is set.
class CTestTransform : public CTransformFilter {
public:
    explicit CTestTransform(HRESULT*) : CTransformFilter(NAME("Test transform"), nullptr, CLSID_ZkTestTransform) {}
    bool failStop = false;
    // Counts StartStreaming calls.
    std::atomic<int> started{0};

    HRESULT CheckInputType(const CMediaType* mt) override
    {
        return *mt->Type() == MEDIATYPE_Audio ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override
    {
        // Input and output must have the same type, since Transform changes values and not the
        // layout.
        return *in == *out ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT DecideBufferSize(IMemAllocator* pAlloc, ALLOCATOR_PROPERTIES* pRequest) override
    {
        // Two buffers of 64 bytes, enough for the test source's 16-byte samples. A larger count
        // asked for downstream is honoured, a larger size is not.
        ALLOCATOR_PROPERTIES want{2, 64, 1, 0};
        if (pRequest->cBuffers > want.cBuffers)
            want.cBuffers = pRequest->cBuffers;
        ALLOCATOR_PROPERTIES actual{};
        return pAlloc->SetProperties(&want, &actual);
    }
    // Has something to offer only once the input is connected, because the single entry is the
    // input's current type.
    HRESULT GetMediaType(int iPosition, CMediaType* pmt) override
    {
        if (iPosition < 0)
            return E_INVALIDARG;
        if (iPosition > 0)
            return VFW_S_NO_MORE_ITEMS;
        *pmt = m_pInput->CurrentMediaType();
        return S_OK;
    }
    HRESULT Transform(IMediaSample* pIn, IMediaSample* pOut) override
    {
        BYTE* src = nullptr;
        BYTE* dst = nullptr;
        pIn->GetPointer(&src);
        pOut->GetPointer(&dst);
        LONG n = pIn->GetActualDataLength();
        // Input longer than the output buffer is cut to fit. The addition below wraps at 256, so
        // 200 becomes 44.
        if (n > pOut->GetSize())
            n = pOut->GetSize();
        for (LONG i = 0; i < n; ++i)
            dst[i] = BYTE(src[i] + 100);
        pOut->SetActualDataLength(n);
        return S_OK;
    }
    HRESULT StartStreaming() override
    {
        started++;
        return S_OK;
    }
    HRESULT StopStreaming() override { return failStop ? E_FAIL : S_OK; }
    CTransformInputPin* In() { return static_cast<CTransformInputPin*>(GetPin(0)); }
    CTransformOutputPin* Out() { return static_cast<CTransformOutputPin*>(GetPin(1)); }
};

// The untimed sink: a rendered input pin that keeps what it receives. It
// offers `types` as its own and accepts those in `accepted` (any when empty).
class CTestSink;

// Declared ahead of the sink, which holds its pin by value. The bodies reach into the sink and so
// follow both classes.
class CTestSinkPin : public CRenderedInputPin {
public:
    CTestSinkPin(CTestSink* pSink, CCritSec* pLock, HRESULT* phr);
    HRESULT CheckMediaType(const CMediaType* pmt) override;
    HRESULT GetMediaType(int iPosition, CMediaType* pmt) override;
    STDMETHODIMP Receive(IMediaSample* pSample) override;

private:
    CTestSink* mSink;
};

class CTestSink : public CBaseFilter {
public:
    explicit CTestSink(HRESULT* phr)
        : CBaseFilter(NAME("Test sink"), nullptr, &mLock, CLSID_ZkTestSink), mPin(this, &mLock, phr)
    {
    }
    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? &mPin : nullptr; }

    std::vector<CMediaType> types;
    // Checked after refusedSubtypes, so a type in both lists is refused.
    std::vector<CMediaType> accepted;
    std::vector<GUID> refusedSubtypes; // CheckMediaType answers S_FALSE
    // Guards the two vectors below, which the streaming thread fills; lock it when reading them
    // during a run.
    std::mutex mutex;
    std::vector<std::vector<BYTE>> received;
    // Addresses for comparison only; the buffers go back to their allocator and are reused. Entry
    // i belongs to received[i].
    std::vector<BYTE*> receivedBuffers;
    CTestSinkPin& Pin() { return mPin; }

private:
    // Must stay ahead of mPin, which is handed its address on construction.
    CCritSec mLock;
    CTestSinkPin mPin;
};

inline CTestSinkPin::CTestSinkPin(CTestSink* pSink, CCritSec* pLock, HRESULT* phr)
    : CRenderedInputPin(NAME("Test sink pin"), pSink, pLock, phr, u"In"), mSink(pSink)
{
}

inline HRESULT CTestSinkPin::CheckMediaType(const CMediaType* pmt)
{
    // This refusal is S_FALSE and the one at the end an error code, so tests can try both ways a
    // peer may say no.
    for (const GUID& g : mSink->refusedSubtypes) {
        if (g == *pmt->Subtype())
            return S_FALSE;
    }
    if (mSink->accepted.empty())
        return S_OK;
    for (const CMediaType& t : mSink->accepted) {
        if (t == *pmt)
            return S_OK;
    }
    return VFW_E_TYPE_NOT_ACCEPTED;
}

inline HRESULT CTestSinkPin::GetMediaType(int iPosition, CMediaType* pmt)
{
    if (iPosition < 0)
        return E_INVALIDARG;
    if (size_t(iPosition) >= mSink->types.size())
        return VFW_S_NO_MORE_ITEMS;
    *pmt = mSink->types[size_t(iPosition)];
    return S_OK;
}

inline STDMETHODIMP CTestSinkPin::Receive(IMediaSample* pSample)
{
    // The base class has to accept the sample first. While the pin is flushing or stopped it
    // answers something other than S_OK, and the sample is not recorded.
    HRESULT hr = CRenderedInputPin::Receive(pSample);
    if (hr != S_OK)
        return hr;
    BYTE* p = nullptr;
    pSample->GetPointer(&p);
    // Held across both additions, so the vectors keep the same length for any reader.
    std::lock_guard<std::mutex> lock(mSink->mutex);
    mSink->received.emplace_back(p, p + pSample->GetActualDataLength());
    mSink->receivedBuffers.push_back(p);
    return S_OK;
}

// The timed renderer: renders each sample at its time on the clock.
class CTestRenderer : public CBaseRenderer {
public:
    explicit CTestRenderer(HRESULT* phr) : CBaseRenderer(CLSID_ZkTestRenderer, NAME("Test renderer"), nullptr, phr) {}
    std::atomic<int> rendered{0};
    // Stream time at which each sample was rendered, in 100 ns units, for comparison with the
    // sample's own start. Guarded by mutex.
    std::vector<REFERENCE_TIME> renderedAt;
    std::mutex mutex;

    HRESULT CheckMediaType(const CMediaType* pmt) override
    {
        return *pmt->Type() == MEDIATYPE_Audio ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    // The base class calls this when the sample is due, so the time read here shows how well it
    // waited.
    HRESULT DoRenderSample(IMediaSample*) override
    {
        CRefTime now;
        StreamTime(now);
        {
            std::lock_guard<std::mutex> lock(mutex);
            renderedAt.push_back(now.m_time);
        }
        // Raised after the time is stored, so a test that waits for a count finds that many
        // entries.
        rendered++;
        return S_OK;
    }
    CBasePin* Input() { return m_pInputPin; }
};
